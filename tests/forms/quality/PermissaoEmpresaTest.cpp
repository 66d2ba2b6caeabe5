// The user's permission for a company on every road of the quality-control screen: a typed company, the
// company of a typed label, the three searches, the row commands and every write. The login here may
// work with company 1 only; companies 2 and 3 exist, with labels and block records of their own.

#include <tests/support/AguardaPesquisa.h>
#include <tests/support/TelaQualidadeTest.h>

#include <data/AliasBanco.h>
#include <data/PermissaoEmpresa.h>
#include <data/quality/CamposCodigoSQL.h>
#include <data/quality/ComandoBloqueio.h>
#include <data/quality/ConsultaDocumentos.h>
#include <data/quality/ConsultaEtiquetas.h>
#include <forms/quality/U_BloqueioProducaoDetalhe.h>
#include <platform/core/SilentAbort.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

// The exact line the dialog recorder keeps for a refused company, so each test can compare
// `dialogs->record` against it whole.
QString aviso(CodigoEmpresa empresa)
{
    return QStringLiteral("warning: Usuário sem permissão para a empresa %1.").arg(empresa);
}

// Each company has a free label (A1, B1, C1) and a blocked one (AB, BB, CB) under its own record
// (r1, r2, r3). Until `retiraPermissoes` runs, the login may still work with companies 2 and 3.
// The row-command test fills its grids in that state.
class PermissaoEmpresaTest : public TelaQualidadeTest
{
protected:
    void SetUp() override
    {
        TelaQualidadeTest::SetUp();
        if (IsSkipped()) return;
        // Warehouse 20 belongs to company 2 and 30 to company 3. The labels below take their
        // company from their warehouse, as `DaEtiqueta(b1) == 2` in the first test confirms.
        fx->empresa(2);
        fx->almoxarifado(20, 2);
        fx->empresa(3);
        fx->almoxarifado(30, 3);
        setor = fx->setor(1, QStringLiteral("QUALIDADE"));
        motivoB = fx->motivo(1, QStringLiteral("SUSPEITA"), QStringLiteral("B"));
        motivoD = fx->motivo(2, QStringLiteral("LIBERADO"), QStringLiteral("D"));
        // A1 and AB use the fixture's default warehouse, which the tests open as warehouse 10 of
        // company 1.
        a1 = fx->etiqueta({.numero = QStringLiteral("A1")});
        // Pallet 77 is what the typed pallet "P77" finds in the label-field test.
        b1 = fx->etiqueta({.numero = QStringLiteral("B1"), .almoxarifado = 20, .linha = {}, .pallet = 77});
        c1 = fx->etiqueta({.numero = QStringLiteral("C1"), .almoxarifado = 30, .linha = {}});
        const qint64 ab = fx->etiqueta({.numero = QStringLiteral("AB")});
        bb = fx->etiqueta({.numero = QStringLiteral("BB"), .almoxarifado = 20, .linha = {}});
        cb = fx->etiqueta({.numero = QStringLiteral("CB"), .almoxarifado = 30, .linha = {}});
        // AB's id stays local because only r1 refers to it. r1 is written without `.empresa`, so
        // it falls under company 1, while r2 and r3 name companies 2 and 3.
        r1 = fx->bloqueia({ab}, {.documento = QStringLiteral("DOC-A"), .setor = setor, .motivo = motivoB});
        r2 = fx->bloqueia(
            {bb}, {.documento = QStringLiteral("DOC-B"), .setor = setor, .motivo = motivoB, .empresa = 2});
        r3 = fx->bloqueia(
            {cb}, {.documento = QStringLiteral("DOC-C"), .setor = setor, .motivo = motivoB, .empresa = 3});
    }

    // The login loses companies 2 and 3; a grid opened before keeps its rows.
    void retiraPermissoes()
    {
        // Deletes every company row other than 1, for every user. Queries already open are not run
        // again, so their rows stay on screen.
        plant->sql(QStringLiteral("DELETE FROM KELDA.USUARIO_EMPRESA WHERE CODIGO_EMPRESA <> 1"));
    }
    void concedePermissao(int empresa)
    {
        // `usuario()` ties the new row to the current login; the CAST gives the bound parameter an
        // integer type in the select list.
        plant->sql(QStringLiteral("INSERT INTO KELDA.USUARIO_EMPRESA (USUARIO, CODIGO_EMPRESA) SELECT "
                                  "usuario(), CAST(? AS INTEGER) FROM DUAL"),
                   {empresa});
    }

