#include <platform/core/Exception.h>
#include <platform/core/Log.h>
#include <platform/db/InstallationSettings.h>
#include <platform/db/Passwords.h>
#include <platform/db/Session.h>
#include <platform/db/StatementLog.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QThread>
#include <libpq-fe.h>

#include <charconv>
#include <cstring>
#include <exception>
#include <optional>

namespace platform {

namespace {

// The server writes numbers with a decimal point whatever the workstation's locale; strtod would read
// them in the process's C locale, which a Qt application takes from the environment, so "12.5" would be
// 12 on a workstation whose decimal separator is a comma.
double readDouble(const char* text)
{
    double value = 0;
    std::from_chars(text, text + std::strlen(text), value);
    return value;
}

// Type oids of the built-in types the module reads.
enum : Oid {
    BoolOid = 16,
    Int8Oid = 20,
    Int2Oid = 21,
    Int4Oid = 23,
    Float4Oid = 700,
    Float8Oid = 701,
    DateOid = 1082,
    TimestampOid = 1114,
    TimestamptzOid = 1184,
    NumericOid = 1700,
};

struct ResultGuard
{
    PGresult* r;
    ~ResultGuard() { PQclear(r); }
};

QString sqlValue(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        // Whole numbers go without a fraction so that they also fit integer columns.
        if (d == double(qlonglong(d)) && qAbs(d) < 1e15) return QString::number(qlonglong(d));
        return QString::number(d, 'g', 17);
    }
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::QDateTime:
        return dateTimeToSql(v.toDateTime());
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    default:
        return v.toString();
    }
}

// A whole number of seconds from the installation settings; the fallback when unset or not a number.
int settingSeconds(const char* key, int fallback)
{
    bool ok = false;
    const int v = InstallationSettings::value(QString::fromLatin1(key)).trimmed().toInt(&ok);
    return ok && v >= 0 ? v : fallback;
}

// How a transaction whose COMMIT lost its answer ended, as the server tells afterwards.
enum class CommitOutcome { Committed, Aborted, Unknown };

QDateTime parseTimestamp(const char* s)
{
    // ISO output: 'YYYY-MM-DD HH:MM:SS[.ffffff][+tz]' or 'YYYY-MM-DD'.
    const QByteArray b(s);
    const QDate d = QDate::fromString(QString::fromLatin1(b.left(10)), QStringLiteral("yyyy-MM-dd"));
    QTime t(0, 0);
    if (b.size() >= 19) t = QTime::fromString(QString::fromLatin1(b.mid(11, 8)), QStringLiteral("HH:mm:ss"));
    return QDateTime(d, t);
}

// Opens a connection from keys and values kept apart, so that nothing typed can change the connection
// string.
PGconn* connectWith(const std::vector<QByteArray>& keys, const std::vector<QByteArray>& values,
                    bool expandDbname)
{
    std::vector<const char*> k, v;
    for (size_t i = 0; i < keys.size(); ++i) {
        k.push_back(keys[i].constData());
        v.push_back(values[i].constData());
    }
    k.push_back(nullptr);
    v.push_back(nullptr);
    return PQconnectdbParams(k.data(), v.data(), expandDbname ? 1 : 0);
}

