// The plant's routines for SQLite plants, registered on every connection under the same names
// the PostgreSQL plant defines in session.sql. Both must give the same results.
#include <plantdb/lib/PlantRoutines.h>

#include <platform/db/Passwords.h>
#include <platform/db/Session.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSysInfo>
#include <QUuid>
#include <QVariant>
#include <sqlite3.h>
#include <unistd.h>

namespace plantdb {

namespace {

struct SessionState
{
    sqlite3* db = nullptr;
    QString id;
    QString user;
    QVariant company;
    QString nls;
    QString role;
    QString challenge; // pending challenge of the role password (empty: none)
    QElapsedTimer challengeAge;
    // Traceability format of each company, read once per statement run: a label search formats every
    // row it lists. Emptied when any statement of the connection starts, so that a format written by one
    // statement is what the next one reads.
    QHash<qint64, QString> traceFormats;
};

constexpr qint64 kValidadeDesafioMs = 2 * 60 * 1000;

QString argText(sqlite3_value* v)
{
    const unsigned char* t = sqlite3_value_text(v);
    return t ? QString::fromUtf8(reinterpret_cast<const char*>(t), sqlite3_value_bytes(v)) : QString();
}

bool argNull(sqlite3_value* v)
{
    return sqlite3_value_type(v) == SQLITE_NULL;
}

void resultText(sqlite3_context* ctx, const QString& s)
{
    const QByteArray u = s.toUtf8();
    sqlite3_result_text64(ctx, u.constData(), sqlite3_uint64(u.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
}

// An error of a plant routine: its text is for the operator (mensagem_erro passes it through).
void raise(sqlite3_context* ctx, const QString& message)
{
    const QByteArray u = message.toUtf8();
    sqlite3_result_error(ctx, u.constData(), int(u.size()));
    sqlite3_result_error_code(ctx, SQLITE_CONSTRAINT_FUNCTION);
}

SessionState& state(sqlite3_context* ctx)
{
    return *static_cast<SessionState*>(sqlite3_user_data(ctx));
}

// Runs one statement of the routine on the session's own connection; returns the first column of
// the first row.
QVariant run(sqlite3* db, const char* sql, const QVariantList& binds = {})
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
        throw QString::fromUtf8(sqlite3_errmsg(db));
    for (int i = 0; i < binds.size(); ++i) {
        const QVariant& b = binds.at(i);
        if (b.isNull())
            sqlite3_bind_null(stmt, i + 1);
        else if (b.typeId() == QMetaType::LongLong || b.typeId() == QMetaType::Int)
            sqlite3_bind_int64(stmt, i + 1, b.toLongLong());
        else if (b.typeId() == QMetaType::Double)
            sqlite3_bind_double(stmt, i + 1, b.toDouble());
        else {
            const QByteArray u = b.toString().toUtf8();
            sqlite3_bind_text64(stmt, i + 1, u.constData(), sqlite3_uint64(u.size()), SQLITE_TRANSIENT,
                                SQLITE_UTF8);
        }
    }
    QVariant out;
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        switch (sqlite3_column_type(stmt, 0)) {
        case SQLITE_INTEGER:
            out = qlonglong(sqlite3_column_int64(stmt, 0));
            break;
        case SQLITE_FLOAT:
            out = sqlite3_column_double(stmt, 0);
            break;
        case SQLITE_NULL:
            break;
        default:
            out = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        }
    } else if (rc != SQLITE_DONE) {
        const QString why = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_finalize(stmt);
        throw why;
    }
    sqlite3_finalize(stmt);
    return out;
}

// A process on this machine as the system knows it: its pid and when it started (clock ticks since
// boot, field 22 of /proc/<pid>/stat), which together never name two processes. Empty when the
// process is not running or the system does not tell.
QString processStart(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QByteArray stat = f.readAll();
    // The command name in parentheses may hold spaces: the fields are counted after its end.
    const qsizetype end = stat.lastIndexOf(')');
    if (end < 0) return {};
    const QList<QByteArray> fields = stat.mid(end + 2).split(' ');
    // Field 3 (the state) is the first after the name; field 22 the start time.
    if (fields.size() < 20) return {};
    return QString::fromLatin1(fields.at(19));
}

// This process, as the first three parts of the ids of its sessions: machine, pid, start.
const QString& processIdentity()
{
    static const QString id = [] {
        const qint64 pid = qint64(::getpid());
        return QStringLiteral("%1:%2:%3")
            .arg(QSysInfo::machineHostName(), QString::number(pid), processStart(pid));
    }();
    return id;
}

// Whether a session id (machine:pid:start:uuid) names a session of a process of this machine that has
// ended. Sessions of other machines, and ids of any other form, are never judged ended: nothing here
// can tell.
bool endedHere(const QString& session)
{
    const QStringList parts = session.split(QLatin1Char(':'));
    if (parts.size() != 4 || parts.at(0) != QSysInfo::machineHostName()) return false;
    bool ok = false;
    const qint64 pid = parts.at(1).toLongLong(&ok);
    if (!ok || pid <= 0 || parts.at(2).isEmpty()) return false;
    // Without the system's word on this very process, no other can be judged either.
    if (processStart(qint64(::getpid())).isEmpty()) return false;
    return processStart(pid) != parts.at(2);
}

// The tables whose rows belong to one session.
const char* const sessionTables[] = {"KELDA.CLAUSULA_IN_SESSAO", "KELDA.KELDA_SESSION_DADOS",
                                     "KELDA_FIS.INCONSISTENCIA_PENDENTE",
                                     "KELDA_FIS.INCONSISTENCIA_CONTABILIZACAO_SESSAO"};

// Deletes the rows of this machine's ended sessions; returns how many went.
qint64 purgeEndedSessions(sqlite3* db)
{
    QStringList ended;
    for (const char* table : sessionTables) {
        const QByteArray sql = QByteArray("SELECT DISTINCT SESSAO FROM ") + table;
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK)
            throw QString::fromUtf8(sqlite3_errmsg(db));
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            const QString session =
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
            if (!ended.contains(session) && endedHere(session)) ended << session;
        }
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE) throw QString::fromUtf8(sqlite3_errmsg(db));
    }
    qint64 deleted = 0;
    for (const QString& session : std::as_const(ended))
        for (const char* table : sessionTables) {
            run(db, (QByteArray("DELETE FROM ") + table + " WHERE SESSAO = ?1").constData(), {session});
            deleted += sqlite3_changes64(db);
        }
    return deleted;
}

