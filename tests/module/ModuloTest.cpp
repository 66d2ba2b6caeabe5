#include <tests/support/ScriptedDialogs.h>
#include <tests/support/TestPlant.h>

#include <data/U_Datamodule_Library.h>
#include <data/U_Rotinas.h>
#include <forms/common/C_PesquisaGlobal5.h>
#include <forms/common/U_Erro.h>
#include <forms/quality/U_BloqueioProducao.h>
#include <module/ModuloQualidade.h>

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <algorithm>

class ModuloTest : public PlantTest
{
protected:
    void SetUp() override
    {
        PlantTest::SetUp();
        if (!plant) return;
        host = plant->connect();
        TModuloQualidade::instance()->Carrega();
        DBSync(0, host.get(), 0);
    }
    void TearDown() override
    {
        LibExit();
        TModuloQualidade::destroy();
        host.reset();
        PlantTest::TearDown();
    }
    void setServerClockOffset(qint64 seconds)
    {
        plant->sql(QStringLiteral("DELETE FROM KELDA.PARAMETRO_PLANTA WHERE NOME = 'DESLOCAMENTO_RELOGIO'"));
        plant->sql(QStringLiteral(
                       "INSERT INTO KELDA.PARAMETRO_PLANTA (NOME, VALOR) VALUES ('DESLOCAMENTO_RELOGIO', ?)"),
                   {QString::number(seconds)});
    }
    // Opens the screen and reports whether it was shown; a modal one is closed as soon as it shows.
    bool openScreen(bool modal)
    {
        bool shown = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (QWidget* w = QApplication::activeModalWidget();
                w && w->windowTitle() == QStringLiteral("Controle de Qualidade")) {
                shown = true;
                w->close();
            }
        });
        poll.start(10);
        Ex_F_BloqueioProducao(0, modal ? 1 : 0);
        if (!modal) shown = F_BloqueioProducao && F_BloqueioProducao->isVisible();
        return shown;
    }
    std::unique_ptr<platform::Session> host;
    ScriptedDialogs dialogs;
};

// The clock rule at its edges, with both clocks given; a modeless show is never held to the clocks.
TEST(ClockRule, ModalShowOpensWithinThreeHoursEitherWay)
{
    struct Case
    {
        qint64 serverAheadSeconds;
        bool modal;
        bool opens;
    };
    const qint64 h = 3600;
    const qint64 min = 60;
    const QDateTime local(QDate(2026, 12, 14), QTime(10, 30, 0));
    for (const Case& c :
         {Case{0, true, true}, Case{2 * h + 59 * min, true, true}, Case{-(2 * h + 59 * min), true, true},
          Case{3 * h, true, true}, Case{-3 * h, true, true}, Case{3 * h + 1, true, false},
          Case{-(3 * h + 1), true, false}, Case{3 * h + min, true, false}, Case{-(3 * h + min), true, false},
          Case{24 * h, false, true}, Case{-24 * h, false, true}, Case{24 * h, true, false}})
        EXPECT_EQ(TelaPodeAbrir(local.addSecs(c.serverAheadSeconds), local, c.modal), c.opens)
            << "server ahead by " << c.serverAheadSeconds << " s, modal " << c.modal;

    // Across midnight the dates count as much as the times.
    const QDateTime lateEvening(QDate(2026, 12, 14), QTime(22, 0, 0));
    EXPECT_TRUE(TelaPodeAbrir(QDateTime(QDate(2026, 12, 15), QTime(1, 0, 0)), lateEvening, true));
    EXPECT_FALSE(TelaPodeAbrir(QDateTime(QDate(2026, 12, 15), QTime(1, 0, 1)), lateEvening, true));
}

// Through the export, with the server's clock moved: margins of a minute either side of the limit, so that
// the seconds between the two reads cannot change the outcome (the exact limit is the table above).
TEST_P(ModuloTest, ModalShowRefusedWhenClocksDifferByMoreThanThreeHours)
{
    struct Case
    {
        qint64 offset;
        bool shown;
    };
    const qint64 h = 3600;
    for (const Case& c : {Case{2 * h + 59 * 60, true}, Case{-(2 * h + 59 * 60), true},
                          Case{3 * h + 60, false}, Case{-(3 * h + 60), false}}) {
        dialogs.record.clear();
        setServerClockOffset(c.offset);
        EXPECT_EQ(openScreen(true), c.shown) << c.offset;
        if (c.shown)
            EXPECT_TRUE(dialogs.record.isEmpty()) << c.offset;
        else
            EXPECT_EQ(dialogs.record,
                      QStringList{QStringLiteral(
                          "warning: Data/hora do servidor é muito diferente do computador local.")})
                << c.offset;
        // The module keeps no usable reference to a screen it showed modally.
        EXPECT_EQ(F_BloqueioProducao, nullptr);
    }
}

