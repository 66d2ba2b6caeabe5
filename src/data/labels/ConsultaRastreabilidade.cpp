#include <data/labels/ConsultaRastreabilidade.h>

#include <platform/db/Query.h>

namespace {

QStringList Linhas(std::initializer_list<const char*> linhas)
{
    QStringList l;
    for (const char* t : linhas)
        l << QString::fromLatin1(t);
    return l;
}

// The given day, as a half-open range over a column that may carry a time: the parameter carries the
// label's time, and an index on the column still serves.
QString NoDiaDe(const char* coluna, const char* dia)
{
    return QStringLiteral("%1 >= TRUNC_DATA(%2) AND %1 < SOMA_DIAS(TRUNC_DATA(%2), 1)")
        .arg(QString::fromLatin1(coluna), QString::fromLatin1(dia));
}

// The origin text of slaughter lot LA: never null, so that the lot's weights still group under it.
const char* const kProcedenciaLote =
    "COALESCE(PROPRIEDADE_RURAL_LOTE_CIDADE(LA.ID_LOTE_ABATE), '') PROCEDENCIA,";

} // namespace

QStringList ConsultaLoteEntradaDetalheSQL()
{
    QStringList sql = Linhas({
        "SELECT TMP.DATA_ABATE, TMP.LOTE_RECEPCAO, TMP.PROCEDENCIA, TMP.PESO",
        "  FROM (",
        // quarto recebido de terceiro: the quarters the label's production order deboned, by the
        // reception that brought them in. A blank SIF is no SIF.
        "        SELECT A.DATA_ABATE, A.LOTE_RECEPCAO, A.PROCEDENCIA, SUM(A.PESO) PESO",
        "          FROM (SELECT TRUNC_DATA(LQ.DATA_ABATE) DATA_ABATE,",
        "                       R.ID_RECEPCAO_PRODUTO LOTE_RECEPCAO,",
        "                       COALESCE(CAST(E.CODIGO_ENTIDADE AS VARCHAR(20)), '') || ' - ' || "
        "COALESCE(E.NOME, '')",
        "                       || COALESCE(' - SIF: ' || NULLIF(TRIM(RIR.SIF), ''), '') PROCEDENCIA,",
        "                       PD.PESO",
        "                  FROM KELDA_PCP.LOTE_ENTRADA L",
        "                  JOIN KELDA_PCP.TABELA_PCP T ON T.ID_TABELA_PCP = L.ID_TABELA_PCP",
        "                  JOIN KELDA_PCP.ORDEM_PRODUCAO O ON O.ID_TABELA_PCP = T.ID_TABELA_PCP",
        "                  JOIN KELDA_PEC.PESAGEM_DESOSSA PD ON PD.ID_ORDEM_PRODUCAO = O.ID_ORDEM_PRODUCAO",
        "                  JOIN KELDA_PCP.LOTE_ENTRADA LQ ON LQ.ID_LOTE_ENTRADA = PD.ID_LOTE_ENTRADA",
        "                  JOIN KELDA_VEN.ITEM_RECEPCAO_PRODUTO IR ON IR.ID_ITEM_RECEPCAO_PRODUTO = "
        "LQ.ID_ITEM_RECEPCAO_PRODUTO",
        "                  JOIN KELDA_VEN.RECEPCAO_PRODUTO R ON R.ID_RECEPCAO_PRODUTO = "
        "IR.ID_RECEPCAO_PRODUTO",
        "                  JOIN KELDA_VEN.ENTIDADE E ON E.ID_ENTIDADE = R.ID_ENTIDADE",
        // The received quarter carries its origin trace itself.
        "                  LEFT JOIN KELDA_PCP.RECEPCAO_ITEM_RASTREADO RIR ON RIR.ID_RECEPCAO_ITEM_RASTREADO "
        "= "
        "LQ.ID_RASTREIO_ORIGEM",
        "                 WHERE L.ID_LOTE_ENTRADA = :id_lote_entrada) A",
        "         GROUP BY A.DATA_ABATE, A.LOTE_RECEPCAO, A.PROCEDENCIA",
        "        UNION ALL",
        "        SELECT B.DATA, B.SEQUENCIA, B.PROCEDENCIA, SUM(B.PESO) PESO",
        "          FROM (",
        // Carne com Osso: the label's own quarters. A quarter counts by its own weight; only a quarter
        // weighed on no scale of its own takes its share of the label's deboning weighings.
        "                SELECT LA.DATA, LA.SEQUENCIA,",
    });
    sql << QStringLiteral("                       ") + QString::fromLatin1(kProcedenciaLote);
    sql << Linhas({
        "                       COALESCE(Q.PESO,",
        "                                (SELECT SUM(PDL.PESO) FROM KELDA_PEC.PESAGEM_DESOSSA PDL",
        "                                  WHERE PDL.ID_LOTE_ENTRADA = L.ID_LOTE_ENTRADA) * 1.0",
        "                                / (SELECT COUNT(*) FROM KELDA_PCP.QUARTEIO QN",
        "                                    WHERE QN.ID_LOTE_ENTRADA = L.ID_LOTE_ENTRADA",
        "                                      AND QN.ID_TABELA_PCP = L.ID_TABELA_PCP)) PESO",
        "                  FROM KELDA_PCP.LOTE_ENTRADA L",
        "                  JOIN KELDA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO",
        "                  JOIN KELDA_PCP.QUARTEIO Q ON Q.ID_LOTE_ENTRADA = L.ID_LOTE_ENTRADA",
        "                                           AND Q.ID_TABELA_PCP = L.ID_TABELA_PCP",
        "                  JOIN KELDA_PEC.REGISTRO_ABATE R ON R.ID_REGISTRO_ABATE = Q.ID_REGISTRO_ABATE",
        "                  JOIN KELDA_PEC.LOTE_ABATE LA ON LA.ID_LOTE_ABATE = R.ID_LOTE_ABATE",
        "                 WHERE L.ID_LOTE_ENTRADA = :id_lote_entrada",
        "                   AND P.TIPO_CLASSIFICACAO = 'CCO'",
        "                UNION ALL",
        // Carne sem Osso: a box of deboned meat cannot tell which quarters went into it, so it shows the
        // quarters deboned by its company's production orders that printed boxes of no quarters of their
        // own on its day. Each production order once, however many boxes it printed; a weighing of a box
        // of two quarters is shared between them.
        "                SELECT LA.DATA, LA.SEQUENCIA,",
    });
    sql << QStringLiteral("                       ") + QString::fromLatin1(kProcedenciaLote);
    sql << Linhas({
        "                       COALESCE(PD.PESO * 1.0 / (SELECT COUNT(*) FROM KELDA_PCP.QUARTEIO QN",
        "                                                  WHERE QN.ID_LOTE_ENTRADA = PD.ID_LOTE_ENTRADA),",
        "                                Q.PESO) PESO",
        "                  FROM KELDA_PCP.TABELA_PCP T",
        "                  JOIN KELDA_PCP.ORDEM_PRODUCAO O ON O.ID_TABELA_PCP = T.ID_TABELA_PCP",
        "                  JOIN KELDA_PEC.PESAGEM_DESOSSA PD ON PD.ID_ORDEM_PRODUCAO = O.ID_ORDEM_PRODUCAO",
        "                  JOIN KELDA_PCP.QUARTEIO Q ON Q.ID_LOTE_ENTRADA = PD.ID_LOTE_ENTRADA",
        "                  JOIN KELDA_PEC.REGISTRO_ABATE R ON R.ID_REGISTRO_ABATE = Q.ID_REGISTRO_ABATE",
        "                  JOIN KELDA_PEC.LOTE_ABATE LA ON LA.ID_LOTE_ABATE = R.ID_LOTE_ABATE",
        "                 WHERE T.ID_TABELA_PCP IN (",
        "                        SELECT LD.ID_TABELA_PCP",
        "                          FROM KELDA_PCP.LOTE_ENTRADA LD",
    });
    sql << QStringLiteral("                         WHERE ") + NoDiaDe("LD.DATA_IMPRESSA", ":data_abate");
    sql << Linhas({
        "                           AND NOT EXISTS (SELECT 1 FROM KELDA_PCP.QUARTEIO QD",
        "                                            WHERE QD.ID_LOTE_ENTRADA = LD.ID_LOTE_ENTRADA))",
        // The label itself: boneless, of the same company.
        "                   AND EXISTS (SELECT 1",
        "                                 FROM KELDA_PCP.LOTE_ENTRADA L",
        "                                 JOIN KELDA_PCP.TABELA_PCP TL ON TL.ID_TABELA_PCP = L.ID_TABELA_PCP",
        "                                 JOIN KELDA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = "
        "L.SEQUENCIAL_PRODUTO",
        "                                WHERE L.ID_LOTE_ENTRADA = :id_lote_entrada",
        "                                  AND TL.CODIGO_EMPRESA = T.CODIGO_EMPRESA",
        "                                  AND COALESCE(P.TIPO_CLASSIFICACAO, ' ') NOT IN ('CCO', 'MIU')",
        "                                  AND NOT EXISTS (SELECT 1 FROM KELDA_PCP.QUARTEIO QL",
        "                                                   WHERE QL.ID_LOTE_ENTRADA = L.ID_LOTE_ENTRADA))",
        "                UNION ALL",
        // Miudos: the lots slaughtered on the production order's day for its company that had carcasses
        // weighed; each gives the label's own weight.
        "                SELECT LA.DATA, LA.SEQUENCIA,",
    });
    sql << QStringLiteral("                       ") + QString::fromLatin1(kProcedenciaLote);
    sql << Linhas({
        "                       L.PESO",
        "                  FROM KELDA_PCP.LOTE_ENTRADA L",
        "                  JOIN KELDA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO",
        "                  JOIN KELDA_PCP.TABELA_PCP T ON T.ID_TABELA_PCP = L.ID_TABELA_PCP",
    });
    sql << QStringLiteral("                  JOIN KELDA_PEC.LOTE_ABATE LA ON ") +
               NoDiaDe("LA.DATA", "T.DATA_PROGRAMACAO");
    sql << Linhas({
        "                  JOIN KELDA_PEC.ORDEM_COMPRA_GADO OC ON OC.ID_ORDEM_COMPRA_GADO = "
        "LA.ID_ORDEM_COMPRA_GADO",
        "                                                     AND OC.CODIGO_EMPRESA = T.CODIGO_EMPRESA",
        "                 WHERE L.ID_LOTE_ENTRADA = :id_lote_entrada",
        "                   AND P.TIPO_CLASSIFICACAO = 'MIU'",
        "                   AND EXISTS (SELECT 1 FROM KELDA_PEC.CARCACA_PESAGEM CP",
        "                                WHERE CP.ID_LOTE_ABATE = LA.ID_LOTE_ABATE)",
        "               ) B",
        "         GROUP BY B.DATA, B.SEQUENCIA, B.PROCEDENCIA",
        "       ) TMP",
        " ORDER BY 1, 2, 3",
    });
    return sql;
}

