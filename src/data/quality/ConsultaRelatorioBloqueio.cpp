/*
 * Builds and runs the two reads of the hold report for one block record: its header and the labels
 * it blocked. Legenda and its two wrappers turn a code and description column pair into one SQL
 * caption expression that both statements splice in. Each Le function creates its own query on
 * AliasBanco, installs its statement, binds ID_BLOQUEIO_LOTE_ENTRADA and copies the columns into
 * the header struct or the label list. The two reads share no state and can run in either order.
 */
#include <data/quality/ConsultaRelatorioBloqueio.h>

#include <data/AliasBanco.h>
#include <data/PermissaoEmpresa.h>
#include <platform/db/Query.h>

namespace {

// "code description" of a sector (alias S) or a motive (alias M) row; empty when the row is missing.
QString Legenda(const QString& codigo, const QString& descricao)
{
    // Each part is coalesced to '' before the concatenation and the result is trimmed. For code 12
    // and description Corte this gives "12 Corte"; with a null code it gives "Corte"; with no
    // joined row both parts are null and the trimmed ' ' is empty.
    return QStringLiteral("TRIM(COALESCE(CAST(%1 AS VARCHAR(20)), '') || ' ' || COALESCE(%2, ''))")
        .arg(codigo, descricao);
}

QString LegendaSetor(const QString& alias)
{
    // `alias` must name a SETOR_INDUSTRIA row joined in the same statement; only the column names
    // are added here.
    return Legenda(alias + QStringLiteral(".CODIGO_SETOR"), alias + QStringLiteral(".DESCRICAO"));
}

QString LegendaMotivo(const QString& alias)
{
    // Motive tables use the same DESCRICAO column but their own code column,
    // CODIGO_MOTIVO_BLOQUEIO.
    return Legenda(alias + QStringLiteral(".CODIGO_MOTIVO_BLOQUEIO"), alias + QStringLiteral(".DESCRICAO"));
}

} // namespace

