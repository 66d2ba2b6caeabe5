/*
 * Builds the SQL that looks up a label by its number and reads two pieces of barcode
 * configuration. ConsultaEtiquetaSQL joins two SELECT branches with UNION ALL, one over current
 * labels and one over reversed labels. Each branch is the shared column list, its own columns
 * padded with typed nulls, the shared joins and its own joins. The outer query adds the slaughter
 * destination's SIGLA and fixes the row order. LeiautePorComprimento and ImprimeCodigoFabrica each
 * open a query of their own on AliasBanco and turn its rows into a plain value.
 */
#include <data/labels/ConsultaEtiqueta.h>

#include <data/AliasBanco.h>
#include <data/PermissaoEmpresa.h>
#include <platform/db/Query.h>

namespace {

// "a - b" of two parts, empty when the first is missing; never null.
QString Par(const QString& codigo, const QString& descricao)
{
    // QString::arg with two arguments fills every %1 and %2, so the code column appears twice in
    // the CASE. Code 10 with a null description gives '10 - '.
    return QStringLiteral("CASE WHEN %1 IS NULL THEN '' ELSE CAST(%1 AS VARCHAR(40)) || ' - ' || "
                          "COALESCE(%2, '') END")
        .arg(codigo, descricao);
}

// The columns both branches read alike from label L and its joins.
QStringList ColunasComuns()
{
    // Every entry ends in a comma because branch columns follow. UNION ALL matches columns by
    // position, so this list must stay the same and sit in the same place in both branches.
    return {
        QStringLiteral("       L.NUMERO_CAIXA,"),
        QStringLiteral("       COALESCE(L.DATA_ABATE, L.DATA_PRODUCAO) DATA_PRODUCAO,"),
        QStringLiteral("       COALESCE(L.DATA_ETIQUETA, I.DATA_ETIQUETA) DATA_ETIQUETA,"),
        QStringLiteral("       ") + Par(QStringLiteral("PL.NUMERO_LOTE"), QStringLiteral("PL.DESCRICAO")) +
            QStringLiteral(" NUMERO_LOTE,"),
        QStringLiteral("       L.DATA_VALIDADE,"),
        QStringLiteral("       L.QUANTIDADE,"),
        QStringLiteral("       L.TARA_TOTAL,"),
        QStringLiteral("       SUBSTR(") +
            Par(QStringLiteral("P.CODIGO_PRODUTO"), QStringLiteral("P.DESCRICAO")) +
            QStringLiteral(", 1, 200) DESCRICAO,"),
        QStringLiteral("       L.PESO + COALESCE(L.TARA_TOTAL, 0) PESO_BRUTO,"),
        QStringLiteral("       L.PESO PESO_LIQUIDO,"),
        QStringLiteral("       CASE WHEN L.SEGUNDA_VIA = 1 THEN '2ª VIA' ELSE '' END SEGUNDA_VIA,"),
        QStringLiteral("       L.SEQUENCIAL_PRODUTO,"),
        QStringLiteral("       L.ID_PALLET,"),
        QStringLiteral("       L.USUARIO_CANCELAMENTO,"),
        QStringLiteral("       L.DATA_CANCELAMENTO,"),
        QStringLiteral("       L.ID_LOTE_ENTRADA,"),
        QStringLiteral("       L.CODIGO_SIF,"),
        QStringLiteral("       M.CODIGO_ALMOXARIFADO,"),
        QStringLiteral("       E.DESCRICAO ENDERECO,"),
        QStringLiteral("       C.DESCRICAO CAMARA,"),
        QStringLiteral("       R.DATA_RECEPCAO,"),
        QStringLiteral("       R.ID_RECEPCAO_PRODUTO,"),
        QStringLiteral("       R.NUMERO_NOTA_ENTRADA NOTA_RECEPCAO,"),
        QStringLiteral("       R.SERIE SERIE_RECEPCAO,"),
        QStringLiteral("       ") + Par(QStringLiteral("ENT.CODIGO_ENTIDADE"), QStringLiteral("ENT.NOME")) +
            QStringLiteral(" ENTIDADE_RECEPCAO,"),
        QStringLiteral("       CAST(NULL AS TIMESTAMP) DATA_FATURAMENTO,"),
        QStringLiteral("       CAST(NULL AS BIGINT) SEQUENCIAL_PEDIDO,"),
        QStringLiteral("       CAST(NULL AS BIGINT) NOTA_SAIDA,"),
        QStringLiteral("       CAST(NULL AS VARCHAR(100)) CLIENTE,"),
        QStringLiteral("       CASE PA.SITUACAO WHEN 'I' THEN 'INCOMPLETO' WHEN 'E' THEN 'ENCERRADO' "
                       "WHEN 'C' THEN 'COMPLETO' END SITUACAO_PALLET,"),
        // The label's own production order, also when the order lists no item of its product.
        QStringLiteral("       L.ID_TABELA_PCP,"),
        QStringLiteral("       RPI.USUARIO USUARIO_REQUISICAO,"),
        QStringLiteral("       RP.DATA_MOVIMENTO DATA_REQUISICAO,"),
        QStringLiteral("       RP.ID_REQUISICAO_PRODUTO NUMERO_REQUISICAO,"),
        QStringLiteral("       ") +
            Par(QStringLiteral("ALM.CODIGO_ALMOXARIFADO"), QStringLiteral("ALM.NOME")) +
            QStringLiteral(" ALMOXARIFADO,"),
    };
}

// The joins both branches make from label L. The production order's item is the label's own product's.
QStringList JuncoesComuns()
{
    // PRODUTO and ALMOXARIFADO are inner joins, so a label without either row gives no row. ALM is
    // also the alias whose CODIGO_EMPRESA feeds the company condition. The lot parameter, pallet,
    // item, address, chamber, reception and requisition joins are outer, so labels without them
    // are kept.
    return {
        QStringLiteral("  JOIN KELDA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO"),
        QStringLiteral("  LEFT JOIN KELDA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = P.CODIGO_MATERIAL"),
        QStringLiteral(
            "  JOIN KELDA_MAT.ALMOXARIFADO ALM ON ALM.CODIGO_ALMOXARIFADO = L.CODIGO_ALMOXARIFADO"),
        QStringLiteral(
            "  LEFT JOIN KELDA_PCP.PARAMETRO_LOTE PL ON PL.ID_PARAMETRO_LOTE = L.ID_PARAMETRO_LOTE"),
        QStringLiteral("  LEFT JOIN KELDA_PCP.PALLET PA ON PA.ID_PALLET = L.ID_PALLET"),
        QStringLiteral("  LEFT JOIN KELDA_PCP.ITEM_TABELA_PCP I ON I.ID_TABELA_PCP = L.ID_TABELA_PCP"),
        QStringLiteral(
            "                                      AND I.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO"),
        QStringLiteral("  LEFT JOIN KELDA_MAT.ENDERECO_ALMOXARIFADO E ON E.ID_ENDERECO_ALMOXARIFADO = "
                       "L.ID_ENDERECO_ALMOXARIFADO"),
        QStringLiteral("  LEFT JOIN KELDA_MAT.CAMARA C ON C.ID_CAMARA = L.ID_CAMARA"),
        QStringLiteral("  LEFT JOIN KELDA_VEN.ITEM_RECEPCAO_PRODUTO IR ON IR.ID_ITEM_RECEPCAO_PRODUTO = "
                       "L.ID_ITEM_RECEPCAO_PRODUTO"),
        QStringLiteral(
            "  LEFT JOIN KELDA_VEN.RECEPCAO_PRODUTO R ON R.ID_RECEPCAO_PRODUTO = IR.ID_RECEPCAO_PRODUTO"),
        QStringLiteral("  LEFT JOIN KELDA_VEN.ENTIDADE ENT ON ENT.ID_ENTIDADE = R.ID_ENTIDADE"),
        QStringLiteral(
            "  LEFT JOIN KELDA_VEN.REQUISICAO_PRODUTO_ITEM RPI ON RPI.ID_REQUISICAO_PRODUTO_ITEM = "
            "L.ID_REQUISICAO_PRODUTO_ITEM"),
        QStringLiteral("  LEFT JOIN KELDA_VEN.REQUISICAO_PRODUTO RP ON RP.ID_REQUISICAO_PRODUTO = "
                       "RPI.ID_REQUISICAO_PRODUTO"),
    };
}

} // namespace

