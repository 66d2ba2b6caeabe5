#pragma once

#include <platform/db/Query.h>
#include <platform/grid/GridColumn.h>

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

class QAbstractItemView;
class QMenu;

namespace platform {

// The result grid of the screens: a view over a Query that keeps the query's current row and the
// view's focused row in step, with a check-box selection column, footer summaries, a grid filter of its
// own, header-click sorting, grouping, a column chooser, memo pop-ups and spreadsheet export.
class ResultGrid : public QWidget
{
    Q_OBJECT
public:
    using Summary = GridSummary;
    using Column = GridColumn;

    explicit ResultGrid(QWidget* parent = nullptr);
    ~ResultGrid() override;

    void setQuery(Query* query);
    Query* query() const;

    // The columns in display order; query fields not listed are not shown and not offered.
    void setColumns(const QList<Column>& columns);
    const QList<Column>& columns() const;
    // The check-box selection column: its field holds 1 or 0 in memory; a click stores the new value at
    // once and raises checkChanged.
    void setCheckField(const QString& field);
    QString checkField() const;
    // The columns share the grid's width instead of keeping their own (the check column keeps its width).
    void setColumnsFillWidth(bool on);

    // Footer summaries, over the rows the grid shows (after its filter).
    QVariant footerValue(const QString& field) const;
    QString footerText(const QString& field) const;

    // The grid's own filter (distinct from the screen's filter panel), off until the operator turns it on.
    void setFilterActive(bool on);
    bool filterActive() const;
    void setFilterText(const QString& field, const QString& text); // rows whose cell text contains it
    void clearFilter();
    bool isFiltered() const; // true when some filter value is set while the filter is active

    // Rows as the operator sees them: the query's row numbers in view order (after filter, sort, groups).
    QList<int> rowsInViewOrder() const;
    int visibleRowCount() const;

    void sortByField(const QString& field, Qt::SortOrder order = Qt::AscendingOrder);
    void groupByField(const QString& field); // empty: no grouping
    void expandAll();

    void showColumnChooser();
    // Shows or hides a column by field (export follows what is visible).
    void setColumnVisible(const QString& field, bool visible);
    bool isColumnVisible(const QString& field) const;

    // The context menu shared by the screen's grids ("Ativar Filtros Dinâmicos").
    void setContextMenu(QMenu* menu);

    // Visible columns with their captions, every row (groups expanded), cells in their own types.
    struct Sheet
    {
        QStringList captions;
        QList<QList<QVariant>> rows;
        QStringList masks;
    };
    Sheet sheet() const;

    QAbstractItemView* view() const;

Q_SIGNALS:
    void checkChanged(int row);
    void rowDoubleClicked(int row);

private:
    struct Private;
    Private* d;
};

} // namespace platform
