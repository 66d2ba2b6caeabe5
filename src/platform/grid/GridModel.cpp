/*
 * Arranges a query's rows for a result grid as vectors of query row numbers and serves them as a
 * flat or two-level item model. setQuery and setColumns map each grid column to a query field.
 * arrange() then sorts every row by the sort column, keeps the rows that pass every filter text,
 * and, when grouped, reorders the kept rows by the group value and cuts them into runs. Sorting,
 * filtering and grouping all read FieldValues, built per field on first use by valuesOf and
 * dropped when the query reopens or that field's value changes. A group row's index carries
 * internal id 0; a row inside group g carries g + 1.
 */
#include <platform/grid/GridModel.h>

#include <platform/db/Query.h>
#include <platform/i18n/Formatting.h>

#include <QCollator>
#include <QSet>
#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numeric>

namespace platform {

bool isNumberType(int typeId)
{
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

namespace {

// The text before the first line break.
QString firstLine(const QString& text)
{
    // Either break ends the line, so "a\r\nb" and "a\nb" both give "a".
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) return text.left(i);
    }
    return text;
}

bool isNumber(const QVariant& v)
{
    return isNumberType(v.typeId());
}

// A date as milliseconds from a fixed origin, without a trip through time zones: the keys only compare.
double dateKey(const QDateTime& dt)
{
    // Only the date and time fields are read. For example, noon on Julian day 2 gives 2 × 86400000
    // + 43200000 = 216000000, and later date-times always give larger keys.
    return double(dt.date().toJulianDay()) * 86400000.0 + double(dt.time().msecsSinceStartOfDay());
}

} // namespace

// What the grid knows of one field's values: each distinct value once, the value of every query row, and
// each value's place in the sort order. Values that sort alike share a place: nulls, then numbers, then
// dates, then texts by the locale's collation without regard to case. Sorting and grouping are then
// counting sorts on places, and a filter is worked out once per distinct value instead of once per row.
class GridModel::FieldValues
{
public:
    // Gives every query row the id of its distinct value. Ids count up from 0 in the order values
    // first appear. `learnt` is the stamp valuesOf gives this build, which lets a filter tell
    // whether its table is stale.
    FieldValues(const Query* query, int field, int rows, quint64 learnt)
        : learnt(learnt), m_valueOf(size_t(rows))
    {
        QHash<QString, int> texts;
        QHash<std::pair<int, quint64>, int> numbers; // numbers and dates, by type and bits
        QHash<std::pair<int, QString>, int> others;  // values of any other type, by type and text
        // Every null row shares one id, made at the first null row met.
        int null = -1;
        // Returns the key's id if it is known; otherwise appends the value and gives it the next
        // id. For example, rows "b", "a", "b" get ids 0, 1, 0.
        auto intern = [this](auto& table, const auto& key, const QVariant& v) {
            const auto found = table.constFind(key);
            if (found != table.constEnd()) return found.value();
            const int id = int(values.size());
            values.push_back(v);
            table.insert(key, id);
            return id;
        };
        for (int r = 0; r < rows; ++r) {
            const QVariant v = query->value(r, field);
            int id;
            const int type = v.typeId();
            if (v.isNull()) {
                if (null < 0) {
                    null = int(values.size());
                    values.emplace_back();
                }
                id = null;
            } else if (type == QMetaType::QString) {
                id = intern(texts, v.toString(), v);
            } else if (type == QMetaType::Double || type == QMetaType::Float) {
                // Floating values are keyed by their bits, so 0.0 and -0.0 are two distinct
                // values; compare finds them equal, so they still share a place.
                id = intern(numbers, std::pair(type, std::bit_cast<quint64>(v.toDouble())), v);
            } else if (isNumberType(type)) {
                // The type is part of the key, so an Int 5 and a LongLong 5 are two distinct
                // values with one place.
                id = intern(numbers, std::pair(type, quint64(v.toLongLong())), v);
            } else if (type == QMetaType::QDateTime) {
                id = intern(numbers, std::pair(type, std::bit_cast<quint64>(dateKey(v.toDateTime()))), v);
            } else if (type == QMetaType::QDate) {
                // A date and a date-time at midnight of that day are distinct values here but get
                // equal keys in placeValues, so they share a place.
                id = intern(numbers, std::pair(type, quint64(v.toDate().toJulianDay())), v);
            } else {
                // Values of other types with the same type and text share one id, and the first
                // one met is the value kept.
                id = intern(others, std::pair(type, v.toString()), v);
            }
            m_valueOf[size_t(r)] = id;
        }
        placeValues();
    }

