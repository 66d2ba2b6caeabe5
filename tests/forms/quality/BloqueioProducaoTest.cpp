// The quality-control screen driven as an operator drives it, on small plants built for each case.

#include <tests/support/AguardaPesquisa.h>
#include <tests/support/TelaQualidadeTest.h>

#include <platform/core/SilentAbort.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFocusEvent>
#include <QLocale>
#include <QProcess>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <algorithm>
#include <functional>

// Readable failures.
void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Exact texts of the screen's stop messages. The recorded dialog list is compared with them whole,
// so any changed accent or space in the screen's text breaks the match.
const QString kEmpresa = QStringLiteral("Atenção! Informe o campo Empresa!");
const QString kAlmoxarifado = QStringLiteral("Atenção! Informe o campo Almoxarifado!");
const QString kDataInicial =
    QStringLiteral("ATENÇÃO! É necessário informar a Data Bloqueio Inicial. Por favor verifique.");
const QString kDataFinal =
    QStringLiteral("ATENÇÃO! É necessário informar a Data Bloqueio Final. Por favor verifique.");
const QString kDataOrdem = QStringLiteral(
    "ATENÇÃO! A Data Bloqueio Final deverá ser maior ou igual a Data Bloqueio Inicial. Por favor verifique.");
const QString kSemFiltro = QStringLiteral("ATENÇÃO! Não foi utilizado nenhum filtro de consulta, isto poderá "
                                          "deixar a consulta lenta. Deseja prosseguir?");
const QString kEtiquetaNaoLocalizada =
    QStringLiteral("ATENÇÃO! Etiqueta não localizada. Por favor verifique.");

// Warnings are recorded with the prefix "warning: ". Confirmations, errors and save dialogs land
// in the same record as "confirm: ", "error: " and "save: ", as the expectations below show.
QString aviso(const QString& texto)
{
    return QStringLiteral("warning: ") + texto;
}

// Label numbers written as plain literals.
struct Nomes
{
    // Both constructors keep this sorted, so two Nomes compare equal whatever order their numbers
    // were written in. A list built by adding two of them is not sorted and must be wrapped in
    // Nomes again.
    QStringList l;
    // Each literal is converted from UTF-8 before the sort. Empty braces give an empty list, which
    // the cases use to expect no rows.
    Nomes(std::initializer_list<const char*> nomes)
    {
        for (const char* n : nomes)
            l << QString::fromUtf8(n);
        l.sort();
    }
    // Sorts a copy of the given list, so callers can pass an unsorted concatenation.
    Nomes(const QStringList& nomes) : l(nomes) { l.sort(); }
};

// Minutes and hours default to zero, so dia(2024, 3, 12) is midnight at the start of that day. The
// block-date test relies on that boundary.
QDateTime dia(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

// Each helper reads the label query Q_LoteEntrada or the grid's model directly, so assertions
// check the rows the search produced rather than what the grid paints.
class BloqueioProducaoTest : public TelaQualidadeTest
{
protected:
    // Shows the screen (its show step runs then) with company 1 and stock location 10 filled in.
    TF_BloqueioProducao& abre(bool comFiltroPadrao = true)
    {
        // The screen's show step runs here. It also brings the session's company into the company
        // field when the defaults are skipped.
        mostraTela();
        if (comFiltroPadrao) {
            t->edtEmpresa->setValue(1);
            t->edtAlmoxarifado->setValue(10);
        }
        // Messages raised while opening and filling the defaults are dropped, so each test sees
        // only what its own steps produce.
        dialogs->record.clear();
        return *t;
    }
    void localiza()
    {
        // Clicks the button as the operator does, so its accelerator-independent click path and
        // every check before the query run.
        t->B_Localizar->click();
        // Waits for any search the click started. A failed wait marks the test failed but lets it
        // go on.
        EXPECT_TRUE(aguardaPesquisa(t.get()));
    }

    // Label numbers of the label query's rows, sorted.
    QStringList numeros() const
    {
        QStringList n;
        const platform::Query& q = *t->Q_LoteEntrada;
        // A closed query gives an empty list, so "no rows" and "no search" both read as empty
        // here. Tests that need the difference also check active().
        if (!q.active()) return n;
        const int c = q.fieldIndex(QStringLiteral("NUMERO_CAIXA"));
        for (int r = 0; r < q.recordCount(); ++r)
            n << q.value(r, c).toString();
        // Sorted, because the query's own order is not what these tests check.
        n.sort();
        return n;
    }
    // A field of the first row carrying the label number.
    QVariant campo(const QString& numero, const QString& nome) const
    {
        const platform::Query& q = *t->Q_LoteEntrada;
        const int c = q.fieldIndex(QStringLiteral("NUMERO_CAIXA"));
        for (int r = 0; r < q.recordCount(); ++r)
            if (q.value(r, c).toString() == numero) return q.value(r, q.fieldIndex(nome));
        // Marks the test failed without stopping it and returns an invalid QVariant, which then
        // also differs from any expected value.
        ADD_FAILURE() << "no row for label " << numero.toStdString();
        return {};
    }
    // Ticks the check box of the grid row shown at `linhaVista`, as a click in the grid does.
    void marca(int linhaVista, bool marcada = true)
    {
        // The index is a view row, not a query row. With sorting, grouping or filtering they
        // differ, so callers pass positions from linhasVista. Setting the check role through the
        // model takes the same path as a click on the box.
        QAbstractItemModel* m = t->cxGridLoteEntrada->view()->model();
        m->setData(m->index(linhaVista, 0), marcada ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    }
    // Grid rows (view order) whose label number is `numero`.
    QList<int> linhasVista(const QString& numero) const
    {
        QList<int> l;
        const platform::Query& q = *t->Q_LoteEntrada;
        // rowsInViewOrder lists query rows in the order the view shows them, and the returned
        // values are positions in that list. If the view shows K's two query rows first, the
        // result for "K" is {0, 1}.
        const QList<int> ordem = t->cxGridLoteEntrada->rowsInViewOrder();
        for (int i = 0; i < ordem.size(); ++i)
            if (q.value(ordem.at(i), q.fieldIndex(QStringLiteral("NUMERO_CAIXA"))).toString() == numero)
                l << i;
        return l;
    }
    QList<int> marcadas() const
    {
        QList<int> l;
        const platform::Query& q = *t->Q_LoteEntrada;
        // Returns query row indices whose SELECIONADO is 1, ascending, unlike linhasVista, which
        // returns view positions.
        for (int r = 0; r < q.recordCount(); ++r)
            if (q.value(r, q.fieldIndex(QStringLiteral("SELECIONADO"))).toInt() == 1) l << r;
        return l;
    }
    QPair<QString, QString> totais() const
    {
        // The footer's quantity and weight exactly as shown, with a comma for decimals and a dot
        // for thousands, for example "1.234,250".
        return {t->Lbl_QtdeSelecionado->text(), t->Lbl_PesoSelecionado->text()};
    }

    // Types into a field and leaves it for a neutral control, as the operator does; a cancelled exit
    // puts the focus back into the field.
    void digitaESai(QLineEdit* edit, const QString& texto)
    {
        edit->setFocus();
        edit->setText(texto);
        // Moving the focus to a check box, which only takes the focus here, fires the field's exit
        // rule the way leaving it with Tab does.
        t->ckbxListarSomenteProdSemLinha->setFocus();
        // Delivers the focus change, so the exit rule has run before the wait and the caller's
        // assertions.
        QCoreApplication::processEvents();
        // Leaving the label field may start a search.
        EXPECT_TRUE(aguardaPesquisa(t.get()));
    }
    static QRadioButton* item(platform::RadioGroup* g, int i)
    {
        // Picks the i-th radio button in the order findChildren returns them. The tests take 0, 1
        // and 2 as the group's items in that order.
        return g->findChildren<QRadioButton*>().at(i);
    }

    // Runs `passo` inside the lookup dialog's modal loop once it opens.
    void naPesquisa(const std::function<void()>& passo)
    {
        // The single-shot timer must be armed before the click or key that opens the dialog,
        // because that call blocks inside the dialog's modal loop, where the timer then fires.
        // Using F_PesquisaGlobal5 as context drops the timer if that object is destroyed first.
        QTimer::singleShot(0, F_PesquisaGlobal5, [passo] {
            passo();
            // Closes the dialog if the step left it open, so the modal loop returns and the test
            // cannot hang there.
            if (F_PesquisaGlobal5->isVisible()) F_PesquisaGlobal5->B_CancelaClick();
        });
    }

    qint64 contaEtiquetas()
    {
        // Counts every label row in the table regardless of the screen's filters, so a row written
        // or deleted by a search would show.
        return plant->scalar(QStringLiteral("SELECT COUNT(*) FROM KELDA_PCP.LOTE_ENTRADA")).toLongLong();
    }
};

using E = LabelFixture::Etiqueta;

} // namespace

// ----- search: messages, focus, confirmation ----------------------------------------------------

// Each toolbar button has an accelerator of its own: with two buttons on one letter, Alt with it only moved
// the focus between them. Localizar keeps L.
TEST_P(BloqueioProducaoTest, EachToolbarButtonHasItsOwnAccelerator)
{
    // Opened with the default filters, so the toolbar is in its normal state.
    abre();
    QMap<int, QString> donos;
    for (QToolButton* b : t->findChildren<QToolButton*>()) {
        // QKeySequence::mnemonic reads the letter after the ampersand in the button text. Buttons
        // without one, or not visible within the screen, are skipped.
        const QKeySequence tecla = QKeySequence::mnemonic(b->text());
        if (tecla.isEmpty() || !b->isVisibleTo(t.get())) continue;
        // A second button on a key already taken fails here, naming both buttons.
        EXPECT_FALSE(donos.contains(tecla[0].toCombined()))
            << b->objectName().toStdString() << " and " << donos.value(tecla[0].toCombined()).toStdString();
        donos.insert(tecla[0].toCombined(), b->objectName());
    }
    EXPECT_EQ(donos.value(QKeySequence(Qt::ALT | Qt::Key_L)[0].toCombined()), QStringLiteral("B_Localizar"));
    // At least five distinct accelerators must be found, so the check cannot pass by finding none.
    EXPECT_GE(donos.size(), 5);
}

TEST_P(BloqueioProducaoTest, SearchStopsWithItsMessageAndFocus)
{
    // One label, so a search that got through would open the query with a row.
    fx->etiqueta({.numero = QStringLiteral("A")});
    struct Caso
    {
        const char* nome;
        std::function<void(TF_BloqueioProducao&)> prepara;
        QString mensagem;
        std::function<QWidget*(TF_BloqueioProducao&)> foco;
    };
    // Ticks the production-date box and empties both ends before setting only the valid ones,
    // because ticking prefills them with the server date. An invalid QDate leaves that end empty.
    auto producao = [](TF_BloqueioProducao& s, const QDate& ini, const QDate& fim) {
        s.ckbDataProducao->click();
        s.edtDataProducaoIni->clearDate();
        s.edtDataProducaoFim->clearDate();
        if (ini.isValid()) s.edtDataProducaoIni->setDate(ini);
        if (fim.isValid()) s.edtDataProducaoFim->setDate(fim);
    };
    // Each case pairs a setup with the single warning expected and the widget that must then hold
    // the focus. The reversed range sends the focus to the end date, not to the start.
    const Caso casos[] = {
        {"company 0", [](TF_BloqueioProducao& s) { s.edtEmpresa->setValue(0); }, kEmpresa,
         [](TF_BloqueioProducao& s) { return s.edtEmpresa; }},
        {"stock location 0", [](TF_BloqueioProducao& s) { s.edtAlmoxarifado->setValue(0); }, kAlmoxarifado,
         [](TF_BloqueioProducao& s) { return s.edtAlmoxarifado; }},
        {"production range without start",
         [&](TF_BloqueioProducao& s) { producao(s, {}, QDate(2024, 3, 10)); }, kDataInicial,
         [](TF_BloqueioProducao& s) { return s.edtDataProducaoIni; }},
        {"production range without end", [&](TF_BloqueioProducao& s) { producao(s, QDate(2024, 3, 10), {}); },
         kDataFinal, [](TF_BloqueioProducao& s) { return s.edtDataProducaoFim; }},
        {"production range reversed",
         [&](TF_BloqueioProducao& s) { producao(s, QDate(2024, 3, 11), QDate(2024, 3, 10)); }, kDataOrdem,
         [](TF_BloqueioProducao& s) { return s.edtDataProducaoFim; }},
        {"slaughter range without start",
         [](TF_BloqueioProducao& s) {
             // Ticking the slaughter box leaves both of its dates empty, so setting only the end
             // leaves the start missing.
             s.ckbDataAbate->click();
             s.edtDataAbateFim->setDate(QDate(2024, 3, 8));
         },
         kDataInicial, [](TF_BloqueioProducao& s) { return s.edtDataAbateIni; }},
    };
    for (const Caso& c : casos) {
        // Reopened for every case, so one case's dates or codes do not carry into the next.
        TF_BloqueioProducao& s = abre();
        c.prepara(s);
        // The focus starts on an unrelated button, so the focus check below proves the screen
        // moved it.
        s.B_Bloquear->setFocus();
        // Cleared again after the setup, whose field changes could also raise messages.
        dialogs->record.clear();
        localiza();
        EXPECT_EQ(dialogs->record, QStringList{aviso(c.mensagem)}) << c.nome;
        EXPECT_EQ(s.focusWidget(), c.foco(s)) << c.nome;
        // A refused search leaves the query closed, not open with zero rows.
        EXPECT_FALSE(s.Q_LoteEntrada->active()) << c.nome;
    }
}

TEST_P(BloqueioProducaoTest, OriginValueOutsideTheReceivingOrderIsRefused)
{
    // Two origin traces: trace 1 with NF1, L1 and SIF 77 is created with order 900, and trace 2
    // with NF2, L2 and 88 with order 901. Label O1 hangs on the first and O2 on the second.
    fx->rastreio(1, 900, QStringLiteral("NF1"), QStringLiteral("L1"), QStringLiteral("77"));
    fx->rastreio(2, 901, QStringLiteral("NF2"), QStringLiteral("L2"), QStringLiteral("88"));
    fx->etiqueta({.numero = QStringLiteral("O1"), .recepcaoOrigem = 900, .rastreioOrigem = 1});
    fx->etiqueta({.numero = QStringLiteral("O2"), .recepcaoOrigem = 901, .rastreioOrigem = 2});
    struct Caso
    {
        std::function<void(TF_BloqueioProducao&, bool alheio)> preenche;
        QString aviso;
    };
    const Caso casos[] = {
        {[](TF_BloqueioProducao& s, bool a) { s.edtRastreioOrigem->setValue(a ? 2 : 1); },
         QStringLiteral("Atenção! O Rastreio Origem \"2\" não pertence a Ordem de Recebimento \"900\"!")},
        {[](TF_BloqueioProducao& s, bool a) {
             s.edtDocumento->setText(a ? QStringLiteral("NF2") : QStringLiteral("NF1"));
         },
         QStringLiteral("Atenção! O Documento Origem \"NF2\" não pertence a Ordem de Recebimento \"900\"!")},
        {[](TF_BloqueioProducao& s, bool a) {
             s.edtLoteOrigem->setText(a ? QStringLiteral("L2") : QStringLiteral("L1"));
         },
         QStringLiteral("Atenção! O Lote Origem \"L2\" não pertence a Ordem de Recebimento \"900\"!")},
        {[](TF_BloqueioProducao& s, bool a) { s.edtSIFOrigem->setValue(a ? 88 : 77); },
         QStringLiteral("Atenção! O SIF Origem \"88\" não pertence a Ordem de Recebimento \"900\"!")},
    };
    // Each case runs three searches on one opened screen. The first uses a value of order 901
    // against order 900, the second the order's own value, and the third the foreign value with no
    // order.
    for (const Caso& c : casos) {
        // A value of another order: the warning, no query.
        TF_BloqueioProducao& s = abre();
        s.edtOrdemRecebimento->setValue(900);
        c.preenche(s, true);
        localiza();
        // The warning quotes the value and the order, for example "2" against "900" for the trace
        // case.
        EXPECT_EQ(dialogs->record, QStringList{aviso(c.aviso)});
        EXPECT_FALSE(s.Q_LoteEntrada->active()) << c.aviso.toStdString();
        // A value of the order itself: its labels.
        dialogs->record.clear();
        c.preenche(s, false);
        localiza();
        EXPECT_TRUE(dialogs->record.isEmpty()) << dialogs->record.join(QLatin1Char('\n')).toStdString();
        // The own value passes without a message and lists only O1, since O2 belongs to order 901.
        EXPECT_EQ(numeros(), QStringList{QStringLiteral("O1")}) << c.aviso.toStdString();
        // Without an order the value is applied unchecked.
        dialogs->record.clear();
        // Order 0 turns the membership check off, so trace 2's value is applied as a plain filter
        // and lists O2.
        s.edtOrdemRecebimento->setValue(0);
        c.preenche(s, true);
        localiza();
        EXPECT_TRUE(dialogs->record.isEmpty());
        EXPECT_EQ(numeros(), QStringList{QStringLiteral("O2")}) << c.aviso.toStdString();
    }
}

TEST_P(BloqueioProducaoTest, NoFilterConfirmationAnsweredNoOrYes)
{
    fx->almoxarifado(20, 1);
    fx->etiqueta({.numero = QStringLiteral("A")});
    fx->etiqueta({.numero = QStringLiteral("B"), .almoxarifado = 20});
    TF_BloqueioProducao& s = abre(false);
    // Unlike 0, which stops the search with the company warning, -1 gets past the checks. The
    // search below then lists labels of stock locations 10 and 20 alike, so it narrows by neither
    // code.
    s.edtEmpresa->setValue(-1);
    s.edtAlmoxarifado->setValue(-1);

    // The next confirmation is answered no, so the search stops and the query stays closed.
    dialogs->confirmAnswers = {false};
    localiza();
    EXPECT_EQ(dialogs->record, QStringList{QStringLiteral("confirm: ") + kSemFiltro});
    EXPECT_FALSE(s.Q_LoteEntrada->active());

    dialogs->record.clear();
    dialogs->confirmAnswers = {true};
    localiza();
    EXPECT_EQ(dialogs->record, QStringList{QStringLiteral("confirm: ") + kSemFiltro});
    // With yes the search runs over every company and stock location, so A in location 10 and B in
    // location 20 both come back.
    EXPECT_EQ(numeros(), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));

    // "Sem linha", "Etiquetas Ativas" and the situation do not count as filters; any code does.
    dialogs->record.clear();
    // Ticking the no-line box still asks, so that box does not count as a filter.
    s.ckbxListarSomenteProdSemLinha->click();
    localiza();
    EXPECT_EQ(dialogs->record, QStringList{QStringLiteral("confirm: ") + kSemFiltro});
    dialogs->record.clear();
    // A product code counts as a filter, so no confirmation is asked.
    s.edtProduto->setValue(500);
    localiza();
    EXPECT_TRUE(dialogs->record.isEmpty());
}

