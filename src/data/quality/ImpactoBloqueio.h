#pragma once

// What already happened to labels about to be blocked, and where the labels of a hold went: the facts a
// quality hold must not miss because the label's own status does not show them (a box loaded on an order
// whose truck has not left, weighed on the deboning line before its flag was set, counted missing in a
// stock count).
#include <QList>
#include <QStringList>

namespace platform {
class Query;
}

// The kinds of fact, in the order the impact list shows them for one label.
namespace OcorrenciaImpacto {
inline constexpr int Expedida = 1;    // on an order not invoiced yet: ITEM_PEDIDO_LOTE
inline constexpr int Faturada = 2;    // on an order with an outgoing invoice: NOTA_SAIDA
inline constexpr int Consumida = 3;   // weighed into a production order: PESAGEM_DESOSSA
inline constexpr int Requisitada = 4; // taken by a requisition: REQUISICAO_PRODUTO_ITEM
inline constexpr int Cancelada = 5;   // missing in a stock count: INVENTARIO_CANCELADAS
} // namespace OcorrenciaImpacto

// One row per fact of a listed label (key list 1), from the same sources the label's history reads,
// for labels of companies the user may work with; labels without any fact give no row. Columns:
// ID_LOTE_ENTRADA, NUMERO_CAIXA, CODIGO_PRODUTO, DESCRICAO_PRODUTO, PESO, TIPO_OCORRENCIA (the kinds
// above), OCORRENCIA ("Expedida", "Faturada", "Consumida na OP", "Requisitada", "Cancelada no
// inventário"), DATA_OCORRENCIA, CODIGO_CLIENTE, RAZAO_SOCIAL, SEQUENCIAL_PEDIDO, NOTA_FISCAL (species,
// number and series), DOCUMENTO (the production order, requisition or stock count). Ordered by label
// number, label and kind.
QStringList ImpactoBloqueioSQL();

// Opens `consulta` on the facts of these labels. The labels go through key list 1 in a transaction that
// is rolled back after the read: nothing of the read outlives it.
void AbreImpactoBloqueio(platform::Query& consulta, const QList<qint64>& etiquetas);

// The labels (ID_LOTE_ENTRADA) of an open impact query, each once, in the order they came.
QList<qint64> EtiquetasImpactadas(const platform::Query& consulta);

// Where the labels went: one row per customer, order and invoice that received any of them (an order
// not invoiced yet has no invoice), with how many labels and their weight, for labels of companies the
// user may work with. Columns: CODIGO_CLIENTE, RAZAO_SOCIAL, SEQUENCIAL_PEDIDO, NOTA_FISCAL,
// DATA_EXPEDICAO (the first load), QTDE_ETIQUETAS, PESO_ETIQUETAS. Ordered by customer, order, invoice.
//
// The labels are either those a block record held (every label it blocked, released since or not) or a
// list of labels.
QStringList ListaRecallSQL(bool doRegistro);
void AbreListaRecallRegistro(platform::Query& consulta, qint64 idBloqueioLoteEntrada);
void AbreListaRecallEtiquetas(platform::Query& consulta, const QList<qint64>& etiquetas);

// The document number of a block record, empty when it has none or does not exist.
QString DocumentoBloqueio(qint64 idBloqueioLoteEntrada);