    // Filters are set without firing the fields' exit rules. The record is cleared so that
    // messages from showing the screen don't count. With `situacao` 2 the label search lists free
    // and blocked labels alike: B1 and BB for company 2.
    TF_BloqueioProducao& abre(int empresa, int almoxarifado, int situacao = 2)
    {
        mostraTela();
        t->edtEmpresa->setValue(empresa);
        t->edtAlmoxarifado->setValue(almoxarifado);
        t->RdG_Situacao->setItemIndex(situacao);
        t->RdG_SituacaoEtiquetas->setItemIndex(1);
        dialogs->record.clear();
        return *t;
    }
    void localiza()
    {
        t->B_Localizar->click();
        EXPECT_TRUE(aguardaPesquisa(t.get()));
    }
    // Moving focus to another widget and processing events fires the edit's exit handler; the wait
    // then covers any search that handler started.
    void digitaESai(QLineEdit* edit, const QString& texto)
    {
        edit->setFocus();
        edit->setText(texto);
        t->ckbxListarSomenteProdSemLinha->setFocus();
        QCoreApplication::processEvents();
        EXPECT_TRUE(aguardaPesquisa(t.get()));
    }
    // Sorted, so the grid's order doesn't matter; a closed query gives an empty list rather than
    // stale rows.
    QStringList numeros() const
    {
        QStringList n;
        const platform::Query& q = *t->Q_LoteEntrada;
        if (!q.active()) return n;
        for (int r = 0; r < q.recordCount(); ++r)
            n << q.value(r, q.fieldIndex(QStringLiteral("NUMERO_CAIXA"))).toString();
        n.sort();
        return n;
    }
    // Moves to the row of the label and ticks it.
    void marcaEtiqueta(const QString& numero)
    {
        // `rowsInViewOrder` maps each view row to its query record. Ticking column 0 of view row i
        // and moving the query to `ordem[i]` keep the tick and the current row on the same label.
        platform::Query& q = *t->Q_LoteEntrada;
        const QList<int> ordem = t->cxGridLoteEntrada->rowsInViewOrder();
        QAbstractItemModel* m = t->cxGridLoteEntrada->view()->model();
        for (int i = 0; i < ordem.size(); ++i)
            if (q.value(ordem.at(i), q.fieldIndex(QStringLiteral("NUMERO_CAIXA"))).toString() == numero) {
                m->setData(m->index(i, 0), Qt::Checked, Qt::CheckStateRole);
                q.moveTo(ordem.at(i));
                return;
            }
        ADD_FAILURE() << "label " << numero.toStdString() << " is not listed";
    }

    // Runs a command; any modal window it opens is closed at once and counted: a refused command opens
    // none.
    int janelasAbertas(const std::function<void()>& comando)
    {
        // The timer runs inside the modal loop that `comando` may start. Every 5 ms it closes any
        // modal window other than the screen, and rejects it if it is a dialog so that its loop
        // returns. Each window it finds is counted.
        int abertas = 0;
        QTimer vigia;
        vigia.setInterval(5);
        QObject::connect(&vigia, &QTimer::timeout, t.get(), [&] {
            if (QWidget* w = QApplication::activeModalWidget(); w && w != t.get()) {
                ++abertas;
                w->close();
                if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
            }
        });
        vigia.start();
        comando();
        vigia.stop();
        EXPECT_TRUE(aguardaPesquisa(t.get()));
        return abertas;
    }

    // Blocks the ticked labels through the block dialog; `antes` runs once the dialog is up. A dialog
    // still open after its "Bloquear" is left with "Sair".
    void bloqueiaPeloDialogo(const std::function<void()>& antes)
    {
        // The timer stops at its first sight of the dialog, so `antes` and the filling run once.
        // The QPointer turns null if the dialog is deleted after "Bloquear", so "Sair" is clicked
        // only on a dialog that is still alive and shown.
        QTimer vigia;
        vigia.setInterval(5);
        QObject::connect(&vigia, &QTimer::timeout, t.get(), [&] {
            auto* d = qobject_cast<TF_BloqueioProducaoDetalhe*>(QApplication::activeModalWidget());
            if (!d || !d->isVisible()) return;
            vigia.stop();
            QPointer<TF_BloqueioProducaoDetalhe> vivo(d);
            antes();
            d->edtSetorResponsavel->setValue(1);
            d->edtMotivoBloqueio->setValue(1);
            d->Edt_NumeroDocumento->setText(QStringLiteral("DOC-NOVO"));
            d->Memo_Observacao->setPlainText(QStringLiteral("Suspeita de contaminação"));
            d->B_Bloquear->click();
            if (vivo && vivo->isVisible()) vivo->B_Sair->click();
        });
        vigia.start();
        // One yes, for the screen's "Confirma o Bloqueio" question that comes before the dialog.
        dialogs->confirmAnswers = {true};
        t->B_Bloquear->click();
        vigia.stop();
        EXPECT_TRUE(aguardaPesquisa(t.get()));
    }

