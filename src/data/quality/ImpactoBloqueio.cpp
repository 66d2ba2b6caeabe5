/*
 * Finds what already happened to a set of labels and where a hold's labels were shipped, by
 * building SQL text and opening caller-owned queries on it. Labels are passed either through key
 * list 1, which DaLista reads, or as a block record key bound to a parameter. ImpactoBloqueioSQL
 * unions five sources of facts into one list per label, and EtiquetasImpactadas reads the distinct
 * labels back out of an open impact query. ListaRecallSQL groups shipped labels by customer, order
 * and invoice. AbreComLista removes duplicate labels and fills the key list before the statement
 * runs.
 */
#include <data/quality/ImpactoBloqueio.h>

#include <data/AliasBanco.h>
#include <data/quality/ComandoBloqueio.h>
#include <data/quality/TiposQualidade.h>
#include <platform/db/Query.h>
#include <platform/db/ResultSet.h>
#include <platform/db/Session.h>

#include <QSet>

namespace {

// The listed labels, looked up by key from the list (the list holds NUMERIC keys): `coluna` is the label's
// id where the branch's own table holds it, so that its index on the label leads (a weighing or a stock
// count is never scanned for a few labels).
QString DaLista(const char* coluna)
{
    // CLAUSULA_IN stores the keys as NUMERIC, so they are cast to BIGINT to compare with the id
    // column. Only the rows of CHAVE 1 are read.
    return QStringLiteral(
               "%1 IN (SELECT CAST(CL.NUMERO AS BIGINT) FROM KELDA.CLAUSULA_IN CL WHERE CL.CHAVE = 1)")
        .arg(QLatin1String(coluna));
}
// Used by the branches whose driving table is LOTE_ENTRADA itself (shipping, invoicing,
// requisition) and by the list variant of the recall.
const QString kDaLista = DaLista("L.ID_LOTE_ENTRADA");
// Every label a block record held: its block rows, whatever happened to the labels afterwards.
const QString kDoRegistro = QStringLiteral("L.ID_LOTE_ENTRADA IN (SELECT H.ID_LOTE_ENTRADA "
                                           "FROM KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA H "
                                           "WHERE H.ID_BLOQUEIO_LOTE_ENTRADA = :ID_BLOQUEIO_LOTE_ENTRADA "
                                           "AND H.BLOQUEADO = 1)");
// Applies to the label's warehouse (alias AL), not to the block record's company.
const QString kPermitida = QStringLiteral("AL.CODIGO_EMPRESA IN (SELECT EP.CODIGO_EMPRESA "
                                          "FROM KELDA.EMPRESAS_PERMITIDAS EP)");

// "NFE 100123-1": the outgoing invoice as the documents show it.
const QString kNotaFiscal =
    QStringLiteral("COALESCE(NS.ESPECIE || ' ', '') || COALESCE(CAST(NS.NOTA_SAIDA AS VARCHAR(40)), '') || "
                   "COALESCE('-' || NS.SERIE, '')");

// The shipping chain: item lot, order item, order.
const QString kPedido =
    QStringLiteral("JOIN KELDA_VEN.ITEM_PEDIDO_LOTE ITL ON ITL.ID_ITEM_PEDIDO_LOTE = L.ID_ITEM_PEDIDO_LOTE "
                   "JOIN KELDA_VEN.ITEM_PEDIDO IP ON IP.SEQUENCIAL_ITEM_PEDIDO = ITL.SEQUENCIAL_ITEM_PEDIDO "
                   "JOIN KELDA_VEN.PEDIDO PE ON PE.SEQUENCIAL_PEDIDO = IP.SEQUENCIAL_PEDIDO ");

} // namespace