    int valueOf(int row) const { return m_valueOf[size_t(row)]; }
    // Row to distinct value to place: two lookups, no comparison.
    int placeOf(int row) const { return m_placeOf[size_t(m_valueOf[size_t(row)])]; }
    int placeOfValue(int value) const { return m_placeOf[size_t(value)]; }
    int rows() const { return int(m_valueOf.size()); }

    // Rows in the order of their places, rows of one place keeping the order they came in.
    void sort(std::vector<int>& rows, Qt::SortOrder order) const
    {
        const bool down = order == Qt::DescendingOrder;
        // A stable counting sort. First the rows of each place are counted in start[place + 1].
        // The running sum then makes start[p] the first output slot of place p. Each row then
        // lands in its place's next slot. For example, rows 0, 1, 2 at places 1, 0, 1 give counts
        // [0, 1, 2], sums [0, 1, 3] and order [1, 0, 2]. Descending order maps place p to m_places
        // - 1 - p, so rows that tie keep their incoming order both ways.
        std::vector<int> start(size_t(m_places) + 1, 0);
        for (const int r : rows)
            ++start[size_t(down ? m_places - 1 - placeOf(r) : placeOf(r)) + 1];
        for (size_t i = 1; i < start.size(); ++i)
            start[i] += start[i - 1];
        std::vector<int> sorted(rows.size());
        for (const int r : rows)
            sorted[size_t(start[size_t(down ? m_places - 1 - placeOf(r) : placeOf(r))]++)] = r;
        rows.swap(sorted);
    }

    // The stamp of this build; an ActiveFilter whose stamp differs works its accepts out again.
    const quint64 learnt;
    std::vector<QVariant> values; // each distinct value once

private:
    // How a value compares: its rank (null, number, date, text), then its number or its collation key.
    struct Key
    {
        int rank = 0;
        double number = 0;
        int text = -1;
    };

    void placeValues()
    {
        // Texts sort as the plant's language sorts them, whatever the workstation is set to.
        QCollator collator(plantLocale());
        // Case-insensitive keys make "abc" and "ABC" compare equal, so they sort together, share a
        // place and fall in one group.
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::vector<Key> keys(values.size());
        std::vector<QCollatorSortKey> collated;
        for (size_t i = 0; i < values.size(); ++i) {
            const QVariant& v = values[i];
            Key& k = keys[i];
            if (v.isNull()) {
                k.rank = 0;
            } else if (isNumber(v)) {
                k.rank = 1;
                k.number = v.toDouble();
                // Not a number sorts as the lowest number, so that the order stays an order.
                if (std::isnan(k.number)) k.number = -std::numeric_limits<double>::infinity();
            } else if (v.typeId() == QMetaType::QDateTime) {
                k.rank = 2;
                k.number = dateKey(v.toDateTime());
            } else if (v.typeId() == QMetaType::QDate) {
                k.rank = 2;
                // A plain date ranks with date-times as midnight of its day, so both kinds mix in
                // one order.
                k.number = dateKey(QDateTime(v.toDate(), QTime(0, 0)));
            } else {
                // Strings, and any type not handled above, sort by the collation key of their
                // text.
                k.rank = 3;
                k.text = int(collated.size());
                collated.push_back(collator.sortKey(v.toString()));
            }
        }
        // Returns -1, 0 or 1; rank decides first, then the collation key or the number.
        auto compare = [&](int a, int b) {
            const Key& x = keys[size_t(a)];
            const Key& y = keys[size_t(b)];
            if (x.rank != y.rank) return x.rank < y.rank ? -1 : 1;
            if (x.rank == 3) return collated[size_t(x.text)].compare(collated[size_t(y.text)]);
            return x.number < y.number ? -1 : (y.number < x.number ? 1 : 0);
        };
        std::vector<int> order(values.size());
        std::iota(order.begin(), order.end(), 0);
        // The values are sorted through their indices; values that compare equal stay next to each
        // other, and the loop below gives them one place.
        std::sort(order.begin(), order.end(), [&](int a, int b) { return compare(a, b) < 0; });
        m_placeOf.assign(values.size(), 0);
        int place = -1;
        for (size_t i = 0; i < order.size(); ++i) {
            // The place only grows where neighbours differ. For example, null, 2, 2.0 and "x" get
            // places 0, 1, 1, 2, and m_places is 3.
            if (i == 0 || compare(order[i - 1], order[i]) != 0) ++place;
            m_placeOf[size_t(order[i])] = place;
        }
        m_places = place + 1;
    }

