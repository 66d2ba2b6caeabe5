// The operation history of a label number as the inquiry screen loads it: which events come back, how
// they are numbered and ordered, their titles, lines, status and colour, on both backends.

#include <tests/support/TestPlant.h>

#include <data/AliasBanco.h>
#include <data/labels/ConsultaHistoricoEtiqueta.h>
#include <platform/db/Query.h>

#include <QDateTime>
#include <functional>
#include <map>
#include <optional>
#include <ostream>

// Readable texts in failure messages.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Same as the other suite's helper, with seconds added so the formatted times in the captions can
// be checked to the second.
QDateTime dia(int y, int m, int d, int h = 0, int min = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s));
}

// The plant's catalogue every case shares (company 1, stock location 10 "CENTRAL", product 500
// "PICANHA", line 7 "DESOSSA", family 30 "BOVINOS", production order 70 "ORDEM SETENTA", sector 40
// "QUALIDADE", block motive 20 "CONTAMINACAO", release motive 21 "LIBERADO", customer 1 "CLIENTE UM",
// supplier 1 "FORNECEDOR UM" of entity 100 "FRIGORIFICO PARCEIRO") and builders of the rows an event
// comes from.
class Planta
{
public:
    // Rows go in after the rows they name: company before stock location, material before product,
    // entity before supplier. Motives 2 and 3 are the defaults `historico` falls back on.
    explicit Planta(TestPlant& p) : m_p(p)
    {
        sql("INSERT INTO KELDA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, SIF) VALUES (1, 'EMPRESA', "
            "'1234')");
        sql("INSERT INTO KELDA_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, NOME, CODIGO_EMPRESA) VALUES (10, "
            "'CENTRAL', 1)");
        sql("INSERT INTO KELDA_MAT.MATERIAL (CODIGO_MATERIAL, DESCRICAO, CODIGO_ALMOXARIFADO) VALUES (1, "
            "'CARNE', 10)");
        sql("INSERT INTO KELDA_VEN.PRODUTO (SEQUENCIAL_PRODUTO, CODIGO_PRODUTO, DESCRICAO, CODIGO_MATERIAL) "
            "VALUES (500, 500, 'PICANHA', 1)");
        sql("INSERT INTO KELDA_PCP.LINHA_PRODUCAO (ID_LINHA_PRODUCAO, DESCRICAO, CODIGO_EMPRESA, ATIVA) "
            "VALUES (7, 'DESOSSA', 1, 1)");
        sql("INSERT INTO KELDA_PCP.FAMILIA (ID_FAMILIA, CODIGO_FAMILIA, DESCRICAO) VALUES (3, 30, "
            "'BOVINOS')");
        sql("INSERT INTO KELDA_PCP.TABELA_PCP (ID_TABELA_PCP, DESCRICAO, CODIGO_EMPRESA, ID_LINHA_PRODUCAO, "
            "ID_FAMILIA) VALUES (70, 'ORDEM SETENTA', 1, 7, 3)");
        sql("INSERT INTO KELDA_PCP.MOTIVO_ESTORNO_PRODUCAO (ID_MOTIVO_ESTORNO, DESCRICAO) VALUES (1, "
            "'ERRO')");
        sql("INSERT INTO KELDA_PCP.SETOR_INDUSTRIA (ID_SETOR_INDUSTRIA, CODIGO_SETOR, DESCRICAO, ATIVO) "
            "VALUES (4, 40, 'QUALIDADE', 1)");
        // Motive 2 has type 'B' and motive 3 has type 'D'. The captions show their codes (20, 21),
        // not their ids.
        sql("INSERT INTO KELDA_PCP.MOTIVO_BLOQUEIO (ID_MOTIVO_BLOQUEIO, CODIGO_MOTIVO_BLOQUEIO, DESCRICAO, "
            "TIPO, "
            "ATIVO) VALUES (2, 20, 'CONTAMINACAO', 'B', 1)");
        sql("INSERT INTO KELDA_PCP.MOTIVO_BLOQUEIO (ID_MOTIVO_BLOQUEIO, CODIGO_MOTIVO_BLOQUEIO, DESCRICAO, "
            "TIPO, "
            "ATIVO) VALUES (3, 21, 'LIBERADO', 'D', 1)");
        sql("INSERT INTO KELDA_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL) VALUES (1, 'CLIENTE UM')");
        // Entity id 1 carries code 100, and reception captions show that code; the
        // excluded-reception caption shows supplier 1 instead.
        sql("INSERT INTO KELDA_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME) VALUES (1, 100, "
            "'FRIGORIFICO PARCEIRO')");
        sql("INSERT INTO KELDA_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, ID_ENTIDADE) VALUES (1, "
            "'FORNECEDOR UM', 1)");
        sql("INSERT INTO KELDA_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO) VALUES "
            "(1, "
            "'COMPRA')");
        sql("INSERT INTO KELDA_VEN.CATEGORIA_PEDIDO (SEQUENCIAL_CATEGORIA_PEDIDO, DESCRICAO) VALUES (1, "
            "'VENDA')");
    }