QString toStored(const QDateTime& dt)
{
    return platform::dateTimeToSql(dt);
}

// Digits [from, from + n) of s as a number; -1 if any is not a digit.
int digitsAt(const QString& s, int from, int n)
{
    int v = 0;
    for (int i = from; i < from + n; ++i) {
        const char16_t c = s.at(i).unicode();
        if (c < u'0' || c > u'9') return -1;
        v = v * 10 + (c - u'0');
    }
    return v;
}

// Reads a stored date ('YYYY-MM-DD[ HH:MM:SS]') or a typed one ('DD/MM/YYYY[ HH:MM:SS]').
QDateTime fromText(const QString& t)
{
    const QString s = t.trimmed();
    // The stored form, read directly: the one every label row brings.
    if ((s.size() == 10 ||
         (s.size() == 19 && (s.at(10) == QLatin1Char(' ') || s.at(10) == QLatin1Char('T')) &&
          s.at(13) == QLatin1Char(':') && s.at(16) == QLatin1Char(':'))) &&
        s.at(4) == QLatin1Char('-') && s.at(7) == QLatin1Char('-')) {
        const int y = digitsAt(s, 0, 4), mo = digitsAt(s, 5, 2), d = digitsAt(s, 8, 2);
        const int h = s.size() == 19 ? digitsAt(s, 11, 2) : 0;
        const int mi = s.size() == 19 ? digitsAt(s, 14, 2) : 0;
        const int se = s.size() == 19 ? digitsAt(s, 17, 2) : 0;
        if (y >= 0 && mo >= 0 && d >= 0 && h >= 0 && mi >= 0 && se >= 0) {
            const QDate date(y, mo, d);
            const QTime time(h, mi, se);
            if (date.isValid() && time.isValid()) {
                const QDateTime dt(date, time);
                if (dt.isValid()) return dt;
            }
            return {};
        }
    }
    for (const char* f : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd", "dd/MM/yyyy HH:mm:ss",
                          "dd/MM/yyyy HH:mm", "dd/MM/yyyy"}) {
        const QDateTime dt = QDateTime::fromString(s, QString::fromLatin1(f));
        if (dt.isValid()) return dt;
    }
    return {};
}

