/*
 * Tests ControleCampoCodigo on a small screen whose three code fields (sector, motive and chamber)
 * each have an edit, a lookup button and a caption, registered with per-field rules. The fixture
 * seeds active and inactive sectors and motives, records each dialog as "kind: text" through
 * ScriptedDialogs, and creates the global lookup form that F3 and the buttons open. The tests
 * resolve codes directly with ResolveCodigoCampo, by moving focus away, and through the lookup.
 * Each one checks the caption, the id written back, whether the input was aborted and which
 * messages appeared. The suite runs on both backends.
 */
#include <tests/support/LabelFixture.h>
#include <tests/support/ScriptedDialogs.h>
#include <tests/support/TestPlant.h>

#include <data/quality/CamposCodigoSQL.h>
#include <forms/common/C_Form5.h>
#include <forms/common/C_PesquisaGlobal5.h>
#include <forms/common/ControleCampoCodigo.h>
#include <platform/core/SilentAbort.h>
#include <platform/widgets/Dialogs.h>
#include <platform/widgets/NumericEdit.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

namespace {

// A small screen with the code fields of a block: a sector that keeps its id, a motive whose kind the
// screen chooses, a product field that only shows the naming rule, and a plain edit to leave them for.
struct Tela : TF_Single_Form5
{
    // The screen registers its fields before FormCreate, so the controller already knows every
    // field when the form sets itself up.
    Tela()
    {
        // Each field's parts share one name suffix after "edt", "btn" and "txt"; the warnings
        // quote that suffix, as in "SetorResponsavel não localizada".
        auto campo = [this](const QString& sufixo, platform::NumericEdit*& edt, QToolButton*& btn,
                            QLabel*& txt) {
            edt = new platform::NumericEdit(Corpo);
            edt->setObjectName(QStringLiteral("edt") + sufixo);
            btn = new QToolButton(Corpo);
            btn->setObjectName(QStringLiteral("btn") + sufixo);
            txt = new QLabel(Corpo);
            txt->setObjectName(QStringLiteral("txt") + sufixo);
            for (QWidget* w : std::initializer_list<QWidget*>{edt, btn, txt})
                CorpoLayout->addWidget(w);
        };
        campo(QStringLiteral("SetorResponsavel"), edtSetor, btnSetor, txtSetor);
        campo(QStringLiteral("MotivoBloqueio"), edtMotivo, btnMotivo, txtMotivo);
        campo(QStringLiteral("Camara"), edtCamara, btnCamara, txtCamara);
        outro = new QLineEdit(Corpo);
        outro->setObjectName(QStringLiteral("outro"));
        CorpoLayout->addWidget(outro);

        // The screen is the controller's parent and keeps it for its lifetime.
        campos = new ControleCampoCodigo(this);
        CampoCodigo setor;
        setor.edit = edtSetor;
        setor.botao = btnSetor;
        setor.legenda = txtSetor;
        setor.vazio = QString();
        // Resolution writes the found row's id into this pointer, and 0 when the field is cleared
        // or refused.
        setor.id = &idSetor;
        setor.descricao = [](qint64 c) { return CamposCodigoSQL::SetorAtivo(c); };
        // The query is read on each call, so a test can replace listaSetores after the screen is
        // built.
        setor.lista = [this] { return listaSetores; };
        CampoCodigo motivo;
        motivo.edit = edtMotivo;
        motivo.botao = btnMotivo;
        motivo.legenda = txtMotivo;
        motivo.id = &idMotivo;
        // `tipo` is read on each call, so the same motive code resolves differently under block
        // and unblock.
        motivo.descricao = [this](qint64 c) { return CamposCodigoSQL::MotivoAtivo(tipo, c); };
        motivo.lista = [this] { return CamposCodigoSQL::ListaMotivosAtivos(tipo); };
        // When `recusaPesquisa` is set, this hook warns and then aborts silently before the lookup
        // opens; F3 then also reports a failed lookup.
        motivo.antesDaPesquisa = [this] {
            if (recusaPesquisa) {
                platform::Dialogs::current().warning(QStringLiteral("recusada"));
                platform::abortSilently();
            }
        };
        CampoCodigo camara;
        camara.edit = edtCamara;
        camara.botao = btnCamara;
        camara.legenda = txtCamara;
        // The chamber's own rule runs instead of the common one on leaving. It counts the exit and
        // then calls the common resolution itself, which is what sets the "<Todas>" caption.
        camara.regraPropria = [this] {
            ++saidasCamara;
            campos->ResolveCodigoCampo(edtCamara);
        };
        // With F3 turned off, the key passes through this edit and opens nothing.
        camara.f3 = false;
        campos->Registra({setor, motivo, camara});
        FormCreate();
    }
    // This counts how many times the show step runs, for ShowStepRunsOnce.
    void FormShow() override { ++mostras; }