TEST_P(ModuloTest, ModelessShowMakesNoClockCheckAndKeepsEveryScreen)
{
    setServerClockOffset(24 * 3600);
    EXPECT_TRUE(openScreen(false));
    QPointer<TF_BloqueioProducao> first = F_BloqueioProducao;
    EXPECT_TRUE(openScreen(false));
    QPointer<TF_BloqueioProducao> second = F_BloqueioProducao;
    EXPECT_NE(second, first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(dialogs.record.isEmpty());
    EXPECT_EQ(F_BloqueioProducao->windowTitle(), QStringLiteral("Controle de Qualidade"));

    // Leaving the module frees its three objects and the screens still open, before the data module
    // their queries run on; a second call frees nothing.
    LibExit();
    EXPECT_EQ(F_PesquisaGlobal5, nullptr);
    EXPECT_EQ(F_Erro, nullptr);
    EXPECT_EQ(DataModule_Library, nullptr);
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(second.isNull());
    EXPECT_EQ(F_BloqueioProducao, nullptr);
    LibExit();
}

// A modeless screen closed by the operator is freed with everything it owns, each time, so that a host
// that opens and closes screens all day does not grow; the module's own objects stay for the next one.
TEST_P(ModuloTest, ClosedModelessScreenIsFreedWithItsDialogs)
{
    const auto janelas = [] { return QApplication::topLevelWidgets().size(); };
    const qsizetype antes = janelas();
    for (int vez = 0; vez < 3; ++vez) {
        SCOPED_TRACE(vez);
        ASSERT_TRUE(openScreen(false));
        QPointer<TF_BloqueioProducao> tela = F_BloqueioProducao;
        // A modeless dialog the screen owns: the label grid's column chooser, a window of its own.
        tela->cxGridLoteEntrada->showColumnChooser();
        QList<QPointer<QWidget>> proprios;
        for (QWidget* w : tela->findChildren<QWidget*>())
            proprios << w;
        ASSERT_EQ(tela->findChildren<QDialog*>(QStringLiteral("columnChooser")).size(), 1);
        EXPECT_GT(janelas(), antes);

        // By its Sair button, or as a dialog ends (what Esc and the window's close box come to).
        if (vez == 1)
            tela->reject();
        else
            tela->B_Sair->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(tela.isNull());
        EXPECT_EQ(std::count_if(proprios.begin(), proprios.end(), [](const auto& w) { return !w.isNull(); }),
                  0);
        EXPECT_EQ(F_BloqueioProducao, nullptr);
        EXPECT_EQ(janelas(), antes);
        EXPECT_EQ(TModuloQualidade::instance()->telasAbertas(), 0);
        EXPECT_NE(F_PesquisaGlobal5, nullptr);
        EXPECT_NE(F_Erro, nullptr);
        EXPECT_NE(DataModule_Library, nullptr);
    }
    // Closing one of two leaves the other open and named by the global only while it is the latest.
    ASSERT_TRUE(openScreen(false));
    QPointer<TF_BloqueioProducao> primeira = F_BloqueioProducao;
    ASSERT_TRUE(openScreen(false));
    QPointer<TF_BloqueioProducao> segunda = F_BloqueioProducao;
    primeira->B_Sair->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(primeira.isNull());
    ASSERT_FALSE(segunda.isNull());
    EXPECT_TRUE(segunda->isVisible());
    EXPECT_EQ(F_BloqueioProducao, segunda.data());
    EXPECT_EQ(TModuloQualidade::instance()->telasAbertas(), 1);
    LibExit();
    EXPECT_TRUE(segunda.isNull());
    // Nothing of the module is left on screen: the lookup and error dialogs went with the screen.
    EXPECT_TRUE(QApplication::topLevelWidgets().isEmpty());
}

TEST_P(ModuloTest, SecondDBSyncRunsTheWholeAdoptionAgain)
{
    host->execute(
        host->kind() == platform::Session::Kind::SQLite
            ? QStringLiteral(
                  "INSERT INTO kelda.kelda_session (name, c_value, n_value) VALUES ('*BDE*LANGUAGE', '2', 1)")
            : QStringLiteral("INSERT INTO kelda.kelda_session (name, c_value, n_value) VALUES "
                             "('*BDE*LANGUAGE', '2', 1)"),
        {});
    DBSync(0, host.get(), 0);
    EXPECT_EQ(DataModule_Library->siLangDispatcher_Main->activeLanguage(), 2);
    DBSync(0, host.get(), 0);
    EXPECT_EQ(DataModule_Library->siLangDispatcher_Main->activeLanguage(), 1);
    EXPECT_TRUE(DataModule_Library->Database1->params().isEmpty());
}

// A handle that is no session is refused with a message of its own, shown as it is: the error dialog's
// translation would ask the database the handle should have given. The session held before is let go
// (the host may have freed it), and the next DBSync with a session adopts it as the first did.
TEST_P(ModuloTest, ANullHandleIsAnInvalidSessionAndLetsTheOldOneGo)
{
    ASSERT_TRUE(DataModule_Library->Database1->adopted());
    DBSync(0, nullptr, 0);
    EXPECT_EQ(dialogs.record, QStringList{QStringLiteral("error: Sessão de banco de dados inválida.")});
    EXPECT_FALSE(DataModule_Library->Database1->connected());
    DBSync(0, host.get(), 0);
    EXPECT_TRUE(DataModule_Library->Database1->adopted());
    EXPECT_EQ(DataModule_Library->Database1->handle(), host.get());
    EXPECT_TRUE(openScreen(false));
    EXPECT_EQ(dialogs.record.size(), 1);
}

// After a run the host's session holds nothing of the module's: its key lists went at LibExit and the
// hand-over rows when they were read. The session itself goes on.
TEST_P(ModuloTest, LeavesNoRowsOnTheHostsSession)
{
    host->execute(QStringLiteral("INSERT INTO kelda.kelda_session (name, c_value, n_value) VALUES "
                                 "('*BDE*LANGUAGE', '2', 1)"),
                  {});
    DBSync(0, host.get(), 0);
    const auto rows = [this](const char* view) {
        return host->execute(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(view)), {})
            .at(0, 0)
            .toLongLong();
    };
    EXPECT_EQ(rows("kelda.kelda_session"), 0);
    InsereClausulaIn(1, QList<QVariant>{7, 8});
    ASSERT_EQ(rows("kelda.clausula_in"), 2);
    EXPECT_TRUE(openScreen(false));
    LibExit();
    EXPECT_EQ(rows("kelda.clausula_in"), 0);
    EXPECT_EQ(rows("kelda.kelda_session"), 0);
}

INSTANTIATE_ON_BOTH_BACKENDS(ModuloTest);
