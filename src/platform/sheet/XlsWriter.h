#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QVariant>

class QIODevice;

// The Excel 97-2003 file: a BIFF8 workbook stream of one sheet, stored as the "Workbook" stream of an
// OLE2 compound file.
namespace platform::xls {

// A BIFF8 sheet holds 65,536 rows (the header takes one) and 256 columns.
inline constexpr int kMaxRows = 65536;
inline constexpr int kMaxColumns = 256;

// The workbook stream: the globals (fonts, formats, cell styles, the shared strings) and one sheet with
// the captions in bold on the first row. The caller keeps within kMaxRows and kMaxColumns.
QByteArray workbookStream(const QStringList& captions, const QList<QList<QVariant>>& rows);

// Writes `workbook` as the only stream of a compound file. False when the device refuses a write.
bool writeCompoundFile(QIODevice& out, const QByteArray& workbook);

} // namespace platform::xls