    // One string per row, its cells formatted by `celula` and joined by '|'.
    QStringList dump(const QString& sql)
    {
        const platform::ResultSet rs = plant->sql(sql);
        QStringList out;
        for (int r = 0; r < rs.rowCount(); ++r) {
            QStringList cs;
            for (int c = 0; c < rs.columnCount(); ++c)
                cs << celula(rs.at(r, c));
            out << cs.join(QLatin1Char('|'));
        }
        return out;
    }
    // Every row a block or release writes, and the session's key lists.
    QStringList estado()
    {
        // The key lists are read through `session`, the connection the write tests use and where
        // one of them inserts its own key row.
        QStringList listas;
        const platform::ResultSet rs = session->execute(
            QStringLiteral("SELECT CHAVE, NUMERO FROM KELDA.CLAUSULA_IN ORDER BY CHAVE, NUMERO"), {});
        for (int r = 0; r < rs.rowCount(); ++r)
            listas << celula(rs.at(r, 0)) + QLatin1Char(':') + celula(rs.at(r, 1));
        return dump(QStringLiteral(
                   "SELECT * FROM KELDA_PCP.BLOQUEIO_LOTE_ENTRADA ORDER BY ID_BLOQUEIO_LOTE_ENTRADA")) +
               dump(QStringLiteral("SELECT * FROM KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA ORDER BY "
                                   "ID_HIST_BLOQUEIO_LOTE_ENTRADA")) +
               dump(QStringLiteral("SELECT ID_LOTE_ENTRADA, BLOQUEADO FROM KELDA_PCP.LOTE_ENTRADA ORDER BY "
                                   "ID_LOTE_ENTRADA")) +
               listas;
    }

    qint64 setor = 0, motivoB = 0, motivoD = 0;
    qint64 a1 = 0, b1 = 0, c1 = 0, bb = 0, cb = 0;
    qint64 r1 = 0, r2 = 0, r3 = 0;
};

} // namespace

// An unknown company is neither permitted nor refused. The lookup list offers code 0 first, then
// company 1, and nothing else.
TEST_P(PermissaoEmpresaTest, TheRuleIsTheLookupListsOne)
{
    retiraPermissoes();
    EXPECT_TRUE(PermissaoEmpresa::Permitida(1));
    EXPECT_FALSE(PermissaoEmpresa::Permitida(2));
    EXPECT_FALSE(PermissaoEmpresa::Permitida(99));
    EXPECT_TRUE(PermissaoEmpresa::Recusada(2));
    EXPECT_FALSE(PermissaoEmpresa::Recusada(1));
    EXPECT_FALSE(PermissaoEmpresa::Recusada(99)); // no such company: nothing to refuse, nothing found
    EXPECT_EQ(PermissaoEmpresa::DaEtiqueta(b1), std::optional<CodigoEmpresa>(2));
    EXPECT_EQ(PermissaoEmpresa::DaEtiqueta(999999), std::nullopt);
    EXPECT_EQ(PermissaoEmpresa::DoRegistro(r3), std::optional<CodigoEmpresa>(3));
    // The company lookup list offers what the check lets through, and "<Todas>".
    const platform::ResultSet lista = session->execute(CamposCodigoSQL::ListaEmpresas(), {});
    ASSERT_EQ(lista.rowCount(), 2);
    EXPECT_EQ(lista.at(0, 0).toInt(), 0);
    EXPECT_EQ(lista.at(1, 0).toInt(), 1);
}

