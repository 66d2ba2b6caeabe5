#pragma once

// The limit of the labels search: the rows and columns the screen's search returns, read by a plain
// statement over the base tables with the plant's indexes, written by hand for each engine: no plant
// routine, no view, no window. The traceability code is computed inline from the company's format setting
// (joined), the latest history row is found through IX_HIST_BLOQ_LE_LOTE (a lateral LIMIT 1 on
// PostgreSQL, a correlated key look-up on SQLite), and the count of labels sharing a number is an index
// look-up of the number per row (IX_LOTE_ENTRADA_NUMERO_CAIXA) with the search's own filters, instead of a
// window over the result; a count grouped by number and joined reads the location twice and took longer on
// both engines. The count does not leave out the labels a customer return holds, which the search leaves
// to the returns tab: it differs from the window only where such a label shares a number.
#include <QDate>
#include <QString>

namespace bench {

struct LimitSearch
{
    bool postgres = false;
    qint64 empresa = 0;
    qint64 almoxarifado = 0;
    QDate day;                     // a one-day production range when valid
    bool activeOnly = false;       // "Etiquetas Ativas": neither shipped, cancelled nor consumed
    bool returnsElsewhere = false; // the company blocks by customer return: labels it holds go to that tab
};

inline QString limitStatement(const LimitSearch& s)
{
    const bool pg = s.postgres;
    // The company's traceability format: its own setting, else the plant's, else SIF-DDMMAA.
    auto format = [](const QString& alias) {
        return QStringLiteral("COALESCE(%1.VALOR, FD.VALOR, 'SIF-DDMMAA')").arg(alias);
    };
    // A SIF of text as the routine reads it: its number, in four digits at least.
    auto sif4 = [pg](const QString& text) {
        const QString n =
            QStringLiteral("CAST(CAST(NULLIF(TRIM(%1), '') AS INTEGER) AS VARCHAR(20))").arg(text);
        return pg ? QStringLiteral("LPAD(%1, 4, '0')").arg(n)
                  : QStringLiteral("SUBSTR(SUBSTR('0000', 1, 4 - MIN(LENGTH(%1), 4)) || %1, 1, 4)").arg(n);
    };
    // A date as DDMMYY and as year and day of the year.
    auto ddmmyy = [pg](const QString& d) {
        return pg ? QStringLiteral("TO_CHAR(%1, 'DDMMYY')").arg(d)
                  : QStringLiteral("(SUBSTR(%1, 9, 2) || SUBSTR(%1, 6, 2) || SUBSTR(%1, 3, 2))").arg(d);
    };
    auto yyyyddd = [pg](const QString& d) {
        return pg ? QStringLiteral("TO_CHAR(%1, 'YYYYDDD')").arg(d)
                  : QStringLiteral("STRFTIME('%Y%j', %1)").arg(d);
    };
    const QString day = QStringLiteral("COALESCE(LE.DATA_ABATE, LE.DATA_PRODUCAO)");
    const QString lineSif = QStringLiteral("COALESCE(LP.SIF, E.SIF)");
    const QString formatted =
        QStringLiteral(
            "CASE WHEN %1 IS NULL OR %2 IS NULL THEN NULL WHEN %3 = 'SIF-AAAAJJJ' THEN %1 || '-' || %4 "
            "ELSE %1 || '-' || %5 END")
            .arg(sif4(lineSif), day, format(QStringLiteral("FL")), yyyyddd(day), ddmmyy(day));

    // A stored code ("SIF-DDMMYY" or "SIF-YYYYDDD") rewritten in the company's format; any other text as it
    // is. Unlike the routine, an impossible date (31 February) is not told apart here: the plant's stored
    // codes hold real dates.
    const QString t = QStringLiteral("TRIM(IT.RASTREABILIDADE)");
    const QString dash = QStringLiteral("INSTR(%1, '-')").arg(t);
    const QString head = pg ? QStringLiteral("SPLIT_PART(%1, '-', 1)").arg(t)
                            : QStringLiteral("SUBSTR(%1, 1, %2 - 1)").arg(t, dash);
    const QString tail = pg ? QStringLiteral("SPLIT_PART(%1, '-', 2)").arg(t)
                            : QStringLiteral("SUBSTR(%1, %2 + 1)").arg(t, dash);
    const QString shape =
        pg ? QStringLiteral(
                 "CASE WHEN %1 ~ '^[0-9]{1,6}-[0-9]{6}$' THEN 6 WHEN %1 ~ '^[0-9]{1,6}-[0-9]{7}$' THEN 7 "
                 "ELSE 0 END")
                 .arg(t)
           : QStringLiteral(
                 "CASE WHEN %1 BETWEEN 2 AND 7 AND %2 NOT GLOB '*[^0-9]*' AND %3 NOT GLOB '*[^0-9]*' "
                 "AND LENGTH(%3) IN (6, 7) THEN LENGTH(%3) ELSE 0 END")
                 .arg(dash, head, tail);
    // The stored date, from either layout, as the engine's date.
    const QString fromDdmmyy =
        pg ? QStringLiteral("TO_DATE(%1, 'DDMMYY')").arg(tail)
           : QStringLiteral("(CASE WHEN CAST(SUBSTR(%1, 5, 2) AS INTEGER) < 70 THEN '20' ELSE '19' END || "
                            "SUBSTR(%1, 5, 2) || '-' || SUBSTR(%1, 3, 2) || '-' || SUBSTR(%1, 1, 2))")
                 .arg(tail);
    const QString fromYyyyddd =
        pg ? QStringLiteral("TO_DATE(%1, 'YYYYDDD')").arg(tail)
           : QStringLiteral(
                 "DATE(SUBSTR(%1, 1, 4) || '-01-01', '+' || (CAST(SUBSTR(%1, 5, 3) AS INTEGER) - 1) || "
                 "' days')")
                 .arg(tail);
    // A code in the company's own layout keeps its digits (the SIF padded); the other layout is read as a
    // date and written again.
    const QString companyFormat = format(QStringLiteral("FA"));
    const QString reformatted =
        QStringLiteral("CASE WHEN (%1) = 0 THEN IT.RASTREABILIDADE "
                       "WHEN (%2 = 'SIF-AAAAJJJ') = ((%1) = 7) THEN %3 || '-' || %4 "
                       "WHEN %2 = 'SIF-AAAAJJJ' THEN %3 || '-' || %5 "
                       "ELSE %3 || '-' || %6 END")
            .arg(shape, companyFormat, sif4(head), tail, yyyyddd(fromDdmmyy),
                 pg ? ddmmyy(fromYyyyddd)
                    : QStringLiteral("STRFTIME('%d%m', %1) || SUBSTR(STRFTIME('%Y', %1), 3, 2)")
                          .arg(fromYyyyddd));

    const QString blocked = QStringLiteral("COALESCE(LE.BLOQUEADO, 0)");
    // Filters of the search, on the label being listed and (for the count of its number) on another one.
    auto filters = [&](const QString& a) {
        QString f = QStringLiteral("%1.CODIGO_ALMOXARIFADO = %2").arg(a).arg(s.almoxarifado);
        if (s.day.isValid())
            f += QStringLiteral(" AND %1.DATA_PRODUCAO >= '%2' AND %1.DATA_PRODUCAO < '%3'")
                     .arg(a, s.day.toString(Qt::ISODate), s.day.addDays(1).toString(Qt::ISODate));
        if (s.activeOnly)
            f += QStringLiteral(" AND %1.EXPEDIDO = 0 AND %1.CANCELADO = 0 AND NOT EXISTS (SELECT 1 FROM "
                                "KELDA_PEC.PESAGEM_DESOSSA P2 WHERE P2.ID_LOTE_ENTRADA = %1.ID_LOTE_ENTRADA)")
                     .arg(a);
        return f;
    };
    const QString latest =
        pg ? QStringLiteral(
                 "LEFT JOIN LATERAL (SELECT H2.* FROM KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA H2 "
                 "WHERE H2.ID_LOTE_ENTRADA = LE.ID_LOTE_ENTRADA "
                 "ORDER BY H2.DATA_OPERACAO DESC, H2.ID_HIST_BLOQUEIO_LOTE_ENTRADA DESC LIMIT 1) H ON TRUE")
           : QStringLiteral(
                 "LEFT JOIN KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA H ON H.ID_HIST_BLOQUEIO_LOTE_ENTRADA = "
                 "(SELECT H2.ID_HIST_BLOQUEIO_LOTE_ENTRADA FROM KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA H2 "
                 "WHERE H2.ID_LOTE_ENTRADA = LE.ID_LOTE_ENTRADA "
                 "ORDER BY H2.DATA_OPERACAO DESC, H2.ID_HIST_BLOQUEIO_LOTE_ENTRADA DESC LIMIT 1)");
    auto whenBlocked = [&](const QString& v) {
        return QStringLiteral("CASE WHEN %1 = 1 THEN %2 END").arg(blocked, v);
    };
    QString sql =
        QStringLiteral(
            "SELECT CAST(0 AS INTEGER) SELECIONADO, LE.ID_LOTE_ENTRADA, PR.CODIGO_PRODUTO, PR.DESCRICAO "
            "DESCRICAO_PRODUTO, "
            "LE.NUMERO_CAIXA, EA.DESCRICAO DESCRICAO_ENDERECO, CA.DESCRICAO DESCRICAO_CAMARA, LE.ID_PALLET, "
            "LE.ID_TABELA_PCP, LE.ID_ORDEM_VENDA, COALESCE(DA.SIGLA, 'MI') MERCADO_DESTINO, "
            "LE.DATA_PRODUCAO, "
            "CASE WHEN %1 = 0 AND LE.EXPEDIDO = 0 AND LE.CANCELADO = 0 AND LE.ID_ITEM_RECEPCAO_PRODUTO IS "
            "NULL "
            "AND LE.ID_ITEM_LOTE_DEVOLUCAO IS NULL THEN 'Produzida' "
            "WHEN %1 = 0 AND LE.EXPEDIDO = 0 AND LE.CANCELADO = 0 AND LE.ID_ITEM_RECEPCAO_PRODUTO IS NOT "
            "NULL "
            "THEN 'Recepcionada' "
            "WHEN %1 = 0 AND LE.EXPEDIDO = 1 AND LE.ID_ITEM_PEDIDO_LOTE IS NOT NULL AND "
            "COALESCE(LE.LIBERADO_SAIDA, "
            "0) = 0 THEN 'Expedida' "
            "WHEN %1 = 0 AND LE.EXPEDIDO = 1 AND LE.ID_ITEM_PEDIDO_LOTE IS NOT NULL AND "
            "COALESCE(LE.LIBERADO_SAIDA, "
            "0) = 1 THEN 'Vendida' "
            "WHEN %1 = 0 AND LE.EXPEDIDO = 0 AND LE.CANCELADO = 0 AND LE.ID_ITEM_LOTE_DEVOLUCAO IS NOT NULL "
            "THEN "
            "'Devolvida' "
            "WHEN %1 = 0 AND LE.CANCELADO = 1 AND PD.ID_PESAGEM_DESOSSA IS NOT NULL THEN 'Consumida "
            "Produção' "
            "WHEN %1 = 0 AND LE.CANCELADO = 1 THEN 'Cancelada' "
            "WHEN %1 = 0 AND LE.ID_ITEM_RECEPCAO_PRODUTO IS NOT NULL THEN 'Requisitada' "
            "WHEN %1 = 1 THEN 'Bloqueada' END STATUS, "
            "LE.DATA_ABATE, ")
            .arg(blocked);
    sql += QStringLiteral(
               "SUBSTR(CASE WHEN COALESCE(TRIM(IT.RASTREABILIDADE), '') = '' THEN %1 ELSE %2 END, 1, 20) "
               "CODIGO_RASTREABILIDADE, ")
               .arg(formatted, reformatted);
    sql +=
        QStringLiteral("COALESCE(LE.CODIGO_SIF, LP.SIF, E.SIF) SIF, %1 DATA_BLOQUEIO, %2 USUARIO_BLOQUEIO, "
                       "%3 DESCRICAO_SETOR_INDUSTRIA, %4 DESCRICAO_MOTIVO_BLOQUEIO, ")
            .arg(whenBlocked(QStringLiteral("H.DATA_OPERACAO")), whenBlocked(QStringLiteral("H.USUARIO")),
                 whenBlocked(QStringLiteral("HS.DESCRICAO")), whenBlocked(QStringLiteral("HM.DESCRICAO")));
    sql +=
        QStringLiteral(
            "IP.ID_RECEPCAO_PRODUTO, LD.ID_BOLETIM_OCORRENCIA_DEV, LE.ID_LINHA_PRODUCAO, "
            "CASE WHEN LE.ID_LINHA_PRODUCAO IS NULL THEN 'SEM LINHA DE PRODUÇÃO' "
            "ELSE CAST(LE.ID_LINHA_PRODUCAO AS VARCHAR(20)) || ' - ' || LP.DESCRICAO END DS_LINHA_PRODUCAO, "
            "(SELECT COUNT(*) FROM KELDA_PCP.LOTE_ENTRADA L2 WHERE L2.NUMERO_CAIXA = LE.NUMERO_CAIXA AND %3) "
            "QUANTIDADE_ETIQUETA, "
            "LE.PESO, %1 SITUACAO_BLOQUEIO, H.ID_HIST_BLOQUEIO_LOTE_ENTRADA, H.ID_BLOQUEIO_LOTE_ENTRADA, "
            "%2 NUMERO_DOCUMENTO, H.OBSERVACAO_PARECER, LE.ID_RECEPCAO_ORIGEM, LE.ID_RASTREIO_ORIGEM, "
            "IR.DOCUMENTO DOCUMENTO_ORIGEM, IR.LOTE LOTE_ORIGEM, IR.SIF SIF_ORIGEM ")
            .arg(blocked, whenBlocked(QStringLiteral("H.NUMERO_DOCUMENTO")), filters(QStringLiteral("L2")));
    sql += QStringLiteral(
               "FROM KELDA_PCP.LOTE_ENTRADA LE "
               "JOIN KELDA_VEN.PRODUTO PR ON LE.SEQUENCIAL_PRODUTO = PR.SEQUENCIAL_PRODUTO "
               "JOIN KELDA_MAT.ALMOXARIFADO AL ON LE.CODIGO_ALMOXARIFADO = AL.CODIGO_ALMOXARIFADO "
               "LEFT JOIN KELDA_FIS.EMPRESA E ON AL.CODIGO_EMPRESA = E.CODIGO_EMPRESA "
               "LEFT JOIN KELDA_MAT.ENDERECO_ALMOXARIFADO EA ON LE.ID_ENDERECO_ALMOXARIFADO = "
               "EA.ID_ENDERECO_ALMOXARIFADO "
               "LEFT JOIN KELDA_MAT.CAMARA CA ON LE.ID_CAMARA = CA.ID_CAMARA "
               "LEFT JOIN KELDA_VEN.ORDEM_VENDA OV ON LE.ID_ORDEM_VENDA = OV.ID_ORDEM_VENDA "
               "LEFT JOIN KELDA_PEC.DESTINO_ABATE DA ON OV.ID_DESTINO_ABATE = DA.ID_DESTINO_ABATE "
               "LEFT JOIN KELDA_PCP.ITEM_TABELA_PCP IT ON LE.SEQUENCIAL_PRODUTO = IT.SEQUENCIAL_PRODUTO "
               "AND LE.ID_TABELA_PCP = IT.ID_TABELA_PCP "
               "LEFT JOIN KELDA_PCP.LINHA_PRODUCAO LP ON LE.ID_LINHA_PRODUCAO = LP.ID_LINHA_PRODUCAO "
               "LEFT JOIN KELDA.PARAMETRO_PLANTA FL ON FL.NOME = 'FORMATO_RASTREABILIDADE.' || "
               "CAST(COALESCE(LP.CODIGO_EMPRESA, AL.CODIGO_EMPRESA) AS VARCHAR(20)) "
               "LEFT JOIN KELDA.PARAMETRO_PLANTA FA ON FA.NOME = 'FORMATO_RASTREABILIDADE.' || "
               "CAST(AL.CODIGO_EMPRESA AS VARCHAR(20)) "
               "LEFT JOIN KELDA.PARAMETRO_PLANTA FD ON FD.NOME = 'FORMATO_RASTREABILIDADE' "
               "%1 "
               "LEFT JOIN KELDA_PCP.SETOR_INDUSTRIA HS ON H.ID_SETOR_INDUSTRIA = HS.ID_SETOR_INDUSTRIA "
               "LEFT JOIN KELDA_PCP.MOTIVO_BLOQUEIO HM ON H.ID_MOTIVO_BLOQUEIO = HM.ID_MOTIVO_BLOQUEIO "
               "LEFT JOIN KELDA_VEN.ITEM_RECEPCAO_PRODUTO IP ON LE.ID_ITEM_RECEPCAO_PRODUTO = "
               "IP.ID_ITEM_RECEPCAO_PRODUTO "
               "LEFT JOIN KELDA_VEN.ITEM_LOTE_DEVOLUCAO ID ON LE.ID_ITEM_LOTE_DEVOLUCAO = "
               "ID.ID_ITEM_LOTE_DEVOLUCAO "
               "LEFT JOIN KELDA_VEN.LOTE_DEVOLUCAO LD ON ID.ID_LOTE_DEVOLUCAO = LD.ID_LOTE_DEVOLUCAO "
               "LEFT JOIN KELDA_PEC.PESAGEM_DESOSSA PD ON LE.ID_LOTE_ENTRADA = PD.ID_LOTE_ENTRADA "
               "LEFT JOIN KELDA_PCP.RECEPCAO_ITEM_RASTREADO IR ON LE.ID_RASTREIO_ORIGEM = "
               "IR.ID_RECEPCAO_ITEM_RASTREADO ")
               .arg(latest);
    // The company's permission is the operator's for the whole search: checked once, not per row.
    sql += QStringLiteral("WHERE AL.CODIGO_EMPRESA = %1 AND %2")
               .arg(s.empresa)
               .arg(filters(QStringLiteral("LE")));
    if (s.activeOnly) sql += QStringLiteral(" AND PD.ID_PESAGEM_DESOSSA IS NULL");
    if (s.returnsElsewhere)
        sql += QStringLiteral(
            " AND NOT EXISTS (SELECT 1 FROM KELDA_PCP.BLOQUEIO_LOTE_ENTRADA BL "
            "WHERE BL.ID_BLOQUEIO_LOTE_ENTRADA = H.ID_BLOQUEIO_LOTE_ENTRADA AND H.BLOQUEADO = 1 "
            "AND BL.ID_BOLETIM_OCORRENCIA_DEV = LD.ID_BOLETIM_OCORRENCIA_DEV)");
    sql += QStringLiteral(" ORDER BY PR.CODIGO_PRODUTO, LE.DATA_PRODUCAO");
    return sql;
}

} // namespace bench