    platform::NumericEdit *edtSetor, *edtMotivo, *edtCamara;
    QToolButton *btnSetor, *btnMotivo, *btnCamara;
    QLabel *txtSetor, *txtMotivo, *txtCamara;
    QLineEdit* outro;
    ControleCampoCodigo* campos;
    // The ids start at -1 so a test can tell whether resolution wrote anything.
    qint64 idSetor = -1;
    qint64 idMotivo = -1;
    Operacao tipo = Operacao::Bloqueio;
    // The sector list starts as the active-sector query.
    QString listaSetores = CamposCodigoSQL::ListaSetoresAtivos();
    bool recusaPesquisa = false;
    int saidasCamara = 0;
    int mostras = 0;
};

class CampoCodigoTest : public DataBaseTest
{
protected:
    void SetUp() override
    {
        DataBaseTest::SetUp();
        // A skipped backend has no plant, so nothing is seeded or built.
        if (IsSkipped()) return;
        dialogs = std::make_unique<ScriptedDialogs>();
        // The global lookup form is created fresh for each test and deleted in TearDown;
        // naPesquisa watches its visibility.
        F_PesquisaGlobal5 = new TF_PesquisaGlobal5;
        LabelFixture f(*plant);
        setor1 = f.setor(1, QStringLiteral("QUALIDADE"));
        // Sector 2 is inactive (last argument 0), so code 2 must be refused like an unknown code.
        f.setor(2, QStringLiteral("INATIVO"), 0);
        motivoB = f.motivo(1, QStringLiteral("CONTAMINACAO"));
        motivoD = f.motivo(2, QStringLiteral("LIBERADO"), QStringLiteral("D"));
        // Motive 3 is of the block kind but inactive, so it is absent from every list.
        f.motivo(3, QStringLiteral("ANTIGO"), QStringLiteral("B"), 0);
        t = std::make_unique<Tela>();
    }
    void TearDown() override
    {
        // The screen goes first, then the lookup form, then the dialogs stub it may still report
        // through.
        t.reset();
        delete F_PesquisaGlobal5;
        F_PesquisaGlobal5 = nullptr;
        dialogs.reset();
        DataBaseTest::TearDown();
    }
    void mostra()
    {
        // The window is activated so that focus moves, and the exits they trigger, really happen.
        t->show();
        QApplication::setActiveWindow(t.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(t.get()));
    }
    // Runs `passo` inside the lookup the command opens; fails when no lookup opened.
    void naPesquisa(const std::function<void()>& comando, const std::function<void()>& passo)
    {
        // The timer can only fire while the command runs an event loop, as the modal lookup does.
        bool abriu = false;
        QTimer vigia;
        vigia.setInterval(5);
        // Polling every 5 ms finds the moment the lookup becomes visible. The poll then stops,
        // arms a 5 s done(99) so a step that never closes the lookup cannot hang the test, and
        // runs the step.
        QObject::connect(&vigia, &QTimer::timeout, t.get(), [&] {
            if (!F_PesquisaGlobal5->isVisible()) return;
            vigia.stop();
            abriu = true;
            QTimer::singleShot(5000, F_PesquisaGlobal5, [] { F_PesquisaGlobal5->done(99); });
            passo();
        });
        vigia.start();
        comando();
        // The timer is stopped in case no lookup opened and it is still polling.
        vigia.stop();
        EXPECT_TRUE(abriu) << "no lookup opened";
    }