TEST_P(PermissaoEmpresaTest, ATypedCompanyIsRefusedUnlessPermittedAndAnUnknownOneAsBefore)
{
    retiraPermissoes();
    // `resta` is what the field holds after its exit, `legenda` the name label beside it, and
    // `focoFica` whether the exit keeps focus on the field.
    const struct
    {
        QString texto;
        QStringList avisos;
        QString legenda;
        bool focoFica;
        QString resta;
    } casos[] = {
        {QStringLiteral("2"), {aviso(2)}, QString(), true, QString()},
        {QStringLiteral("3"), {aviso(3)}, QString(), true, QString()},
        {QStringLiteral("99"),
         {QStringLiteral("warning: Empresa não Encontrada!")},
         QString(),
         false,
         QString()},
        {QStringLiteral("1"), {}, QStringLiteral("FRIGORIFICO TESTE"), false, QStringLiteral("1")},
    };
    // Each case starts from a cleared record, so `avisos` holds exactly what that one exit
    // produced.
    TF_BloqueioProducao& s = abre(1, 10);
    for (const auto& c : casos) {
        dialogs->record.clear();
        digitaESai(s.edtEmpresa, c.texto);
        const std::string nome = c.texto.toStdString();
        EXPECT_EQ(dialogs->record, c.avisos) << nome;
        EXPECT_EQ(s.edtEmpresa->text(), c.resta) << nome;
        EXPECT_EQ(s.lblEmpresa->text(), c.legenda) << nome;
        // Focus is checked only on the refusals; the other cases leave it wherever the exit sends
        // it.
        if (c.focoFica) {
            EXPECT_EQ(s.focusWidget(), s.edtEmpresa) << nome;
        }
    }
}

TEST_P(PermissaoEmpresaTest, ALabelOrPalletOfAForbiddenCompanyFillsNothing)
{
    retiraPermissoes();
    TF_BloqueioProducao& s = abre(1, 10);
    // Ticking the checkbox enables the label edit, which the assertion requires before anything is
    // typed.
    s.ckbEtiqueta->click();
    ASSERT_TRUE(s.edtEtiqueta->isEnabled());
    for (const QString& texto : {QStringLiteral("B1"), QStringLiteral("P77")}) {
        // The filters are reset on each pass, so a value filled by the previous pass would show up
        // as a failure.
        s.edtEmpresa->setValue(1);
        s.edtAlmoxarifado->setValue(10);
        s.edtProduto->setValue(0);
        dialogs->record.clear();
        digitaESai(s.edtEtiqueta, texto);
        EXPECT_EQ(dialogs->record, QStringList{aviso(2)}) << texto.toStdString();
        EXPECT_EQ(s.Empresa(), 1) << texto.toStdString();
        EXPECT_EQ(s.edtAlmoxarifado->value(), 10) << texto.toStdString();
        EXPECT_EQ(s.edtProduto->value(), 0) << texto.toStdString();
        EXPECT_EQ(s.edtPallet->value(), 0) << texto.toStdString();
        EXPECT_EQ(numeros(), QStringList{}) << texto.toStdString();
        // The exit handler's running flag must be down again after a refusal.
        EXPECT_FALSE(s.vExecutandoOnExit);
    }
    // A label of the permitted company still fills the filters and lists itself.
    s.edtEmpresa->setValue(0);
    dialogs->record.clear();
    digitaESai(s.edtEtiqueta, QStringLiteral("A1"));
    EXPECT_EQ(dialogs->record, QStringList{});
    EXPECT_EQ(s.Empresa(), 1);
    EXPECT_EQ(numeros(), QStringList{QStringLiteral("A1")});
}