    std::vector<int> m_valueOf; // by query row: its distinct value
    std::vector<int> m_placeOf; // by distinct value
    int m_places = 0;
};

GridModel::GridModel(QObject* parent) : QAbstractItemModel(parent) {}

GridModel::~GridModel() = default;

void GridModel::setQuery(Query* query)
{
    // Setting the same query again neither resets nor drops anything learnt.
    if (query == m_query) return;
    beginResetModel();
    // Drops every connection from the former query to this model, the lambdas below included.
    if (m_query) disconnect(m_query, nullptr, this, nullptr);
    m_query = query;
    if (query) {
        // Opens a reset that the opened or closed handler ends, so the views see one reset around
        // the query's change.
        connect(query, &Query::aboutToReset, this, [this] { beginResetModel(); });
        auto reopened = [this] {
            // Field indexes are looked up again and every FieldValues is dropped, since they
            // describe the former rows.
            resolveFields();
            forgetValues();
            m_sortedValid = false;
            arrange();
            endResetModel();
        };
        connect(query, &Query::opened, this, reopened);
        connect(query, &Query::closed, this, reopened);
        connect(query, &Query::valueChanged, this, &GridModel::queryValueChanged);
        connect(query, &QObject::destroyed, this, [this] {
            beginResetModel();
            forgetValues();
            m_sortedValid = false;
            arrange();
            endResetModel();
        });
    }
    // Runs at once for the new query or for none; with no active query every column maps to -1 and
    // no row is shown.
    resolveFields();
    forgetValues();
    m_sortedValid = false;
    arrange();
    endResetModel();
}

void GridModel::setColumns(const QList<Column>& columns)
{
    beginResetModel();
    m_columns = columns;
    // Check, filter, sort and group are all held by column position, so new columns clear them
    // all.
    m_checkColumn = -1;
    m_filter.clear();
    m_sortColumn = -1;
    m_groupColumn = -1;
    resolveFields();
    m_sortedValid = false;
    arrange();
    endResetModel();
}

int GridModel::columnOf(const QString& field) const
{
    // The first column whose field matches, ignoring case, wins.
    for (int c = 0; c < m_columns.size(); ++c)
        if (m_columns.at(c).field.compare(field, Qt::CaseInsensitive) == 0) return c;
    return -1;
}

