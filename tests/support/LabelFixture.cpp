#include <tests/support/LabelFixture.h>

#include <functional>

namespace {
// An empty text means "make one up": empresa(2, "") stores the name "EMPRESA 2".
QString ou(const QString& texto, const QString& padrao)
{
    return texto.isEmpty() ? padrao : texto;
}
} // namespace

LabelFixture::LabelFixture(TestPlant& plant) : m_plant(plant)
{
    empresa(1, QStringLiteral("FRIGORIFICO TESTE"));
    almoxarifado(10);
    produto(500, QStringLiteral("CONTRAFILE"));
    linha(7, 1, QStringLiteral("DESOSSA"));
}

// Each call returns a value one higher than the last, whatever table it is used for, so ids stay
// distinct within one fixture but say nothing about the row they name.
qint64 LabelFixture::proximo()
{
    return ++m_id;
}

// The table and column names are formatted into the SQL text; only the value is bound as a
// parameter.
bool LabelFixture::existe(const QString& tabela, const QString& chave, const QVariant& valor)
{
    return m_plant.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(tabela, chave), {valor})
               .toLongLong() > 0;
}

// Also links the company to the connected user through usuario(); the CAST gives the bound value a
// type, since a parameter in a SELECT list has no column to take one from.
void LabelFixture::empresa(int codigo, const QString& razao, const QVariant& sif)
{
    m_plant.sql(
        QStringLiteral("INSERT INTO KELDA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, SIF) VALUES (?, ?, ?)"),
        {codigo, ou(razao, QStringLiteral("EMPRESA %1").arg(codigo)), sif});
    m_plant.sql(QStringLiteral("INSERT INTO KELDA.USUARIO_EMPRESA (USUARIO, CODIGO_EMPRESA) SELECT "
                               "usuario(), CAST(? AS INTEGER) FROM DUAL"),
                {codigo});
}

void LabelFixture::almoxarifado(int codigo, int empresa, const QString& nome)
{
    m_plant.sql(QStringLiteral("INSERT INTO KELDA_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, NOME, "
                               "CODIGO_EMPRESA) VALUES (?, ?, ?)"),
                {codigo, ou(nome, QStringLiteral("ALMOXARIFADO %1").arg(codigo)), empresa});
}

// Finds an existing product by its code first, so later produto(500) calls return the
// constructor's sequence number and insert nothing; only a new code takes a value from proximo.
qint64 LabelFixture::produto(int codigo, const QString& descricao)
{
    const QVariant seq = m_plant.scalar(
        QStringLiteral("SELECT SEQUENCIAL_PRODUTO FROM KELDA_VEN.PRODUTO WHERE CODIGO_PRODUTO = ?"),
        {codigo});
    if (!seq.isNull()) return seq.toLongLong();
    const qint64 s = proximo();
    m_plant.sql(
        QStringLiteral(
            "INSERT INTO KELDA_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO) VALUES (?, ?, ?)"),
        {s, codigo, ou(descricao, QStringLiteral("PRODUTO %1").arg(codigo))});
    return s;
}

// The sif and ativa arguments are written as passed, so a test can make a line that is not active.
void LabelFixture::linha(int id, int empresa, const QString& descricao, const QVariant& sif, int ativa)
{
    m_plant.sql(
        QStringLiteral(
            "INSERT INTO KELDA_PCP.LINHA_PRODUCAO (ID_LINHA_PRODUCAO, DESCRICAO, CODIGO_EMPRESA, SIF, ATIVA) "
            "VALUES (?, ?, ?, ?, ?)"),
        {id, ou(descricao, QStringLiteral("LINHA %1").arg(id)), empresa, sif, ativa});
}

// Every pallet is written with situation 'I' in warehouse 10, the one the constructor creates.
void LabelFixture::pallet(int id, const QDateTime& abertura)
{
    m_plant.sql(QStringLiteral("INSERT INTO KELDA_PCP.PALLET (ID_PALLET, DATA_ABERTURA, SITUACAO, "
                               "CODIGO_ALMOXARIFADO) VALUES (?, ?, 'I', 10)"),
                {id, abertura});
}

