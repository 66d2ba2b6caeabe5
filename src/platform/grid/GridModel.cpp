#include <platform/grid/GridModel.h>

#include <platform/db/Query.h>
#include <platform/i18n/Formatting.h>

#include <QCollator>
#include <algorithm>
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
    return double(dt.date().toJulianDay()) * 86400000.0 + double(dt.time().msecsSinceStartOfDay());
}

} // namespace

// Sort keys of one field for every query row, built in one pass so that sorting compares plain numbers
// and collation keys instead of variants.
class GridModel::KeyTable
{
public:
    KeyTable(const Query* query, int field, int rows) : m_keys(size_t(rows))
    {
        if (field < 0) return;
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        for (int r = 0; r < rows; ++r) {
            const QVariant v = query->value(r, field);
            SortKey& k = m_keys[size_t(r)];
            if (v.isNull()) {
                k.rank = 0;
            } else if (isNumber(v)) {
                k.rank = 1;
                k.number = v.toDouble();
            } else if (v.typeId() == QMetaType::QDateTime) {
                k.rank = 2;
                k.number = dateKey(v.toDateTime());
            } else if (v.typeId() == QMetaType::QDate) {
                k.rank = 2;
                k.number = dateKey(QDateTime(v.toDate(), QTime(0, 0)));
            } else {
                k.rank = 3;
                k.text = int(m_texts.size());
                m_texts.push_back(collator.sortKey(v.toString()));
            }
        }
    }

    int compare(int a, int b) const
    {
        const SortKey& x = m_keys[size_t(a)];
        const SortKey& y = m_keys[size_t(b)];
        if (x.rank != y.rank) return x.rank < y.rank ? -1 : 1;
        if (x.rank == 3) return m_texts[size_t(x.text)].compare(m_texts[size_t(y.text)]);
        return x.number < y.number ? -1 : (y.number < x.number ? 1 : 0);
    }

    void sort(std::vector<int>& rows, Qt::SortOrder order) const
    {
        if (order == Qt::AscendingOrder)
            std::stable_sort(rows.begin(), rows.end(), [this](int a, int b) { return compare(a, b) < 0; });
        else
            std::stable_sort(rows.begin(), rows.end(), [this](int a, int b) { return compare(a, b) > 0; });
    }

private:
    std::vector<SortKey> m_keys;
    std::vector<QCollatorSortKey> m_texts;
};

GridModel::GridModel(QObject* parent) : QAbstractItemModel(parent) {}

void GridModel::setQuery(Query* query)
{
    if (query == m_query) return;
    beginResetModel();
    if (m_query) disconnect(m_query, nullptr, this, nullptr);
    m_query = query;
    if (query) {
        connect(query, &Query::aboutToReset, this, [this] { beginResetModel(); });
        auto reopened = [this] {
            resolveFields();
            m_sortedValid = false;
            arrange();
            endResetModel();
        };
        connect(query, &Query::opened, this, reopened);
        connect(query, &Query::closed, this, reopened);
        connect(query, &Query::valueChanged, this, &GridModel::queryValueChanged);
        connect(query, &QObject::destroyed, this, [this] {
            beginResetModel();
            m_sortedValid = false;
            arrange();
            endResetModel();
        });
    }
    resolveFields();
    m_sortedValid = false;
    arrange();
    endResetModel();
}

void GridModel::setColumns(const QList<Column>& columns)
{
    beginResetModel();
    m_columns = columns;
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
    for (int c = 0; c < m_columns.size(); ++c)
        if (m_columns.at(c).field.compare(field, Qt::CaseInsensitive) == 0) return c;
    return -1;
}

void GridModel::setCheckColumn(int column)
{
    m_checkColumn = column;
    if (rowCount() > 0) Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void GridModel::setFilter(const QHash<int, QString>& texts)
{
    if (texts == m_filter) return;
    m_filter = texts;
    rearrange();
}

void GridModel::setSort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= m_columns.size()) column = -1;
    if (column == m_sortColumn && (column < 0 || order == m_sortOrder)) return;
    m_sortColumn = column;
    m_sortOrder = order;
    m_sortedValid = false;
    rearrange();
}

