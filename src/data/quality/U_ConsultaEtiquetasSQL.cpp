#include <data/quality/U_ConsultaEtiquetasSQL.h>

#include <data/PermissaoEmpresa.h>

namespace {

// The label's columns the screen's search and a block record's labels share, from the label's id to its
// latest block operation's opinion. "Blocked" is BLOQUEADO = 1 with a null flag counting as 0; the status
// is the first rule that holds. `sif` and `documento` are the two derivations that differ.
QStringList ColunasEtiqueta(const QString& sif, const QString& documento)
{
    return {
        QStringLiteral("               LE.ID_LOTE_ENTRADA,"),
        QStringLiteral("               PR.CODIGO_PRODUTO,"),
        QStringLiteral("               PR.DESCRICAO DESCRICAO_PRODUTO,"),
        QStringLiteral("               LE.NUMERO_CAIXA,"),
        QStringLiteral("               EA.DESCRICAO DESCRICAO_ENDERECO,"),
        QStringLiteral("               CA.DESCRICAO DESCRICAO_CAMARA,"),
        QStringLiteral("               LE.ID_PALLET,"),
        QStringLiteral("               LE.ID_TABELA_PCP,"),
        QStringLiteral("               LE.ID_ORDEM_VENDA,"),
        QStringLiteral("               COALESCE(DA.SIGLA, 'MI') MERCADO_DESTINO,"),
        QStringLiteral("               LE.DATA_PRODUCAO,"),
        QStringLiteral("               CASE"),
        QStringLiteral(
            "                 WHEN COALESCE(LE.BLOQUEADO, 0) = 0 AND LE.EXPEDIDO = 0 AND LE.CANCELADO = 0"),
        QStringLiteral("                  AND LE.ID_ITEM_RECEPCAO_PRODUTO IS NULL AND "
                       "LE.ID_ITEM_LOTE_DEVOLUCAO IS NULL THEN 'Produzida'"),
        QStringLiteral(
            "                 WHEN COALESCE(LE.BLOQUEADO, 0) = 0 AND LE.EXPEDIDO = 0 AND LE.CANCELADO = 0"),
        QStringLiteral("                  AND LE.ID_ITEM_RECEPCAO_PRODUTO IS NOT NULL THEN 'Recepcionada'"),
        QStringLiteral("                 WHEN COALESCE(LE.BLOQUEADO, 0) = 0 AND LE.EXPEDIDO = 1 AND "
                       "LE.ID_ITEM_PEDIDO_LOTE IS NOT NULL"),
        QStringLiteral("                  AND COALESCE(LE.LIBERADO_SAIDA, 0) = 0 THEN 'Expedida'"),
        QStringLiteral("                 WHEN COALESCE(LE.BLOQUEADO, 0) = 0 AND LE.EXPEDIDO = 1 AND "
                       "LE.ID_ITEM_PEDIDO_LOTE IS NOT NULL"),
        QStringLiteral("                  AND COALESCE(LE.LIBERADO_SAIDA, 0) = 1 THEN 'Vendida'"),
        QStringLiteral(
            "                 WHEN COALESCE(LE.BLOQUEADO, 0) = 0 AND LE.EXPEDIDO = 0 AND LE.CANCELADO = 0"),
        QStringLiteral("                  AND LE.ID_ITEM_LOTE_DEVOLUCAO IS NOT NULL THEN 'Devolvida'"),
        QStringLiteral("                 WHEN COALESCE(LE.BLOQUEADO, 0) = 0 AND LE.CANCELADO = 1"),
        QStringLiteral("                  AND PD.ID_PESAGEM_DESOSSA IS NOT NULL THEN 'Consumida Produção'"),
        QStringLiteral(
            "                 WHEN COALESCE(LE.BLOQUEADO, 0) = 0 AND LE.CANCELADO = 1 THEN 'Cancelada'"),
        QStringLiteral("                 WHEN COALESCE(LE.BLOQUEADO, 0) = 0 AND LE.ID_ITEM_RECEPCAO_PRODUTO "
                       "IS NOT NULL THEN 'Requisitada'"),
        QStringLiteral("                 WHEN COALESCE(LE.BLOQUEADO, 0) = 1 THEN 'Bloqueada'"),
        QStringLiteral("               END STATUS,"),
        QStringLiteral("               LE.DATA_ABATE,"),
        QStringLiteral("               SUBSTR(CASE WHEN COALESCE(TRIM(IT.RASTREABILIDADE), '') = '' THEN"),
        QStringLiteral("                             aplica_formato_rastreabilidade(COALESCE(FR.FORMATO, "
                       "formato_rastreabilidade(COALESCE(LP.CODIGO_EMPRESA, AL.CODIGO_EMPRESA))),"),
        QStringLiteral(
            "                                                            COALESCE(LP.SIF, E.SIF),"),
        QStringLiteral("                                                            COALESCE(LE.DATA_ABATE, "
                       "LE.DATA_PRODUCAO))"),
        QStringLiteral("                           ELSE"),
        QStringLiteral("                             reaplica_formato_rastreabilidade(COALESCE(FE.FORMATO, "
                       "formato_rastreabilidade(COALESCE(E.CODIGO_EMPRESA, AL.CODIGO_EMPRESA))),"),
        QStringLiteral("                                                              IT.RASTREABILIDADE)"),
        QStringLiteral("                      END, 1, 20) CODIGO_RASTREABILIDADE,"),
        QStringLiteral("               ") + sif + QStringLiteral(" SIF,"),
        QStringLiteral(
            "               CASE WHEN COALESCE(LE.BLOQUEADO, 0) = 1 THEN H.DATA_OPERACAO END DATA_BLOQUEIO,"),
        QStringLiteral(
            "               CASE WHEN COALESCE(LE.BLOQUEADO, 0) = 1 THEN H.USUARIO END USUARIO_BLOQUEIO,"),
        QStringLiteral("               CASE WHEN COALESCE(LE.BLOQUEADO, 0) = 1 THEN "
                       "HS.DESCRICAO END DESCRICAO_SETOR_INDUSTRIA,"),
        QStringLiteral("               CASE WHEN COALESCE(LE.BLOQUEADO, 0) = 1 THEN "
                       "HM.DESCRICAO END DESCRICAO_MOTIVO_BLOQUEIO,"),
        QStringLiteral("               IP.ID_RECEPCAO_PRODUTO,"),
        QStringLiteral("               LD.ID_BOLETIM_OCORRENCIA_DEV,"),
        QStringLiteral("               LE.ID_LINHA_PRODUCAO,"),
        QStringLiteral("               CASE WHEN LE.ID_LINHA_PRODUCAO IS NULL THEN 'SEM LINHA DE PRODUÇÃO'"),
        QStringLiteral("                    ELSE CAST(LE.ID_LINHA_PRODUCAO AS VARCHAR(20)) || ' - ' || "
                       "LP.DESCRICAO END DS_LINHA_PRODUCAO,"),
        // Rows of the inner result sharing the label number. Counted here only when the outer filters
        // (traceability code, SIF) may leave some of them out; otherwise the rows are counted as they
        // arrive, without a window over the whole result (the column then comes as 0).
        QStringLiteral("               /*P_CONTA_NUMERO(I)*/ COUNT(*) OVER (PARTITION BY LE.NUMERO_CAIXA) + "
                       "/*P_CONTA_NUMERO(F)*/ CAST(0 AS INTEGER) QUANTIDADE_ETIQUETA,"),
        QStringLiteral("               LE.PESO,"),
        QStringLiteral("               COALESCE(LE.BLOQUEADO, 0) SITUACAO_BLOQUEIO,"),
        QStringLiteral("               H.ID_HIST_BLOQUEIO_LOTE_ENTRADA,"),
        QStringLiteral("               H.ID_BLOQUEIO_LOTE_ENTRADA,"),
        QStringLiteral("               ") + documento + QStringLiteral(" NUMERO_DOCUMENTO,"),
        QStringLiteral("               H.OBSERVACAO_PARECER"),
    };
}

// The key of label LE's latest block operation: its history row with the greatest DATA_OPERACAO, the
// greater key breaking a tie within the same second (as KELDA_PCP.V_HIST_BLOQUEIO_LOTE_ENTRADA). Read
// backwards through IX_HIST_BLOQ_LE_LOTE, one index probe per label listed; the view, joined to many
// labels, makes the server go through the whole history first.
QString UltimoHistorico()
{
    return QStringLiteral(
        "(SELECT H2.ID_HIST_BLOQUEIO_LOTE_ENTRADA FROM KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA H2 "
        "WHERE H2.ID_LOTE_ENTRADA = LE.ID_LOTE_ENTRADA "
        "ORDER BY H2.DATA_OPERACAO DESC, H2.ID_HIST_BLOQUEIO_LOTE_ENTRADA DESC LIMIT 1)");
}

// Each company's traceability format, read once per statement (FR and FE in the label's sources) instead of
// once per row: the statements that list labels begin with it.
QString FormatosRastreabilidade()
{
    return QStringLiteral("WITH FORMATOS_RASTREABILIDADE AS MATERIALIZED (SELECT EF.CODIGO_EMPRESA, "
                          "formato_rastreabilidade(EF.CODIGO_EMPRESA) FORMATO FROM KELDA_FIS.EMPRESA EF)");
}

// The label's sources: product, stock location, company, address, room, sales order and destination, the
// production order's item and line, the traceability formats FR (of the line's company) and FE (of the stock
// location's), the latest block operation H (joined by `historico`) with its sector HS and motive HM, the
// receipt, the return lot and the deboning that consumed it; without `historico` the caller joins H itself.
QStringList JuncoesEtiqueta(const QString& historico)
{
    QStringList juncoes{
        QStringLiteral(
            "          JOIN KELDA_VEN.PRODUTO PR ON LE.SEQUENCIAL_PRODUTO = PR.SEQUENCIAL_PRODUTO"),
        QStringLiteral(
            "          JOIN KELDA_MAT.ALMOXARIFADO AL ON LE.CODIGO_ALMOXARIFADO = AL.CODIGO_ALMOXARIFADO"),
        QStringLiteral("          LEFT JOIN KELDA_FIS.EMPRESA E ON AL.CODIGO_EMPRESA = E.CODIGO_EMPRESA"),
        QStringLiteral("          LEFT JOIN KELDA_MAT.ENDERECO_ALMOXARIFADO EA ON "
                       "LE.ID_ENDERECO_ALMOXARIFADO = EA.ID_ENDERECO_ALMOXARIFADO"),
        QStringLiteral("          LEFT JOIN KELDA_MAT.CAMARA CA ON LE.ID_CAMARA = CA.ID_CAMARA"),
        QStringLiteral(
            "          LEFT JOIN KELDA_VEN.ORDEM_VENDA OV ON LE.ID_ORDEM_VENDA = OV.ID_ORDEM_VENDA"),
        QStringLiteral(
            "          LEFT JOIN KELDA_PEC.DESTINO_ABATE DA ON OV.ID_DESTINO_ABATE = DA.ID_DESTINO_ABATE"),
        QStringLiteral("          LEFT JOIN KELDA_PCP.ITEM_TABELA_PCP IT ON LE.SEQUENCIAL_PRODUTO = "
                       "IT.SEQUENCIAL_PRODUTO"),
        QStringLiteral(
            "                                               AND LE.ID_TABELA_PCP = IT.ID_TABELA_PCP"),
        QStringLiteral(
            "          LEFT JOIN KELDA_PCP.LINHA_PRODUCAO LP ON LE.ID_LINHA_PRODUCAO = LP.ID_LINHA_PRODUCAO"),
        QStringLiteral("          LEFT JOIN FORMATOS_RASTREABILIDADE FR ON FR.CODIGO_EMPRESA = "
                       "COALESCE(LP.CODIGO_EMPRESA, AL.CODIGO_EMPRESA)"),
        QStringLiteral("          LEFT JOIN FORMATOS_RASTREABILIDADE FE ON FE.CODIGO_EMPRESA = "
                       "COALESCE(E.CODIGO_EMPRESA, AL.CODIGO_EMPRESA)"),
        historico,
        QStringLiteral("          LEFT JOIN KELDA_PCP.SETOR_INDUSTRIA HS ON H.ID_SETOR_INDUSTRIA = "
                       "HS.ID_SETOR_INDUSTRIA"),
        QStringLiteral("          LEFT JOIN KELDA_PCP.MOTIVO_BLOQUEIO HM ON H.ID_MOTIVO_BLOQUEIO = "
                       "HM.ID_MOTIVO_BLOQUEIO"),
        QStringLiteral("          LEFT JOIN KELDA_VEN.ITEM_RECEPCAO_PRODUTO IP ON "
                       "LE.ID_ITEM_RECEPCAO_PRODUTO = IP.ID_ITEM_RECEPCAO_PRODUTO"),
        QStringLiteral("          LEFT JOIN KELDA_VEN.ITEM_LOTE_DEVOLUCAO ID ON LE.ID_ITEM_LOTE_DEVOLUCAO = "
                       "ID.ID_ITEM_LOTE_DEVOLUCAO"),
        QStringLiteral(
            "          LEFT JOIN KELDA_VEN.LOTE_DEVOLUCAO LD ON ID.ID_LOTE_DEVOLUCAO = LD.ID_LOTE_DEVOLUCAO"),
        QStringLiteral(
            "          LEFT JOIN KELDA_PEC.PESAGEM_DESOSSA PD ON LE.ID_LOTE_ENTRADA = PD.ID_LOTE_ENTRADA"),
    };
    juncoes.removeAll(QString());
    return juncoes;
}

} // namespace

