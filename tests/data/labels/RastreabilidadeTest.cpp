// A label's traceability and addressing history as the inquiry's dialogs read them, on both backends:
// where its meat came from (received quarters, own slaughter by the label's kind) and the addresses its
// box has occupied.

#include <data/AliasBanco.h>
#include <tests/support/LabelFixture.h>
#include <tests/support/TestPlant.h>

#include <data/labels/ConsultaRastreabilidade.h>
#include <platform/db/Query.h>

#include <memory>

using platform::Query;

// Readable failures.
void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << '[' << l.join(QStringLiteral(", ")).toStdString() << ']';
}

namespace {

// Builds a timestamp on day `d` of March 2024, at midnight unless an hour and minute are given.
// For example, dia(9) is 9 March 00:00, which the detail rows print as "2024-03-09 00:00".
QDateTime dia(int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(2024, 3, d), QTime(h, min));
}

// Writes slaughter, production, reception and addressing rows straight into the tables with SQL.
// It then reads them back through the two query preparers under test, so each expectation is
// checked against exactly the rows a test inserted.
class RastreabilidadeTest : public DataBaseTest
{
protected:
    void SetUp() override
    {
        DataBaseTest::SetUp();
        // When the base SetUp leaves no plant, the fixture is not built and `f` stays empty.
        if (!plant) return;
        f = std::make_unique<LabelFixture>(*plant);
    }

    void TearDown() override
    {
        // The LabelFixture was built from `*plant`, so it is destroyed before the base TearDown
        // runs.
        f.reset();
        DataBaseTest::TearDown();
    }

    void sql(const char* text, const std::vector<QVariant>& values)
    {
        // The statement text is read as Latin-1. All SQL in this file is plain ASCII; only bound
        // values carry accents.
        plant->sql(QString::fromLatin1(text), values);
    }

    // ----- slaughter ---------------------------------------------------------------------------------

    void propriedade(int id, const QVariant& nome, const QVariant& cidade, const QVariant& uf)
    {
        // Name, town and state may each be null. TheOriginOfASlaughterLot relies on this to check
        // how the origin text drops a missing town or state.
        sql("INSERT INTO KELDA_PEC.PROPRIEDADE_RURAL (ID_PROPRIEDADE_RURAL, NOME, CIDADE, UF) VALUES (?, ?, "
            "?, ?)",
            {id, nome, cidade, uf});
    }
    void ordemCompra(int id, const QVariant& propriedade, int empresa = 1)
    {
        // The purchase order is dated 1 March. A null `propriedade` gives an order with no farm,
        // whose origin then reads "ORDEM DE COMPRA n".
        sql("INSERT INTO KELDA_PEC.ORDEM_COMPRA_GADO (ID_ORDEM_COMPRA_GADO, CODIGO_EMPRESA, DATA, "
            "ID_PROPRIEDADE_RURAL) VALUES (?, ?, ?, ?)",
            {id, empresa, dia(1), propriedade});
    }
    // A lot with one animal per register id given and, when asked, a carcass weighing.
    void loteAbate(int id, const QDateTime& data, int sequencia, const QVariant& ordemCompra,
                   std::initializer_list<int> registros = {}, bool pesada = true)
    {
        // `sequencia` is what the detail rows print in their lot column for own slaughter. For
        // example, lot 11 with sequence 1 shows as "1".
        sql("INSERT INTO KELDA_PEC.LOTE_ABATE (ID_LOTE_ABATE, DATA, SEQUENCIA, ID_ORDEM_COMPRA_GADO) "
            "VALUES (?, ?, ?, ?)",
            {id, data, sequencia, ordemCompra});
        // Each register id becomes one animal of the lot. Quarters later point at these ids, which
        // is how a quarter is tied back to its lot.
        for (int r : registros)
            sql("INSERT INTO KELDA_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE, ID_LOTE_ABATE) VALUES (?, ?)",
                {r, id});
        // The carcass weighing reuses the lot id as its own id, always weighs 280 and is dated
        // with the lot's date. Lot 14 in the offal test is created without one, and that lot stays
        // out of the rows.
        if (pesada)
            sql("INSERT INTO KELDA_PEC.CARCACA_PESAGEM (ID_CARCACA_PESAGEM, ID_LOTE_ABATE, PESO, "
                "DATA_PESAGEM) "
                "VALUES (?, ?, 280, ?)",
                {id, id, data});
    }
    // The usual origin of own slaughter: lot 11 (sequence 1, 9 March) of a farm with its town and state,
    // animals 111 and 112.
    void abateDoDia9()
    {
        propriedade(1, QStringLiteral("FAZENDA BOA VISTA"), QStringLiteral("CAMPO GRANDE"),
                    QStringLiteral("MS"));
        ordemCompra(1, 1);
        // Lot 11 is purchase order 1 of farm 1, slaughtered 9 March with animals 111 and 112.
        // Several tests add lot 12 beside it to get a second row.
        loteAbate(11, dia(9), 1, 1, {111, 112});
    }
    // The origin text the query is expected to give lot 11's farm: name, then town/state.
    static QString boaVista() { return QStringLiteral("FAZENDA BOA VISTA - CAMPO GRANDE/MS"); }

