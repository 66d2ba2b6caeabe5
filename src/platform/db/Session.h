#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

struct sqlite3;

namespace platform {

enum class FieldType { Unknown, Integer, Float, Text, DateTime };

struct Column
{
    QString name;
    FieldType type = FieldType::Unknown;
};

// Rows of one statement, held in memory: cells row by row.
struct ResultSet
{
    std::vector<Column> columns;
    std::vector<QVariant> cells;
    qint64 rowsAffected = 0;

    int columnCount() const { return int(columns.size()); }
    int rowCount() const { return columns.empty() ? 0 : int(cells.size() / columns.size()); }
    const QVariant& at(int row, int column) const
    {
        return cells[size_t(row) * columns.size() + size_t(column)];
    }
};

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