// One code fills the id, the code and the chamber number alike, so camara(3) gives id 3, code 3
// and number 3.
void LabelFixture::camara(int codigo, const QString& descricao)
{
    m_plant.sql(QStringLiteral("INSERT INTO KELDA_MAT.CAMARA (ID_CAMARA, CODIGO_CAMARA, DESCRICAO, "
                               "NUMERO_CAMARA) VALUES (?, ?, ?, ?)"),
                {codigo, codigo, ou(descricao, QStringLiteral("CAMARA %1").arg(codigo)), codigo});
}

// Always in warehouse 10; a null camara leaves ID_CAMARA empty.
void LabelFixture::endereco(int id, const QString& descricao, const QVariant& camara)
{
    m_plant.sql(QStringLiteral("INSERT INTO KELDA_MAT.ENDERECO_ALMOXARIFADO (ID_ENDERECO_ALMOXARIFADO, "
                               "DESCRICAO, CODIGO_ALMOXARIFADO, "
                               "ID_CAMARA) VALUES (?, ?, 10, ?)"),
                {id, ou(descricao, QStringLiteral("RUA %1").arg(id)), camara});
}

void LabelFixture::ordemProducao(int id, const QString& descricao)
{
    m_plant.sql(
        QStringLiteral(
            "INSERT INTO KELDA_PCP.TABELA_PCP (ID_TABELA_PCP, DESCRICAO, DATA_PROGRAMACAO, CODIGO_EMPRESA, "
            "ID_LINHA_PRODUCAO) VALUES (?, ?, ?, 1, 7)"),
        {id, ou(descricao, QStringLiteral("ORDEM %1").arg(id)), QDateTime(QDate(2024, 3, 10), QTime(0, 0))});
}

// Country 1 is inserted only when absent, so a second order does not insert it again; every order
// is written with destination country 1.
void LabelFixture::ordemVenda(int id, const QVariant& destino, int empresa)
{
    if (!existe(QStringLiteral("KELDA_FIS.PAIS"), QStringLiteral("ID_PAIS"), 1))
        m_plant.sql(
            QStringLiteral("INSERT INTO KELDA_FIS.PAIS (ID_PAIS, NOME, SIGLA) VALUES (1, 'BRASIL', 'BR')"));
    m_plant.sql(
        QStringLiteral(
            "INSERT INTO KELDA_VEN.ORDEM_VENDA (ID_ORDEM_VENDA, DESCRICAO, CODIGO_EMPRESA, PAIS_DESTINO, "
            "ID_DESTINO_ABATE, DATA_CRIACAO) VALUES (?, ?, ?, 1, ?, ?)"),
        {id, QStringLiteral("ORDEM DE VENDA %1").arg(id), empresa, destino,
         QDateTime(QDate(2024, 3, 1), QTime(0, 0))});
}

// With no description, the sigla names it: "UE" gives "MERCADO UE".
void LabelFixture::destino(int id, const QString& sigla, const QString& descricao, const QString& tipo,
                           int ativo)
{
    m_plant.sql(
        QStringLiteral(
            "INSERT INTO KELDA_PEC.DESTINO_ABATE (ID_DESTINO_ABATE, SIGLA, DESCRICAO, TIPO_DESTINO, ATIVO) "
            "VALUES (?, ?, ?, ?, ?)"),
        {id, sigla, ou(descricao, QStringLiteral("MERCADO ") + sigla), tipo, ativo});
}

// Each reception gets a new supplier entity whose id and code are one proximo value; the invoice
// number repeats the reception id.
void LabelFixture::recepcao(int id, int empresa, const QString& fornecedor)
{
    const qint64 entidade = proximo();
    m_plant.sql(
        QStringLiteral(
            "INSERT INTO KELDA_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME, RAZAO_SOCIAL, CIDADE, UF) "
            "VALUES (?, ?, ?, ?, 'CUIABA', 'MT')"),
        {entidade, entidade, fornecedor, fornecedor});
    m_plant.sql(QStringLiteral("INSERT INTO KELDA_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, "
                               "ID_ENTIDADE, DATA_RECEPCAO, "
                               "NUMERO_NOTA_ENTRADA) VALUES (?, ?, ?, ?, ?)"),
                {id, empresa, entidade, QDateTime(QDate(2024, 3, 5), QTime(0, 0)), id});
}

