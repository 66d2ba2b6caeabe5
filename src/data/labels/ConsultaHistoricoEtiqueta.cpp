/*
 * Builds and reads the history of one label, meaning every event that produced, received,
 * returned, blocked, downgraded, reclassified, requisitioned, shipped, invoiced, consumed,
 * cancelled in inventory or reversed it. Each event kind is a Ramo: a set of SQL expressions plus
 * FROM/WHERE lines. Texto turns each Ramo into a SELECT with the same columns in the same order.
 * ConsultaHistoricoEtiquetaSQL joins those SELECTs with UNION ALL, collapses rows that agree on
 * every shown column and numbers the rest by time. PreparaConsultaHistorico installs that text and
 * binds the trimmed label number; EventoHistorico and LinhaHistorico turn result rows into
 * EventoEtiqueta values. HistoricoEtiqueta runs the whole path on a query of its own.
 */
#include <data/labels/ConsultaHistoricoEtiqueta.h>

#include <data/AliasBanco.h>
#include <platform/db/Query.h>

namespace {

// A part of a caption that is text: never null, so that the caption never turns null with it.
QString T(const char* coluna)
{
    // T("ME.DESCRICAO") gives COALESCE(ME.DESCRICAO, '').
    return QStringLiteral("COALESCE(%1, '')").arg(QLatin1String(coluna));
}

// A part of a caption that is a number (code, id, quantity): written as text, never null.
QString N(const char* coluna)
{
    // N("L.ID_TABELA_PCP") gives COALESCE(CAST(L.ID_TABELA_PCP AS VARCHAR(40)), ''), so a missing
    // code adds nothing to the caption.
    return QStringLiteral("COALESCE(CAST(%1 AS VARCHAR(40)), '')").arg(QLatin1String(coluna));
}

// "caption" || part || part ... as one SQL expression.
QString Linha(const QString& legenda, std::initializer_list<QString> partes = {})
{
    // The caption is quoted as it stands, so it must not contain an apostrophe. Linha("B.O.: ",
    // {N("X")}) gives 'B.O.: ' || COALESCE(CAST(X AS VARCHAR(40)), ''); with no parts the result
    // is just the quoted caption.
    QString s = QLatin1Char('\'') + legenda + QLatin1Char('\'');
    for (const QString& p : partes)
        s += QStringLiteral(" || ") + p;
    return s;
}

QString Literal(const QString& texto)
{
    // Quotes fixed text as an SQL string literal, for operation names, statuses and separators;
    // the same no-apostrophe rule applies.
    return QLatin1Char('\'') + texto + QLatin1Char('\'');
}

// A one-space caption for a line that an event does not use.
const QString kBranco = QStringLiteral("' '");
// These typed nulls give a column a declared type in a branch that has no value for it, so the
// UNION ALL branches agree on types.
const QString kNulo = QStringLiteral("CAST(NULL AS VARCHAR(200))");
const QString kSemData = QStringLiteral("CAST(NULL AS TIMESTAMP)");

// Stage of the label's life an event belongs to; orders events of the same second after the date and the
// label row: where the label came from first, where it ended last.
enum Etapa : int {
    Origem = 1, // production, reception, return
    Desclassificacao = 2,
    Reclassificacao = 3,
    Bloqueio = 4,
    Requisicao = 5,
    Expedicao = 6,
    Faturamento = 7,
    Consumo = 8,
    Inventario = 9,
    // The values become ORDEM_EVENTO, which breaks ties after date and label id: a reversal at the
    // same second as a production sorts after it.
    Estorno = 10,
};

// One branch of the history union. Every field except comentario and origem is the text of an SQL
// expression, which Texto writes into a fixed column. comentario is written as its own line ahead
// of the SELECT.
struct Ramo
{
    QString comentario;
    QString idLoteEntrada;
    QString operacao;
    QString data;
    std::array<QString, 6> linhas;
    QString dataLinha5 = kSemData;
    QString dataLinha6 = kSemData;
    QString status;
    // COR is 0, 1 or 2 in these branches, or a CASE giving 0 or 1, and is read back as an int.
    QString cor;
    // Written as its integer value into ORDEM_EVENTO.
    Etapa etapa;
    QString idOrigem;   // the row the event comes from
    QStringList origem; // FROM ... WHERE ..., the label number bound as :numero_caixa
};

// Every branch emits exactly these columns in this order, as UNION ALL matches them by position.
// The last column has no comma because origem's FROM follows.
QStringList Texto(const Ramo& r)
{
    QStringList l;
    l << QStringLiteral("        %1").arg(r.comentario);
    l << QStringLiteral("        SELECT %1 ID_LOTE_ENTRADA,").arg(r.idLoteEntrada);
    l << QStringLiteral("               %1 OPERACAO,").arg(r.operacao);
    l << QStringLiteral("               %1 DATA_OPERACAO,").arg(r.data);
    for (int i = 0; i < 6; ++i)
        l << QStringLiteral("               %1 LINHA_%2,").arg(r.linhas[size_t(i)]).arg(i + 1);
    l << QStringLiteral("               %1 DATA_LINHA_5,").arg(r.dataLinha5);
    l << QStringLiteral("               %1 DATA_LINHA_6,").arg(r.dataLinha6);
    l << QStringLiteral("               %1 STATUS,").arg(r.status);
    l << QStringLiteral("               %1 COR,").arg(r.cor);
    l << QStringLiteral("               %1 ORDEM_EVENTO,").arg(int(r.etapa));
    l << QStringLiteral("               %1 ID_ORIGEM").arg(r.idOrigem);
    for (const QString& o : r.origem)
        l << QStringLiteral("          ") + o;
    return l;
}

// The label (current or reversed) L with its product and material.
QStringList ComProduto(const QString& tabela)
{
    // Inner joins: a label without a product or material row gives no event in any branch built on
    // this.
    return {
        QStringLiteral("FROM %1 L").arg(tabela),
        QStringLiteral("JOIN KELDA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO"),
        QStringLiteral("JOIN KELDA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = P.CODIGO_MATERIAL"),
    };
}

const QString kLoteEntrada = QStringLiteral("KELDA_PCP.LOTE_ENTRADA");
const QString kLoteEstornado = QStringLiteral("KELDA_PCP.LOTE_ENTRADA_ESTORNO");
// Every branch appends this, so the single :numero_caixa parameter appears once per branch.
const QString kDoNumero = QStringLiteral("WHERE L.NUMERO_CAIXA = :numero_caixa");

// The reception chain of a current label: item, reception, the entity that delivered.
QStringList Recepcao()
{
    // Inner joins, so only a label with a reception item, reception and entity gives a reception
    // event.
    return {
        QStringLiteral("JOIN KELDA_VEN.ITEM_RECEPCAO_PRODUTO IR ON IR.ID_ITEM_RECEPCAO_PRODUTO = "
                       "L.ID_ITEM_RECEPCAO_PRODUTO"),
        QStringLiteral("JOIN KELDA_VEN.RECEPCAO_PRODUTO R ON R.ID_RECEPCAO_PRODUTO = IR.ID_RECEPCAO_PRODUTO"),
        QStringLiteral("JOIN KELDA_VEN.ENTIDADE ENT ON ENT.ID_ENTIDADE = R.ID_ENTIDADE"),
    };
}

// A reception for which no entry invoice of its supplier was registered.
QStringList SemNotaEntrada()
{
    // Correlated on R, so it must follow lines that define R, as Recepcao does. It comes after the
    // WHERE, hence its leading AND.
    return {
        QStringLiteral("AND NOT EXISTS (SELECT 1"),
        QStringLiteral("                  FROM KELDA_MAT.NOTA_ENTRADA NE"),
        QStringLiteral("                  JOIN KELDA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = "
                       "NE.CODIGO_FORNECEDOR"),
        QStringLiteral("                 WHERE F.ID_ENTIDADE = R.ID_ENTIDADE"),
        QStringLiteral("                   AND NE.NOTA_ENTRADA = R.NUMERO_NOTA_ENTRADA"),
        QStringLiteral("                   AND NE.SERIE = R.SERIE)"),
    };
}

// The shipping chain of a current label: item lot, order item, order, its category and customer.
QStringList Pedido()
{
    // Inner joins: only a label tied to an order item lot, with its item, order and category, has
    // shipping or invoicing events.
    return {
        QStringLiteral(
            "JOIN KELDA_VEN.ITEM_PEDIDO_LOTE ITL ON ITL.ID_ITEM_PEDIDO_LOTE = L.ID_ITEM_PEDIDO_LOTE"),
        QStringLiteral(
            "JOIN KELDA_VEN.ITEM_PEDIDO IP ON IP.SEQUENCIAL_ITEM_PEDIDO = ITL.SEQUENCIAL_ITEM_PEDIDO"),
        QStringLiteral("JOIN KELDA_VEN.PEDIDO PE ON PE.SEQUENCIAL_PEDIDO = IP.SEQUENCIAL_PEDIDO"),
        QStringLiteral("JOIN KELDA_VEN.CATEGORIA_PEDIDO CP ON CP.SEQUENCIAL_CATEGORIA_PEDIDO = "
                       "PE.SEQUENCIAL_CATEGORIA_PEDIDO"),
    };
}

QString Usuario(const char* coluna)
{
    // Shows 'Usuário: ' followed by the column, or the caption alone when the column is null.
    return Linha(QStringLiteral("Usuário: "), {T(coluna)});
}

QString CodigoNome(const QString& legenda, const char* codigo, const char* nome,
                   const QString& separador = QStringLiteral(" - "))
{
    // CodigoNome("Motivo: ", "L.ID_MOTIVO_ESTORNO", "ME.DESCRICAO") with code 3 and no description
    // shows 'Motivo: 3 - '.
    return Linha(legenda, {N(codigo), Literal(separador), T(nome)});
}

QList<Ramo> Ramos()
{
    // The order of branches shapes only the text; the final ROW_NUMBER decides the order of
    // events.
    QList<Ramo> r;

    // A reversal straight from production: the reversed row has neither a reception nor a return
    // B.O., which the next two branches cover. Motive, warehouse and production order are outer
    // joins, so their lines go empty when missing.
    r << Ramo{
        QStringLiteral("--Estorno"),
        QStringLiteral("L.ID_LOTE_ENTRADA"),
        Literal(QStringLiteral("Estorno Produção")),
        QStringLiteral("L.DATA_ESTORNO"),
        {Usuario("L.USUARIO_ESTORNO"),
         CodigoNome(QStringLiteral("Motivo: "), "L.ID_MOTIVO_ESTORNO", "ME.DESCRICAO"),
         CodigoNome(QStringLiteral("Almoxarifado: "), "A.CODIGO_ALMOXARIFADO", "A.NOME"), kBranco,
         CodigoNome(QStringLiteral("OP: "), "T.ID_TABELA_PCP", "T.DESCRICAO"), kBranco},
        kSemData,
        kSemData,
        Literal(QStringLiteral("Estornada")),
        QStringLiteral("1"),
        Estorno,
        QStringLiteral("L.ID_LOTE_ENTRADA"),
        ComProduto(kLoteEstornado) +
            QStringList{
                QStringLiteral("LEFT JOIN KELDA_MAT.ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = "
                               "L.CODIGO_ALMOXARIFADO"),
                QStringLiteral("LEFT JOIN KELDA_PCP.MOTIVO_ESTORNO_PRODUCAO ME ON ME.ID_MOTIVO_ESTORNO = "
                               "L.ID_MOTIVO_ESTORNO"),
                QStringLiteral("LEFT JOIN KELDA_PCP.TABELA_PCP T ON T.ID_TABELA_PCP = L.ID_TABELA_PCP"),
                kDoNumero,
                QStringLiteral("AND L.ID_RECEPCAO_PRODUTO IS NULL"),
                QStringLiteral("AND L.ID_BOLETIM_OCORRENCIA_DEV IS NULL"),
            }};

    // A reversed row tied to a return B.O. The B.O. and customer are outer joins, so the event
    // still shows without them; code and name here are separated by a bare hyphen.
    r << Ramo{
        QStringLiteral("--Excluída em devolução física"),
        QStringLiteral("L.ID_LOTE_ENTRADA"),
        Literal(QStringLiteral("Excluída - Devolução Física")),
        QStringLiteral("L.DATA_ESTORNO"),
        {Usuario("L.USUARIO_ESTORNO"),
         CodigoNome(QStringLiteral("Almoxarifado: "), "A.CODIGO_ALMOXARIFADO", "A.NOME"),
         Linha(QStringLiteral("B.O.: "), {N("L.ID_BOLETIM_OCORRENCIA_DEV")}),
         CodigoNome(QStringLiteral("Cliente: "), "C.CODIGO_CLIENTE", "C.RAZAO_SOCIAL", QStringLiteral("-")),
         kBranco, kBranco},
        kSemData,
        kSemData,
        Literal(QStringLiteral("Excluída")),
        QStringLiteral("1"),
        Estorno,
        QStringLiteral("L.ID_LOTE_ENTRADA"),
        ComProduto(kLoteEstornado) +
            QStringList{
                QStringLiteral(
                    "JOIN KELDA_MAT.ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = L.CODIGO_ALMOXARIFADO"),
                QStringLiteral(
                    "LEFT JOIN KELDA_VEN.BOLETIM_OCORRENCIA_DEV BO ON BO.ID_BOLETIM_OCORRENCIA_DEV = "
                    "L.ID_BOLETIM_OCORRENCIA_DEV"),
                QStringLiteral("LEFT JOIN KELDA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = BO.CODIGO_CLIENTE"),
                kDoNumero,
                QStringLiteral("AND L.ID_BOLETIM_OCORRENCIA_DEV IS NOT NULL"),
            }};

    // A reversed row tied to a reception. A row with both a reception and a B.O. matches this
    // branch and the previous one, and gives two events, since their OPERACAO differs.
    r << Ramo{QStringLiteral("--Excluída em recepção de produtos"),
              QStringLiteral("L.ID_LOTE_ENTRADA"),
              Literal(QStringLiteral("Excluída - Recepção de Produtos")),
              QStringLiteral("L.DATA_ESTORNO"),
              {Usuario("L.USUARIO_ESTORNO"),
               CodigoNome(QStringLiteral("Almoxarifado: "), "A.CODIGO_ALMOXARIFADO", "A.NOME"),
               Linha(QStringLiteral("Recepção Nro.: "), {N("L.ID_RECEPCAO_PRODUTO")}),
               CodigoNome(QStringLiteral("Fornecedor: "), "F.CODIGO_FORNECEDOR", "F.RAZAO_SOCIAL",
                          QStringLiteral("-")),
               kBranco, kBranco},
              kSemData,
              kSemData,
              Literal(QStringLiteral("Excluída")),
              QStringLiteral("1"),
              Estorno,
              QStringLiteral("L.ID_LOTE_ENTRADA"),
              ComProduto(kLoteEstornado) +
                  QStringList{
                      QStringLiteral(
                          "JOIN KELDA_MAT.ALMOXARIFADO A ON A.CODIGO_ALMOXARIFADO = L.CODIGO_ALMOXARIFADO"),
                      QStringLiteral("LEFT JOIN KELDA_VEN.RECEPCAO_PRODUTO RP ON RP.ID_RECEPCAO_PRODUTO = "
                                     "L.ID_RECEPCAO_PRODUTO"),
                      QStringLiteral("LEFT JOIN KELDA_MAT.FORNECEDOR F ON F.ID_ENTIDADE = RP.ID_ENTIDADE"),
                      kDoNumero,
                      QStringLiteral("AND L.ID_RECEPCAO_PRODUTO IS NOT NULL"),
                  }};

    // The sector and motive catalogues are outer joins: a history row whose catalogue entry is gone still
    // tells that the label was blocked or released.
    const QString bloqueado = QStringLiteral("H.BLOQUEADO = 1");
    r << Ramo{
        QStringLiteral("--Bloqueio"),
        QStringLiteral("L.ID_LOTE_ENTRADA"),
        QStringLiteral("CASE WHEN %1 THEN 'Produção Bloqueada' ELSE 'Produção Desbloqueada' END")
            .arg(bloqueado),
        QStringLiteral("H.DATA_OPERACAO"),
        {kNulo, kNulo, Usuario("H.USUARIO"), kNulo,
         CodigoNome(QStringLiteral("Setor Responsável: "), "S.CODIGO_SETOR", "S.DESCRICAO"),
         QStringLiteral("CASE WHEN %1 THEN 'Motivo Bloqueio: ' ELSE 'Motivo Desbloqueio: ' END || %2 || "
                        "' - ' || %3")
             .arg(bloqueado, N("MO.CODIGO_MOTIVO_BLOQUEIO"), T("MO.DESCRICAO"))},
        kSemData,
        kSemData,
        QStringLiteral("CASE WHEN %1 THEN 'Bloqueada' ELSE 'Desbloqueada' END").arg(bloqueado),
        QStringLiteral("CASE WHEN %1 THEN 1 ELSE 0 END").arg(bloqueado),
        Bloqueio,
        QStringLiteral("H.ID_HIST_BLOQUEIO_LOTE_ENTRADA"),
        {
            QStringLiteral("FROM KELDA_PCP.LOTE_ENTRADA L"),
            QStringLiteral("JOIN KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA H ON H.ID_LOTE_ENTRADA = "
                           "L.ID_LOTE_ENTRADA"),
            QStringLiteral("LEFT JOIN KELDA_PCP.SETOR_INDUSTRIA S ON S.ID_SETOR_INDUSTRIA = "
                           "H.ID_SETOR_INDUSTRIA"),
            QStringLiteral("LEFT JOIN KELDA_PCP.MOTIVO_BLOQUEIO MO ON MO.ID_MOTIVO_BLOQUEIO = "
                           "H.ID_MOTIVO_BLOQUEIO"),
            kDoNumero,
        }};

    // A reception with an entry invoice: the invoice must match the reception's number and series
    // and the supplier of the delivering entity. Every join is inner, so the event needs the
    // invoice and its category.
    r << Ramo{
        QStringLiteral("--Recepção com nota fiscal lançada"),
        QStringLiteral("L.ID_LOTE_ENTRADA"),
        Literal(QStringLiteral("Recepção")),
        QStringLiteral("L.DATA_ETIQUETA"),
        {Linha(QStringLiteral("Nota Fiscal: "),
               {T("NE.ESPECIE"), Literal(QStringLiteral(" - ")), N("R.NUMERO_NOTA_ENTRADA"),
                Literal(QStringLiteral(" - Série: ")), T("R.SERIE")}),
         CodigoNome(QStringLiteral("Categoria: "), "CNE.SEQUENCIAL_CATEGORIA_ENTRADA", "CNE.DESCRICAO"),
         CodigoNome(QStringLiteral("Fornecedor: "), "ENT.CODIGO_ENTIDADE", "ENT.NOME"),
         Linha(QStringLiteral("Recepção Nro: "), {N("R.ID_RECEPCAO_PRODUTO")}), kBranco, kBranco},
        kSemData,
        kSemData,
        Literal(QStringLiteral("Recepcionada")),
        QStringLiteral("0"),
        Origem,
        QStringLiteral("R.ID_RECEPCAO_PRODUTO"),
        ComProduto(kLoteEntrada) + Recepcao() +
            QStringList{
                QStringLiteral("JOIN KELDA_MAT.FORNECEDOR FORN ON FORN.ID_ENTIDADE = ENT.ID_ENTIDADE"),
                QStringLiteral("JOIN KELDA_MAT.NOTA_ENTRADA NE ON NE.NOTA_ENTRADA = R.NUMERO_NOTA_ENTRADA"),
                QStringLiteral("                              AND NE.SERIE = R.SERIE"),
                QStringLiteral(
                    "                              AND NE.CODIGO_FORNECEDOR = FORN.CODIGO_FORNECEDOR"),
                QStringLiteral(
                    "JOIN KELDA_MAT.CATEGORIA_NOTA_ENTRADA CNE ON CNE.SEQUENCIAL_CATEGORIA_ENTRADA = "
                    "NE.SEQUENCIAL_CATEGORIA_ENTRADA"),
                kDoNumero,
            }};

    // A reception that is not tied to an outgoing note and has no entry invoice from the entity's
    // supplier with that number and series. Its invoice and category lines show only their
    // captions.
    r << Ramo{QStringLiteral("--Recepção sem nota fiscal lançada"),
              QStringLiteral("L.ID_LOTE_ENTRADA"),
              Literal(QStringLiteral("Recepção")),
              QStringLiteral("L.DATA_ETIQUETA"),
              {Linha(QStringLiteral("Nota Fiscal: ")), Linha(QStringLiteral("Categoria: ")),
               CodigoNome(QStringLiteral("Fornecedor: "), "ENT.CODIGO_ENTIDADE", "ENT.NOME"),
               Linha(QStringLiteral("Recepção Nro: "), {N("R.ID_RECEPCAO_PRODUTO")}), kBranco, kBranco},
              kSemData,
              kSemData,
              Literal(QStringLiteral("Recepcionada")),
              QStringLiteral("0"),
              Origem,
              QStringLiteral("R.ID_RECEPCAO_PRODUTO"),
              ComProduto(kLoteEntrada) + Recepcao() + QStringList{kDoNumero} +
                  QStringList{QStringLiteral("AND R.SEQUENCIAL_NOTA_SAIDA IS NULL")} + SemNotaEntrada()};

    // A reception tied to an outgoing note (R.SEQUENCIAL_NOTA_SAIDA) and without an entry invoice.
    // LinhaHistorico appends the note's cancellation date to the LINHA_5 caption through
    // dataLinha5.
    r << Ramo{QStringLiteral("--Recepção de nota fiscal eletrônica cancelada"),
              QStringLiteral("L.ID_LOTE_ENTRADA"),
              Literal(QStringLiteral("Recepção - NFe Cancelada")),
              QStringLiteral("L.DATA_ETIQUETA"),
              {Linha(QStringLiteral("Nota Fiscal: "),
                     {N("NS.NOTA_SAIDA"), Literal(QStringLiteral(" Série: ")), T("NS.SERIE")}),
               CodigoNome(QStringLiteral("Categoria: "), "CP.SEQUENCIAL_CATEGORIA_PEDIDO", "CP.DESCRICAO"),
               CodigoNome(QStringLiteral("Cliente: "), "ENT.CODIGO_ENTIDADE", "ENT.NOME"),
               Linha(QStringLiteral("Recepção Nro: "), {N("R.ID_RECEPCAO_PRODUTO")}),
               Linha(QStringLiteral("Data Cancelamento: ")), kBranco},
              QStringLiteral("NS.DATA_CANCELAMENTO"),
              kSemData,
              Literal(QStringLiteral("Recepcionada")),
              QStringLiteral("0"),
              Origem,
              QStringLiteral("R.ID_RECEPCAO_PRODUTO"),
              ComProduto(kLoteEntrada) + Recepcao() +
                  QStringList{
                      QStringLiteral("JOIN KELDA_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = "
                                     "R.SEQUENCIAL_NOTA_SAIDA"),
                      QStringLiteral("JOIN KELDA_VEN.CATEGORIA_PEDIDO CP ON CP.SEQUENCIAL_CATEGORIA_PEDIDO = "
                                     "NS.SEQUENCIAL_CATEGORIA_PEDIDO"),
                      QStringLiteral("JOIN KELDA_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = NS.CODIGO_CLIENTE"),
                      kDoNumero,
                  } +
                  SemNotaEntrada()};

    // One event per order item lot the label is on, dated by that lot's movement and coloured 0.
    r << Ramo{QStringLiteral("--expedicao"),
              QStringLiteral("L.ID_LOTE_ENTRADA"),
              Literal(QStringLiteral("Expedição")),
              QStringLiteral("ITL.DATA_MOVIMENTACAO"),
              {Linha(QStringLiteral("Pedido Nro: "), {N("PE.SEQUENCIAL_PEDIDO")}),
               CodigoNome(QStringLiteral("Categoria: "), "CP.SEQUENCIAL_CATEGORIA_PEDIDO", "CP.DESCRICAO"),
               CodigoNome(QStringLiteral("Cliente: "), "PE.CODIGO_CLIENTE", "CL.RAZAO_SOCIAL"), kBranco,
               Usuario("ITL.USUARIO_CRIACAO"), kBranco},
              kSemData,
              kSemData,
              Literal(QStringLiteral("Expedida")),
              QStringLiteral("0"),
              Expedicao,
              QStringLiteral("ITL.ID_ITEM_PEDIDO_LOTE"),
              ComProduto(kLoteEntrada) + Pedido() +
                  QStringList{
                      QStringLiteral("JOIN KELDA_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = PE.CODIGO_CLIENTE"),
                      kDoNumero,
                  }};

    // One event per outgoing note of the label's order. Its date is the electronic invoice's
    // creation, or the order's invoicing date when the note has no NOTA_FISCAL row, which is an
    // outer join.
    r << Ramo{
        QStringLiteral("--Faturamento"),
        QStringLiteral("L.ID_LOTE_ENTRADA"),
        Literal(QStringLiteral("Faturamento")),
        QStringLiteral("COALESCE(NFE.DATA_CRIACAO, PE.DATA_FATURAMENTO)"),
        {Linha(QStringLiteral("Nota Fiscal: "),
               {T("NS.ESPECIE"), Literal(QStringLiteral(" - ")), N("NS.NOTA_SAIDA"),
                Literal(QStringLiteral(" - Série: ")), T("NS.SERIE")}),
         CodigoNome(QStringLiteral("Categoria: "), "CP.SEQUENCIAL_CATEGORIA_PEDIDO", "CP.DESCRICAO"),
         CodigoNome(QStringLiteral("Cliente: "), "PE.CODIGO_CLIENTE", "CL.RAZAO_SOCIAL"),
         Linha(QStringLiteral("Pedido Nro: "), {N("PE.SEQUENCIAL_PEDIDO")}), kBranco, kBranco},
        kSemData,
        kSemData,
        Literal(QStringLiteral("Vendida")),
        QStringLiteral("2"),
        Faturamento,
        QStringLiteral("NS.SEQUENCIAL_NOTA_SAIDA"),
        ComProduto(kLoteEntrada) + Pedido() +
            QStringList{
                QStringLiteral("JOIN KELDA_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_PEDIDO = PE.SEQUENCIAL_PEDIDO"),
                QStringLiteral("JOIN KELDA_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = NS.CODIGO_CLIENTE"),
                QStringLiteral(
                    "LEFT JOIN KELDA_NFE.NOTA_FISCAL NFE ON NFE.ID_NOTA_FISCAL = NS.ID_NOTA_FISCAL"),
                kDoNumero,
            }};

    // A label created by a return. The B.O. chain is inner; the entry invoice, its category and
    // the customer are outer, so the event still shows with empty invoice text when the B.O. has
    // no invoice.
    r << Ramo{
        QStringLiteral("--Devolução"),
        QStringLiteral("L.ID_LOTE_ENTRADA"),
        Literal(QStringLiteral("Devolução")),
        QStringLiteral("L.DATA_ETIQUETA"),
        {Linha(QStringLiteral("Nota Fiscal: "),
               {T("NE.ESPECIE"), Literal(QStringLiteral(" - ")), N("NE.NOTA_ENTRADA"),
                Literal(QStringLiteral(" - Série: ")), T("NE.SERIE")}),
         CodigoNome(QStringLiteral("Categoria: "), "CNE.SEQUENCIAL_CATEGORIA_ENTRADA", "CNE.DESCRICAO"),
         CodigoNome(QStringLiteral("Cliente: "), "NE.CODIGO_CLIENTE", "CL.RAZAO_SOCIAL"),
         Linha(QStringLiteral("B.O.: "), {N("BO.ID_BOLETIM_OCORRENCIA_DEV")}), kBranco, kBranco},
        kSemData,
        kSemData,
        Literal(QStringLiteral("Devolvida")),
        QStringLiteral("0"),
        Origem,
        QStringLiteral("ILD.ID_ITEM_LOTE_DEVOLUCAO"),
        ComProduto(kLoteEntrada) +
            QStringList{
                QStringLiteral("JOIN KELDA_VEN.ITEM_LOTE_DEVOLUCAO ILD ON ILD.ID_ITEM_LOTE_DEVOLUCAO = "
                               "L.ID_ITEM_LOTE_DEVOLUCAO"),
                QStringLiteral("JOIN KELDA_VEN.BOLETIM_OCORRENCIA_DEV_ITEM BOI ON "
                               "BOI.ID_BOLETIM_OCORRENCIA_DEV_ITEM = ILD.ID_BOLETIM_OCORRENCIA_DEV_ITEM"),
                QStringLiteral("JOIN KELDA_VEN.BOLETIM_OCORRENCIA_DEV BO ON BO.ID_BOLETIM_OCORRENCIA_DEV = "
                               "BOI.ID_BOLETIM_OCORRENCIA_DEV"),
                QStringLiteral("LEFT JOIN KELDA_MAT.NOTA_ENTRADA NE ON NE.SEQUENCIAL_NOTA_ENTRADA = "
                               "BO.SEQUENCIAL_NOTA_ENTRADA"),
                QStringLiteral("LEFT JOIN KELDA_MAT.CATEGORIA_NOTA_ENTRADA CNE ON "
                               "CNE.SEQUENCIAL_CATEGORIA_ENTRADA = NE.SEQUENCIAL_CATEGORIA_ENTRADA"),
                QStringLiteral("LEFT JOIN KELDA_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = NE.CODIGO_CLIENTE"),
                kDoNumero,
            }};

    // One event per requisition item the label is on, coloured 2; only the first two lines carry
    // text.
    r << Ramo{QStringLiteral("--Requisição"),
              QStringLiteral("L.ID_LOTE_ENTRADA"),
              Literal(QStringLiteral("Requisição")),
              QStringLiteral("RP.DATA_MOVIMENTO"),
              {Linha(QStringLiteral("Nro Requisição: "), {N("RP.ID_REQUISICAO_PRODUTO")}),
               Usuario("RPI.USUARIO"), kBranco, kBranco, kBranco, kBranco},
              kSemData,
              kSemData,
              Literal(QStringLiteral("Requisitada")),
              QStringLiteral("2"),
              Requisicao,
              QStringLiteral("RPI.ID_REQUISICAO_PRODUTO_ITEM"),
              ComProduto(kLoteEntrada) +
                  QStringList{
                      QStringLiteral(
                          "JOIN KELDA_VEN.REQUISICAO_PRODUTO_ITEM RPI ON RPI.ID_REQUISICAO_PRODUTO_ITEM = "
                          "L.ID_REQUISICAO_PRODUTO_ITEM"),
                      QStringLiteral("JOIN KELDA_VEN.REQUISICAO_PRODUTO RP ON RP.ID_REQUISICAO_PRODUTO = "
                                     "RPI.ID_REQUISICAO_PRODUTO"),
                      kDoNumero,
                  }};

    // One event per inventory product line that cancelled the label, dated by the end of its
    // inventory's counting and coloured 1.
    r << Ramo{QStringLiteral("--Inventário"),
              QStringLiteral("L.ID_LOTE_ENTRADA"),
              Literal(QStringLiteral("Cancelada em Inventário")),
              QStringLiteral("I.DATA_FIM_CONTAGEM"),
              {Linha(QStringLiteral("Nro Inventário: "), {N("I.ID_INVENTARIO")}),
               CodigoNome(QStringLiteral("Almoxarifado: "), "ALM.CODIGO_ALMOXARIFADO", "ALM.NOME"), kBranco,
               kBranco, kBranco, kBranco},
              kSemData,
              kSemData,
              Literal(QStringLiteral("Cancelada")),
              QStringLiteral("1"),
              Inventario,
              QStringLiteral("IC.ID_INVENTARIO_PRODUTO"),
              ComProduto(kLoteEntrada) +
                  QStringList{
                      QStringLiteral("JOIN KELDA_PCP.INVENTARIO_CANCELADAS IC ON IC.ID_LOTE_ENTRADA = "
                                     "L.ID_LOTE_ENTRADA"),
                      QStringLiteral("JOIN KELDA_PCP.INVENTARIO_PRODUTO IPDT ON IPDT.ID_INVENTARIO_PRODUTO = "
                                     "IC.ID_INVENTARIO_PRODUTO"),
                      QStringLiteral("JOIN KELDA_PCP.INVENTARIO I ON I.ID_INVENTARIO = IPDT.ID_INVENTARIO"),
                      QStringLiteral("JOIN KELDA_MAT.ALMOXARIFADO ALM ON ALM.CODIGO_ALMOXARIFADO = "
                                     "I.CODIGO_ALMOXARIFADO"),
                      kDoNumero,
                  }};

    // One event per boning weighing of the label. Order, PCP table and production line are inner
    // joins, the family outer. LINHA_6 gets L.DATA_MOVIMENTACAO_SAIDA appended on screen.
    r << Ramo{
        QStringLiteral("--Consumo na O.P."),
        QStringLiteral("L.ID_LOTE_ENTRADA"),
        Literal(QStringLiteral("Consumo em O.P.")),
        QStringLiteral("PD.DATA_MOVIMENTO"),
        {Linha(QStringLiteral("O.P.: "), {N("TP.ID_TABELA_PCP")}),
         CodigoNome(QStringLiteral("Linha de Produção: "), "LPC.ID_LINHA_PRODUCAO", "LPC.DESCRICAO"),
         Linha(QStringLiteral("Descrição: "), {T("TP.DESCRICAO")}),
         CodigoNome(QStringLiteral("Família: "), "FAM.CODIGO_FAMILIA", "FAM.DESCRICAO"),
         Usuario("PD.USUARIO"), Linha(QStringLiteral("Data Movimentação: "))},
        kSemData,
        QStringLiteral("L.DATA_MOVIMENTACAO_SAIDA"),
        Literal(QStringLiteral("Consumida Produção")),
        QStringLiteral("2"),
        Consumo,
        QStringLiteral("PD.ID_PESAGEM_DESOSSA"),
        ComProduto(kLoteEntrada) +
            QStringList{
                QStringLiteral("JOIN KELDA_PEC.PESAGEM_DESOSSA PD ON PD.ID_LOTE_ENTRADA = L.ID_LOTE_ENTRADA"),
                QStringLiteral(
                    "JOIN KELDA_PCP.ORDEM_PRODUCAO OP ON OP.ID_ORDEM_PRODUCAO = PD.ID_ORDEM_PRODUCAO"),
                QStringLiteral("JOIN KELDA_PCP.TABELA_PCP TP ON TP.ID_TABELA_PCP = OP.ID_TABELA_PCP"),
                QStringLiteral("JOIN KELDA_PCP.LINHA_PRODUCAO LPC ON LPC.ID_LINHA_PRODUCAO = "
                               "TP.ID_LINHA_PRODUCAO"),
                QStringLiteral("LEFT JOIN KELDA_PCP.FAMILIA FAM ON FAM.ID_FAMILIA = TP.ID_FAMILIA"),
                kDoNumero,
            }};

    // Every downgrade motive of a label row is numbered within that row (a reused number has rows of its
    // own), in the order the motives were recorded; the first six fill the six lines of one event.
    QStringList desclassificacao{
        QStringLiteral("FROM (SELECT L.ID_LOTE_ENTRADA,"),
        QStringLiteral("             trunc_data(H.DATA_DESCLASSIFICACAO) DATA_OPERACAO,"),
        QStringLiteral("             H.ID_HISTORICO_ANOMALIA_QUARTOS ID_ORIGEM,"),
        QStringLiteral("             ") + Linha(QStringLiteral("Motivo - "), {T("M.DESCRICAO")}) +
            QStringLiteral(" MOTIVO,"),
        QStringLiteral("             ROW_NUMBER() OVER (PARTITION BY L.ID_LOTE_ENTRADA"),
        QStringLiteral(
            "                                ORDER BY CASE WHEN H.DATA_DESCLASSIFICACAO IS NULL THEN 0 "
            "ELSE 1 END,"),
        QStringLiteral("                                         H.DATA_DESCLASSIFICACAO,"),
        QStringLiteral("                                         H.ID_HISTORICO_ANOMALIA_QUARTOS) N"),
        QStringLiteral("        FROM KELDA_PCP.LOTE_ENTRADA L"),
        QStringLiteral(
            "        JOIN KELDA_PCP.HISTORICO_ANOMALIA_QUARTOS H ON H.ID_LOTE_ENTRADA = L.ID_LOTE_ENTRADA"),
        QStringLiteral(
            "        JOIN KELDA_PEC.MOTIVO_DESCLASSIFICACAO M ON M.SIGLA = H.MOTIVO_DESCLASSIFICACAO"),
        QStringLiteral("       ") + kDoNumero + QStringLiteral(") D"),
        QStringLiteral("GROUP BY D.ID_LOTE_ENTRADA"),
    };
    std::array<QString, 6> motivos;
    for (int i = 0; i < 6; ++i)
        motivos[size_t(i)] = QStringLiteral("MAX(CASE WHEN D.N = %1 THEN D.MOTIVO END)").arg(i + 1);
    // This branch's SELECT is grouped by D.ID_LOTE_ENTRADA. Every expression here is therefore
    // that column, a constant or an aggregate: the latest truncated date and the smallest history
    // id.
    r << Ramo{QStringLiteral("--Desclassificacao de Quartos"),
              QStringLiteral("D.ID_LOTE_ENTRADA"),
              Literal(QStringLiteral("Desclassificação Quartos")),
              QStringLiteral("MAX(D.DATA_OPERACAO)"),
              motivos,
              kSemData,
              kSemData,
              Literal(QStringLiteral("Quarto Desclassificado")),
              QStringLiteral("2"),
              Desclassificacao,
              QStringLiteral("MIN(D.ID_ORIGEM)"),
              desclassificacao};

    // Produced labels only, meaning rows with no reception item and no return item. The production
    // order join is inner, so a label without an order gets no production event.
    r << Ramo{QStringLiteral("--Produção"),
              QStringLiteral("L.ID_LOTE_ENTRADA"),
              Literal(QStringLiteral("Produção")),
              QStringLiteral("L.DATA_ETIQUETA"),
              {Linha(QStringLiteral("O.P.: "), {N("TP.ID_TABELA_PCP")}),
               CodigoNome(QStringLiteral("Linha de Produção: "), "LPC.ID_LINHA_PRODUCAO", "LPC.DESCRICAO"),
               Linha(QStringLiteral("Descrição: "), {T("TP.DESCRICAO")}),
               CodigoNome(QStringLiteral("Família: "), "FAM.CODIGO_FAMILIA", "FAM.DESCRICAO"), kBranco,
               kBranco},
              kSemData,
              kSemData,
              Literal(QStringLiteral("Produzida")),
              QStringLiteral("0"),
              Origem,
              QStringLiteral("L.ID_LOTE_ENTRADA"),
              {
                  QStringLiteral("FROM KELDA_PCP.LOTE_ENTRADA L"),
                  QStringLiteral("JOIN KELDA_PCP.TABELA_PCP TP ON TP.ID_TABELA_PCP = L.ID_TABELA_PCP"),
                  QStringLiteral(
                      "JOIN KELDA_PCP.LINHA_PRODUCAO LPC ON LPC.ID_LINHA_PRODUCAO = TP.ID_LINHA_PRODUCAO"),
                  QStringLiteral("LEFT JOIN KELDA_PCP.FAMILIA FAM ON FAM.ID_FAMILIA = TP.ID_FAMILIA"),
                  kDoNumero,
                  QStringLiteral("AND L.ID_ITEM_RECEPCAO_PRODUTO IS NULL"),
                  QStringLiteral("AND L.ID_ITEM_LOTE_DEVOLUCAO IS NULL"),
              }};

    // Pieces are whole numbers as a rule: written without decimals then, as both backends write them
    // alike; a fraction is written as the engine writes a floating number.
    const QString pecas =
        QStringLiteral("CASE WHEN TPI.QUANTIDADE_CONFERIDA = ROUND(TPI.QUANTIDADE_CONFERIDA) "
                       "THEN CAST(CAST(TPI.QUANTIDADE_CONFERIDA AS BIGINT) AS VARCHAR(40)) "
                       "ELSE CAST(CAST(TPI.QUANTIDADE_CONFERIDA AS DOUBLE PRECISION) AS VARCHAR(40)) "
                       "END");
    // One event per transformation item of the label. The piece count 3.0 is written "3", while
    // 2.5 takes the text of its DOUBLE PRECISION cast.
    r << Ramo{
        QStringLiteral("--Reclassificação"),
        QStringLiteral("L.ID_LOTE_ENTRADA"),
        Literal(QStringLiteral("Reclassificação")),
        QStringLiteral("COALESCE(TP.DATA_FECHAMENTO, TP.DATA)"),
        {Linha(QStringLiteral("Transformação Loja: "), {N("TP.ID_TRANSFORMACAO_PRODUTO")}),
         CodigoNome(QStringLiteral("Almoxarifado Destino: "), "AL.CODIGO_ALMOXARIFADO", "AL.NOME"),
         Linha(QStringLiteral("Produto Destino: "),
               {N("P.CODIGO_PRODUTO"), Literal(QStringLiteral(" - ")), T("SUBSTR(P.DESCRICAO, 1, 60)")}),
         kBranco,
         Linha(QStringLiteral("Quantidade de Peças: "), {QStringLiteral("COALESCE(%1, '')").arg(pecas)}),
         kBranco},
        kSemData,
        kSemData,
        Literal(QStringLiteral("Reclassificado")),
        QStringLiteral("0"),
        Reclassificacao,
        QStringLiteral("TPI.ID_TRANSFORMACAO_PRODUTO_ITEM"),
        {
            QStringLiteral("FROM KELDA_PCP.LOTE_ENTRADA L"),
            QStringLiteral("JOIN KELDA_PCP.TRANSFORMACAO_PRODUTO_ITEM TPI ON TPI.ID_LOTE_ENTRADA = "
                           "L.ID_LOTE_ENTRADA"),
            QStringLiteral("JOIN KELDA_PCP.TRANSFORMACAO_PRODUTO TP ON TP.ID_TRANSFORMACAO_PRODUTO = "
                           "TPI.ID_TRANSFORMACAO_PRODUTO"),
            QStringLiteral("JOIN KELDA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = TP.PRODUTO_ORIGEM"),
            QStringLiteral("JOIN KELDA_MAT.ALMOXARIFADO AL ON AL.CODIGO_ALMOXARIFADO = "
                           "TP.ALMOXARIFADO_DESTINO"),
            kDoNumero,
        }};
    return r;
}

// Names of the six caption columns, indexed by line number minus one.
const char* const kLinhas[] = {"LINHA_1", "LINHA_2", "LINHA_3", "LINHA_4", "LINHA_5", "LINHA_6"};

} // namespace