// Every branch returns the same seven columns in the same order. The typed NULL casts fill the
// columns a branch has none for, so UNION ALL can line them up. The invoicing branch gives one row
// per outgoing invoice of the order, so an order with two invoices lists a label twice. The
// customer join is a LEFT JOIN because the production, requisition and stock-count branches carry
// no customer. CASE maps kind 5, and any other value, to the stock-count caption.
QStringList ImpactoBloqueioSQL()
{
    const QString semTexto = QStringLiteral("CAST(NULL AS VARCHAR(60))");
    const QString semNumero = QStringLiteral("CAST(NULL AS BIGINT)");
    QStringList l;
    l << QStringLiteral("SELECT L.ID_LOTE_ENTRADA, L.NUMERO_CAIXA, PR.CODIGO_PRODUTO, "
                        "PR.DESCRICAO DESCRICAO_PRODUTO, L.PESO,");
    l << QStringLiteral("       X.TIPO_OCORRENCIA,");
    l << QStringLiteral("       CASE X.TIPO_OCORRENCIA WHEN 1 THEN 'Expedida' WHEN 2 THEN 'Faturada' "
                        "WHEN 3 THEN 'Consumida na OP' WHEN 4 THEN 'Requisitada' "
                        "ELSE 'Cancelada no inventário' END OCORRENCIA,");
    l << QStringLiteral("       X.DATA_OCORRENCIA, X.CODIGO_CLIENTE, CL.RAZAO_SOCIAL, X.SEQUENCIAL_PEDIDO, "
                        "X.NOTA_FISCAL, X.DOCUMENTO");
    l << QStringLiteral("  FROM (");
    // The date of the first branch is a plain DATE column, so that the result's column keeps its type.
    l << QStringLiteral("        --Expedição");
    l << QStringLiteral(
             "        SELECT L.ID_LOTE_ENTRADA, 1 TIPO_OCORRENCIA, ITL.DATA_MOVIMENTACAO "
             "DATA_OCORRENCIA, PE.CODIGO_CLIENTE, PE.SEQUENCIAL_PEDIDO, %1 NOTA_FISCAL, %1 DOCUMENTO")
             .arg(semTexto);
    l << QStringLiteral("          FROM KELDA_PCP.LOTE_ENTRADA L ") + kPedido;
    // The shipping branch excludes orders that have an invoice, so an invoiced box shows once,
    // under kind 2 only.
    l << QStringLiteral("         WHERE ") + kDaLista;
    // An invoiced order's boxes show once, as invoiced (the invoice names the customer that took them).
    l << QStringLiteral("           AND NOT EXISTS (SELECT 1 FROM KELDA_MAT.NOTA_SAIDA NS "
                        "WHERE NS.SEQUENCIAL_PEDIDO = PE.SEQUENCIAL_PEDIDO)");
    l << QStringLiteral("        UNION ALL");
    l << QStringLiteral("        --Faturamento");
    // The date is the electronic invoice's creation date when one is linked, otherwise the order's
    // billing date. The customer is the invoice's when present, otherwise the order's.
    l << QStringLiteral(
             "        SELECT L.ID_LOTE_ENTRADA, 2, COALESCE(NFE.DATA_CRIACAO, PE.DATA_FATURAMENTO), "
             "COALESCE(NS.CODIGO_CLIENTE, PE.CODIGO_CLIENTE), PE.SEQUENCIAL_PEDIDO, ") +
             kNotaFiscal + QStringLiteral(", ") + semTexto;
    l << QStringLiteral("          FROM KELDA_PCP.LOTE_ENTRADA L ") + kPedido;
    l << QStringLiteral(
        "          JOIN KELDA_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_PEDIDO = PE.SEQUENCIAL_PEDIDO");
    l << QStringLiteral(
        "          LEFT JOIN KELDA_NFE.NOTA_FISCAL NFE ON NFE.ID_NOTA_FISCAL = NS.ID_NOTA_FISCAL");
    l << QStringLiteral("         WHERE ") + kDaLista;
    l << QStringLiteral("        UNION ALL");
    l << QStringLiteral("        --Consumo na O.P.");
    l << QStringLiteral("        SELECT L.ID_LOTE_ENTRADA, 3, PD.DATA_MOVIMENTO, %1, %1, %2, "
                        "'O.P. ' || CAST(OP.ID_TABELA_PCP AS VARCHAR(40))")
             .arg(semNumero, semTexto);
    l << QStringLiteral("          FROM KELDA_PCP.LOTE_ENTRADA L");
    l << QStringLiteral(
        "          JOIN KELDA_PEC.PESAGEM_DESOSSA PD ON PD.ID_LOTE_ENTRADA = L.ID_LOTE_ENTRADA");
    l << QStringLiteral(
        "          JOIN KELDA_PCP.ORDEM_PRODUCAO OP ON OP.ID_ORDEM_PRODUCAO = PD.ID_ORDEM_PRODUCAO");
    // The filter is placed on PESAGEM_DESOSSA's own label column, and on INVENTARIO_CANCELADAS's
    // in the stock-count branch below, so that the key-list lookup drives those tables.
    l << QStringLiteral("         WHERE ") + DaLista("PD.ID_LOTE_ENTRADA");
    l << QStringLiteral("        UNION ALL");
    l << QStringLiteral("        --Requisição");
    l << QStringLiteral("        SELECT L.ID_LOTE_ENTRADA, 4, RP.DATA_MOVIMENTO, %1, %1, %2, "
                        "'Requisição ' || CAST(RP.ID_REQUISICAO_PRODUTO AS VARCHAR(40))")
             .arg(semNumero, semTexto);
    l << QStringLiteral("          FROM KELDA_PCP.LOTE_ENTRADA L");
    l << QStringLiteral(
        "          JOIN KELDA_VEN.REQUISICAO_PRODUTO_ITEM RPI ON RPI.ID_REQUISICAO_PRODUTO_ITEM = "
        "L.ID_REQUISICAO_PRODUTO_ITEM");
    l << QStringLiteral("          JOIN KELDA_VEN.REQUISICAO_PRODUTO RP ON RP.ID_REQUISICAO_PRODUTO = "
                        "RPI.ID_REQUISICAO_PRODUTO");
    l << QStringLiteral("         WHERE ") + kDaLista;
    l << QStringLiteral("        UNION ALL");
    l << QStringLiteral("        --Inventário");
    l << QStringLiteral("        SELECT L.ID_LOTE_ENTRADA, 5, I.DATA_FIM_CONTAGEM, %1, %1, %2, "
                        "'Inventário ' || CAST(I.ID_INVENTARIO AS VARCHAR(40))")
             .arg(semNumero, semTexto);
    l << QStringLiteral("          FROM KELDA_PCP.LOTE_ENTRADA L");
    l << QStringLiteral(
        "          JOIN KELDA_PCP.INVENTARIO_CANCELADAS IC ON IC.ID_LOTE_ENTRADA = L.ID_LOTE_ENTRADA");
    l << QStringLiteral("          JOIN KELDA_PCP.INVENTARIO_PRODUTO IPDT ON IPDT.ID_INVENTARIO_PRODUTO = "
                        "IC.ID_INVENTARIO_PRODUTO");
    l << QStringLiteral("          JOIN KELDA_PCP.INVENTARIO I ON I.ID_INVENTARIO = IPDT.ID_INVENTARIO");
    l << QStringLiteral("         WHERE ") + DaLista("IC.ID_LOTE_ENTRADA");
    l << QStringLiteral("       ) X");
    l << QStringLiteral("  JOIN KELDA_PCP.LOTE_ENTRADA L ON L.ID_LOTE_ENTRADA = X.ID_LOTE_ENTRADA");
    l << QStringLiteral("  JOIN KELDA_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO");
    l << QStringLiteral("  JOIN KELDA_MAT.ALMOXARIFADO AL ON AL.CODIGO_ALMOXARIFADO = L.CODIGO_ALMOXARIFADO");
    l << QStringLiteral("  LEFT JOIN KELDA_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = X.CODIGO_CLIENTE");
    l << QStringLiteral(" WHERE ") + kPermitida;
    // The order keeps all facts of one label together, kind by kind. EtiquetasImpactadas relies
    // only on the order in which labels first appear.
    l << QStringLiteral(" ORDER BY L.NUMERO_CAIXA, L.ID_LOTE_ENTRADA, X.TIPO_OCORRENCIA, X.DATA_OCORRENCIA, "
                        "X.SEQUENCIAL_PEDIDO, X.NOTA_FISCAL, X.DOCUMENTO");
    return l;
}

