#pragma once

// The labels search of the quality-control screen as typed input: the filter the screen fills from its
// panel, the preparation of the label query from it, and the small queries the search and the screen's
// show step run.
#include <data/U_SecoesSQL.h>
#include <data/quality/TiposQualidade.h>

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace platform {
class Query;
class ResultSet;
} // namespace platform

// Every filter of the labels search. A filter is "not given" as the search treats it: a code not greater
// than 0, a range without both dates, an empty text; the traceability and SIF texts also when they hold
// only blanks (they are still compared as typed when given). The screen runs its checks (mandatory
// fields, date order, origin membership) before it fills the filter; the filter itself checks nothing.
struct FiltroEtiquetas
{
    CodigoEmpresa empresa = 0;
    qint64 almoxarifado = 0;
    qint64 linhaProducao = 0;
    bool semLinhaProducao = false; // only labels without a production line; the line code is then ignored
    Periodo dataBloqueio;          // also keeps only blocked labels
    Periodo dataProducao;
    Periodo dataAbate;
    QString numeroCaixa; // the label number as typed
    qint64 camara = 0;
    qint64 endereco = 0;
    qint64 pallet = 0;
    qint64 ordemProducao = 0; // ID_TABELA_PCP
    qint64 ordemVenda = 0;
    qint64 destino = 0;
    qint64 produto = 0; // CODIGO_PRODUTO
    QString rastreabilidade;
    QString sif;
    qint64 recepcao = 0;          // ID_RECEPCAO_PRODUTO
    qint64 boletim = 0;           // ID_BOLETIM_OCORRENCIA_DEV
    bool etiquetasAtivas = false; // neither shipped, cancelled nor consumed in a deboning weighing
    SituacaoBloqueio situacao = SituacaoBloqueio::Todos;
    // Origin trace: the receiving order and what its traced items must match.
    qint64 ordemRecebimento = 0;
    qint64 rastreioOrigem = 0;
    QString documentoOrigem; // given when not empty, blanks included
    QString loteOrigem;
    qint64 sifOrigem = 0; // given when greater than 0
    QString
        sifOrigemTexto; // what is compared: the origin SIF column is text, matched as the operator typed it
    // The company switch: labels held through a customer return are left to the returns tab.
    int ativaBloqueioDevolucao = 0;
    // Only the labels of key list 11 (a grid's refresh after a write).
    bool somenteListaAtualizacao = false;
};

// The state of each of the label query's sections for the filter: every section named, on or off.
EstadoSecoes SecoesDoFiltro(const FiltroEtiquetas& filtro);

// Whether the filter narrows the search by anything the operator chose (the "sem linha", "Etiquetas
// Ativas" and situation choices do not count); without it the search asks before it runs.
bool UsaFiltro(const FiltroEtiquetas& filtro);

// Puts the label query's sections in the filter's states with one rewrite of its text (the template is
// installed first when the query holds no SQL) and binds every live parameter. The query is left closed.
void PreparaConsultaEtiquetas(platform::Query& query, const FiltroEtiquetas& filtro);

// Whether the rows of some labels, read again with the filter, can take the place of those labels' rows in
// the search's result and give the rows the whole search would give: not when the filter compares the
// traceability code or the SIF, which are applied after the count of rows sharing a label number.
bool AtualizaPorEtiquetas(const FiltroEtiquetas& filtro);

// The labels search's rows of labels `chaves`, as the search of `filtro` gives them now (the search limited
// to key list 11, which holds the keys only while it reads).
platform::ResultSet LeEtiquetas(FiltroEtiquetas filtro, const QList<qint64>& chaves);

// Each row's QUANTIDADE_ETIQUETA: the number of rows of `linhas` with its label number (rows without one
// count together). The labels query does this as its rows arrive unless the filter makes the engine count.
void ContaEtiquetasPorNumero(platform::ResultSet& linhas);

// The search's result `atual` with the rows of labels `chaves` replaced by `novas` (read by LeEtiquetas):
// a label keeps its place, a label no longer found leaves, and every mark is cleared. The counts of rows
// sharing a label number are left to the label query, which works them out as it opens on the rows (its
// filter lets the rows be read again only when it does: AtualizaPorEtiquetas).
platform::ResultSet MesclaEtiquetas(const platform::ResultSet& atual, platform::ResultSet&& novas,
                                    const QList<qint64>& chaves);

// The columns of KELDA_PCP.RECEPCAO_ITEM_RASTREADO an origin filter is checked against.
enum class ColunaRastreio { IdRastreio, Documento, Lote, Sif };

// Whether receiving order `ordem` has a traced item whose column holds the value.
bool PertenceOrdemRecebimento(qint64 ordem, ColunaRastreio coluna, const QString& valor);
bool PertenceOrdemRecebimento(qint64 ordem, ColunaRastreio coluna, qint64 valor);

// The company's switch ativa_bloqueio_devolucao of kelda_ven.parametros; 0 without a row.
int AtivaBloqueioDevolucao(CodigoEmpresa empresa);

// The active production lines of the permitted companies: ID_LINHA_PRODUCAO, DESCRICAO ("id - name"),
// CODIGO_EMPRESA, in line order.
QStringList ConsultaLinhasProducaoSQL();

// Where a label lies, read from the label field.
struct EtiquetaLocalizada
{
    CodigoEmpresa empresa = 0;
    qint64 almoxarifado = 0;
    qint64 produto = 0; // CODIGO_PRODUTO
};

// The first label, neither shipped nor cancelled, whose number is the trimmed text; with a leading "P"
// the rest is a pallet number and the first such label of that pallet. Nothing when there is none (a
// pallet text that is not a number finds none).
std::optional<EtiquetaLocalizada> LocalizaEtiqueta(const QString& texto);
