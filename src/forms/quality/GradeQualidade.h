#pragma once

#include <data/quality/TiposQualidade.h>
#include <platform/grid/ResultGrid.h>

class QLabel;

// What the quality screen's grids and the block dialogs' grids share: their column kinds, the selection
// column's marking and totals, and the export that leaves the selection column out.
namespace GradeQualidade {

using Coluna = platform::ResultGrid::Column;

Coluna coluna(const char* campo, const char* titulo);
// A column the operator does not see; `escolhida`: whether the column chooser offers it.
Coluna colunaOculta(const char* campo, bool escolhida = true);
// The selection column: a check box, neither filtered nor offered in the column chooser.
Coluna colunaSelecao();
// Quantities and weights with their totals under the grid.
Coluna colunaQuantidade(const char* campo, const char* titulo, platform::ResultGrid::Summary total);
Coluna colunaPeso(const char* campo, const char* titulo);
Coluna colunaMemo(const char* campo, const char* titulo, QSize popup);

// The columns of a grid of labels, from the product's code to the hidden block record; the search's grid
// adds its own after the weight and after the cold room.
QList<Coluna> colunasEtiqueta(const QList<Coluna>& depoisDoPeso = {},
                              const QList<Coluna>& depoisDaCamara = {});

// Repainting suspended and the query's after-scroll held while many rows change.
struct Suspenso
{
    platform::ResultGrid* grade;
    platform::Query* consulta;
    Suspenso(platform::ResultGrid* g, platform::Query* q);
    ~Suspenso();
    Suspenso(const Suspenso&) = delete;
    Suspenso& operator=(const Suspenso&) = delete;
};

// Marks the rows the grid shows (groups expanded): all, none, or the opposite of their mark.
void Marca(platform::ResultGrid* grade, Marcacao modo);

// The quantity and weight of the marked rows the grid shows. A row whose `chave` repeats the row counted
// just before it is the same label spread over several rows and counts once.
struct Totais
{
    double quantidade = 0;
    double peso = 0;
};
Totais TotalizaMarcadas(platform::ResultGrid* grade, const QString& chave, const QString& qtde,
                        const QString& peso);
// Shows totals in the quality screen's masks: quantity "###,###,##0.00", weight "###,###,##0.000".
void MostraTotais(QLabel* qtde, QLabel* peso, const Totais& totais);

// Exports the grid to a spreadsheet without its selection column, shown again also when the export
// fails; nothing happens without rows.
void ExportaSemSelecao(platform::ResultGrid* grade);

} // namespace GradeQualidade
