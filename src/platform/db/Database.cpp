/*
 * Keeps every live Database in a static registry that find() and byAlias() search by alias.
 * session() opens an own connection from the parameter list on demand, falling back to the
 * installation settings; adopt() instead borrows the host's session without owning it. Both paths
 * apply the installation's statement, lock and idle limits, and open() also runs afterConnect,
 * closing again if that fails. Queries attach themselves so that closing or destroying the
 * database closes them first. Transaction wraps begin and commit and rolls back from its
 * destructor unless commit() succeeded.
 */
#include <platform/db/Database.h>

#include <platform/core/Exception.h>
#include <platform/core/Log.h>
#include <platform/db/InstallationSettings.h>
#include <platform/db/Passwords.h>
#include <platform/db/Query.h>

#include <QHash>
#include <algorithm>

namespace platform {

namespace {
// Databases in construction order; find() returns the first alias match, so a duplicate alias is
// shadowed by the earlier one.
std::vector<Database*>& registry()
{
    static std::vector<Database*> all;
    return all;
}

// The host's session each database last left, for the log only (never dereferenced).
QHash<const Database*, const Session*>& leftSessions()
{
    static QHash<const Database*, const Session*> left;
    return left;
}

// " 45 " gives 45; "-1", "abc" or an empty value give the fallback, so 0 is the least accepted
// value.
int seconds(const char* key, int fallback)
{
    bool ok = false;
    const int v = InstallationSettings::value(QString::fromLatin1(key)).trimmed().toInt(&ok);
    return ok && v >= 0 ? v : fallback;
}

// The limits of the sessions the module works on, from the installation settings.
Session::Timeouts sessionTimeouts()
{
    Session::Timeouts t;
    t.statement = seconds("db_statement_timeout", 300);
    t.lock = seconds("db_lock_timeout", 60);
    t.idleInTransaction = seconds("db_idle_in_transaction_timeout", 60);
    return t;
}
} // namespace

Database::Database(QString alias) : m_alias(std::move(alias))
{
    registry().push_back(this);
}

// The queries are closed while still linked, then unlinked so they do not detach from a destroyed
// database.
Database::~Database()
{
    closeDatasets();
    for (Query* q : m_queries)
        q->m_database = nullptr;
    close();
    auto& all = registry();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    leftSessions().remove(this);
}

Database* Database::find(const QString& alias)
{
    for (Database* db : registry())
        if (db->m_alias.compare(alias, Qt::CaseInsensitive) == 0) return db;
    return nullptr;
}

Database& Database::byAlias(const QString& alias)
{
    Database* db = find(alias);
    if (!db) throw Exception(QStringLiteral("Banco de dados não encontrado: %1").arg(alias));
    return *db;
}

void Database::setParams(const QStringList& lines)
{
    if (connected())
        throw Exception(
            QStringLiteral("Não é possível alterar os parâmetros de um banco de dados conectado."));
    m_params = lines;
}

void Database::setParamsText(const QString& text)
{
    // "A=1\r\nB=2\r\n\r\n" becomes ["A=1", "B=2"]: CRs are chopped and trailing empty lines
    // dropped, but inner empty lines stay.
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& l : lines)
        if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    setParams(lines);
}

QString Database::paramValue(const QString& key) const
{
    for (const QString& line : m_params) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // The first matching line wins; only the key is compared without case and nothing is
        // trimmed, so "PASSWORD=a=b" gives "a=b" while "USER NAME =x" never matches "USER NAME".
        if (eq >= 0 && line.left(eq).compare(key, Qt::CaseInsensitive) == 0) return line.mid(eq + 1);
    }
    return {};
}

Session& Database::session()
{
    // A lost own connection is dropped and reopened just below; a lost adopted one is only
    // reported, since it belongs to the host.
    if (m_session && m_session->connectionLost()) {
        qCWarning(qcDb).noquote() << QStringLiteral("%1: conexão perdida (%2)%3")
                                         .arg(m_alias, m_session->description(),
                                              m_own ? QStringLiteral(", refeita na próxima operação")
                                                    : QStringLiteral(", sessão do host"));
        if (!m_own) throw ConnectionLost(connectionLostText());
        close();
    }
    if (!m_session) open();
    return *m_session;
}

QString Database::connectionLostText() const
{
    if (adopted())
        return QStringLiteral("A conexão com o banco de dados foi perdida. Feche a tela e abra-a novamente "
                              "para continuar.");
    return QStringLiteral(
        "A conexão com o banco de dados foi perdida. Ela será refeita na próxima operação.");
}

void Database::adopt(Session* handle)
{
    if (!handle) throw Exception(QStringLiteral("Sessão de banco de dados inválida."));
    // Any earlier session, own or adopted, is released first; an own one is destroyed by close().
    if (m_session) close();
    // The host's session works for the module too: it gets the module's limits on waits.
    handle->setTimeouts(sessionTimeouts());
    m_session = handle;
    m_own = false;
    // Taking the same session back after a pause (the data module's adoption reads the hand-over rows in
    // between) is no news for the log's usual level.
    if (leftSessions().take(this) == handle)
        qCDebug(qcDb).noquote() << QStringLiteral("%1: sessão do host retomada").arg(m_alias);
    else
        qCInfo(qcDb).noquote() << QStringLiteral("%1: sessão do host adotada (%2, usuário %3)")
                                      .arg(m_alias, handle->description(), handle->userName());
}