// ----- filters and the label query ----------------------------------------------------------------

TEST_P(BloqueioProducaoTest, EachFilterNarrowsTheLabels)
{
    // Each label below differs from the plain label in one attribute and is named after it, so
    // each filter case should isolate exactly the label it targets.
    fx->almoxarifado(11, 1);
    fx->linha(8);
    fx->destino(2, QStringLiteral("UE"));
    fx->ordemVenda(12, 2);
    fx->boletim(30);
    fx->rastreio(2, 901, QStringLiteral("NF2"), QStringLiteral("L2"), QStringLiteral("88"));
    fx->etiqueta({.numero = QStringLiteral("A")});
    fx->etiqueta({.numero = QStringLiteral("ALM11"), .almoxarifado = 11});
    fx->etiqueta({.numero = QStringLiteral("L8"), .linha = 8});
    fx->etiqueta({.numero = QStringLiteral("SL"), .linha = QVariant()});
    fx->etiqueta({.numero = QStringLiteral("P6"), .produto = 600});
    fx->etiqueta({.numero = QStringLiteral("CM"), .camara = 3});
    fx->etiqueta({.numero = QStringLiteral("EN"), .endereco = 4});
    fx->etiqueta({.numero = QStringLiteral("PL"), .pallet = 5});
    fx->etiqueta({.numero = QStringLiteral("OP"), .ordemProducao = 6});
    fx->etiqueta({.numero = QStringLiteral("OV"), .ordemVenda = 12});
    fx->etiqueta({.numero = QStringLiteral("RC"), .itemRecepcao = fx->itemRecepcao(900)});
    fx->etiqueta({.numero = QStringLiteral("DV"), .itemLoteDevolucao = fx->itemLoteDevolucao(30)});
    fx->etiqueta({.numero = QStringLiteral("OR"), .recepcaoOrigem = 901, .rastreioOrigem = 2});
    fx->etiqueta({.numero = QStringLiteral("SF"), .codigoSif = QStringLiteral("555")});
    fx->etiqueta({.numero = QStringLiteral("RB"), .abate = dia(2024, 4, 1)});
    fx->etiqueta({.numero = QStringLiteral("D1"), .producao = dia(2024, 2, 1)});
    fx->etiqueta({.numero = QStringLiteral("D2"), .producao = dia(2024, 2, 2)});
    fx->etiqueta({.numero = QStringLiteral("EX"), .expedido = 1, .itemPedidoLote = fx->itemPedidoLote()});
    fx->etiqueta({.numero = QStringLiteral("CA"), .cancelado = 1});
    fx->pesagemDesossa(fx->etiqueta({.numero = QStringLiteral("PD")}));
    const qint64 bq = fx->etiqueta({.numero = QStringLiteral("BQ")});
    // BQ is blocked. The default situation leaves it out, while the blocked and every-situation
    // items bring it in.
    fx->bloqueia({bq});

    // The labels the default search lists, with company 1 and stock location 10. ALM11, EX, CA, PD
    // and BQ are missing: another location, shipped, cancelled, consumed in deboning and blocked.
    const QStringList ativas =
        Nomes{"A", "CM", "D1", "D2", "DV", "EN", "L8", "OP", "OR", "OV", "P6", "PL", "RB", "RC", "SF", "SL"}
            .l;
    using T = TF_BloqueioProducao;
    struct Caso
    {
        const char* nome;
        std::function<void(T&)> filtro;
        Nomes esperadas;
    };
    // "destination 2" finds OV through sales order 12, created with 2. All four origin-trace cases
    // find OR through trace 2. Leading blanks in SIF and traceability find nothing, so those texts
    // are not trimmed.
    const Caso casos[] = {
        {"company and stock location only", [](T&) {}, ativas},
        {"stock location 11", [](T& s) { s.edtAlmoxarifado->setValue(11); }, {"ALM11"}},
        {"company 2 over stock location 10", [](T& s) { s.edtEmpresa->setValue(2); }, {}},
        {"line 8", [](T& s) { s.edtLinhaProd->setValue(8); }, {"L8"}},
        {"without line, the line code ignored",
         [](T& s) {
             s.ckbxListarSomenteProdSemLinha->click();
             s.edtLinhaProd->setValue(8);
         },
         {"SL"}},
        {"product 600", [](T& s) { s.edtProduto->setValue(600); }, {"P6"}},
        {"room 3", [](T& s) { s.edtCamara->setValue(3); }, {"CM"}},
        {"address 4", [](T& s) { s.edtEndereco->setValue(4); }, {"EN"}},
        {"pallet 5", [](T& s) { s.edtPallet->setValue(5); }, {"PL"}},
        {"production order 6", [](T& s) { s.edtOrdemProducao->setValue(6); }, {"OP"}},
        {"sales order 12", [](T& s) { s.edtOrdemVenda->setValue(12); }, {"OV"}},
        {"destination 2", [](T& s) { s.edtDestino->setValue(2); }, {"OV"}},
        {"receipt 900", [](T& s) { s.edtRecepcao->setValue(900); }, {"RC"}},
        {"occurrence report 30", [](T& s) { s.edtBO->setValue(30); }, {"DV"}},
        {"receiving order 901", [](T& s) { s.edtOrdemRecebimento->setValue(901); }, {"OR"}},
        {"origin trace 2", [](T& s) { s.edtRastreioOrigem->setValue(2); }, {"OR"}},
        {"origin document", [](T& s) { s.edtDocumento->setText(QStringLiteral("NF2")); }, {"OR"}},
        {"origin lot", [](T& s) { s.edtLoteOrigem->setText(QStringLiteral("L2")); }, {"OR"}},
        {"origin SIF", [](T& s) { s.edtSIFOrigem->setValue(88); }, {"OR"}},
        {"SIF of the label", [](T& s) { s.edtSIF->setText(QStringLiteral("555")); }, {"SF"}},
        {"SIF of the company", [](T& s) { s.edtSIF->setText(QStringLiteral("1234")); },
         [&] {
             // Every active label but SF matches the company's 1234. SF carries 555 of its own.
             QStringList l = ativas;
             l.removeAll(QStringLiteral("SF"));
             return l;
         }()},
        {"SIF typed with a blank", [](T& s) { s.edtSIF->setText(QStringLiteral(" 555")); }, {}},
        {"traceability", [](T& s) { s.edtRastreabilidade->setText(QStringLiteral("1234-010424")); }, {"RB"}},
        {"traceability typed with a leading blank",
         [](T& s) { s.edtRastreabilidade->setText(QStringLiteral(" 1234-010424")); },
         {}},
        {"production range of one day",
         [](T& s) {
             s.ckbDataProducao->click();
             s.edtDataProducaoIni->setDate(QDate(2024, 2, 1));
             s.edtDataProducaoFim->setDate(QDate(2024, 2, 1));
         },
         {"D1"}},
        {"production range of two days",
         [](T& s) {
             s.ckbDataProducao->click();
             s.edtDataProducaoIni->setDate(QDate(2024, 2, 1));
             s.edtDataProducaoFim->setDate(QDate(2024, 2, 2));
         },
         {"D1", "D2"}},
        {"slaughter range",
         [](T& s) {
             s.ckbDataAbate->click();
             s.edtDataAbateIni->setDate(QDate(2024, 4, 1));
             s.edtDataAbateFim->setDate(QDate(2024, 4, 1));
         },
         {"RB"}},
        {"every label, not only the active ones",
         [](T& s) { item(s.RdG_SituacaoEtiquetas, 1)->setChecked(true); },
         ativas + Nomes{"CA", "EX", "PD"}.l},
        {"blocked labels", [](T& s) { item(s.RdG_Situacao, 1)->setChecked(true); }, {"BQ"}},
        {"every situation", [](T& s) { item(s.RdG_Situacao, 2)->setChecked(true); }, ativas + Nomes{"BQ"}.l},
    };
    for (const Caso& c : casos) {
        TF_BloqueioProducao& s = abre();
        c.filtro(s);
        localiza();
        // Wrapped in Nomes again, because the cases that add two lists are not sorted.
        EXPECT_EQ(numeros(), Nomes(c.esperadas.l).l) << c.nome;
        EXPECT_TRUE(dialogs->record.isEmpty())
            << c.nome << ": " << dialogs->record.join(QLatin1Char('\n')).toStdString();
    }
}

