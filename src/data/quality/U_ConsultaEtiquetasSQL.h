#pragma once

#include <QStringList>

// The label query template of the quality-control screen, every section switched on.
QStringList ConsultaEtiquetasSQL();

// The 25 optional sections of the label query, in the order the search switches them off.
QStringList SecoesConsultaEtiquetas();
