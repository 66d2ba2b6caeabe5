/*
 * Builds the quality screen's code-field SQL in two kinds: description reads that run at once and
 * give an optional value, and lookup list texts handed back for a dialog to run. Most description
 * reads go through descricao and primeiraLinha, which bind the code to :CHAVE, open a local query
 * on AliasBanco and read the first row. Catalogue names go through the shared BuscaDescricao
 * instead. Record reads build their own query and fill a struct from its first row. List texts
 * splice only fixed text, quoted operation letters and numeric literals, and append company
 * filters as AND clauses after a WHERE that the text itself provides.
 */
#include <data/quality/CamposCodigoSQL.h>

#include <data/AliasBanco.h>
#include <data/PermissaoEmpresa.h>
#include <data/U_Rotinas.h>
#include <platform/db/Query.h>

namespace CamposCodigoSQL {

namespace {

// Reads the one-row description query `q`, already bound, opening it.
std::optional<DescricaoCodigo> primeiraLinha(platform::Query& q)
{
    // Only the row current after open, the first, is read; later rows are ignored.
    q.open();
    if (q.isEmpty()) return std::nullopt;
    DescricaoCodigo d;
    // SEQUENCIAL is optional because only some description queries alias an id to it. The sector
    // and motive queries do; Produto, Camara and the rest do not, so their sequencial keeps its
    // default.
    d.descricao = q.fieldValue(QStringLiteral("DESCRICAO"));
    if (q.fieldIndex(QStringLiteral("SEQUENCIAL")) >= 0)
        d.sequencial = q.asInteger(QStringLiteral("SEQUENCIAL"));
    return d;
}

// The first row of a one-row description query with the code bound to :CHAVE.
std::optional<DescricaoCodigo> descricao(const QString& sql, qint64 codigo)
{
    // The query has no owner and lives only for this call, so each description read opens its own
    // query.
    platform::Query q(nullptr, AliasBanco);
    q.setText(sql);
    // The operator's code is bound, never spliced into the text, so every description SQL must
    // name :CHAVE.
    q.paramByName(QStringLiteral("CHAVE")).setInteger(codigo);
    return primeiraLinha(q);
}

// The kind of a motive as the database keeps it; one of two fixed letters.
QString tipoMotivo(Operacao tipo)
{
    // Wraps the operation's letter in single quotes so it can be spliced into the SQL as a string
    // literal: a letter X becomes 'X'.
    return QStringLiteral("'") + QLatin1String(LetraOperacao(tipo)) + QStringLiteral("'");
}

// "company equal to X unless 0", for a list: the company written as a numeric literal; and in every case
// a company the user may work with, so that 0 lists the permitted companies only.
QString empresaDe(const QString& coluna, CodigoEmpresa empresa)
{
    // Company 5 on LP.CODIGO_EMPRESA gives " AND LP.CODIGO_EMPRESA = 5" followed by the permission
    // condition; company 0 gives the permission condition alone. Because the result starts with
    // AND, callers place it after a WHERE clause, using "WHERE 1 = 1" when they have no other
    // condition.
    return (empresa != 0 ? QStringLiteral(" AND ") + coluna + QStringLiteral(" = ") + LiteralNumerico(empresa)
                         : QString()) +
           PermissaoEmpresa::Condicao(coluna);
}

// A catalogue's description column through the shared lookup; none when no row matches.
std::optional<QString> buscaDescricao(const QString& tabela, const QString& coluna, const QString& chave,
                                      qint64 codigo, const QString& condicao = QString())
{
    // The code is passed as a qlonglong variant. A null result, meaning no row matched, becomes
    // none, while a found row's value is turned to text.
    const QVariant v = BuscaDescricao(tabela, coluna, chave, QVariant(qlonglong(codigo)), condicao);
    if (v.isNull()) return std::nullopt;
    return v.toString();
}

} // namespace

// ----- the block dialog and the documents tab ----------------------------------------------------

std::optional<DescricaoCodigo> SetorAtivo(qint64 codigo)
{
    // Only active sectors match, so an inactive code gives none here, unlike SetorCadastrado. The
    // id is aliased SEQUENCIAL so that primeiraLinha keeps it.
    return descricao(QStringLiteral("SELECT S.DESCRICAO, S.ID_SETOR_INDUSTRIA SEQUENCIAL "
                                    "FROM KELDA_PCP.SETOR_INDUSTRIA S "
                                    "WHERE S.ATIVO = 1 AND S.CODIGO_SETOR = :CHAVE"),
                     codigo);
}

QString ListaSetoresAtivos()
{
    // The quoted aliases are the column titles the lookup dialog shows; the sectors are listed by
    // code.
    return QStringLiteral("SELECT S.CODIGO_SETOR \"Código\", S.DESCRICAO \"Descrição\" "
                          "FROM KELDA_PCP.SETOR_INDUSTRIA S WHERE S.ATIVO = 1 ORDER BY S.CODIGO_SETOR");
}

std::optional<DescricaoCodigo> MotivoAtivo(Operacao tipo, qint64 codigo)
{
    // The kind is spliced as a quoted letter through %1 while the code stays bound. A motive of
    // the other kind, or an inactive one, gives none.
    return descricao(QStringLiteral("SELECT M.DESCRICAO, M.ID_MOTIVO_BLOQUEIO SEQUENCIAL "
                                    "FROM KELDA_PCP.MOTIVO_BLOQUEIO M WHERE M.ATIVO = 1 "
                                    "AND M.TIPO = %1 AND M.CODIGO_MOTIVO_BLOQUEIO = :CHAVE")
                         .arg(tipoMotivo(tipo)),
                     codigo);
}

QString ListaMotivosAtivos(Operacao tipo)
{
    // Lists the same set MotivoAtivo accepts: active motives whose TIPO equals the quoted letter
    // of the given operation.
    return QStringLiteral("SELECT M.CODIGO_MOTIVO_BLOQUEIO \"Código\", M.DESCRICAO \"Descrição\" "
                          "FROM KELDA_PCP.MOTIVO_BLOQUEIO M WHERE M.ATIVO = 1 AND M.TIPO = %1 "
                          "ORDER BY M.CODIGO_MOTIVO_BLOQUEIO")
        .arg(tipoMotivo(tipo));
}

std::optional<Setor> SetorCadastrado(qint64 codigo)
{
    platform::Query q(nullptr, AliasBanco);
    // There is no ATIVO filter, so an inactive sector is still found. COALESCE turns a null flag
    // into 0, which reads as inactive below.
    q.setSql({QStringLiteral("SELECT CODIGO_SETOR, DESCRICAO, ID_SETOR_INDUSTRIA, COALESCE(ATIVO, 0) ATIVO"),
              QStringLiteral("  FROM KELDA_PCP.SETOR_INDUSTRIA WHERE CODIGO_SETOR = :CODIGO_SETOR")});
    q.paramByName(QStringLiteral("CODIGO_SETOR")).setInteger(codigo);
    q.open();
    if (q.isEmpty()) return std::nullopt;
    Setor s;
    s.descricao = q.asString(QStringLiteral("DESCRICAO"));
    s.id = q.asInteger(QStringLiteral("ID_SETOR_INDUSTRIA"));
    // Any non-zero flag counts as active.
    s.ativo = q.asInteger(QStringLiteral("ATIVO")) != 0;
    return s;
}

std::optional<Motivo> MotivoCadastrado(qint64 codigo)
{
    platform::Query q(nullptr, AliasBanco);
    // Neither state nor kind filters this read, so the caller can tell an unknown motive from an
    // inactive one or one of the wrong kind.
    q.setSql(
        {QStringLiteral("SELECT ID_MOTIVO_BLOQUEIO, DESCRICAO, TIPO, COALESCE(ATIVO, 0) ATIVO"),
         QStringLiteral(
             "  FROM KELDA_PCP.MOTIVO_BLOQUEIO WHERE CODIGO_MOTIVO_BLOQUEIO = :CODIGO_MOTIVO_BLOQUEIO")});
    q.paramByName(QStringLiteral("CODIGO_MOTIVO_BLOQUEIO")).setInteger(codigo);
    q.open();
    if (q.isEmpty()) return std::nullopt;
    Motivo m;
    m.descricao = q.asString(QStringLiteral("DESCRICAO"));
    m.id = q.asInteger(QStringLiteral("ID_MOTIVO_BLOQUEIO"));
    m.ativo = q.asInteger(QStringLiteral("ATIVO")) != 0;
    const QString tipo = q.asString(QStringLiteral("TIPO"));
    // TIPO is compared with each operation's letter, and tipo is set only on a match. A value
    // matching neither letter leaves it empty.
    for (Operacao op : {Operacao::Bloqueio, Operacao::Desbloqueio})
        if (tipo == QLatin1String(LetraOperacao(op))) m.tipo = op;
    return m;
}

// ----- the screen's company bar and labels tab ---------------------------------------------------

std::optional<QString> RazaoSocialEmpresa(CodigoEmpresa empresa)
{
    // A company code with no row in the table gives none.
    return buscaDescricao(QStringLiteral("KELDA_FIS.Empresa"), QStringLiteral("Razao_Social"),
                          QStringLiteral("Codigo_empresa"), empresa);
}

QString ListaEmpresas()
{
    // UNION ALL appends a row 0 labelled "<Todas>" to the permitted companies. ORDER BY 1 sorts by
    // code, so that row comes before any positive company code.
    return QStringLiteral(
        "SELECT CODIGO_EMPRESA \"Código\", RAZAO_SOCIAL \"Razão Social\" FROM KELDA_FIS.EMPRESA "
        "WHERE permissao_empresa(CODIGO_EMPRESA) = 1 "
        "UNION ALL SELECT 0, '<Todas>' FROM DUAL ORDER BY 1");
}

std::optional<QString> NomeAlmoxarifado(CodigoEmpresa empresa, qint64 almoxarifado)
{
    // Unlike the lists, company 0 is not read as "all" here: the location must belong to exactly
    // the given company, compared as a numeric literal.
    return buscaDescricao(QStringLiteral("KELDA_MAT.V_ALMOXARIFADO"), QStringLiteral("NOME"),
                          QStringLiteral("CODIGO_ALMOXARIFADO"), almoxarifado,
                          QStringLiteral("CODIGO_EMPRESA = ") + LiteralNumerico(empresa));
}

QString ListaAlmoxarifados(CodigoEmpresa empresa)
{
    // The company filter always applies, even for 0. The permission condition follows %1 directly,
    // so it carries its own leading separator.
    return QStringLiteral(
               "SELECT codigo_almoxarifado \"Código\", nome \"Almoxarifado\" FROM KELDA_MAT.V_ALMOXARIFADO "
               "WHERE codigo_empresa = %1%2 ORDER BY codigo_almoxarifado")
        .arg(LiteralNumerico(empresa), PermissaoEmpresa::Condicao(QStringLiteral("codigo_empresa")));
}

std::optional<QString> DescricaoLinhaProducao(qint64 linha)
{
    return buscaDescricao(QStringLiteral("KELDA_PCP.LINHA_PRODUCAO"), QStringLiteral("descricao"),
                          QStringLiteral("id_linha_producao"), linha);
}

std::optional<QString> DescricaoOrdemProducao(qint64 ordem)
{
    return buscaDescricao(QStringLiteral("KELDA_PCP.TABELA_PCP"), QStringLiteral("descricao"),
                          QStringLiteral("id_tabela_pcp"), ordem);
}

QString ListaLinhasProducao(CodigoEmpresa empresa)
{
    return QStringLiteral(
               "SELECT LP.ID_LINHA_PRODUCAO \"Código\", CAST(LP.ID_LINHA_PRODUCAO AS VARCHAR(20)) || ' - ' "
               "|| "
               "LP.DESCRICAO \"Descrição\" FROM KELDA_PCP.LINHA_PRODUCAO LP WHERE LP.ATIVA = 1 "
               "AND LP.CODIGO_EMPRESA IN (SELECT EP.CODIGO_EMPRESA FROM KELDA.EMPRESAS_PERMITIDAS EP)") +
           empresaDe(QStringLiteral("LP.CODIGO_EMPRESA"), empresa) +
           QStringLiteral(" ORDER BY LP.ID_LINHA_PRODUCAO");
}

QString ListaOrdensProducao(CodigoEmpresa empresa)
{
    // Orders are joined to their line to reach the line's company and description. Orders carry no
    // active filter, and the latest programming date comes first.
    return QStringLiteral(
               "SELECT T.ID_TABELA_PCP \"Código\", T.DESCRICAO \"Descrição\", T.DATA_PROGRAMACAO \"Data "
               "Programação\", LP.DESCRICAO \"Linha Produção\" FROM KELDA_PCP.TABELA_PCP T "
               "JOIN KELDA_PCP.LINHA_PRODUCAO LP ON LP.ID_LINHA_PRODUCAO = T.ID_LINHA_PRODUCAO "
               "WHERE LP.CODIGO_EMPRESA IN (SELECT EP.CODIGO_EMPRESA FROM KELDA.EMPRESAS_PERMITIDAS EP)") +
           empresaDe(QStringLiteral("LP.CODIGO_EMPRESA"), empresa) +
           QStringLiteral(" ORDER BY T.DATA_PROGRAMACAO DESC");
}

std::optional<DescricaoCodigo> Produto(qint64 codigo)
{
    // The query has no SEQUENCIAL column, so only the description is filled in.
    return descricao(QStringLiteral("SELECT DESCRICAO FROM KELDA_VEN.PRODUTO WHERE CODIGO_PRODUTO = :CHAVE"),
                     codigo);
}

std::optional<DescricaoCodigo> Camara(qint64 codigo)
{
    // The description carries the room's code, e.g. room 7 described X reads "X - 7", so rooms
    // with the same name stay apart.
    return descricao(
        QStringLiteral("SELECT DESCRICAO || ' - ' || CAST(CODIGO_CAMARA AS VARCHAR(20)) DESCRICAO "
                       "FROM KELDA_MAT.CAMARA WHERE CODIGO_CAMARA = :CHAVE"),
        codigo);
}

std::optional<DescricaoCodigo> Endereco(qint64 codigo)
{
    return descricao(
        QStringLiteral(
            "SELECT DESCRICAO FROM KELDA_MAT.ENDERECO_ALMOXARIFADO WHERE ID_ENDERECO_ALMOXARIFADO = :CHAVE"),
        codigo);
}

std::optional<DescricaoCodigo> Pallet(qint64 codigo)
{
    // A pallet's "description" is its opening date, DATA_ABERTURA.
    return descricao(
        QStringLiteral("SELECT DATA_ABERTURA DESCRICAO FROM KELDA_PCP.PALLET WHERE ID_PALLET = :CHAVE"),
        codigo);
}

std::optional<DescricaoCodigo> Destino(qint64 codigo)
{
    // Only active destinations of type 'D' match. They read as "(SIGLA) DESCRICAO".
    return descricao(
        QStringLiteral("SELECT '(' || SIGLA || ') ' || DESCRICAO DESCRICAO FROM KELDA_PEC.DESTINO_ABATE "
                       "WHERE TIPO_DESTINO = 'D' AND ATIVO = 1 AND ID_DESTINO_ABATE = :CHAVE"),
        codigo);
}

std::optional<DescricaoCodigo> OrdemVenda(CodigoEmpresa empresa, qint64 codigo)
{
    platform::Query q(nullptr, AliasBanco);
    // The inner join to PAIS means an order whose destination country has no row gives none.
    q.setText(QStringLiteral("SELECT OV.DESCRICAO FROM KELDA_VEN.ORDEM_VENDA OV "
                             "JOIN KELDA_FIS.PAIS P ON OV.PAIS_DESTINO = P.ID_PAIS "
                             "WHERE OV.ID_ORDEM_VENDA = :CHAVE") +
              PermissaoEmpresa::Condicao(QStringLiteral("OV.CODIGO_EMPRESA")) +
              (empresa != 0 ? QStringLiteral(" AND OV.CODIGO_EMPRESA = :CODIGO_EMPRESA") : QString()));
    q.paramByName(QStringLiteral("CHAVE")).setInteger(codigo);
    // The company is bound only when its clause was appended to the text above; 0 leaves only the
    // permission condition.
    if (empresa != 0) q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setInteger(empresa);
    return primeiraLinha(q);
}

std::optional<DescricaoCodigo> Recepcao(qint64 codigo)
{
    // The LEFT JOIN means a reception with no entity still returns a row, with a null NOME, so the
    // result is not none.
    return descricao(QStringLiteral("SELECT E.NOME DESCRICAO FROM KELDA_VEN.RECEPCAO_PRODUTO R "
                                    "LEFT JOIN KELDA_VEN.ENTIDADE E ON E.ID_ENTIDADE = R.ID_ENTIDADE "
                                    "WHERE R.ID_RECEPCAO_PRODUTO = :CHAVE"),
                     codigo);
}

std::optional<DescricaoCodigo> Boletim(qint64 codigo)
{
    // The inner join to CLIENTE means a report whose client has no row gives none. The report's
    // DATA serves as its description.
    return descricao(QStringLiteral("SELECT B.DATA DESCRICAO FROM KELDA_VEN.BOLETIM_OCORRENCIA_DEV B "
                                    "JOIN KELDA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = B.CODIGO_CLIENTE "
                                    "WHERE B.ID_BOLETIM_OCORRENCIA_DEV = :CHAVE"),
                     codigo);
}

QString ListaProdutos()
{
    return QStringLiteral("SELECT CODIGO_PRODUTO \"Código\", DESCRICAO \"Descrição\" FROM KELDA_VEN.PRODUTO "
                          "ORDER BY DESCRICAO");
}

QString ListaCamaras()
{
    // ORDER BY 2 sorts by the shown "description - code" text, not by the code.
    return QStringLiteral("SELECT CODIGO_CAMARA \"Código\", DESCRICAO || ' - ' || CAST(CODIGO_CAMARA AS "
                          "VARCHAR(20)) \"Câmara\", NUMERO_CAMARA \"Número Câmara\" FROM KELDA_MAT.CAMARA "
                          "ORDER BY 2");
}

QString ListaEnderecos(CodigoEmpresa empresa, qint64 camara)
{
    // Addresses reach their company through their stock location. A room of 0 or below applies no
    // room filter.
    return QStringLiteral("SELECT EA.ID_ENDERECO_ALMOXARIFADO \"Código\", EA.DESCRICAO \"Descrição\" "
                          "FROM KELDA_MAT.ENDERECO_ALMOXARIFADO EA JOIN KELDA_MAT.ALMOXARIFADO AL "
                          "ON AL.CODIGO_ALMOXARIFADO = EA.CODIGO_ALMOXARIFADO WHERE 1 = 1") +
           empresaDe(QStringLiteral("AL.CODIGO_EMPRESA"), empresa) +
           (camara > 0 ? QStringLiteral(" AND EA.ID_CAMARA = ") + LiteralNumerico(camara) : QString()) +
           QStringLiteral(" ORDER BY EA.ID_ENDERECO_ALMOXARIFADO");
}

QString ListaPallets()
{
    return QStringLiteral("SELECT ID_PALLET \"Código\", DATA_ABERTURA \"Data Abertura\" FROM "
                          "KELDA_PCP.PALLET ORDER BY DATA_ABERTURA DESC");
}

QString ListaDestinos()
{
    // Same filter as Destino. There is no ORDER BY, so the row order is left to the database.
    return QStringLiteral("SELECT ID_DESTINO_ABATE \"Código\", SIGLA \"Sigla\", DESCRICAO \"Descrição\" "
                          "FROM KELDA_PEC.DESTINO_ABATE WHERE TIPO_DESTINO = 'D' AND ATIVO = 1");
}

QString ListaOrdensVenda(CodigoEmpresa empresa)
{
    // Like OrdemVenda, this needs a matching PAIS row; the newest creation comes first.
    return QStringLiteral("SELECT OV.ID_ORDEM_VENDA \"Código\", OV.DESCRICAO \"Descrição\" FROM "
                          "KELDA_VEN.ORDEM_VENDA OV JOIN KELDA_FIS.PAIS P ON OV.PAIS_DESTINO = P.ID_PAIS "
                          "WHERE 1 = 1") +
           empresaDe(QStringLiteral("OV.CODIGO_EMPRESA"), empresa) +
           QStringLiteral(" ORDER BY OV.DATA_CRIACAO DESC");
}

QString ListaRecepcoes(CodigoEmpresa empresa)
{
    // The LEFT JOIN keeps receptions without an entity, with empty supplier columns; the newest
    // reception id comes first.
    return QStringLiteral(
               "SELECT R.ID_RECEPCAO_PRODUTO \"Recepção Produto\", R.DATA_RECEPCAO \"Data Recepção\", "
               "R.NUMERO_NOTA_ENTRADA \"Nota Entrada\", E.CODIGO_ENTIDADE \"Fornecedor\", "
               "E.RAZAO_SOCIAL \"Razão Social\" "
               "FROM KELDA_VEN.RECEPCAO_PRODUTO R LEFT JOIN KELDA_VEN.ENTIDADE E "
               "ON E.ID_ENTIDADE = R.ID_ENTIDADE WHERE 1 = 1") +
           empresaDe(QStringLiteral("R.CODIGO_EMPRESA"), empresa) +
           QStringLiteral(" ORDER BY R.ID_RECEPCAO_PRODUTO DESC");
}

QString ListaBoletins()
{
    // Restricted by the user's permitted companies only, with no company argument and no ORDER BY.
    return QStringLiteral("SELECT B.ID_BOLETIM_OCORRENCIA_DEV \"Número\", B.DATA \"Data\", B.CODIGO_CLIENTE "
                          "\"Cliente\", "
                          "C.RAZAO_SOCIAL \"Razão Social\" FROM KELDA_VEN.BOLETIM_OCORRENCIA_DEV B "
                          "JOIN KELDA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = B.CODIGO_CLIENTE WHERE 1 = 1") +
           PermissaoEmpresa::Condicao(QStringLiteral("B.CODIGO_EMPRESA"));
}

QString ListaRastreioOrigem(ColunaRastreio coluna, CodigoEmpresa empresa, qint64 ordemRecebimento)
{
    const QString fornecedor = QStringLiteral("E.CODIGO_ENTIDADE \"Fornecedor\", E.RAZAO_SOCIAL \"Razão "
                                              "Social\", E.CIDADE || '-' || E.UF \"Cidade\"");
    // The FROM and WHERE part is shared by all four layouts. A receipt of 0 or below lists items
    // of every receipt that passes the company filter.
    const QString itens =
        QStringLiteral(" FROM KELDA_PCP.RECEPCAO_ITEM_RASTREADO IR"
                       " JOIN KELDA_VEN.RECEPCAO_PRODUTO R ON R.ID_RECEPCAO_PRODUTO = IR.ID_RECEPCAO_PRODUTO"
                       " LEFT JOIN KELDA_VEN.ENTIDADE E ON E.ID_ENTIDADE = R.ID_ENTIDADE WHERE 1 = 1") +
        empresaDe(QStringLiteral("R.CODIGO_EMPRESA"), empresa) +
        (ordemRecebimento > 0
             ? QStringLiteral(" AND IR.ID_RECEPCAO_PRODUTO = ") + LiteralNumerico(ordemRecebimento)
             : QString());
    QString colunas, ordem;
    // The four layouts hold the same columns; only the leading column and the sort after the
    // receipt id change. Each column list ends with ", " so the supplier columns follow it
    // directly.
    switch (coluna) {
    case ColunaRastreio::Rastreio:
        colunas = QStringLiteral("IR.ID_RECEPCAO_ITEM_RASTREADO \"ID Rastreio Origem\", "
                                 "IR.ID_RECEPCAO_PRODUTO \"ID Ordem Recebimento\", "
                                 "IR.DOCUMENTO \"Documento\", IR.SIF \"SIF\", IR.LOTE \"Lote\", ");
        ordem = QStringLiteral(" ORDER BY IR.ID_RECEPCAO_ITEM_RASTREADO DESC");
        break;
    case ColunaRastreio::Documento:
        colunas =
            QStringLiteral("IR.DOCUMENTO \"Documento\", IR.ID_RECEPCAO_PRODUTO \"ID Ordem Recebimento\", "
                           "IR.ID_RECEPCAO_ITEM_RASTREADO \"ID Rastreio Origem\", IR.SIF \"SIF\", "
                           "IR.LOTE \"Lote\", ");
        ordem = QStringLiteral(" ORDER BY IR.ID_RECEPCAO_PRODUTO DESC, IR.DOCUMENTO");
        break;
    case ColunaRastreio::SIF:
        colunas = QStringLiteral("IR.SIF \"SIF\", IR.ID_RECEPCAO_PRODUTO \"ID Ordem Recebimento\", "
                                 "IR.ID_RECEPCAO_ITEM_RASTREADO \"ID Rastreio Origem\", "
                                 "IR.DOCUMENTO \"Documento\", IR.LOTE \"Lote\", ");
        ordem = QStringLiteral(" ORDER BY IR.ID_RECEPCAO_PRODUTO DESC, IR.SIF");
        break;
    case ColunaRastreio::Lote:
        colunas = QStringLiteral("IR.LOTE \"Lote\", IR.ID_RECEPCAO_PRODUTO \"ID Ordem Recebimento\", "
                                 "IR.ID_RECEPCAO_ITEM_RASTREADO \"ID Rastreio Origem\", "
                                 "IR.DOCUMENTO \"Documento\", IR.SIF \"SIF\", ");
        ordem = QStringLiteral(" ORDER BY IR.ID_RECEPCAO_PRODUTO DESC, IR.LOTE");
        break;
    }
    // Order of assembly: chosen columns, supplier columns, then FROM and filters, then ORDER BY.
    return QStringLiteral("SELECT ") + colunas + fornecedor + itens + ordem;
}

// ----- the returns tab ---------------------------------------------------------------------------

std::optional<PedidoDevolucao> PedidoComBoletim(qint64 pedido)
{
    platform::Query q(nullptr, AliasBanco);
    // The inner join to CLIENTE means an order whose client has no row gives none. The LEFT JOIN
    // gives one row per report, or a single row with a null report id when there is none. Sorting
    // by report id puts the lowest report first, and only that row is read.
    q.setSql(
        {QStringLiteral("SELECT P.SEQUENCIAL_PEDIDO, O.ID_BOLETIM_OCORRENCIA_DEV, P.DATA_EMISSAO"),
         QStringLiteral("  FROM KELDA_VEN.PEDIDO P"),
         QStringLiteral("  JOIN KELDA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = P.CODIGO_CLIENTE"),
         QStringLiteral(
             "  LEFT JOIN KELDA_VEN.BOLETIM_OCORRENCIA_DEV O ON O.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO"),
         QStringLiteral(" WHERE P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO"),
         QStringLiteral(" ORDER BY O.ID_BOLETIM_OCORRENCIA_DEV")});
    q.paramByName(QStringLiteral("SEQUENCIAL_PEDIDO")).setInteger(pedido);
    q.open();
    if (q.isEmpty()) return std::nullopt;
    PedidoDevolucao p;
    // The report id is kept only when not null, so an order with no report yields an empty boletim
    // rather than 0.
    if (!q.isNull(QStringLiteral("ID_BOLETIM_OCORRENCIA_DEV")))
        p.boletim = q.asInteger(QStringLiteral("ID_BOLETIM_OCORRENCIA_DEV"));
    p.emissao = q.asDateTime(QStringLiteral("DATA_EMISSAO"));
    return p;
}

QString ListaPedidosDevolucao(qint64 boletim)
{
    // Report 0 lists every order that has any report, since the IS NOT NULL test drops the
    // unmatched rows of the LEFT JOIN. Any other value lists the orders of that report.
    const QString comBoletim =
        boletim != 0 ? QStringLiteral(" WHERE O.ID_BOLETIM_OCORRENCIA_DEV = ") + LiteralNumerico(boletim)
                     : QStringLiteral(" WHERE O.ID_BOLETIM_OCORRENCIA_DEV IS NOT NULL");
    return QStringLiteral(
               "SELECT P.SEQUENCIAL_PEDIDO \"Pedido\", P.CODIGO_CLIENTE \"Cliente\", C.RAZAO_SOCIAL \"Razão "
               "Social\", C.NOME_FANTAZIA \"Fantasia\" FROM KELDA_VEN.PEDIDO P "
               "JOIN KELDA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = P.CODIGO_CLIENTE "
               "LEFT JOIN KELDA_VEN.BOLETIM_OCORRENCIA_DEV O ON O.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO") +
           comBoletim + PermissaoEmpresa::Condicao(QStringLiteral("P.CODIGO_EMPRESA")) +
           QStringLiteral(" ORDER BY P.DATA_EMISSAO DESC, P.SEQUENCIAL_PEDIDO");
}

std::optional<BoletimDevolucao> BoletimDeDevolucao(qint64 boletim)
{
    platform::Query q(nullptr, AliasBanco);
    // The description is built in SQL: OPERACAO 'I' gives "Integral", and any other value, null
    // included, gives "Parcial". For example, order 123 with 'I' reads "Pedido: 123 - Integral". A
    // null GERA_RECEPCAO_FISICA reads as 0, so no physical return.
    q.setSql(
        {QStringLiteral("SELECT BO.SEQUENCIAL_PEDIDO,"), QStringLiteral("       BO.OPERACAO,"),
         QStringLiteral(
             "       'Pedido: ' || COALESCE(CAST(BO.SEQUENCIAL_PEDIDO AS VARCHAR(20)), '') || ' - ' ||"),
         QStringLiteral("       CASE WHEN BO.OPERACAO = 'I' THEN 'Integral' ELSE 'Parcial' END DESCRICAO,"),
         QStringLiteral("       BO.CODIGO_CLIENTE,"),
         QStringLiteral("       COALESCE(BO.GERA_RECEPCAO_FISICA, 0) GERA_RECEPCAO_FISICA"),
         QStringLiteral("  FROM KELDA_VEN.BOLETIM_OCORRENCIA_DEV BO"),
         QStringLiteral(" WHERE BO.ID_BOLETIM_OCORRENCIA_DEV = :ID_BOLETIM_OCORRENCIA_DEV")});
    q.paramByName(QStringLiteral("ID_BOLETIM_OCORRENCIA_DEV")).setInteger(boletim);
    q.open();
    if (q.isEmpty()) return std::nullopt;
    BoletimDevolucao b;
    // A report without an order leaves pedido empty instead of 0.
    if (!q.isNull(QStringLiteral("SEQUENCIAL_PEDIDO")))
        b.pedido = q.asInteger(QStringLiteral("SEQUENCIAL_PEDIDO"));
    b.descricao = q.asString(QStringLiteral("DESCRICAO"));
    b.recepcaoFisica = q.asInteger(QStringLiteral("GERA_RECEPCAO_FISICA")) != 0;
    return b;
}

QString ListaBoletinsDevolucao(qint64 pedido)
{
    // Only reports that make a physical return and have at least one LOTE_DEVOLUCAO row are
    // listed. Order 0 applies no order filter; the newest date comes first, with ties broken by
    // report id.
    return QStringLiteral(
               "SELECT BO.ID_BOLETIM_OCORRENCIA_DEV \"Número\", BO.DATA \"Data\", BO.SEQUENCIAL_PEDIDO "
               "\"Pedido\", BO.CODIGO_CLIENTE \"Cliente\", C.RAZAO_SOCIAL \"Razão Social\", "
               "C.NOME_FANTAZIA \"Fantasia\" FROM KELDA_VEN.BOLETIM_OCORRENCIA_DEV BO "
               "JOIN KELDA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = BO.CODIGO_CLIENTE "
               "WHERE BO.GERA_RECEPCAO_FISICA = 1") +
           PermissaoEmpresa::Condicao(QStringLiteral("BO.CODIGO_EMPRESA")) +
           (pedido != 0 ? QStringLiteral(" AND BO.SEQUENCIAL_PEDIDO = ") + LiteralNumerico(pedido)
                        : QString()) +
           QStringLiteral(" AND EXISTS (SELECT 1 FROM KELDA_VEN.LOTE_DEVOLUCAO LD "
                          "WHERE LD.ID_BOLETIM_OCORRENCIA_DEV = BO.ID_BOLETIM_OCORRENCIA_DEV) "
                          "ORDER BY BO.DATA DESC, BO.ID_BOLETIM_OCORRENCIA_DEV");
}

} // namespace CamposCodigoSQL