class PostgresSession final : public Session
{
public:
    PostgresSession(const QString& conninfo, const QString& userName, const QString& password)
    {
        keepOutOfLog(password);
        keepOutOfLog(passwordIn(QStringLiteral("dbname"), conninfo));
        // Keys and values go to libpq separately, so nothing typed can change the connection string.
        std::vector<QByteArray> keys, values;
        // A server that vanished without closing the connection (power cut, network down) is noticed by
        // the keepalives and by unacknowledged data within a minute or so, instead of a wait of hours.
        // They come before the connection string, which may set its own.
        keys.push_back("keepalives");
        values.push_back("1");
        keys.push_back("keepalives_idle");
        values.push_back(QByteArray::number(settingSeconds("db_keepalives_idle", 30)));
        keys.push_back("keepalives_interval");
        values.push_back(QByteArray::number(settingSeconds("db_keepalives_interval", 10)));
        keys.push_back("keepalives_count");
        values.push_back(QByteArray::number(settingSeconds("db_keepalives_count", 3)));
        keys.push_back("tcp_user_timeout");
        values.push_back(QByteArray::number(qint64(settingSeconds("db_tcp_user_timeout", 60)) * 1000));
        keys.push_back("dbname");
        values.push_back(conninfo.toUtf8());
        if (!userName.isEmpty()) {
            keys.push_back("user");
            values.push_back(userName.toUtf8());
        }
        if (!password.isEmpty()) {
            keys.push_back("password");
            values.push_back(password.toUtf8());
        }
        keys.push_back("client_encoding");
        values.push_back("UTF8");
        keys.push_back("application_name");
        values.push_back("controle-qualidade");
        keys.push_back("connect_timeout");
        values.push_back("10");
        m_conn = connectWith(keys, values, true /* expand dbname as a connection string */);
        m_description = describe();
        if (PQstatus(m_conn) != CONNECTION_OK) {
            QString why = QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
            if (!password.isEmpty()) why.replace(password, QStringLiteral("****"));
            PQfinish(m_conn);
            m_conn = nullptr;
            throw DatabaseError(QStringLiteral("Não foi possível conectar ao banco de dados (%1): %2")
                                    .arg(m_description, why),
                                QStringLiteral("08001"));
        }
        m_userName = QString::fromUtf8(PQuser(m_conn));
        m_backendPid = PQbackendPID(m_conn);
        // The connection is this session's for its whole life, so one cancel handle serves every statement;
        // cancel() may use it from any thread.
        m_cancel = PQgetCancel(m_conn);
        PQsetNoticeProcessor(
            m_conn, [](void*, const char*) {}, nullptr);
        // Typed dates are day first (dd/mm/yyyy), as the module writes them; output stays ISO.
        executeScript(QStringLiteral("SET datestyle TO ISO, DMY; SET intervalstyle TO postgres; SET "
                                     "standard_conforming_strings TO on"));
    }

    ~PostgresSession() override
    {
        if (m_cancel) PQfreeCancel(m_cancel);
        if (m_conn) PQfinish(m_conn);
    }

    Kind kind() const override { return Kind::PostgreSQL; }

    ResultSet execute(const QString& sql, const std::vector<QVariant>& values) override
    {
        return loggedStatement(*this, sql, qsizetype(values.size()), [&] { return run(sql, values); });
    }

    void executeScript(const QString& script) override
    {
        loggedStatement(*this, script, 0, [&] { runScript(script); });
    }

