#pragma once

#include <platform/grid/ResultGrid.h>

#include <QString>
#include <functional>

// The file to export a grid to: the save dialog, and the overwrite question when the file exists.
// Empty when the operator cancels either.
QString EscolheArquivoExportacao();

// Exports the grid's visible columns, every row, with values in their own types and numbers in their
// columns' masks, to an .xlsx or .xls file chosen by the operator (the extension decides, in any letter
// case), on a sheet named `planilha` (the tab or dialog the grid sits on). Any other extension raises
// "Extensão de arquivo não suportada!" and writes nothing. Over kLinhasComProgresso rows the writing
// shows its progress, and "Cancelar" there ends the export with no file written and no message.
void ExportaGridExcel(platform::ResultGrid& grid, const QString& planilha = {});

// The same over any source of a sheet; the sheet is taken only once a file of a known kind was chosen.
void ExportaPlanilhaExcel(const std::function<platform::ResultGrid::Sheet()>& folha,
                          const QString& planilha = {});

// Exports of up to this many rows take a moment and show only the wait cursor.
inline constexpr qsizetype kLinhasComProgresso = 5000;
