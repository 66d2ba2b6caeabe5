#pragma once

#include <platform/db/Query.h>
#include <platform/grid/GridColumn.h>

#include <QAbstractItemModel>
#include <QHash>
#include <QPointer>
#include <memory>
#include <vector>

namespace platform {

// Whether values of this type show and add up as numbers.
bool isNumberType(int typeId);

// The rows of a result grid: a query's rows after the grid's filter, sort order and grouping.
//
// Flat when not grouped. Grouped, the top level holds one row per group and each group holds its rows.
// Every arrangement is a vector of query row numbers, so that filtering, sorting and grouping a query of
// any size never creates an object per row; each change of arrangement is a model reset. What the grid
// learns of a field's values (each distinct value once, its place in the sort order) is kept until the
// query's rows or that field's values change, so that arranging the rows again is a few passes over
// integers.
class GridModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    using Column = GridColumn;

    explicit GridModel(QObject* parent = nullptr);
    ~GridModel() override;

    void setQuery(Query* query);
    Query* query() const { return m_query; }

    void setColumns(const QList<Column>& columns);
    const QList<Column>& columns() const { return m_columns; }
    int columnOf(const QString& field) const; // -1 when the field is not a grid column
    void setColumnVisible(int column, bool visible) { m_columns[column].visible = visible; }
    void setCheckColumn(int column); // -1: none
    int checkColumn() const { return m_checkColumn; }

    // The arrangement.
    void setFilter(const QHash<int, QString>& texts); // by column; empty texts are ignored
    void setSort(int column, Qt::SortOrder order);    // column -1: the query's own order
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    void setGroupColumn(int column); // -1: not grouped
    int groupColumn() const { return m_groupColumn; }
    bool grouped() const { return m_groupColumn >= 0; }

    // Query rows in view order, every group's rows included.
    const std::vector<int>& shownRows() const { return m_shown; }
    int sourceRow(const QModelIndex& index) const; // -1 for group rows
    bool isGroupRow(const QModelIndex& index) const;
    QModelIndex indexOfSourceRow(int row, int column = 0) const; // invalid when the row is not shown
    int groupCount() const { return int(m_groups.size()); }
    int groupRowCount(int group) const { return m_groups[size_t(group)].count; }
    // Names a group by its value, so that a group can be recognised after the rows are arranged again.
    QString groupKey(int group) const;

    // The texts a column's cells show, each once, in the column's sort order: what a filter may choose from.
    QStringList distinctTexts(int column) const;

    // A query row's cell in a grid column: its own value, and the text the grid shows.
    QVariant cellValue(int row, int column) const;
    QString cellText(int row, int column) const;
    bool isChecked(int row) const;
    void setChecked(int row, bool on); // stores 1 or 0 in the query's row and raises checkToggled

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

Q_SIGNALS:
    void checkToggled(int row);

private:
    struct Group
    {
        int first = 0; // position of its first row in m_shown
        int count = 0;
    };
    class FieldValues;
    struct ActiveFilter
    {
        int column = 0;
        QString text;
        std::vector<char> accepts; // by distinct value of the column's field
        quint64 learnt = 0;        // which knowledge of the field `accepts` was worked out on
    };

    void resolveFields();
    void arrange();   // rebuilds the shown rows; call inside a reset
    void rearrange(); // arrange() inside a reset
    void forgetValues();
    const FieldValues& valuesOf(int field) const; // learnt on first use
    QString textOf(const QVariant& value, int column) const;
    void queryValueChanged(int row, int field);

    QPointer<Query> m_query;
    QList<Column> m_columns;
    std::vector<int> m_fields; // query field of each column, -1 when missing
    int m_checkColumn = -1;

    QHash<int, QString> m_filter;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    int m_groupColumn = -1;

    mutable std::vector<std::unique_ptr<FieldValues>> m_values; // by query field; null until needed
    mutable quint64 m_learnt = 0;                               // counts what was learnt of fields
    std::vector<int> m_sorted;                                  // every query row in sort order
    bool m_sortedValid = false;
    std::vector<ActiveFilter> m_activeFilter; // the non-empty filter texts
    std::vector<int> m_shown;                 // rows in view order
    std::vector<int> m_position;              // query row -> position in m_shown, -1 when filtered out
    std::vector<Group> m_groups;
};

} // namespace platform
