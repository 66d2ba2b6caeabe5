#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// What both spreadsheet writers share: how a grid value becomes a cell, and how wide a column starts.
namespace platform::spreadsheet {

enum class CellKind { Blank, Number, Boolean, Text, Date, DateTime, Time };

// Numbers, booleans, dates and times carry `number` (dates as serial days of the 1900 date system,
// times as the fraction of the day); texts carry `text`, at most kMaxTextLength characters.
struct Cell
{
    CellKind kind = CellKind::Blank;
    double number = 0;
    QString text;
};

// Both formats keep at most this many characters in a cell.
inline constexpr int kMaxTextLength = 32767;

// Nulls, empty texts and values a sheet cannot hold as numbers (NaN, infinities) become blanks. Whole
// numbers beyond 15 digits become texts, since a spreadsheet keeps only 15 significant digits and a long
// code would come back altered. Dates outside 1900-01-01..9999-12-31 become texts "dd/mm/yyyy".
Cell classify(const QVariant& value);

// Starting column widths in characters, from the captions and the first rows.
QList<double> columnWidths(const QStringList& captions, const QList<QList<QVariant>>& rows);

// The spreadsheet's number format for a grid's display mask: "###,###,##0.000" and ",0.000" become
// "#,##0.000", ",0" becomes "#,##0", "0.00" stays. Digit placeholders, the thousands flag, decimals, an
// exponent, literal texts and up to three sections (positive;negative;zero) are kept; a mask that cannot be
// read gives an empty result, which stands for the general format.
QString numberFormat(const QString& mask);

// A sheet name both formats accept: the characters []:*?/\ and control characters become "_", apostrophes
// at either end and blanks around it go, at most 31 characters remain; nothing left gives "Plan1".
QString sheetName(const QString& name);

// The operator-facing message for a file that could not be written.
QString writeFailure(const QString& path, const QString& reason);

} // namespace platform::spreadsheet