// The parameter recepcao hides the member function of the same name, so the call that creates a
// missing reception has to go through this->.
void LabelFixture::rastreio(int id, int recepcao, const QString& documento, const QString& lote,
                            const QString& sif)
{
    if (!existe(QStringLiteral("KELDA_VEN.RECEPCAO_PRODUTO"), QStringLiteral("ID_RECEPCAO_PRODUTO"),
                recepcao))
        this->recepcao(recepcao);
    m_plant.sql(
        QStringLiteral(
            "INSERT INTO KELDA_PCP.RECEPCAO_ITEM_RASTREADO (ID_RECEPCAO_ITEM_RASTREADO, ID_RECEPCAO_PRODUTO, "
            "DOCUMENTO, LOTE, SIF) VALUES (?, ?, ?, ?, ?)"),
        {id, recepcao, documento, lote, sif});
}

// Client 1 is created only when absent and every bulletin is written against it.
void LabelFixture::boletim(int id, int empresa)
{
    if (!existe(QStringLiteral("KELDA_FIN.CLIENTE"), QStringLiteral("CODIGO_CLIENTE"), 1))
        m_plant.sql(QStringLiteral(
            "INSERT INTO KELDA_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL) VALUES (1, 'CLIENTE TESTE')"));
    m_plant.sql(
        QStringLiteral(
            "INSERT INTO KELDA_VEN.BOLETIM_OCORRENCIA_DEV (ID_BOLETIM_OCORRENCIA_DEV, CODIGO_EMPRESA, DATA, "
            "CODIGO_CLIENTE, OPERACAO) VALUES (?, ?, ?, 1, 'I')"),
        {id, empresa, QDateTime(QDate(2024, 3, 11), QTime(0, 0))});
}

// Returns the generated row id, not the code; bloqueia writes that id into ID_SETOR_INDUSTRIA.
qint64 LabelFixture::setor(int codigo, const QString& descricao, const QVariant& ativo)
{
    const qint64 id = proximo();
    m_plant.sql(QStringLiteral("INSERT INTO KELDA_PCP.SETOR_INDUSTRIA (ID_SETOR_INDUSTRIA, CODIGO_SETOR, "
                               "DESCRICAO, ATIVO) VALUES (?, ?, ?, ?)"),
                {id, codigo, descricao, ativo});
    return id;
}

// Like setor, the returned value is the row id that Bloqueio::motivo has to carry, not the
// reason's code.
qint64 LabelFixture::motivo(int codigo, const QString& descricao, const QString& tipo, const QVariant& ativo)
{
    const qint64 id = proximo();
    m_plant.sql(QStringLiteral("INSERT INTO KELDA_PCP.MOTIVO_BLOQUEIO (ID_MOTIVO_BLOQUEIO, "
                               "CODIGO_MOTIVO_BLOQUEIO, DESCRICAO, TIPO, ATIVO) "
                               "VALUES (?, ?, ?, ?, ?)"),
                {id, codigo, descricao, tipo, ativo});
    return id;
}

// Deleting first keeps one parameter row per company, so a second call replaces the value instead
// of adding a row.
void LabelFixture::ativaBloqueioDevolucao(int empresa, const QVariant& valor)
{
    m_plant.sql(QStringLiteral("DELETE FROM KELDA_VEN.PARAMETROS WHERE CODIGO_EMPRESA = ?"), {empresa});
    m_plant.sql(
        QStringLiteral(
            "INSERT INTO KELDA_VEN.PARAMETROS (CODIGO_EMPRESA, ATIVA_BLOQUEIO_DEVOLUCAO) VALUES (?, ?)"),
        {empresa, valor});
}

// The item always points at product 500 and creates its reception when that id has none yet.
qint64 LabelFixture::itemRecepcao(int recepcao)
{
    if (!existe(QStringLiteral("KELDA_VEN.RECEPCAO_PRODUTO"), QStringLiteral("ID_RECEPCAO_PRODUTO"),
                recepcao))
        this->recepcao(recepcao);
    const qint64 id = proximo();
    m_plant.sql(
        QStringLiteral(
            "INSERT INTO KELDA_VEN.ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO, "
            "SEQUENCIAL_PRODUTO, QUANTIDADE, PESO) VALUES (?, ?, ?, 1, 10)"),
        {id, recepcao, produto(500)});
    return id;
}

