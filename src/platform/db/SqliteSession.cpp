#include <platform/core/Exception.h>
#include <platform/db/InstallationSettings.h>
#include <platform/db/Session.h>
#include <platform/db/StatementLog.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <sqlite3.h>

#include <chrono>
#include <map>

namespace platform {

namespace {

// The mutex guards the list both while an initializer is added and while a new session runs them
// all, so registration waits for a session being opened.
struct Initializers
{
    QMutex mutex;
    std::vector<std::pair<QString, SqliteInitializer>> list;
};

Initializers& initializers()
{
    static Initializers instance;
    return instance;
}

struct BusyHandlers
{
    QMutex mutex;
    // Held by shared pointer so that a wait can keep calling the handler it copied out while
    // setBusyHandler installs another.
    std::shared_ptr<const BusyHandler> current;
};

BusyHandlers& busyHandlers()
{
    static BusyHandlers instance;
    return instance;
}

std::shared_ptr<const BusyHandler> currentBusyHandler()
{
    QMutexLocker lock(&busyHandlers().mutex);
    return busyHandlers().current;
}

const char* codeName(int extended)
{
    const char* name = sqlite3_errstr(extended);
    return name ? name : "error";
}

// The name of an engine result code, extended codes included ("SQLITE_READONLY_DBMOVED"): the plant's
// error translation keys on it, so a code missing here would reach the operator as a bare SQLITE_ERROR.
QString errorCode(int extended)
{
    switch (extended) {
#define QC_SQLITE_CODE(c)                                                                                    \
    case c:                                                                                                  \
        return QStringLiteral(#c);
        QC_SQLITE_CODE(SQLITE_ERROR)
        QC_SQLITE_CODE(SQLITE_INTERNAL)
        QC_SQLITE_CODE(SQLITE_PERM)
        QC_SQLITE_CODE(SQLITE_ABORT)
        QC_SQLITE_CODE(SQLITE_BUSY)
        QC_SQLITE_CODE(SQLITE_LOCKED)
        QC_SQLITE_CODE(SQLITE_NOMEM)
        QC_SQLITE_CODE(SQLITE_READONLY)
        QC_SQLITE_CODE(SQLITE_INTERRUPT)
        QC_SQLITE_CODE(SQLITE_IOERR)
        QC_SQLITE_CODE(SQLITE_CORRUPT)
        QC_SQLITE_CODE(SQLITE_NOTFOUND)
        QC_SQLITE_CODE(SQLITE_FULL)
        QC_SQLITE_CODE(SQLITE_CANTOPEN)
        QC_SQLITE_CODE(SQLITE_PROTOCOL)
        QC_SQLITE_CODE(SQLITE_EMPTY)
        QC_SQLITE_CODE(SQLITE_SCHEMA)
        QC_SQLITE_CODE(SQLITE_TOOBIG)
        QC_SQLITE_CODE(SQLITE_CONSTRAINT)
        QC_SQLITE_CODE(SQLITE_MISMATCH)
        QC_SQLITE_CODE(SQLITE_MISUSE)
        QC_SQLITE_CODE(SQLITE_NOLFS)
        QC_SQLITE_CODE(SQLITE_AUTH)
        QC_SQLITE_CODE(SQLITE_FORMAT)
        QC_SQLITE_CODE(SQLITE_RANGE)
        QC_SQLITE_CODE(SQLITE_NOTADB)
        QC_SQLITE_CODE(SQLITE_ERROR_MISSING_COLLSEQ)
        QC_SQLITE_CODE(SQLITE_ERROR_RETRY)
        QC_SQLITE_CODE(SQLITE_ERROR_SNAPSHOT)
        QC_SQLITE_CODE(SQLITE_IOERR_READ)
        QC_SQLITE_CODE(SQLITE_IOERR_SHORT_READ)
        QC_SQLITE_CODE(SQLITE_IOERR_WRITE)
        QC_SQLITE_CODE(SQLITE_IOERR_FSYNC)
        QC_SQLITE_CODE(SQLITE_IOERR_DIR_FSYNC)
        QC_SQLITE_CODE(SQLITE_IOERR_TRUNCATE)
        QC_SQLITE_CODE(SQLITE_IOERR_FSTAT)
        QC_SQLITE_CODE(SQLITE_IOERR_UNLOCK)
        QC_SQLITE_CODE(SQLITE_IOERR_RDLOCK)
        QC_SQLITE_CODE(SQLITE_IOERR_DELETE)
        QC_SQLITE_CODE(SQLITE_IOERR_BLOCKED)
        QC_SQLITE_CODE(SQLITE_IOERR_NOMEM)
        QC_SQLITE_CODE(SQLITE_IOERR_ACCESS)
        QC_SQLITE_CODE(SQLITE_IOERR_CHECKRESERVEDLOCK)
        QC_SQLITE_CODE(SQLITE_IOERR_LOCK)
        QC_SQLITE_CODE(SQLITE_IOERR_CLOSE)
        QC_SQLITE_CODE(SQLITE_IOERR_DIR_CLOSE)
        QC_SQLITE_CODE(SQLITE_IOERR_SHMOPEN)
        QC_SQLITE_CODE(SQLITE_IOERR_SHMSIZE)
        QC_SQLITE_CODE(SQLITE_IOERR_SHMLOCK)
        QC_SQLITE_CODE(SQLITE_IOERR_SHMMAP)
        QC_SQLITE_CODE(SQLITE_IOERR_SEEK)
        QC_SQLITE_CODE(SQLITE_IOERR_DELETE_NOENT)
        QC_SQLITE_CODE(SQLITE_IOERR_MMAP)
        QC_SQLITE_CODE(SQLITE_IOERR_GETTEMPPATH)
        QC_SQLITE_CODE(SQLITE_IOERR_CONVPATH)
        QC_SQLITE_CODE(SQLITE_IOERR_VNODE)
        QC_SQLITE_CODE(SQLITE_IOERR_AUTH)
        QC_SQLITE_CODE(SQLITE_IOERR_BEGIN_ATOMIC)
        QC_SQLITE_CODE(SQLITE_IOERR_COMMIT_ATOMIC)
        QC_SQLITE_CODE(SQLITE_IOERR_ROLLBACK_ATOMIC)
        QC_SQLITE_CODE(SQLITE_IOERR_DATA)
        QC_SQLITE_CODE(SQLITE_IOERR_CORRUPTFS)
        QC_SQLITE_CODE(SQLITE_LOCKED_SHAREDCACHE)
        QC_SQLITE_CODE(SQLITE_LOCKED_VTAB)
        QC_SQLITE_CODE(SQLITE_BUSY_RECOVERY)
        QC_SQLITE_CODE(SQLITE_BUSY_SNAPSHOT)
        QC_SQLITE_CODE(SQLITE_BUSY_TIMEOUT)
        QC_SQLITE_CODE(SQLITE_CANTOPEN_NOTEMPDIR)
        QC_SQLITE_CODE(SQLITE_CANTOPEN_ISDIR)
        QC_SQLITE_CODE(SQLITE_CANTOPEN_FULLPATH)
        QC_SQLITE_CODE(SQLITE_CANTOPEN_CONVPATH)
        QC_SQLITE_CODE(SQLITE_CANTOPEN_DIRTYWAL)
        QC_SQLITE_CODE(SQLITE_CANTOPEN_SYMLINK)
        QC_SQLITE_CODE(SQLITE_CORRUPT_VTAB)
        QC_SQLITE_CODE(SQLITE_CORRUPT_SEQUENCE)
        QC_SQLITE_CODE(SQLITE_CORRUPT_INDEX)
        QC_SQLITE_CODE(SQLITE_READONLY_RECOVERY)
        QC_SQLITE_CODE(SQLITE_READONLY_CANTLOCK)
        QC_SQLITE_CODE(SQLITE_READONLY_ROLLBACK)
        QC_SQLITE_CODE(SQLITE_READONLY_DBMOVED)
        QC_SQLITE_CODE(SQLITE_READONLY_CANTINIT)
        QC_SQLITE_CODE(SQLITE_READONLY_DIRECTORY)
        QC_SQLITE_CODE(SQLITE_ABORT_ROLLBACK)
        QC_SQLITE_CODE(SQLITE_CONSTRAINT_CHECK)
        QC_SQLITE_CODE(SQLITE_CONSTRAINT_COMMITHOOK)
        QC_SQLITE_CODE(SQLITE_CONSTRAINT_FOREIGNKEY)
        QC_SQLITE_CODE(SQLITE_CONSTRAINT_FUNCTION)
        QC_SQLITE_CODE(SQLITE_CONSTRAINT_NOTNULL)
        QC_SQLITE_CODE(SQLITE_CONSTRAINT_PRIMARYKEY)
        QC_SQLITE_CODE(SQLITE_CONSTRAINT_TRIGGER)
        QC_SQLITE_CODE(SQLITE_CONSTRAINT_UNIQUE)
        QC_SQLITE_CODE(SQLITE_CONSTRAINT_VTAB)
        QC_SQLITE_CODE(SQLITE_CONSTRAINT_ROWID)
        QC_SQLITE_CODE(SQLITE_CONSTRAINT_PINNED)
        QC_SQLITE_CODE(SQLITE_CONSTRAINT_DATATYPE)
        QC_SQLITE_CODE(SQLITE_AUTH_USER)
#undef QC_SQLITE_CODE
    default:
        break;
    }
    // A code newer than this table: its primary code still names its family.
    const int primary = extended & 0xff;
    // Recursion goes at most one level: a primary code equals its own low byte, so an unknown
    // primary ends at SQLITE_ERROR, while an unlisted code of the IOERR family yields
    // "SQLITE_IOERR".
    return primary != extended ? errorCode(primary) : QStringLiteral("SQLITE_ERROR");
}

// Tests substrings in order and the first match wins: "TIMESTAMP" is DateTime, "BIGINT" Integer,
// "VARCHAR(30)" Text, "DECIMAL(10,2)" Float. A null declaration, as for an expression column,
// gives Unknown.
FieldType typeFromDecl(const char* decl)
{
    if (!decl) return FieldType::Unknown;
    const QByteArray d = QByteArray(decl).toUpper();
    if (d.contains("DATE") || d.contains("TIME")) return FieldType::DateTime;
    if (d.contains("INT")) return FieldType::Integer;
    if (d.contains("CHAR") || d.contains("TEXT") || d.contains("CLOB")) return FieldType::Text;
    if (d.contains("REAL") || d.contains("FLOA") || d.contains("DOUB") || d.contains("NUM") ||
        d.contains("DEC"))
        return FieldType::Float;
    return FieldType::Unknown;
}

class SqliteSession final : public Session
{
public:
    SqliteSession(const QString& folder, const QString& userName, const QStringList& createSchemas)
    {
        // Any requested schema turns on create mode: the folder and plant.db may be made, and the
        // schema list is recorded instead of checked.
        const bool create = !createSchemas.isEmpty();
        m_userName = userName;
        m_description = QStringLiteral("SQLite %1").arg(QDir::toNativeSeparators(folder));
        QDir dir(folder);
        // The plant's data is the files' own: on SQLite whoever can read them reads the plant. A plant made
        // here is its owner's alone unless the installation says otherwise.
        const bool ownerOnly =
            create && InstallationSettings::value(QStringLiteral("sqlite_owner_only"), QStringLiteral("1")) !=
                          QStringLiteral("0");
        if (!dir.exists()) {
            if (!create) throw Exception(QStringLiteral("Pasta da planta não encontrada: %1").arg(folder));
            if (!QDir().mkpath(folder))
                throw Exception(QStringLiteral("Não foi possível criar a pasta da planta: %1").arg(folder));
            // Before any file is made in it, so that no file is ever open to others.
            if (ownerOnly)
                QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner);
        }
        const QString main = dir.filePath(QStringLiteral("plant.db"));
        if (!create && !QFileInfo(main).isFile())
            throw Exception(QStringLiteral("A pasta %1 não é uma planta: falta o arquivo plant.db.")
                                .arg(QDir::toNativeSeparators(folder)));
        // Every other .db file of the folder is one schema, attached under its name; plant.db lists the
        // files the plant was made with, so that a lost one is noticed (below) before anything runs.
        QStringList schemas = createSchemas;
        // File names upper-cased become schema names, in name order after the requested ones; a
        // file whose name exactly matches a requested schema is not listed twice.
        for (const QFileInfo& f : dir.entryInfoList({QStringLiteral("*.db")}, QDir::Files, QDir::Name)) {
            const QString name = f.completeBaseName().toUpper();
            if (name != QStringLiteral("PLANT") && !schemas.contains(name)) schemas << name;
        }
        // The names are pasted unquoted into ATTACH ... AS below, so only letters, digits and
        // underscore pass; a file such as 'my-data.db' stops the open.
        for (const QString& schema : schemas)
            for (QChar ch : schema)
                if (!ch.isLetterOrNumber() && ch != QLatin1Char('_'))
                    throw Exception(QStringLiteral("Nome de esquema inválido na planta: %1").arg(schema));
        // NOMUTEX leaves the connection without the engine's own locking; the Use held by each
        // statement path keeps threads apart instead.
        const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX;
        // The open can leave a handle behind even when it fails, so the message is taken from it
        // when present and it is closed before throwing.
        int rc = sqlite3_open_v2(main.toUtf8().constData(), &m_db, flags, nullptr);
        if (rc != SQLITE_OK) {
            const QString why =
                m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(codeName(rc));
            sqlite3_close(m_db);
            m_db = nullptr;
            throw DatabaseError(QStringLiteral("Não foi possível abrir a planta %1: %2").arg(folder, why),
                                errorCode(rc));
        }
        // With extended codes, failures carry the detail errorCode names, such as
        // SQLITE_CONSTRAINT_UNIQUE rather than SQLITE_CONSTRAINT.
        sqlite3_extended_result_codes(m_db, 1);
        // A missing or non-numeric setting reads as 0, which leaves the bound to keepWaiting's
        // defaults.
        m_busyLimit = InstallationSettings::value(QStringLiteral("busy_wait_seconds")).toDouble();
        // Registered before the first statement, since the statements below may already meet
        // another connection's lock.
        sqlite3_busy_handler(m_db, &SqliteSession::onBusy, this);
        // From here the handle is open, and a throwing constructor runs no destructor, so any
        // failure, an initializer's included, finalizes the cache and closes the handle before
        // rethrowing.
        try {
            // The rollback journal (not WAL) keeps one commit atomic across every attached file.
            // LIKE tells capitals from small letters, as the production server does.
            executeScript(QStringLiteral(
                "PRAGMA foreign_keys = ON; PRAGMA trusted_schema = ON; PRAGMA case_sensitive_like = ON;"));
            if (create)
                executeScript(QStringLiteral("CREATE TABLE IF NOT EXISTS main.ESQUEMA_PLANTA (NOME "
                                             "VARCHAR(30) NOT NULL PRIMARY KEY)"));
            else
                refuseMissingFiles(dir);
            // The file goes in as bound parameter ?1 but the alias is pasted into the text, which
            // is why names were checked above; INSERT OR IGNORE lets creation over an existing
            // plant pass names already recorded.
            for (const QString& schema : schemas) {
                execute(QStringLiteral("ATTACH DATABASE ?1 AS %1").arg(schema),
                        {dir.filePath(schema.toLower() + QStringLiteral(".db"))});
                if (create)
                    execute(QStringLiteral("INSERT OR IGNORE INTO main.ESQUEMA_PLANTA (NOME) VALUES (?1)"),
                            {schema});
            }
            // Done after ATTACH, once every file exists.
            if (ownerOnly) {
                // The engine makes its journals with the mode of the file they belong to.
                for (const QString& file : QStringList{QStringLiteral("plant")} + schemas)
                    QFile::setPermissions(dir.filePath(file.toLower() + QStringLiteral(".db")),
                                          QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            }
            // Runs each initializer once on this connection in registration order, holding the
            // registry mutex throughout.
            QMutexLocker lock(&initializers().mutex);
            for (auto& [name, init] : initializers().list)
                init(m_db, *this);
        } catch (...) {
            finalizeCache();
            sqlite3_close(m_db);
            m_db = nullptr;
            throw;
        }
    }

    // Statements are finalized first because sqlite3_close_v2 only defers the close while any
    // remain unfinalized.
    ~SqliteSession() override
    {
        finalizeCache();
        if (m_db) sqlite3_close_v2(m_db);
    }

    Kind kind() const override { return Kind::SQLite; }

    ResultSet execute(const QString& sql, const std::vector<QVariant>& values) override
    {
        return loggedStatement(*this, sql, qsizetype(values.size()), [&] { return run(sql, values); });
    }

    void executeScript(const QString& script) override
    {
        loggedStatement(*this, script, 0, [&] { runScript(script); });
    }

    // Prepares or reuses the cached statement, binds, and steps it to the end, filling the builder
    // cell by cell. The Reset guard resets and unbinds the statement on every exit, thrown errors
    // included, so the cached statement is ready for its next use.
    ResultSet run(const QString& sql, const std::vector<QVariant>& values)
    {
        const Use use(*this);
        m_rowsRead.store(0, std::memory_order_relaxed);
        sqlite3_stmt* stmt = prepare(sql);
        struct Reset
        {
            sqlite3_stmt* s;
            ~Reset()
            {
                sqlite3_reset(s);
                sqlite3_clear_bindings(s);
            }
        } reset{stmt};

        // Values beyond the statement's parameters are dropped and missing ones stay unbound,
        // which reads as NULL: three values for '?1, ?2' bind two.
        const int expected = sqlite3_bind_parameter_count(stmt);
        for (int i = 0; i < int(values.size()) && i < expected; ++i)
            bind(stmt, i + 1, values[size_t(i)]);

        const int ncol = sqlite3_column_count(stmt);
        std::vector<Column> columns(static_cast<size_t>(ncol));
        std::vector<FieldType> declared(static_cast<size_t>(ncol));
        for (int c = 0; c < ncol; ++c) {
            columns[size_t(c)].name = QString::fromUtf8(sqlite3_column_name(stmt, c));
            columns[size_t(c)].type = declared[size_t(c)] = typeFromDecl(sqlite3_column_decltype(stmt, c));
        }
        // Room for as many rows as the statement gave last time, so that a search run again fills its rows
        // in place instead of moving them to ever larger blocks.
        size_t& lastRows = m_lastRows[stmt];
        // The hint is this statement's row count last time; 0 on its first run or after the cache
        // was cleared.
        ResultSet::Builder rows(std::move(columns), int(lastRows));
        size_t count = 0;
        for (;;) {
            const int rc = sqlite3_step(stmt);
            if (rc == SQLITE_DONE) break;
            // Any other code, SQLITE_INTERRUPT after cancel() or SQLITE_BUSY once keepWaiting
            // gives up, throws from fail() with the guard still resetting.
            if (rc != SQLITE_ROW) fail(rc);
            m_rowsRead.fetch_add(1, std::memory_order_relaxed);
            for (int c = 0; c < ncol; ++c)
                cell(stmt, c, declared[size_t(c)], rows);
            rows.endRow();
            ++count;
        }
        lastRows = count;
        // Changed rows are reported only for statements without columns; a SELECT gets 0.
        return rows.finish(ncol == 0 ? sqlite3_changes64(m_db) : 0);
    }

    // sqlite3_exec runs the script's statements in turn and stops at the first failure; nothing
    // enters the cache, so transaction control and schema scripts leave no prepared statements
    // behind.
    void runScript(const QString& script)
    {
        const Use use(*this);
        char* err = nullptr;
        const int rc = sqlite3_exec(m_db, script.toUtf8().constData(), nullptr, nullptr, &err);
        if (rc != SQLITE_OK) {
            const QString msg = QString::fromUtf8(err ? err : codeName(rc));
            sqlite3_free(err);
            throw DatabaseError(errorCode(sqlite3_extended_errcode(m_db)) + QStringLiteral(": ") + msg,
                                errorCode(sqlite3_extended_errcode(m_db)));
        }
    }

    // Steps one INSERT with ?1..?N once per row; cells hold rows one after another, so with 3
    // columns cells[4] is row 1, column 1 (both from 0), and a trailing partial row is left out by
    // the division. Table and column names go into the text as given.
    void appendRows(const QString& table, const QStringList& columns,
                    const std::vector<QVariant>& cells) override
    {
        if (columns.isEmpty() || cells.empty()) return;
        const Use use(*this);
        QStringList marks;
        for (qsizetype i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?%1").arg(i + 1);
        const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
        sqlite3_stmt* stmt = prepare(sql);
        const size_t width = size_t(columns.size());
        for (size_t row = 0; row < cells.size() / width; ++row) {
            for (size_t c = 0; c < width; ++c)
                bind(stmt, int(c) + 1, cells[row * width + c]);
            const int rc = sqlite3_step(stmt);
            // Reset before the check leaves the cached statement reusable even when fail() throws
            // on this row.
            sqlite3_reset(stmt);
            if (rc != SQLITE_DONE) fail(rc);
        }
        sqlite3_clear_bindings(stmt);
    }

    // IMMEDIATE takes the write lock at BEGIN, so a conflict with another connection shows here,
    // through the busy handler, rather than at the first write.
    void begin() override { executeScript(QStringLiteral("BEGIN IMMEDIATE")); }
    void commit() override { executeScript(QStringLiteral("COMMIT")); }
    void rollback() override
    {
        // Without an open transaction ROLLBACK would fail, so a second rollback, or one after the
        // engine already ended the transaction, does nothing.
        if (!sqlite3_get_autocommit(m_db)) executeScript(QStringLiteral("ROLLBACK"));
    }
    bool inTransaction() const override { return sqlite3_get_autocommit(m_db) == 0; }

    // sqlite3_interrupt is the one call the engine allows from another thread while a statement runs.
    void cancel() override
    {
        if (m_db) sqlite3_interrupt(m_db);
    }

private:
    // A schema file that is gone would attach as nothing, and every screen would then fail on its
    // tables: the plant is refused at once, naming what is missing. (A plant made before plant.db kept
    // its list attaches the files it finds.)
    void refuseMissingFiles(const QDir& dir)
    {
        const ResultSet listed =
            execute(QStringLiteral("SELECT COUNT(*) FROM main.sqlite_master WHERE type = 'table' AND name = "
                                   "'ESQUEMA_PLANTA'"),
                    {});
        if (listed.at(0, 0).toLongLong() == 0) return;
        const ResultSet names =
            execute(QStringLiteral("SELECT NOME FROM main.ESQUEMA_PLANTA ORDER BY NOME"), {});
        QStringList missing;
        for (int r = 0; r < names.rowCount(); ++r) {
            // The recorded name is lower-cased into its file name, the same way files are
            // attached: ABC is looked for as abc.db.
            const QString file = names.at(r, 0).toString().toLower() + QStringLiteral(".db");
            if (!QFileInfo(dir.filePath(file)).isFile()) missing << file;
        }
        if (missing.isEmpty()) return;
        throw Exception(
            (missing.size() == 1 ? QStringLiteral("A planta %1 está incompleta: falta o arquivo %2.")
                                 : QStringLiteral("A planta %1 está incompleta: faltam os arquivos %2."))
                .arg(QDir::toNativeSeparators(dir.absolutePath()), missing.join(QStringLiteral(", "))));
    }

    // SQLite calls this while another connection holds the lock a statement needs. It waits in short
    // naps for as long as the process's busy handler lets it (the screens' notice with Cancelar), never
    // longer than the installation's bound; with no handler installed, 30 s at most.
    static int onBusy(void* self, int count) noexcept
    {
        // Nonzero tells the engine to try the lock again; zero makes the statement fail with
        // SQLITE_BUSY. count is how many times this wait has called it, from 0.
        return static_cast<SqliteSession*>(self)->keepWaiting(count) ? 1 : 0;
    }

    bool keepWaiting(int count) noexcept
    {
        const auto now = std::chrono::steady_clock::now();
        // count 0 starts a new wait, so the clock restarts for each conflict instead of running
        // across statements.
        if (count == 0) m_busySince = now;
        const double waited = std::chrono::duration<double>(now - m_busySince).count();
        try {
            const std::shared_ptr<const BusyHandler> handler = currentBusyHandler();
            // busy_wait_seconds 5 stops at 5 s whatever the handler says; unset with a handler,
            // only the handler can stop; unset without one, 30 s.
            const double limit = m_busyLimit > 0 ? m_busyLimit : (handler ? 0.0 : 30.0);
            if (limit > 0 && waited >= limit) return false;
            if (handler && !(*handler)(waited)) return false;
        } catch (...) {
            return false; // nothing may unwind through the engine
        }
        // The handler and limits are thus checked about every 10 ms for the first ten tries, then
        // every 40 ms.
        sqlite3_sleep(count < 10 ? 10 : 40);
        return true;
    }

    // Cached by exact text; at 64 entries the whole cache, row-count hints included, is finalized
    // and emptied before the new statement is added. PERSISTENT tells the engine the statement is
    // kept long.
    sqlite3_stmt* prepare(const QString& sql)
    {
        auto it = m_cache.find(sql);
        if (it != m_cache.end()) return it->second;
        sqlite3_stmt* stmt = nullptr;
        const QByteArray utf8 = sql.toUtf8();
        const int rc = sqlite3_prepare_v3(m_db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT,
                                          &stmt, nullptr);
        if (rc != SQLITE_OK) fail(rc);
        if (!stmt) // an empty statement
            throw Exception(QStringLiteral("Comando SQL vazio."));
        if (m_cache.size() >= 64) finalizeCache();
        // The text may be a literal of a library that is unloaded while this session lives on (the module,
        // on a host's session): the cache keeps a copy of its own.
        m_cache.emplace(QString(sql.constData(), sql.size()), stmt);
        return stmt;
    }

    void finalizeCache()
    {
        for (auto& [text, stmt] : m_cache)
            sqlite3_finalize(stmt);
        m_cache.clear();
        m_lastRows.clear();
    }

    // Integers of every width and bool bind as 64-bit integers, floats as double, dates as
    // dateTimeToSql text (a QDate as its midnight, 'yyyy-MM-dd 00:00:00'), anything else as its
    // toString text; a null QVariant binds NULL.
    void bind(sqlite3_stmt* stmt, int index, const QVariant& v)
    {
        int rc = SQLITE_OK;
        if (v.isNull()) {
            rc = sqlite3_bind_null(stmt, index);
        } else {
            switch (v.typeId()) {
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::UChar:
            case QMetaType::Bool:
                rc = sqlite3_bind_int64(stmt, index, v.toLongLong());
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(stmt, index, v.toDouble());
                break;
            case QMetaType::QDateTime:
                rc = bindText(stmt, index, dateTimeToSql(v.toDateTime()));
                break;
            case QMetaType::QDate:
                rc = bindText(stmt, index, dateTimeToSql(QDateTime(v.toDate(), QTime(0, 0))));
                break;
            default:
                rc = bindText(stmt, index, v.toString());
                break;
            }
        }
        if (rc != SQLITE_OK) fail(rc);
    }

    // SQLITE_TRANSIENT makes the engine copy the bytes, needed because utf8 dies when this
    // returns.
    static int bindText(sqlite3_stmt* stmt, int index, const QString& text)
    {
        const QByteArray utf8 = text.toUtf8();
        return sqlite3_bind_text64(stmt, index, utf8.constData(), sqlite3_uint64(utf8.size()),
                                   SQLITE_TRANSIENT, SQLITE_UTF8);
    }

    // Columns computed by an expression carry no declared type: the builder settles theirs from the values.
    static void cell(sqlite3_stmt* stmt, int c, FieldType declared, ResultSet::Builder& rows)
    {
        switch (sqlite3_column_type(stmt, c)) {
        case SQLITE_NULL:
            rows.null(c);
            return;
        case SQLITE_INTEGER:
            // Values follow the declaration where they can: an integer in a Float column becomes a
            // double, and 3.0 in an INT column becomes 3 while 3.5 stays 3.5.
            if (declared == FieldType::Float)
                rows.real(c, double(sqlite3_column_int64(stmt, c)));
            else
                rows.integer(c, sqlite3_column_int64(stmt, c));
            return;
        case SQLITE_FLOAT: {
            const double d = sqlite3_column_double(stmt, c);
            if (declared == FieldType::Integer && d == double(qlonglong(d)))
                rows.integer(c, qlonglong(d));
            else
                rows.real(c, d);
            return;
        }
        // Text and blobs land here; in a DateTime column text that rows.date accepts becomes a
        // date. len is read after sqlite3_column_text, so it counts that text's UTF-8 bytes.
        default: {
            const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
            const int len = sqlite3_column_bytes(stmt, c);
            if (declared == FieldType::DateTime && rows.date(c, text, len)) return;
            rows.text(c, text, len);
        }
        }
    }

    // The same code name is both the message prefix and the error's code, which isCancelled and
    // the error translation compare against.
    [[noreturn]] void fail(int rc)
    {
        const int extended = sqlite3_extended_errcode(m_db);
        const QString code = errorCode(extended ? extended : rc);
        throw DatabaseError(code + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(m_db)), code);
    }

    sqlite3* m_db = nullptr;
    double m_busyLimit = 0; // seconds; 0: the handler decides
    std::chrono::steady_clock::time_point m_busySince;
    std::map<QString, sqlite3_stmt*> m_cache;
    std::map<sqlite3_stmt*, size_t> m_lastRows; // rows of each cached statement's last result
};

} // namespace

// A name already registered keeps its place and gets the new initializer; a new name goes last.
// Sessions already open do not run it.
void addSqliteInitializer(const QString& name, SqliteInitializer initializer)
{
    QMutexLocker lock(&initializers().mutex);
    for (auto& entry : initializers().list) {
        if (entry.first == name) {
            entry.second = std::move(initializer);
            return;
        }
    }
    initializers().list.emplace_back(name, std::move(initializer));
}

void setBusyHandler(BusyHandler handler)
{
    // An empty handler clears the slot, leaving waits to the installation bound or the 30 s
    // default; a wait already running keeps calling the old handler through its own pointer.
    auto next = handler ? std::make_shared<const BusyHandler>(std::move(handler)) : nullptr;
    QMutexLocker lock(&busyHandlers().mutex);
    busyHandlers().current = std::move(next);
}

std::unique_ptr<Session> Session::openSqlite(const QString& folder, const QString& userName,
                                             const QStringList& createSchemas)
{
    return std::make_unique<SqliteSession>(folder, userName, createSchemas);
}

QString dateTimeToSql(const QDateTime& value)
{
    return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace platform