QStringList ConsultaEtiquetasSQL()
{
    QStringList sql{
        FormatosRastreabilidade(),
        QStringLiteral("SELECT TMP.*"),
        QStringLiteral("  FROM (SELECT CAST(:selecionar AS INTEGER) SELECIONADO,"),
    };
    sql << ColunasEtiqueta(
        QStringLiteral("COALESCE(LE.CODIGO_SIF, LP.SIF, E.SIF)"),
        QStringLiteral("CASE WHEN COALESCE(LE.BLOQUEADO, 0) = 1 THEN H.NUMERO_DOCUMENTO END"));
    sql.last() += QLatin1Char(',');
    sql << QStringList{
        QStringLiteral("               LE.ID_RECEPCAO_ORIGEM,"),
        QStringLiteral("               LE.ID_RASTREIO_ORIGEM,"),
        QStringLiteral("               IR.DOCUMENTO DOCUMENTO_ORIGEM,"),
        QStringLiteral("               IR.LOTE LOTE_ORIGEM,"),
        QStringLiteral("               IR.SIF SIF_ORIGEM"),
        QStringLiteral("          FROM KELDA_PCP.LOTE_ENTRADA LE"),
    };
    sql << JuncoesEtiqueta(QStringLiteral("          LEFT JOIN KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA H ON "
                                          "H.ID_HIST_BLOQUEIO_LOTE_ENTRADA = ") +
                           UltimoHistorico());
    sql << QStringList{
        QStringLiteral("          LEFT JOIN KELDA_PCP.RECEPCAO_ITEM_RASTREADO IR ON LE.ID_RASTREIO_ORIGEM = "
                       "IR.ID_RECEPCAO_ITEM_RASTREADO"),
        // Labels held through a customer return are listed on the returns tab only.
        QStringLiteral("         WHERE NOT (CAST(:ATIVA_BLOQUEIO_DEVOLUCAO AS INTEGER) = 1 AND EXISTS ("),
        QStringLiteral("                 SELECT 1"),
        QStringLiteral("                   FROM KELDA_PCP.BLOQUEIO_LOTE_ENTRADA BL"),
        QStringLiteral("                   JOIN KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA HB ON "
                       "HB.ID_BLOQUEIO_LOTE_ENTRADA = BL.ID_BLOQUEIO_LOTE_ENTRADA"),
        QStringLiteral("                  WHERE HB.BLOQUEADO = 1"),
        QStringLiteral(
            "                    AND HB.ID_HIST_BLOQUEIO_LOTE_ENTRADA = H.ID_HIST_BLOQUEIO_LOTE_ENTRADA"),
        QStringLiteral("                    AND BL.ID_BLOQUEIO_LOTE_ENTRADA = H.ID_BLOQUEIO_LOTE_ENTRADA"),
        QStringLiteral(
            "                    AND BL.ID_BOLETIM_OCORRENCIA_DEV = LD.ID_BOLETIM_OCORRENCIA_DEV))"),
        QStringLiteral("           AND (COALESCE(LE.BLOQUEADO, 0) = CAST(:BLOQUEADO AS INTEGER) OR "
                       "CAST(:BLOQUEADO AS INTEGER) = 2)"),
        // Only labels of the companies the user may work with, whatever company the filter names.
        QStringLiteral("          ") + PermissaoEmpresa::Condicao(QStringLiteral("AL.CODIGO_EMPRESA")),
        QStringLiteral(
            "           /*P_EMPRESA(I)*/ AND AL.CODIGO_EMPRESA = :CODIGO_EMPRESA /*P_EMPRESA(F)*/"),
        QStringLiteral("           /*P_ALMOXARIFADO(I)*/ AND LE.CODIGO_ALMOXARIFADO = :CODIGO_ALMOXARIFADO "
                       "/*P_ALMOXARIFADO(F)*/"),
        QStringLiteral("           /*P_LINHA_PRODUCAO(I)*/ AND LE.ID_LINHA_PRODUCAO = :ID_LINHA_PRODUCAO "
                       "/*P_LINHA_PRODUCAO(F)*/"),
        QStringLiteral("           /*P_SEM_LINHA_PRODUCAO(I)*/ AND LE.ID_LINHA_PRODUCAO IS NULL "
                       "/*P_SEM_LINHA_PRODUCAO(F)*/"),
        QStringLiteral("           /*P_DATA_BLOQUEIO(I)*/ AND (H.DATA_OPERACAO BETWEEN :DATA_BLOQUEIO_INI "
                       "AND soma_dias(:DATA_BLOQUEIO_FIM, 0.99999))AND(COALESCE(LE.BLOQUEADO, 0) = 1) "
                       "/*P_DATA_BLOQUEIO(F)*/"),
        QStringLiteral("           /*P_DATA_PRODUCAO(I)*/ AND LE.DATA_PRODUCAO BETWEEN :DATA_PRODUCAO_INI "
                       "AND :DATA_PRODUCAO_FIM /*P_DATA_PRODUCAO(F)*/"),
        QStringLiteral("           /*P_DATA_ABATE(I)*/ AND LE.DATA_ABATE BETWEEN :DATA_ABATE_INI AND "
                       ":DATA_ABATE_FIM /*P_DATA_ABATE(F)*/"),
        QStringLiteral("           /*P_CAMARA(I)*/ AND LE.ID_CAMARA = :ID_CAMARA /*P_CAMARA(F)*/"),
        QStringLiteral("           /*P_ENDERECO(I)*/ AND LE.ID_ENDERECO_ALMOXARIFADO = "
                       ":ID_ENDERECO_ALMOXARIFADO /*P_ENDERECO(F)*/"),
        QStringLiteral("           /*P_PALLET(I)*/ AND LE.ID_PALLET = :ID_PALLET /*P_PALLET(F)*/"),
        QStringLiteral("           /*P_ORDEM_PRODUCAO(I)*/ AND LE.ID_TABELA_PCP = :ID_TABELA_PCP "
                       "/*P_ORDEM_PRODUCAO(F)*/"),
        QStringLiteral(
            "           /*P_ORDEM_VENDA(I)*/ AND LE.ID_ORDEM_VENDA = :ID_ORDEM_VENDA /*P_ORDEM_VENDA(F)*/"),
        QStringLiteral(
            "           /*P_DESTINO(I)*/ AND DA.ID_DESTINO_ABATE = :ID_DESTINO_ABATE /*P_DESTINO(F)*/"),
        QStringLiteral(
            "           /*P_PRODUTO(I)*/ AND PR.CODIGO_PRODUTO = :CODIGO_PRODUTO /*P_PRODUTO(F)*/"),
        QStringLiteral("           /*P_ETIQUETA(I)*/ AND LE.NUMERO_CAIXA = :NUMERO_CAIXA /*P_ETIQUETA(F)*/"),
        QStringLiteral("           /*P_RECEPCAO(I)*/ AND IP.ID_RECEPCAO_PRODUTO = :ID_RECEPCAO_PRODUTO "
                       "/*P_RECEPCAO(F)*/"),
        QStringLiteral("           /*P_BO(I)*/ AND LD.ID_BOLETIM_OCORRENCIA_DEV = :ID_BOLETIM_OCORRENCIA_DEV "
                       "/*P_BO(F)*/"),
        QStringLiteral("           /*P_ETIQUETAS_ATIVAS(I)*/ AND(( LE.EXPEDIDO = 0) AND(LE.CANCELADO = 0) "
                       "AND (PD.ID_PESAGEM_DESOSSA IS NULL)) /*P_ETIQUETAS_ATIVAS(F)*/"),
        QStringLiteral("           /*P_ORDEM_RECEBIMENTO(I)*/ AND LE.ID_RECEPCAO_ORIGEM = "
                       ":ID_RECEPCAO_ORIGEM /*P_ORDEM_RECEBIMENTO(F)*/"),
        QStringLiteral("           /*P_ID_RASTREIO_ORIGEM(I)*/ AND LE.ID_RASTREIO_ORIGEM = "
                       ":ID_RASTREIO_ORIGEM /*P_ID_RASTREIO_ORIGEM(F)*/"),
        QStringLiteral("           /*P_DOCUMENTO_ORIGEM(I)*/ AND IR.DOCUMENTO = :DOCUMENTO_ORIGEM "
                       "/*P_DOCUMENTO_ORIGEM(F)*/"),
        QStringLiteral("           /*P_LOTE_ORIGEM(I)*/ AND IR.LOTE = :LOTE_ORIGEM /*P_LOTE_ORIGEM(F)*/"),
        QStringLiteral("           /*P_SIF_ORIGEM(I)*/ AND IR.SIF = :SIF_ORIGEM /*P_SIF_ORIGEM(F)*/"),
        // After a write, only the labels it was handed (key list 11), to refresh their rows.
        QStringLiteral(
            "           /*P_LISTA_ATUALIZACAO(I)*/ AND LE.ID_LOTE_ENTRADA IN (SELECT CAST(CL.NUMERO "
            "AS BIGINT) FROM KELDA.CLAUSULA_IN CL WHERE CL.CHAVE = 11) /*P_LISTA_ATUALIZACAO(F)*/"),
        QStringLiteral("       ) TMP"),
        QStringLiteral(" WHERE 1 = 1"),
        QStringLiteral(" /*P_RASTREABILIDADE(I)*/ AND TMP.CODIGO_RASTREABILIDADE  = :RASTREABILIDADE "
                       "/*P_RASTREABILIDADE(F)*/"),
        QStringLiteral(" /*P_SIF(I)*/ AND TMP.SIF = :SIF /*P_SIF(F)*/"),
        // The unary plus keeps SQLite from reading the products in code order to spare the sort, which made
        // it walk the day's or the location's labels once per product.
        QStringLiteral(" ORDER BY +TMP.CODIGO_PRODUTO, TMP.DATA_PRODUCAO"),
    };
    return sql;
}