    // ----- production --------------------------------------------------------------------------------

    // A production order (planning table) of a day and company with one production run `ordem`.
    void tabela(int id, const QDateTime& programacao, int ordem, int empresa = 1)
    {
        // The planning table is the id that labels and quarters refer to. The run `ordem` is the
        // id that deboning weighings refer to.
        sql("INSERT INTO KELDA_PCP.TABELA_PCP (ID_TABELA_PCP, DESCRICAO, DATA_PROGRAMACAO, CODIGO_EMPRESA) "
            "VALUES (?, 'OP', ?, ?)",
            {id, programacao, empresa});
        sql("INSERT INTO KELDA_PCP.ORDEM_PRODUCAO (ID_ORDEM_PRODUCAO, ID_TABELA_PCP) VALUES (?, ?)",
            {ordem, id});
    }
    void classifica(int produto, const QVariant& tipo)
    {
        // Makes sure the product exists, then sets its classification. Here "CCO" is used for the
        // quarter product 600 and "MIU" for the offal product 800; product 500 is left
        // unclassified and serves as the boneless box.
        f->produto(produto);
        sql("UPDATE KELDA_VEN.PRODUTO SET TIPO_CLASSIFICACAO = ? WHERE CODIGO_PRODUTO = ?", {tipo, produto});
    }
    // Creates a label through the fixture, with a null `tabela` for a label with no production
    // order. The print date is written only when `impressa` is valid, so otherwise the fixture's
    // own value stays.
    qint64 etiqueta(int produto, const QVariant& tabela, double peso = 10.5, const QDateTime& impressa = {},
                    const QVariant& abate = dia(8))
    {
        LabelFixture::Etiqueta e;
        e.produto = produto;
        e.ordemProducao = tabela;
        e.peso = peso;
        e.abate = abate;
        const qint64 id = f->etiqueta(e);
        // The print time matters for boneless labels: which production orders count depends on the
        // day their boxes were printed.
        if (impressa.isValid())
            sql("UPDATE KELDA_PCP.LOTE_ENTRADA SET DATA_IMPRESSA = ? WHERE ID_LOTE_ENTRADA = ?",
                {impressa, id});
        return id;
    }
    // BANDA is fixed at 1. A null `peso` leaves the quarter without a weight, so the query has to
    // apportion one. `tabela` is the planning table's id, not the run's.
    void quarto(int id, qint64 etiqueta, int tabela, int registro, const QVariant& peso)
    {
        sql("INSERT INTO KELDA_PCP.QUARTEIO (ID_QUARTEIO, ID_LOTE_ENTRADA, ID_TABELA_PCP, ID_REGISTRO_ABATE, "
            "BANDA, PESO) VALUES (?, ?, ?, ?, 1, ?)",
            {id, etiqueta, tabela, registro, peso});
    }
    void pesagem(int id, qint64 etiqueta, int ordem, double peso)
    {
        // Each deboning weighing is dated 10 March 09:00 and booked under the run `ordem`, not
        // under the planning table.
        sql("INSERT INTO KELDA_PEC.PESAGEM_DESOSSA (ID_PESAGEM_DESOSSA, ID_LOTE_ENTRADA, ID_ORDEM_PRODUCAO, "
            "PESO, "
            "DATA_MOVIMENTO) VALUES (?, ?, ?, ?, ?)",
            {id, etiqueta, ordem, peso, dia(10, 9)});
    }

    // ----- receptions --------------------------------------------------------------------------------

