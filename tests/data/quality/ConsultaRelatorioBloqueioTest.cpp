// The hold report's reads: which labels a record held and what became of each under it, on both
// backends.
#include <tests/support/LabelFixture.h>
#include <tests/support/TestPlant.h>

#include <data/quality/ConsultaRelatorioBloqueio.h>

#include <QMap>

namespace {

// Unlike the other test file's helper, this one needs an hour and takes seconds, so same-second
// timestamps can be built.
QDateTime dia(int d, int h, int min = 0, int s = 0)
{
    return QDateTime(QDate(2024, 3, d), QTime(h, min, s));
}

} // namespace

// SetUp creates one sector and two reasons. In this file motivoB is used for holds and motivoD for
// releases.
class ConsultaRelatorioBloqueioTest : public DataBaseTest
{
protected:
    void SetUp() override
    {
        DataBaseTest::SetUp();
        // A skipped test builds nothing, and `fx` stays empty.
        if (IsSkipped()) return;
        fx = std::make_unique<LabelFixture>(*plant);
        setor = fx->setor(1, QStringLiteral("QUALIDADE"));
        motivoB = fx->motivo(1, QStringLiteral("SUSPEITA"), QStringLiteral("B"));
        motivoD = fx->motivo(2, QStringLiteral("LIBERADO APOS ANALISE"), QStringLiteral("D"));
    }
    void TearDown() override
    {
        fx.reset();
        DataBaseTest::TearDown();
    }

    // An unblock row of the label at `quando`, tied to `bloqueio` (null: a single-label release).
    void libera(qint64 lote, const QVariant& bloqueio, const QDateTime& quando, const QString& parecer = {})
    {
        // The release row has BLOQUEADO 0, user 'LAB' and reason motivoD, and an empty opinion is
        // stored as NULL. The label's own BLOQUEADO flag is then cleared as well.
        plant->sql(
            QStringLiteral(
                "INSERT INTO KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA (ID_LOTE_ENTRADA, "
                "ID_SETOR_INDUSTRIA, ID_MOTIVO_BLOQUEIO, BLOQUEADO, DATA_OPERACAO, USUARIO, "
                "ID_BLOQUEIO_LOTE_ENTRADA, OBSERVACAO_PARECER) VALUES (?, ?, ?, 0, ?, 'LAB', ?, ?)"),
            {lote, setor, motivoD, quando, bloqueio, parecer.isEmpty() ? QVariant() : QVariant(parecer)});
        plant->sql(
            QStringLiteral("UPDATE KELDA_PCP.LOTE_ENTRADA SET BLOQUEADO = 0 WHERE ID_LOTE_ENTRADA = ?"),
            {lote});
    }

    // Keys by box number. QMap keeps keys sorted, so keys() lists the numbers alphabetically.
    static QMap<QString, EtiquetaRelatorioBloqueio> porNumero(const QList<EtiquetaRelatorioBloqueio>& l)
    {
        QMap<QString, EtiquetaRelatorioBloqueio> m;
        for (const EtiquetaRelatorioBloqueio& e : l)
            m.insert(e.numeroCaixa, e);
        return m;
    }

    std::unique_ptr<LabelFixture> fx;
    qint64 setor = 0, motivoB = 0, motivoD = 0;
};