QStringList ConsultaEtiquetaSQL()
{
    // The union is wrapped as TMP so that the destination join and the ORDER BY apply alike to
    // rows of both branches. ESTORNADA 0 marks the current branch.
    QStringList sql{QStringLiteral("SELECT TMP.*, DA.SIGLA"), QStringLiteral("  FROM (SELECT 0 ESTORNADA,")};
    // Current labels, with their return and their slaughter destination: the label's own, else the
    // greatest of its quarters' not reversed.
    sql << ColunasComuns();
    // Column for column, this block matches the reversed branch's block, and each side fills what
    // it cannot know with CAST(NULL ...) or '' so the union's types line up. The destination
    // subquery reads each not-reversed quarter of the label's entry lot. It takes
    // RA.PROCEDENCIA_FINAL for BANDA 1; otherwise it takes PROCEDENCIA_FINAL_B, falling back to
    // PROCEDENCIA_FINAL. When that is null it takes the slaughter lot's ID_DESTINO_ABATE. It keeps
    // the greatest value and is used only when L.PROCEDENCIA is null.
    sql << QStringList{
        QStringLiteral("       BO.DATA DATA_DEVOLUCAO,"),
        QStringLiteral("       BO.ID_BOLETIM_OCORRENCIA_DEV,"),
        QStringLiteral("       NE.NOTA_ENTRADA,"),
        QStringLiteral("       CAST(NULL AS TIMESTAMP) DATA_ESTORNO,"),
        QStringLiteral("       '' USUARIO_ESTORNO,"),
        QStringLiteral("       '' MOTIVO_ESTORNO,"),
        QStringLiteral("       COALESCE(L.PROCEDENCIA, (SELECT MAX(COALESCE(CASE WHEN Q.BANDA = 1 THEN "
                       "RA.PROCEDENCIA_FINAL"),
        QStringLiteral("                                                        ELSE "
                       "COALESCE(RA.PROCEDENCIA_FINAL_B, RA.PROCEDENCIA_FINAL) END,"),
        QStringLiteral("                                                   LA.ID_DESTINO_ABATE))"),
        QStringLiteral("                                   FROM KELDA_PCP.QUARTEIO Q"),
        QStringLiteral(
            "                                   JOIN KELDA_PEC.REGISTRO_ABATE RA ON RA.ID_REGISTRO_ABATE = "
            "Q.ID_REGISTRO_ABATE"),
        QStringLiteral(
            "                                   JOIN KELDA_PEC.LOTE_ABATE LA ON LA.ID_LOTE_ABATE = "
            "RA.ID_LOTE_ABATE"),
        QStringLiteral("                                  WHERE Q.ID_LOTE_ENTRADA = L.ID_LOTE_ENTRADA AND "
                       "Q.DATA_ESTORNO IS NULL)) ID_DESTINO_ABATE,"),
        QStringLiteral("       COALESCE(L.DATA_ABATE, L.DATA_PRODUCAO) DATA_ABATE"),
        QStringLiteral("  FROM KELDA_PCP.LOTE_ENTRADA L"),
    };
    // The return joins come after the shared ones because only this branch has them.
    sql << JuncoesComuns();
    // Both branches filter on the same :numero_caixa, and each appends the company condition on
    // ALM.CODIGO_EMPRESA right after its WHERE line.
    sql << QStringList{
        QStringLiteral("  LEFT JOIN KELDA_VEN.ITEM_LOTE_DEVOLUCAO ILD ON ILD.ID_ITEM_LOTE_DEVOLUCAO = "
                       "L.ID_ITEM_LOTE_DEVOLUCAO"),
        QStringLiteral(
            "  LEFT JOIN KELDA_VEN.BOLETIM_OCORRENCIA_DEV_ITEM BOI ON BOI.ID_BOLETIM_OCORRENCIA_DEV_ITEM = "
            "ILD.ID_BOLETIM_OCORRENCIA_DEV_ITEM"),
        QStringLiteral("  LEFT JOIN KELDA_VEN.BOLETIM_OCORRENCIA_DEV BO ON BO.ID_BOLETIM_OCORRENCIA_DEV = "
                       "BOI.ID_BOLETIM_OCORRENCIA_DEV"),
        QStringLiteral("  LEFT JOIN KELDA_MAT.NOTA_ENTRADA NE ON NE.SEQUENCIAL_NOTA_ENTRADA = "
                       "BO.SEQUENCIAL_NOTA_ENTRADA"),
        QStringLiteral(" WHERE L.NUMERO_CAIXA = :numero_caixa"),
        QStringLiteral("  ") + PermissaoEmpresa::Condicao(QStringLiteral("ALM.CODIGO_EMPRESA")),
        QStringLiteral(" UNION ALL"),
        // Reversed labels: their reversal instead of a return.
        QStringLiteral("SELECT 1 ESTORNADA,"),
    };
    // The same shared columns again, so every position holds the same column in both branches.
    sql << ColunasComuns();
    // Reversal data comes from the reversed row itself. The destination columns are typed nulls,
    // so a reversed row never gets a SIGLA.
    sql << QStringList{
        QStringLiteral("       CAST(NULL AS TIMESTAMP) DATA_DEVOLUCAO,"),
        QStringLiteral("       CAST(NULL AS BIGINT) ID_BOLETIM_OCORRENCIA_DEV,"),
        QStringLiteral("       CAST(NULL AS BIGINT) NOTA_ENTRADA,"),
        QStringLiteral("       trunc_data(L.DATA_ESTORNO) DATA_ESTORNO,"),
        QStringLiteral("       COALESCE(L.USUARIO_ESTORNO, '') USUARIO_ESTORNO,"),
        QStringLiteral("       ") +
            Par(QStringLiteral("L.ID_MOTIVO_ESTORNO"), QStringLiteral("ME.DESCRICAO")) +
            QStringLiteral(" MOTIVO_ESTORNO,"),
        QStringLiteral("       CAST(NULL AS BIGINT) ID_DESTINO_ABATE,"),
        QStringLiteral("       CAST(NULL AS TIMESTAMP) DATA_ABATE"),
        QStringLiteral("  FROM KELDA_PCP.LOTE_ENTRADA_ESTORNO L"),
    };
    sql << JuncoesComuns();
    // DA is an outer join, so a row without a destination stays, with SIGLA null.
    sql << QStringList{
        QStringLiteral(
            "  LEFT JOIN KELDA_PCP.MOTIVO_ESTORNO_PRODUCAO ME ON ME.ID_MOTIVO_ESTORNO = L.ID_MOTIVO_ESTORNO"),
        QStringLiteral(" WHERE L.NUMERO_CAIXA = :numero_caixa"),
        QStringLiteral("  ") + PermissaoEmpresa::Condicao(QStringLiteral("ALM.CODIGO_EMPRESA")),
        QStringLiteral("       ) TMP"),
        QStringLiteral(
            "  LEFT JOIN KELDA_PEC.DESTINO_ABATE DA ON DA.ID_DESTINO_ABATE = TMP.ID_DESTINO_ABATE"),
        // Which row is shown never depends on the engine: the newest label date, a current label first,
        // then the greatest id.
        QStringLiteral(
            " ORDER BY CASE WHEN TMP.DATA_ETIQUETA IS NULL THEN 1 ELSE 0 END, TMP.DATA_ETIQUETA DESC,"),
        QStringLiteral("          TMP.ESTORNADA, TMP.ID_LOTE_ENTRADA DESC"),
    };
    return sql;
}