    // A reception from supplier `codigo` - `nome`, with one item; returns the item.
    qint64 recepcao(int id, int codigo, const QString& nome)
    {
        // The entity id is 1000 + id and the item id is 5000 + id. This gives each reception its
        // own supplier and single item without the caller choosing ids. Receptions are dated 5
        // March, company 1.
        sql("INSERT INTO KELDA_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME) VALUES (?, ?, ?)",
            {1000 + id, codigo, nome});
        sql("INSERT INTO KELDA_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, ID_ENTIDADE, "
            "DATA_RECEPCAO) VALUES (?, 1, ?, ?)",
            {id, 1000 + id, dia(5)});
        sql("INSERT INTO KELDA_VEN.ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO) "
            "VALUES (?, ?)",
            {5000 + id, id});
        return 5000 + id;
    }
    void rastreio(int id, int recepcao, const QVariant& sif)
    {
        // Document and lot are fixed to 'NF' and 'L'. `sif` may be null or blank, and both leave
        // the " - SIF:" part out of the origin text.
        sql("INSERT INTO KELDA_PCP.RECEPCAO_ITEM_RASTREADO (ID_RECEPCAO_ITEM_RASTREADO, ID_RECEPCAO_PRODUTO, "
            "DOCUMENTO, LOTE, SIF) VALUES (?, ?, 'NF', 'L', ?)",
            {id, recepcao, sif});
    }
    // A quarter received in item `item`, traced by `rastreio`, slaughtered on `abate`.
    qint64 quartoRecebido(qint64 item, const QVariant& rastreio, const QDateTime& abate)
    {
        // A received quarter is a label tied to a reception item and, optionally, a trace row. It
        // carries its own slaughter date, which decides which detail row it lands in.
        LabelFixture::Etiqueta e;
        e.itemRecepcao = item;
        e.rastreioOrigem = rastreio;
        e.abate = abate;
        return f->etiqueta(e);
    }

    // ----- reading -----------------------------------------------------------------------------------

    // "date|lot or reception|origin|weight" of each traceability row, in the query's order.
    QStringList detalhe(qint64 idLoteEntrada, const QDateTime& dataAbate)
    {
        // The preparer fills in the SQL and its parameters; open() runs it. Columns are then
        // looked up by name, so the strings compared in the tests do not depend on column order.
        Query q(nullptr, AliasBanco);
        PreparaConsultaLoteEntradaDetalhe(q, idLoteEntrada, dataAbate);
        q.open();
        QStringList linhas;
        // Dates are cut to minutes and weights printed with three decimals. For example, 30.0 +
        // 20.5 prints as "50.500".
        for (int r = 0; r < q.recordCount(); ++r)
            linhas << QStringLiteral("%1|%2|%3|%4")
                          .arg(q.value(r, q.fieldIndex(QStringLiteral("DATA_ABATE")))
                                   .toDateTime()
                                   .toString(QStringLiteral("yyyy-MM-dd HH:mm")),
                               q.value(r, q.fieldIndex(QStringLiteral("LOTE_RECEPCAO"))).toString(),
                               q.value(r, q.fieldIndex(QStringLiteral("PROCEDENCIA"))).toString(),
                               QString::number(q.value(r, q.fieldIndex(QStringLiteral("PESO"))).toDouble(),
                                               'f', 3));
        return linhas;
    }

    // "entry|exit|room|address|user" of each addressing row, in the query's order.
    QStringList enderecamento(qint64 idLoteEntrada)
    {
        // Reads the box's stays through the addressing query. Each row becomes entry, exit, room,
        // address and user joined by '|'.
        Query q(nullptr, AliasBanco);
        PreparaConsultaEnderecamento(q, idLoteEntrada);
        q.open();
        QStringList linhas;
        // A null prints as "-", a datetime as "dd/MM HH:mm", and anything else as its text. So an
        // open stay's DATA_SAIDA shows "-".
        const auto texto = [&](int r, const char* coluna) {
            const QVariant v = q.value(r, q.fieldIndex(QString::fromLatin1(coluna)));
            if (v.isNull()) return QStringLiteral("-");
            if (v.typeId() == QMetaType::QDateTime)
                return v.toDateTime().toString(QStringLiteral("dd/MM HH:mm"));
            return v.toString();
        };
        for (int r = 0; r < q.recordCount(); ++r)
            linhas << QStringList{texto(r, "DATA_ENTRADA"), texto(r, "DATA_SAIDA"),
                                  texto(r, "DESCRICAO_CAMARA"), texto(r, "DESCRICAO_ENDERECO"),
                                  texto(r, "USUARIO")}
                          .join(QLatin1Char('|'));
        return linhas;
    }