TEST_P(BloqueioProducaoTest, BlockDateRangeListsOnlyBlockedLabelsUpToItsLastDay)
{
    const qint64 noite = fx->etiqueta({.numero = QStringLiteral("NOITE")});
    const qint64 depois = fx->etiqueta({.numero = QStringLiteral("DEPOIS")});
    const qint64 solta = fx->etiqueta({.numero = QStringLiteral("SOLTA")});
    fx->etiqueta({.numero = QStringLiteral("LIVRE")});
    // One block at 23:00 on the 12th and one at midnight on the 13th. A third block on the 12th is
    // undone at 10:00 that morning, and LIVRE is never blocked.
    fx->bloqueia({noite}, {.data = dia(2024, 3, 12, 23, 0)});
    fx->bloqueia({depois}, {.data = dia(2024, 3, 13)});
    const qint64 b = fx->bloqueia({solta}, {.data = dia(2024, 3, 12, 8, 0)});
    fx->desbloqueia(solta, b, dia(2024, 3, 12, 10, 0));

    const struct
    {
        // Situation item index. With 0, which leaves blocked labels out, the block-date range
        // finds nothing.
        int situacao;
        Nomes esperadas;
    } casos[] = {{0, {}}, {1, {"NOITE"}}, {2, {"NOITE"}}};
    for (const auto& c : casos) {
        TF_BloqueioProducao& s = abre();
        item(s.RdG_Situacao, c.situacao)->setChecked(true);
        s.ckbDataBloqueio->click();
        s.edtDataBloqueioIni->setDate(QDate(2024, 3, 12));
        s.edtDataBloqueioFim->setDate(QDate(2024, 3, 12));
        localiza();
        // An empty result still opens the query, unlike a refused search.
        EXPECT_TRUE(s.Q_LoteEntrada->active());
        // The range 12 to 12 keeps NOITE at 23:00 and drops DEPOIS at midnight of the 13th. SOLTA,
        // unblocked since, stays out even under every situation.
        EXPECT_EQ(numeros(), c.esperadas.l) << c.situacao;
    }
}