    std::unique_ptr<ScriptedDialogs> dialogs;
    std::unique_ptr<Tela> t;
    qint64 setor1 = 0, motivoB = 0, motivoD = 0;
};

} // namespace

TEST_P(CampoCodigoTest, CommonRuleResolvesCaptionAndKeptId)
{
    // The warning's missing space after the full stop is part of the expected text.
    const QString naoLocalizado = QStringLiteral("warning: ATENÇÃO! %1 não localizada.Por favor verifique.");
    struct Caso
    {
        const char* nome;
        std::function<platform::NumericEdit*(Tela&)> campo;
        QString texto;
        Operacao tipo;
        QString legenda;
        std::function<qint64(Tela&)> id;
        qint64 idEsperado; // -2: the setor1 / motivo row of the case
        bool aborta;
        QString aviso;
    };
    auto setor = [](Tela& s) { return s.edtSetor; };
    auto motivo = [](Tela& s) { return s.edtMotivo; };
    auto idSetor = [](Tela& s) { return s.idSetor; };
    auto idMotivo = [](Tela& s) { return s.idMotivo; };
    const Caso casos[] = {
        {"empty sector clears", setor, QString(), Operacao::Bloqueio, QString(), idSetor, 0, false, {}},
        {"zero sector clears",
         setor,
         QStringLiteral("0"),
         Operacao::Bloqueio,
         QString(),
         idSetor,
         0,
         false,
         {}},
        {"active sector",
         setor,
         QStringLiteral("1"),
         Operacao::Bloqueio,
         QStringLiteral("QUALIDADE"),
         idSetor,
         setor1,
         false,
         {}},
        {"inactive sector", setor, QStringLiteral("2"), Operacao::Bloqueio, QString(), idSetor, 0, true,
         naoLocalizado.arg(QStringLiteral("SetorResponsavel"))},
        {"unknown sector", setor, QStringLiteral("77"), Operacao::Bloqueio, QString(), idSetor, 0, true,
         naoLocalizado.arg(QStringLiteral("SetorResponsavel"))},
        {"empty motive by name",
         motivo,
         QStringLiteral("0"),
         Operacao::Bloqueio,
         QStringLiteral("<Todos>"),
         idMotivo,
         0,
         false,
         {}},
        {"block motive",
         motivo,
         QStringLiteral("1"),
         Operacao::Bloqueio,
         QStringLiteral("CONTAMINACAO"),
         idMotivo,
         motivoB,
         false,
         {}},
        {"unblock motive when blocking", motivo, QStringLiteral("2"), Operacao::Bloqueio, QString(), idMotivo,
         0, true, naoLocalizado.arg(QStringLiteral("MotivoBloqueio"))},
        {"unblock motive when unblocking",
         motivo,
         QStringLiteral("2"),
         Operacao::Desbloqueio,
         QStringLiteral("LIBERADO"),
         idMotivo,
         motivoD,
         false,
         {}},
        {"inactive motive", motivo, QStringLiteral("3"), Operacao::Bloqueio, QString(), idMotivo, 0, true,
         naoLocalizado.arg(QStringLiteral("MotivoBloqueio"))},
    };
    // Each case resets the recorded dialogs, the kind and both ids, so no state carries over from
    // the case before.
    for (const Caso& c : casos) {
        dialogs->record.clear();
        t->tipo = c.tipo;
        t->idSetor = t->idMotivo = -1;
        platform::NumericEdit* e = c.campo(*t);
        // A caption left by an earlier case must not survive.
        t->txtSetor->setText(QStringLiteral("antes"));
        t->txtMotivo->setText(QStringLiteral("antes"));
        e->setText(c.texto);
        bool abortou = false;
        bool validou = false;
        try {
            // The call returns true when a code was found and described. A refused code warns and
            // then throws SilentAbort, which is counted here as an abort.
            validou = t->campos->ResolveCodigoCampo(e);
        } catch (const platform::SilentAbort&) {
            abortou = true;
        }
        // Only sector and motive cases appear here, so the caption is chosen by which of the two
        // edits was used.
        QLabel* legenda = e == t->edtSetor ? t->txtSetor : t->txtMotivo;
        EXPECT_EQ(legenda->text(), c.legenda) << c.nome;
        EXPECT_EQ(c.id(*t), c.idEsperado) << c.nome;
        EXPECT_EQ(abortou, c.aborta) << c.nome;
        EXPECT_EQ(validou, !c.legenda.isEmpty() && !c.legenda.startsWith(QLatin1Char('<'))) << c.nome;
        EXPECT_EQ(dialogs->record, c.aviso.isEmpty() ? QStringList() : QStringList{c.aviso}) << c.nome;
    }
}