    std::unique_ptr<LabelFixture> f;
};

// Covers two labels with nothing to trace. One is on a table whose run weighed no deboning; the
// other has no production order at all. Both must give an empty list rather than a row of nulls.
TEST_P(RastreabilidadeTest, ALabelWithNoTraceableOriginHasNoRows)
{
    // Made on a production order that deboned nothing, of no quarters of its own.
    tabela(20, dia(10), 201);
    const qint64 l = etiqueta(500, 20, 10.5, dia(10, 8));
    EXPECT_EQ(detalhe(l, dia(10, 8)), QStringList());
    // Not even a production order.
    EXPECT_EQ(detalhe(etiqueta(500, QVariant()), dia(10)), QStringList());
}

// Rows group by slaughter day and reception. The 06:00 and 18:00 quarters of 7 March sum to 30.0 +
// 20.5 = 50.500, while the 8 March quarter gets its own row. Rows come out by date, then
// reception.
TEST_P(RastreabilidadeTest, QuartersReceivedFromThirdPartiesSumByReceptionAndDay)
{
    tabela(20, dia(10), 201);
    const qint64 l = etiqueta(500, 20);
    // Reception 900 with its supplier's SIF: two quarters slaughtered on one day (at different hours),
    // one on the next day.
    const qint64 item900 = recepcao(900, 77, QStringLiteral("FRIGORIFICO VIZINHO"));
    rastreio(1, 900, QStringLiteral("555"));
    pesagem(1, quartoRecebido(item900, 1, dia(7, 6)), 201, 30.0);
    pesagem(2, quartoRecebido(item900, 1, dia(7, 18)), 201, 20.5);
    pesagem(3, quartoRecebido(item900, 1, dia(8)), 201, 12.0);
    // Reception 901 traced without a SIF, 902 with a blank one, 903 not traced at all.
    const qint64 item901 = recepcao(901, 78, QStringLiteral("SEM SIF"));
    rastreio(2, 901, QVariant());
    pesagem(4, quartoRecebido(item901, 2, dia(7)), 201, 5.0);
    const qint64 item902 = recepcao(902, 79, QStringLiteral("SIF EM BRANCO"));
    rastreio(3, 902, QStringLiteral("  "));
    pesagem(5, quartoRecebido(item902, 3, dia(7)), 201, 6.0);
    const qint64 item903 = recepcao(903, 80, QStringLiteral("SEM RASTREIO"));
    pesagem(6, quartoRecebido(item903, QVariant(), dia(7)), 201, 7.0);
    // A quarter of the same reception deboned by another production order is not this label's.
    tabela(21, dia(10), 211);
    // Run 211 belongs to another table. If its 99.0 were counted, reception 900's 7 March row
    // would read 149.500.
    pesagem(7, quartoRecebido(item900, 1, dia(7)), 211, 99.0);

    EXPECT_EQ(detalhe(l, dia(10)),
              (QStringList{
                  QStringLiteral("2024-03-07 00:00|900|77 - FRIGORIFICO VIZINHO - SIF: 555|50.500"),
                  QStringLiteral("2024-03-07 00:00|901|78 - SEM SIF|5.000"),
                  QStringLiteral("2024-03-07 00:00|902|79 - SIF EM BRANCO|6.000"),
                  QStringLiteral("2024-03-07 00:00|903|80 - SEM RASTREIO|7.000"),
                  QStringLiteral("2024-03-08 00:00|900|77 - FRIGORIFICO VIZINHO - SIF: 555|12.000"),
              }));
}