// Builds the chain bulletin, lot and item, taking two proximo values, and returns the item id that
// a label takes as itemLoteDevolucao.
qint64 LabelFixture::itemLoteDevolucao(int boletim)
{
    if (!existe(QStringLiteral("KELDA_VEN.BOLETIM_OCORRENCIA_DEV"),
                QStringLiteral("ID_BOLETIM_OCORRENCIA_DEV"), boletim))
        this->boletim(boletim);
    const qint64 lote = proximo();
    m_plant.sql(QStringLiteral("INSERT INTO KELDA_VEN.LOTE_DEVOLUCAO (ID_LOTE_DEVOLUCAO, "
                               "ID_BOLETIM_OCORRENCIA_DEV, DATA) VALUES (?, ?, ?)"),
                {lote, boletim, QDateTime(QDate(2024, 3, 11), QTime(0, 0))});
    const qint64 item = proximo();
    m_plant.sql(QStringLiteral("INSERT INTO KELDA_VEN.ITEM_LOTE_DEVOLUCAO (ID_ITEM_LOTE_DEVOLUCAO, "
                               "ID_LOTE_DEVOLUCAO, SEQUENCIAL_PRODUTO, "
                               "QUANTIDADE, PESO) VALUES (?, ?, ?, 1, 10)"),
                {item, lote, produto(500)});
    return item;
}

// Builds client, order, order item and item lot in that order, each row pointing at the one
// before, and returns the item lot id.
qint64 LabelFixture::itemPedidoLote()
{
    if (!existe(QStringLiteral("KELDA_FIN.CLIENTE"), QStringLiteral("CODIGO_CLIENTE"), 1))
        m_plant.sql(QStringLiteral(
            "INSERT INTO KELDA_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL) VALUES (1, 'CLIENTE TESTE')"));
    const qint64 pedido = proximo();
    m_plant.sql(QStringLiteral("INSERT INTO KELDA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, "
                               "CODIGO_CLIENTE) VALUES (?, 1, 1)"),
                {pedido});
    const qint64 item = proximo();
    m_plant.sql(QStringLiteral("INSERT INTO KELDA_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, "
                               "SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO) VALUES (?, ?, ?)"),
                {item, pedido, produto(500)});
    const qint64 lote = proximo();
    m_plant.sql(QStringLiteral("INSERT INTO KELDA_VEN.ITEM_PEDIDO_LOTE (ID_ITEM_PEDIDO_LOTE, "
                               "SEQUENCIAL_ITEM_PEDIDO) VALUES (?, ?)"),
                {lote, item});
    return lote;
}