QStringList ConsultaHistoricoEtiquetaSQL()
{
    // %1 is the table prefix for every column but the first, which callers prefix themselves. "T."
    // followed by colunas.arg("T.") gives T.ID_LOTE_ENTRADA, T.OPERACAO, ... T.COR.
    const QString colunas =
        QStringLiteral("ID_LOTE_ENTRADA, %1OPERACAO, %1DATA_OPERACAO, %1LINHA_1, %1LINHA_2, "
                       "%1LINHA_3, %1LINHA_4, %1LINHA_5, %1LINHA_6, %1DATA_LINHA_5, "
                       "%1DATA_LINHA_6, %1STATUS, %1COR");
    QStringList l;
    l << QStringLiteral("SELECT T.") + colunas.arg(QStringLiteral("T.")) + QLatin1Char(',');
    // SEQUENCIA_OPERACAO numbers events oldest first, with undated events before every dated one.
    // Ties on date are broken by label id, stage, origin id, operation and then the six lines.
    l << QStringLiteral(
        "       ROW_NUMBER() OVER (ORDER BY CASE WHEN T.DATA_OPERACAO IS NULL THEN 0 ELSE 1 END,");
    l << QStringLiteral(
        "                                   T.DATA_OPERACAO, T.ID_LOTE_ENTRADA, T.ORDEM_EVENTO, "
        "T.ID_ORIGEM, T.OPERACAO,");
    // The lines are coalesced so that a null line sorts as empty text, whatever place the engine
    // gives nulls.
    l << QStringLiteral(
        "                                   COALESCE(T.LINHA_1, ''), COALESCE(T.LINHA_2, ''), "
        "COALESCE(T.LINHA_3, ''),");
    l << QStringLiteral(
        "                                   COALESCE(T.LINHA_4, ''), COALESCE(T.LINHA_5, ''), "
        "COALESCE(T.LINHA_6, '')) SEQUENCIA_OPERACAO");
    // Rows from any branches or joins that agree on every shown column collapse into one. The
    // lowest stage and origin id are kept for the ordering.
    l << QStringLiteral("  FROM (SELECT X.") + colunas.arg(QStringLiteral("X.")) + QLatin1Char(',');
    l << QStringLiteral("               MIN(X.ORDEM_EVENTO) ORDEM_EVENTO,");
    l << QStringLiteral("               MIN(X.ID_ORIGEM) ID_ORIGEM");
    l << QStringLiteral("          FROM (");
    const QList<Ramo> ramos = Ramos();
    for (int i = 0; i < ramos.size(); ++i) {
        // UNION ALL keeps duplicates; the GROUP BY around it removes them.
        if (i > 0) l << QStringLiteral("        UNION ALL");
        l << Texto(ramos[i]);
    }
    l << QStringLiteral("               ) X");
    l << QStringLiteral("         GROUP BY X.") + colunas.arg(QStringLiteral("X.")) + QStringLiteral(") T");
    // Newest first, so row 0 is the latest event, which CorHistorico reads.
    l << QStringLiteral(" ORDER BY SEQUENCIA_OPERACAO DESC");
    return l;
}