// Lot 12 comes from the same purchase order, so both rows carry the same origin. They differ only
// in sequence: 1 for lot 11 and 2 for lot 12.
TEST_P(RastreabilidadeTest, ABoneInLabelCountsEachQuarterByItsOwnWeight)
{
    abateDoDia9();
    loteAbate(12, dia(9), 2, 1, {121});
    classifica(600, QStringLiteral("CCO"));
    tabela(20, dia(10), 201);
    struct Caso
    {
        const char* nome;
        QVariant pesoA, pesoB; // quarters of lot 11
        QVariant desossa;      // the label's deboning weighing
        const char* esperado;  // weight of lot 11
    };
    // With null weights, the weighing is split evenly over the label's three quarters on table 20.
    // In the third case 90 / 3 = 30 each, so lot 11 gets 2 × 30 = 60. In the fourth case 40 + 30 =
    // 70. A weighing beside weighed quarters changes nothing, so the second case stays 40 + 35 =
    // 75.
    const Caso casos[] = {
        {"the quarters' weights", 40.0, 35.0, QVariant(), "75.000"},
        {"a weighing of the label counts no quarter twice", 40.0, 35.0, 70.0, "75.000"},
        {"quarters of no weight share the weighing among the three", QVariant(), QVariant(), 90.0, "60.000"},
        {"a quarter of no weight takes its share", 40.0, QVariant(), 90.0, "70.000"},
    };
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const qint64 l = etiqueta(600, 20, 75.0);
        // Quarter ids n*10+1 to n*10+4 differ from case to case, and every case gets a fresh
        // label. Rows left over from earlier cases therefore never belong to the label being
        // checked.
        quarto(++n * 10 + 1, l, 20, 111, c.pesoA);
        quarto(n * 10 + 2, l, 20, 112, c.pesoB);
        // Animal 121 of lot 12 always weighs 30.0, so the second row is 30.000 in every case.
        quarto(n * 10 + 3, l, 20, 121, 30.0);
        // A quarter booked on another production order is not part of this label.
        tabela(100 + n, dia(9), 1000 + n);
        quarto(n * 10 + 4, l, 100 + n, 111, 99.0);
        // Weighing id `n` is unique per case. Run 201 is table 20's run, the label's own
        // production order.
        if (!c.desossa.isNull()) pesagem(n, l, 201, c.desossa.toDouble());
        EXPECT_EQ(
            detalhe(l, dia(10, 14)),
            (QStringList{
                QStringLiteral("2024-03-09 00:00|1|%1|%2").arg(boaVista(), QString::fromLatin1(c.esperado)),
                QStringLiteral("2024-03-09 00:00|2|%1|30.000").arg(boaVista())}));
    }
}

// Lot 11 is 38.0 from run 301 plus 14.0 from run 311, giving 52.000. Lot 12 is run 301's single
// 39.0 weighing, not its quarters' 20 + 21. Run 301 printed three boxes but is counted once;
// otherwise lot 11 would include 3 × 38.
TEST_P(RastreabilidadeTest, ABonelessLabelShowsTheDaysDeboningEachProductionOrderOnce)
{
    abateDoDia9();
    // This farm has no town or state, so its origin text is the bare name.
    propriedade(2, QStringLiteral("FAZENDA PARAÍSO"), QVariant(), QVariant());
    ordemCompra(2, 2);
    loteAbate(12, dia(9), 2, 2, {121, 122});
    classifica(600, QStringLiteral("CCO"));
    // Production order 30 of 10 March deboned a quarter of lot 11 and a box of two quarters of lot 12,
    // weighed once; it printed three boneless boxes that day.
    tabela(30, dia(10), 301);
    const qint64 quartoA = etiqueta(600, 20);
    quarto(1, quartoA, 20, 111, 40.0);
    pesagem(1, quartoA, 301, 38.0);
    const qint64 quartoB = etiqueta(600, 20);
    quarto(2, quartoB, 20, 121, 20.0);
    quarto(3, quartoB, 20, 122, 21.0);
    pesagem(2, quartoB, 301, 39.0);
    // The three boxes of table 30 are printed at 08:00, 09:00 and 23:59 on 10 March. All fall on
    // the same day.
    const qint64 l = etiqueta(500, 30, 10.5, dia(10, 8));
    etiqueta(500, 30, 10.5, dia(10, 9));
    etiqueta(500, 30, 10.5, dia(10, 23, 59));
    // Production order 31 printed a boneless box that day too; 32 only on the next day; 33 belongs to
    // another company.
    tabela(31, dia(10), 311);
    etiqueta(500, 31, 10.5, dia(10, 12));
    const qint64 quartoC = etiqueta(600, 20);
    quarto(4, quartoC, 20, 112, 15.0);
    pesagem(3, quartoC, 311, 14.0);
    tabela(32, dia(11), 321);
    // Printed at 00:00 on 11 March, so table 32 and its 50.0 weighing fall outside 10 March.
    etiqueta(500, 32, 10.5, dia(11, 0));
    const qint64 quartoD = etiqueta(600, 20);
    quarto(5, quartoD, 20, 112, 50.0);
    pesagem(4, quartoD, 321, 50.0);
    f->empresa(2);
    // The last argument puts table 33 under company 2. Its 60.0 weighing must not reach a company
    // 1 label.
    tabela(33, dia(10), 331, 2);
    etiqueta(500, 33, 10.5, dia(10, 12));
    const qint64 quartoE = etiqueta(600, 20);
    quarto(6, quartoE, 20, 112, 60.0);
    pesagem(5, quartoE, 331, 60.0);

    const QStringList esperado{
        QStringLiteral("2024-03-09 00:00|1|%1|52.000").arg(boaVista()),
        QStringLiteral("2024-03-09 00:00|2|FAZENDA PARAÍSO|39.000"),
    };
    // The date handed over carries the label's time.
    EXPECT_EQ(detalhe(l, dia(10, 8, 30)), esperado);
    // Passing 08:30 and 23:59 gives the same rows, so only the day of the date passed chooses the
    // production orders.
    EXPECT_EQ(detalhe(l, dia(10, 23, 59)), esperado);
    // An offal or bone-in label is no boneless box.
    classifica(800, QStringLiteral("MIU"));
    tabela(34, dia(10), 341);
    // The offal table is dated 10 March, and no carcass was weighed that day (lots 11 and 12 were
    // weighed on the 9th). So this label has no rows either.
    EXPECT_EQ(detalhe(etiqueta(800, 34, 1.0, dia(10, 8)), dia(10, 8)), QStringList());
    // A quarter-product label on table 30 has no rows without quarters of its own, even though
    // table 30 deboned that day.
    const qint64 semQuartos = etiqueta(600, 30, 1.0, dia(10, 8));
    EXPECT_EQ(detalhe(semQuartos, dia(10, 8)), QStringList());
}