    ResultSet run(const QString& sql, const std::vector<QVariant>& values)
    {
        const Use use(*this);
        m_rowsRead.store(0, std::memory_order_relaxed);
        std::vector<QByteArray> texts(values.size());
        std::vector<const char*> pointers(values.size(), nullptr);
        for (size_t i = 0; i < values.size(); ++i) {
            if (values[i].isNull()) continue;
            texts[i] = sqlValue(values[i]).toUtf8();
            pointers[i] = texts[i].constData();
        }
        // Parameter types are left to the server: it infers each one from where it stands. Rows come one at
        // a time (single-row mode), so that the client library never holds a whole search beside the rows
        // kept here: a million labels would cost it about a kilobyte each.
        if (!PQsendQueryParams(m_conn, sql.toUtf8().constData(), int(values.size()), nullptr, pointers.data(),
                               nullptr, nullptr, 0))
            check(nullptr);
        PQsetSingleRowMode(m_conn);
        const QString& key = sql;
        std::optional<ResultSet::Builder> rows;
        std::vector<Oid> oids;
        std::vector<FieldType> types;
        qint64 affected = 0;
        std::exception_ptr failure;
        // Every result of the statement is read, also after a failure, so that the connection is free again.
        while (PGresult* r = PQgetResult(m_conn)) {
            ResultGuard g{r};
            if (failure) continue;
            try {
                if (PQresultStatus(r) != PGRES_SINGLE_TUPLE) check(r);
            } catch (...) {
                failure = std::current_exception();
                continue;
            }
            const int ncol = PQnfields(r);
            if (!rows) {
                std::vector<Column> columns(static_cast<size_t>(ncol));
                oids.resize(size_t(ncol));
                types.resize(size_t(ncol));
                for (int c = 0; c < ncol; ++c) {
                    oids[size_t(c)] = PQftype(r, c);
                    columns[size_t(c)].name = QString::fromUtf8(PQfname(r, c));
                    columns[size_t(c)].type = types[size_t(c)] = typeOf(oids[size_t(c)], PQfmod(r, c));
                }
                rows.emplace(std::move(columns), m_lastRows.value(key));
            }
            const int nrow = PQntuples(r);
            for (int row = 0; row < nrow; ++row) {
                for (int c = 0; c < ncol; ++c) {
                    if (PQgetisnull(r, row, c)) {
                        rows->null(c);
                        continue;
                    }
                    const char* s = PQgetvalue(r, row, c);
                    switch (types[size_t(c)]) {
                    case FieldType::Integer:
                        rows->integer(c, oids[size_t(c)] == BoolOid ? qint64(s[0] == 't') : qint64(atoll(s)));
                        break;
                    case FieldType::Float:
                        rows->real(c, readDouble(s));
                        break;
                    case FieldType::DateTime: {
                        // Seconds' fractions and a zone, when a column has them, are not read.
                        const int len = PQgetlength(r, row, c);
                        if (!rows->date(c, s, len > 19 ? 19 : len)) rows->dateTime(c, parseTimestamp(s));
                        break;
                    }
                    default:
                        rows->text(c, s, PQgetlength(r, row, c));
                    }
                }
                rows->endRow();
                m_rowsRead.fetch_add(1, std::memory_order_relaxed);
            }
            if (PQresultStatus(r) != PGRES_SINGLE_TUPLE) {
                const char* tuples = PQcmdTuples(r);
                affected = (tuples && *tuples) ? atoll(tuples) : 0;
            }
        }
        if (failure) std::rethrow_exception(failure);
        if (!rows) check(nullptr); // the connection went before any answer
        ResultSet rs = rows->finish(affected);
        // Room for as many rows as the statement gave last time, so that a search run again fills its rows
        // in place instead of moving them to ever larger blocks.
        if (rs.rowCount() > 1024) {
            if (m_lastRows.size() >= 64) m_lastRows.clear();
            // A copy of its own: the text may be a literal of a library unloaded before this session ends.
            m_lastRows.insert(QString(key.constData(), key.size()), rs.rowCount());
        }
        return rs;
    }

    void runScript(const QString& script)
    {
        const Use use(*this);
        ResultGuard g{PQexec(m_conn, script.toUtf8().constData())};
        check(g.r);
    }

    void appendRows(const QString& table, const QStringList& columns,
                    const std::vector<QVariant>& cells) override
    {
        if (columns.isEmpty() || cells.empty()) return;
        const Use use(*this);
        {
            ResultGuard g{PQexec(m_conn, QStringLiteral("COPY %1 (%2) FROM STDIN")
                                             .arg(table, columns.join(QLatin1Char(',')))
                                             .toUtf8()
                                             .constData())};
            if (PQresultStatus(g.r) != PGRES_COPY_IN) check(g.r);
        }
        const size_t width = size_t(columns.size());
        QByteArray buffer;
        auto flush = [&] {
            if (!buffer.isEmpty() && PQputCopyData(m_conn, buffer.constData(), int(buffer.size())) != 1)
                throw ConnectionLost(QStringLiteral("08006: ") +
                                     QString::fromUtf8(PQerrorMessage(m_conn)).trimmed());
            buffer.clear();
        };
        for (size_t i = 0; i < cells.size(); ++i) {
            const QVariant& v = cells[i];
            if (v.isNull()) {
                buffer.append("\\N");
            } else {
                QByteArray t = sqlValue(v).toUtf8();
                t.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n").replace("\r", "\\r");
                buffer.append(t);
            }
            buffer.append((i + 1) % width == 0 ? '\n' : '\t');
            if (buffer.size() > (1 << 20)) flush();
        }
        flush();
        if (PQputCopyEnd(m_conn, nullptr) != 1)
            throw ConnectionLost(QStringLiteral("08006: ") +
                                 QString::fromUtf8(PQerrorMessage(m_conn)).trimmed());
        while (PGresult* r = PQgetResult(m_conn)) {
            ResultGuard g{r};
            check(r);
        }
    }