    // Values bind to the `?` placeholders in order. An empty QVariant binds a null.
    void sql(const char* texto, const std::vector<QVariant>& valores = {})
    {
        m_p.sql(QString::fromUtf8(texto), valores);
    }

    // By default a label is number CX1 with every link null, so it is tied to no order, reception,
    // return, customer order or requisition.
    struct Etiqueta
    {
        QString numero = QStringLiteral("CX1");
        QVariant ordem; // ID_TABELA_PCP: the label was produced on an order
        // Each item link is an id of the row the matching Planta builder returns (901, 33, 42) or
        // of a row a case inserts itself (61).
        QVariant itemRecepcao;
        QVariant itemDevolucao;
        QVariant itemPedido;
        QVariant itemRequisicao;
        QVariant data = dia(2024, 3, 10, 8); // DATA_ETIQUETA
        QVariant saida;                      // DATA_MOVIMENTACAO_SAIDA
    };
    // Ids count from 1 within each Planta. Product 500 and stock location 10 are fixed for every
    // label.
    qint64 etiqueta(const Etiqueta& e)
    {
        const qint64 id = ++m_lote;
        sql("INSERT INTO KELDA_PCP.LOTE_ENTRADA (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, "
            "CODIGO_ALMOXARIFADO, ID_TABELA_PCP, ID_ITEM_RECEPCAO_PRODUTO, ID_ITEM_LOTE_DEVOLUCAO, "
            "ID_ITEM_PEDIDO_LOTE, ID_REQUISICAO_PRODUTO_ITEM, DATA_ETIQUETA, DATA_MOVIMENTACAO_SAIDA) "
            "VALUES (?, ?, 500, 10, ?, ?, ?, ?, ?, ?, ?)",
            {id, e.numero, e.ordem, e.itemRecepcao, e.itemDevolucao, e.itemPedido, e.itemRequisicao, e.data,
             e.saida});
        return id;
    }
    // A label produced on order 70.
    qint64 produzida(const QVariant& data = dia(2024, 3, 10, 8),
                     const QString& numero = QStringLiteral("CX1"))
    {
        Etiqueta e;
        e.numero = numero;
        e.ordem = 70;
        e.data = data;
        return etiqueta(e);
    }

    // A block history row; sector 4 and motive 2 (block) or 3 (release) unless given (a null: none).
    void historico(qint64 id, qint64 lote, bool bloqueado, const QDateTime& data, const QVariant& setor = 4,
                   const std::optional<QVariant>& motivo = std::nullopt)
    {
        // With no motive given, blocks get 2 and releases get 3. An explicit null QVariant stores
        // no motive, and a null `setor` stores no sector.
        sql("INSERT INTO KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA (ID_HIST_BLOQUEIO_LOTE_ENTRADA, "
            "ID_LOTE_ENTRADA, "
            "ID_SETOR_INDUSTRIA, ID_MOTIVO_BLOQUEIO, BLOQUEADO, DATA_OPERACAO, USUARIO) "
            "VALUES (?, ?, ?, ?, ?, ?, 'QUALIDADE')",
            {id, lote, setor, motivo.value_or(QVariant(bloqueado ? 2 : 3)), bloqueado ? 1 : 0, data});
    }

    // A reversed row of the number; with a reception or a return report it is an exclusion.
    void estorno(const QDateTime& data, const QVariant& recepcao = {}, const QVariant& boletim = {},
                 const QString& numero = QStringLiteral("CX1"))
    {
        // The reversed id is offset by 1000 from the counter it shares with labels, so the two
        // never collide. Motive 1 is set only when neither reception nor report is given;
        // otherwise the motive stays null.
        sql("INSERT INTO KELDA_PCP.LOTE_ENTRADA_ESTORNO (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, "
            "CODIGO_ALMOXARIFADO, ID_TABELA_PCP, ID_RECEPCAO_PRODUTO, ID_BOLETIM_OCORRENCIA_DEV, "
            "DATA_ESTORNO, "
            "USUARIO_ESTORNO, ID_MOTIVO_ESTORNO) VALUES (?, ?, 500, 10, 70, ?, ?, ?, 'PRODUCAO', ?)",
            {++m_lote + 1000, numero, recepcao, boletim, data,
             recepcao.isNull() && boletim.isNull() ? QVariant(1) : QVariant()});
    }

    // The catalogue is keyed by `sigla`, which `desclassifica` stores on each anomaly row.
    void motivoDesclassificacao(const QString& sigla, const QString& descricao)
    {
        sql("INSERT INTO KELDA_PEC.MOTIVO_DESCLASSIFICACAO (SIGLA, DESCRICAO) VALUES (?, ?)",
            {sigla, descricao});
    }
    // Anomaly ids come from their own counter, starting at 1 per Planta.
    void desclassifica(qint64 lote, const QString& sigla, const QDateTime& data)
    {
        sql("INSERT INTO KELDA_PCP.HISTORICO_ANOMALIA_QUARTOS (ID_HISTORICO_ANOMALIA_QUARTOS, "
            "ID_LOTE_ENTRADA, "
            "MOTIVO_DESCLASSIFICACAO, DATA_DESCLASSIFICACAO) VALUES (?, ?, ?, ?)",
            {++m_anomalia, lote, sigla, data});
    }