QStringList ConsultaCabecalhoRelatorioBloqueioSQL()
{
    // The release captions are wrapped in CASE on DATA_DESBLOQUEIO, so an open record gives null
    // for both even though SD and MD still join to the record's own sector and motive. When the
    // record has no block row in the history, an open record falls back to its own sector and
    // motive, while a closed one gives null, because its own columns then hold the release's.
    return {
        QStringLiteral("SELECT B.ID_BLOQUEIO_LOTE_ENTRADA,"),
        QStringLiteral("       B.CODIGO_EMPRESA,"),
        QStringLiteral("       B.NUMERO_DOCUMENTO,"),
        QStringLiteral("       B.OBSERVACAO,"),
        QStringLiteral("       B.USUARIO_BLOQUEIO,"),
        QStringLiteral("       B.DATA_BLOQUEIO,"),
        QStringLiteral("       B.USUARIO_DESBLOQUEIO,"),
        QStringLiteral("       B.DATA_DESBLOQUEIO,"),
        QStringLiteral("       B.PARECER_DESBLOQUEIO,"),
        QStringLiteral("       ") + LegendaSetor(QStringLiteral("SB")) + QStringLiteral(" SETOR_BLOQUEIO,"),
        QStringLiteral("       ") + LegendaMotivo(QStringLiteral("MB")) + QStringLiteral(" MOTIVO_BLOQUEIO,"),
        QStringLiteral("       CASE WHEN B.DATA_DESBLOQUEIO IS NOT NULL THEN ") +
            LegendaSetor(QStringLiteral("SD")) + QStringLiteral(" END SETOR_DESBLOQUEIO,"),
        QStringLiteral("       CASE WHEN B.DATA_DESBLOQUEIO IS NOT NULL THEN ") +
            LegendaMotivo(QStringLiteral("MD")) + QStringLiteral(" END MOTIVO_DESBLOQUEIO"),
        QStringLiteral("  FROM KELDA_PCP.BLOQUEIO_LOTE_ENTRADA B"),
        // The first block row keeps the blocking sector and motive that a release overwrites in the record.
        QStringLiteral(
            "  LEFT JOIN KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA HB ON HB.ID_HIST_BLOQUEIO_LOTE_ENTRADA ="),
        QStringLiteral(
            "       (SELECT H.ID_HIST_BLOQUEIO_LOTE_ENTRADA FROM KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA H"),
        QStringLiteral(
            "         WHERE H.ID_BLOQUEIO_LOTE_ENTRADA = B.ID_BLOQUEIO_LOTE_ENTRADA AND H.BLOQUEADO = 1"),
        QStringLiteral("         ORDER BY H.DATA_OPERACAO, H.ID_HIST_BLOQUEIO_LOTE_ENTRADA LIMIT 1)"),
        QStringLiteral("  LEFT JOIN KELDA_PCP.SETOR_INDUSTRIA SB ON SB.ID_SETOR_INDUSTRIA ="),
        QStringLiteral("       COALESCE(HB.ID_SETOR_INDUSTRIA, CASE WHEN B.DATA_DESBLOQUEIO IS NULL THEN "
                       "B.ID_SETOR_INDUSTRIA END)"),
        QStringLiteral("  LEFT JOIN KELDA_PCP.MOTIVO_BLOQUEIO MB ON MB.ID_MOTIVO_BLOQUEIO ="),
        QStringLiteral("       COALESCE(HB.ID_MOTIVO_BLOQUEIO, CASE WHEN B.DATA_DESBLOQUEIO IS NULL THEN "
                       "B.ID_MOTIVO_BLOQUEIO END)"),
        QStringLiteral(
            "  LEFT JOIN KELDA_PCP.SETOR_INDUSTRIA SD ON SD.ID_SETOR_INDUSTRIA = B.ID_SETOR_INDUSTRIA"),
        QStringLiteral(
            "  LEFT JOIN KELDA_PCP.MOTIVO_BLOQUEIO MD ON MD.ID_MOTIVO_BLOQUEIO = B.ID_MOTIVO_BLOQUEIO"),
        QStringLiteral(" WHERE B.ID_BLOQUEIO_LOTE_ENTRADA = :ID_BLOQUEIO_LOTE_ENTRADA"),
        QStringLiteral("  ") + PermissaoEmpresa::Condicao(QStringLiteral("B.CODIGO_EMPRESA")),
    };
}

