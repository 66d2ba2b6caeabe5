#pragma once

// The label inquiry's traceability and addressing reads: where the meat of one label came from, and every
// cold-room address its box has occupied.
#include <QDateTime>
#include <QStringList>

namespace platform {
class Query;
}

// Traceability of one label (Q_LoteEntradaDetalhe): rows DATA_ABATE, LOTE_RECEPCAO, PROCEDENCIA, PESO,
// ordered by the first three. Parameters id_lote_entrada (number) and data_abate (date; only its day
// counts). Two grouped parts, weights summed per slaughter day, reception or lot and origin:
// - quarters received from third parties and deboned by the label's production order: the reception,
//   its supplier and, when the origin trace of the quarter names it, the supplier's SIF;
// - own slaughter, by the label's kind: a bone-in label ('CCO') by its own quarters, each counted by its
//   own weight; an offal label ('MIU') by the lots of its production day that had carcass weighings;
//   any other label by the quarters deboned by the company's production orders that printed labels of
//   no quarters of their own on the given day, each order taken once. The origin of a lot is
//   propriedade_rural_lote_cidade.
QStringList ConsultaLoteEntradaDetalheSQL();

// Addressing history of one label (Q_Enderecamento): rows DATA_ENTRADA, DATA_SAIDA, DESCRICAO_CAMARA,
// DESCRICAO_ENDERECO, USUARIO in entry order. Parameter id_lote_entrada (number). A stay without a known
// address shows the label's current address; without a room, the room of its address.
QStringList ConsultaEnderecamentoSQL();

// Installs the template when the query holds no SQL and binds the parameters.
void PreparaConsultaLoteEntradaDetalhe(platform::Query& query, qint64 idLoteEntrada,
                                       const QDateTime& dataAbate);
void PreparaConsultaEnderecamento(platform::Query& query, qint64 idLoteEntrada);