TEST_P(BloqueioProducaoTest, StatusFollowsItsPrecedence)
{
    fx->boletim(30);
    struct Caso
    {
        E etiqueta;
        bool desossa;
        QVariant status;
    };
    const QString produzida = QStringLiteral("Produzida");
    // The last case sets every flag and still gives Bloqueada, so a block wins over shipping,
    // cancelling and deboning. A shipped label with neither order item nor receipt gets a null
    // status. Shipped with a receipt reads Requisitada.
    const Caso casos[] = {
        {{}, false, produzida},
        {{.bloqueado = QVariant(), .liberadoSaida = QVariant()}, false, produzida},
        {{.itemRecepcao = fx->itemRecepcao()}, false, QStringLiteral("Recepcionada")},
        {{.expedido = 1, .itemPedidoLote = fx->itemPedidoLote()}, false, QStringLiteral("Expedida")},
        {{.expedido = 1, .liberadoSaida = QVariant(), .itemPedidoLote = fx->itemPedidoLote()},
         false,
         QStringLiteral("Expedida")},
        {{.expedido = 1, .liberadoSaida = 1, .itemPedidoLote = fx->itemPedidoLote()},
         false,
         QStringLiteral("Vendida")},
        {{.itemLoteDevolucao = fx->itemLoteDevolucao(30)}, false, QStringLiteral("Devolvida")},
        {{.cancelado = 1}, true, QStringLiteral("Consumida Produção")},
        {{}, true, produzida},
        {{.cancelado = 1}, false, QStringLiteral("Cancelada")},
        {{.cancelado = 1, .itemRecepcao = fx->itemRecepcao()}, false, QStringLiteral("Cancelada")},
        {{.expedido = 1, .itemRecepcao = fx->itemRecepcao()}, false, QStringLiteral("Requisitada")},
        {{.expedido = 1}, false, QVariant()},
        {{.bloqueado = 1}, false, QStringLiteral("Bloqueada")},
        {{.expedido = 1,
          .cancelado = 1,
          .bloqueado = 1,
          .liberadoSaida = 1,
          .itemPedidoLote = fx->itemPedidoLote()},
         true,
         QStringLiteral("Bloqueada")},
    };
    for (int i = 0; i < int(std::size(casos)); ++i) {
        E e = casos[i].etiqueta;
        // Numbers S00 to S14, two digits padded with zero, so the loop below finds each case's row
        // by its index.
        e.numero = QStringLiteral("S%1").arg(i, 2, 10, QLatin1Char('0'));
        const qint64 id = fx->etiqueta(e);
        // The deboning weighing turns a cancelled label into "Consumida Produção". Without a
        // cancel the label stays Produzida.
        if (casos[i].desossa) fx->pesagemDesossa(id);
    }
    TF_BloqueioProducao& s = abre();
    // Every situation and every label, so blocked, cancelled and shipped rows all come back and
    // each case has a row.
    item(s.RdG_Situacao, 2)->setChecked(true);
    item(s.RdG_SituacaoEtiquetas, 1)->setChecked(true);
    localiza();
    // Stops here if any row is missing, since campo would otherwise fail case by case.
    ASSERT_EQ(numeros().size(), int(std::size(casos)));
    for (int i = 0; i < int(std::size(casos)); ++i)
        EXPECT_EQ(campo(QStringLiteral("S%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("STATUS")),
                  casos[i].status)
            << i;
}

TEST_P(BloqueioProducaoTest, RepeatedLabelNumberCountsTwice)
{
    fx->etiqueta({.numero = QStringLiteral("777")});
    // Same number, different product. Both rows report a quantity of 2, so the count goes by label
    // number, not by row.
    fx->etiqueta({.numero = QStringLiteral("777"), .produto = 600});
    fx->etiqueta({.numero = QStringLiteral("778")});
    abre();
    localiza();
    const platform::Query& q = *t->Q_LoteEntrada;
    QStringList vistos;
    for (int r = 0; r < q.recordCount(); ++r)
        vistos << q.value(r, q.fieldIndex(QStringLiteral("NUMERO_CAIXA"))).toString() + QLatin1Char('=') +
                      q.value(r, q.fieldIndex(QStringLiteral("QUANTIDADE_ETIQUETA"))).toString();
    vistos.sort();
    // Number and quantity joined and sorted: "777=2" twice and "778=1".
    EXPECT_EQ(vistos, (Nomes{"777=2", "777=2", "778=1"}.l));
}

TEST_P(BloqueioProducaoTest, ReturnBlockExclusionFollowsTheCompanySwitch)
{
    fx->boletim(30);
    fx->boletim(31);
    const qint64 devolvida =
        fx->etiqueta({.numero = QStringLiteral("RT"), .itemLoteDevolucao = fx->itemLoteDevolucao(30)});
    const qint64 outroBo =
        fx->etiqueta({.numero = QStringLiteral("RX"), .itemLoteDevolucao = fx->itemLoteDevolucao(30)});
    const qint64 comum = fx->etiqueta({.numero = QStringLiteral("RB")});
    // RT is blocked under the report its return belongs to (30). RX is blocked under report 31
    // though its return is on 30. RB has a block without a report.
    fx->bloqueia({devolvida}, {.boletim = 30});
    fx->bloqueia({outroBo}, {.boletim = 31});
    fx->bloqueia({comum});
    const struct
    {
        QVariant chave;
        bool devolucoesVisivel;
        Nomes esperadas;
    } casos[] = {
        {1, true, {"RB", "RX"}},
        {0, false, {"RB", "RT", "RX"}},
        {QVariant(), false, {"RB", "RT", "RX"}},
    };
    for (const auto& c : casos) {
        // The company-1 switch takes 1, 0 or null. Only 1 leaves RT out and shows the returns tab;
        // 0 and null behave alike.
        fx->ativaBloqueioDevolucao(1, c.chave);
        TF_BloqueioProducao& s = abre();
        // The index is looked up each time because isTabVisible takes an index, not the page.
        EXPECT_EQ(s.PgC_ControleQualidade->isTabVisible(s.PgC_ControleQualidade->indexOf(s.TbS_Devolucoes)),
                  c.devolucoesVisivel);
        item(s.RdG_Situacao, 2)->setChecked(true);
        localiza();
        EXPECT_EQ(numeros(), c.esperadas.l) << c.chave.toString().toStdString();
    }
}

TEST_P(BloqueioProducaoTest, ButtonsFollowTheLabelQuery)
{
    fx->etiqueta({.numero = QStringLiteral("LIVRE"), .producao = dia(2024, 3, 1)});
    fx->bloqueia({fx->etiqueta({.numero = QStringLiteral("PRESA"), .producao = dia(2024, 3, 2)})});
    struct Estado
    {
        bool consulta, bloquear, desbloquear, detalhes;
        bool operator==(const Estado&) const = default;
    };
    // Reads the four buttons in a fixed order, so a state compares as one value.
    auto estado = [this] {
        return Estado{t->B_ConsultaEtiqueta->isEnabled(), t->B_Bloquear->isEnabled(),
                      t->B_Desbloquear->isEnabled(), t->Spb_DetalhesBloqueio->isEnabled()};
    };
    const struct
    {
        int situacao;
        Estado aberta;  // after the search, on the first row
        Estado segunda; // after moving to the second row, when there is one
    } casos[] = {
        {0, {true, true, false, false}, {}},
        {1, {true, false, true, true}, {}},
        {2, {true, true, true, false}, {true, true, true, true}},
    };
    for (const auto& c : casos) {
        TF_BloqueioProducao& s = abre();
        // Before any search every button is off.
        EXPECT_EQ(estado(), (Estado{false, false, false, false}));
        s.RdG_Situacao->setItemIndex(c.situacao);
        localiza();
        EXPECT_EQ(estado(), c.aberta) << c.situacao;
        // Only the every-situation case lists two rows. Moving to the second turns the details
        // button on as well.
        if (s.Q_LoteEntrada->recordCount() > 1) {
            s.Q_LoteEntrada->moveTo(1);
            EXPECT_EQ(estado(), c.segunda) << c.situacao;
        }
        // A mark first, so the totals check after clearing shows the clear reset them rather than
        // finding them at zero.
        marca(0);
        EXPECT_NE(totais().first, QStringLiteral("0,00"));
        s.B_LimparFiltro->click();
        EXPECT_FALSE(s.Q_LoteEntrada->active());
        EXPECT_EQ(estado(), (Estado{false, false, false, false})) << c.situacao;
        // Cleared totals read "0,00" and "0,000": two decimals for the quantity and three for the
        // weight.
        EXPECT_EQ(totais(), qMakePair(QStringLiteral("0,00"), QStringLiteral("0,000")));
    }
    // A search without rows leaves every button off.
    TF_BloqueioProducao& s = abre();
    // No label has product 999, so the query opens empty and the buttons stay off.
    s.edtProduto->setValue(999);
    localiza();
    EXPECT_TRUE(s.Q_LoteEntrada->active());
    EXPECT_EQ(estado(), (Estado{false, false, false, false}));
}

TEST_P(BloqueioProducaoTest, SituationGroupsSearchAgainOnlyWithCompanyAndStockLocation)
{
    fx->etiqueta({.numero = QStringLiteral("LIVRE")});
    fx->bloqueia({fx->etiqueta({.numero = QStringLiteral("PRESA")})});
    fx->etiqueta({.numero = QStringLiteral("EXPEDIDA"), .expedido = 1});
    TF_BloqueioProducao& s = abre();
    // With company and stock location filled, clicking a situation item searches by itself, and
    // the wait covers that search.
    item(s.RdG_Situacao, 1)->click();
    EXPECT_TRUE(aguardaPesquisa(&s));
    EXPECT_EQ(numeros(), QStringList{QStringLiteral("PRESA")});
    item(s.RdG_Situacao, 2)->click();
    EXPECT_TRUE(aguardaPesquisa(&s));
    EXPECT_EQ(numeros(), (Nomes{"LIVRE", "PRESA"}.l));
    item(s.RdG_SituacaoEtiquetas, 1)->click();
    EXPECT_TRUE(aguardaPesquisa(&s));
    EXPECT_EQ(numeros(), (Nomes{"EXPEDIDA", "LIVRE", "PRESA"}.l));
    // Without a stock location the grid is only emptied, silently.
    s.edtAlmoxarifado->setValue(0);
    item(s.RdG_Situacao, 0)->click();
    EXPECT_TRUE(aguardaPesquisa(&s));
    EXPECT_FALSE(s.Q_LoteEntrada->active());
    EXPECT_TRUE(dialogs->record.isEmpty()) << dialogs->record.join(QLatin1Char('\n')).toStdString();
}

// ----- selection and totals -----------------------------------------------------------------------

namespace {
// One label consumed twice in deboning fills two rows with the same key; two more labels.
void tresEtiquetas(LabelFixture& fx)
{
    // K weighs 10.5 and is weighed twice in deboning, which gives two rows with the same key and a
    // label quantity of 2. M weighs 1234.25 and N weighs 2.
    const qint64 k = fx.etiqueta({.numero = QStringLiteral("K"), .producao = dia(2024, 3, 1), .peso = 10.5});
    fx.pesagemDesossa(k);
    fx.pesagemDesossa(k);
    fx.etiqueta({.numero = QStringLiteral("M"), .producao = dia(2024, 3, 2), .peso = 1234.25});
    fx.etiqueta({.numero = QStringLiteral("N"), .producao = dia(2024, 3, 3), .peso = 2});
}
} // namespace

TEST_P(BloqueioProducaoTest, TotalsCountALabelOnConsecutiveRowsOnce)
{
    tresEtiquetas(*fx);
    TF_BloqueioProducao& s = abre();
    item(s.RdG_SituacaoEtiquetas, 1)->setChecked(true);
    localiza();
    // K's two rows must be the first two in view, so marca(0) and marca(1) hit them.
    ASSERT_EQ(linhasVista(QStringLiteral("K")), (QList<int>{0, 1}));
    EXPECT_EQ(campo(QStringLiteral("K"), QStringLiteral("QUANTIDADE_ETIQUETA")).toInt(), 2);
    // One K row counts its label quantity 2 and its weight 10.5.
    marca(0);
    EXPECT_EQ(totais(), qMakePair(QStringLiteral("2,00"), QStringLiteral("10,500")));
    // The second K row follows the first with the same key, so the totals do not change.
    marca(1);
    EXPECT_EQ(totais(), qMakePair(QStringLiteral("2,00"), QStringLiteral("10,500")));
    // Adding M gives 2 + 1 = 3 and 10.5 + 1234.25 = 1244.75.
    marca(linhasVista(QStringLiteral("M")).first());
    EXPECT_EQ(totais(), qMakePair(QStringLiteral("3,00"), QStringLiteral("1.244,750")));
    // Unmarking both K rows leaves M alone: 1 and 1234.25.
    marca(0, false);
    marca(1, false);
    EXPECT_EQ(totais(), qMakePair(QStringLiteral("1,00"), QStringLiteral("1.234,250")));
    // A new search drops every mark.
    localiza();
    EXPECT_TRUE(marcadas().isEmpty());
    EXPECT_EQ(totais(), qMakePair(QStringLiteral("0,00"), QStringLiteral("0,000")));
}

TEST_P(BloqueioProducaoTest, SelectAllNoneAndInvertWithAndWithoutAGridFilter)
{
    tresEtiquetas(*fx);
    TF_BloqueioProducao& s = abre();
    item(s.RdG_SituacaoEtiquetas, 1)->setChecked(true);
    localiza();
    // Four rows: K twice, M and N.
    ASSERT_EQ(s.Q_LoteEntrada->recordCount(), 4);

    // Without a grid filter: every row; the quantity is the footer's row count.
    s.b_SelecionarTodos->click();
    // Select all counts the rows, 4, and sums every row's weight: 10.5 + 10.5 + 1234.25 + 2 =
    // 1257.25.
    EXPECT_EQ(marcadas().size(), 4);
    EXPECT_EQ(totais(), qMakePair(QStringLiteral("4,00"), QStringLiteral("1.257,250")));
    s.b_DesmarcarTodos->click();
    EXPECT_TRUE(marcadas().isEmpty());
    EXPECT_EQ(totais(), qMakePair(QStringLiteral("0,00"), QStringLiteral("0,000")));
    // Invert adds each newly marked row's own quantity, without the key rule.
    marca(linhasVista(QStringLiteral("N")).first());
    // With N marked, invert marks K, K and M. The quantities add 2 + 2 + 1 = 5 and the weights
    // 10.5 + 10.5 + 1234.25 = 1255.25.
    s.b_InverterSelecao->click();
    EXPECT_EQ(marcadas().size(), 3);
    EXPECT_EQ(totais(), qMakePair(QStringLiteral("5,00"), QStringLiteral("1.255,250")));
    s.b_DesmarcarTodos->click();

    // With a grid filter: only the rows it shows.
    s.cxGridLoteEntrada->setFilterActive(true);
    // The grid filter on the label number leaves only M in view, so select all marks one row: 1
    // and 1234.25.
    s.cxGridLoteEntrada->setFilterText(QStringLiteral("NUMERO_CAIXA"), QStringLiteral("M"));
    ASSERT_TRUE(s.cxGridLoteEntrada->isFiltered());
    s.b_SelecionarTodos->click();
    EXPECT_EQ(marcadas().size(), 1);
    EXPECT_EQ(totais(), qMakePair(QStringLiteral("1,00"), QStringLiteral("1.234,250")));
    s.b_DesmarcarTodos->click();
    EXPECT_TRUE(marcadas().isEmpty());
    EXPECT_EQ(totais(), qMakePair(QStringLiteral("0,00"), QStringLiteral("0,000")));
    // Invert under a filter counts the marked rows, not their label quantities.
    s.cxGridLoteEntrada->setFilterText(QStringLiteral("NUMERO_CAIXA"), QStringLiteral("K"));
    // Under the K filter, invert marks K's two rows. The quantity is the row count 2, not 2 + 2,
    // and the weight counts both rows: 21.
    s.b_InverterSelecao->click();
    EXPECT_EQ(marcadas().size(), 2);
    EXPECT_EQ(totais(), qMakePair(QStringLiteral("2,00"), QStringLiteral("21,000")));
    // Inverting again unmarks both, back to zero.
    s.b_InverterSelecao->click();
    EXPECT_TRUE(marcadas().isEmpty());
    EXPECT_EQ(totais(), qMakePair(QStringLiteral("0,00"), QStringLiteral("0,000")));
}

// Marking all or none works on the rows the search read, whatever the grid shows of them: the query is not
// opened again, so a label written since stays out. Without a grid filter every row takes the mark, also
// inside closed groups, and the screen ends as a new opening of the rows left it: on the first row, with
// its buttons, and the footer's totals; with a grid filter only the rows it shows change.
TEST_P(BloqueioProducaoTest, SelectAllAndNoneMarkTheRowsTheSearchRead)
{
    // P, weighing 3, is blocked, so it shows only under the every-situation item. It brings the
    // total weight to 1257.25 + 3 = 1260.25.
    tresEtiquetas(*fx);
    fx->bloqueia({fx->etiqueta({.numero = QStringLiteral("P"), .producao = dia(2024, 3, 4), .peso = 3})});
    TF_BloqueioProducao& s = abre();
    item(s.RdG_Situacao, 2)->setChecked(true);
    item(s.RdG_SituacaoEtiquetas, 1)->setChecked(true);
    localiza();
    // Five rows: K twice, M, N and P.
    ASSERT_EQ(s.Q_LoteEntrada->recordCount(), 5);
    const QStringList lidas = numeros();
    auto botoes = [&s] {
        return QList<bool>{s.B_ConsultaEtiqueta->isEnabled(), s.B_Bloquear->isEnabled(),
                           s.B_Desbloquear->isEnabled(), s.Spb_DetalhesBloqueio->isEnabled()};
    };
    // The buttons as the search left them on the first row. The comparison after each select shows
    // the screen went back there.
    const QList<bool> naPrimeira = botoes();
    int aberturas = 0;
    // Counts every reopening of the query. It must stay 0, showing that select and unselect work
    // on the rows already read.
    QObject::connect(s.Q_LoteEntrada, &platform::Query::opened, &s, [&aberturas] { ++aberturas; });
    // Written after the search, so it can appear only if the query is opened again.
    fx->etiqueta({.numero = QStringLiteral("NOVA"), .producao = dia(2024, 3, 5)});
    // The grid's view is used as a tree, to collapse groups and to check whether one opened.
    auto* arvore = static_cast<QTreeView*>(s.cxGridLoteEntrada->view());

    const struct
    {
        const char* nome;
        const char* agrupa; // a field to group by, all groups closed; null: flat
        const char* filtro; // a label number the grid filter shows; null: no filter
        QList<int> vistas;  // query rows that take the mark
        QPair<QString, QString> todas;
    } casos[] = {
        {"flat", nullptr, nullptr, {0, 1, 2, 3, 4}, {QStringLiteral("5,00"), QStringLiteral("1.260,250")}},
        {"closed groups",
         "NUMERO_CAIXA",
         nullptr,
         {0, 1, 2, 3, 4},
         {QStringLiteral("5,00"), QStringLiteral("1.260,250")}},
        {"grid filter", nullptr, "P", {}, {QStringLiteral("1,00"), QStringLiteral("3,000")}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // An empty field name turns grouping off, for the flat and filter cases.
        s.cxGridLoteEntrada->groupByField(c.agrupa ? QString::fromLatin1(c.agrupa) : QString());
        // Closes every group, so marks inside closed groups are tested.
        if (c.agrupa) arvore->collapseAll();
        s.cxGridLoteEntrada->setFilterActive(c.filtro != nullptr);
        if (c.filtro)
            s.cxGridLoteEntrada->setFilterText(QStringLiteral("NUMERO_CAIXA"), QString::fromLatin1(c.filtro));
        // Stops the case if the filter state is not the one wanted, since the expected rows below
        // depend on it.
        ASSERT_EQ(s.cxGridLoteEntrada->isFiltered(), c.filtro != nullptr);
        QList<int> esperadas = c.vistas;
        if (c.filtro) {
            // Under a filter, the expected marks are the query rows the view shows, sorted to
            // match marcadas.
            esperadas = s.cxGridLoteEntrada->rowsInViewOrder();
            std::sort(esperadas.begin(), esperadas.end());
            ASSERT_EQ(esperadas.size(), 1);
        }
        // The operator stands on the blocked label's row, whose buttons differ from the first row's.
        const int presa = [&] {
            // Finds P's query row. It must not be row 0, or standing on it would not differ from
            // the first row.
            for (int r = 0; r < s.Q_LoteEntrada->recordCount(); ++r)
                if (s.Q_LoteEntrada->value(r, s.Q_LoteEntrada->fieldIndex(QStringLiteral("NUMERO_CAIXA")))
                        .toString() == QStringLiteral("P"))
                    return r;
            return -1;
        }();
        ASSERT_GT(presa, 0);
        s.Q_LoteEntrada->moveTo(presa);
        // The current row's buttons must differ from the first row's, so a return to the first row
        // can be seen.
        ASSERT_NE(botoes(), naPrimeira);

        s.b_SelecionarTodos->click();
        // With no filter every row is marked, giving 5 and 1260.25. Under the P filter only P's
        // row is marked, giving 1 and 3.
        EXPECT_EQ(marcadas(), esperadas);
        EXPECT_EQ(totais(), c.todas);
        EXPECT_EQ(s.ContaSelecionados(), int(esperadas.size()));
        // The first row's group opens as the current row's group does; the others the operator closed stay
        // closed (M's group: neither the first row's nor the blocked label's).
        if (c.agrupa) {
            // Model row 1 is a group that is neither the first row's nor P's, and it must stay
            // collapsed.
            EXPECT_FALSE(arvore->isExpanded(arvore->model()->index(1, 0))) << "a closed group opened";
        }
        if (!c.filtro) {
            // Without a filter, the screen ends on row 0 with that row's buttons, though the
            // operator stood on P.
            EXPECT_EQ(s.Q_LoteEntrada->recNo(), 0);
            EXPECT_EQ(botoes(), naPrimeira);
        }
        // Pressed again, nothing changes.
        s.b_SelecionarTodos->click();
        EXPECT_EQ(marcadas(), esperadas);
        EXPECT_EQ(totais(), c.todas);

        // Back on P before unselecting, so the return to row 0 is checked again.
        s.Q_LoteEntrada->moveTo(presa);
        s.b_DesmarcarTodos->click();
        EXPECT_TRUE(marcadas().isEmpty());
        EXPECT_EQ(totais(), qMakePair(QStringLiteral("0,00"), QStringLiteral("0,000")));
        if (!c.filtro) {
            EXPECT_EQ(s.Q_LoteEntrada->recNo(), 0);
            EXPECT_EQ(botoes(), naPrimeira);
        }
        // Neither button reopened the query, and the rows are still the ones first read, without
        // NOVA.
        EXPECT_EQ(aberturas, 0);
        EXPECT_EQ(numeros(), lidas);
    }
    // A new search reads the label written meanwhile, every row unmarked.
    s.cxGridLoteEntrada->setFilterActive(false);
    // Marks first, so the new search's dropping of marks is seen. The reopened query holds six
    // rows, NOVA among them.
    s.b_SelecionarTodos->click();
    localiza();
    EXPECT_EQ(numeros().size(), 6);
    EXPECT_TRUE(marcadas().isEmpty());
    EXPECT_EQ(totais(), qMakePair(QStringLiteral("0,00"), QStringLiteral("0,000")));
}

TEST_P(BloqueioProducaoTest, ValidaSelecaoEtiquetasWarnsAndCancels)
{
    fx->etiqueta({.numero = QStringLiteral("F"), .producao = dia(2024, 3, 1)});
    fx->bloqueia({fx->etiqueta({.numero = QStringLiteral("B"), .producao = dia(2024, 3, 2)})});
    // BD is blocked with document DOC-1, B is blocked without a document, and F is free.
    fx->bloqueia({fx->etiqueta({.numero = QStringLiteral("BD"), .producao = dia(2024, 3, 3)})},
                 {.documento = QStringLiteral("DOC-1")});
    const QString misturadas = QStringLiteral("Não é permitido selecionar etiquetas Bloqueadas e "
                                              "Desbloqueadas ao mesmo tempo! Por favor, refaça a seleção!");
    const QString soLivres = QStringLiteral("Para utilizar o botão \"Bloquear\" é necessário selecionar "
                                            "registros desbloqueados! Por favor, refaça a seleção!");
    const QString soPresas = QStringLiteral("Para utilizar o botão \"Desbloquear\" é necessário selecionar "
                                            "registros bloqueados! Por favor, refaça a seleção!");
    const QString documentos =
        QStringLiteral("Para desbloquear etiquetas que possuem Número de Documento, utilize a aba Documentos "
                       "Bloqueados! Por favor, refaça a seleção!");
    // "B" asks to block and "D" to unblock. The mixed check comes first, so F with B gets the
    // mixed warning for either operation, and B with BD still gets the document warning. An empty
    // selection passes.
    const struct
    {
        Nomes marcadas;
        const char* operacao;
        QString aviso; // empty: accepted
    } casos[] = {
        {{"F", "B"}, "B", misturadas},
        {{"F", "B"}, "D", misturadas},
        {{"B"}, "B", soLivres},
        {{"F"}, "D", soPresas},
        {{"BD"}, "D", documentos},
        {{"B", "BD"}, "D", documentos},
        {{"F"}, "B", {}},
        {{"B"}, "D", {}},
        {{}, "B", {}},
    };
    // One search under every situation lists F, B and BD, and every case marks rows of it.
    TF_BloqueioProducao& s = abre();
    item(s.RdG_Situacao, 2)->setChecked(true);
    localiza();
    for (const auto& c : casos) {
        // Clears the previous case's marks, then marks this case's labels by their view rows.
        s.b_DesmarcarTodos->click();
        for (const QString& n : c.marcadas.l)
            marca(linhasVista(n).first());
        dialogs->record.clear();
        bool cancelou = false;
        // A refusal shows one warning and throws platform::SilentAbort, which the test takes as
        // the cancel. Acceptance returns normally with no message.
        try {
            s.ValidaSelecaoEtiquetas(QString::fromLatin1(c.operacao));
        } catch (const platform::SilentAbort&) {
            cancelou = true;
        }
        const std::string nome = c.marcadas.l.join(QLatin1Char(',')).toStdString() + " " + c.operacao;
        EXPECT_EQ(cancelou, !c.aviso.isEmpty()) << nome;
        EXPECT_EQ(dialogs->record, c.aviso.isEmpty() ? QStringList{} : QStringList{aviso(c.aviso)}) << nome;
        // A refusal leaves the marks as they were, so the operator can redo them.
        EXPECT_EQ(s.ContaSelecionados(), c.marcadas.l.size()) << nome;
    }
}

// ----- code fields --------------------------------------------------------------------------------

TEST_P(BloqueioProducaoTest, CodeFieldCaptionsAndMessages)
{
    fx->camara(3, QStringLiteral("RESFRIAMENTO"));
    fx->setor(1, QStringLiteral("QUALIDADE"));
    // Sector 2 and motive 2 are created with a trailing 0 and are refused below as inactive.
    // Motive 3 has type "D" and is refused as not a block motive.
    fx->setor(2, QStringLiteral("EXPEDICAO"), 0);
    fx->motivo(1, QStringLiteral("CONTAMINACAO"));
    fx->motivo(2, QStringLiteral("VENCIDO"), QStringLiteral("B"), 0);
    fx->motivo(3, QStringLiteral("LIBERADO"), QStringLiteral("D"));
    using T = TF_BloqueioProducao;
    struct Caso
    {
        std::function<QLineEdit*(T&)> campo;
        QString texto;
        std::function<QLabel*(T&)> legenda;
        QString esperada;
        QString aviso;                // empty: none
        bool focoFica = false;        // the exit is cancelled and the operator stays in the field
        std::optional<QString> resta; // what the field holds afterwards, when not the typed text
    };
    // Empty text gives the field's "all" caption. An unknown product empties its caption, while
    // stock location, line and production order fall back to "all". Each of these keeps the focus.
    // An unknown company also empties the field. Origin-trace and origin-lot values are not
    // checked and leave the caption empty.
    const Caso casos[] = {
        {[](T& s) { return s.edtProduto; }, QStringLiteral("500"), [](T& s) { return s.txtProduto; },
         QStringLiteral("CONTRAFILE")},
        {[](T& s) { return s.edtProduto; }, QStringLiteral("0"), [](T& s) { return s.txtProduto; },
         QStringLiteral("<Todos>")},
        {[](T& s) { return s.edtProduto; }, QStringLiteral("999"), [](T& s) { return s.txtProduto; },
         QString(), QStringLiteral("ATENÇÃO! Produto não localizada.Por favor verifique."), true},
        {[](T& s) { return s.edtCamara; }, QStringLiteral("3"), [](T& s) { return s.txtCamara; },
         QStringLiteral("RESFRIAMENTO - 3")},
        {[](T& s) { return s.edtCamara; }, QString(), [](T& s) { return s.txtCamara; },
         QStringLiteral("<Todas>")},
        {[](T& s) { return s.edtPallet; }, QString(), [](T& s) { return s.txtPallet; },
         QStringLiteral("<Todas>")},
        {[](T& s) { return s.edtOrdemVenda; }, QString(), [](T& s) { return s.txtOrdemVenda; },
         QStringLiteral("<Todas>")},
        {[](T& s) { return s.edtEndereco; }, QString(), [](T& s) { return s.txtEndereco; },
         QStringLiteral("<Todos>")},
        {[](T& s) { return s.edtDestino; }, QString(), [](T& s) { return s.txtDestino; },
         QStringLiteral("<Todos>")},
        {[](T& s) { return s.edtRecepcao; }, QString(), [](T& s) { return s.txtRecepcao; },
         QStringLiteral("<Todas>")},
        {[](T& s) { return s.edtBO; }, QString(), [](T& s) { return s.txtBO; }, QStringLiteral("<Todos>")},
        {[](T& s) { return s.edtOrdemRecebimento; }, QString(), [](T& s) { return s.txtOrdemRecebimento; },
         QStringLiteral("<Todos>")},
        {[](T& s) { return s.edtOrdemProducao; }, QString(), [](T& s) { return s.txtOrdemProducao; },
         QStringLiteral("<Todas>")},
        {[](T& s) { return s.edtEmpresa; }, QStringLiteral("0"), [](T& s) { return s.lblEmpresa; },
         QStringLiteral("<Todas>")},
        {[](T& s) { return s.edtEmpresa; }, QStringLiteral("99"), [](T& s) { return s.lblEmpresa; },
         QString(), QStringLiteral("Empresa não Encontrada!"), true, QString()},
        {[](T& s) { return s.edtEmpresa; }, QStringLiteral("1"), [](T& s) { return s.lblEmpresa; },
         QStringLiteral("FRIGORIFICO TESTE")},
        {[](T& s) { return s.edtAlmoxarifado; }, QStringLiteral("10"), [](T& s) { return s.lblAlmoxarifado; },
         QStringLiteral("ALMOXARIFADO 10")},
        {[](T& s) { return s.edtAlmoxarifado; }, QStringLiteral("99"), [](T& s) { return s.lblAlmoxarifado; },
         QStringLiteral("<Todos>"), QStringLiteral("Almoxarifado inválido ou não cadastrado no Sistema!"),
         true},
        {[](T& s) { return s.edtLinhaProd; }, QStringLiteral("7"), [](T& s) { return s.lblLinhaProd; },
         QStringLiteral("DESOSSA")},
        {[](T& s) { return s.edtLinhaProd; }, QStringLiteral("99"), [](T& s) { return s.lblLinhaProd; },
         QStringLiteral("<Todas>"),
         QStringLiteral("Linha de produção inválida ou não cadastrada no Sistema!"), true},
        {[](T& s) { return s.edtOrdemProducao; }, QStringLiteral("99"),
         [](T& s) { return s.txtOrdemProducao; }, QStringLiteral("<Todas>"),
         QStringLiteral("Ordem de produção inválida ou não cadastrada no Sistema!"), true},
        {[](T& s) { return s.edtRastreioOrigem; }, QStringLiteral("5"),
         [](T& s) { return s.txtRastreioOrigem; }, QString()},
        {[](T& s) { return s.edtRastreioOrigem; }, QString(), [](T& s) { return s.txtRastreioOrigem; },
         QStringLiteral("<Todos>")},
        {[](T& s) { return s.edtLoteOrigem; }, QStringLiteral("L1"), [](T& s) { return s.txtLoteOrigem; },
         QString()},
        {[](T& s) { return s.edtDocumento; }, QString(), [](T& s) { return s.txtDocumento; },
         QStringLiteral("<Todos>")},
    };
    // Both clicks run once before the cases, which include the extra and origin-trace fields.
    TF_BloqueioProducao& s = abre();
    s.lblMostrarMenosMaisClick();
    s.lblMostrarRastreioOrigemClick();
    for (const Caso& c : casos) {
        QLineEdit* campo = c.campo(s);
        dialogs->record.clear();
        // Each case leaves the field as an operator does, so the exit rule runs and any search it
        // starts finishes.
        digitaESai(campo, c.texto);
        const std::string nome = campo->objectName().toStdString() + " " + c.texto.toStdString();
        EXPECT_EQ(c.legenda(s)->text(), c.esperada) << nome;
        EXPECT_EQ(dialogs->record, c.aviso.isEmpty() ? QStringList{} : QStringList{aviso(c.aviso)}) << nome;
        // A focus still in the field is how a cancelled exit shows.
        EXPECT_EQ(s.focusWidget() == campo, c.focoFica) << nome;
        EXPECT_EQ(campo->text(), c.resta.value_or(c.texto)) << nome;
        // An empty code is accepted, which frees the field for the next case.
        if (c.focoFica) digitaESai(campo, QString()); // the operator gives up the code to get out
    }

    // The documents tab's sector and motive, refused with their descriptions.
    const struct
    {
        platform::NumericEdit* campo;
        QLabel* legenda;
        int codigo;
        QString esperada;
        QString aviso;
    } regras[] = {
        {s.edtSetorResponsavel, s.Lbl_SetorResponsavel, 1, QStringLiteral("QUALIDADE"), {}},
        {s.edtSetorResponsavel,
         s.Lbl_SetorResponsavel,
         2,
         {},
         QStringLiteral("Setor Responsável EXPEDICAO inativo no sistema.")},
        {s.edtSetorResponsavel,
         s.Lbl_SetorResponsavel,
         9,
         {},
         QStringLiteral("Setor Responsável inválido ou não cadastrado.")},
        {s.edtSetorResponsavel, s.Lbl_SetorResponsavel, 0, QStringLiteral("<Todos>"), {}},
        {s.edtMotivoBloqueio, s.Lbl_MotivoBloqueio, 1, QStringLiteral("CONTAMINACAO"), {}},
        {s.edtMotivoBloqueio,
         s.Lbl_MotivoBloqueio,
         2,
         {},
         QStringLiteral("Motivo Bloqueio VENCIDO inativo no sistema.")},
        {s.edtMotivoBloqueio,
         s.Lbl_MotivoBloqueio,
         3,
         {},
         QStringLiteral("Motivo Bloqueio LIBERADO não é do tipo de Bloqueio.")},
        {s.edtMotivoBloqueio,
         s.Lbl_MotivoBloqueio,
         9,
         {},
         QStringLiteral("Motivo Bloqueio inválido ou não cadastrado.")},
        {s.edtMotivoBloqueio, s.Lbl_MotivoBloqueio, 0, QStringLiteral("<Todos>"), {}},
    };
    // Opening the documents tab starts a search, which is waited for before the sector and motive
    // cases.
    s.PgC_ControleQualidade->setCurrentWidget(s.TbS_DocumentosBloqueados);
    EXPECT_TRUE(aguardaPesquisa(&s));
    for (const auto& r : regras) {
        dialogs->record.clear();
        digitaESai(r.campo, QString::number(r.codigo));
        EXPECT_EQ(r.legenda->text(), r.esperada) << r.codigo;
        EXPECT_EQ(dialogs->record, r.aviso.isEmpty() ? QStringList{} : QStringList{aviso(r.aviso)})
            << r.codigo;
        // Any warning here keeps the focus in the field.
        EXPECT_EQ(s.focusWidget() == r.campo, !r.aviso.isEmpty()) << r.codigo;
    }
}

TEST_P(BloqueioProducaoTest, LookupsFillTheFieldOrFailWithTheirMessage)
{
    // ALCATRA must sort first by description, so choosing the first row picks 600.
    fx->produto(600, QStringLiteral("ALCATRA"));
    TF_BloqueioProducao& s = abre(false);
    s.lblMostrarMenosMaisClick();

    // F3 in the product field: the list sorted by description, searched by description with "Contendo";
    // the first row chosen.
    QString coluna, operador;
    // Reads the dialog's column and operator combos while it is open, then confirms the current
    // row.
    naPesquisa([&] {
        coluna = F_PesquisaGlobal5->ComboBox1->currentText();
        operador = F_PesquisaGlobal5->ComboBox2->currentText();
        F_PesquisaGlobal5->B_OKClick();
    });
    // F3 goes to the focused field, so the focus is set first.
    s.edtProduto->setFocus();
    QTest::keyClick(s.edtProduto, Qt::Key_F3);
    EXPECT_EQ(coluna, QStringLiteral("Descrição"));
    EXPECT_EQ(operador, QStringLiteral("Contendo"));
    EXPECT_EQ(s.edtProduto->value(), 600);
    EXPECT_EQ(s.txtProduto->text(), QStringLiteral("ALCATRA"));
    // Cancelled: nothing changes.
    naPesquisa([] { F_PesquisaGlobal5->B_CancelaClick(); });
    // The button opens the same lookup. Cancelling leaves the code and the caption as they were.
    s.btnProduto->click();
    EXPECT_EQ(s.edtProduto->value(), 600);
    EXPECT_EQ(s.txtProduto->text(), QStringLiteral("ALCATRA"));
    // F3 in the origin trace field opens nothing.
    s.lblMostrarRastreioOrigemClick();
    bool abriu = false;
    // Records whether the dialog is visible at the first turn of the event loop. The processEvents
    // below lets the timer run when no modal loop opens.
    QTimer::singleShot(0, F_PesquisaGlobal5, [&] { abriu = F_PesquisaGlobal5->isVisible(); });
    QTest::keyClick(s.edtRastreioOrigem, Qt::Key_F3);
    QCoreApplication::processEvents();
    EXPECT_FALSE(abriu);

    // The address list with a room given offers that room's addresses only.
    fx->camara(3);
    fx->camara(4);
    // Two addresses in room 3 and one in room 4. With room 3 filled in, only 31 and 32 are
    // offered, in that order.
    fx->endereco(31, QStringLiteral("RUA A"), 3);
    fx->endereco(32, QStringLiteral("RUA B"), 3);
    fx->endereco(41, QStringLiteral("RUA C"), 4);
    QList<qint64> enderecos;
    // Collects the first column of every row of the dialog's query, then cancels.
    naPesquisa([&] {
        for (int r = 0; r < F_PesquisaGlobal5->Query->recordCount(); ++r)
            enderecos << F_PesquisaGlobal5->Query->value(r, 0).toLongLong();
        F_PesquisaGlobal5->B_CancelaClick();
    });
    s.edtCamara->setValue(3);
    s.btnEndereco->click();
    EXPECT_EQ(enderecos, (QList<qint64>{31, 32}));

    // The company list opens with "Iniciado" and offers "<Todas>" with code 0, first in code order.
    s.edtEmpresa->setValue(1);
    // Confirming the first row in code order picks "<Todas>" with code 0, replacing the company 1
    // set just before.
    naPesquisa([&] {
        operador = F_PesquisaGlobal5->ComboBox2->currentText();
        F_PesquisaGlobal5->B_OKClick();
    });
    s.btnEmpresa->click();
    EXPECT_EQ(operador, QStringLiteral("Iniciado"));
    EXPECT_EQ(s.edtEmpresa->value(), 0);
    EXPECT_EQ(s.lblEmpresa->text(), QStringLiteral("<Todas>"));
    // No stock-location list without a company.
    dialogs->record.clear();
    // The company is now 0, so the stock-location list refuses to open, warns, and moves the focus
    // to the company field.
    abriu = false;
    QTimer::singleShot(0, F_PesquisaGlobal5, [&] {
        abriu = F_PesquisaGlobal5->isVisible();
        if (abriu) F_PesquisaGlobal5->B_CancelaClick();
    });
    s.btnAlmoxarifado->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(abriu);
    EXPECT_EQ(
        dialogs->record,
        QStringList{aviso(QStringLiteral("A empresa deve ser informada para realizar esta pesquisa."))});
    EXPECT_EQ(s.focusWidget(), s.edtEmpresa);

    // A lookup that raises is reported under the field's name.
    dialogs->record.clear();
    // CASCADE also drops objects that depend on the table, which PostgreSQL would otherwise refuse
    // to do. The product lookup then fails inside the screen, and the failure is recorded as one
    // error naming the field.
    plant->sql(plant->backend() == Backend::PostgreSQL
                   ? QStringLiteral("DROP TABLE KELDA_VEN.PRODUTO CASCADE")
                   : QStringLiteral("DROP TABLE KELDA_VEN.PRODUTO"));
    s.edtProduto->setFocus();
    QTest::keyClick(s.edtProduto, Qt::Key_F3);
    EXPECT_EQ(dialogs->record, QStringList{QStringLiteral("error: Falha na pesquisa do Campo (Produto).")});
}

// F3 in the fields whose key clicks their button: a refused lookup shows the field's own warning and no
// failed-lookup error; a choice in an origin-trace list runs that field's own caption rule.
TEST_P(BloqueioProducaoTest, F3ClicksTheButtonAndAChoiceRunsTheOwnRule)
{
    TF_BloqueioProducao& s = abre(false);
    s.edtEmpresa->clear(); // the session's company came in at show
    bool abriu = false;
    // Armed before the F3 key so it would catch a dialog opening. None should open.
    QTimer::singleShot(0, F_PesquisaGlobal5, [&] {
        abriu = F_PesquisaGlobal5->isVisible();
        if (abriu) F_PesquisaGlobal5->B_CancelaClick();
    });
    s.edtAlmoxarifado->setFocus();
    // F3 in the stock-location field clicks its button, so the warning is the button's own and no
    // lookup error follows.
    QTest::keyClick(s.edtAlmoxarifado, Qt::Key_F3);
    QCoreApplication::processEvents();
    EXPECT_FALSE(abriu);
    EXPECT_EQ(
        dialogs->record,
        QStringList{aviso(QStringLiteral("A empresa deve ser informada para realizar esta pesquisa."))});
    EXPECT_EQ(s.focusWidget(), s.edtEmpresa);

    fx->rastreio(1, 900, QStringLiteral("NF1"), QStringLiteral("L1"), QStringLiteral("77"));
    s.lblMostrarRastreioOrigemClick();
    s.txtDocumento->setText(QStringLiteral("<Todos>"));
    dialogs->record.clear();
    naPesquisa([] { F_PesquisaGlobal5->B_OKClick(); });
    s.btnDocumento->click();
    EXPECT_EQ(s.edtDocumento->text(), QStringLiteral("NF1"));
    // A chosen document leaves the caption empty, as typed origin values do in the captions test.
    EXPECT_EQ(s.txtDocumento->text(), QString());
    EXPECT_EQ(dialogs->record, QStringList{});
}

// ----- label field, dates, clearing ---------------------------------------------------------------

TEST_P(BloqueioProducaoTest, LabelFieldFillsTheFiltersOrClearsThem)
{
    fx->almoxarifado(11, 1);
    fx->produto(600, QStringLiteral("ALCATRA"));
    // 4711 and 4712 carry product 600 and stock location 11. 4711X is shipped.
    fx->etiqueta({.numero = QStringLiteral("4711"), .produto = 600, .almoxarifado = 11});
    fx->etiqueta({.numero = QStringLiteral("4712"), .produto = 600, .almoxarifado = 11});
    fx->etiqueta({.numero = QStringLiteral("4711X"), .expedido = 1});
    TF_BloqueioProducao& s = abre(false);
    // Ticking the label box enables the label field. The date-boxes test shows how it clears the
    // date ranges.
    s.ckbEtiqueta->click();
    ASSERT_TRUE(s.edtEtiqueta->isEnabled());

    // Found: company, stock location and product follow the label, and the label is listed.
    digitaESai(s.edtEtiqueta, QStringLiteral("4711"));
    EXPECT_TRUE(dialogs->record.isEmpty()) << dialogs->record.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(s.edtEmpresa->value(), 1);
    EXPECT_EQ(s.edtAlmoxarifado->value(), 11);
    EXPECT_EQ(s.edtProduto->value(), 600);
    EXPECT_EQ(s.lblAlmoxarifado->text(), QStringLiteral("ALMOXARIFADO 11"));
    EXPECT_EQ(s.txtProduto->text(), QStringLiteral("ALCATRA"));
    EXPECT_EQ(numeros(), QStringList{QStringLiteral("4711")});
    // vExecutandoOnExit is back to false once the exit has run.
    EXPECT_FALSE(s.vExecutandoOnExit);
    // The search button with the label still typed lists it again.
    localiza();
    EXPECT_EQ(numeros(), QStringList{QStringLiteral("4711")});
    // Blanks around a typed (or pasted) number count neither for the exit rule nor for the search.
    digitaESai(s.edtEtiqueta, QStringLiteral("  4712 "));
    EXPECT_TRUE(dialogs->record.isEmpty()) << dialogs->record.join(QLatin1Char('\n')).toStdString();
    // After the exit the field holds the trimmed number.
    EXPECT_EQ(s.edtEtiqueta->text(), QStringLiteral("4712"));
    EXPECT_EQ(numeros(), QStringList{QStringLiteral("4712")});
    localiza();
    EXPECT_EQ(numeros(), QStringList{QStringLiteral("4712")});

    // Not found (a shipped label, a lower-case pallet code, a quote): the warning, and the filters it
    // fills are cleared.
    for (const QString& texto :
         {QStringLiteral("4711X"), QStringLiteral("p5"), QStringLiteral("4711'"), QStringLiteral("NADA")}) {
        // Refilled on every round, so the clearing below is seen for each text.
        s.edtEmpresa->setValue(1);
        s.edtAlmoxarifado->setValue(11);
        s.edtProduto->setValue(600);
        dialogs->record.clear();
        // Each text gets the same warning: a shipped label, a pallet code in lower case, a text
        // with a quote, and an unknown number. The field is emptied.
        digitaESai(s.edtEtiqueta, texto);
        EXPECT_EQ(dialogs->record, QStringList{aviso(kEtiquetaNaoLocalizada)}) << texto.toStdString();
        EXPECT_TRUE(s.edtEtiqueta->text().isEmpty());
        EXPECT_EQ(s.edtEmpresa->value(), 0);
        EXPECT_EQ(s.lblEmpresa->text(), QStringLiteral("<Todas>"));
        EXPECT_EQ(s.edtAlmoxarifado->value(), 0);
        EXPECT_EQ(s.lblAlmoxarifado->text(), QStringLiteral("<Todos>"));
        EXPECT_EQ(s.edtProduto->value(), 0);
        EXPECT_EQ(s.txtProduto->text(), QStringLiteral("<Todos>"));
    }
    // Refused lookups write nothing, so only the three labels created remain.
    EXPECT_EQ(contaEtiquetas(), 3);
}

TEST_P(BloqueioProducaoTest, PalletCodeListsThePalletAndKeepsTheGrid)
{
    fx->pallet(55);
    fx->etiqueta({.numero = QStringLiteral("PA1"), .pallet = 55});
    fx->etiqueta({.numero = QStringLiteral("PA2"), .pallet = 55});
    fx->etiqueta({.numero = QStringLiteral("OUTRA")});
    TF_BloqueioProducao& s = abre(false);
    // The label box must be ticked for the field to take text.
    s.ckbEtiqueta->click();

    // Leaving the field: the pallet's labels, then the pallet filter is reset.
    digitaESai(s.edtEtiqueta, QStringLiteral(" P55 "));
    // Blanks around the pallet code are dropped, as around label numbers.
    EXPECT_TRUE(dialogs->record.isEmpty()) << dialogs->record.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(numeros(), (Nomes{"PA1", "PA2"}.l));
    EXPECT_TRUE(s.edtEtiqueta->text().isEmpty());
    // After listing the pallet, the pallet filter goes back to 0 and its caption to "<Todas>".
    EXPECT_EQ(s.edtPallet->value(), 0);
    EXPECT_EQ(s.txtPallet->text(), QStringLiteral("<Todas>"));

    // The search button: the field is empty after the pallet road, so no empty label number is asked
    // for and the grid keeps rows.
    s.edtEtiqueta->setText(QStringLiteral("P55"));
    // The search with P55 typed again raises no message and keeps both pallet labels in the grid.
    localiza();
    EXPECT_TRUE(dialogs->record.isEmpty()) << dialogs->record.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(numeros().contains(QStringLiteral("PA1")));
    EXPECT_TRUE(numeros().contains(QStringLiteral("PA2")));
    EXPECT_EQ(s.edtPallet->value(), 0);
    EXPECT_FALSE(s.vExecutandoOnExit);
}

TEST_P(BloqueioProducaoTest, DateBoxesPrefillWithTheServerDateAndExcludeTheLabelField)
{
    // Shifts the server clock back ten days, in seconds: 10 × 86400 = 864000. The expected date is
    // computed the same way from today.
    plant->sql(
        QStringLiteral("INSERT INTO KELDA.PARAMETRO_PLANTA (NOME, VALOR) VALUES ('DESLOCAMENTO_RELOGIO', ?)"),
        {QString::number(-10 * 86400)});
    const QDate servidor = QDate::currentDate().addDays(-10);
    TF_BloqueioProducao& s = abre();

    // Ticking an empty production range fills both of its ends with the server date.
    s.ckbDataProducao->click();
    EXPECT_EQ(s.edtDataProducaoIni->date(), servidor);
    EXPECT_EQ(s.edtDataProducaoFim->date(), servidor);
    // Clicking the block-date label ticks its box and prefills its dates too.
    s.lblDataClick(s.lblDataBloqueio);
    EXPECT_TRUE(s.ckbDataBloqueio->isChecked());
    EXPECT_EQ(s.edtDataBloqueioIni->date(), servidor);
    EXPECT_EQ(s.edtDataBloqueioFim->date(), servidor);
    // The slaughter range is enabled but left empty.
    s.ckbDataAbate->click();
    EXPECT_TRUE(s.edtDataAbateIni->isEnabled());
    EXPECT_TRUE(s.edtDataAbateIni->isEmptyDate());
    EXPECT_TRUE(s.edtDataAbateFim->isEmptyDate());
    EXPECT_EQ(s.edtDataProducaoIni->date(), servidor); // a filled date is left alone

    // The label box unticks and empties the three ranges...
    s.ckbEtiqueta->click();
    // The block and production dates are emptied and disabled along with their boxes.
    for (QCheckBox* c : {s.ckbDataBloqueio, s.ckbDataProducao, s.ckbDataAbate})
        EXPECT_FALSE(c->isChecked()) << c->objectName().toStdString();
    for (platform::DateEdit* d :
         {s.edtDataBloqueioIni, s.edtDataBloqueioFim, s.edtDataProducaoIni, s.edtDataProducaoFim})
        EXPECT_TRUE(d->isEmptyDate() && !d->isEnabled()) << d->objectName().toStdString();
    // Text in the label field, so the untick below can be seen to empty it.
    s.edtEtiqueta->setText(QStringLiteral("4711"));
    // ...and a date range unticks and empties the label field.
    s.ckbDataAbate->click();
    // A date box also disables the label field.
    EXPECT_FALSE(s.ckbEtiqueta->isChecked());
    EXPECT_TRUE(s.edtEtiqueta->text().isEmpty());
    EXPECT_FALSE(s.edtEtiqueta->isEnabled());
}

TEST_P(BloqueioProducaoTest, LimparFiltrosKeepsTheCompanyAndTheOriginFields)
{
    fx->etiqueta({.numero = QStringLiteral("A")});
    TF_BloqueioProducao& s = abre();
    // Running the exit rules fills the company and product captions, which the clear must keep or
    // reset.
    s.edtEmpresaExit();
    s.edtProduto->setValue(500);
    s.edtExit(s.edtProduto);
    s.edtOrdemRecebimento->setValue(900);
    s.edtRastreioOrigem->setValue(2);
    s.edtDocumento->setText(QStringLiteral("NF2"));
    s.edtLoteOrigem->setText(QStringLiteral("L2"));
    s.edtSIFOrigem->setValue(88);
    s.edtRastreabilidade->setText(QStringLiteral("X"));
    s.RdG_Situacao->setItemIndex(2);
    s.ckbDataProducao->click();
    // Order 0 lets the origin values pass unchecked, so the search runs. 900 is set again
    // afterwards to show that the clear keeps it.
    s.edtOrdemRecebimento->setValue(0);
    localiza();
    s.edtOrdemRecebimento->setValue(900);
    ASSERT_TRUE(s.Q_LoteEntrada->active());

    // Keeps the company with its caption and every origin field. Resets stock location, product,
    // traceability, situation and date range, and closes the query, all without a message.
    s.B_LimparFiltro->click();
    EXPECT_EQ(s.edtEmpresa->value(), 1);
    EXPECT_EQ(s.lblEmpresa->text(), QStringLiteral("FRIGORIFICO TESTE"));
    EXPECT_EQ(s.edtOrdemRecebimento->value(), 900);
    EXPECT_EQ(s.edtRastreioOrigem->value(), 2);
    EXPECT_EQ(s.edtDocumento->text(), QStringLiteral("NF2"));
    EXPECT_EQ(s.edtLoteOrigem->text(), QStringLiteral("L2"));
    EXPECT_EQ(s.edtSIFOrigem->value(), 88);
    EXPECT_EQ(s.edtAlmoxarifado->value(), 0);
    EXPECT_EQ(s.lblAlmoxarifado->text(), QStringLiteral("<Todos>"));
    EXPECT_EQ(s.edtProduto->value(), 0);
    EXPECT_EQ(s.txtProduto->text(), QStringLiteral("<Todos>"));
    EXPECT_TRUE(s.edtRastreabilidade->text().isEmpty());
    EXPECT_EQ(s.RdG_Situacao->itemIndex(), 0);
    EXPECT_FALSE(s.ckbDataProducao->isChecked());
    EXPECT_FALSE(s.edtDataProducaoIni->isEnabled());
    EXPECT_FALSE(s.Q_LoteEntrada->active());
    EXPECT_TRUE(dialogs->record.isEmpty()) << dialogs->record.join(QLatin1Char('\n')).toStdString();
}

// Code fields take only numbers of their range: "inf", "nan", exponents and numbers too large for the
// column never reach the database, neither as typed nor as another number standing in for them.
TEST_P(BloqueioProducaoTest, CodeFieldsTakeOnlyNumbersOfTheirRange)
{
    fx->etiqueta({.numero = QStringLiteral("A")});
    using T = TF_BloqueioProducao;
    // The refusal quotes the text as entered and the int range, written with dots for thousands.
    const auto recusa = [](const QString& texto) {
        return aviso(QStringLiteral("Atenção! O valor \"%1\" não é um número aceito neste campo. Informe um "
                                    "número de -2.147.483.648 a 2.147.483.647.")
                         .arg(texto));
    };

    // Typed: the keys that make no number are not taken; a number past the field's range stops growing.
    const struct
    {
        // Keys sent one by one to the company field.
        const char* teclas;
        QString texto;
        bool busca; // a number left: the search runs with it, finds nothing and says nothing
    } digitados[] = {
        {"inf", QString(), false},
        {"nan", QString(), false},
        {"-inf", QStringLiteral("-"), false},
        {"1e5", QStringLiteral("15"), true},
        {"99999999999999999999", QStringLiteral("999999999"), true},
    };
    // Each key string runs on a freshly opened screen, with the company emptied and stock location
    // 10.
    for (const auto& d : digitados) {
        SCOPED_TRACE(d.teclas);
        T& s = abre(false);
        s.edtEmpresa->clear(); // the session's company came in at show
        s.edtAlmoxarifado->setValue(10);
        s.edtEmpresa->setFocus();
        QTest::keyClicks(s.edtEmpresa, QString::fromLatin1(d.teclas));
        // "1e5" keeps only its digits, 15. Twenty nines stop at nine digits. "inf" and "nan" leave
        // nothing, and "-inf" leaves only the minus sign.
        EXPECT_EQ(s.edtEmpresa->text(), d.texto);
        localiza();
        // Without a number the search stops with the company warning. With one it runs, finds no
        // label, and shows nothing.
        EXPECT_EQ(dialogs->record, d.busca ? QStringList() : QStringList{aviso(kEmpresa)});
        EXPECT_EQ(s.Q_LoteEntrada->active(), d.busca);
        EXPECT_TRUE(numeros().isEmpty());
    }

    // Put in by code, past the keys: reading the field refuses the text with its own message, before any
    // statement runs, in the search and in the fields' exit rules alike.
    const struct
    {
        const char* nome;
        std::function<platform::NumericEdit*(T&)> campo;
        QString texto;
    } colados[] = {
        {"company inf", [](T& s) { return s.edtEmpresa; }, QStringLiteral("inf")},
        {"company nan", [](T& s) { return s.edtEmpresa; }, QStringLiteral("nan")},
        {"company 20 digits", [](T& s) { return s.edtEmpresa; }, QStringLiteral("99999999999999999999")},
        {"company past int", [](T& s) { return s.edtEmpresa; }, QStringLiteral("2147483648")},
        {"stock location past int", [](T& s) { return s.edtAlmoxarifado; }, QStringLiteral("99999999999")},
        {"product exponent", [](T& s) { return s.edtProduto; }, QStringLiteral("1e3")},
        {"production order -inf", [](T& s) { return s.edtOrdemProducao; }, QStringLiteral("-inf")},
        {"pallet 20 digits", [](T& s) { return s.edtPallet; }, QStringLiteral("99999999999999999999")},
    };
    for (const auto& c : colados) {
        SCOPED_TRACE(c.nome);
        T& s = abre();
        platform::NumericEdit* campo = c.campo(s);
        // Focus first and events processed, so the later focus move fires the exit rule on the
        // pasted text.
        campo->setFocus();
        QCoreApplication::processEvents();
        dialogs->record.clear();
        campo->setText(c.texto);
        // The pallet field's message names a wider range than the int fields do.
        const QString pallet = recusa(c.texto).replace(QStringLiteral("-2.147.483.648 a 2.147.483.647"),
                                                       QStringLiteral("-9.007.199.254.740.991 a "
                                                                      "9.007.199.254.740.991"));
        const QString esperado = campo == s.edtPallet ? pallet : recusa(c.texto);
        // The search refuses with that message and leaves the query closed.
        localiza();
        EXPECT_EQ(dialogs->record, QStringList{esperado});
        EXPECT_FALSE(s.Q_LoteEntrada->active());

        dialogs->record.clear();
        // Leaving the field gives the same message again, and the focus comes back.
        s.ckbxListarSomenteProdSemLinha->setFocus();
        QCoreApplication::processEvents();
        EXPECT_EQ(dialogs->record, QStringList{esperado});
        EXPECT_EQ(s.focusWidget(), campo) << "a refused exit puts the focus back";
    }
}

TEST_P(BloqueioProducaoTest, HostileTextFindsNothingAndChangesNothing)
{
    fx->rastreio(2, 901, QStringLiteral("NF2"), QStringLiteral("L2"), QStringLiteral("88"));
    fx->etiqueta({.numero = QStringLiteral("A"), .recepcaoOrigem = 901, .rastreioOrigem = 2});
    fx->etiqueta({.numero = QStringLiteral("B")});
    // Row counts taken before, compared after every attempt and at the end.
    const qint64 etiquetas = contaEtiquetas();
    const qint64 rastreios =
        plant->scalar(QStringLiteral("SELECT COUNT(*) FROM KELDA_PCP.RECEPCAO_ITEM_RASTREADO")).toLongLong();
    using T = TF_BloqueioProducao;
    const struct
    {
        const char* nome;
        std::function<QLineEdit*(T&)> campo;
    } campos[] = {
        {"traceability", [](T& s) { return s.edtRastreabilidade; }},
        {"SIF", [](T& s) { return s.edtSIF; }},
        {"origin document", [](T& s) { return s.edtDocumento; }},
        {"origin lot", [](T& s) { return s.edtLoteOrigem; }},
        {"label number", [](T& s) { return s.edtEtiqueta; }},
    };
    // A quote, a percent sign, a double dash, and texts shaped as SQL clauses.
    const QString hostis[] = {QStringLiteral("'"), QStringLiteral("%"), QStringLiteral("--"),
                              QStringLiteral("A' OR '1'='1"),
                              QStringLiteral("'; DELETE FROM KELDA_PCP.LOTE_ENTRADA; --")};
    for (const auto& c : campos) {
        for (const QString& h : hostis) {
            // Orders 0 and 901 cover both the plain filter and the order-membership check of the
            // origin fields.
            for (int ordem : {0, 901}) {
                TF_BloqueioProducao& s = abre();
                // Ticks the label box so the label field takes text. The other fields take it
                // regardless.
                s.ckbEtiqueta->click();
                s.edtOrdemRecebimento->setValue(ordem);
                c.campo(s)->setText(h);
                localiza();
                const std::string nome =
                    std::string(c.nome) + " " + h.toStdString() + " order " + std::to_string(ordem);
                EXPECT_TRUE(numeros().isEmpty()) << nome;
                // Warnings are allowed here; errors are not.
                for (const QString& r : std::as_const(dialogs->record))
                    EXPECT_FALSE(r.startsWith(QStringLiteral("error"))) << nome << ": " << r.toStdString();
                EXPECT_EQ(contaEtiquetas(), etiquetas) << nome;
            }
        }
    }
    // The trace table is also left untouched.
    EXPECT_EQ(
        plant->scalar(QStringLiteral("SELECT COUNT(*) FROM KELDA_PCP.RECEPCAO_ITEM_RASTREADO")).toLongLong(),
        rastreios);
}

// ----- export and the screen's look ---------------------------------------------------------------

namespace {
// The header row and the number of data rows of a spreadsheet, read back by the system's Python.
QStringList leCabecalho(const QString& arquivo, int& linhas)
{
    // Python reads the workbook with openpyxl for .xlsx and with xlrd otherwise, leaving rows as
    // the sheet's rows. The appended code prints the data row count, rows minus the header, then
    // each header cell on its own line, empty for a blank cell.
    const QString programa = arquivo.endsWith(QStringLiteral(".xlsx"))
                                 ? QStringLiteral("import openpyxl,sys\n"
                                                  "ws=openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                                                  "rows=list(ws.iter_rows(values_only=True))\n")
                                 : QStringLiteral("import xlrd,sys\n"
                                                  "ws=xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)\n"
                                                  "rows=[ws.row_values(i) for i in range(ws.nrows)]\n");
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             programa + QStringLiteral("print(len(rows)-1)\n"
                                       "print('\\n'.join('' if v is None else str(v) for v in rows[0]))\n"),
             arquivo});
    // Waits at most 30 seconds.
    p.waitForFinished(30000);
    const QStringList saida = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
    // A non-zero exit, or output shorter than a count and one line, fails the test with Python's
    // error output. It then returns an empty header and leaves linhas unchanged.
    if (p.exitCode() != 0 || saida.size() < 2) {
        ADD_FAILURE() << QString::fromUtf8(p.readAllStandardError()).toStdString();
        return {};
    }
    linhas = saida.first().toInt();
    QStringList cabecalho = saida.mid(1);
    // print ends with a newline, so the split leaves an empty last item, which is dropped.
    if (!cabecalho.isEmpty() && cabecalho.last().isEmpty()) cabecalho.removeLast();
    return cabecalho;
}

QString nomePlanilha(const QString& arquivo)
{
    // Prints the first sheet's name, choosing the library the same way.
    const QString programa =
        arquivo.endsWith(QStringLiteral(".xlsx"))
            ? QStringLiteral("import openpyxl,sys\n"
                             "print(openpyxl.load_workbook(sys.argv[1]).sheetnames[0])\n")
            : QStringLiteral("import xlrd,sys\n"
                             "print(xlrd.open_workbook(sys.argv[1]).sheet_names()[0])\n");
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), programa, arquivo});
    p.waitForFinished(30000);
    // Trimmed to drop print's newline. The result is empty if Python printed nothing.
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}
} // namespace

