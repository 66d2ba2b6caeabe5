/*
 * Holds SQL as lines, the parameters parsed from them, and one result with a row cursor over it.
 * Setting text reparses it and rebuilds the parameters. open picks the dialect's text for the
 * session, binds the values, runs the statement and installs the rows; hooks and signals fire
 * around each step. The database is looked up by alias on first use and attached until the alias
 * changes or the query goes. A close asked for while rows are held waits until the last hold is
 * released.
 */
#include <platform/db/Query.h>

#include <platform/core/Exception.h>
#include <platform/db/Database.h>

namespace platform {

Query::Query(QObject* parent, const QString& databaseName) : QObject(parent), m_databaseName(databaseName) {}

Query::~Query()
{
    if (m_database) m_database->detach(this);
}

void Query::setDatabaseName(const QString& alias)
{
    // The result closes while the old database is still attached; the next database() call looks
    // up the new alias.
    close();
    if (m_database) {
        m_database->detach(this);
        m_database = nullptr;
    }
    m_databaseName = alias;
}

void Query::setSql(const QStringList& lines)
{
    close();
    m_lines = lines;
    textChanged();
}

void Query::setText(const QString& text)
{
    // LF splits lines and a trailing CR is dropped, so CRLF and LF text give the same lines; a
    // closing newline adds no empty line. For example, "a\r\nb\r\n" becomes [a, b], which text()
    // turns back into the same string.
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString& l : lines)
        if (l.endsWith(QLatin1Char('\r'))) l.chop(1);
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    setSql(lines);
}

QString Query::text() const
{
    QString t;
    for (const QString& l : m_lines) {
        t += l;
        t += QStringLiteral("\r\n");
    }
    return t;
}

void Query::addLine(const QString& line)
{
    // Going through setSql closes the query and reparses the text on every added line.
    QStringList lines = m_lines;
    lines << line;
    setSql(lines);
}

void Query::textChanged()
{
    // m_params still holds the old list here, so findParam lets a parameter whose name matches,
    // ignoring case, keep its kind and value. Names follow the parsed order.
    m_parsed = parseSql(text());
    std::vector<Param> fresh;
    fresh.reserve(size_t(m_parsed.names.size()));
    for (const QString& name : m_parsed.names) {
        Param p;
        p.m_name = name;
        if (const Param* old = findParam(name)) p.set(old->m_kind, old->m_value);
        fresh.push_back(std::move(p));
    }
    m_params = std::move(fresh);
}

QStringList Query::paramNames() const
{
    QStringList names;
    for (const Param& p : m_params)
        names << p.m_name;
    return names;
}

Param* Query::findParam(const QString& name)
{
    for (Param& p : m_params)
        if (p.m_name.compare(name, Qt::CaseInsensitive) == 0) return &p;
    return nullptr;
}

Param& Query::paramByName(const QString& name)
{
    if (Param* p = findParam(name)) return *p;
    throw Exception(QStringLiteral("Parâmetro '%1' não encontrado.").arg(name));
}

Database& Query::database()
{
    // The first call resolves the alias and attaches this query; the destructor and
    // setDatabaseName undo it.
    if (!m_database) {
        m_database = &Database::byAlias(m_databaseName);
        m_database->attach(this);
    }
    return *m_database;
}

std::vector<QVariant> Query::boundValues() const
{
    std::vector<QVariant> values;
    values.reserve(m_params.size());
    for (const Param& p : m_params) {
        if (p.m_kind == Param::Kind::Unbound)
            throw Exception(QStringLiteral("Parâmetro '%1' sem valor.").arg(p.m_name));
        values.push_back(p.m_value);
    }
    return values;
}

void Query::open()
{
    // An open query is not run again, unless a close was asked for while its rows were held.
    if (m_active && !m_closePending) return;
    Statement s = prepareOpen();
    openWith(s.session->execute(s.sql, s.values));
}

Query::Statement Query::prepareOpen()
{
    if (beforeOpen) beforeOpen(*this);
    Session& session = database().session();
    const QString& sql =
        session.kind() == Session::Kind::SQLite ? m_parsed.sqliteText : m_parsed.postgresText;
    return {&session, sql, boundValues()};
}

void Query::openWith(ResultSet rows)
{
    // completeRows may change the rows before the old result is signalled away. The cursor starts
    // at row 0 with bof set; an empty result leaves current at -1 and eof set.
    if (completeRows) completeRows(rows);
    closeNow();
    Q_EMIT aboutToReset();
    m_result = std::move(rows);
    m_rows = m_result.rowCount();
    m_active = true;
    m_current = m_rows > 0 ? 0 : -1;
    m_bof = true;
    m_eof = m_rows == 0;
    Q_EMIT opened();
    if (afterOpen) afterOpen(*this);
    scrolled();
}

