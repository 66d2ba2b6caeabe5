#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

namespace platform {

enum class FieldType { Unknown, Integer, Float, Text, DateTime };

struct Column
{
    QString name;
    FieldType type = FieldType::Unknown;
};

// Rows of one statement, held in memory column by column, because a search may bring a million labels to
// the screen: a cell costs 4 bytes (8 for a float or a number that does not fit 32 bits), texts and
// date-times are numbers of entries in a pool of their column where each distinct text (kept as UTF-8) and
// each distinct date-time is held once, and a null is one bit. A column that mixes kinds (SQLite lets a
// cell be of any kind; an edit may put a text into a number column) keeps a kind byte per cell besides.
class ResultSet
{
public:
    class Builder;

    std::vector<Column> columns;
    qint64 rowsAffected = 0;

    ResultSet();
    ~ResultSet();
    ResultSet(ResultSet&&) noexcept;
    ResultSet& operator=(ResultSet&&) noexcept;
    ResultSet(const ResultSet&) = delete;
    ResultSet& operator=(const ResultSet&) = delete;

    int columnCount() const { return int(columns.size()); }
    int rowCount() const { return m_rows; }
    // Integers come as qlonglong, floats as double, texts as QString, date-times as QDateTime, nulls as an
    // invalid QVariant.
    QVariant at(int row, int column) const;
    bool isNull(int row, int column) const;

    // An edit in memory (the selection column); a value of another kind than the column's is kept as given.
    void set(int row, int column, const QVariant& value);

    // Adds the rows of a batch of the same statement (same columns) after these; the batch's pools are taken
    // over as they are, so that the cost is that of copying its cells once.
    void append(ResultSet&& more);

    // A copy holding rows `order` (each a row of this set, in the order given; a row may be left out).
    ResultSet rows(const std::vector<int>& order) const;

    // Memory the rows take (cells, pools, null bits), for the benchmarks.
    qint64 bytes() const;

private:
    struct Store;
    std::vector<Store> m_stores;
    int m_rows = 0;
};

// Fills a ResultSet as an engine reads its rows: one call per cell, row after row, then endRow(). Columns of
// an unknown type (expressions on SQLite) settle theirs from their values when the rows are done: whole and
// fractional numbers make a float column, texts that are all stored dates a date-time column, any other text
// a text column.
class ResultSet::Builder
{
public:
    explicit Builder(std::vector<Column> columns, int expectedRows = 0);
    ~Builder();
    Builder(const Builder&) = delete;
    Builder& operator=(const Builder&) = delete;

    void null(int column);
    void integer(int column, qint64 value);
    void real(int column, double value);
    void text(int column, const char* utf8, int length);
    // 'YYYY-MM-DD' or 'YYYY-MM-DD HH:MM:SS' ('T' also separates), the forms dates are stored and sent in;
    // false (and nothing stored) for anything else.
    bool date(int column, const char* s, int length);
    void dateTime(int column, const QDateTime& value);
    void endRow();

    ResultSet finish(qint64 rowsAffected = 0);

private:
    struct Interning;
    void settle(size_t column);
    ResultSet m_rs;
    std::vector<Interning> m_interning; // by column
};

} // namespace platform