TEST_P(CampoCodigoTest, NamingRuleForEmptyFields)
{
    EXPECT_EQ(ControleCampoCodigo::PorNome(QStringLiteral("Produto")), QStringLiteral("<Todos>"));
    EXPECT_EQ(ControleCampoCodigo::PorNome(QStringLiteral("Camara")), QStringLiteral("<Todas>"));
    EXPECT_EQ(ControleCampoCodigo::PorNome(QStringLiteral("OrdemRecebimento")), QStringLiteral("<Todos>"));
    // A field with its own rule runs it instead of the common one; its caption still follows the name.
    t->edtCamara->setText(QString());
    // Leaving the chamber field runs its own rule exactly once.
    t->campos->Sai(t->edtCamara);
    EXPECT_EQ(t->saidasCamara, 1);
    EXPECT_EQ(t->txtCamara->text(), QStringLiteral("<Todas>"));
}

TEST_P(CampoCodigoTest, LeavingARefusedCodeWarnsOnceAndKeepsTheFocus)
{
    mostra();
    t->edtSetor->setFocus();
    QTest::keyClicks(t->edtSetor, QStringLiteral("77"));
    // Moving the focus away with a tab reason triggers the exit rule, and the wait lets it finish.
    t->outro->setFocus(Qt::TabFocusReason);
    QTest::qWait(50);
    EXPECT_EQ(dialogs->record,
              QStringList{
                  QStringLiteral("warning: ATENÇÃO! SetorResponsavel não localizada.Por favor verifique.")});
    // After the refusal, the focus is back in the edit that holds the bad code.
    EXPECT_EQ(QApplication::focusWidget(), t->edtSetor);

    // A good code lets the operator go, with its caption.
    dialogs->record.clear();
    t->edtSetor->setText(QStringLiteral("1"));
    t->outro->setFocus(Qt::TabFocusReason);
    QTest::qWait(50);
    EXPECT_TRUE(dialogs->record.isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), t->outro);
    EXPECT_EQ(t->txtSetor->text(), QStringLiteral("QUALIDADE"));
    EXPECT_EQ(t->idSetor, setor1);
}