QStringList ConsultaEnderecamentoSQL()
{
    return Linhas({
        "SELECT E.DATA DATA_ENTRADA,",
        "       E.DATA_SAIDA,",
        "       COALESCE(C.DESCRICAO, CE.DESCRICAO) DESCRICAO_CAMARA,",
        "       COALESCE(EA.DESCRICAO, EL.DESCRICAO) DESCRICAO_ENDERECO,",
        "       E.USUARIO",
        "  FROM KELDA_PCP.ENDERECAMENTO_CAIXA E",
        "  JOIN KELDA_PCP.LOTE_ENTRADA L ON L.ID_LOTE_ENTRADA = E.ID_LOTE_ENTRADA",
        // The stay's address, by the address id the stay records.
        "  LEFT JOIN KELDA_MAT.ENDERECO_ALMOXARIFADO EA ON EA.ID_ENDERECO_ALMOXARIFADO = "
        "E.ID_ENDERECO_ALMOXARIFADO",
        "  LEFT JOIN KELDA_MAT.CAMARA CE ON CE.ID_CAMARA = EA.ID_CAMARA",
        "  LEFT JOIN KELDA_MAT.CAMARA C ON C.ID_CAMARA = E.ID_CAMARA",
        "  LEFT JOIN KELDA_MAT.ENDERECO_ALMOXARIFADO EL ON EL.ID_ENDERECO_ALMOXARIFADO = "
        "L.ID_ENDERECO_ALMOXARIFADO",
        " WHERE E.ID_LOTE_ENTRADA = :id_lote_entrada",
        " ORDER BY E.DATA, E.ID_ENDERECAMENTO_CAIXA",
    });
}

void PreparaConsultaLoteEntradaDetalhe(platform::Query& query, qint64 idLoteEntrada,
                                       const QDateTime& dataAbate)
{
    if (query.sql().isEmpty()) query.setSql(ConsultaLoteEntradaDetalheSQL());
    query.paramByName(QStringLiteral("id_lote_entrada")).setInteger(idLoteEntrada);
    query.paramByName(QStringLiteral("data_abate")).setDateTime(dataAbate);
}

void PreparaConsultaEnderecamento(platform::Query& query, qint64 idLoteEntrada)
{
    if (query.sql().isEmpty()) query.setSql(ConsultaEnderecamentoSQL());
    query.paramByName(QStringLiteral("id_lote_entrada")).setInteger(idLoteEntrada);
}