    // Reception 900 of entity 1, invoice 555 series 1, with item 901; `notaEntrada`: the supplier's entry
    // invoice was registered; `notaSaida`: the reception came from our own output invoice 777, cancelled.
    qint64 recepcao(bool notaEntrada, bool notaSaida = false)
    {
        // The output invoice is inserted first, because the reception row below refers to it as
        // 300.
        if (notaSaida)
            sql("INSERT INTO KELDA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, SERIE, ESPECIE, "
                "CODIGO_CLIENTE, SEQUENCIAL_CATEGORIA_PEDIDO, DATA_CANCELAMENTO) "
                "VALUES (300, 777, '2', 'NFE', 1, 1, ?)",
                {dia(2024, 3, 9, 14, 30, 15)});
        // The reception keeps only the number 555 and series '1'. The only columns it shares with
        // the entry invoice below are company, number and series, and without that invoice the
        // captions read "Nota Fiscal: " and "Categoria: " with nothing after.
        sql("INSERT INTO KELDA_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, ID_ENTIDADE, "
            "DATA_RECEPCAO, NUMERO_NOTA_ENTRADA, SERIE, SEQUENCIAL_NOTA_SAIDA) VALUES (900, 1, 1, ?, 555, "
            "'1', ?)",
            {dia(2024, 3, 9), notaSaida ? QVariant(300) : QVariant()});
        if (notaEntrada)
            sql("INSERT INTO KELDA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, NOTA_ENTRADA, SERIE, ESPECIE, "
                "CODIGO_EMPRESA, CODIGO_FORNECEDOR, SEQUENCIAL_CATEGORIA_ENTRADA) VALUES (1, 555, '1', "
                "'NFE', 1, "
                "1, 1)");
        sql("INSERT INTO KELDA_VEN.ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO, "
            "SEQUENCIAL_PRODUTO) VALUES (901, 900, 500)");
        // The item id, for a label's itemRecepcao.
        return 901;
    }

    // Order 40 of customer 1 with item lot 42, moved out on 15/03 by EXPEDICAO; `faturado`: invoiced
    // by output invoice 888 on 16/03.
    qint64 pedido(bool faturado)
    {
        // The billing date is set only for an invoiced order. Invoice 301 below names the order as
        // 40.
        sql("INSERT INTO KELDA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, CODIGO_CLIENTE, "
            "SEQUENCIAL_CATEGORIA_PEDIDO, DATA_FATURAMENTO) VALUES (40, 1, 1, 1, ?)",
            {faturado ? QVariant(dia(2024, 3, 16, 11)) : QVariant()});
        sql("INSERT INTO KELDA_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, "
            "SEQUENCIAL_PRODUTO) "
            "VALUES (41, 40, 500)");
        sql("INSERT INTO KELDA_VEN.ITEM_PEDIDO_LOTE (ID_ITEM_PEDIDO_LOTE, SEQUENCIAL_ITEM_PEDIDO, "
            "DATA_MOVIMENTACAO, USUARIO_CRIACAO) VALUES (42, 41, ?, 'EXPEDICAO')",
            {dia(2024, 3, 15, 7)});
        if (faturado)
            sql("INSERT INTO KELDA_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA, SERIE, ESPECIE, "
                "SEQUENCIAL_PEDIDO, CODIGO_CLIENTE, SEQUENCIAL_CATEGORIA_PEDIDO) VALUES (301, 888, '1', "
                "'NFE', "
                "40, 1, 1)");
        // The item lot id, for a label's itemPedido.
        return 42;
    }

    // Return report 30 of customer 1 on return invoice 556 series 3; returns the label item 33.
    qint64 devolucao()
    {
        // Entry invoice sequence 2 of type NFD, for customer 1. The report points to this
        // invoice's sequence, not to its number 556.
        sql("INSERT INTO KELDA_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, NOTA_ENTRADA, SERIE, ESPECIE, "
            "CODIGO_EMPRESA, CODIGO_CLIENTE, SEQUENCIAL_CATEGORIA_ENTRADA) VALUES (2, 556, '3', 'NFD', 1, 1, "
            "1)");
        sql("INSERT INTO KELDA_VEN.BOLETIM_OCORRENCIA_DEV (ID_BOLETIM_OCORRENCIA_DEV, CODIGO_EMPRESA, "
            "CODIGO_CLIENTE, SEQUENCIAL_NOTA_ENTRADA) VALUES (30, 1, 1, 2)");
        sql("INSERT INTO KELDA_VEN.BOLETIM_OCORRENCIA_DEV_ITEM (ID_BOLETIM_OCORRENCIA_DEV_ITEM, "
            "ID_BOLETIM_OCORRENCIA_DEV, SEQUENCIAL_PRODUTO) VALUES (31, 30, 500)");
        sql("INSERT INTO KELDA_VEN.LOTE_DEVOLUCAO (ID_LOTE_DEVOLUCAO, ID_BOLETIM_OCORRENCIA_DEV) VALUES (32, "
            "30)");
        sql("INSERT INTO KELDA_VEN.ITEM_LOTE_DEVOLUCAO (ID_ITEM_LOTE_DEVOLUCAO, ID_LOTE_DEVOLUCAO, "
            "ID_BOLETIM_OCORRENCIA_DEV_ITEM, SEQUENCIAL_PRODUTO) VALUES (33, 32, 31, 500)");
        // The return item id, for a label's itemDevolucao.
        return 33;
    }

private:
    TestPlant& m_p;
    // Shared by labels and reversals, so each builder call gets a fresh id.
    qint64 m_lote = 0;
    qint64 m_anomalia = 0;
};

