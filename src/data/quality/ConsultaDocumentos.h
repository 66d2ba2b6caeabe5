#pragma once

// The documents and returns searches of the quality-control screen as typed input: their filters and the
// preparation of their queries; and the reads of the block detail dialogs those tabs open.
#include <data/quality/TiposQualidade.h>

#include <QString>
#include <QStringList>

namespace platform {
class Query;
}

// The open blocks of a company ("Documentos Bloqueados"). Codes not greater than 0 mean any.
struct FiltroDocumentos
{
    CodigoEmpresa empresa = 0;
    qint64 setor = 0;  // CODIGO_SETOR
    qint64 motivo = 0; // CODIGO_MOTIVO_BLOQUEIO
    Periodo periodo;   // block date; not given: every date
    ComparacaoDocumento comparacao = ComparacaoDocumento::Nenhuma;
    QString documento;              // compared as typed
    int ativaBloqueioDevolucao = 0; // 1: blocks made from an occurrence report belong to the returns tab
};

// The blocks made from a return's occurrence report ("Devoluções"). Codes not greater than 0 mean any.
struct FiltroDevolucoes
{
    CodigoEmpresa empresa = 0;
    qint64 pedido = 0;  // SEQUENCIAL_PEDIDO
    qint64 boletim = 0; // ID_BOLETIM_OCORRENCIA_DEV
    Periodo periodo;
    ComparacaoDocumento comparacao = ComparacaoDocumento::Nenhuma;
    QString documento;
    SituacaoDevolucao situacao = SituacaoDevolucao::Todos;
};

// The query templates, their date section switched on.
QStringList ConsultaDocumentosSQL();
QStringList ConsultaDevolucoesSQL();

// The comparison a caption of the operator list stands for; no condition when the document is blank.
ComparacaoDocumento ComparacaoDoOperador(const QString& documento, const QString& operador);

// Switch the query's date section for the filter with one rewrite of its text (the template is installed
// first when the query holds no SQL) and bind every parameter. Safe to call from the query's own
// before-open step.
void PreparaConsultaDocumentos(platform::Query& query, const FiltroDocumentos& filtro);
void PreparaConsultaDevolucoes(platform::Query& query, const FiltroDevolucoes& filtro);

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
