#pragma once

// The quality-control screen on a test plant, as the programs that drive it set it up: pt_BR formats,
// company 1 as the session's company, messages answered from a script, the lookup dialog in place.
#include <tests/support/LabelFixture.h>
#include <tests/support/ScriptedDialogs.h>
#include <tests/support/TestPlant.h>

#include <forms/common/C_PesquisaGlobal5.h>
#include <forms/quality/U_BloqueioProducao.h>

#include <QLocale>
#include <QTest>
#include <memory>

class TelaQualidadeTest : public DataBaseTest
{
protected:
    void SetUp() override
    {
        DataBaseTest::SetUp();
        if (IsSkipped()) return;
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        session->execute(QStringLiteral("SELECT set_empresa(1) FROM DUAL"), {});
        dialogs = std::make_unique<ScriptedDialogs>();
        fx = std::make_unique<LabelFixture>(*plant);
        F_PesquisaGlobal5 = new TF_PesquisaGlobal5;
    }
    void TearDown() override
    {
        t.reset();
        delete F_PesquisaGlobal5;
        F_PesquisaGlobal5 = nullptr;
        fx.reset();
        dialogs.reset();
        QLocale::setDefault(QLocale::c());
        DataBaseTest::TearDown();
    }

    // A new screen, shown and active (its show step has run).
    TF_BloqueioProducao& mostraTela()
    {
        t = std::make_unique<TF_BloqueioProducao>();
        t->show();
        t->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(t.get()));
        return *t;
    }

    std::unique_ptr<ScriptedDialogs> dialogs;
    std::unique_ptr<LabelFixture> fx;
    std::unique_ptr<TF_BloqueioProducao> t;
};
