#pragma once

#include <platform/grid/ResultGrid.h>

#include <QString>
#include <functional>

// The file to export a grid to: the save dialog, and the overwrite question when the file exists.
// Empty when the operator cancels either.
QString EscolheArquivoExportacao();

// Exports the grid's visible columns, every row, with values in their own types, to an .xlsx or .xls file
// chosen by the operator (the extension decides, in any letter case). Any other extension raises
// "Extensão de arquivo não suportada!" and writes nothing.
void ExportaGridExcel(platform::ResultGrid& grid);

// The same over any source of a sheet; the sheet is taken only once a file of a known kind was chosen.
void ExportaPlanilhaExcel(const std::function<platform::ResultGrid::Sheet()>& planilha);