// Makes sure the product, the warehouse and every non-null reference with a creator below exist
// before the label row; the item, tracking and SIF fields are written exactly as given.
qint64 LabelFixture::etiqueta(const Etiqueta& e)
{
    const qint64 seq = produto(e.produto);
    if (!existe(QStringLiteral("KELDA_MAT.ALMOXARIFADO"), QStringLiteral("CODIGO_ALMOXARIFADO"),
                e.almoxarifado))
        almoxarifado(e.almoxarifado);
    auto garante = [&](const QVariant& id, const QString& tabela, const QString& chave,
                       const std::function<void(int)>& cria) {
        // A null id leaves the column empty and creates nothing; an id already present is reused
        // as it is.
        if (!id.isNull() && !existe(tabela, chave, id)) cria(id.toInt());
    };
    garante(e.linha, QStringLiteral("KELDA_PCP.LINHA_PRODUCAO"), QStringLiteral("ID_LINHA_PRODUCAO"),
            [&](int id) { linha(id); });
    garante(e.pallet, QStringLiteral("KELDA_PCP.PALLET"), QStringLiteral("ID_PALLET"),
            [&](int id) { pallet(id); });
    garante(e.camara, QStringLiteral("KELDA_MAT.CAMARA"), QStringLiteral("ID_CAMARA"),
            [&](int id) { camara(id); });
    garante(e.endereco, QStringLiteral("KELDA_MAT.ENDERECO_ALMOXARIFADO"),
            QStringLiteral("ID_ENDERECO_ALMOXARIFADO"), [&](int id) { endereco(id); });
    garante(e.ordemProducao, QStringLiteral("KELDA_PCP.TABELA_PCP"), QStringLiteral("ID_TABELA_PCP"),
            [&](int id) { ordemProducao(id); });
    garante(e.ordemVenda, QStringLiteral("KELDA_VEN.ORDEM_VENDA"), QStringLiteral("ID_ORDEM_VENDA"),
            [&](int id) { ordemVenda(id); });
    garante(e.recepcaoOrigem, QStringLiteral("KELDA_VEN.RECEPCAO_PRODUTO"),
            QStringLiteral("ID_RECEPCAO_PRODUTO"), [&](int id) { recepcao(id); });

    // Label ids follow the largest one in the table, not proximo: on an empty table the first
    // label is 1 and its default box number is "CX1".
    const qint64 id = m_plant
                          .scalar(QStringLiteral(
                              "SELECT COALESCE(MAX(ID_LOTE_ENTRADA), 0) + 1 FROM KELDA_PCP.LOTE_ENTRADA"))
                          .toLongLong();
    m_plant.sql(
        QStringLiteral("INSERT INTO KELDA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA, "
                       "SEQUENCIAL_PRODUTO, CODIGO_ALMOXARIFADO, "
                       "ID_LINHA_PRODUCAO, EXPEDIDO, CANCELADO, BLOQUEADO, LIBERADO_SAIDA, "
                       "ID_ITEM_RECEPCAO_PRODUTO, ID_ITEM_LOTE_DEVOLUCAO, "
                       "ID_ITEM_PEDIDO_LOTE, ID_PALLET, ID_CAMARA, ID_ENDERECO_ALMOXARIFADO, ID_TABELA_PCP, "
                       "ID_ORDEM_VENDA, "
                       "ID_RECEPCAO_ORIGEM, ID_RASTREIO_ORIGEM, CODIGO_SIF, DATA_PRODUCAO, DATA_ABATE, PESO, "
                       "QUANTIDADE) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1)"),
        {id,
         e.numero.isEmpty() ? QStringLiteral("CX%1").arg(id) : e.numero,
         seq,
         e.almoxarifado,
         e.linha,
         e.expedido,
         e.cancelado,
         e.bloqueado,
         e.liberadoSaida,
         e.itemRecepcao,
         e.itemLoteDevolucao,
         e.itemPedidoLote,
         e.pallet,
         e.camara,
         e.endereco,
         e.ordemProducao,
         e.ordemVenda,
         e.recepcaoOrigem,
         e.rastreioOrigem,
         e.codigoSif,
         e.producao,
         e.abate,
         e.peso});
    return id;
}

