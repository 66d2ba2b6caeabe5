#include <platform/core/Exception.h>
#include <platform/db/Session.h>

#include <QDateTime>
#include <QHash>
#include <libpq-fe.h>

#include <exception>
#include <optional>

namespace platform {

namespace {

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

QDateTime parseTimestamp(const char* s)
{
    // ISO output: 'YYYY-MM-DD HH:MM:SS[.ffffff][+tz]' or 'YYYY-MM-DD'.
    const QByteArray b(s);
    const QDate d = QDate::fromString(QString::fromLatin1(b.left(10)), QStringLiteral("yyyy-MM-dd"));
    QTime t(0, 0);
    if (b.size() >= 19) t = QTime::fromString(QString::fromLatin1(b.mid(11, 8)), QStringLiteral("HH:mm:ss"));
    return QDateTime(d, t);
}

class PostgresSession final : public Session
{
public:
    PostgresSession(const QString& conninfo, const QString& userName, const QString& password)
    {
        // Keys and values go to libpq separately, so nothing typed can change the connection string.
        std::vector<QByteArray> keys, values;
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
        std::vector<const char*> k, v;
        for (size_t i = 0; i < keys.size(); ++i) {
            k.push_back(keys[i].constData());
            v.push_back(values[i].constData());
        }
        k.push_back(nullptr);
        v.push_back(nullptr);
        m_conn = PQconnectdbParams(k.data(), v.data(), 1 /* expand dbname as a connection string */);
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
        PQsetNoticeProcessor(
            m_conn, [](void*, const char*) {}, nullptr);
        // Typed dates are day first (dd/mm/yyyy), as the module writes them; output stays ISO.
        executeScript(QStringLiteral("SET datestyle TO ISO, DMY; SET intervalstyle TO postgres; SET "
                                     "standard_conforming_strings TO on"));
    }

    ~PostgresSession() override
    {
        if (m_conn) PQfinish(m_conn);
    }

    Kind kind() const override { return Kind::PostgreSQL; }

    ResultSet execute(const QString& sql, const std::vector<QVariant>& values) override
    {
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
                        rows->real(c, strtod(s, nullptr));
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
            m_lastRows.insert(key, rs.rowCount());
        }
        return rs;
    }

    void executeScript(const QString& script) override
    {
        ResultGuard g{PQexec(m_conn, script.toUtf8().constData())};
        check(g.r);
    }

    void appendRows(const QString& table, const QStringList& columns,
                    const std::vector<QVariant>& cells) override
    {
        if (columns.isEmpty() || cells.empty()) return;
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
                throw DatabaseError(QString::fromUtf8(PQerrorMessage(m_conn)), QStringLiteral("08006"));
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
            throw DatabaseError(QString::fromUtf8(PQerrorMessage(m_conn)), QStringLiteral("08006"));
        while (PGresult* r = PQgetResult(m_conn)) {
            ResultGuard g{r};
            check(r);
        }
    }

    void begin() override { executeScript(QStringLiteral("BEGIN")); }
    void commit() override { executeScript(QStringLiteral("COMMIT")); }
    void rollback() override
    {
        if (inTransaction()) executeScript(QStringLiteral("ROLLBACK"));
    }
    bool inTransaction() const override
    {
        const PGTransactionStatusType s = PQtransactionStatus(m_conn);
        return s == PQTRANS_INTRANS || s == PQTRANS_INERROR;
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
            throw DatabaseError(QStringLiteral("08006: conexão com o banco de dados perdida: %1")
                                    .arg(QString::fromUtf8(PQerrorMessage(m_conn)).trimmed()),
                                QStringLiteral("08006"));
        }
        const QString code = QString::fromUtf8(PQresultErrorField(r, PG_DIAG_SQLSTATE));
        QString message = QString::fromUtf8(PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY));
        const char* detail = PQresultErrorField(r, PG_DIAG_MESSAGE_DETAIL);
        if (detail) message += QStringLiteral("\n") + QString::fromUtf8(detail);
        throw DatabaseError(code + QStringLiteral(": ") + message, code);
    }

    PGconn* m_conn = nullptr;
    QHash<QString, int> m_lastRows; // rows of the last result of each large statement
};

} // namespace

std::unique_ptr<Session> Session::openPostgres(const QString& conninfo, const QString& userName,
                                               const QString& password)
{
    return std::make_unique<PostgresSession>(conninfo, userName, password);
}

} // namespace platform