TEST_P(ConsultaRelatorioBloqueioTest, EachLabelOnceWithWhatEndedItsHoldUnderTheRecord)
{
    // Only the number is set, so the label's product, weight and production date are the fixture's
    // defaults, which the loop below asserts.
    auto etiqueta = [&](const char* numero) { return fx->etiqueta({.numero = QString::fromLatin1(numero)}); };
    const qint64 retida = etiqueta("RETIDA");
    const qint64 reBloqueada = etiqueta("REBLOQUEADA");
    const qint64 avulsa = etiqueta("AVULSA");
    const qint64 mesmoSegundo = etiqueta("MESMO-SEGUNDO");
    const qint64 fora = etiqueta("FORA");
    const qint64 antigo = fx->bloqueia(
        {retida, reBloqueada, avulsa, mesmoSegundo},
        {.data = dia(12, 9), .documento = QStringLiteral("A"), .setor = setor, .motivo = motivoB});
    // Released from the record, then held again by a newer one.
    libera(reBloqueada, antigo, dia(14, 10), QStringLiteral("Parecer do laboratório"));
    // The newer record, dated 15 March, holds REBLOQUEADA again together with FORA, which the
    // older record never held.
    const qint64 novo = fx->bloqueia(
        {reBloqueada, fora},
        {.data = dia(15, 8), .documento = QStringLiteral("B"), .setor = setor, .motivo = motivoB});
    // Released one by one on the labels tab: no record on the row, still the end of this hold.
    libera(avulsa, QVariant(), dia(13, 11));
    // Released within the same second it was blocked: the later row ends the hold.
    libera(mesmoSegundo, antigo, dia(12, 9));

    // FORA is absent because only the newer record held it. The release of MESMO-SEGUNDO is
    // stamped 12 March 09:00:00, the very second of its hold, yet it still counts as ending that
    // hold.
    const auto antigas = porNumero(LeEtiquetasRelatorioBloqueio(antigo));
    ASSERT_EQ(antigas.keys(), (QStringList{QStringLiteral("AVULSA"), QStringLiteral("MESMO-SEGUNDO"),
                                           QStringLiteral("REBLOQUEADA"), QStringLiteral("RETIDA")}));
    const struct
    {
        const char* numero;
        bool liberada;
        QDateTime quando;
        QString parecer;
    } casos[] = {
        {"RETIDA", false, {}, {}},
        {"REBLOQUEADA", true, dia(14, 10), QStringLiteral("Parecer do laboratório")},
        {"AVULSA", true, dia(13, 11), {}},
        {"MESMO-SEGUNDO", true, dia(12, 9), {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.numero);
        const EtiquetaRelatorioBloqueio& e = antigas.value(QString::fromLatin1(c.numero));
        EXPECT_EQ(e.liberada, c.liberada);
        EXPECT_EQ(e.dataLiberacao, c.quando);
        EXPECT_EQ(e.parecer, c.parecer);
        // User and reason are filled only for released labels. The reason reads as its id followed
        // by its description.
        EXPECT_EQ(e.usuarioLiberacao, c.liberada ? QStringLiteral("LAB") : QString());
        EXPECT_EQ(e.motivoLiberacao, c.liberada ? QStringLiteral("2 LIBERADO APOS ANALISE") : QString());
        EXPECT_EQ(e.codigoProduto, 500);
        EXPECT_DOUBLE_EQ(e.peso, 10.5);
        EXPECT_EQ(e.dataProducao, QDateTime(QDate(2024, 3, 10), QTime(0, 0)));
    }

    const auto novas = porNumero(LeEtiquetasRelatorioBloqueio(novo));
    ASSERT_EQ(novas.keys(), (QStringList{QStringLiteral("FORA"), QStringLiteral("REBLOQUEADA")}));
    // REBLOQUEADA was released under the old record, but under the new one it reads as still held.
    EXPECT_FALSE(novas.value(QStringLiteral("REBLOQUEADA")).liberada);

    const std::optional<CabecalhoRelatorioBloqueio> c = LeCabecalhoRelatorioBloqueio(novo);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->documento, QStringLiteral("B"));
    // Sector and reason read as id followed by name. With no release, the unblock sector is empty.
    EXPECT_EQ(c->setor, QStringLiteral("1 QUALIDADE"));
    EXPECT_EQ(c->motivo, QStringLiteral("1 SUSPEITA"));
    EXPECT_EQ(c->dataBloqueio, dia(15, 8));
    EXPECT_FALSE(c->liberado());
    EXPECT_TRUE(c->setorDesbloqueio.isEmpty());
}

// Runs this test once on each database backend.
INSTANTIATE_ON_BOTH_BACKENDS(ConsultaRelatorioBloqueioTest);