TEST_P(BloqueioProducaoTest, ExportLeavesTheCheckColumnOut)
{
    fx->etiqueta({.numero = QStringLiteral("A")});
    fx->etiqueta({.numero = QStringLiteral("B")});
    TF_BloqueioProducao& s = abre();

    // Nothing to export: no dialog.
    s.Spb_ExportaExcel->click();
    // Export was clicked before any search, and is clicked again after a search with no rows.
    // Neither may open a dialog.
    localiza();
    s.edtProduto->setValue(999);
    localiza();
    s.Spb_ExportaExcel->click();
    EXPECT_TRUE(dialogs->record.isEmpty()) << dialogs->record.join(QLatin1Char('\n')).toStdString();

    s.edtProduto->setValue(0);
    localiza();
    // One mark, to check that the export keeps it.
    marca(0);
    QTemporaryDir pasta;
    for (const QString& nome : {QStringLiteral("etiquetas.xlsx"), QStringLiteral("etiquetas.xls")}) {
        const QString arquivo = pasta.filePath(nome);
        dialogs->record.clear();
        // The save dialog answers with this path, once per format.
        dialogs->saveAnswers = {arquivo};
        s.Spb_ExportaExcel->click();
        // The save dialog is the first record, and no error may follow it.
        ASSERT_FALSE(dialogs->record.isEmpty());
        EXPECT_TRUE(dialogs->record.first().startsWith(QStringLiteral("save: ")));
        EXPECT_FALSE(dialogs->record.join(QLatin1Char('\n')).contains(QStringLiteral("error:")))
            << dialogs->record.join(QLatin1Char('\n')).toStdString();
        int linhas = 0;
        const QStringList cabecalho = leCabecalho(arquivo, linhas);
        // Two data rows, A and B, under one header row.
        EXPECT_EQ(linhas, 2) << nome.toStdString();
        ASSERT_FALSE(cabecalho.isEmpty()) << nome.toStdString();
        EXPECT_EQ(cabecalho.first(), QStringLiteral("Código")) << nome.toStdString();
        // No blank header cell, so the check column is not exported as a headerless column either.
        EXPECT_FALSE(cabecalho.contains(QString())) << nome.toStdString();
        EXPECT_FALSE(cabecalho.contains(QStringLiteral("SELECIONADO"))) << nome.toStdString();
        EXPECT_TRUE(cabecalho.contains(QStringLiteral("Etiqueta"))) << nome.toStdString();
        EXPECT_EQ(nomePlanilha(arquivo), QStringLiteral("Etiquetas")) << "named after its tab";
        // The check column is visible again after the export.
        EXPECT_TRUE(s.cxGridLoteEntrada->isColumnVisible(QStringLiteral("SELECIONADO")))
            << nome.toStdString();
    }
    // A cancelled dialog also gives the column back.
    dialogs->record.clear();
    // Only one record, the save dialog. The column and the single mark stay.
    s.Spb_ExportaExcel->click();
    EXPECT_EQ(dialogs->record.size(), 1);
    EXPECT_TRUE(s.cxGridLoteEntrada->isColumnVisible(QStringLiteral("SELECIONADO")));
    EXPECT_EQ(marcadas().size(), 1);
}