LeiauteCodigoBarras LeiautePorComprimento(int comprimento)
{
    // The query has no parent object and lives on AliasBanco; it is destroyed when the function
    // returns.
    platform::Query q(nullptr, AliasBanco);
    q.setSql({QStringLiteral("SELECT I.COLUNA_RELACIONADA, I.POSICAO, I.QTD_DIGITOS"),
              QStringLiteral("  FROM KELDA_PCP.ITEM_PARAMETRO_CODIGO_BARRAS I"),
              QStringLiteral("  JOIN KELDA_PCP.PARAMETRO_CODIGO_BARRAS P ON P.ID_PARAMETRO_CODIGO_BARRAS = "
                             "I.ID_PARAMETRO_CODIGO_BARRAS"),
              QStringLiteral(" WHERE P.CAMPO_CHAVE = :campo_chave"),
              QStringLiteral("   AND I.COLUNA_RELACIONADA IN ('NUMERO_CAIXA', 'CODIGO_FABRICA')"),
              QStringLiteral(" ORDER BY I.POSICAO, I.ID_ITEM_PARAMETRO_CODIGO_BARRAS")});
    // The code's length is the key of the barcode parameter: a 44-character code reads the layout
    // whose CAMPO_CHAVE is 44.
    q.paramByName(QStringLiteral("campo_chave")).setInteger(comprimento);
    q.open();
    LeiauteCodigoBarras l;
    // Rows come by position, then by id, so for each column name the first row seen has the lowest
    // position.
    for (int r = 0; r < q.recordCount(); ++r) {
        // Columns are read by index: 1 is POSICAO and 2 is QTD_DIGITOS, as in the SELECT.
        const ItemLeiaute item{int(q.value(r, 1).toLongLong()), int(q.value(r, 2).toLongLong())};
        // Any column other than NUMERO_CAIXA goes to codigoFabrica; the WHERE admits only
        // CODIGO_FABRICA besides it.
        std::optional<ItemLeiaute>& alvo =
            q.value(r, 0).toString() == QLatin1String("NUMERO_CAIXA") ? l.numeroCaixa : l.codigoFabrica;
        // Only the first item of each kind is kept. Rows (CODIGO_FABRICA,1,4), (NUMERO_CAIXA,5,8)
        // and (NUMERO_CAIXA,20,6) give codigoFabrica {1,4} and numeroCaixa {5,8}.
        if (!alvo) alvo = item;
    }
    return l;
}

bool ImprimeCodigoFabrica(CodigoEmpresa empresa)
{
    platform::Query q(nullptr, AliasBanco);
    q.setSql({QStringLiteral("SELECT IMPRIME_EMPRESA FROM KELDA_PCP.PARAMETRO_NUMERO_ETIQUETA"),
              QStringLiteral(" WHERE CODIGO_EMPRESA = :codigo_empresa")});
    q.paramByName(QStringLiteral("codigo_empresa")).setInteger(empresa);
    q.open();
    // No row gives false. Otherwise only the first returned row is read; a null IMPRIME_EMPRESA
    // converts to 0 and also gives false.
    return !q.isEmpty() && q.value(0, 0).toLongLong() == 1;
}
