#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace platform {

// Writes a sheet (a header row of captions, then rows of cells) to a spreadsheet file. Numbers are
// written as numbers, dates as dates with a date format, texts as texts. Raises platform::Exception
// with a readable message when the file cannot be written.
void writeXlsx(const QString& path, const QStringList& captions, const QList<QList<QVariant>>& rows);
// Excel 97-2003 (BIFF8 in an OLE2 compound file).
void writeXls(const QString& path, const QStringList& captions, const QList<QList<QVariant>>& rows);

} // namespace platform