void PreparaConsultaHistorico(platform::Query& query, const QString& numeroCaixa)
{
    // The SQL is set only on a query that has none yet, so a reused query keeps its text and only
    // the parameter is bound again.
    if (query.sql().isEmpty()) query.setSql(ConsultaHistoricoEtiquetaSQL());
    // The number is trimmed before binding: " 123 " searches for 123.
    query.paramByName(QStringLiteral("numero_caixa")).setText(numeroCaixa.trimmed());
}

QString LinhaHistorico(const platform::Query& query, int row, int n)
{
    // n must be 1 to 6, since it indexes kLinhas.
    const QString texto = query.value(row, query.fieldIndex(QLatin1String(kLinhas[n - 1]))).toString();
    if (n < 5) return texto;
    const int coluna = query.fieldIndex(QStringLiteral("DATA_LINHA_%1").arg(n));
    const QVariant data = query.value(row, coluna);
    if (data.isNull()) return texto;
    QDateTime quando = data.toDateTime();
    // A timestamp the driver returns as text in yyyy-MM-dd HH:mm:ss form is parsed here.
    if (!quando.isValid())
        quando = QDateTime::fromString(data.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // The date follows the caption directly, so 'Data Cancelamento: ' reads as that caption
    // followed by the date in dd/MM/yyyy HH:mm:ss form.
    return texto + quando.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

EventoEtiqueta EventoHistorico(const platform::Query& query, int row)
{
    // Each read looks the column up by name, so the result's column order does not matter.
    auto valor = [&](const char* coluna) {
        return query.value(row, query.fieldIndex(QLatin1String(coluna)));
    };
    EventoEtiqueta e;
    e.sequencia = valor("SEQUENCIA_OPERACAO").toInt();
    e.operacao = valor("OPERACAO").toString();
    const QVariant data = valor("DATA_OPERACAO");
    // A null date leaves e.data at its default; a date that arrives as text is parsed as in
    // LinhaHistorico.
    if (!data.isNull()) {
        e.data = data.toDateTime();
        if (!e.data.isValid())
            e.data = QDateTime::fromString(data.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    for (int n = 1; n <= 6; ++n)
        e.linhas[size_t(n - 1)] = LinhaHistorico(query, row, n);
    e.idLoteEntrada = valor("ID_LOTE_ENTRADA").toLongLong();
    e.status = valor("STATUS").toString();
    // COR is read as an int, the same value CorHistorico returns for the first row.
    e.cor = valor("COR").toInt();
    return e;
}

int CorHistorico(const platform::Query& query)
{
    // A closed query or one with no rows gives CorVerde.
    if (!query.active() || query.isEmpty()) return CorVerde;
    // Row 0 is the latest event under the query's ORDER BY, so its colour is the one returned.
    return query.value(0, query.fieldIndex(QStringLiteral("COR"))).toInt();
}

QList<EventoEtiqueta> HistoricoEtiqueta(const QString& numeroCaixa)
{
    // A fresh query on each call, so PreparaConsultaHistorico always installs the SQL.
    platform::Query q(nullptr, AliasBanco);
    PreparaConsultaHistorico(q, numeroCaixa);
    q.open();
    QList<EventoEtiqueta> eventos;
    // The events keep the query's order, newest first.
    for (int r = 0; r < q.recordCount(); ++r)
        eventos << EventoHistorico(q, r);
    return eventos;
}