void GridModel::setCheckColumn(int column)
{
    m_checkColumn = column;
    // Only the data of every cell is reported changed; the row arrangement is unaffected.
    if (rowCount() > 0) Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void GridModel::setFilter(const QHash<int, QString>& texts)
{
    // An equal filter costs no reset.
    if (texts == m_filter) return;
    m_filter = texts;
    rearrange();
}

void GridModel::setSort(int column, Qt::SortOrder order)
{
    // Out-of-range columns mean the query's own order. With no sort column, a change of direction
    // alone does nothing, since that order has no direction.
    if (column < 0 || column >= m_columns.size()) column = -1;
    if (column == m_sortColumn && (column < 0 || order == m_sortOrder)) return;
    m_sortColumn = column;
    m_sortOrder = order;
    m_sortedValid = false;
    rearrange();
}

void GridModel::sort(int column, Qt::SortOrder order)
{
    // The view's sort request goes through setSort and so shares its no-op checks.
    setSort(column, order);
}

void GridModel::setGroupColumn(int column)
{
    if (column < 0 || column >= m_columns.size()) column = -1;
    if (column == m_groupColumn) return;
    m_groupColumn = column;
    rearrange();
}

void GridModel::resolveFields()
{
    // Always sized to the columns, so later lookups by column stay in range even without a query.
    m_fields.assign(size_t(m_columns.size()), -1);
    if (!m_query || !m_query->active()) return;
    for (int c = 0; c < m_columns.size(); ++c)
        m_fields[size_t(c)] = m_query->fieldIndex(m_columns.at(c).field);
}

void GridModel::rearrange()
{
    beginResetModel();
    arrange();
    endResetModel();
}

void GridModel::forgetValues()
{
    m_values.clear();
}

const GridModel::FieldValues& GridModel::valuesOf(int field) const
{
    // The cache grows to reach the field. An entry is rebuilt when missing or when the query's row
    // count differs from the count it was built on. Each build takes a new stamp (4 becomes 5), so
    // stamps are never reused.
    if (size_t(field) >= m_values.size()) m_values.resize(size_t(field) + 1);
    std::unique_ptr<FieldValues>& known = m_values[size_t(field)];
    const int rows = m_query && m_query->active() ? m_query->recordCount() : 0;
    if (!known || known->rows() != rows)
        known = std::make_unique<FieldValues>(m_query, field, rows, ++m_learnt);
    return *known;
}

void GridModel::arrange()
{
    const int rows = m_query && m_query->active() ? m_query->recordCount() : 0;

    // The full sort runs only when invalid or when the row count changed; changing a filter or the
    // grouping reuses m_sorted. Without a resolved sort column the order stays 0, 1, 2, ….
    if (!m_sortedValid || m_sorted.size() != size_t(rows)) {
        m_sorted.resize(size_t(rows));
        std::iota(m_sorted.begin(), m_sorted.end(), 0);
        const int field = m_sortColumn >= 0 ? m_fields[size_t(m_sortColumn)] : -1;
        if (field >= 0 && rows > 1) valuesOf(field).sort(m_sorted, m_sortOrder);
        m_sortedValid = true;
    }

    // Each filter text is tried once on every distinct value of its column, and kept for the next
    // arrangement while the column's values stay the same.
    std::vector<ActiveFilter> before;
    // The previous filters are moved aside, so a filter with the same column and text keeps its
    // accepts table and stamp. Keys of m_filter are unique, so each column has at most one.
    before.swap(m_activeFilter);
    for (auto it = m_filter.cbegin(); it != m_filter.cend(); ++it) {
        if (it.value().isEmpty() || it.key() < 0 || it.key() >= m_columns.size()) continue;
        ActiveFilter f;
        f.column = it.key();
        f.text = it.value();
        for (ActiveFilter& old : before)
            if (old.column == f.column && old.text == f.text) f = std::move(old);
        m_activeFilter.push_back(std::move(f));
    }
    std::vector<std::pair<const FieldValues*, const std::vector<char>*>> tests;
    bool none = false; // a filter on a column without a field shows no row
    for (ActiveFilter& f : m_activeFilter) {
        const int field = m_fields[size_t(f.column)];
        if (field < 0) {
            none = true;
            continue;
        }
        const FieldValues& values = valuesOf(field);
        // Accepts is rebuilt only when the field's values were learnt again after it was worked
        // out.
        if (f.learnt != values.learnt) {
            // A memo is searched in its whole text, not only in the line the cell shows.
            const bool memo = !m_columns.at(f.column).memoPopup.isEmpty();
            f.accepts.resize(values.values.size());
            for (size_t v = 0; v < values.values.size(); ++v) {
                const QVariant& value = values.values[v];
                // The text matched is the text the cell shows, with the column's mask applied, or
                // "1"/"0" for the check column.
                const QString cell = memo ? value.toString() : textOf(value, f.column);
                f.accepts[v] = cell.contains(f.text, Qt::CaseInsensitive);
            }
            f.learnt = values.learnt;
        }
        tests.emplace_back(&values, &f.accepts);
    }
    if (none) {
        m_shown.clear();
    } else if (tests.empty()) {
        m_shown = m_sorted;
    } else {
        m_shown.clear();
        for (const int r : m_sorted) {
            bool shown = true;
            for (const auto& [values, accepts] : tests)
                shown = shown && (*accepts)[size_t(values->valueOf(r))];
            if (shown) m_shown.push_back(r);
        }
    }

    m_groups.clear();
    if (m_groupColumn >= 0 && !m_shown.empty()) {
        const int field = m_fields[size_t(m_groupColumn)];
        // A group column without a field gives one group holding every shown row.
        if (field < 0) {
            m_groups.push_back(Group{0, int(m_shown.size())});
        } else {
            const FieldValues& values = valuesOf(field);
            // Groups follow their value; rows inside a group keep the sort order.
            values.sort(m_shown, m_groupColumn == m_sortColumn ? m_sortOrder : Qt::AscendingOrder);
            for (int i = 0; i < int(m_shown.size()); ++i) {
                // A group starts where the place changes. For example, places 0, 0, 1 give groups
                // {0, 2} and {2, 1}.
                if (i == 0 || values.placeOf(m_shown[size_t(i - 1)]) != values.placeOf(m_shown[size_t(i)]))
                    m_groups.push_back(Group{i, 0});
                ++m_groups.back().count;
            }
        }
    }

    // One slot for every query row, -1 for rows that are filtered out.
    m_position.assign(size_t(rows), -1);
    for (int i = 0; i < int(m_shown.size()); ++i)
        m_position[size_t(m_shown[size_t(i)])] = i;
}

void GridModel::queryValueChanged(int row, int field)
{
    // Only this field's values are dropped. The rows are not arranged again here, so a changed row
    // stays where it is until the next arrangement.
    if (size_t(field) < m_values.size()) m_values[size_t(field)].reset(); // learnt again when needed
    if (m_sortColumn >= 0 && m_fields[size_t(m_sortColumn)] == field)
        m_sortedValid = false; // the next arrangement sorts by the new values
    for (int c = 0; c < int(m_fields.size()); ++c) {
        if (m_fields[size_t(c)] != field) continue;
        // Hidden rows have no index, so no change is signalled for them.
        const QModelIndex i = indexOfSourceRow(row, c);
        if (i.isValid()) Q_EMIT dataChanged(i, i);
    }
}

int GridModel::sourceRow(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this) return -1;
    // Flat, the index row is the position in m_shown. Grouped, id g + 1 means group g. For
    // example, with groups starting at 0 and 3, row 1 with id 2 is m_shown[4].
    if (m_groups.empty()) return m_shown[size_t(index.row())];
    if (index.internalId() == 0) return -1;
    return m_shown[size_t(m_groups[size_t(index.internalId() - 1)].first + index.row())];
}