class HistoricoEtiquetaTest : public DataBaseTest
{
protected:
    void SetUp() override
    {
        DataBaseTest::SetUp();
        // The catalogue is seeded once per test before its body runs; with no plant there is no
        // Planta.
        if (plant) planta = std::make_unique<Planta>(*plant);
    }
    void TearDown() override
    {
        planta.reset();
        DataBaseTest::TearDown();
    }

    // Loads the events of a number, CX1 unless another is given, newest first.
    QList<EventoEtiqueta> historico(const QString& numero = QStringLiteral("CX1"))
    {
        return HistoricoEtiqueta(numero);
    }
    // Joins sequence and operation, as in "3 Produção Desbloqueada", so a whole history compares
    // as one list.
    QStringList titulos(const QList<EventoEtiqueta>& eventos)
    {
        QStringList l;
        for (const EventoEtiqueta& e : eventos)
            l << QStringLiteral("%1 %2").arg(e.sequencia).arg(e.operacao);
        return l;
    }

    std::unique_ptr<Planta> planta;
};

TEST_P(HistoricoEtiquetaTest, ProducedBlockedAndReleasedShowsTheReleaseOnTop)
{
    const qint64 lote = planta->produzida();
    planta->historico(1, lote, true, dia(2024, 3, 12, 9));
    planta->historico(2, lote, false, dia(2024, 3, 13, 10));

    const QList<EventoEtiqueta> h = historico();
    // Sequences count up from the oldest event while the list runs newest first: production is 1,
    // block 2, release 3.
    EXPECT_EQ(titulos(h),
              (QStringList{QStringLiteral("3 Produção Desbloqueada"), QStringLiteral("2 Produção Bloqueada"),
                           QStringLiteral("1 Produção")}));
    ASSERT_EQ(h.size(), 3);
    EXPECT_EQ(h[0].status, QStringLiteral("Desbloqueada"));
    // Release and production show colour 0 and the block shows 1.
    EXPECT_EQ(h[0].cor, 0);
    EXPECT_EQ(h[0].data, dia(2024, 3, 13, 10));
    EXPECT_EQ(h[0].linhas[5], QStringLiteral("Motivo Desbloqueio: 21 - LIBERADO"));
    EXPECT_EQ(h[1].status, QStringLiteral("Bloqueada"));
    EXPECT_EQ(h[1].cor, 1);
    // A block fills user at slot 2, sector at 4 and motive at 5, and leaves its other slots as
    // empty strings.
    EXPECT_EQ(h[1].linhas,
              (std::array<QString, 6>{QString(), QString(), QStringLiteral("Usuário: QUALIDADE"), QString(),
                                      QStringLiteral("Setor Responsável: 40 - QUALIDADE"),
                                      QStringLiteral("Motivo Bloqueio: 20 - CONTAMINACAO")}));
    EXPECT_EQ(h[2].status, QStringLiteral("Produzida"));
    EXPECT_EQ(h[2].cor, 0);
    // Production fills its unused slots with a single space, not with an empty string as the block
    // does.
    EXPECT_EQ(h[2].linhas, (std::array<QString, 6>{QStringLiteral("O.P.: 70"),
                                                   QStringLiteral("Linha de Produção: 7 - DESOSSA"),
                                                   QStringLiteral("Descrição: ORDEM SETENTA"),
                                                   QStringLiteral("Família: 30 - BOVINOS"),
                                                   QStringLiteral(" "), QStringLiteral(" ")}));
    // Every event carries the label row it came from, so the top one names the label.
    EXPECT_EQ(h[0].idLoteEntrada, lote);

    // The screen's status panel takes the newest event's colour from the open query.
    platform::Query q(nullptr, AliasBanco);
    // The surrounding spaces are trimmed, so "  CX1 " finds CX1. CorHistorico reads the top row,
    // the release, so the result is 0.
    PreparaConsultaHistorico(q, QStringLiteral("  CX1 "));
    q.open();
    EXPECT_EQ(CorHistorico(q), 0);
    q.close();
    PreparaConsultaHistorico(q, QStringLiteral("OUTRA"));
    q.open();
    EXPECT_TRUE(q.isEmpty());
    EXPECT_EQ(CorHistorico(q), 0) << "without rows the panel turns green";
}

