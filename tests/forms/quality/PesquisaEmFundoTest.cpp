// The screen's searches read in the background: the window keeps working meanwhile, "Cancelar" leaves
// the grids exactly as they were, and a failing search still reaches the error dialog.

#include <tests/support/AguardaPesquisa.h>
#include <tests/support/TelaQualidadeTest.h>

#include <platform/widgets/EventGuard.h>

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

namespace {

const QString kAguarde = QStringLiteral("warning: Aguarde o término da pesquisa ou cancele-a.");

// Added to the labels query's outer condition. LENTA 0 costs nothing; LENTA 1 makes the statement run for
// minutes, so that only a cancel ends it. FALHA 1 makes both engines fail while running (an integer
// overflow), after the statement was accepted.
QString condicoesProvocadas(Backend b)
{
    const QString lenta =
        b == Backend::PostgreSQL
            ? QStringLiteral("(SELECT COUNT(*) FROM (SELECT pg_sleep(:LENTA * 600)) S)")
            : QStringLiteral(
                  "(WITH RECURSIVE C(N) AS (SELECT 1 UNION ALL SELECT N + 1 FROM C WHERE N < :LENTA * "
                  "4000000000) SELECT COUNT(*) FROM C)");
    return QStringLiteral(" WHERE 1 = 1 AND ") + lenta +
           QStringLiteral(
               " > 0 AND (:FALHA = 0 OR ABS(CAST(:FALHA AS BIGINT) - 9223372036854775807 - 2) > 0)");
}

// What the operator sees of the labels grid: every cell (the marks among them), the current row, the
// totals of the selection and the buttons the rows decide.
struct Retrato
{
    std::vector<QVariant> celulas;
    int linhaAtual = -1;
    QString qtde, peso;
    bool bloquear = false, desbloquear = false, consulta = false;
    bool operator==(const Retrato&) const = default;
};

Retrato retrato(const TF_BloqueioProducao& s)
{
    Retrato r;
    const platform::Query& q = *s.Q_LoteEntrada;
    for (int l = 0; q.active() && l < q.recordCount(); ++l)
        for (int c = 0; c < q.fieldCount(); ++c)
            r.celulas.push_back(q.value(l, c));
    r.linhaAtual = q.recNo();
    r.qtde = s.Lbl_QtdeSelecionado->text();
    r.peso = s.Lbl_PesoSelecionado->text();
    r.bloquear = s.B_Bloquear->isEnabled();
    r.desbloquear = s.B_Desbloquear->isEnabled();
    r.consulta = s.B_ConsultaEtiqueta->isEnabled();
    return r;
}

class PesquisaEmFundoTest : public TelaQualidadeTest
{
protected:
    // Five labels listed, rows 1 and 3 ticked, the current row on 2.
    TF_BloqueioProducao& telaComGrade()
    {
        for (int i = 0; i < 5; ++i)
            fx->etiqueta();
        TF_BloqueioProducao& s = mostraTela();
        s.Q_LoteEntrada->setText(
            s.Q_LoteEntrada->text().replace(QStringLiteral(" WHERE 1 = 1"), condicoesProvocadas(GetParam())));
        provoca(0, 0);
        s.edtEmpresa->setValue(1);
        s.edtAlmoxarifado->setValue(10);
        s.B_Localizar->click();
        EXPECT_TRUE(aguardaPesquisa(&s));
        EXPECT_EQ(s.Q_LoteEntrada->recordCount(), 5);
        QAbstractItemModel* m = s.cxGridLoteEntrada->view()->model();
        for (int linha : {1, 3})
            m->setData(m->index(linha, 0), Qt::Checked, Qt::CheckStateRole);
        s.Q_LoteEntrada->moveTo(2);
        dialogs->record.clear();
        return s;
    }
    void provoca(int lenta, int falha)
    {
        t->Q_LoteEntrada->paramByName(QStringLiteral("LENTA")).setInteger(lenta);
        t->Q_LoteEntrada->paramByName(QStringLiteral("FALHA")).setInteger(falha);
    }
};

TEST_P(PesquisaEmFundoTest, CancelarLeavesTheGridAsItWasWhileTheWindowKeptWorking)
{
    TF_BloqueioProducao& s = telaComGrade();
    const Retrato antes = retrato(s);
    ASSERT_EQ(antes.linhaAtual, 2);
    ASSERT_NE(antes.qtde, s.Lbl_QtdeDocumentoSelecionado->text()); // two labels ticked, not zero

    provoca(1, 0);
    int tiques = 0;
    QTimer relogio;
    relogio.setInterval(10);
    QObject::connect(&relogio, &QTimer::timeout, [&] { ++tiques; });
    relogio.start();
    s.B_Localizar->click();
    ASSERT_TRUE(s.PesquisaEmAndamento());
    EXPECT_TRUE(s.property("pesquisando").toBool());
    EXPECT_TRUE(s.pnlPesquisa->isVisible());
    EXPECT_FALSE(s.B_Localizar->isEnabled());

    // The event loop runs: timers fire, the grid shown keeps its rows, the tabs change without a search,
    // and what needs the database is answered at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return tiques >= 10; }, 10000));
    EXPECT_TRUE(s.PesquisaEmAndamento());
    // What the operator sees while the search reads, for whoever looks at the screens.
    if (const QString pasta = qEnvironmentVariable("QC_TEST_SCREENSHOTS"); !pasta.isEmpty()) {
        EXPECT_TRUE(
            s.grab().save(pasta + QStringLiteral("/pesquisa-em-andamento-%1.png")
                                      .arg(GetParam() == Backend::SQLite ? QStringLiteral("sqlite")
                                                                         : QStringLiteral("postgresql"))));
    }
    EXPECT_EQ(retrato(s), antes);
    s.PgC_ControleQualidade->setCurrentWidget(s.TbS_DocumentosBloqueados);
    s.PgC_ControleQualidade->setCurrentWidget(s.TbS_Etiquetas);
    EXPECT_TRUE(dialogs->record.isEmpty()) << dialogs->record.join(QLatin1Char('\n')).toStdString();
    s.B_LocalizarClick();
    platform::runGuarded([&] {
        s.Q_Linha->close();
        s.Q_Linha->open();
    });
    EXPECT_EQ(dialogs->record, QStringList({kAguarde, kAguarde}));
    EXPECT_TRUE(s.PesquisaEmAndamento());

    QElapsedTimer espera;
    espera.start();
    s.B_CancelarPesquisa->click();
    ASSERT_TRUE(aguardaPesquisa(&s, 20000));
    EXPECT_LT(espera.elapsed(), 10000);
    EXPECT_EQ(retrato(s), antes);
    EXPECT_FALSE(s.pnlPesquisa->isVisible());
    EXPECT_TRUE(s.B_Localizar->isEnabled());
    EXPECT_EQ(dialogs->record.size(), 2);

    // The session goes on: the next search lists the labels afresh.
    provoca(0, 0);
    s.B_Localizar->click();
    ASSERT_TRUE(aguardaPesquisa(&s));
    EXPECT_EQ(s.Q_LoteEntrada->recordCount(), 5);
    EXPECT_EQ(s.Q_LoteEntrada->recNo(), 0);
    EXPECT_EQ(s.Lbl_QtdeSelecionado->text(), s.Lbl_QtdeDocumentoSelecionado->text());
    EXPECT_EQ(dialogs->record.size(), 2);
}

TEST_P(PesquisaEmFundoTest, AFailingSearchReachesTheErrorDialogAndEmptiesTheGrid)
{
    TF_BloqueioProducao& s = telaComGrade();
    provoca(0, 1);
    s.B_Localizar->click();
    ASSERT_TRUE(aguardaPesquisa(&s));
    ASSERT_EQ(dialogs->record.size(), 1);
    EXPECT_TRUE(dialogs->record.first().startsWith(QStringLiteral("error: ")))
        << dialogs->record.first().toStdString();
    EXPECT_FALSE(s.Q_LoteEntrada->active());
    EXPECT_FALSE(s.B_Bloquear->isEnabled());
    EXPECT_FALSE(s.pnlPesquisa->isVisible());
    EXPECT_TRUE(s.B_Localizar->isEnabled());
}

TEST_P(PesquisaEmFundoTest, ClosingTheScreenStopsItsSearch)
{
    TF_BloqueioProducao& s = telaComGrade();
    provoca(1, 0);
    s.B_Localizar->click();
    ASSERT_TRUE(s.PesquisaEmAndamento());
    QElapsedTimer espera;
    espera.start();
    s.B_Sair->click();
    ASSERT_TRUE(aguardaPesquisa(&s, 20000));
    EXPECT_LT(espera.elapsed(), 10000);
    EXPECT_TRUE(dialogs->record.isEmpty()) << dialogs->record.join(QLatin1Char('\n')).toStdString();
}

// The busy cursor covers the application while the search reads, and goes with it. A company changed
// meanwhile cancels the search: neither the rows it was reading nor the ticked rows of the company left
// stay on show.
TEST_P(PesquisaEmFundoTest, ACompanyChangedWhileSearchingEmptiesTheGrids)
{
    TF_BloqueioProducao& s = telaComGrade();
    const QString zero = s.Lbl_QtdeDocumentoSelecionado->text();
    ASSERT_NE(s.Lbl_QtdeSelecionado->text(), zero);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    provoca(1, 0);
    s.B_Localizar->click();
    ASSERT_TRUE(s.PesquisaEmAndamento());
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
    EXPECT_EQ(s.Q_LoteEntrada->recordCount(), 5) << "the grid keeps its rows while the search reads";

    s.edtEmpresa->setText(QStringLiteral("2"));
    ASSERT_TRUE(aguardaPesquisa(&s, 20000));
    EXPECT_FALSE(s.Q_LoteEntrada->active());
    EXPECT_EQ(s.Lbl_QtdeSelecionado->text(), zero);
    EXPECT_FALSE(s.B_Bloquear->isEnabled());
    EXPECT_FALSE(s.B_ConsultaEtiqueta->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(dialogs->record.isEmpty()) << dialogs->record.join(QLatin1Char('\n')).toStdString();
}

INSTANTIATE_ON_BOTH_BACKENDS(PesquisaEmFundoTest);

} // namespace