qint64 clockOffset(sqlite3* db)
{
    const QVariant v =
        run(db, "SELECT VALOR FROM KELDA.PARAMETRO_PLANTA WHERE NOME = 'DESLOCAMENTO_RELOGIO'");
    return v.isNull() ? 0 : qint64(v.toString().toDouble());
}

QString formatOf(sqlite3* db, qint64 company)
{
    // A company's own format, else the plant's, else SIF-DDMMAA.
    QVariant v = run(db, "SELECT VALOR FROM KELDA.PARAMETRO_PLANTA WHERE NOME = ?1",
                     {QStringLiteral("FORMATO_RASTREABILIDADE.%1").arg(company)});
    if (v.isNull())
        v = run(db, "SELECT VALOR FROM KELDA.PARAMETRO_PLANTA WHERE NOME = 'FORMATO_RASTREABILIDADE'");
    return v.isNull() ? QStringLiteral("SIF-DDMMAA") : v.toString();
}

// The company's format as the running statement sees it (read once per statement).
QString formatOf(SessionState& s, qint64 company)
{
    auto it = s.traceFormats.constFind(company);
    if (it == s.traceFormats.constEnd()) {
        // Read first: its own statements empty the cache when they start.
        QString format = formatOf(s.db, company);
        it = s.traceFormats.insert(company, format);
    }
    return *it;
}

QString traceCode(const QString& format, qint64 sif, const QDate& date)
{
    const QString prefix = QStringLiteral("%1-").arg(sif, 4, 10, QLatin1Char('0'));
    if (format == QStringLiteral("SIF-AAAAJJJ"))
        return prefix + QStringLiteral("%1%2")
                            .arg(date.year(), 4, 10, QLatin1Char('0'))
                            .arg(date.dayOfYear(), 3, 10, QLatin1Char('0'));
    return prefix + date.toString(QStringLiteral("ddMMyy"));
}

QString traceCode(SessionState& s, qint64 company, qint64 sif, const QDate& date)
{
    return traceCode(formatOf(s, company), sif, date);
}

// A code written in either format ("0123-151226", "0123-2026349"), blanks around it allowed: its SIF and
// date. False for any other text or a date that does not exist.
bool readTraceCode(const QString& text, qint64* sif, QDate* date)
{
    static const QRegularExpression re(QStringLiteral("^([0-9]{1,6})-([0-9]{6,7})$"));
    const QRegularExpressionMatch m = re.match(text.trimmed());
    if (!m.hasMatch()) return false;
    const QString digits = m.captured(2);
    if (digits.size() == 6) {
        const int yy = digits.mid(4, 2).toInt();
        *date = QDate(yy < 70 ? 2000 + yy : 1900 + yy, digits.mid(2, 2).toInt(), digits.left(2).toInt());
    } else {
        const int year = digits.left(4).toInt();
        const QDate d = QDate(year, 1, 1).addDays(digits.mid(4, 3).toInt() - 1);
        *date = d.year() == year ? d : QDate();
    }
    *sif = m.captured(1).toLongLong();
    return date->isValid();
}