// Events of the same second: the release written after the block stays on top whatever the engine
// does, and a label is produced before anything else happens to it.
TEST_P(HistoricoEtiquetaTest, EventsOfTheSameSecondKeepTheirOrder)
{
    // The two history ids decide which of the same-second events is newer.
    struct Caso
    {
        const char* nome;
        qint64 idBloqueio, idLiberacao;
        QStringList esperado;
    };
    const QDateTime mesmo = dia(2024, 3, 10, 8);
    // With block 1 and release 2, the release is on top. With release 5 and block 6, the block is
    // on top, because the higher id counts as later.
    const Caso casos[] = {
        {"block written first",
         1,
         2,
         {QStringLiteral("3 Produção Desbloqueada"), QStringLiteral("2 Produção Bloqueada"),
          QStringLiteral("1 Produção")}},
        {"release written first",
         6,
         5,
         {QStringLiteral("3 Produção Bloqueada"), QStringLiteral("2 Produção Desbloqueada"),
          QStringLiteral("1 Produção")}},
    };
    for (const Caso& c : casos) {
        // The case name's first five letters, "block" or "relea", give each case its own number.
        const QString numero = QString::fromLatin1(c.nome).left(5);
        // The label has the same second as its events, yet it still comes out as 1.
        const qint64 lote = planta->produzida(mesmo, numero);
        planta->historico(c.idBloqueio, lote, true, mesmo);
        planta->historico(c.idLiberacao, lote, false, mesmo);
        // Three reads catch an order that shifts between runs when all timestamps tie.
        for (int vez = 0; vez < 3; ++vez)
            EXPECT_EQ(titulos(historico(numero)), c.esperado) << c.nome;
    }
}

TEST_P(HistoricoEtiquetaTest, AnUndatedEventIsTheOldest)
{
    // A null label date; the production event still counts as the oldest.
    const qint64 lote = planta->produzida(QVariant());
    planta->historico(1, lote, true, dia(2024, 3, 12, 9));
    planta->historico(2, lote, false, dia(2024, 3, 13, 9));

    const QList<EventoEtiqueta> h = historico();
    EXPECT_EQ(titulos(h),
              (QStringList{QStringLiteral("3 Produção Desbloqueada"), QStringLiteral("2 Produção Bloqueada"),
                           QStringLiteral("1 Produção")}));
    ASSERT_EQ(h.size(), 3);
    EXPECT_FALSE(h[2].data.isValid());
}

TEST_P(HistoricoEtiquetaTest, DowngradeMotivesFillOneEventOfSixLinesPerLabelRow)
{
    const char* const siglas[] = {"A", "B", "C", "D", "E", "F", "G", "H"};
    for (const char* s : siglas)
        planta->motivoDesclassificacao(QString::fromLatin1(s),
                                       QStringLiteral("MOTIVO %1").arg(QLatin1String(s)));

    // Eight motives over two days on one label; the number is shared with a second label row that has
    // two motives of its own.
    const qint64 primeira = planta->etiqueta({});
    // The first four motives fall on one day at hours 8 to 11, and the last four on the next day
    // at hours 12 to 15.
    for (int i = 0; i < 8; ++i)
        planta->desclassifica(primeira, QString::fromLatin1(siglas[i]), dia(2024, 3, 11 + i / 4, 8 + i));
    const qint64 segunda = planta->etiqueta({});
    planta->desclassifica(segunda, QStringLiteral("H"), dia(2024, 3, 20, 15));
    planta->desclassifica(segunda, QStringLiteral("G"), dia(2024, 3, 20, 16));

    const QList<EventoEtiqueta> h = historico();
    // Ten motives over two label rows give two events: one per row, not one per motive.
    ASSERT_EQ(h.size(), 2);
    // The order of the two events is not asserted, so each is picked by its label row.
    const EventoEtiqueta& oito = h[1].idLoteEntrada == primeira ? h[1] : h[0];
    const EventoEtiqueta& dois = h[1].idLoteEntrada == primeira ? h[0] : h[1];
    EXPECT_EQ(oito.operacao, QStringLiteral("Desclassificação Quartos"));
    EXPECT_EQ(oito.status, QStringLiteral("Quarto Desclassificado"));
    EXPECT_EQ(oito.cor, 2);
    EXPECT_EQ(oito.data, dia(2024, 3, 12)) << "the latest day, without its time";
    // Only six lines exist, so the eight motives fill them in time order, A to F, and G and H are
    // left out.
    EXPECT_EQ(oito.linhas, (std::array<QString, 6>{
                               QStringLiteral("Motivo - MOTIVO A"), QStringLiteral("Motivo - MOTIVO B"),
                               QStringLiteral("Motivo - MOTIVO C"), QStringLiteral("Motivo - MOTIVO D"),
                               QStringLiteral("Motivo - MOTIVO E"), QStringLiteral("Motivo - MOTIVO F")}));
    EXPECT_EQ(dois.idLoteEntrada, segunda);
    // H comes before G because it is earlier (15:00 against 16:00), not by letter. The unused
    // slots are empty strings.
    EXPECT_EQ(dois.linhas, (std::array<QString, 6>{QStringLiteral("Motivo - MOTIVO H"),
                                                   QStringLiteral("Motivo - MOTIVO G"), QString(), QString(),
                                                   QString(), QString()}));
}

TEST_P(HistoricoEtiquetaTest, IdenticalEventsShowOnce)
{
    const qint64 lote = planta->produzida();
    planta->historico(1, lote, true, dia(2024, 3, 12, 9));
    // This row differs from the first only in its id, so the pair shows as one event and
    // production is 1, not 2.
    planta->historico(2, lote, true, dia(2024, 3, 12, 9));
    EXPECT_EQ(titulos(historico()),
              (QStringList{QStringLiteral("2 Produção Bloqueada"), QStringLiteral("1 Produção")}));
}

