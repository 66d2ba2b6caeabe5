#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace platform {

// One sheet of a spreadsheet file: a header row of captions, then rows of cells.
struct SheetContent
{
    // The sheet's tab. Made fit for one: at most 31 characters, none of []:*?/\ ; empty: "Plan1".
    QString name;
    QStringList captions;
    QList<QList<QVariant>> rows;
    // Per column, the display mask the grid shows its numbers with ("###,###,##0.000", ",0"); the
    // column's numbers keep it as their number format. Empty, or a column beyond the list: general.
    QStringList masks;
};

// Told after each batch of rows with how many rows are written so far, then with the full count while
// the file is finished (over and over, as long as that takes); false stops the writing.
using WriteProgress = std::function<bool(qsizetype rowsWritten)>;

// How many rows go between two progress reports.
inline constexpr qsizetype kProgressBatch = 500;

// Writes the sheet to a spreadsheet file: numbers as numbers in their column's format, dates as dates,
// texts as texts, the header row bold and frozen, an autofilter over the header and the data. Returns
// false when `progress` stopped it: no file is made then, and a file that was there stays as it was.
// Raises platform::Exception with a readable message when the file cannot be written.
bool writeXlsx(const QString& path, const SheetContent& sheet, const WriteProgress& progress = {});
// Excel 97-2003 (BIFF8 in an OLE2 compound file).
bool writeXls(const QString& path, const SheetContent& sheet, const WriteProgress& progress = {});

// A sheet "Plan1" without number formats.
void writeXlsx(const QString& path, const QStringList& captions, const QList<QList<QVariant>>& rows);
void writeXls(const QString& path, const QStringList& captions, const QList<QList<QVariant>>& rows);

} // namespace platform