// Kept word for word with mensagem_erro of postgres/session.sql: one message per kind of fault, whichever
// engine reported it. A SQLite code counts with its extended codes (SQLITE_BUSY covers SQLITE_BUSY_TIMEOUT).
QString readableError(const QString& message)
{
    static const QRegularExpression codeRe(QStringLiteral("^([0-9A-Z]{5}|SQLITE_[A-Z_]+): "));
    const QRegularExpressionMatch m = codeRe.match(message);
    if (!m.hasMatch()) return message;
    const QString code = m.captured(1);
    const QString text = message.mid(m.capturedLength(0));
    auto in = [&](std::initializer_list<const char*> codes) {
        for (const char* c : codes)
            if (code == QLatin1String(c)) return true;
        return false;
    };
    auto family = [&](std::initializer_list<const char*> primaries) {
        for (const char* c : primaries) {
            const QLatin1String p(c);
            if (code == p || (code.startsWith(p) && code.at(p.size()) == QLatin1Char('_'))) return true;
        }
        return false;
    };
    if (in({"28P01", "P0001", "SQLITE_CONSTRAINT_FUNCTION"})) return text;
    if (in({"23503", "23001", "SQLITE_CONSTRAINT_FOREIGNKEY"}))
        return QStringLiteral("Operação não permitida: o registro está relacionado a outro que não existe ou "
                              "que ainda o utiliza.");
    if (in({"23505", "SQLITE_CONSTRAINT_UNIQUE", "SQLITE_CONSTRAINT_PRIMARYKEY", "SQLITE_CONSTRAINT_ROWID"}))
        return QStringLiteral("Operação não permitida: já existe um registro com esta identificação.");
    if (in({"23502", "SQLITE_CONSTRAINT_NOTNULL"}))
        return QStringLiteral("Operação não permitida: um campo obrigatório não foi informado.");
    if (code.startsWith(QStringLiteral("23")) || family({"SQLITE_CONSTRAINT"}))
        return QStringLiteral("Operação não permitida: um valor informado está fora das regras do cadastro.");
    if (in({"42501"}) || family({"SQLITE_AUTH", "SQLITE_PERM"}))
        return QStringLiteral("Permissão negada: o usuário não tem direito de executar esta operação.");
    if (in({"25006"}) || family({"SQLITE_READONLY"}))
        return QStringLiteral("O banco de dados está somente para leitura: a gravação não foi feita. Avise o "
                              "suporte.");
    if (in({"55P03", "55006", "40P01", "40001"}) || family({"SQLITE_BUSY", "SQLITE_LOCKED"}))
        return QStringLiteral(
            "Registro em uso por outro usuário. Aguarde alguns instantes e tente novamente.");
    if (in({"53100"}) || family({"SQLITE_FULL"}))
        return QStringLiteral(
            "Não há espaço livre no disco do banco de dados: a gravação não foi feita. Avise "
            "o suporte.");
    if (in({"XX001", "XX002"}) || family({"SQLITE_CORRUPT", "SQLITE_NOTADB"}))
        return QStringLiteral("O banco de dados está danificado e não pôde ser lido. Avise o suporte.");
    if (code.startsWith(QStringLiteral("08")) || in({"57P01", "57P02", "57P03", "58030"}) ||
        family({"SQLITE_IOERR", "SQLITE_CANTOPEN"}))
        return QStringLiteral(
            "Falha de comunicação com o banco de dados. Verifique a conexão e tente novamente.");
    return message;
}

// A challenge of the role password: 32 bytes of the system's random source in hexadecimal.
QString novoDesafio()
{
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    return QString::fromLatin1(bytes.toHex());
}

using Body = void (*)(sqlite3_context*, int, sqlite3_value**);

struct Routine
{
    const char* name;
    int args;
    bool innocuous;
    Body body;
    int moreFlags = 0; // SQLITE_DETERMINISTIC where the engine's own function of the name is
};

#define ROUTINE(body_)                                                                                       \
    [](sqlite3_context* ctx, int argc, sqlite3_value** argv) {                                               \
        (void)argc;                                                                                          \
        (void)argv;                                                                                          \
        try {                                                                                                \
            body_                                                                                            \
        } catch (const QString& e) {                                                                         \
            raise(ctx, e);                                                                                   \
        }                                                                                                    \
    }