std::unique_ptr<Session> Database::connect(const QString& serverName, const QString& userName,
                                           const QString& password)
{
    if (serverName.trimmed().isEmpty())
        throw Exception(QStringLiteral("Servidor do banco de dados não informado (SERVER NAME)."));
    const QString s = serverName.trimmed();
    // "host=db dbname=qc" contains '=' and goes to PostgreSQL; a plain path such as "/srv/plant"
    // goes to SQLite.
    const bool postgres = s.startsWith(QStringLiteral("postgresql://")) ||
                          s.startsWith(QStringLiteral("postgres://")) || s.contains(QLatin1Char('='));
    if (postgres) return Session::openPostgres(s, userName, password);
    return Session::openSqlite(s, userName);
}

void Database::open()
{
    if (m_session) return;
    // Each value is taken from the parameter list when present and not empty, otherwise from the
    // installation settings.
    QString user = paramValue(QStringLiteral("USER NAME"));
    if (user.isEmpty()) user = InstallationSettings::value(QStringLiteral("db_user"));
    QString password = paramValue(QStringLiteral("PASSWORD"));
    if (password.isEmpty()) password = InstallationSettings::value(QStringLiteral("db_password"));
    QString server = paramValue(QStringLiteral("SERVER NAME"));
    if (server.isEmpty()) server = InstallationSettings::value(QStringLiteral("server_name"));
    // Registered before connecting, so a failure message that echoes the password is already
    // cleared of it.
    keepOutOfLog(password);
    // What the log names the server by: a connection string without its password.
    const QString named = withoutSecrets(server);
    try {
        m_ownSession = connect(server, user, password);
    } catch (const std::exception& e) {
        qCWarning(qcDb).noquote() << QStringLiteral("%1: conexão própria com %2 (usuário %3) falhou: %4")
                                         .arg(m_alias, named, user, messageOf(e));
        throw;
    }
    // m_session is set before preparing, so the close() below destroys the half-prepared own
    // session.
    m_session = m_ownSession.get();
    m_own = true;
    try {
        m_session->setTimeouts(sessionTimeouts());
        if (afterConnect) afterConnect(*this);
    } catch (const std::exception& e) {
        qCWarning(qcDb).noquote() << QStringLiteral("%1: conexão própria (%2) não pôde ser preparada: %3")
                                         .arg(m_alias, m_session->description(), messageOf(e));
        // A session that could not be prepared (no role, no company) is no session to work on.
        close();
        throw;
    }
    qCInfo(qcDb).noquote() << QStringLiteral("%1: conexão própria aberta (%2, usuário %3)")
                                  .arg(m_alias, m_session->description(), m_session->userName());
}

void Database::close()
{
    // Only an adopted session is remembered; an own one is deleted by the reset below and must not
    // be compared later.
    if (m_session && !m_own) leftSessions().insert(this, m_session);
    if (m_session)
        qCDebug(qcDb).noquote() << QStringLiteral("%1: %2 (%3)")
                                       .arg(m_alias,
                                            m_own ? QStringLiteral("conexão própria fechada")
                                                  : QStringLiteral("sessão do host deixada"),
                                            m_session->description());
    m_session = nullptr;
    m_ownSession.reset();
    m_own = false;
}

void Database::startTransaction()
{
    session().begin();
}

void Database::commit()
{
    // Never on a new connection made in its place: the transaction died with the lost one.
    if (connectionLost()) throw ConnectionLost(connectionLostText());
    session().commit();
}

void Database::rollback()
{
    // Works only on a session already present and never opens one, so a rollback cannot create a
    // connection.
    if (m_session) m_session->rollback();
}

bool Database::inTransaction() const
{
    return m_session && m_session->inTransaction();
}

void Database::closeDatasets()
{
    // The loop runs over a copy, so it stays valid even if a query's close() attaches or detaches.
    const std::vector<Query*> queries = m_queries;
    for (Query* q : queries)
        q->close();
}

void Database::attach(Query* q)
{
    // Attaching twice keeps one entry, so one detach() removes the query fully.
    if (std::find(m_queries.begin(), m_queries.end(), q) == m_queries.end()) m_queries.push_back(q);
}

void Database::detach(Query* q)
{
    m_queries.erase(std::remove(m_queries.begin(), m_queries.end(), q), m_queries.end());
}

Transaction::Transaction(Database& db) : m_db(db)
{
    m_db.startTransaction();
}

Transaction::~Transaction()
{
    // Errors from the rollback are swallowed so that a destructor running during unwinding does
    // not throw again.
    if (!m_done) {
        try {
            m_db.rollback();
        } catch (...) {
        }
    }
}

void Transaction::commit()
{
    m_db.commit();
    // Set only after a successful commit, so a commit that raises still leaves the rollback to the
    // destructor.
    m_done = true;
}

} // namespace platform