bool GridModel::isGroupRow(const QModelIndex& index) const
{
    return index.isValid() && !m_groups.empty() && index.internalId() == 0;
}

QModelIndex GridModel::indexOfSourceRow(int row, int column) const
{
    if (row < 0 || size_t(row) >= m_position.size() || column < 0 || column >= m_columns.size()) return {};
    const int p = m_position[size_t(row)];
    if (p < 0) return {};
    if (m_groups.empty()) return createIndex(p, column, quintptr(0));
    // The last group starting at or before p. For example, with firsts 0 and 3 and p = 4,
    // upper_bound gives the end, so the group is 1, the row 1 and the id 2.
    const auto g = std::upper_bound(m_groups.begin(), m_groups.end(), p,
                                    [](int pos, const Group& group) { return pos < group.first; }) -
                   1;
    return createIndex(p - g->first, column, quintptr(g - m_groups.begin() + 1));
}

QString GridModel::groupKey(int group) const
{
    // Built from the group's first row. The type id and the case-folded text keep the key stable
    // across arrangements.
    const QVariant v = cellValue(m_shown[size_t(m_groups[size_t(group)].first)], m_groupColumn);
    if (v.isNull()) return QStringLiteral("null");
    return QString::number(v.typeId()) + QLatin1Char(':') + v.toString().toCaseFolded();
}

QVariant GridModel::cellValue(int row, int column) const
{
    // A column out of range or without a field gives a null value.
    const int field = column >= 0 && size_t(column) < m_fields.size() ? m_fields[size_t(column)] : -1;
    if (field < 0 || !m_query) return {};
    return m_query->value(row, field);
}

QString GridModel::cellText(int row, int column) const
{
    const int field = column >= 0 && size_t(column) < m_fields.size() ? m_fields[size_t(column)] : -1;
    if (field < 0 || !m_query) return {};
    return textOf(m_query->value(row, field), column);
}

// The text a cell of the column shows for a value.
QString GridModel::textOf(const QVariant& value, int column) const
{
    if (column == m_checkColumn)
        return !value.isNull() && value.toDouble() == 1.0 ? QStringLiteral("1") : QStringLiteral("0");
    const Column& c = m_columns.at(column);
    // A memo cell shows its first line; its whole text goes to the tooltip.
    if (!c.memoPopup.isEmpty()) return firstLine(value.toString());
    return formatValue(value, c.mask);
}

QStringList GridModel::distinctTexts(int column) const
{
    const int field = column >= 0 && size_t(column) < m_fields.size() ? m_fields[size_t(column)] : -1;
    if (field < 0 || !m_query || !m_query->active()) return {};
    const FieldValues& values = valuesOf(field);
    std::vector<int> inOrder(values.values.size());
    std::iota(inOrder.begin(), inOrder.end(), 0);
    // Values in sort order, ties in order of first appearance. Distinct values with the same shown
    // text, such as Int 5 and LongLong 5, are then listed once; empty texts are left out.
    std::stable_sort(inOrder.begin(), inOrder.end(),
                     [&values](int a, int b) { return values.placeOfValue(a) < values.placeOfValue(b); });
    QStringList texts;
    QSet<QString> seen;
    for (const int v : inOrder) {
        const QString text = textOf(values.values[size_t(v)], column);
        if (text.isEmpty() || seen.contains(text)) continue;
        seen.insert(text);
        texts << text;
    }
    return texts;
}