TEST_P(PermissaoEmpresaTest, EverySearchRefusesAForbiddenCompany)
{
    // The returns tab's visibility is asserted in the loop below; this call comes first in the
    // test.
    fx->ativaBloqueioDevolucao(1, 1);
    retiraPermissoes();
    // A company typed before the permission went (the field's exit rule then let it through).
    TF_BloqueioProducao& s = abre(3, 30);
    localiza();
    EXPECT_EQ(dialogs->record, QStringList{aviso(3)});
    EXPECT_EQ(numeros(), QStringList{});
    for (QWidget* aba : {s.TbS_DocumentosBloqueados, s.TbS_Devolucoes}) {
        ASSERT_TRUE(s.PgC_ControleQualidade->isTabVisible(s.PgC_ControleQualidade->indexOf(aba)));
        dialogs->record.clear();
        s.PgC_ControleQualidade->setCurrentWidget(aba);
        EXPECT_TRUE(aguardaPesquisa(&s));
        localiza();
        const std::string nome = aba->objectName().toStdString();
        // Two warnings per tab: one from the search that showing the tab starts, one from
        // "Localizar".
        EXPECT_EQ(dialogs->record, (QStringList{aviso(3), aviso(3)})) << nome;
        const platform::Query* q =
            aba == s.TbS_DocumentosBloqueados ? s.Qr_Bloqueio_Lote_Entrada : s.Qr_Bloqueio_Devolucao;
        // The tab's query either never opened or opened empty.
        EXPECT_TRUE(!q->active() || q->isEmpty()) << nome;
    }
    // The search statements themselves list no row of a company the user may not work with.
    platform::Query etiquetas(nullptr, AliasBanco);
    // Called directly, with no screen in between, so only the statement's own filtering can keep
    // company 3's rows out.
    FiltroEtiquetas f;
    f.empresa = 3;
    f.almoxarifado = 30;
    PreparaConsultaEtiquetas(etiquetas, f);
    etiquetas.open();
    EXPECT_TRUE(etiquetas.isEmpty());
    platform::Query documentos(nullptr, AliasBanco);
    FiltroDocumentos d;
    d.empresa = 3;
    PreparaConsultaDocumentos(documentos, d);
    documentos.open();
    EXPECT_TRUE(documentos.isEmpty());
    // The lookup lists of "every company" list the permitted ones only.
    const platform::ResultSet almoxarifados = session->execute(CamposCodigoSQL::ListaAlmoxarifados(3), {});
    // Company 3's warehouse 30 exists, yet the lookup lists none of its warehouses.
    EXPECT_EQ(almoxarifados.rowCount(), 0);
}

TEST_P(PermissaoEmpresaTest, RowCommandsCheckTheCompanyOfTheRow)
{
    // The grids were filled while the user still had company 2.
    TF_BloqueioProducao& s = abre(2, 20);
    localiza();
    ASSERT_EQ(numeros(), (QStringList{QStringLiteral("B1"), QStringLiteral("BB")}));
    s.PgC_ControleQualidade->setCurrentWidget(s.TbS_DocumentosBloqueados);
    EXPECT_TRUE(aguardaPesquisa(&s));
    ASSERT_EQ(s.Qr_Bloqueio_Lote_Entrada->recordCount(), 1);
    s.PgC_ControleQualidade->setCurrentWidget(s.TbS_Etiquetas);
    EXPECT_TRUE(aguardaPesquisa(&s));
    // The snapshot is taken after the permission goes, so any write by the commands below would
    // differ from `antes`.
    retiraPermissoes();
    const QStringList antes = estado();

    struct Caso
    {
        const char* nome;
        QWidget* aba;
        const char* etiqueta; // the current row on the labels tab
        std::function<void()> comando;
    };
    // B1 is free and BB is blocked, so each command gets a row it would otherwise act on. The
    // document cases use DOC-B, company 2's only record.
    const Caso casos[] = {
        {"Consulta Etiqueta", s.TbS_Etiquetas, "B1", [&] { s.B_ConsultaEtiquetaClick(); }},
        {"Bloquear", s.TbS_Etiquetas, "B1", [&] { s.B_BloquearClick(); }},
        {"Desbloquear", s.TbS_Etiquetas, "BB", [&] { s.B_DesbloquearClick(); }},
        {"Detalhes da etiqueta", s.TbS_Etiquetas, "BB", [&] { s.Spb_DetalhesBloqueioClick(); }},
        {"Detalhes do documento", s.TbS_DocumentosBloqueados, nullptr,
         [&] { s.Spb_DetalhesDocumentosBloqueioClick(); }},
        {"Desbloquear documento", s.TbS_DocumentosBloqueados, nullptr, [&] { s.B_DesbloquearClick(); }},
    };
    for (const Caso& c : casos) {
        // Switching tabs starts a search, so the permission is given back just for that search and
        // taken away again before the command runs.
        if (s.PgC_ControleQualidade->currentWidget() != c.aba) {
            // Changing tabs searches again, which the permission now refuses: the grids are filled again
            // with the permission given for a moment.
            concedePermissao(2);
            s.PgC_ControleQualidade->setCurrentWidget(c.aba);
            EXPECT_TRUE(aguardaPesquisa(&s));
            retiraPermissoes();
        }
        if (c.etiqueta) {
            // The labels grid is filled again, under the same momentary permission, when an
            // earlier step has left it closed.
            if (!s.Q_LoteEntrada->active()) {
                concedePermissao(2);
                localiza();
                retiraPermissoes();
            }
            marcaEtiqueta(QString::fromLatin1(c.etiqueta));
        } else {
            ASSERT_TRUE(s.Qr_Bloqueio_Lote_Entrada->active());
            s.Qr_Bloqueio_Lote_Entrada->moveTo(0);
        }
        dialogs->record.clear();
        // Yes answers are ready, so a question, if asked, would not stop the run. The record must
        // still hold only the warning, which proves no question was asked.
        dialogs->confirmAnswers = {true, true};
        bool abortou = false;
        // Each refused command must warn and then end by throwing SilentAbort, with no modal
        // window opened.
        const int janelas = janelasAbertas([&] {
            try {
                c.comando();
            } catch (const platform::SilentAbort&) {
                abortou = true;
            }
        });
        EXPECT_TRUE(abortou) << c.nome;
        EXPECT_EQ(janelas, 0) << c.nome;
        EXPECT_EQ(dialogs->record, QStringList{aviso(2)}) << c.nome;
    }
    EXPECT_EQ(estado(), antes);
}