    void begin() override { executeScript(QStringLiteral("BEGIN")); }

    // A COMMIT whose answer never arrives leaves the write in doubt: it may have been committed just
    // before the connection fell. The transaction's id, read before committing, lets the server say
    // afterwards, on a second connection, how it ended, so that the operator is told the truth.
    void commit() override
    {
        loggedStatement(*this, QStringLiteral("COMMIT"), 0, [&] { commitNow(); });
    }
    void commitNow()
    {
        if (PQtransactionStatus(m_conn) != PQTRANS_INTRANS) {
            runScript(QStringLiteral("COMMIT"));
            return;
        }
        qint64 txid = 0;
        {
            ResultGuard g{PQexec(m_conn, "SELECT txid_current()")};
            check(g.r);
            txid = atoll(PQgetvalue(g.r, 0, 0));
        }
        ResultGuard g{PQexec(m_conn, "COMMIT")};
        if (g.r && PQresultStatus(g.r) == PGRES_COMMAND_OK) return;
        if (PQstatus(m_conn) == CONNECTION_OK) check(g.r); // refused by the server: rolled back
        const QString why = QString::fromUtf8(PQerrorMessage(m_conn)).trimmed();
        switch (outcomeOf(txid)) {
        case CommitOutcome::Committed:
            // Done; the session itself is lost, which connectionLost() tells the caller.
            return;
        case CommitOutcome::Aborted:
            throw ConnectionLost(
                QStringLiteral("08006: conexão com o banco de dados perdida ao confirmar a transação %1, "
                               "que o servidor desfez: %2")
                    .arg(txid)
                    .arg(why));
        case CommitOutcome::Unknown:
            break;
        }
        throw CommitOutcomeUnknown(QStringLiteral(
            "Não se sabe se a gravação foi feita: a conexão com o banco de dados caiu enquanto ela era "
            "confirmada e o servidor não pôde ser consultado. Verifique se os dados foram gravados antes "
            "de repetir a operação."));
    }
    void rollback() override
    {
        if (inTransaction()) executeScript(QStringLiteral("ROLLBACK"));
    }
    bool inTransaction() const override
    {
        const PGTransactionStatusType s = PQtransactionStatus(m_conn);
        return s == PQTRANS_INTRANS || s == PQTRANS_INERROR;
    }

    void setTimeouts(const Timeouts& t) override
    {
        auto ms = [](int seconds) { return QString::number(qint64(seconds) * 1000); };
        execute(QStringLiteral("SELECT set_config('statement_timeout', $1, false), "
                               "set_config('lock_timeout', $2, false), "
                               "set_config('idle_in_transaction_session_timeout', $3, false)"),
                {ms(t.statement), ms(t.lock), ms(t.idleInTransaction)});
    }

    bool connectionLost() const override { return !m_conn || PQstatus(m_conn) != CONNECTION_OK; }

    void cancel() override
    {
        if (!m_cancel) return;
        char why[256];
        PQcancel(m_cancel, why, int(sizeof why));
    }

private:
    static FieldType typeOf(Oid oid, int mod)
    {
        switch (oid) {
        case BoolOid:
        case Int2Oid:
        case Int4Oid:
        case Int8Oid:
            return FieldType::Integer;
        case Float4Oid:
        case Float8Oid:
            return FieldType::Float;
        case NumericOid:
            // NUMERIC(p,0) holds whole numbers; any other numeric is a float.
            return (mod >= 4 && ((mod - 4) & 0xffff) == 0) ? FieldType::Integer : FieldType::Float;
        case DateOid:
        case TimestampOid:
        case TimestamptzOid:
            return FieldType::DateTime;
        default:
            return FieldType::Text;
        }
    }

