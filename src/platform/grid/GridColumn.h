#pragma once

#include <QSize>
#include <QString>

namespace platform {

// What a footer cell sums up.
enum class GridSummary { None, Count, Sum };

// How a result grid shows one query field.
struct GridColumn
{
    QString field;            // the query's field (matched without regard to case)
    QString caption;          // header text; empty for the check column
    bool visible = true;      // hidden columns stay available to the column chooser
    bool customizable = true; // false: never offered by the column chooser
    bool filterable = true;   // false: no grid filter on this column
    QString mask;             // display mask ("###,###,##0.00", ",0.000"); empty: plain
    GridSummary footer = GridSummary::None;
    QString footerMask; // mask of the footer value (",0", ",0.000")
    QSize memoPopup;    // non-empty: a memo column, whose text opens in a pop-up of this size
    int width = 0;      // pixels; 0: fitted to the caption and the first rows (25 for the check column)
};

} // namespace platform
