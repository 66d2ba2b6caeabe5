// The label inquiry's reads on both backends: which row a label number shows, what it carries, and the
// barcode layout a scanned code is cut by.
#include <data/AliasBanco.h>
#include <data/labels/ConsultaEtiqueta.h>
#include <tests/support/LabelFixture.h>
#include <tests/support/TestPlant.h>

#include <platform/db/Query.h>

#include <memory>

namespace {

// Builds a local date-time from its parts; hour and minute default to zero, so a call with only a
// day gives that day's midnight.
QDateTime dia(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

// Each test gets a database from DataBaseTest plus a LabelFixture over it. The
// INSTANTIATE_ON_BOTH_BACKENDS call at the end runs every test once per backend.
class ConsultaEtiquetaTest : public DataBaseTest
{
protected:
    void SetUp() override
    {
        DataBaseTest::SetUp();
        // When the base marks the test skipped, no fixture is built and nothing here touches the
        // plant.
        if (IsSkipped()) return;
        fx = std::make_unique<LabelFixture>(*plant);
    }
    void TearDown() override
    {
        // The fixture was built over *plant, so it is dropped before the base tears the plant
        // down.
        fx.reset();
        DataBaseTest::TearDown();
    }

    // The label query opened for `numero`.
    std::unique_ptr<platform::Query> consulta(const QString& numero)
    {
        // The query opens on the shared alias with only the numero_caixa parameter bound, as text.
        // The caller reads its first row as the label shown and uses recordCount for every row of
        // that number.
        auto q = std::make_unique<platform::Query>(nullptr, AliasBanco);
        q->setSql(ConsultaEtiquetaSQL());
        q->paramByName(QStringLiteral("numero_caixa")).setText(numero);
        q->open();
        return q;
    }
    // A reversed label: the row as it was, reversed at `quando` for motive 3.
    void estorno(qint64 id, const QString& numero, const QDateTime& etiqueta, const QDateTime& quando)
    {
        // Motive 3 is inserted only while the motive table is empty. This lets the first test call
        // estorno three times without inserting the motive twice.
        if (plant->scalar(QStringLiteral("SELECT COUNT(*) FROM KELDA_PCP.MOTIVO_ESTORNO_PRODUCAO")).toInt() ==
            0)
            plant->sql(
                QStringLiteral("INSERT INTO KELDA_PCP.MOTIVO_ESTORNO_PRODUCAO (ID_MOTIVO_ESTORNO, DESCRICAO) "
                               "VALUES (3, 'ETIQUETA DANIFICADA')"));
        // The reversed row has stock location 10, quantity 1, weight 12.5 and tare 0.5. Both its
        // production and label dates take `etiqueta`, and the reversal time is a separate value.
        plant->sql(
            QStringLiteral("INSERT INTO KELDA_PCP.LOTE_ENTRADA_ESTORNO (ID_LOTE_ENTRADA, NUMERO_CAIXA, "
                           "SEQUENCIAL_PRODUTO, CODIGO_ALMOXARIFADO, DATA_PRODUCAO, DATA_ETIQUETA, "
                           "QUANTIDADE, PESO, TARA_TOTAL, DATA_ESTORNO, USUARIO_ESTORNO, ID_MOTIVO_ESTORNO) "
                           "VALUES (?, ?, ?, 10, ?, ?, 1, 12.5, 0.5, ?, 'OPERADOR', 3)"),
            {id, numero, fx->produto(500), etiqueta, etiqueta, quando});
    }
    // A null QVariant clears the label date; the tests use this to pit an undated label against a
    // dated one.
    void dataEtiqueta(qint64 lote, const QVariant& data)
    {
        plant->sql(
            QStringLiteral("UPDATE KELDA_PCP.LOTE_ENTRADA SET DATA_ETIQUETA = ? WHERE ID_LOTE_ENTRADA = ?"),
            {data, lote});
    }
    std::unique_ptr<LabelFixture> fx;
};

} // namespace

TEST_P(ConsultaEtiquetaTest, TheRowShownIsTheNewestLabelACurrentOneFirst)
{
    // Each case has one current and one reversed row under the same number, and only their label
    // dates differ.
    struct Caso
    {
        const char* nome;
        QDateTime atual, estornada;
        int estornadaPrimeiro; // 1: the reversed row comes first
    };
    // In "reversed later", the reversed row has the later date, so ESTORNADA is 1 and the row
    // shown is id 9000+n. When both dates are the same second, the current row wins.
    const Caso casos[] = {
        // Day-first text would put 09/03 before 10/02; the dates themselves do not.
        {"reversed later", dia(2024, 2, 10, 8), dia(2024, 3, 9, 8), 1},
        {"current later", dia(2024, 3, 9, 8), dia(2024, 2, 10, 8), 0},
        {"the same second", dia(2024, 3, 9, 8), dia(2024, 3, 9, 8), 0},
    };
    // The counter gives each case its own number ("241", "242", "243") and reversed id (9001,
    // 9002, 9003), so the cases never see each other's rows.
    int n = 0;
    for (const Caso& c : casos) {
        const QString numero = QStringLiteral("24%1").arg(++n);
        const qint64 atual = fx->etiqueta({.numero = numero});
        dataEtiqueta(atual, c.atual);
        // The reversal time is always a minute after the label date. In the same-second case that
        // later reversal still does not put the reversed row ahead of the current one.
        estorno(9000 + n, numero, c.estornada, c.estornada.addSecs(60));
        const auto q = consulta(numero);
        // Both rows of the number come back, and only the order of the two is under test.
        ASSERT_EQ(q->recordCount(), 2) << c.nome;
        EXPECT_EQ(q->asInteger(QStringLiteral("ESTORNADA")), c.estornadaPrimeiro) << c.nome;
        EXPECT_EQ(q->asInteger(QStringLiteral("ID_LOTE_ENTRADA")), c.estornadaPrimeiro ? 9000 + n : atual)
            << c.nome;
    }
    // A label without a date comes after one with a date; two current labels of one number, the newest id.
    const qint64 semData = fx->etiqueta({.numero = QStringLiteral("2499")});
    // Two current labels share one number, so the choice falls to the date and then the id.
    const qint64 comData = fx->etiqueta({.numero = QStringLiteral("2499")});
    dataEtiqueta(semData, QVariant());
    dataEtiqueta(comData, dia(2024, 3, 1));
    // While only one label has a date, the dated one is shown even if its id is the lower one.
    EXPECT_EQ(consulta(QStringLiteral("2499"))->asInteger(QStringLiteral("ID_LOTE_ENTRADA")), comData);
    // Once both carry the same date, the tie goes to the larger id.
    dataEtiqueta(semData, dia(2024, 3, 1));
    EXPECT_EQ(consulta(QStringLiteral("2499"))->asInteger(QStringLiteral("ID_LOTE_ENTRADA")),
              std::max(semData, comData));
}

TEST_P(ConsultaEtiquetaTest, TheLabelCarriesItsFactsOnceWhatEverItsOrderHolds)
{
    // A production order of two products: the label is its own product's item, listed once.
    fx->produto(500, QStringLiteral("CONTRAFILE"));
    // A second product on order 31, so the order has two items and a careless join would double
    // the label's row.
    const qint64 outro = fx->produto(600, QStringLiteral("ALCATRA"));
    const qint64 lote = fx->etiqueta({.numero = QStringLiteral("777"), .ordemProducao = 31, .peso = 20.25});
    // One item per product, each with its own date. Only product 500's item may feed label 777,
    // and its date is the one expected at the later DATA_ETIQUETA check.
    plant->sql(QStringLiteral("INSERT INTO KELDA_PCP.ITEM_TABELA_PCP (ID_TABELA_PCP, SEQUENCIAL_PRODUTO, "
                              "DATA_ETIQUETA) VALUES (31, ?, ?), (31, ?, ?)"),
               {fx->produto(500), dia(2024, 3, 10, 7), outro, dia(2024, 3, 10, 9)});
    // With tare 0.75 and net weight 20.25, the gross weight read below is 20.25 + 0.75 = 21.0. The
    // null date makes the label fall back to its order item's date.
    plant->sql(QStringLiteral("UPDATE KELDA_PCP.LOTE_ENTRADA SET TARA_TOTAL = 0.75, DATA_ETIQUETA = NULL, "
                              "SEGUNDA_VIA = 1 WHERE ID_LOTE_ENTRADA = ?"),
               {lote});
    // A reversal under another number, 778, so it must not add a row to 777's result.
    estorno(9100, QStringLiteral("778"), dia(2024, 3, 1), dia(2024, 3, 2, 15, 30));

    const auto q = consulta(QStringLiteral("777"));
    ASSERT_EQ(q->recordCount(), 1);
    EXPECT_EQ(q->asString(QStringLiteral("DESCRICAO")), QStringLiteral("500 - CONTRAFILE"));
    EXPECT_DOUBLE_EQ(q->asFloat(QStringLiteral("PESO_BRUTO")), 21.0);
    EXPECT_DOUBLE_EQ(q->asFloat(QStringLiteral("PESO_LIQUIDO")), 20.25);
    // A SEGUNDA_VIA flag of 1 comes back as display text, not as a number.
    EXPECT_EQ(q->asString(QStringLiteral("SEGUNDA_VIA")), QStringLiteral("2ª VIA"));
    EXPECT_EQ(q->asInteger(QStringLiteral("ID_TABELA_PCP")), 31);
    // Without a date of its own the label takes its order item's.
    EXPECT_EQ(q->asDateTime(QStringLiteral("DATA_ETIQUETA")), dia(2024, 3, 10, 7));
    // Parts that are missing read as empty, never null.
    for (const char* campo : {"NUMERO_LOTE", "ENTIDADE_RECEPCAO", "MOTIVO_ESTORNO", "USUARIO_ESTORNO"}) {
        EXPECT_FALSE(q->isNull(QString::fromLatin1(campo))) << campo;
        EXPECT_TRUE(q->asString(QString::fromLatin1(campo)).isEmpty()) << campo;
    }
    EXPECT_TRUE(q->asString(QStringLiteral("ALMOXARIFADO")).startsWith(QStringLiteral("10 - ")));

    const auto r = consulta(QStringLiteral("778"));
    ASSERT_EQ(r->recordCount(), 1);
    EXPECT_EQ(r->asInteger(QStringLiteral("ESTORNADA")), 1);
    EXPECT_EQ(r->asString(QStringLiteral("MOTIVO_ESTORNO")), QStringLiteral("3 - ETIQUETA DANIFICADA"));
    EXPECT_EQ(r->asString(QStringLiteral("USUARIO_ESTORNO")), QStringLiteral("OPERADOR"));
    EXPECT_EQ(r->asDateTime(QStringLiteral("DATA_ESTORNO")).date(), QDate(2024, 3, 2));
    // A number with no rows yields an empty result rather than an error.
    EXPECT_TRUE(consulta(QStringLiteral("779"))->isEmpty());
}

TEST_P(ConsultaEtiquetaTest, LayoutItemsByPositionAndTheFactoryCodeSwitch)
{
    // Layouts are looked up by CAMPO_CHAVE, which LeiautePorComprimento matches against a code
    // length: 13 finds layout 1 and 20 finds layout 2.
    plant->sql(QStringLiteral("INSERT INTO KELDA_PCP.PARAMETRO_CODIGO_BARRAS (ID_PARAMETRO_CODIGO_BARRAS, "
                              "CAMPO_CHAVE, DESCRICAO) VALUES (1, 13, 'EAN 13'), (2, 20, 'SEM CAIXA')"));
    // Stored out of order: the first label-number item by position is the one at 4.
    plant->sql(
        QStringLiteral("INSERT INTO KELDA_PCP.ITEM_PARAMETRO_CODIGO_BARRAS (ID_ITEM_PARAMETRO_CODIGO_BARRAS, "
                       "ID_PARAMETRO_CODIGO_BARRAS, COLUNA_RELACIONADA, POSICAO, QTD_DIGITOS) VALUES "
                       "(1, 1, 'NUMERO_CAIXA', 9, 2), (2, 1, 'NUMERO_CAIXA', 4, 9), "
                       "(3, 1, 'CODIGO_FABRICA', 1, 3), (4, 1, 'PESO', 2, 5), "
                       "(5, 2, 'CODIGO_FABRICA', 1, 3)"));
    const LeiauteCodigoBarras l13 = LeiautePorComprimento(13);
    ASSERT_TRUE(l13.numeroCaixa && l13.codigoFabrica);
    // Layout 1 has two NUMERO_CAIXA items, at positions 9 and 4. The one at 4, with 9 digits, is
    // the one taken.
    EXPECT_EQ(l13.numeroCaixa->posicao, 4);
    EXPECT_EQ(l13.numeroCaixa->digitos, 9);
    EXPECT_EQ(l13.codigoFabrica->digitos, 3);
    const LeiauteCodigoBarras l20 = LeiautePorComprimento(20);
    // Layout 2 has only a factory-code item, so the label-number part stays empty.
    EXPECT_FALSE(l20.numeroCaixa);
    EXPECT_TRUE(l20.codigoFabrica);
    // No layout is keyed 7, so both parts come back empty.
    const LeiauteCodigoBarras l7 = LeiautePorComprimento(7);
    EXPECT_FALSE(l7.numeroCaixa || l7.codigoFabrica);

    fx->empresa(2);
    plant->sql(
        QStringLiteral("INSERT INTO KELDA_PCP.PARAMETRO_NUMERO_ETIQUETA (CODIGO_EMPRESA, IMPRIME_EMPRESA) "
                       "VALUES (1, 1), (2, 0)"));
    // IMPRIME_EMPRESA 1 reads as true and 0 as false.
    EXPECT_TRUE(ImprimeCodigoFabrica(1));
    EXPECT_FALSE(ImprimeCodigoFabrica(2));
    EXPECT_FALSE(ImprimeCodigoFabrica(3)) << "no row: no factory code";
}

// Instantiates every TEST_P of the suite on each backend.
INSTANTIATE_ON_BOTH_BACKENDS(ConsultaEtiquetaTest);
