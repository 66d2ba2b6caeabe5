#pragma once

#include <QStringList>

// The queries of the block detail dialogs. Each reads one row by its id, bound as a parameter; the
// sector and motive catalogues are outer joins, so that a row whose catalogue entry is missing still
// shows its document, dates, users and texts. A caption made of a code, a blank and a description is
// never null: a missing part reads as empty.

// One block history row (parameter id_hist_bloqueio_lote_entrada) with its sector and motive: how a label
// was last blocked.
QStringList ConsultaHistoricoBloqueioSQL();

// A block record (parameter id_bloqueio_lote_entrada) with its blocking sector and motive, and the empty
// release inputs (sector, motive and their captions) the document dialog starts from. Only while the
// record is open: a record released meanwhile reads as no row.
QStringList ConsultaBloqueioAbertoSQL();

// A return block record (parameter id_bloqueio_lote_entrada), open or released, with the document
// dialog's columns, its analysis situation ("PENDENTE DE ANÁLISE" while open, "ANALISADO" after the first
// release), its result by the labels released ("Não liberado", "Liberado parcial", "Liberado Integral"),
// and the return's occurrence report, order, customer and entry invoice (number, series and kind).
QStringList ConsultaBloqueioDevolucaoSQL();