QStringList ConsultaEtiquetasRelatorioBloqueioSQL()
{
    // Every join up to ALMOXARIFADO is inner, so a block row whose label, product or warehouse row
    // is missing gives no line. HL is not limited to this record: any unblock row of the label
    // counts. Its order by date and then key breaks a tie within one second by the later key. The
    // record's company and the warehouse's company both go through PermissaoEmpresa.
    return {
        QStringLiteral("SELECT LE.ID_LOTE_ENTRADA,"),
        QStringLiteral("       LE.NUMERO_CAIXA,"),
        QStringLiteral("       PR.CODIGO_PRODUTO,"),
        QStringLiteral("       PR.DESCRICAO DESCRICAO_PRODUTO,"),
        QStringLiteral("       LE.PESO,"),
        QStringLiteral("       LE.DATA_PRODUCAO,"),
        QStringLiteral("       LE.DATA_ABATE,"),
        QStringLiteral(
            "       CASE WHEN HL.ID_HIST_BLOQUEIO_LOTE_ENTRADA IS NULL THEN 0 ELSE 1 END LIBERADA,"),
        QStringLiteral("       HL.USUARIO USUARIO_LIBERACAO,"),
        QStringLiteral("       HL.DATA_OPERACAO DATA_LIBERACAO,"),
        QStringLiteral("       CASE WHEN HL.ID_HIST_BLOQUEIO_LOTE_ENTRADA IS NOT NULL THEN ") +
            LegendaMotivo(QStringLiteral("ML")) + QStringLiteral(" END MOTIVO_LIBERACAO,"),
        QStringLiteral("       HL.OBSERVACAO_PARECER PARECER"),
        QStringLiteral("  FROM KELDA_PCP.BLOQUEIO_LOTE_ENTRADA B"),
        QStringLiteral("  JOIN KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA HB ON HB.ID_BLOQUEIO_LOTE_ENTRADA = "
                       "B.ID_BLOQUEIO_LOTE_ENTRADA"),
        QStringLiteral("  JOIN KELDA_PCP.LOTE_ENTRADA LE ON LE.ID_LOTE_ENTRADA = HB.ID_LOTE_ENTRADA"),
        QStringLiteral("  JOIN KELDA_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = LE.SEQUENCIAL_PRODUTO"),
        QStringLiteral("  JOIN KELDA_MAT.ALMOXARIFADO AL ON AL.CODIGO_ALMOXARIFADO = LE.CODIGO_ALMOXARIFADO"),
        // What ended the hold: the label's first unblock row after the block row, whichever command wrote it.
        QStringLiteral(
            "  LEFT JOIN KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA HL ON HL.ID_HIST_BLOQUEIO_LOTE_ENTRADA ="),
        QStringLiteral(
            "       (SELECT H.ID_HIST_BLOQUEIO_LOTE_ENTRADA FROM KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA H"),
        QStringLiteral("         WHERE H.ID_LOTE_ENTRADA = HB.ID_LOTE_ENTRADA AND H.BLOQUEADO = 0"),
        QStringLiteral(
            "           AND (H.DATA_OPERACAO > HB.DATA_OPERACAO OR (H.DATA_OPERACAO = HB.DATA_OPERACAO"),
        QStringLiteral(
            "                AND H.ID_HIST_BLOQUEIO_LOTE_ENTRADA > HB.ID_HIST_BLOQUEIO_LOTE_ENTRADA))"),
        QStringLiteral("         ORDER BY H.DATA_OPERACAO, H.ID_HIST_BLOQUEIO_LOTE_ENTRADA LIMIT 1)"),
        QStringLiteral(
            "  LEFT JOIN KELDA_PCP.MOTIVO_BLOQUEIO ML ON ML.ID_MOTIVO_BLOQUEIO = HL.ID_MOTIVO_BLOQUEIO"),
        QStringLiteral(" WHERE B.ID_BLOQUEIO_LOTE_ENTRADA = :ID_BLOQUEIO_LOTE_ENTRADA"),
        QStringLiteral("   AND HB.BLOQUEADO = 1"),
        // A label blocked twice by the record is listed once, by its latest block row.
        QStringLiteral("   AND HB.ID_HIST_BLOQUEIO_LOTE_ENTRADA ="),
        QStringLiteral(
            "       (SELECT H.ID_HIST_BLOQUEIO_LOTE_ENTRADA FROM KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA H"),
        QStringLiteral("         WHERE H.ID_LOTE_ENTRADA = HB.ID_LOTE_ENTRADA"),
        QStringLiteral(
            "           AND H.ID_BLOQUEIO_LOTE_ENTRADA = B.ID_BLOQUEIO_LOTE_ENTRADA AND H.BLOQUEADO = 1"),
        QStringLiteral(
            "         ORDER BY H.DATA_OPERACAO DESC, H.ID_HIST_BLOQUEIO_LOTE_ENTRADA DESC LIMIT 1)"),
        QStringLiteral("  ") + PermissaoEmpresa::Condicao(QStringLiteral("B.CODIGO_EMPRESA")),
        QStringLiteral("  ") + PermissaoEmpresa::Condicao(QStringLiteral("AL.CODIGO_EMPRESA")),
        QStringLiteral(" ORDER BY PR.CODIGO_PRODUTO, LE.DATA_PRODUCAO, LE.ID_LOTE_ENTRADA"),
    };
}