TEST_P(PermissaoEmpresaTest, AWriteFromAGridOpenedBeforeThePermissionWentIsRefusedWhole)
{
    // `situacao` 0 lists only company 2's free label, B1.
    abre(2, 20, 0);
    localiza();
    ASSERT_EQ(numeros(), QStringList{QStringLiteral("B1")});
    marcaEtiqueta(QStringLiteral("B1"));
    const QStringList antes = estado();
    // The permission goes while the operator fills the block dialog: the checks before the dialog
    // passed, the write's own check inside its transaction refuses.
    bloqueiaPeloDialogo([this] { retiraPermissoes(); });
    // The confirmation comes before the dialog and passed; the warning comes from the write
    // itself, and `estado()` shows nothing was kept.
    EXPECT_EQ(dialogs->record, (QStringList{QStringLiteral("confirm: Confirma o Bloqueio dos Produtos "
                                                           "selecionados?"),
                                            aviso(2)}));
    EXPECT_EQ(estado(), antes);

    // Given back, the same block is written, under company 2.
    concedePermissao(2);
    dialogs->record.clear();
    bloqueiaPeloDialogo([] {});
    // Only warnings and errors are checked: the same confirmation appears again in the record.
    EXPECT_EQ(dialogs->record.filter(QStringLiteral("warning:")), QStringList{});
    EXPECT_EQ(dialogs->record.filter(QStringLiteral("error:")), QStringList{});
    EXPECT_EQ(plant
                  ->scalar(QStringLiteral("SELECT CODIGO_EMPRESA FROM KELDA_PCP.BLOQUEIO_LOTE_ENTRADA "
                                          "WHERE NUMERO_DOCUMENTO = 'DOC-NOVO'"))
                  .toInt(),
              2);
    EXPECT_EQ(plant
                  ->scalar(QStringLiteral("SELECT BLOQUEADO FROM KELDA_PCP.LOTE_ENTRADA WHERE "
                                          "ID_LOTE_ENTRADA = ?"),
                           {b1})
                  .toInt(),
              1);
}

