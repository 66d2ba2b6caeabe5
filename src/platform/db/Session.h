#pragma once

#include <platform/db/ResultSet.h>

#include <QString>
#include <QStringList>
#include <QVariant>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct sqlite3;

namespace platform {

// One live connection to a plant database: the thing a host hands over to the module. Both sides link
// this library, so a pointer to a Session means the same on both.
class Session
{
public:
    enum class Kind { SQLite, PostgreSQL };

    virtual ~Session() = default;
    virtual Kind kind() const = 0;

    // Runs one statement. `sql` is the engine's own text (?N or $N parameters); values are bound in order.
    virtual ResultSet execute(const QString& sql, const std::vector<QVariant>& values) = 0;
    // Runs a script of several statements without parameters (schema files).
    virtual void executeScript(const QString& script) = 0;
    // Appends many rows to one table as fast as the engine allows (COPY on PostgreSQL).
    virtual void appendRows(const QString& table, const QStringList& columns,
                            const std::vector<QVariant>& cells) = 0;

    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    virtual bool inTransaction() const = 0;

    // Limits on the session's waits, in seconds; 0 turns a limit off. Engines without them ignore it.
    struct Timeouts
    {
        int statement = 0;         // a statement running longer is cancelled
        int lock = 0;              // a wait for a row or table another session holds
        int idleInTransaction = 0; // a transaction left open without statements is ended by the server
    };
    virtual void setTimeouts(const Timeouts&) {}

    // The connection to the server is gone: noticed when a statement failed because of it, or when a
    // commit could only be confirmed on a second connection. Nothing more runs on this session.
    virtual bool connectionLost() const { return false; }

    // Interrupts the statement now running, from any thread. The interrupted statement raises a
    // DatabaseError whose code is cancelledCode(); the session stays usable. With nothing running it
    // does nothing.
    virtual void cancel() = 0;
    // The code of a statement stopped by cancel(): "57014" on PostgreSQL, "SQLITE_INTERRUPT" on SQLite.
    static bool isCancelled(const QString& errorCode);
    // Rows the running statement has read so far, when the engine tells (0 otherwise).
    qint64 rowsRead() const { return m_rowsRead.load(std::memory_order_relaxed); }

    // One thread in the session at a time. Each entry point of a session holds a Use while it works; a
    // thread that reaches a session another thread holds gets SessionBusy at once, unless it asked to
    // wait (a background statement waits for the interface thread's short statements, never the other
    // way round). Uses nest on one thread.
    class Use
    {
    public:
        enum class Mode { Refuse, Wait };
        explicit Use(Session& session, Mode mode = Mode::Refuse);
        ~Use();
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;

    private:
        Session& m_session;
    };

    // What was opened, for messages: never holds a password.
    const QString& description() const { return m_description; }
    // The database user of the session (USER NAME of the connection).
    const QString& userName() const { return m_userName; }

    // Opens a database kept as a folder of SQLite files: plant.db, and one file per schema attached under
    // the schema's name (kelda_pcp.db as KELDA_PCP). `createSchemas` non-empty creates the folder and files.
    static std::unique_ptr<Session> openSqlite(const QString& folder, const QString& userName,
                                               const QStringList& createSchemas = {});
    // Opens a PostgreSQL plant; `conninfo` is a libpq connection string or URI.
    static std::unique_ptr<Session> openPostgres(const QString& conninfo, const QString& userName = {},
                                                 const QString& password = {});

protected:
    QString m_description;
    QString m_userName;
    std::atomic<qint64> m_rowsRead{0};

private:
    std::mutex m_gate;
    std::condition_variable m_gateFree;
    std::thread::id m_owner;
    int m_depth = 0;
};

// Code run on every SQLite connection right after it opens: the plant registers its routines here.
using SqliteInitializer = std::function<void(::sqlite3*, Session&)>;
void addSqliteInitializer(const QString& name, SqliteInitializer initializer);

// Asked while a SQLite statement waits for a lock that another connection holds, with the seconds waited
// so far; returns whether to go on waiting. It runs on whatever thread runs the statement, between short
// naps of the engine. One handler serves the whole process; an empty one leaves the waits to the
// installation's bound (setting busy_wait_seconds), 30 s when none is set.
using BusyHandler = std::function<bool(double secondsWaited)>;
void setBusyHandler(BusyHandler handler);

// Formats a value the way it is sent as text to PostgreSQL and stored as text in SQLite dates.
QString dateTimeToSql(const QDateTime& value);

} // namespace platform