    // Asks the server, on a short-lived connection with this session's own parameters, how transaction
    // `txid` ended. One still in progress belongs to the lost connection's server process, which has not
    // yet noticed that its client is gone: that process is ended, which rolls the transaction back,
    // unless the COMMIT is already being written, which then finishes. Bounded to a few seconds.
    CommitOutcome outcomeOf(qint64 txid) const
    {
        std::vector<QByteArray> keys, values;
        if (PQconninfoOption* options = PQconninfo(m_conn)) {
            for (PQconninfoOption* o = options; o->keyword; ++o) {
                if (!o->val || !*o->val) continue;
                keys.push_back(o->keyword);
                values.push_back(o->val);
            }
            PQconninfoFree(options);
        }
        keys.push_back("connect_timeout");
        values.push_back("5");
        keys.push_back("application_name");
        values.push_back("controle-qualidade-verificacao");
        PGconn* side = connectWith(keys, values, false);
        struct Finish
        {
            PGconn* c;
            ~Finish() { PQfinish(c); }
        } finish{side};
        if (PQstatus(side) != CONNECTION_OK) return CommitOutcome::Unknown;
        PQclear(PQexec(side, "SET statement_timeout TO 5000"));
        const QByteArray id = QByteArray::number(txid);
        // The 32-bit transaction id the server shows for a running process.
        const QByteArray xid = QByteArray::number(txid % (qint64(1) << 32));
        const QByteArray pid = QByteArray::number(m_backendPid);
        QElapsedTimer clock;
        clock.start();
        bool ended = false;
        for (;;) {
            const char* p[1] = {id.constData()};
            ResultGuard g{PQexecParams(side, "SELECT txid_status($1)", 1, nullptr, p, nullptr, nullptr, 0)};
            if (PQresultStatus(g.r) != PGRES_TUPLES_OK || PQntuples(g.r) != 1 || PQgetisnull(g.r, 0, 0))
                return CommitOutcome::Unknown;
            const QByteArray status(PQgetvalue(g.r, 0, 0));
            if (status == "committed") return CommitOutcome::Committed;
            if (status == "aborted") return CommitOutcome::Aborted;
            if (clock.elapsed() > 8000) return CommitOutcome::Unknown;
            if (!ended && clock.elapsed() > 1500) {
                const char* q[2] = {pid.constData(), xid.constData()};
                PQclear(PQexecParams(side,
                                     "SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                     "WHERE pid = CAST($1 AS INTEGER) AND CAST(backend_xid AS TEXT) = $2",
                                     2, nullptr, q, nullptr, nullptr, 0));
                ended = true;
            }
            QThread::msleep(100);
        }
    }

    QString describe() const
    {
        auto s = [](const char* p) { return QString::fromUtf8(p ? p : ""); };
        return QStringLiteral("PostgreSQL host=%1 port=%2 dbname=%3 user=%4")
            .arg(s(PQhost(m_conn)), s(PQport(m_conn)), s(PQdb(m_conn)), s(PQuser(m_conn)));
    }

    void check(PGresult* r)
    {
        const ExecStatusType st = PQresultStatus(r);
        if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK || st == PGRES_EMPTY_QUERY) return;
        if (!r || PQstatus(m_conn) != CONNECTION_OK) {
            throw ConnectionLost(QStringLiteral("08006: conexão com o banco de dados perdida: %1")
                                     .arg(QString::fromUtf8(PQerrorMessage(m_conn)).trimmed()));
        }
        const QString code = QString::fromUtf8(PQresultErrorField(r, PG_DIAG_SQLSTATE));
        QString message = QString::fromUtf8(PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY));
        const char* detail = PQresultErrorField(r, PG_DIAG_MESSAGE_DETAIL);
        if (detail) message += QStringLiteral("\n") + QString::fromUtf8(detail);
        throw DatabaseError(code + QStringLiteral(": ") + message, code);
    }

    PGconn* m_conn = nullptr;
    int m_backendPid = 0;
    PGcancel* m_cancel = nullptr;
    QHash<QString, int> m_lastRows; // rows of the last result of each large statement
};

} // namespace

std::unique_ptr<Session> Session::openPostgres(const QString& conninfo, const QString& userName,
                                               const QString& password)
{
    return std::make_unique<PostgresSession>(conninfo, userName, password);
}

} // namespace platform
