#pragma once

#include <data/U_Rotinas.h>
#include <data/labels/CorteCodigoBarras.h>

#include <QStringList>

// The label inquiry's own reads: the label by its number, and the barcode layout a scanned code is cut by.

// Every row a label number has among current labels and reversed labels (parameter numero_caixa, the
// trimmed number), with its product, lot, weights, storage, production order, dates, pallet, reception,
// return, requisition, reversal and slaughter destination (SIGLA). The label shown is the first row: the
// newest label date first (a row without one last), a current label before a reversed one of the same
// date, then the greatest id. ESTORNADA tells a reversed row (1) from a current one (0). Dates come as
// dates; the screen formats them.
QStringList ConsultaEtiquetaSQL();

// The layout for codes of `comprimento` characters: its first label-number item and its first
// factory-code item, by position. No layout for the length gives no items.
LeiauteCodigoBarras LeiautePorComprimento(int comprimento);

// Whether the company prints its factory code within the label number; a company without a row of
// label-number settings does not.
bool ImprimeCodigoFabrica(CodigoEmpresa empresa);