std::optional<CabecalhoRelatorioBloqueio> LeCabecalhoRelatorioBloqueio(qint64 idBloqueio)
{
    platform::Query q(nullptr, AliasBanco);
    q.setSql(ConsultaCabecalhoRelatorioBloqueioSQL());
    q.paramByName(QStringLiteral("ID_BLOQUEIO_LOTE_ENTRADA")).setInteger(idBloqueio);
    q.open();
    // The header is read from the current row right after open; an empty result means no such
    // record or one outside the permitted companies.
    if (q.isEmpty()) return std::nullopt;
    CabecalhoRelatorioBloqueio c;
    c.id = q.asInteger(QStringLiteral("ID_BLOQUEIO_LOTE_ENTRADA"));
    // The integer column is converted explicitly to CodigoEmpresa.
    c.empresa = CodigoEmpresa(q.asInteger(QStringLiteral("CODIGO_EMPRESA")));
    c.documento = q.asString(QStringLiteral("NUMERO_DOCUMENTO"));
    c.setor = q.asString(QStringLiteral("SETOR_BLOQUEIO"));
    c.motivo = q.asString(QStringLiteral("MOTIVO_BLOQUEIO"));
    c.observacao = q.asString(QStringLiteral("OBSERVACAO"));
    c.usuarioBloqueio = q.asString(QStringLiteral("USUARIO_BLOQUEIO"));
    c.dataBloqueio = q.asDateTime(QStringLiteral("DATA_BLOQUEIO"));
    // For an open record DATA_DESBLOQUEIO is null, so dataDesbloqueio is not valid and liberado()
    // returns false.
    c.dataDesbloqueio = q.asDateTime(QStringLiteral("DATA_DESBLOQUEIO"));
    c.usuarioDesbloqueio = q.asString(QStringLiteral("USUARIO_DESBLOQUEIO"));
    c.setorDesbloqueio = q.asString(QStringLiteral("SETOR_DESBLOQUEIO"));
    c.motivoDesbloqueio = q.asString(QStringLiteral("MOTIVO_DESBLOQUEIO"));
    c.parecerDesbloqueio = q.asString(QStringLiteral("PARECER_DESBLOQUEIO"));
    return c;
}

QList<EtiquetaRelatorioBloqueio> LeEtiquetasRelatorioBloqueio(qint64 idBloqueio)
{
    platform::Query q(nullptr, AliasBanco);
    q.setSql(ConsultaEtiquetasRelatorioBloqueioSQL());
    q.paramByName(QStringLiteral("ID_BLOQUEIO_LOTE_ENTRADA")).setInteger(idBloqueio);
    q.open();
    QList<EtiquetaRelatorioBloqueio> etiquetas;
    // reserve uses the row count that the loop below walks through again.
    etiquetas.reserve(q.recordCount());
    for (int linha = 0; linha < q.recordCount(); ++linha) {
        // Rows are reached by position with moveTo, so the loop reads each row exactly once in the
        // statement's order of product, production date and id.
        q.moveTo(linha);
        EtiquetaRelatorioBloqueio e;
        e.id = q.asInteger(QStringLiteral("ID_LOTE_ENTRADA"));
        e.numeroCaixa = q.asString(QStringLiteral("NUMERO_CAIXA"));
        e.codigoProduto = q.asInteger(QStringLiteral("CODIGO_PRODUTO"));
        e.descricaoProduto = q.asString(QStringLiteral("DESCRICAO_PRODUTO"));
        e.peso = q.asFloat(QStringLiteral("PESO"));
        e.dataProducao = q.asDateTime(QStringLiteral("DATA_PRODUCAO"));
        e.dataAbate = q.asDateTime(QStringLiteral("DATA_ABATE"));
        // LIBERADA is 1 only when an unblock row later than the label's block row was found.
        e.liberada = q.asInteger(QStringLiteral("LIBERADA")) == 1;
        e.usuarioLiberacao = q.asString(QStringLiteral("USUARIO_LIBERACAO"));
        e.dataLiberacao = q.asDateTime(QStringLiteral("DATA_LIBERACAO"));
        e.motivoLiberacao = q.asString(QStringLiteral("MOTIVO_LIBERACAO"));
        e.parecer = q.asString(QStringLiteral("PARECER"));
        etiquetas << e;
    }
    return etiquetas;
}