const Routine routines[] = {
    {"sessao", 0, true, ROUTINE(resultText(ctx, state(ctx).id);)},
    {"usuario", 0, true, ROUTINE(resultText(ctx, state(ctx).user);)},
    {"deslocamento_relogio", 0, false, ROUTINE(sqlite3_result_int64(ctx, clockOffset(state(ctx).db));)},
    {"sysdate", 0, false, ROUTINE({
         QDateTime now = QDateTime::currentDateTime().addSecs(clockOffset(state(ctx).db));
         now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
         resultText(ctx, toStored(now));
     })},
    // A write transaction on SQLite begins IMMEDIATE and so already holds the database's one write
    // lock: block and release writes run one after the other without more. Outside a transaction
    // there is nothing to hold the lock for, which is a fault of the caller.
    {"trava_bloqueios", 0, false, ROUTINE({
         if (sqlite3_get_autocommit(state(ctx).db))
             throw QStringLiteral("trava_bloqueios: a gravação precisa de uma transação.");
         sqlite3_result_int(ctx, 1);
     })},
    // The wait it may take is the connection's busy timeout, spent by the BEGIN IMMEDIATE before it.
    {"trava_bloqueios", 1, false, ROUTINE({
         if (sqlite3_get_autocommit(state(ctx).db))
             throw QStringLiteral("trava_bloqueios: a gravação precisa de uma transação.");
         sqlite3_result_int(ctx, 1);
     })},
    {"trunc_data", 1, true, ROUTINE({
         const QDateTime d = fromText(argText(argv[0]));
         if (!d.isValid()) {
             sqlite3_result_null(ctx);
             return;
         }
         resultText(ctx, toStored(QDateTime(d.date(), QTime(0, 0))));
     })},
    {"soma_dias", 2, true, ROUTINE({
         const QDateTime d = fromText(argText(argv[0]));
         if (!d.isValid() || argNull(argv[1])) {
             sqlite3_result_null(ctx);
             return;
         }
         resultText(ctx, toStored(d.addSecs(qint64(qRound64(sqlite3_value_double(argv[1]) * 86400.0)))));
     })},
    {"texto_para_data", 1, true, ROUTINE({
         if (argNull(argv[0])) {
             sqlite3_result_null(ctx);
             return;
         }
         const QDateTime d = fromText(argText(argv[0]));
         if (!d.isValid()) throw QStringLiteral("Data inválida: %1").arg(argText(argv[0]));
         resultText(ctx, toStored(d));
     })},
    {"set_empresa", 1, false, ROUTINE({
         SessionState& s = state(ctx);
         if (argNull(argv[0]))
             s.company = QVariant();
         else
             s.company = sqlite3_value_double(argv[0]);
         sqlite3_result_null(ctx);
     })},
    {"get_empresa", 0, false, ROUTINE({
         const QVariant& c = state(ctx).company;
         if (c.isNull())
             sqlite3_result_null(ctx);
         else if (c.toDouble() == double(qint64(c.toDouble())))
             sqlite3_result_int64(ctx, qint64(c.toDouble()));
         else
             sqlite3_result_double(ctx, c.toDouble());
     })},
    {"set_nls_parameters", 0, false,
     ROUTINE(state(ctx).nls = QStringLiteral("PORTUGUESE"); sqlite3_result_null(ctx);)},
    {"nls_ativo", 0, false, ROUTINE({
         const QString& n = state(ctx).nls;
         if (n.isEmpty())
             sqlite3_result_null(ctx);
         else
             resultText(ctx, n);
     })},
    {"sal_papel", 0, false, ROUTINE({
         const QVariant salt = run(state(ctx).db, "SELECT SAL FROM KELDA.PAPEL WHERE NOME = 'KELDA_USER'");
         if (salt.isNull())
             sqlite3_result_null(ctx);
         else
             resultText(ctx, salt.toString());
     })},
    {"desafio_papel", 0, false, ROUTINE({
         SessionState& s = state(ctx);
         s.challenge = novoDesafio();
         s.challengeAge.start();
         resultText(ctx, s.challenge);
     })},
    // Only the answer to the pending challenge, within its two minutes, enables the role; the
    // challenge is spent by the answer that matches it.
    {"habilita_papel", 1, false, ROUTINE({
         SessionState& s = state(ctx);
         if (s.challenge.isEmpty() || s.challengeAge.hasExpired(kValidadeDesafioMs))
             throw QStringLiteral("Desafio do papel KELDA_USER vencido ou já usado: peça outro.");
         const QVariant salt = run(s.db, "SELECT SAL FROM KELDA.PAPEL WHERE NOME = 'KELDA_USER'");
         const QVariant stored = run(s.db, "SELECT RESUMO FROM KELDA.PAPEL WHERE NOME = 'KELDA_USER'");
         const QString expected = QString::fromLatin1(
             QCryptographicHash::hash((s.challenge + stored.toString()).toUtf8(), QCryptographicHash::Sha256)
                 .toHex());
         if (salt.isNull() || stored.isNull() || argNull(argv[0]) || argText(argv[0]).toLower() != expected)
             throw QStringLiteral("Senha do papel KELDA_USER inválida.");
         s.challenge.clear();
         s.role = QStringLiteral("KELDA_USER");
         sqlite3_result_null(ctx);
     })},
    {"papel_atual", 0, false, ROUTINE({
         const QString& r = state(ctx).role;
         if (r.isEmpty())
             sqlite3_result_null(ctx);
         else
             resultText(ctx, r);
     })},
    // A SQLite plant has no server roles: whoever opens the files has the operators' rights.
    {"confere_papel_operador", 0, true, ROUTINE(sqlite3_result_int(ctx, 1);)},
    {"permissao_empresa", 1, false, ROUTINE({
         const QVariant v =
             run(state(ctx).db, "SELECT COUNT(*) FROM KELDA.EMPRESAS_PERMITIDAS WHERE CODIGO_EMPRESA = ?1",
                 {argNull(argv[0]) ? QVariant() : QVariant(sqlite3_value_double(argv[0]))});
         sqlite3_result_int(ctx, v.toLongLong() > 0 ? 1 : 0);
     })},
    {"registra_inconsistencia", 5, false, ROUTINE({
         SessionState& s = state(ctx);
         QDateTime now = QDateTime::currentDateTime().addSecs(clockOffset(s.db));
         run(s.db,
             "INSERT INTO KELDA_FIS.INCONSISTENCIA_PENDENTE (SESSAO, CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, "
             "DOCUMENTO, DESCRICAO_ERRO) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
             {s.id, argNull(argv[0]) ? QVariant() : QVariant(qlonglong(sqlite3_value_int64(argv[0]))),
              toStored(
                  QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()))),
              argText(argv[1]), argText(argv[2]), argText(argv[3]), argText(argv[4])});
         sqlite3_result_null(ctx);
     })},
    {"grava_inconsistencia", 0, false, ROUTINE({
         SessionState& s = state(ctx);
         run(s.db,
             "INSERT INTO KELDA_FIS.INCONSISTENCIA_CONTABILIZACAO_SESSAO (SESSAO, CODIGO_EMPRESA, DATA, "
             "CHAVE, "
             "ESPECIE, DOCUMENTO, DESCRICAO_ERRO) SELECT SESSAO, CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, "
             "DOCUMENTO, DESCRICAO_ERRO FROM KELDA_FIS.INCONSISTENCIA_PENDENTE WHERE SESSAO = ?1 ORDER BY ID",
             {s.id});
         sqlite3_result_null(ctx);
     })},
    {"zera_inconsistencia", 0, false, ROUTINE({
         SessionState& s = state(ctx);
         run(s.db, "DELETE FROM KELDA_FIS.INCONSISTENCIA_PENDENTE WHERE SESSAO = ?1", {s.id});
         sqlite3_result_null(ctx);
     })},
    // Rows that ended sessions of this machine left (see endedHere); other machines' sessions are
    // theirs to clear.
    {"limpa_sessoes_encerradas", 0, false,
     ROUTINE(sqlite3_result_int64(ctx, purgeEndedSessions(state(ctx).db));)},
    {"contem_senha", 2, true, ROUTINE({
         sqlite3_result_int(ctx, platform::carriesPassword(argText(argv[0]), argText(argv[1])) ? 1 : 0);
     }),
     SQLITE_DETERMINISTIC},
    // SQLite's own UPPER and LOWER change only A to Z, so the lookup dialog's case modes found no "ação"
    // when the operator typed "AÇÃO". The plant's take their place on every connection and change every
    // letter, as the production server's and PostgreSQL's do, and as the program folds the word typed.
    {"upper", 1, true, ROUTINE({
         if (argNull(argv[0])) {
             sqlite3_result_null(ctx);
             return;
         }
         resultText(ctx, argText(argv[0]).toUpper());
     }),
     SQLITE_DETERMINISTIC},
    {"lower", 1, true, ROUTINE({
         if (argNull(argv[0])) {
             sqlite3_result_null(ctx);
             return;
         }
         resultText(ctx, argText(argv[0]).toLower());
     }),
     SQLITE_DETERMINISTIC},
    {"mensagem_erro", 1, true, ROUTINE({
         if (argNull(argv[0])) {
             sqlite3_result_null(ctx);
             return;
         }
         resultText(ctx, readableError(argText(argv[0])));
     })},
    {"formato_rastreabilidade", 1, false,
     ROUTINE(resultText(ctx, formatOf(state(ctx).db, sqlite3_value_int64(argv[0])));)},
    // The code in a format already read: a search joins each company's format once.
    {"aplica_formato_rastreabilidade", 3, true, ROUTINE({
         const QDateTime d = fromText(argText(argv[2]));
         if (argNull(argv[1]) || argText(argv[1]).trimmed().isEmpty() || !d.isValid()) {
             sqlite3_result_null(ctx);
             return;
         }
         resultText(ctx, traceCode(argText(argv[0]), sqlite3_value_int64(argv[1]), d.date()));
     }),
     SQLITE_DETERMINISTIC},
    {"formata_cod_rastreabilidade", 3, false, ROUTINE({
         const QDateTime d = fromText(argText(argv[2]));
         // The SIF comes as a number or as text, depending on the table it is read from.
         if (argNull(argv[1]) || argText(argv[1]).trimmed().isEmpty() || !d.isValid()) {
             sqlite3_result_null(ctx);
             return;
         }
         resultText(ctx, traceCode(state(ctx), sqlite3_value_int64(argv[0]), sqlite3_value_int64(argv[1]),
                                   d.date()));
     })},
    {"reformata_cod_rastreabilidade", 2, false, ROUTINE({
         if (argNull(argv[1])) {
             sqlite3_result_null(ctx);
             return;
         }
         const QString text = argText(argv[1]);
         qint64 sif = 0;
         QDate date;
         resultText(ctx, readTraceCode(text, &sif, &date)
                             ? traceCode(state(ctx), sqlite3_value_int64(argv[0]), sif, date)
                             : text);
     })},
    // The same with a format already read.
    {"reaplica_formato_rastreabilidade", 2, true, ROUTINE({
         if (argNull(argv[1])) {
             sqlite3_result_null(ctx);
             return;
         }
         const QString text = argText(argv[1]);
         qint64 sif = 0;
         QDate date;
         resultText(ctx, readTraceCode(text, &sif, &date) ? traceCode(argText(argv[0]), sif, date) : text);
     }),
     SQLITE_DETERMINISTIC},
    {"propriedade_rural_lote_cidade", 1, false, ROUTINE({
         if (argNull(argv[0])) {
             sqlite3_result_null(ctx);
             return;
         }
         const QVariant v = run(
             state(ctx).db,
             // The same text as the PostgreSQL routine: the purchase order's rural property, or
             // the order, or the lot.
             "SELECT CASE WHEN PR.ID_PROPRIEDADE_RURAL IS NOT NULL THEN "
             "COALESCE(PR.NOME, '') || COALESCE(' - ' || PR.CIDADE, '') || COALESCE('/' || PR.UF, '') "
             "ELSE COALESCE('ORDEM DE COMPRA ' || CAST(LA.ID_ORDEM_COMPRA_GADO AS TEXT), "
             "'LOTE ' || CAST(LA.ID_LOTE_ABATE AS TEXT)) END "
             "FROM KELDA_PEC.LOTE_ABATE LA "
             "LEFT JOIN KELDA_PEC.ORDEM_COMPRA_GADO OC ON OC.ID_ORDEM_COMPRA_GADO = LA.ID_ORDEM_COMPRA_GADO "
             "LEFT JOIN KELDA_PEC.PROPRIEDADE_RURAL PR ON PR.ID_PROPRIEDADE_RURAL = OC.ID_PROPRIEDADE_RURAL "
             "WHERE LA.ID_LOTE_ABATE = ?1",
             {qlonglong(sqlite3_value_int64(argv[0]))});
         if (v.isNull())
             sqlite3_result_null(ctx);
         else
             resultText(ctx, v.toString());
     })},
};