namespace {

// Opens `consulta` on `sql` while key list 1 holds `etiquetas`.
void AbreComLista(platform::Query& consulta, const QStringList& sql, const QList<qint64>& etiquetas)
{
    // A label that fills several grid rows is handed over once.
    QList<qint64> unicas;
    // Deduplicates while keeping the first occurrence: [7, 3, 7, 5] is passed on as [7, 3, 5].
    QSet<qint64> vistas;
    for (qint64 id : etiquetas)
        if (!vistas.contains(id)) {
            vistas.insert(id);
            unicas << id;
        }
    // The query is closed before its SQL is replaced, and it is opened only through openWith.
    consulta.close();
    consulta.setSql(sql);
    const platform::Query::Statement comando = consulta.prepareOpen();
    // The prepared statement runs inside the callback given to LeComListaChaves, not through a
    // plain open, so the read happens while the key list holds the labels.
    consulta.openWith(LeComListaChaves(*comando.session, ListaChaves::Etiquetas, unicas, [&] {
        return comando.session->execute(comando.sql, comando.values);
    }));
}

} // namespace

void AbreImpactoBloqueio(platform::Query& consulta, const QList<qint64>& etiquetas)
{
    AbreComLista(consulta, ImpactoBloqueioSQL(), etiquetas);
}

QList<qint64> EtiquetasImpactadas(const platform::Query& consulta)
{
    QList<qint64> ids;
    // An inactive query yields an empty list rather than reading fields.
    if (!consulta.active()) return ids;
    const int c = consulta.fieldIndex(QStringLiteral("ID_LOTE_ENTRADA"));
    QSet<qint64> vistas;
    for (int r = 0; r < consulta.recordCount(); ++r) {
        // A label with several facts fills several rows but is returned once: for rows of labels
        // 9, 9, 4 the result is [9, 4].
        const qint64 id = consulta.value(r, c).toLongLong();
        if (vistas.contains(id)) continue;
        vistas.insert(id);
        ids << id;
    }
    return ids;
}