TEST_P(CampoCodigoTest, F3AndButtonOpenTheLookupAndResolveTheChoice)
{
    mostra();
    // F3 in the motive: the list of the screen's kind; the first row is confirmed.
    t->edtMotivo->setFocus();
    QStringList codigos;
    naPesquisa([&] { QTest::keyClick(t->edtMotivo, Qt::Key_F3); },
               [&] {
                   EXPECT_EQ(F_PesquisaGlobal5->ComboBox1->currentText(), QStringLiteral("Descrição"));
                   EXPECT_EQ(F_PesquisaGlobal5->ComboBox2->currentText(), QStringLiteral("Contendo"));
                   // Under the block kind, the list holds only motive 1: motive 2 is of the
                   // unblock kind and motive 3 is inactive. Confirming the first row therefore
                   // yields code 1.
                   F_PesquisaGlobal5->B_OK->click();
               });
    EXPECT_EQ(t->edtMotivo->value(), 1);
    EXPECT_EQ(t->txtMotivo->text(), QStringLiteral("CONTAMINACAO"));
    EXPECT_EQ(t->idMotivo, motivoB);

    // The button, with the unblock kind.
    t->tipo = Operacao::Desbloqueio;
    // Under the unblock kind, the only active motive is 2, so the same confirm yields code 2.
    naPesquisa([&] { t->btnMotivo->click(); }, [&] { F_PesquisaGlobal5->B_OK->click(); });
    EXPECT_EQ(t->edtMotivo->value(), 2);
    EXPECT_EQ(t->idMotivo, motivoD);

    // Cancelling changes nothing.
    naPesquisa([&] { t->btnMotivo->click(); }, [&] { F_PesquisaGlobal5->B_Cancela->click(); });
    // The cancelled lookup leaves the code and the caption from the previous choice.
    EXPECT_EQ(t->edtMotivo->value(), 2);
    EXPECT_EQ(t->txtMotivo->text(), QStringLiteral("LIBERADO"));
    EXPECT_TRUE(dialogs->record.isEmpty()) << dialogs->record.join(QLatin1Char('\n')).toStdString();
}

TEST_P(CampoCodigoTest, LookupsThatDoNotOpen)
{
    mostra();
    // A disabled button opens nothing, by click or by F3.
    t->btnSetor->setEnabled(false);
    t->edtSetor->setFocus();
    QTest::keyClick(t->edtSetor, Qt::Key_F3);
    // Calling the controller directly with the disabled button does not open the lookup either.
    t->campos->AbrePesquisaCampo(t->btnSetor);
    EXPECT_FALSE(F_PesquisaGlobal5->isVisible());
    EXPECT_TRUE(dialogs->record.isEmpty());
    t->btnSetor->setEnabled(true);

    // A field's own check refuses the lookup with its warning: F3 reports the failed lookup too.
    t->recusaPesquisa = true;
    t->edtMotivo->setFocus();
    QTest::keyClick(t->edtMotivo, Qt::Key_F3);
    // The field's own warning comes first, followed by the controller's error for the failed
    // lookup.
    EXPECT_EQ(dialogs->record,
              (QStringList{QStringLiteral("warning: recusada"),
                           QStringLiteral("error: Falha na pesquisa do Campo (MotivoBloqueio).")}));

    // A list the database refuses: F3 reports it as a failed lookup of the field.
    dialogs->record.clear();
    // A query on a missing table makes the database refuse the sector list.
    t->listaSetores = QStringLiteral("SELECT NADA FROM TABELA_QUE_NAO_EXISTE");
    t->edtSetor->setFocus();
    QTest::keyClick(t->edtSetor, Qt::Key_F3);
    EXPECT_EQ(dialogs->record,
              QStringList{QStringLiteral("error: Falha na pesquisa do Campo (SetorResponsavel).")});

    // A field without F3 lets the key pass.
    dialogs->record.clear();
    t->edtCamara->setFocus();
    // The chamber has F3 turned off, so the key neither opens the lookup nor reports anything.
    QTest::keyClick(t->edtCamara, Qt::Key_F3);
    EXPECT_TRUE(dialogs->record.isEmpty());
    EXPECT_FALSE(F_PesquisaGlobal5->isVisible());
}

TEST_P(CampoCodigoTest, ShowStepRunsOnce)
{
    mostra();
    // Hiding and showing the window again must not run the show step a second time.
    t->hide();
    t->show();
    QTest::qWait(10);
    EXPECT_EQ(t->mostras, 1);
}

// The suite runs on both backends.
INSTANTIATE_ON_BOTH_BACKENDS(CampoCodigoTest);