TEST_P(PermissaoEmpresaTest, EveryWriteRechecksTheCompaniesItTouchesInsideItsTransaction)
{
    retiraPermissoes();
    // Blocks take motive B and a document; releases take motive D and none. `registro` is used by
    // the whole-document and partial releases.
    auto entrada = [&](OperacaoBloqueio op, CodigoEmpresa empresa, QList<qint64> chaves, qint64 registro) {
        EntradaBloqueio e;
        e.operacao = op;
        e.empresa = empresa;
        e.setor = setor;
        e.motivo = op == OperacaoBloqueio::Bloqueio ? motivoB : motivoD;
        e.documento = op == OperacaoBloqueio::Bloqueio ? QStringLiteral("DOC-X") : QString();
        e.observacao = QStringLiteral("Parecer da análise de qualidade");
        e.chaves = chaves;
        e.registro = registro;
        return e;
    };
    // Worked example: the first case's labels belong to companies 3, 2 and 1, and the smallest
    // refused is 2. In the second, company 1's label is written under company 3, so 3 is refused.
    // "release records" touches r1 (company 1) and r3, so 3 is refused.
    const struct
    {
        const char* nome;
        EntradaBloqueio entrada;
        CodigoEmpresa recusada; // the smallest company refused
    } casos[] = {
        {"block labels of two forbidden companies", entrada(OperacaoBloqueio::Bloqueio, 1, {c1, b1, a1}, 0),
         2},
        {"block permitted labels under a forbidden company", entrada(OperacaoBloqueio::Bloqueio, 3, {a1}, 0),
         3},
        {"release labels", entrada(OperacaoBloqueio::DesbloqueioEtiquetas, 1, {cb, bb}, 0), 2},
        {"release records", entrada(OperacaoBloqueio::LiberacaoRegistros, 1, {r1, r3}, 0), 3},
        {"release one document", entrada(OperacaoBloqueio::LiberacaoDocumento, 1, {}, r2), 2},
        {"partial release of forbidden labels", entrada(OperacaoBloqueio::LiberacaoParcial, 1, {bb}, r1), 2},
    };
    // A key list the session left before the write is there after the refusal too.
    session->execute(QStringLiteral("INSERT INTO KELDA.CLAUSULA_IN (CHAVE, NUMERO) VALUES (1, 4242)"), {});
    // The 1:4242 key row is part of this snapshot, so a refusal that dropped the session's key
    // list would change `estado()`.
    const QStringList antes = estado();
    for (const auto& c : casos) {
        try {
            // Each entry must throw; returning at all means something was written.
            ComandoBloqueio(*session).executa(c.entrada);
            ADD_FAILURE() << c.nome << ": written";
        } catch (const EmpresaNaoPermitida& e) {
            EXPECT_EQ(e.empresa(), c.recusada) << c.nome;
            // The refusal's message is the same text that `PermissaoEmpresa::Mensagem` gives for
            // that company.
            EXPECT_EQ(e.message(), PermissaoEmpresa::Mensagem(c.recusada)) << c.nome;
        }
        EXPECT_EQ(estado(), antes) << c.nome;
    }
    // The permitted company still writes.
    const ResultadoBloqueio r =
        ComandoBloqueio(*session).executa(entrada(OperacaoBloqueio::Bloqueio, 1, {a1}, 0));
    // One label written for the permitted company, so the refusals above came from the company
    // check and not from the entries' shape.
    EXPECT_EQ(r.gravadas, 1);
    const ResultadoBloqueio l =
        ComandoBloqueio(*session).executa(entrada(OperacaoBloqueio::LiberacaoDocumento, 1, {}, r1));
    // Releases r1, company 1's record from the fixture, as one whole document.
    EXPECT_EQ(l.gravadas, 1);
}

// The session's company (the host's DEFAULT COMPANY) fills the company field when the screen shows, with
// its name as the field's exit gives it; one the user may not work with leaves the field empty, silently.
TEST_P(PermissaoEmpresaTest, TheSessionsCompanyFillsTheCompanyFieldWhenPermitted)
{
    // The session's company is set on the server before the screen shows; showing it fills the
    // field and, through the exit, the company's name.
    session->execute(QStringLiteral("SELECT set_empresa(2) FROM DUAL"), {});
    mostraTela();
    EXPECT_EQ(t->edtEmpresa->value(), 2);
    EXPECT_EQ(
        t->lblEmpresa->text(),
        plant->scalar(QStringLiteral("SELECT RAZAO_SOCIAL FROM KELDA_FIS.EMPRESA WHERE CODIGO_EMPRESA = 2"))
            .toString());
    EXPECT_TRUE(dialogs->record.isEmpty()) << dialogs->record.join(QLatin1Char('\n')).toStdString();

    // Company 3 is refused now, so the screen leaves the field empty and its label at "<Todas>",
    // with no warning in the record.
    retiraPermissoes();
    session->execute(QStringLiteral("SELECT set_empresa(3) FROM DUAL"), {});
    mostraTela();
    EXPECT_TRUE(t->edtEmpresa->text().isEmpty());
    EXPECT_EQ(t->lblEmpresa->text(), QStringLiteral("<Todas>"));
    EXPECT_TRUE(dialogs->record.isEmpty()) << dialogs->record.join(QLatin1Char('\n')).toStdString();
}

// Each test runs once per backend; the screenshot test in the other file skips all but SQLite.
INSTANTIATE_ON_BOTH_BACKENDS(PermissaoEmpresaTest);