TEST_P(BloqueioProducaoTest, LabelsTabScreenshot)
{
    if (GetParam() != Backend::SQLite) GTEST_SKIP() << "one picture is enough";
    fx->produto(600, QStringLiteral("ALCATRA"));
    fx->produto(700, QStringLiteral("PICANHA"));
    fx->pallet(55);
    fx->camara(3, QStringLiteral("ESTOCAGEM"));
    const qint64 setor = fx->setor(1, QStringLiteral("QUALIDADE"));
    const qint64 motivo = fx->motivo(1, QStringLiteral("TEMPERATURA"));
    QList<qint64> presas;
    const int produtos[] = {500, 600, 700};
    // Twenty labels, 24030001 to 24030020. Products cycle 500, 600, 700, and pallet 55 goes on i =
    // 0, 4, 8, 12 and 16. Production days run 10 to 14, and weights from 18.5 to 18.5 + 19 × 0.75
    // = 32.75.
    for (int i = 0; i < 20; ++i) {
        const qint64 id =
            fx->etiqueta({.numero = QStringLiteral("2403%1").arg(i + 1, 4, 10, QLatin1Char('0')),
                          .produto = produtos[i % 3],
                          .pallet = i % 4 == 0 ? QVariant(55) : QVariant(),
                          .camara = 3,
                          .producao = dia(2024, 3, 10 + i % 5),
                          .peso = 18.5 + i * 0.75});
        // i = 2, 7, 12 and 17: four labels blocked under one document, sector and motive.
        if (i % 5 == 2) presas << id;
    }
    fx->bloqueia(presas, {.documento = QStringLiteral("RNC-0042"), .setor = setor, .motivo = motivo});
    TF_BloqueioProducao& s = abre();
    // Running the exit rules fills the company and stock-location captions for the picture.
    s.edtEmpresaExit();
    s.edtAlmoxarifadoExit();
    s.RdG_Situacao->setItemIndex(2);
    localiza();
    // Every situation lists all twenty.
    ASSERT_EQ(s.Q_LoteEntrada->recordCount(), 20);
    // Four marks, so the footer totals show values.
    for (int linha : {0, 2, 3, 7})
        marca(linha);
    // Lets the grid and the footer repaint before the grab.
    QCoreApplication::processEvents();
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    // The picture goes to a temporary directory that is removed when pasta leaves scope.
    EXPECT_TRUE(s.grab().save(pasta.filePath(QStringLiteral("labels-tab.png"))));
}

// The parameter GetParam returns is one of the backends; the screenshot test compares it with
// SQLite, and the lookup test checks plant->backend() for PostgreSQL.
INSTANTIATE_ON_BOTH_BACKENDS(BloqueioProducaoTest);