// Only lots with a carcass weighing on the label's production day appear: 11 (sequence 1) and 13
// (sequence 3, no farm). Lot 14 has no weighing, lot 15 is another company's purchase, and lot 16
// is from 10 March. Every row carries the label's whole weight, 12.25.
TEST_P(RastreabilidadeTest, AnOffalLabelShowsTheLotsWeighedOnItsProductionDay)
{
    abateDoDia9();
    ordemCompra(3, QVariant());
    loteAbate(13, dia(9), 3, 3);
    loteAbate(14, dia(9), 4, QVariant(), {}, false); // no carcass weighed
    f->empresa(2);
    ordemCompra(4, 1, 2);
    loteAbate(15, dia(9), 5, 4); // another company's purchase
    loteAbate(16, dia(10), 1, 1);
    classifica(800, QStringLiteral("MIU"));
    tabela(40, dia(9, 10), 401);
    const qint64 l = etiqueta(800, 40, 12.25, dia(9, 11));
    EXPECT_EQ(detalhe(l, dia(9, 11)), (QStringList{
                                          QStringLiteral("2024-03-09 00:00|1|%1|12.250").arg(boaVista()),
                                          QStringLiteral("2024-03-09 00:00|3|ORDEM DE COMPRA 3|12.250"),
                                      }));
}