bool GridModel::isChecked(int row) const
{
    const QVariant v = cellValue(row, m_checkColumn);
    // Checked under the same rule as the "1" of textOf.
    return !v.isNull() && v.toDouble() == 1.0;
}

void GridModel::setChecked(int row, bool on)
{
    const int field = m_checkColumn >= 0 ? m_fields[size_t(m_checkColumn)] : -1;
    // Nothing is stored without a check column mapped to a field, or for a row outside the query.
    if (field < 0 || !m_query || row < 0 || row >= m_query->recordCount()) return;
    m_query->setValue(row, field, QVariant(qlonglong(on ? 1 : 0)));
    Q_EMIT checkToggled(row);
}

QModelIndex GridModel::index(int row, int column, const QModelIndex& parent) const
{
    if (row < 0 || column < 0 || column >= m_columns.size()) return {};
    // Top-level indexes carry id 0: group rows when grouped, data rows when flat.
    if (!parent.isValid()) return row < rowCount() ? createIndex(row, column, quintptr(0)) : QModelIndex();
    // Only column 0 of a group row has children; they carry that group's number plus one.
    if (isGroupRow(parent) && parent.column() == 0 && row < m_groups[size_t(parent.row())].count)
        return createIndex(row, column, quintptr(parent.row() + 1));
    return {};
}

QModelIndex GridModel::parent(const QModelIndex& child) const
{
    if (!child.isValid() || child.internalId() == 0) return {};
    // A row in group g (id g + 1) has group row g, column 0, as its parent.
    return createIndex(int(child.internalId() - 1), 0, quintptr(0));
}

int GridModel::rowCount(const QModelIndex& parent) const
{
    // The top level holds groups when grouped, otherwise every shown row.
    if (!parent.isValid()) return m_groups.empty() ? int(m_shown.size()) : int(m_groups.size());
    if (isGroupRow(parent) && parent.column() == 0) return m_groups[size_t(parent.row())].count;
    return 0;
}

int GridModel::columnCount(const QModelIndex&) const
{
    return int(m_columns.size());
}

bool GridModel::hasChildren(const QModelIndex& parent) const
{
    return rowCount(parent) > 0;
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid()) return Qt::NoItemFlags;
    // Group rows lack ItemNeverHasChildren, so views may expand them.
    if (isGroupRow(index)) return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (index.column() == m_checkColumn) f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !m_query) return {};
    if (isGroupRow(index)) {
        if (role != Qt::DisplayRole || index.column() != 0) return {};
        const Group& g = m_groups[size_t(index.row())];
        const Column& c = m_columns.at(m_groupColumn);
        // Only column 0 of a group row shows text: the caption, or the field name without one,
        // then the group's value and its row count.
        return QStringLiteral("%1: %2  (%3)")
            .arg(c.caption.isEmpty() ? c.field : c.caption, cellText(m_shown[size_t(g.first)], m_groupColumn))
            .arg(formatNumber(g.count, QStringLiteral(",0")));
    }
    const int row = sourceRow(index);
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        return cellText(row, column);
    case Qt::EditRole:
        return cellValue(row, column);
    case Qt::CheckStateRole:
        if (column == m_checkColumn) return isChecked(row) ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::ToolTipRole:
        if (!m_columns.at(column).memoPopup.isEmpty()) return cellValue(row, column);
        return {};
    case Qt::TextAlignmentRole:
        if (column == m_checkColumn) return int(Qt::AlignCenter);
        // Alignment follows each cell's own value type: numbers to the right, the rest to the
        // left.
        if (isNumber(cellValue(row, column))) return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Only the check state of the check column is editable. Group rows give -1 and are refused.
    if (role != Qt::CheckStateRole || index.column() != m_checkColumn) return false;
    const int row = sourceRow(index);
    if (row < 0) return false;
    setChecked(row, value.toInt() == Qt::Checked);
    return true;
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size()) return {};
    if (role == Qt::DisplayRole) return m_columns.at(section).caption;
    return {};
}

} // namespace platform