TEST_P(HistoricoEtiquetaTest, AReversalIsOnTopOfTheEarlierEvents)
{
    const qint64 lote = planta->produzida();
    planta->historico(1, lote, true, dia(2024, 3, 12, 9));
    // With no reception or report, this is a reversal with motive 1, not an exclusion.
    planta->estorno(dia(2024, 3, 14, 17));

    const QList<EventoEtiqueta> h = historico();
    EXPECT_EQ(titulos(h),
              (QStringList{QStringLiteral("3 Estorno Produção"), QStringLiteral("2 Produção Bloqueada"),
                           QStringLiteral("1 Produção")}));
    ASSERT_FALSE(h.isEmpty());
    EXPECT_EQ(h[0].status, QStringLiteral("Estornada"));
    // A reversal shows colour 1, the same as a block.
    EXPECT_EQ(h[0].cor, 1);
    EXPECT_EQ(h[0].linhas,
              (std::array<QString, 6>{QStringLiteral("Usuário: PRODUCAO"), QStringLiteral("Motivo: 1 - ERRO"),
                                      QStringLiteral("Almoxarifado: 10 - CENTRAL"), QStringLiteral(" "),
                                      QStringLiteral("OP: 70 - ORDEM SETENTA"), QStringLiteral(" ")}));
}

// A history row without its sector or motive still tells what happened; its captions read the missing
// parts as empty instead of vanishing.
TEST_P(HistoricoEtiquetaTest, ABlockWithoutItsCataloguesStillShows)
{
    const qint64 lote = planta->produzida();
    // Explicit nulls store neither sector nor motive, unlike the defaults 4 and 2 or 3.
    planta->historico(1, lote, true, dia(2024, 3, 12, 9), QVariant(), QVariant());
    planta->historico(2, lote, false, dia(2024, 3, 13, 9), QVariant(), QVariant());

    const QList<EventoEtiqueta> h = historico();
    ASSERT_EQ(h.size(), 3);
    EXPECT_EQ(h[1].operacao, QStringLiteral("Produção Bloqueada"));
    // Code and name are both empty around the separator, which leaves two spaces before the dash.
    EXPECT_EQ(h[1].linhas[4], QStringLiteral("Setor Responsável:  - "));
    EXPECT_EQ(h[1].linhas[5], QStringLiteral("Motivo Bloqueio:  - "));
    EXPECT_EQ(h[0].operacao, QStringLiteral("Produção Desbloqueada"));
    EXPECT_EQ(h[0].linhas[4], QStringLiteral("Setor Responsável:  - "));
    EXPECT_EQ(h[0].linhas[5], QStringLiteral("Motivo Desbloqueio:  - "));
}