QStringList SecoesConsultaEtiquetas()
{
    return {QStringLiteral("P_DATA_BLOQUEIO"),
            QStringLiteral("P_DATA_PRODUCAO"),
            QStringLiteral("P_DATA_ABATE"),
            QStringLiteral("P_CAMARA"),
            QStringLiteral("P_ENDERECO"),
            QStringLiteral("P_PALLET"),
            QStringLiteral("P_ORDEM_PRODUCAO"),
            QStringLiteral("P_ORDEM_VENDA"),
            QStringLiteral("P_DESTINO"),
            QStringLiteral("P_RASTREABILIDADE"),
            QStringLiteral("P_SIF"),
            QStringLiteral("P_ETIQUETA"),
            QStringLiteral("P_PRODUTO"),
            QStringLiteral("P_RECEPCAO"),
            QStringLiteral("P_BO"),
            QStringLiteral("P_EMPRESA"),
            QStringLiteral("P_ALMOXARIFADO"),
            QStringLiteral("P_LINHA_PRODUCAO"),
            QStringLiteral("P_SEM_LINHA_PRODUCAO"),
            QStringLiteral("P_ETIQUETAS_ATIVAS"),
            QStringLiteral("P_ORDEM_RECEBIMENTO"),
            QStringLiteral("P_ID_RASTREIO_ORIGEM"),
            QStringLiteral("P_DOCUMENTO_ORIGEM"),
            QStringLiteral("P_LOTE_ORIGEM"),
            QStringLiteral("P_SIF_ORIGEM"),
            QStringLiteral("P_LISTA_ATUALIZACAO"),
            QStringLiteral("P_CONTA_NUMERO")};
}