void GridModel::sort(int column, Qt::SortOrder order)
{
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

void GridModel::arrange()
{
    const int rows = m_query && m_query->active() ? m_query->recordCount() : 0;

    if (!m_sortedValid || m_sorted.size() != size_t(rows)) {
        m_sorted.resize(size_t(rows));
        std::iota(m_sorted.begin(), m_sorted.end(), 0);
        const int field = m_sortColumn >= 0 ? m_fields[size_t(m_sortColumn)] : -1;
        if (field >= 0 && rows > 1) KeyTable(m_query, field, rows).sort(m_sorted, m_sortOrder);
        m_sortedValid = true;
    }

    m_activeFilter.clear();
    for (auto it = m_filter.cbegin(); it != m_filter.cend(); ++it)
        if (!it.value().isEmpty() && it.key() >= 0 && it.key() < m_columns.size())
            m_activeFilter.emplace_back(it.key(), it.value());
    if (m_activeFilter.empty()) {
        m_shown = m_sorted;
    } else {
        m_shown.clear();
        for (const int r : m_sorted)
            if (accepts(r)) m_shown.push_back(r);
    }

    m_groups.clear();
    if (m_groupColumn >= 0 && !m_shown.empty()) {
        const KeyTable keys(m_query, m_fields[size_t(m_groupColumn)], rows);
        // Groups follow their value; rows inside a group keep the sort order.
        keys.sort(m_shown, m_groupColumn == m_sortColumn ? m_sortOrder : Qt::AscendingOrder);
        for (int i = 0; i < int(m_shown.size()); ++i) {
            if (i == 0 || keys.compare(m_shown[size_t(i - 1)], m_shown[size_t(i)]) != 0)
                m_groups.push_back(Group{i, 0});
            ++m_groups.back().count;
        }
    }

    m_position.assign(size_t(rows), -1);
    for (int i = 0; i < int(m_shown.size()); ++i)
        m_position[size_t(m_shown[size_t(i)])] = i;
}

bool GridModel::accepts(int row) const
{
    for (const auto& [column, text] : m_activeFilter) {
        const Column& c = m_columns.at(column);
        // A memo is searched in its whole text, not only in the line the cell shows.
        const QString cell = c.memoPopup.isEmpty() || m_fields[size_t(column)] < 0
                                 ? cellText(row, column)
                                 : m_query->value(row, m_fields[size_t(column)]).toString();
        if (!cell.contains(text, Qt::CaseInsensitive)) return false;
    }
    return true;
}

void GridModel::queryValueChanged(int row, int field)
{
    if (m_sortColumn >= 0 && m_fields[size_t(m_sortColumn)] == field)
        m_sortedValid = false; // the next arrangement sorts by the new values
    for (int c = 0; c < int(m_fields.size()); ++c) {
        if (m_fields[size_t(c)] != field) continue;
        const QModelIndex i = indexOfSourceRow(row, c);
        if (i.isValid()) Q_EMIT dataChanged(i, i);
    }
}

int GridModel::sourceRow(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this) return -1;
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
    const auto g = std::upper_bound(m_groups.begin(), m_groups.end(), p,
                                    [](int pos, const Group& group) { return pos < group.first; }) -
                   1;
    return createIndex(p - g->first, column, quintptr(g - m_groups.begin() + 1));
}

QString GridModel::groupKey(int group) const
{
    const QVariant v = cellValue(m_shown[size_t(m_groups[size_t(group)].first)], m_groupColumn);
    if (v.isNull()) return QStringLiteral("null");
    return QString::number(v.typeId()) + QLatin1Char(':') + v.toString().toCaseFolded();
}

QVariant GridModel::cellValue(int row, int column) const
{
    const int field = column >= 0 && size_t(column) < m_fields.size() ? m_fields[size_t(column)] : -1;
    if (field < 0 || !m_query) return {};
    return m_query->value(row, field);
}

QString GridModel::cellText(int row, int column) const
{
    const int field = column >= 0 && size_t(column) < m_fields.size() ? m_fields[size_t(column)] : -1;
    if (field < 0 || !m_query) return {};
    if (column == m_checkColumn) return isChecked(row) ? QStringLiteral("1") : QStringLiteral("0");
    const QVariant v = m_query->value(row, field);
    const Column& c = m_columns.at(column);
    if (!c.memoPopup.isEmpty()) return firstLine(v.toString());
    return formatValue(v, c.mask);
}

bool GridModel::isChecked(int row) const
{
    const QVariant v = cellValue(row, m_checkColumn);
    return !v.isNull() && v.toDouble() == 1.0;
}

void GridModel::setChecked(int row, bool on)
{
    const int field = m_checkColumn >= 0 ? m_fields[size_t(m_checkColumn)] : -1;
    if (field < 0 || !m_query || row < 0 || row >= m_query->recordCount()) return;
    m_query->setValue(row, field, QVariant(qlonglong(on ? 1 : 0)));
    Q_EMIT checkToggled(row);
}

QModelIndex GridModel::index(int row, int column, const QModelIndex& parent) const
{
    if (row < 0 || column < 0 || column >= m_columns.size()) return {};
    if (!parent.isValid()) return row < rowCount() ? createIndex(row, column, quintptr(0)) : QModelIndex();
    if (isGroupRow(parent) && parent.column() == 0 && row < m_groups[size_t(parent.row())].count)
        return createIndex(row, column, quintptr(parent.row() + 1));
    return {};
}

QModelIndex GridModel::parent(const QModelIndex& child) const
{
    if (!child.isValid() || child.internalId() == 0) return {};
    return createIndex(int(child.internalId() - 1), 0, quintptr(0));
}

int GridModel::rowCount(const QModelIndex& parent) const
{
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
        return QStringLiteral("%1: %2  (%3)")
            .arg(c.caption.isEmpty() ? c.field : c.caption, cellText(m_shown[size_t(g.first)], m_groupColumn))
            .arg(g.count);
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
        if (isNumber(cellValue(row, column))) return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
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