// Each kind of event from the rows it comes from: title, status, colour and the lines that identify it.
TEST_P(HistoricoEtiquetaTest, EachKindOfEvent)
{
    // `eventos` defaults to 1. Only the invoicing case expects 2, shipping and then invoicing.
    struct Caso
    {
        const char* nome;
        std::function<void(Planta&)> monta;
        QString operacao;
        QString status;
        int cor;
        std::map<int, QString> linhas; // line number -> text
        int eventos = 1;
    };
    // Every case builds its own rows on a fresh plant, and only the top event is checked.
    const Caso casos[] = {
        {"reception with its entry invoice",
         [](Planta& p) {
             Planta::Etiqueta e;
             e.itemRecepcao = p.recepcao(true);
             p.etiqueta(e);
         },
         QStringLiteral("Recepção"),
         QStringLiteral("Recepcionada"),
         0,
         {{1, QStringLiteral("Nota Fiscal: NFE - 555 - Série: 1")},
          {2, QStringLiteral("Categoria: 1 - COMPRA")},
          {3, QStringLiteral("Fornecedor: 100 - FRIGORIFICO PARCEIRO")},
          {4, QStringLiteral("Recepção Nro: 900")}}},
        {"reception without an entry invoice",
         [](Planta& p) {
             Planta::Etiqueta e;
             e.itemRecepcao = p.recepcao(false);
             p.etiqueta(e);
         },
         QStringLiteral("Recepção"),
         QStringLiteral("Recepcionada"),
         0,
         {{1, QStringLiteral("Nota Fiscal: ")},
          {2, QStringLiteral("Categoria: ")},
          {4, QStringLiteral("Recepção Nro: 900")}}},
        {"reception of a cancelled electronic invoice",
         [](Planta& p) {
             Planta::Etiqueta e;
             e.itemRecepcao = p.recepcao(false, true);
             p.etiqueta(e);
         },
         QStringLiteral("Recepção - NFe Cancelada"),
         QStringLiteral("Recepcionada"),
         0,
         {{1, QStringLiteral("Nota Fiscal: 777 Série: 2")},
          {2, QStringLiteral("Categoria: 1 - VENDA")},
          {3, QStringLiteral("Cliente: 100 - FRIGORIFICO PARCEIRO")},
          {5, QStringLiteral("Data Cancelamento: 09/03/2024 14:30:15")}}},
        {"shipping",
         [](Planta& p) {
             Planta::Etiqueta e;
             e.itemPedido = p.pedido(false);
             p.etiqueta(e);
         },
         QStringLiteral("Expedição"),
         QStringLiteral("Expedida"),
         0,
         {{1, QStringLiteral("Pedido Nro: 40")},
          {2, QStringLiteral("Categoria: 1 - VENDA")},
          {3, QStringLiteral("Cliente: 1 - CLIENTE UM")},
          {5, QStringLiteral("Usuário: EXPEDICAO")}}},
        {"invoicing after shipping",
         [](Planta& p) {
             Planta::Etiqueta e;
             // The order is both moved out and invoiced, so invoicing is on top (colour 2) over
             // shipping.
             e.itemPedido = p.pedido(true);
             p.etiqueta(e);
         },
         QStringLiteral("Faturamento"),
         QStringLiteral("Vendida"),
         2,
         {{1, QStringLiteral("Nota Fiscal: NFE - 888 - Série: 1")},
          {3, QStringLiteral("Cliente: 1 - CLIENTE UM")},
          {4, QStringLiteral("Pedido Nro: 40")}},
         2},
        {"return",
         [](Planta& p) {
             Planta::Etiqueta e;
             e.itemDevolucao = p.devolucao();
             p.etiqueta(e);
         },
         QStringLiteral("Devolução"),
         QStringLiteral("Devolvida"),
         0,
         {{1, QStringLiteral("Nota Fiscal: NFD - 556 - Série: 3")},
          {2, QStringLiteral("Categoria: 1 - COMPRA")},
          {3, QStringLiteral("Cliente: 1 - CLIENTE UM")},
          {4, QStringLiteral("B.O.: 30")}}},
        {"requisition",
         [](Planta& p) {
             p.sql("INSERT INTO KELDA_VEN.REQUISICAO_PRODUTO (ID_REQUISICAO_PRODUTO, CODIGO_ALMOXARIFADO, "
                   "DATA_MOVIMENTO) VALUES (60, 10, ?)",
                   {dia(2024, 3, 17)});
             p.sql("INSERT INTO KELDA_VEN.REQUISICAO_PRODUTO_ITEM (ID_REQUISICAO_PRODUTO_ITEM, "
                   "ID_REQUISICAO_PRODUTO, SEQUENCIAL_PRODUTO, USUARIO) VALUES (61, 60, 500, 'ALMOXARIFE')");
             Planta::Etiqueta e;
             // Links the label to requisition item 61 inserted above.
             e.itemRequisicao = 61;
             p.etiqueta(e);
         },
         QStringLiteral("Requisição"),
         QStringLiteral("Requisitada"),
         2,
         {{1, QStringLiteral("Nro Requisição: 60")},
          {2, QStringLiteral("Usuário: ALMOXARIFE")},
          {3, QStringLiteral(" ")}}},
        {"consumption in a production order",
         [](Planta& p) {
             Planta::Etiqueta e;
             e.saida = dia(2024, 3, 14, 16, 5, 9);
             const qint64 lote = p.etiqueta(e);
             p.sql("INSERT INTO KELDA_PCP.ORDEM_PRODUCAO (ID_ORDEM_PRODUCAO, ID_TABELA_PCP) VALUES (80, 70)");
             p.sql("INSERT INTO KELDA_PEC.PESAGEM_DESOSSA (ID_PESAGEM_DESOSSA, ID_LOTE_ENTRADA, "
                   "ID_ORDEM_PRODUCAO, DATA_MOVIMENTO, USUARIO) VALUES (81, ?, 80, ?, 'DESOSSA')",
                   {lote, dia(2024, 3, 14, 16)});
         },
         QStringLiteral("Consumo em O.P."),
         QStringLiteral("Consumida Produção"),
         2,
         {{1, QStringLiteral("O.P.: 70")},
          {2, QStringLiteral("Linha de Produção: 7 - DESOSSA")},
          {3, QStringLiteral("Descrição: ORDEM SETENTA")},
          {4, QStringLiteral("Família: 30 - BOVINOS")},
          {5, QStringLiteral("Usuário: DESOSSA")},
          {6, QStringLiteral("Data Movimentação: 14/03/2024 16:05:09")}}},
        {"consumption of a label without its moving-out time",
         [](Planta& p) {
             const qint64 lote = p.etiqueta({});
             p.sql("INSERT INTO KELDA_PCP.ORDEM_PRODUCAO (ID_ORDEM_PRODUCAO, ID_TABELA_PCP) VALUES (80, 70)");
             p.sql("INSERT INTO KELDA_PEC.PESAGEM_DESOSSA (ID_PESAGEM_DESOSSA, ID_LOTE_ENTRADA, "
                   "ID_ORDEM_PRODUCAO, DATA_MOVIMENTO) VALUES (81, ?, 80, ?)",
                   {lote, dia(2024, 3, 14, 16)});
         },
         QStringLiteral("Consumo em O.P."),
         QStringLiteral("Consumida Produção"),
         2,
         {{5, QStringLiteral("Usuário: ")}, {6, QStringLiteral("Data Movimentação: ")}}},
        {"cancelled in an inventory",
         [](Planta& p) {
             // The label takes part only through the inventory's cancelled list, which shows
             // colour 1.
             const qint64 lote = p.etiqueta({});
             p.sql("INSERT INTO KELDA_PCP.INVENTARIO (ID_INVENTARIO, CODIGO_ALMOXARIFADO, DATA_FIM_CONTAGEM) "
                   "VALUES (50, 10, ?)",
                   {dia(2024, 3, 20)});
             p.sql("INSERT INTO KELDA_PCP.INVENTARIO_PRODUTO (ID_INVENTARIO_PRODUTO, ID_INVENTARIO, "
                   "SEQUENCIAL_PRODUTO) VALUES (51, 50, 500)");
             p.sql("INSERT INTO KELDA_PCP.INVENTARIO_CANCELADAS (ID_INVENTARIO_PRODUTO, ID_LOTE_ENTRADA) "
                   "VALUES (51, ?)",
                   {lote});
         },
         QStringLiteral("Cancelada em Inventário"),
         QStringLiteral("Cancelada"),
         1,
         {{1, QStringLiteral("Nro Inventário: 50")}, {2, QStringLiteral("Almoxarifado: 10 - CENTRAL")}}},
        {"reclassification",
         [](Planta& p) {
             const qint64 lote = p.etiqueta({});
             p.sql("INSERT INTO KELDA_PCP.TRANSFORMACAO_PRODUTO (ID_TRANSFORMACAO_PRODUTO, PRODUTO_ORIGEM, "
                   "ALMOXARIFADO_DESTINO, DATA) VALUES (90, 500, 10, ?)",
                   {dia(2024, 3, 18)});
             p.sql("INSERT INTO KELDA_PCP.TRANSFORMACAO_PRODUTO_ITEM (ID_TRANSFORMACAO_PRODUTO_ITEM, "
                   "ID_TRANSFORMACAO_PRODUTO, ID_LOTE_ENTRADA, QUANTIDADE_CONFERIDA) VALUES (91, 90, ?, 12)",
                   {lote});
         },
         QStringLiteral("Reclassificação"),
         QStringLiteral("Reclassificado"),
         0,
         {{1, QStringLiteral("Transformação Loja: 90")},
          {2, QStringLiteral("Almoxarifado Destino: 10 - CENTRAL")},
          {3, QStringLiteral("Produto Destino: 500 - PICANHA")},
          {5, QStringLiteral("Quantidade de Peças: 12")}}},
        {"excluded in a physical return",
         [](Planta& p) {
             // Only return report 30 is needed; the sole CX1 row is the reversed one that names
             // the report.
             p.devolucao();
             // A report without a reception makes this an exclusion, with a null motive. Its
             // customer caption reads "1-CLIENTE UM", with no spaces.
             p.estorno(dia(2024, 3, 19), QVariant(), 30);
         },
         QStringLiteral("Excluída - Devolução Física"),
         QStringLiteral("Excluída"),
         1,
         {{1, QStringLiteral("Usuário: PRODUCAO")},
          {2, QStringLiteral("Almoxarifado: 10 - CENTRAL")},
          {3, QStringLiteral("B.O.: 30")},
          {4, QStringLiteral("Cliente: 1-CLIENTE UM")}}},
        {"excluded in a product reception",
         [](Planta& p) {
             p.recepcao(false);
             // Reception 900 with no report makes the reversed row an exclusion under the
             // reception title.
             p.estorno(dia(2024, 3, 19), 900);
         },
         QStringLiteral("Excluída - Recepção de Produtos"),
         QStringLiteral("Excluída"),
         1,
         {{3, QStringLiteral("Recepção Nro.: 900")}, {4, QStringLiteral("Fornecedor: 1-FORNECEDOR UM")}}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // A plant of its own for each case: the builders reuse their ids.
        planta.reset();
        // The builders reuse fixed ids such as 900 and 80, so each case needs a fresh database.
        // Planta is dropped first because it is bound to the old plant.
        DataBaseTest::TearDown();
        DataBaseTest::SetUp();
        planta = std::make_unique<Planta>(*plant);
        c.monta(*planta);
        const QList<EventoEtiqueta> h = historico();
        // On a count mismatch, the titles joined with '|' show which events came back.
        ASSERT_EQ(h.size(), c.eventos) << titulos(h).join(QLatin1Char('|')).toStdString();
        // The top event's sequence equals the event count: 1, or 2 for invoicing.
        EXPECT_EQ(h[0].sequencia, c.eventos);
        EXPECT_EQ(h[0].operacao, c.operacao);
        EXPECT_EQ(h[0].status, c.status);
        EXPECT_EQ(h[0].cor, c.cor);
        // The map keys are 1-based line numbers, so line n sits in slot n-1.
        for (const auto& [n, texto] : c.linhas)
            EXPECT_EQ(h[0].linhas[size_t(n - 1)], texto) << "line " << n;
    }
}

// Instantiates every TEST_P of this suite on each backend.
INSTANTIATE_ON_BOTH_BACKENDS(HistoricoEtiquetaTest);

} // namespace