QStringList ConsultaEtiquetasDoBloqueioSQL(bool somenteBloqueadas)
{
    QStringList sql{FormatosRastreabilidade()};
    // The return's labels are ticked in the dialog before a partial release.
    sql << (somenteBloqueadas ? QStringLiteral("SELECT CAST(0 AS INTEGER) SELECIONADO,")
                              : QStringLiteral("SELECT"));
    sql << ColunasEtiqueta(QStringLiteral("COALESCE(LP.SIF, E.SIF)"), QStringLiteral("H.NUMERO_DOCUMENTO"));
    sql << QStringLiteral("  FROM KELDA_PCP.LOTE_ENTRADA LE");
    // The record's labels are those whose latest block operation is one of its rows. Joined first, so that
    // the server starts from the record's history rows: a planner that keeps the written order of many
    // joins would otherwise read every label of the plant before it comes to them.
    sql << QStringLiteral(
        "  JOIN KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA H ON LE.ID_LOTE_ENTRADA = H.ID_LOTE_ENTRADA");
    sql << JuncoesEtiqueta({});
    sql << QStringLiteral(" WHERE H.ID_BLOQUEIO_LOTE_ENTRADA = :ID_BLOQUEIO_LOTE_ENTRADA");
    sql << QStringLiteral("   AND H.ID_HIST_BLOQUEIO_LOTE_ENTRADA = ") + UltimoHistorico();
    sql << QStringLiteral("  ") + PermissaoEmpresa::Condicao(QStringLiteral("AL.CODIGO_EMPRESA"));
    if (somenteBloqueadas) sql << QStringLiteral("   AND COALESCE(LE.BLOQUEADO, 0) = 1");
    sql << QStringLiteral(" ORDER BY PR.CODIGO_PRODUTO, LE.DATA_PRODUCAO, LE.ID_LOTE_ENTRADA");
    return sql;
}