// The inner DISTINCT gives one row per label and order-item lot before the order joins. The inner
// joins of kPedido drop labels that were never put on an order. Grouping by SEQUENCIAL_NOTA_SAIDA
// keeps two invoices of one order apart. An order with no invoice groups under null invoice
// columns, and its NOTA_FISCAL is the empty string because every part of kNotaFiscal coalesces to
// ''. ORDER BY 1 sorts by the coalesced customer code.
QStringList ListaRecallSQL(bool doRegistro)
{
    // A label counts once per customer, order and invoice (DISTINCT): a second load row of the same box
    // does not weigh it twice.
    QStringList l;
    l << QStringLiteral(
        "SELECT COALESCE(NS.CODIGO_CLIENTE, PE.CODIGO_CLIENTE) CODIGO_CLIENTE, CL.RAZAO_SOCIAL,");
    l << QStringLiteral("       PE.SEQUENCIAL_PEDIDO, ") + kNotaFiscal + QStringLiteral(" NOTA_FISCAL,");
    l << QStringLiteral("       MIN(ITL.DATA_MOVIMENTACAO) DATA_EXPEDICAO,");
    l << QStringLiteral("       COUNT(DISTINCT L.ID_LOTE_ENTRADA) QTDE_ETIQUETAS,");
    l << QStringLiteral("       SUM(L.PESO) PESO_ETIQUETAS");
    l << QStringLiteral("  FROM (SELECT DISTINCT L.ID_LOTE_ENTRADA, L.PESO, L.ID_ITEM_PEDIDO_LOTE");
    l << QStringLiteral("          FROM KELDA_PCP.LOTE_ENTRADA L");
    l << QStringLiteral("          JOIN KELDA_MAT.ALMOXARIFADO AL ON AL.CODIGO_ALMOXARIFADO = "
                        "L.CODIGO_ALMOXARIFADO");
    // The record variant reads the :ID_BLOQUEIO_LOTE_ENTRADA parameter; the list variant has no
    // parameter and reads key list 1 instead.
    l << QStringLiteral("         WHERE ") + (doRegistro ? kDoRegistro : kDaLista);
    l << QStringLiteral("           AND ") + kPermitida + QStringLiteral(") L");
    l << QStringLiteral("  ") + kPedido;
    l << QStringLiteral("  LEFT JOIN KELDA_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_PEDIDO = PE.SEQUENCIAL_PEDIDO");
    l << QStringLiteral("  LEFT JOIN KELDA_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = "
                        "COALESCE(NS.CODIGO_CLIENTE, PE.CODIGO_CLIENTE)");
    l << QStringLiteral(
        " GROUP BY COALESCE(NS.CODIGO_CLIENTE, PE.CODIGO_CLIENTE), CL.RAZAO_SOCIAL, "
        "PE.SEQUENCIAL_PEDIDO, NS.SEQUENCIAL_NOTA_SAIDA, NS.ESPECIE, NS.NOTA_SAIDA, NS.SERIE");
    l << QStringLiteral(" ORDER BY 1, PE.SEQUENCIAL_PEDIDO, NS.NOTA_SAIDA, NS.SERIE");
    return l;
}

void AbreListaRecallRegistro(platform::Query& consulta, qint64 idBloqueioLoteEntrada)
{
    consulta.close();
    // This variant needs no key list, so it opens with a plain bound parameter.
    consulta.setSql(ListaRecallSQL(true));
    consulta.paramByName(QStringLiteral("ID_BLOQUEIO_LOTE_ENTRADA")).setInteger(idBloqueioLoteEntrada);
    consulta.open();
}

void AbreListaRecallEtiquetas(platform::Query& consulta, const QList<qint64>& etiquetas)
{
    AbreComLista(consulta, ListaRecallSQL(false), etiquetas);
}

QString DocumentoBloqueio(qint64 idBloqueioLoteEntrada)
{
    platform::Query q(nullptr, AliasBanco);
    q.setSql({QStringLiteral("SELECT B.NUMERO_DOCUMENTO FROM KELDA_PCP.BLOQUEIO_LOTE_ENTRADA B "
                             "WHERE B.ID_BLOQUEIO_LOTE_ENTRADA = :ID_BLOQUEIO_LOTE_ENTRADA")});
    q.paramByName(QStringLiteral("ID_BLOQUEIO_LOTE_ENTRADA")).setInteger(idBloqueioLoteEntrada);
    q.open();
    // The document number is trimmed. A missing record gives an empty string, and so does a record
    // whose number is null.
    return q.isEmpty() ? QString() : q.asString(QStringLiteral("NUMERO_DOCUMENTO")).trimmed();
}