qint64 LabelFixture::bloqueia(const QList<qint64>& lotes, const Bloqueio& b)
{
    // An empty document number is stored as NULL rather than as an empty string.
    const QVariant documento = b.documento.isEmpty() ? QVariant() : QVariant(b.documento);
    m_plant.sql(QStringLiteral("INSERT INTO KELDA_PCP.BLOQUEIO_LOTE_ENTRADA (CODIGO_EMPRESA, "
                               "ID_SETOR_INDUSTRIA, ID_MOTIVO_BLOQUEIO, "
                               "NUMERO_DOCUMENTO, USUARIO_BLOQUEIO, DATA_BLOQUEIO, "
                               "ID_BOLETIM_OCORRENCIA_DEV) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                {b.empresa, b.setor, b.motivo, documento, b.usuario, b.data, b.boletim});
    // The insert leaves the block id to the database, so the new row's id is read back as the
    // largest one in the table.
    const qint64 bloqueio =
        m_plant
            .scalar(
                QStringLiteral("SELECT MAX(ID_BLOQUEIO_LOTE_ENTRADA) FROM KELDA_PCP.BLOQUEIO_LOTE_ENTRADA"))
            .toLongLong();
    // Each lot gets a history row marked as blocked under the same block id, and then its flag is
    // set; an empty list writes only the block header.
    for (qint64 lote : lotes) {
        m_plant.sql(
            QStringLiteral(
                "INSERT INTO KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA (ID_LOTE_ENTRADA, ID_SETOR_INDUSTRIA, "
                "ID_MOTIVO_BLOQUEIO, BLOQUEADO, DATA_OPERACAO, USUARIO, ID_BLOQUEIO_LOTE_ENTRADA, "
                "NUMERO_DOCUMENTO) "
                "VALUES (?, ?, ?, 1, ?, ?, ?, ?)"),
            {lote, b.setor, b.motivo, b.data, b.usuario, bloqueio, documento});
        m_plant.sql(
            QStringLiteral("UPDATE KELDA_PCP.LOTE_ENTRADA SET BLOQUEADO = 1 WHERE ID_LOTE_ENTRADA = ?"),
            {lote});
    }
    return bloqueio;
}

// Writes the release as a history row with BLOQUEADO 0, user 'QUALIDADE' and the block's id,
// leaving sector and reason empty, then clears the lot's flag.
void LabelFixture::desbloqueia(qint64 lote, qint64 bloqueio, const QDateTime& data)
{
    m_plant.sql(QStringLiteral("INSERT INTO KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA (ID_LOTE_ENTRADA, "
                               "BLOQUEADO, DATA_OPERACAO, USUARIO, "
                               "ID_BLOQUEIO_LOTE_ENTRADA) VALUES (?, 0, ?, 'QUALIDADE', ?)"),
                {lote, data, bloqueio});
    m_plant.sql(QStringLiteral("UPDATE KELDA_PCP.LOTE_ENTRADA SET BLOQUEADO = 0 WHERE ID_LOTE_ENTRADA = ?"),
                {lote});
}

// The trigger counts the rows already in the history before each insert, so with limite 2 the
// first two inserts go through and the third aborts with 'falha provocada'. On SQLite the schema
// goes on the trigger's name and the table stays unqualified, because a SQLite trigger lives in
// its table's database.
void LabelFixture::falhaHistoricoAPartirDe(qint64 limite)
{
    if (m_plant.backend() == Backend::SQLite)
        m_plant.admin().executeScript(
            QStringLiteral("CREATE TRIGGER KELDA_PCP.T_FALHA BEFORE INSERT ON HIST_BLOQUEIO_LOTE_ENTRADA "
                           "WHEN (SELECT COUNT(*) FROM HIST_BLOQUEIO_LOTE_ENTRADA) >= %1 "
                           "BEGIN SELECT RAISE(ABORT, 'falha provocada'); END;")
                .arg(limite));
    else
        m_plant.admin().executeScript(
            QStringLiteral("CREATE FUNCTION KELDA_PCP.F_FALHA() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                           "IF (SELECT COUNT(*) FROM KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA) >= %1 THEN "
                           "RAISE EXCEPTION 'falha provocada'; END IF; RETURN NEW; END $$; "
                           "CREATE TRIGGER T_FALHA BEFORE INSERT ON KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA "
                           "FOR EACH ROW EXECUTE FUNCTION KELDA_PCP.F_FALHA();")
                .arg(limite));
}

// Drops exactly what falhaHistoricoAPartirDe created for the plant's backend: the trigger alone on
// SQLite, the trigger and its function on PostgreSQL.
void LabelFixture::falhaHistoricoDesfeita()
{
    m_plant.admin().executeScript(
        m_plant.backend() == Backend::SQLite
            ? QStringLiteral("DROP TRIGGER KELDA_PCP.T_FALHA")
            : QStringLiteral("DROP TRIGGER T_FALHA ON KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA; "
                             "DROP FUNCTION KELDA_PCP.F_FALHA()"));
}

// The weighing takes its id from proximo, with a fixed weight of 10 and a fixed date.
void LabelFixture::pesagemDesossa(qint64 lote)
{
    m_plant.sql(QStringLiteral("INSERT INTO KELDA_PEC.PESAGEM_DESOSSA (ID_PESAGEM_DESOSSA, ID_LOTE_ENTRADA, "
                               "PESO, DATA_MOVIMENTO) "
                               "VALUES (?, ?, 10, ?)"),
                {proximo(), lote, QDateTime(QDate(2024, 3, 12), QTime(0, 0))});
}

// Builds a label from a default-constructed Etiqueta, so all references come from that struct's
// defaults.
qint64 LabelFixture::etiqueta()
{
    return etiqueta(Etiqueta{});
}

// Blocks with a default-constructed Bloqueio; its setor and motivo values are written unchanged as
// the row ids.
qint64 LabelFixture::bloqueia(const QList<qint64>& lotes)
{
    return bloqueia(lotes, Bloqueio{});
}
