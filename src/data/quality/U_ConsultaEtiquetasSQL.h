#pragma once

#include <QStringList>

// The label query template of the quality-control screen, every section switched on.
QStringList ConsultaEtiquetasSQL();

// The 25 optional sections of the label query, in the order the search switches them off.
QStringList SecoesConsultaEtiquetas();

// The labels whose latest block operation belongs to one block record (parameter ID_BLOQUEIO_LOTE_ENTRADA),
// with the search's columns but no origin columns: the labels a record holds, in the order of their
// product, production date and id. `somenteBloqueadas`: only the labels still blocked, with a selection
// column SELECIONADO (0), for a partial release.
QStringList ConsultaEtiquetasDoBloqueioSQL(bool somenteBloqueadas);