#undef ROUTINE

void freeState(void* p)
{
    delete static_cast<SessionState*>(p);
}

// A statement of the connection starts running (a trigger's program also reports here): what the
// routines cached for the previous one is read again.
int statementStarts(unsigned event, void* state, void*, void*)
{
    if (event == SQLITE_TRACE_STMT) static_cast<SessionState*>(state)->traceFormats.clear();
    return 0;
}

void install(sqlite3* db, platform::Session& session)
{
    auto* s = new SessionState;
    s->db = db;
    // Machine, process and its start, and the connection: enough for a later session to tell whether
    // this one has ended.
    s->id = processIdentity() + QLatin1Char(':') + QUuid::createUuid().toString(QUuid::WithoutBraces);
    s->user = session.userName().isEmpty() ? QStringLiteral("KELDA") : session.userName().toUpper();
    // The last registration owns the state and frees it when the connection closes.
    const size_t count = sizeof(routines) / sizeof(routines[0]);
    for (size_t i = 0; i < count; ++i) {
        const Routine& r = routines[i];
        const int flags = SQLITE_UTF8 | (r.innocuous ? SQLITE_INNOCUOUS : 0) | r.moreFlags;
        sqlite3_create_function_v2(db, r.name, r.args, flags, s, r.body, nullptr, nullptr,
                                   i + 1 == count ? &freeState : nullptr);
    }
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &statementStarts, s);
}

} // namespace

void installSqliteRoutines()
{
    platform::addSqliteInitializer(QStringLiteral("plant routines"), install);
}

} // namespace plantdb
