#pragma once

#include <platform/db/Session.h>
#include <platform/db/SqlText.h>

#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

namespace platform {

class Database;

// A bound value of a query. The kind decides how it is sent; the value itself is kept as given.
class Param
{
public:
    enum class Kind { Unbound, Null, Integer, Float, Text, DateTime };

    const QString& name() const { return m_name; }
    Kind kind() const { return m_kind; }
    const QVariant& value() const { return m_value; }

    void setInteger(qint64 v) { set(Kind::Integer, QVariant(qlonglong(v))); }
    void setFloat(double v) { set(Kind::Float, QVariant(v)); }
    void setText(const QString& v) { set(Kind::Text, QVariant(v)); }
    void setDateTime(const QDateTime& v)
    {
        set(v.isValid() ? Kind::DateTime : Kind::Null, v.isValid() ? QVariant(v) : QVariant());
    }
    void setDate(const QDate& v) { setDateTime(v.isValid() ? QDateTime(v, QTime(0, 0)) : QDateTime()); }
    void setNull() { set(Kind::Null, QVariant()); }
    void clear() { set(Kind::Unbound, QVariant()); }

private:
    friend class Query;
    void set(Kind k, QVariant v)
    {
        m_kind = k;
        m_value = std::move(v);
    }
    QString m_name;
    Kind m_kind = Kind::Unbound;
    QVariant m_value;
};

// A statement on a database alias and, once open, its rows held in memory.
//
// The SQL text is a list of lines. Changing it closes the query, scans the parameters again and keeps the
// values of names that still exist. Rows can be edited in memory (the selection column); edits are never
// written back. The current row and the events follow the classic dataset: before open (raising cancels
// the open), after open, after scroll, after close.
class Query : public QObject
{
    Q_OBJECT
public:
    Query(QObject* parent, const QString& databaseName);
    ~Query() override;

    const QString& databaseName() const { return m_databaseName; }
    void setDatabaseName(const QString& alias);

    // SQL text
    const QStringList& sql() const { return m_lines; }
    void setSql(const QStringList& lines);
    void setText(const QString& text); // splits at line breaks
    // The lines joined, each ended by CR LF.
    QString text() const;
    void addLine(const QString& line);
    void clearSql() { setSql({}); }

    // Parameters, in order of first occurrence
    int paramCount() const { return int(m_params.size()); }
    Param& param(int i) { return m_params[size_t(i)]; }
    QStringList paramNames() const;
    Param* findParam(const QString& name);
    Param& paramByName(const QString& name); // raises when missing

    // Running
    void open();
    void close();
    // open() in two halves, for a statement run elsewhere (on another thread): prepareOpen runs the
    // before-open event and gives the statement with its values; openWith takes its rows and goes on as
    // open() does (after-open, after-scroll). Nothing changes in between: the rows shown stay.
    struct Statement
    {
        Session* session = nullptr;
        QString sql;
        std::vector<QVariant> values;
    };
    Statement prepareOpen();
    void openWith(ResultSet rows);
    // While held, close() only notes that it was asked for and the rows stay on show (a search reading
    // in the background keeps the grid as it was until its rows arrive). The last release closes then,
    // when asked and `closeIfAsked`; openWith and open() always replace the rows.
    void holdRows() { ++m_hold; }
    void releaseRows(bool closeIfAsked);
    qint64 execSQL(); // returns the rows changed
    bool active() const { return m_active; }

    // Rows and fields
    int recordCount() const { return m_rows; }
    bool isEmpty() const { return m_rows == 0; }
    int fieldCount() const { return int(m_result.columns.size()); }
    QString fieldName(int column) const { return m_result.columns[size_t(column)].name; }
    FieldType fieldType(int column) const { return m_result.columns[size_t(column)].type; }
    int fieldIndex(const QString& name) const; // -1 when missing
    QVariant value(int row, int column) const { return m_result.at(row, column); }
    void setValue(int row, int column, const QVariant& v); // in memory only
    // The rows as they are held (their memory, for the benchmarks).
    const ResultSet& result() const { return m_result; }
    // The current row's value of a field (raises when the field is missing or there is no row).
    QVariant fieldValue(const QString& name) const;
    QVariant fieldValue(int column) const;
    qint64 asInteger(const QString& name) const;
    double asFloat(const QString& name) const;
    QString asString(const QString& name) const;
    QDateTime asDateTime(const QString& name) const;
    bool isNull(const QString& name) const { return fieldValue(name).isNull(); }

    // Navigation
    int recNo() const { return m_current; } // 0-based; -1 when empty
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    void first();
    void last();
    void next();
    void prior();
    void moveTo(int row);
    using Bookmark = int;
    Bookmark bookmark() const { return m_current; }
    void gotoBookmark(Bookmark b) { moveTo(b); }
    // While disabled, moving does not raise after-scroll (and views are not told).
    void disableControls() { ++m_disabled; }
    void enableControls();
    bool controlsDisabled() const { return m_disabled > 0; }

    // Applied to the rows of each open (open(), openWith()) before they take the place of the old ones:
    // columns worked out from the whole result as it arrives.
    std::function<void(ResultSet&)> completeRows;

    // Events
    std::function<void(Query&)> beforeOpen;
    std::function<void(Query&)> afterOpen;
    std::function<void(Query&)> afterScroll;
    std::function<void(Query&)> afterClose;

Q_SIGNALS:
    // Rows are about to be replaced (open) or dropped (close); opened() or closed() follows.
    void aboutToReset();
    void opened();
    void closed();
    void currentChanged(int row);
    void valueChanged(int row, int column);

private:
    friend class Database;
    void textChanged();
    void closeNow();
    std::vector<QVariant> boundValues() const;
    Database& database();
    void scrolled();

    QString m_databaseName;
    Database* m_database = nullptr;
    QStringList m_lines;
    ParsedSql m_parsed;
    std::vector<Param> m_params;
    ResultSet m_result;
    int m_rows = 0;
    int m_current = -1;
    bool m_active = false;
    bool m_eof = true;
    bool m_bof = true;
    int m_disabled = 0;
    int m_hold = 0;
    bool m_closePending = false;
};

} // namespace platform