// Calls the database function PROPRIEDADE_RURAL_LOTE_CIDADE directly to check each origin format.
// A town with no state gives "name - town". An order with no farm gives the order number, a lot
// with no order gives the lot number, and an unknown lot gives null.
TEST_P(RastreabilidadeTest, TheOriginOfASlaughterLot)
{
    propriedade(1, QStringLiteral("FAZENDA BOA VISTA"), QStringLiteral("CAMPO GRANDE"), QStringLiteral("MS"));
    propriedade(2, QStringLiteral("FAZENDA PARAÍSO"), QVariant(), QVariant());
    propriedade(3, QStringLiteral("SÍTIO NOVO"), QStringLiteral("BARRETOS"), QVariant());
    ordemCompra(1, 1);
    ordemCompra(2, 2);
    ordemCompra(3, 3);
    ordemCompra(4, QVariant());
    loteAbate(11, dia(9), 1, 1);
    loteAbate(12, dia(9), 2, 2);
    loteAbate(13, dia(9), 3, 3);
    loteAbate(14, dia(9), 4, 4);
    loteAbate(15, dia(9), 5, QVariant());
    struct Caso
    {
        int lote;
        QVariant esperado;
    };
    const Caso casos[] = {
        {11, QStringLiteral("FAZENDA BOA VISTA - CAMPO GRANDE/MS")},
        {12, QStringLiteral("FAZENDA PARAÍSO")},
        {13, QStringLiteral("SÍTIO NOVO - BARRETOS")},
        {14, QStringLiteral("ORDEM DE COMPRA 4")},
        {15, QStringLiteral("LOTE 15")},
        {99, QVariant()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.lote);
        // The lot id is bound as a parameter and cast to INTEGER in a one-row derived table over
        // DUAL. The function is applied to that column.
        const QVariant v =
            plant->scalar(QStringLiteral("SELECT PROPRIEDADE_RURAL_LOTE_CIDADE(ID) FROM (SELECT "
                                         "CAST(? AS INTEGER) ID FROM DUAL) X"),
                          {c.lote});
        // Nullness is checked separately because a null and an empty string both give an empty
        // toString().
        EXPECT_EQ(v.isNull(), c.esperado.isNull());
        EXPECT_EQ(v.toString(), c.esperado.toString());
    }
}

// Stays are read back by entry date, not id or insert order. A stay with no room or address falls
// back as the expected rows show.
TEST_P(RastreabilidadeTest, AddressingHistoryInDateOrder)
{
    f->camara(5, QStringLiteral("CAMARA 5"));
    f->camara(6, QStringLiteral("CAMARA 6"));
    f->camara(7, QStringLiteral("CAMARA 7"));
    f->endereco(51, QStringLiteral("RUA ATUAL"), 5);
    f->endereco(52, QStringLiteral("RUA 52"), 5);
    f->endereco(53, QStringLiteral("RUA 53"), 7);
    LabelFixture::Etiqueta e;
    e.camara = 5;
    e.endereco = 51;
    const qint64 l = f->etiqueta(e);
    // This second label has its own stay, 54, which must not show up in the first label's history.
    const qint64 outra = f->etiqueta();
    const auto estadia = [&](int id, qint64 etiqueta, const QVariant& camara, const QVariant& endereco,
                             const QDateTime& entrada, const QVariant& saida) {
        sql("INSERT INTO KELDA_PCP.ENDERECAMENTO_CAIXA (ID_ENDERECAMENTO_CAIXA, ID_LOTE_ENTRADA, ID_CAMARA, "
            "ID_ENDERECO_ALMOXARIFADO, DATA, DATA_SAIDA, USUARIO) VALUES (?, ?, ?, ?, ?, ?, 'OPERADOR')",
            {id, etiqueta, camara, endereco, entrada, saida});
    };
    // Written out of order. Stay 52 was at address 53: the stay's own id names no address.
    estadia(52, l, 6, 53, dia(3, 8), dia(4, 9));
    estadia(51, l, QVariant(), 52, dia(2, 7), dia(3, 8));
    // This stay has neither room nor address. The address falls back to the label's current one,
    // but the room does not fall back to the label's room 5.
    estadia(60, l, QVariant(), QVariant(), dia(1, 6), dia(2, 7));
    // This stay is still open: its null exit prints as "-".
    estadia(53, l, 5, 51, dia(4, 9), QVariant());
    estadia(54, outra, 5, 52, dia(1, 6), QVariant());

    EXPECT_EQ(enderecamento(l), (QStringList{
                                    // Unknown address: the label's current one; no room known at all.
                                    QStringLiteral("01/03 06:00|02/03 07:00|-|RUA ATUAL|OPERADOR"),
                                    // No room on the stay: its address's room.
                                    QStringLiteral("02/03 07:00|03/03 08:00|CAMARA 5|RUA 52|OPERADOR"),
                                    // The stay's room before its address's.
                                    QStringLiteral("03/03 08:00|04/03 09:00|CAMARA 6|RUA 53|OPERADOR"),
                                    QStringLiteral("04/03 09:00|-|CAMARA 5|RUA ATUAL|OPERADOR"),
                                }));
    // A box never addressed has no history.
    EXPECT_EQ(enderecamento(f->etiqueta()), QStringList());
}

// Every test above runs once on each database backend.
INSTANTIATE_ON_BOTH_BACKENDS(RastreabilidadeTest);

} // namespace