void Query::close()
{
    if (!m_active) return;
    // While rows are held, the close is only recorded; releaseRows carries it out when the last
    // hold ends and its caller allows it.
    if (m_hold > 0) {
        m_closePending = true;
        return;
    }
    closeNow();
}

void Query::releaseRows(bool closeIfAsked)
{
    // The count never goes below zero, and nothing happens until the last hold is released.
    if (m_hold == 0 || --m_hold > 0) return;
    const bool asked = m_closePending;
    m_closePending = false;
    if (asked && closeIfAsked) closeNow();
}

void Query::closeNow()
{
    m_closePending = false;
    if (!m_active) return;
    Q_EMIT aboutToReset();
    m_active = false;
    m_result = ResultSet();
    m_rows = 0;
    m_current = -1;
    m_eof = m_bof = true;
    Q_EMIT closed();
    if (afterClose) afterClose(*this);
}

qint64 Query::execSQL()
{
    // Any open result is closed first; only the affected-row count is returned.
    close();
    Session& session = database().session();
    const QString& sql =
        session.kind() == Session::Kind::SQLite ? m_parsed.sqliteText : m_parsed.postgresText;
    return session.execute(sql, boundValues()).rowsAffected;
}

int Query::fieldIndex(const QString& name) const
{
    for (size_t i = 0; i < m_result.columns.size(); ++i)
        if (m_result.columns[i].name.compare(name, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

void Query::setValue(int row, int column, const QVariant& v)
{
    m_result.set(row, column, v);
    Q_EMIT valueChanged(row, column);
}

QVariant Query::fieldValue(int column) const
{
    if (!m_active) throw Exception(QStringLiteral("A consulta está fechada."));
    // An open but empty result gives a null value rather than an error.
    if (m_current < 0) return {};
    return m_result.at(m_current, column);
}

QVariant Query::fieldValue(const QString& name) const
{
    const int c = fieldIndex(name);
    if (c < 0) throw Exception(QStringLiteral("Campo '%1' não encontrado.").arg(name));
    return fieldValue(c);
}

qint64 Query::asInteger(const QString& name) const
{
    const QVariant v = fieldValue(name);
    // Doubles are cut toward zero, so 2.9 gives 2.
    if (v.typeId() == QMetaType::Double) return qint64(v.toDouble());
    return v.toLongLong();
}

double Query::asFloat(const QString& name) const
{
    return fieldValue(name).toDouble();
}

QString Query::asString(const QString& name) const
{
    const QVariant v = fieldValue(name);
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::QDateTime) return dateTimeToSql(v.toDateTime());
    return v.toString();
}

QDateTime Query::asDateTime(const QString& name) const
{
    const QVariant v = fieldValue(name);
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
    if (v.isNull()) return {};
    // Text that is not a full timestamp falls back to its first ten characters as a date at
    // midnight.
    QDateTime dt = QDateTime::fromString(v.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid())
        dt = QDateTime(QDate::fromString(v.toString().left(10), QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    return dt;
}

void Query::first()
{
    moveTo(0);
    // moveTo clears bof, so it is set again here.
    m_bof = true;
}

void Query::last()
{
    moveTo(m_rows - 1);
    m_eof = true;
}

void Query::next()
{
    // At the last row, next only sets eof and the current row stays.
    if (m_current + 1 >= m_rows) {
        m_eof = true;
        return;
    }
    moveTo(m_current + 1);
}

void Query::prior()
{
    if (m_current <= 0) {
        m_bof = true;
        return;
    }
    moveTo(m_current - 1);
}

void Query::moveTo(int row)
{
    if (m_rows == 0) {
        m_current = -1;
        m_bof = m_eof = true;
        return;
    }
    // The row is clamped into range, so moveTo(10) on 5 rows goes to row 4; staying on the same
    // row emits nothing.
    row = qBound(0, row, m_rows - 1);
    m_bof = m_eof = false;
    if (row == m_current) return;
    m_current = row;
    scrolled();
}

void Query::enableControls()
{
    // Each call undoes one disabling; when the count reaches zero, scrolled reports the current
    // row once.
    if (m_disabled > 0 && --m_disabled == 0) scrolled();
}

void Query::scrolled()
{
    if (m_disabled > 0) return;
    Q_EMIT currentChanged(m_current);
    if (afterScroll) afterScroll(*this);
}

} // namespace platform
