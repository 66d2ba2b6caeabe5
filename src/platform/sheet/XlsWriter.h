#pragma once

#include <platform/sheet/Spreadsheet.h>

#include <QByteArray>

class QIODevice;

// The Excel 97-2003 file: a BIFF8 workbook stream of one sheet, stored as the "Workbook" stream of an
// OLE2 compound file.
namespace platform::xls {

// A BIFF8 sheet holds 65,536 rows (the header takes one) and 256 columns.
inline constexpr int kMaxRows = 65536;
inline constexpr int kMaxColumns = 256;

// The workbook stream: the globals (fonts, number formats, cell styles, the filter's name, the shared
// strings) and one sheet with the captions in bold on the first row, frozen, and an autofilter over the
// header and the rows. The caller keeps within kMaxRows and kMaxColumns. False, and `out` left empty, when
// `progress` stopped it.
bool workbookStream(const SheetContent& sheet, QByteArray& out, const WriteProgress& progress = {});

// Writes `workbook` as the only stream of a compound file. False when the device refuses a write.
bool writeCompoundFile(QIODevice& out, const QByteArray& workbook);

} // namespace platform::xls
