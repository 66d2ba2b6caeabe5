// The blocked-documents and returns tabs of the quality-control screen, driven as the operator drives
// them, on small plants built for each case.

#include <tests/support/AguardaPesquisa.h>
#include <tests/support/TelaQualidadeTest.h>

#include <data/U_Rotinas.h>
#include <platform/i18n/Formatting.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QLocale>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <map>
#include <ostream>

// Readable texts in failure messages.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Exercises the quality-control screen's blocked-documents and returns tabs through their own
// widgets. Each test builds rows in the plant with the helpers below (bloco, boletim, pedido,
// fecha), opens a tab with abre, sets filters, presses Localizar or leaves a field, then compares
// the query's rows, the recorded dialog texts, the focus and the button states. SetUp creates one
// sector and one motive that every bloco reuses, and turns on blocking by return, so blocks tied
// to a report show only on the returns tab. Both tabs share the company field, the search button
// and the dialog record, so tests that loop over the tabs call abre again for each one. The
// constants are the exact warning texts, compared after aviso adds its prefix.
const QString kEmpresa = QStringLiteral("Atenção! Informe o campo Empresa!");
const QString kDataInicial =
    QStringLiteral("ATENÇÃO! É necessário informar a Data Bloqueio Inicial. Por favor verifique.");
const QString kDataFinal =
    QStringLiteral("ATENÇÃO! É necessário informar a Data Bloqueio Final. Por favor verifique.");
const QString kDataOrdem = QStringLiteral(
    "ATENÇÃO! A Data Bloqueio Final deverá ser maior ou igual a Data Bloqueio Inicial. Por favor verifique.");

// Builds a QString from UTF-8 bytes, so literals with accents or odd characters compare equal to
// the texts the screen holds.
QString S(const char* texto)
{
    return QString::fromUtf8(texto);
}

// The same conversion for a list, keeping the given order. Order matters wherever results are
// compared without ordenados.
QStringList L(std::initializer_list<const char*> textos)
{
    QStringList l;
    for (const char* t : textos)
        l << QString::fromUtf8(t);
    return l;
}

// The dialog double records a warning as its text behind this prefix, so every expected message is
// wrapped here before it is compared with dialogs->record.
QString aviso(const QString& texto)
{
    return QStringLiteral("warning: ") + texto;
}

// Hour, minute and second default to zero, so dia(2024, 5, 10) is midnight at the start of 10 May,
// the first instant a range ending on the 9th must leave out.
QDateTime dia(int y, int m, int d, int h = 0, int min = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s));
}

// Holds the sector and motive ids created in SetUp and the labels of the last block. Its helpers
// wrap the steps an operator takes: open a tab, search, type and leave a field, use a lookup.
class DocumentosTest : public TelaQualidadeTest
{
protected:
    void SetUp() override
    {
        TelaQualidadeTest::SetUp();
        // Nothing more is set up once the base has marked the test skipped.
        if (IsSkipped()) return;
        // Blocking by return is on unless a test turns it off: return blocks then stay off the documents tab.
        fx->ativaBloqueioDevolucao(1, 1);
        // Codes 11 and 21 are what the documents tab reads back as CODIGO_SETOR and
        // CODIGO_MOTIVO_BLOQUEIO, and what SectorAndMotiveNarrowUnlessZero types into the filters.
        setor = fx->setor(11, QStringLiteral("EXPEDICAO"));
        motivo = fx->motivo(21, QStringLiteral("TEMPERATURA"));
    }

    // Shows the screen on the given tab, with company 1 when asked. The returns tab needs the plant's
    // switch for blocking by return, set before the screen reads it.
    TF_BloqueioProducao& abre(QWidget* TF_BloqueioProducao::*aba, bool comEmpresa = true)
    {
        mostraTela();
        // aba is a pointer to member, so one helper serves both tabs by naming the page to show.
        t->PgC_ControleQualidade->setCurrentWidget(t.get()->*aba);
        // Switching the page can start a search. Waiting for it here keeps its result from landing
        // after the test's own steps.
        EXPECT_TRUE(aguardaPesquisa(t.get()));
        // Company 1 is the one bloco uses by default. abreDevolucoes(false) leaves the field as it
        // is, for tests that only exercise the order and report rules.
        if (comEmpresa) t->edtEmpresa->setValue(1);
        // Drops any dialog raised while opening, so each check sees only the messages of its own
        // steps.
        dialogs->record.clear();
        return *t;
    }
    TF_BloqueioProducao& abreDocumentos(bool comEmpresa = true)
    {
        return abre(&TF_BloqueioProducao::TbS_DocumentosBloqueados, comEmpresa);
    }
    TF_BloqueioProducao& abreDevolucoes(bool comEmpresa = true)
    {
        return abre(&TF_BloqueioProducao::TbS_Devolucoes, comEmpresa);
    }
    void localiza()
    {
        // Also used for searches the screen refuses with a warning, so callers check
        // dialogs->record and q->active() to tell the two outcomes apart.
        t->B_Localizar->click();
        EXPECT_TRUE(aguardaPesquisa(t.get()));
    }

    // A block under the test sector and motive of labels with the given weights.
    qint64 bloco(const QString& documento, const QList<double>& pesos,
                 const QDateTime& data = dia(2024, 5, 10, 9), const QVariant& boletim = {}, int empresa = 1)
    {
        // Each weight makes one label through the fixture; the block then covers all of them, e.g.
        // {10.25, 4.5} gives two labels weighing 14.75 in total.
        QList<qint64> lotes;
        for (double p : pesos)
            lotes << fx->etiqueta({.peso = p});
        // Kept so a test can cancel or release particular labels of this block afterwards, e.g.
        // lotesDoBloco.at(1) is the label of the second weight.
        lotesDoBloco = lotes;
        // A boletim ties the block to an occurrence report, which is what the returns tab lists.
        // empresa defaults to 1, the company abre types.
        return fx->bloqueia(lotes, {.data = data,
                                    .documento = documento,
                                    .boletim = boletim,
                                    .setor = setor,
                                    .motivo = motivo,
                                    .empresa = empresa});
    }
    void fecha(qint64 bloqueio)
    {
        // Closing is done straight in SQL by giving the block a release date and user. The
        // documents tab leaves such blocks out, and on the returns tab they read as analysed.
        plant->sql(QStringLiteral("UPDATE KELDA_PCP.BLOQUEIO_LOTE_ENTRADA SET DATA_DESBLOQUEIO = ?, "
                                  "USUARIO_DESBLOQUEIO = 'QUALIDADE' "
                                  "WHERE ID_BLOQUEIO_LOTE_ENTRADA = ?"),
                   {dia(2024, 5, 20), bloqueio});
    }
    // An occurrence report of a physical return with its order and a return lot.
    void boletim(int id, const QVariant& pedido, const QString& operacao = QStringLiteral("I"),
                 int fisica = 1)
    {
        fx->boletim(id);
        plant->sql(
            QStringLiteral("UPDATE KELDA_VEN.BOLETIM_OCORRENCIA_DEV SET SEQUENCIAL_PEDIDO = ?, OPERACAO = ?, "
                           "GERA_RECEPCAO_FISICA = ? WHERE ID_BOLETIM_OCORRENCIA_DEV = ?"),
            {pedido, operacao, fisica, id});
        // The lot shares the report's id. A report without a return lot is left out of the report
        // lookup, as report 804 in OrderAndReportLookups shows.
        plant->sql(QStringLiteral("INSERT INTO KELDA_VEN.LOTE_DEVOLUCAO (ID_LOTE_DEVOLUCAO, "
                                  "ID_BOLETIM_OCORRENCIA_DEV, DATA) VALUES (?, ?, ?)"),
                   {id, id, dia(2024, 3, 11)});
    }
    void pedido(int id, const QDateTime& emissao)
    {
        // The count keeps a second pedido call from inserting customer 1 again, so several orders
        // can share that customer.
        if (plant->scalar(QStringLiteral("SELECT COUNT(*) FROM KELDA_FIN.CLIENTE WHERE CODIGO_CLIENTE = 1"))
                .toInt() == 0)
            plant->sql(QStringLiteral(
                "INSERT INTO KELDA_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL) VALUES (1, 'CLIENTE TESTE')"));
        // Every order belongs to company 1 and customer 1. Only the number and the emission date
        // vary, and that date is what the order caption shows as Data Emissão.
        plant->sql(QStringLiteral("INSERT INTO KELDA_VEN.PEDIDO (SEQUENCIAL_PEDIDO, CODIGO_EMPRESA, "
                                  "CODIGO_CLIENTE, DATA_EMISSAO) "
                                  "VALUES (?, 1, 1, ?)"),
                   {id, emissao});
    }

    // A column of every row of a query, in the query's order.
    static QStringList coluna(const platform::Query& q, const QString& campo)
    {
        QStringList l;
        // An inactive query, closed by a refusal or a filter box, gives an empty list rather than
        // an error.
        if (!q.active()) return l;
        // The index is looked up once and the rows are read by position, so the list keeps the
        // query's own order, which several tests check.
        const int c = q.fieldIndex(campo);
        for (int r = 0; r < q.recordCount(); ++r)
            l << q.value(r, c).toString();
        return l;
    }
    static QStringList ordenados(QStringList l)
    {
        l.sort();
        return l;
    }
    // The row of the query whose document is `documento`, as field name -> value.
    static std::map<QString, QVariant> linha(const platform::Query& q, const QString& documento)
    {
        // Field names are upper-cased so lookups by name do not depend on how the backend cases
        // them. If two rows share the document, the later row's values overwrite the earlier ones.
        std::map<QString, QVariant> m;
        const int c = q.fieldIndex(QStringLiteral("NUMERO_DOCUMENTO"));
        for (int r = 0; r < q.recordCount(); ++r)
            if (q.value(r, c).toString() == documento)
                for (int f = 0; f < q.fieldCount(); ++f)
                    m[q.fieldName(f).toUpper()] = q.value(r, f);
        // Reported as a failure, not thrown. An empty map then makes the caller's .at() throw
        // std::out_of_range, which stops that test.
        if (m.empty()) ADD_FAILURE() << "no row for document " << documento.toStdString();
        return m;
    }
    QStringList documentos() const
    {
        return coluna(*t->Qr_Bloqueio_Lote_Entrada, QStringLiteral("NUMERO_DOCUMENTO"));
    }
    QStringList devolucoes() const
    {
        return coluna(*t->Qr_Bloqueio_Devolucao, QStringLiteral("NUMERO_DOCUMENTO"));
    }

    // Ticks the document filter of the tab and chooses the operator and the text.
    static void filtraDocumento(QCheckBox* caixa, QComboBox* operador, QLineEdit* edit, const QString& op,
                                const QString& texto)
    {
        // Clicks only when unticked. A click on a ticked box would untick it, which empties the
        // text and the operator and closes the query.
        if (!caixa->isChecked()) caixa->click();
        // The operator is chosen by its visible text, e.g. Contendo or =. The box must be ticked
        // first, because unticked it empties and disables the combo.
        operador->setCurrentText(op);
        edit->setText(texto);
    }

    // Types into a field and leaves it for a neutral control, as the operator does; a cancelled exit
    // puts the focus back into the field.
    void digitaESai(QLineEdit* edit, const QString& texto, QWidget* destino)
    {
        // Focus must start in the field, so that moving it away gives the exit the screen reacts
        // to. processEvents delivers that exit before the wait below.
        edit->setFocus();
        edit->setText(texto);
        destino->setFocus();
        QCoreApplication::processEvents();
        // Leaving a document field with text searches.
        EXPECT_TRUE(aguardaPesquisa(t.get()));
    }

    // Runs `passo` inside the lookup dialog's modal loop once it opens.
    void naPesquisa(const std::function<void()>& passo)
    {
        // singleShot(0) runs passo on the next pass of the event loop, which happens inside the
        // dialog's modal loop once the click or F3 has opened it. The dialog is the context
        // object, so the call is dropped if the dialog is destroyed first.
        QTimer::singleShot(0, F_PesquisaGlobal5, [passo] {
            passo();
            // Cancels only if passo left the dialog open, so the modal loop returns and the test
            // goes on. A passo that chose a row with B_OKClick needs no cancel when that has
            // closed it.
            if (F_PesquisaGlobal5->isVisible()) F_PesquisaGlobal5->B_CancelaClick();
        });
    }

    qint64 linhas(const char* tabela)
    {
        // The table name is appended as it is, so only fixed names from the tests are passed here.
        return plant->scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(tabela))
            .toLongLong();
    }

    // Row ids from SetUp, not the codes 11 and 21; bloco hands them to the fixture.
    qint64 setor = 0;
    qint64 motivo = 0;
    // Labels of the most recent bloco call only; each call replaces the list.
    QList<qint64> lotesDoBloco;
};

using E = LabelFixture::Etiqueta;

} // namespace

// ----- both tabs -----------------------------------------------------------------------------------

TEST_P(DocumentosTest, CompanyZeroWarnsAndEmptiesAGridThatWasFilled)
{
    // One documents block and one return block on report 800, so each tab has exactly one row to
    // clear.
    boletim(800, {});
    bloco(QStringLiteral("DOC"), {10});
    bloco(QStringLiteral("DEV"), {10}, dia(2024, 5, 10, 9), 800);
    struct Caso
    {
        const char* aba;
        bool devolucao;
    };
    // The same steps run on each tab, with the query and grid picked per case.
    for (const Caso& c : {Caso{"documents", false}, Caso{"returns", true}}) {
        TF_BloqueioProducao& s = c.devolucao ? abreDevolucoes() : abreDocumentos();
        platform::Query* q = c.devolucao ? s.Qr_Bloqueio_Devolucao : s.Qr_Bloqueio_Lote_Entrada;
        platform::ResultGrid* grade = c.devolucao ? s.Grid_Devolucao : s.Grid_DocumentosBloqueados;
        localiza();
        ASSERT_EQ(q->recordCount(), 1) << c.aba;
        ASSERT_EQ(grade->view()->model()->rowCount(), 1) << c.aba;

        // Company 0 counts as not informed. The search is refused, the query is closed and the
        // grid is emptied rather than keeping the last result on screen.
        s.edtEmpresa->setValue(0);
        localiza();
        EXPECT_EQ(dialogs->record, QStringList{aviso(kEmpresa)}) << c.aba;
        EXPECT_FALSE(q->active()) << c.aba;
        EXPECT_EQ(grade->view()->model()->rowCount(), 0) << c.aba;
        // Focus goes to the company field so the operator can type it straight away.
        EXPECT_EQ(QApplication::focusWidget(), s.edtEmpresa) << c.aba;
        EXPECT_FALSE(s.B_Desbloquear->isEnabled()) << c.aba;
    }
}

TEST_P(DocumentosTest, DateRangeChecksStopWithTheirMessageAndFocus)
{
    struct Aba
    {
        const char* nome;
        bool devolucao;
        // Pointers to members let one loop reach each tab's own date box and edits.
        QCheckBox* TF_BloqueioProducao::*caixa;
        platform::DateEdit* TF_BloqueioProducao::*ini;
        platform::DateEdit* TF_BloqueioProducao::*fim;
    };
    struct Caso
    {
        const char* nome;
        QDate ini, fim;
        QString mensagem;
        bool focoNoInicio;
    };
    // Focus goes to the field at fault: the start when it is empty, otherwise the end, also for a
    // reversed range such as 11 to 10 May.
    const Caso casos[] = {
        {"no start", {}, QDate(2024, 5, 10), kDataInicial, true},
        {"no end", QDate(2024, 5, 10), {}, kDataFinal, false},
        {"reversed", QDate(2024, 5, 11), QDate(2024, 5, 10), kDataOrdem, false},
    };
    for (const Aba& a :
         {Aba{"documents", false, &TF_BloqueioProducao::CkB_DataBloqueio,
              &TF_BloqueioProducao::Edt_DataBloqueioInicio, &TF_BloqueioProducao::Edt_DataBloqueioFinal},
          Aba{"returns", true, &TF_BloqueioProducao::CkB_Periodo, &TF_BloqueioProducao::Edt_PeriodoInicio,
              &TF_BloqueioProducao::Edt_PeriodoFinal}}) {
        TF_BloqueioProducao& s = a.devolucao ? abreDevolucoes() : abreDocumentos();
        QCheckBox* caixa = s.*a.caixa;
        platform::DateEdit* ini = s.*a.ini;
        platform::DateEdit* fim = s.*a.fim;
        platform::Query* q = a.devolucao ? s.Qr_Bloqueio_Devolucao : s.Qr_Bloqueio_Lote_Entrada;

        // Ticking fills both dates with the server's day and moves to the start; unticking empties them.
        ini->setEnabled(true);
        ini->setDate(QDate(2001, 1, 1));
        ini->setEnabled(false);
        caixa->click();
        // Compared with the server's day, since that is the day the tick puts into both edits.
        const QDate hoje = DataHoraServidor().date();
        EXPECT_EQ(ini->date(), hoje) << a.nome;
        EXPECT_EQ(fim->date(), hoje) << a.nome;
        EXPECT_TRUE(ini->isEnabled() && fim->isEnabled()) << a.nome;
        EXPECT_EQ(QApplication::focusWidget(), ini) << a.nome;
        localiza();
        EXPECT_TRUE(q->active()) << a.nome;
        // Unticking closes an open query, so rows found under the old filter do not stay on
        // screen.
        caixa->click();
        EXPECT_FALSE(q->active()) << a.nome << ": the box closes the query";
        EXPECT_TRUE(ini->isEmptyDate() && fim->isEmptyDate()) << a.nome;
        EXPECT_FALSE(ini->isEnabled() || fim->isEnabled()) << a.nome;
        // Ticked again so the cases below run with the dates in use.
        caixa->click();

        for (const Caso& c : casos) {
            ini->clearDate();
            fim->clearDate();
            if (c.ini.isValid()) ini->setDate(c.ini);
            if (c.fim.isValid()) fim->setDate(c.fim);
            // Focus is parked on the company field, so the focus check shows that the screen moved
            // it.
            s.edtEmpresa->setFocus();
            dialogs->record.clear();
            localiza();
            EXPECT_EQ(dialogs->record, QStringList{aviso(c.mensagem)}) << a.nome << ": " << c.nome;
            EXPECT_FALSE(q->active()) << a.nome << ": " << c.nome;
            EXPECT_EQ(QApplication::focusWidget(), c.focoNoInicio ? static_cast<QWidget*>(ini) : fim)
                << a.nome << ": " << c.nome;
        }
    }
}

TEST_P(DocumentosTest, EndDateCountsUpToTheLastSecondOfItsDay)
{
    boletim(800, {});
    // Five block times around 10 May: the last second of the 9th, midnight, 23:59 and 23:59:59 of
    // the 10th, and midnight of the 11th. A range of 10 to 10 must take the middle three, so the
    // end bound reaches 23:59:59 and stops before the 11th.
    const QDateTime datas[] = {dia(2024, 5, 9, 23, 59, 59), dia(2024, 5, 10), dia(2024, 5, 10, 23, 59),
                               dia(2024, 5, 10, 23, 59, 59), dia(2024, 5, 11)};
    for (const QDateTime& d : datas) {
        // Each time gets a production block (D) and a return block (R). The document carries day
        // and time, so the expected lists are built from the same times.
        bloco(QStringLiteral("D ") + d.toString(QStringLiteral("dd HH:mm:ss")), {1}, d);
        bloco(QStringLiteral("R ") + d.toString(QStringLiteral("dd HH:mm:ss")), {1}, d, 800);
    }
    const QStringList dentro{QStringLiteral("10 00:00:00"), QStringLiteral("10 23:59:00"),
                             QStringLiteral("10 23:59:59")};
    auto com = [&](const QString& prefixo) {
        QStringList l;
        for (const QString& d : dentro)
            l << prefixo + d;
        return l;
    };

    TF_BloqueioProducao& s = abreDocumentos();
    s.CkB_DataBloqueio->click();
    s.Edt_DataBloqueioInicio->setDate(QDate(2024, 5, 10));
    s.Edt_DataBloqueioFinal->setDate(QDate(2024, 5, 10));
    localiza();
    EXPECT_EQ(dialogs->record, QStringList{});
    // Expected in insertion order, which is also block-date order.
    EXPECT_EQ(documentos(), com(QStringLiteral("D "))) << "ordered by block date";

    abreDevolucoes();
    // Index 2 is the situation that lists pending and analysed blocks alike.
    t->RdG_SituacaoDevolucao->setItemIndex(2);
    t->CkB_Periodo->click();
    t->Edt_PeriodoInicio->setDate(QDate(2024, 5, 10));
    t->Edt_PeriodoFinal->setDate(QDate(2024, 5, 10));
    localiza();
    EXPECT_EQ(devolucoes(), com(QStringLiteral("R ")));
}

TEST_P(DocumentosTest, DocumentOperatorsOnBothTabs)
{
    boletim(800, {});
    // Texts chosen so that each operator gives a different subset: 123 alone, at the start, at the
    // end, in the middle, split by dashes, or cut short.
    const QStringList docs{QStringLiteral("123"),   QStringLiteral("123-A"), QStringLiteral("A-123"),
                           QStringLiteral("X123Y"), QStringLiteral("1-2-3"), QStringLiteral("12")};
    for (const QString& d : docs) {
        bloco(d, {1});
        bloco(d, {1}, dia(2024, 5, 10, 9), 800);
    }
    struct Caso
    {
        QString operador;
        QString texto;
        QStringList esperados;
    };
    // Contendo matches anywhere, Iniciado at the start, Finalizado at the end and = the whole
    // text. With 123: four, two, two and one documents; 1-2-3 and 12 never match.
    const Caso casos[] = {
        {QStringLiteral("Contendo"), QStringLiteral("123"), L({"123", "123-A", "A-123", "X123Y"})},
        {QStringLiteral("Iniciado"), QStringLiteral("123"), L({"123", "123-A"})},
        {QStringLiteral("Finalizado"), QStringLiteral("123"), L({"123", "A-123"})},
        {QStringLiteral("="), QStringLiteral("123"), L({"123"})},
        {QStringLiteral("="), QStringLiteral(" 123"), {}},        // the text goes as typed
        {QStringLiteral("Contendo"), QStringLiteral("x123"), {}}, // case counts
    };
    // Each tab repeats the cases; on the returns tab the situation is set to all first so every
    // block shows.
    for (bool devolucao : {false, true}) {
        TF_BloqueioProducao& s = devolucao ? abreDevolucoes() : abreDocumentos();
        if (devolucao) s.RdG_SituacaoDevolucao->setItemIndex(2);
        QCheckBox* caixa = devolucao ? s.CkB_DocumentoDevolucao : s.CkB_Documentos;
        QComboBox* operador = devolucao ? s.ComboOperadorDevolucao : s.ComboOperador;
        QLineEdit* edit = devolucao ? s.Edt_DocumentoDevolucao : s.Edt_Documento;
        localiza();
        // Both sides are sorted because these blocks share one date, so their order is not what is
        // checked here.
        EXPECT_EQ(ordenados(devolucao ? devolucoes() : documentos()), ordenados(docs))
            << "unticked: every document";
        for (const Caso& c : casos) {
            filtraDocumento(caixa, operador, edit, c.operador, c.texto);
            localiza();
            EXPECT_EQ(ordenados(devolucao ? devolucoes() : documentos()), ordenados(c.esperados))
                << (devolucao ? "returns " : "documents ") << c.operador.toStdString() << " '"
                << c.texto.toStdString() << "'";
        }
        EXPECT_EQ(dialogs->record, QStringList{});
        // Unticking empties the text and the operator and searches everything again.
        caixa->click();
        EXPECT_TRUE(edit->text().isEmpty());
        EXPECT_EQ(operador->currentText(), QString());
        EXPECT_FALSE(edit->isEnabled() || operador->isEnabled());
        localiza();
        EXPECT_EQ((devolucao ? devolucoes() : documentos()).size(), docs.size());
        // Ticking again restores Contendo as the default operator and enables the text and the
        // combo.
        caixa->click();
        EXPECT_EQ(operador->currentText(), QStringLiteral("Contendo"));
        EXPECT_TRUE(edit->isEnabled() && operador->isEnabled());
    }
}

TEST_P(DocumentosTest, EmptyDocumentWarnsWithTheOperatorInQuotes)
{
    bloco(QStringLiteral("123"), {1});
    for (bool devolucao : {false, true}) {
        TF_BloqueioProducao& s = devolucao ? abreDevolucoes() : abreDocumentos();
        QCheckBox* caixa = devolucao ? s.CkB_DocumentoDevolucao : s.CkB_Documentos;
        QComboBox* operador = devolucao ? s.ComboOperadorDevolucao : s.ComboOperador;
        QLineEdit* edit = devolucao ? s.Edt_DocumentoDevolucao : s.Edt_Documento;
        platform::Query* q = devolucao ? s.Qr_Bloqueio_Devolucao : s.Qr_Bloqueio_Lote_Entrada;
        // Every operator with an empty text and with blanks only. Both count as no document and
        // give the same warning, naming the operator in quotes.
        for (const QString& op : {QStringLiteral("Contendo"), QStringLiteral("Iniciado"),
                                  QStringLiteral("Finalizado"), QStringLiteral("=")}) {
            for (const QString& texto : {QString(), QStringLiteral("   ")}) {
                filtraDocumento(caixa, operador, edit, op, texto);
                dialogs->record.clear();
                localiza();
                EXPECT_EQ(
                    dialogs->record,
                    QStringList{aviso(QStringLiteral("Atenção! Favor informar o documento para a opção \"") +
                                      op + QStringLiteral("\"."))})
                    << op.toStdString();
                // A refused search leaves the query closed.
                EXPECT_FALSE(q->active());
            }
        }
    }
}

TEST_P(DocumentosTest, LeavingADocumentFieldWithTextSearches)
{
    boletim(800, {});
    bloco(QStringLiteral("NF-9"), {1});
    bloco(QStringLiteral("NF-8"), {1});
    // NF-9 is on both tabs and NF-8 only on the documents tab, so text 9 under the default
    // Contendo finds just NF-9 on each.
    bloco(QStringLiteral("NF-9"), {1}, dia(2024, 5, 10, 9), 800);
    for (bool devolucao : {false, true}) {
        TF_BloqueioProducao& s = devolucao ? abreDevolucoes() : abreDocumentos();
        QCheckBox* caixa = devolucao ? s.CkB_DocumentoDevolucao : s.CkB_Documentos;
        QLineEdit* edit = devolucao ? s.Edt_DocumentoDevolucao : s.Edt_Documento;
        platform::Query* q = devolucao ? s.Qr_Bloqueio_Devolucao : s.Qr_Bloqueio_Lote_Entrada;
        // The tick sets Contendo, the operator the match below relies on, and closes the query.
        caixa->click();
        // Leaving with blanks neither searches nor warns, so the query stays closed.
        digitaESai(edit, QStringLiteral("   "), caixa);
        EXPECT_FALSE(q->active()) << "blank text: no search";
        digitaESai(edit, QStringLiteral("9"), caixa);
        EXPECT_TRUE(q->active());
        EXPECT_EQ(coluna(*q, QStringLiteral("NUMERO_DOCUMENTO")), QStringList{QStringLiteral("NF-9")});
        EXPECT_EQ(dialogs->record, QStringList{});
    }
}

TEST_P(DocumentosTest, HostileDocumentTextIsMatchedLiterally)
{
    // A document text that reads as an SQL statement. It is stored as a document and must only
    // ever be compared as text.
    const QString comando = QStringLiteral("X'; DELETE FROM KELDA_PCP.BLOQUEIO_LOTE_ENTRADA; --");
    // Documents with a quote, percent, underscore, dashes and backslash, plus near misses (AXB,
    // AB, 500 KG) that a wildcard or escape reading of the typed text would also match.
    const QStringList docs{QStringLiteral("O'BRIEN"), QStringLiteral("50% OFF"),
                           QStringLiteral("500 KG"),  QStringLiteral("A--B"),
                           QStringLiteral("A_B"),     QStringLiteral("AXB"),
                           QStringLiteral("A\\B"),    QStringLiteral("AB"),
                           QStringLiteral("DOC\\"),   comando};
    for (const QString& d : docs)
        bloco(d, {1});
    // Row counts taken before the searches. They must be unchanged afterwards, showing that no
    // typed text ran as a statement.
    const qint64 blocos = linhas("KELDA_PCP.BLOQUEIO_LOTE_ENTRADA");
    const qint64 historico = linhas("KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA");
    struct Caso
    {
        QString operador;
        QString texto;
        QStringList esperados;
    };
    // Iniciado and = with % find nothing, since no document starts with or equals the percent
    // sign. Contendo with a backslash finds both documents that hold one.
    const Caso casos[] = {
        {QStringLiteral("Contendo"), QStringLiteral("'"), {S("O'BRIEN"), comando}},
        {QStringLiteral("="), QStringLiteral("O'BRIEN"), L({"O'BRIEN"})},
        {QStringLiteral("Contendo"), QStringLiteral("--"), {S("A--B"), comando}},
        // The typed text is matched literally: %, _ and the backslash are no wildcards or escapes, on both
        // databases.
        {QStringLiteral("Contendo"), QStringLiteral("50%"), L({"50% OFF"})},
        {QStringLiteral("Contendo"), QStringLiteral("A_B"), L({"A_B"})},
        {QStringLiteral("="), QStringLiteral("A_B"), L({"A_B"})},
        {QStringLiteral("Iniciado"), QStringLiteral("%"), {}},
        {QStringLiteral("="), QStringLiteral("%"), {}},
        {QStringLiteral("Contendo"), QStringLiteral("A\\B"), L({"A\\B"})},
        {QStringLiteral("Finalizado"), QStringLiteral("DOC\\"), L({"DOC\\"})},
        {QStringLiteral("Contendo"), QStringLiteral("\\"), L({"A\\B", "DOC\\"})},
        {QStringLiteral("="), comando, {comando}},
        {QStringLiteral("Contendo"), QStringLiteral("' OR '1'='1"), {}},
        {QStringLiteral("Contendo"),
         QStringLiteral("'); DROP TABLE KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA; --"),
         {}},
    };
    // Only the documents tab; every case reuses the ticked box and replaces the operator and text.
    TF_BloqueioProducao& s = abreDocumentos();
    for (const Caso& c : casos) {
        filtraDocumento(s.CkB_Documentos, s.ComboOperador, s.Edt_Documento, c.operador, c.texto);
        localiza();
        EXPECT_EQ(ordenados(documentos()), ordenados(c.esperados))
            << c.operador.toStdString() << " " << c.texto.toStdString();
    }
    EXPECT_EQ(dialogs->record, QStringList{});
    EXPECT_EQ(linhas("KELDA_PCP.BLOQUEIO_LOTE_ENTRADA"), blocos);
    EXPECT_EQ(linhas("KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA"), historico);

    // The same statement typed on the returns tab: upper case already, found only as itself.
    boletim(800, {});
    bloco(comando, {1}, dia(2024, 5, 10, 9), 800);
    bloco(QStringLiteral("OUTRO"), {1}, dia(2024, 5, 10, 9), 800);
    abreDevolucoes();
    filtraDocumento(t->CkB_DocumentoDevolucao, t->ComboOperadorDevolucao, t->Edt_DocumentoDevolucao,
                    QStringLiteral("="), comando);
    localiza();
    // Found only as itself: OUTRO, under the same report and date, stays out.
    EXPECT_EQ(devolucoes(), QStringList{comando});
    // Two rows more, the blocks just added, and none removed by the searches.
    EXPECT_EQ(linhas("KELDA_PCP.BLOQUEIO_LOTE_ENTRADA"), blocos + 2);
}

// ----- documents tab -------------------------------------------------------------------------------

TEST_P(DocumentosTest, OnlyOpenBlocksOfTheCompanyWithLiveLabelsAreListed)
{
    // A second company, so a block of company 2 exists and must stay out of company 1's list.
    fx->empresa(2);
    boletim(800, {});
    // Two live labels of 10.25 and 4.5 give one grid row with count 2 and weight 14.75.
    bloco(QStringLiteral("ABERTO"), {10.25, 4.5}, dia(2024, 5, 12, 9));
    // Closed by a release date, so it is left out.
    fecha(bloco(QStringLiteral("FECHADO"), {1}));
    // Both labels are cancelled below; a block with no live label is left out.
    bloco(QStringLiteral("CANCELADO"), {1, 2});
    plant->sql(
        QStringLiteral("UPDATE KELDA_PCP.LOTE_ENTRADA SET CANCELADO = 1 WHERE ID_LOTE_ENTRADA IN (?, ?)"),
        {lotesDoBloco.at(0), lotesDoBloco.at(1)});
    // One of its two labels is cancelled below, so it is listed, counting only the 3 kg label.
    bloco(QStringLiteral("MEIO"), {3, 7}, dia(2024, 5, 11, 9));
    plant->sql(QStringLiteral("UPDATE KELDA_PCP.LOTE_ENTRADA SET CANCELADO = 1 WHERE ID_LOTE_ENTRADA = ?"),
               {lotesDoBloco.at(1)});
    // Tied to report 800, so listed here only while blocking by return is off.
    bloco(QStringLiteral("DEVOLUCAO"), {1}, dia(2024, 5, 10, 9), 800);
    bloco(QStringLiteral("OUTRA EMPRESA"), {1}, dia(2024, 5, 10, 9), {}, 2);

    // With the return switch off the return block is listed here; with it on it is not.
    for (int chave : {0, 1}) {
        // Set before abre, so the screen reads the new value when it opens.
        fx->ativaBloqueioDevolucao(1, chave);
        abreDocumentos();
        localiza();
        // Block dates: DEVOLUCAO on the 10th, MEIO on the 11th, ABERTO on the 12th, hence this
        // order.
        const QStringList esperados = chave == 1 ? L({"MEIO", "ABERTO"}) : L({"DEVOLUCAO", "MEIO", "ABERTO"});
        EXPECT_EQ(documentos(), esperados) << "switch " << chave << ", ordered by block date";
    }
    // Values come from the last search, the one with the switch on.
    const auto aberto = linha(*t->Qr_Bloqueio_Lote_Entrada, QStringLiteral("ABERTO"));
    EXPECT_EQ(aberto.at(QStringLiteral("QTDE_ETIQUETAS")).toInt(), 2) << "two history rows, one grid row";
    EXPECT_DOUBLE_EQ(aberto.at(QStringLiteral("PESO_ETIQUETAS")).toDouble(), 14.75);
    EXPECT_EQ(aberto.at(QStringLiteral("SELECIONADO")).toInt(), 0);
    EXPECT_EQ(aberto.at(QStringLiteral("CODIGO_SETOR")).toInt(), 11);
    EXPECT_EQ(aberto.at(QStringLiteral("DESCRICAO_SETOR")).toString(), QStringLiteral("EXPEDICAO"));
    EXPECT_EQ(aberto.at(QStringLiteral("CODIGO_MOTIVO_BLOQUEIO")).toInt(), 21);
    EXPECT_EQ(aberto.at(QStringLiteral("DESCRICAO_MOTIVO")).toString(), QStringLiteral("TEMPERATURA"));
    const auto meio = linha(*t->Qr_Bloqueio_Lote_Entrada, QStringLiteral("MEIO"));
    EXPECT_EQ(meio.at(QStringLiteral("QTDE_ETIQUETAS")).toInt(), 1) << "a cancelled label counts for nothing";
    EXPECT_DOUBLE_EQ(meio.at(QStringLiteral("PESO_ETIQUETAS")).toDouble(), 3);
}

TEST_P(DocumentosTest, SectorAndMotiveNarrowUnlessZero)
{
    // A second sector 12 and motive 22 give three blocks, each differing from the test pair in one
    // field only.
    const qint64 outroSetor = fx->setor(12, QStringLiteral("ABATE"));
    const qint64 outroMotivo = fx->motivo(22, QStringLiteral("EMBALAGEM"));
    bloco(QStringLiteral("S11M21"), {1});
    fx->bloqueia({fx->etiqueta()},
                 {.documento = QStringLiteral("S12M21"), .setor = outroSetor, .motivo = motivo});
    fx->bloqueia({fx->etiqueta()},
                 {.documento = QStringLiteral("S11M22"), .setor = setor, .motivo = outroMotivo});
    struct Caso
    {
        int setor, motivo;
        QStringList esperados;
    };
    TF_BloqueioProducao& s = abreDocumentos();
    // 0 in either field means no narrowing on it. Both set must match together, so 12/22 finds
    // nothing. Expected lists are already sorted.
    for (const Caso& c : {Caso{0, 0, L({"S11M21", "S11M22", "S12M21"})}, Caso{11, 0, L({"S11M21", "S11M22"})},
                          Caso{0, 22, L({"S11M22"})}, Caso{12, 21, L({"S12M21"})}, Caso{12, 22, {}}}) {
        s.edtSetorResponsavel->setValue(c.setor);
        s.edtMotivoBloqueio->setValue(c.motivo);
        localiza();
        EXPECT_EQ(ordenados(documentos()), c.esperados) << c.setor << "/" << c.motivo;
    }
}

TEST_P(DocumentosTest, DocumentsToolbarFollowsOpenAndClose)
{
    bloco(QStringLiteral("A"), {2.5});
    bloco(QStringLiteral("B"), {4});
    TF_BloqueioProducao& s = abreDocumentos();
    // Enabled by hand first, so the checks show that the search turns them off.
    s.B_Bloquear->setEnabled(true);
    s.B_ConsultaEtiqueta->setEnabled(true);
    localiza();
    EXPECT_FALSE(s.B_Bloquear->isEnabled());
    EXPECT_FALSE(s.B_ConsultaEtiqueta->isEnabled());
    EXPECT_TRUE(s.B_Desbloquear->isEnabled());
    EXPECT_TRUE(s.Spb_DetalhesDocumentosBloqueio->isEnabled());

    // A selection shows its totals; closing the query by a filter box puts them back to zero.
    QAbstractItemModel* m = s.Grid_DocumentosBloqueados->view()->model();
    // Ticking the first row's check state updates the labels holding the selected totals.
    m->setData(m->index(0, 0), Qt::Checked, Qt::CheckStateRole);
    // Compared with zero in the screen's weight mask, so any nonzero total passes.
    EXPECT_NE(s.Lbl_PesoDocumentoSelecionado->text(),
              platform::formatNumber(0, QStringLiteral("###,###,##0.000")));
    s.CkB_Documentos->click();
    EXPECT_FALSE(s.Qr_Bloqueio_Lote_Entrada->active());
    // Zero totals read 0,00 for the count and 0,000 for the weight, with a comma as the decimal
    // separator.
    EXPECT_EQ(s.Lbl_QtdeDocumentoSelecionado->text(), QStringLiteral("0,00"));
    EXPECT_EQ(s.Lbl_PesoDocumentoSelecionado->text(), QStringLiteral("0,000"));
    EXPECT_FALSE(s.B_Desbloquear->isEnabled());
    EXPECT_FALSE(s.Spb_DetalhesDocumentosBloqueio->isEnabled());

    // An empty result leaves everything disabled.
    filtraDocumento(s.CkB_Documentos, s.ComboOperador, s.Edt_Documento, QStringLiteral("="),
                    QStringLiteral("Z"));
    // = Z matches no document, so the query opens empty and nothing can be released or detailed.
    localiza();
    EXPECT_TRUE(s.Qr_Bloqueio_Lote_Entrada->active());
    EXPECT_FALSE(s.B_Desbloquear->isEnabled());
    EXPECT_FALSE(s.B_Bloquear->isEnabled());
    EXPECT_FALSE(s.Spb_DetalhesDocumentosBloqueio->isEnabled());
}

// ----- returns tab ---------------------------------------------------------------------------------

TEST_P(DocumentosTest, ReturnsBySituationWithResultAndStillBlockedWeight)
{
    // Report 800 serves every return block below.
    boletim(800, {});
    // Pending, nothing released; the system that writes return blocks wrote one label's block row twice:
    // the label still counts and weighs once.
    const qint64 pendente = bloco(QStringLiteral("PENDENTE"), {10, 20, 30}, dia(2024, 5, 10, 9), 800);
    // The extra history row repeats the first label as blocked. The expected count 3 and weight 60
    // (10 + 20 + 30) show it is counted once.
    plant->sql(
        QStringLiteral(
            "INSERT INTO KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA (ID_LOTE_ENTRADA, BLOQUEADO, DATA_OPERACAO, "
            "ID_BLOQUEIO_LOTE_ENTRADA, NUMERO_DOCUMENTO) VALUES (?, 1, ?, ?, 'PENDENTE')"),
        {lotesDoBloco.at(0), dia(2024, 5, 10, 10), pendente});
    // Analysed, one of three released: only the two still blocked weigh.
    const qint64 parcial = bloco(QStringLiteral("PARCIAL"), {1, 2, 4}, dia(2024, 5, 11, 9), 800);
    // Releasing the 4 kg label leaves 1 + 2 = 3 kg blocked. With its release date set, the block
    // reads as Analisado and Liberado parcial.
    fx->desbloqueia(lotesDoBloco.at(2), parcial, dia(2024, 5, 15));
    fecha(parcial);
    // Analysed, all released.
    const qint64 integral = bloco(QStringLiteral("INTEGRAL"), {5, 7}, dia(2024, 5, 12, 9), 800);
    // Every label of INTEGRAL is released, so nothing weighs and the result reads Liberado
    // Integral.
    for (qint64 l : lotesDoBloco)
        fx->desbloqueia(l, integral, dia(2024, 5, 15));
    fecha(integral);
    // A production block never shows here.
    bloco(QStringLiteral("PRODUCAO"), {1});

    struct Caso
    {
        int situacao;
        QStringList esperados;
    };
    TF_BloqueioProducao& s = abreDevolucoes();
    // The tab must be visible, which the switch turned on in SetUp allows.
    ASSERT_TRUE(s.PgC_ControleQualidade->isTabVisible(s.PgC_ControleQualidade->indexOf(s.TbS_Devolucoes)));
    for (const Caso& c : {Caso{0, L({"PENDENTE"})}, Caso{1, L({"PARCIAL", "INTEGRAL"})},
                          Caso{2, L({"PENDENTE", "PARCIAL", "INTEGRAL"})}}) {
        // Radio buttons by position: 0 pending, 1 analysed, 2 all. A click searches without
        // Localizar, so only the wait follows.
        s.RdG_SituacaoDevolucao->findChildren<QRadioButton*>().at(c.situacao)->click();
        EXPECT_TRUE(aguardaPesquisa(&s));
        EXPECT_EQ(devolucoes(), c.esperados)
            << "situation " << c.situacao << " searches at once, ordered by date";
    }
    struct Esperado
    {
        const char* documento;
        const char* situacao;
        const char* resultado;
        int qtde, liberadas;
        double peso;
    };
    // PARCIAL: three labels, one released, 3 kg still blocked; INTEGRAL: two labels, both
    // released, 0 kg.
    for (const Esperado& e : {Esperado{"PENDENTE", "Pendente de análise", "Não liberado", 3, 0, 60},
                              Esperado{"PARCIAL", "Analisado", "Liberado parcial", 3, 1, 3},
                              Esperado{"INTEGRAL", "Analisado", "Liberado Integral", 2, 2, 0}}) {
        const auto r = linha(*s.Qr_Bloqueio_Devolucao, QString::fromUtf8(e.documento));
        EXPECT_EQ(r.at(QStringLiteral("SITUACAO_DESCRICAO")).toString(), QString::fromUtf8(e.situacao))
            << e.documento;
        EXPECT_EQ(r.at(QStringLiteral("RESULTADO")).toString(), QString::fromUtf8(e.resultado))
            << e.documento;
        EXPECT_EQ(r.at(QStringLiteral("QTDE_ETIQUETAS")).toInt(), e.qtde) << e.documento;
        EXPECT_EQ(r.at(QStringLiteral("QTDE_ETIQUETAS_DESBLOQUEADA")).toInt(), e.liberadas) << e.documento;
        EXPECT_DOUBLE_EQ(r.at(QStringLiteral("PESO_ETIQUETAS")).toDouble(), e.peso) << e.documento;
        EXPECT_EQ(r.at(QStringLiteral("ID_BOLETIM_OCORRENCIA_DEV")).toInt(), 800) << e.documento;
        EXPECT_EQ(r.at(QStringLiteral("RAZAO_CLIENTE")).toString(), QStringLiteral("CLIENTE TESTE"))
            << e.documento;
    }
    // The query's fields must be exactly these, in this order, compared upper-cased.
    const QStringList colunas = L({"SELECIONADO",
                                   "ID_BLOQUEIO_LOTE_ENTRADA",
                                   "CODIGO_EMPRESA",
                                   "ID_SETOR_INDUSTRIA",
                                   "CODIGO_SETOR",
                                   "DESCRICAO_SETOR",
                                   "ID_MOTIVO_BLOQUEIO",
                                   "CODIGO_MOTIVO_BLOQUEIO",
                                   "DESCRICAO_MOTIVO",
                                   "ID_BOLETIM_OCORRENCIA_DEV",
                                   "NUMERO_DOCUMENTO",
                                   "OBSERVACAO",
                                   "USUARIO_BLOQUEIO",
                                   "DATA_BLOQUEIO",
                                   "PARECER_DESBLOQUEIO",
                                   "USUARIO_DESBLOQUEIO",
                                   "DATA_DESBLOQUEIO",
                                   "SITUACAO",
                                   "SITUACAO_DESCRICAO",
                                   "QTDE_ETIQUETAS",
                                   "QTDE_ETIQUETAS_DESBLOQUEADA",
                                   "PESO_ETIQUETAS",
                                   "RESULTADO",
                                   "CODIGO_CLIENTE",
                                   "RAZAO_CLIENTE",
                                   "NOME_FANTASIA_CLIENTE",
                                   "SEQUENCIAL_PEDIDO",
                                   "SEQUENCIAL_NOTA_ENTRADA",
                                   "NOTA_ENTRADA",
                                   "SERIE",
                                   "ESPECIE",
                                   "SEQUENCIAL_NOTA_SAIDA",
                                   "ID_ARMAZEM_EXPORTACAO",
                                   "ID_REMESSA_ARMAZENAGEM"});
    QStringList campos;
    for (int f = 0; f < s.Qr_Bloqueio_Devolucao->fieldCount(); ++f)
        campos << s.Qr_Bloqueio_Devolucao->fieldName(f).toUpper();
    EXPECT_EQ(campos, colunas);
}

TEST_P(DocumentosTest, ReturnsToolbarFollowsTheFirstRow)
{
    struct Caso
    {
        const char* nome;
        int etiquetas;
        int liberadas;
        bool desbloquear;
    };
    // Release is offered while the row still has a blocked label. The last case has a report but
    // no block, so its search returns nothing and offers nothing.
    const Caso casos[] = {
        {"nothing released", 2, 0, true},
        {"partly released", 3, 1, true},
        {"all released", 2, 2, false},
        {"no row", 0, 0, false},
    };
    // Each case gets its own report number from 800 up, so filtering by report picks one case per
    // search.
    int bo = 800;
    std::vector<int> boletins;
    for (const Caso& c : casos) {
        boletim(bo, {});
        if (c.etiquetas > 0) {
            const qint64 b =
                bloco(QString::fromUtf8(c.nome), QList<double>(c.etiquetas, 1.0), dia(2024, 5, 10, 9), bo);
            for (int i = 0; i < c.liberadas; ++i)
                fx->desbloqueia(lotesDoBloco.at(i), b, dia(2024, 5, 15));
        }
        boletins.push_back(bo++);
    }
    TF_BloqueioProducao& s = abreDevolucoes();
    // All situations, so pending and analysed rows both show.
    s.RdG_SituacaoDevolucao->setItemIndex(2);
    for (size_t i = 0; i < boletins.size(); ++i) {
        s.Edt_BO->setValue(boletins[i]);
        // Enabled before each search to show that it turns them off whatever the row.
        s.B_Bloquear->setEnabled(true);
        s.B_ConsultaEtiqueta->setEnabled(true);
        localiza();
        EXPECT_EQ(s.Qr_Bloqueio_Devolucao->recordCount(), casos[i].etiquetas > 0 ? 1 : 0) << casos[i].nome;
        EXPECT_EQ(s.B_Desbloquear->isEnabled(), casos[i].desbloquear) << casos[i].nome;
        EXPECT_EQ(s.Spb_DetalhesDevolucaoBloqueio->isEnabled(), casos[i].desbloquear) << casos[i].nome;
        EXPECT_FALSE(s.B_Bloquear->isEnabled()) << casos[i].nome;
        EXPECT_FALSE(s.B_ConsultaEtiqueta->isEnabled()) << casos[i].nome;
    }
    // Closing by a filter box disables the commands and zeroes the totals.
    s.Edt_BO->setValue(boletins[0]);
    localiza();
    QAbstractItemModel* m = s.Grid_Devolucao->view()->model();
    m->setData(m->index(0, 0), Qt::Checked, Qt::CheckStateRole);
    EXPECT_NE(s.Lbl_QtdeDevolucaoSelecionado->text(), QStringLiteral("0,00"));
    // A click on the period box, here a tick, also closes the query.
    s.CkB_Periodo->click();
    EXPECT_FALSE(s.Qr_Bloqueio_Devolucao->active());
    EXPECT_EQ(s.Lbl_QtdeDevolucaoSelecionado->text(), QStringLiteral("0,00"));
    EXPECT_EQ(s.Lbl_PesoDevolucaoSelecionado->text(), QStringLiteral("0,000"));
    EXPECT_FALSE(s.B_Desbloquear->isEnabled());
    EXPECT_FALSE(s.Spb_DetalhesDevolucaoBloqueio->isEnabled());
}

TEST_P(DocumentosTest, OrderAndReportFilterTheReturns)
{
    // Two orders with one report and one return block each, so each field picks one block and a
    // mismatched pair picks none.
    pedido(700, dia(2024, 3, 15));
    pedido(702, dia(2024, 3, 16));
    boletim(800, 700);
    boletim(802, 702);
    bloco(QStringLiteral("DO 800"), {1}, dia(2024, 5, 10, 9), 800);
    bloco(QStringLiteral("DO 802"), {1}, dia(2024, 5, 10, 10), 802);
    struct Caso
    {
        int pedido, boletim;
        QStringList esperados;
    };
    TF_BloqueioProducao& s = abreDevolucoes();
    for (const Caso& c : {Caso{0, 0, L({"DO 800", "DO 802"})}, Caso{700, 0, L({"DO 800"})},
                          Caso{0, 802, L({"DO 802"})}, Caso{700, 802, {}}}) {
        s.Edt_Pedido->setValue(c.pedido);
        s.Edt_BO->setValue(c.boletim);
        localiza();
        EXPECT_EQ(devolucoes(), c.esperados) << c.pedido << "/" << c.boletim;
    }
}

TEST_P(DocumentosTest, OrderAndReportExitRules)
{
    pedido(700, dia(2024, 3, 15));
    pedido(701, dia(2024, 3, 15));
    pedido(702, dia(2024, 3, 16));
    pedido(703, dia(2024, 3, 16));
    // 800 is a partial report of order 700, 802 a full one of 702, 803 a full one of 703 without
    // physical return; order 701 has no report.
    boletim(800, 700, QStringLiteral("P"));
    boletim(802, 702);
    boletim(803, 703, QStringLiteral("I"), 0);

    struct Caso
    {
        const char* nome;
        bool campoPedido;
        int valor;
        int outro; // the value of the other field
        QString legenda;
        QString mensagem;
    };
    const Caso casos[] = {
        {"order 0", true, 0, 0, QStringLiteral("<Todos>"), {}},
        {"unknown order", true, 999, 0, {}, QStringLiteral("Pedido inválido ou não cadastrado.")},
        {"order without report",
         true,
         701,
         0,
         {},
         QStringLiteral("Pedido 701 não pertence a um Boletim de Ocorrência.")},
        {"order of another report",
         true,
         700,
         802,
         {},
         QStringLiteral("Pedido 700 não pertence ao Boletim de Ocorrência 802.")},
        {"order of its report", true, 700, 800, QStringLiteral("Data Emissão 15/03/2024"), {}},
        {"order alone", true, 702, 0, QStringLiteral("Data Emissão 16/03/2024"), {}},
        {"report 0", false, 0, 0, QStringLiteral("<Todos>"), {}},
        {"unknown report",
         false,
         999,
         0,
         {},
         QStringLiteral("Boletim de Ocorrência inválido ou não cadastrado.")},
        {"report of another order",
         false,
         800,
         702,
         {},
         QStringLiteral("Boletim de Ocorrência Pedido: 700 - Parcial não pertence ao Pedido 702.")},
        {"report without physical return",
         false,
         803,
         0,
         {},
         QStringLiteral("Boletim de Ocorrência Pedido: 703 - Integral não é do tipo de Devolução Física.")},
        {"partial report", false, 800, 0, QStringLiteral("Pedido: 700 - Parcial"), {}},
        {"full report of its order", false, 802, 702, QStringLiteral("Pedido: 702 - Integral"), {}},
    };
    TF_BloqueioProducao& s = abreDevolucoes(false);
    for (const Caso& c : casos) {
        platform::NumericEdit* campo = c.campoPedido ? s.Edt_Pedido : s.Edt_BO;
        platform::NumericEdit* outro = c.campoPedido ? s.Edt_BO : s.Edt_Pedido;
        QLabel* legenda = c.campoPedido ? s.Lbl_DescricaoPedido : s.Lbl_DescricaoBO;
        outro->setValue(c.outro);
        // A caption set beforehand shows whether the exit rewrote it, since every case expects a
        // new text or an empty one.
        legenda->setText(QStringLiteral("antes"));
        dialogs->record.clear();
        // The period box is the neutral control the focus moves to.
        digitaESai(campo, QString::number(c.valor), s.CkB_Periodo);
        EXPECT_EQ(legenda->text(), c.legenda) << c.nome;
        EXPECT_EQ(dialogs->record, c.mensagem.isEmpty() ? QStringList{} : QStringList{aviso(c.mensagem)})
            << c.nome;
        // The focus stays in the field only after a warning.
        EXPECT_EQ(QApplication::focusWidget() == campo, !c.mensagem.isEmpty())
            << c.nome << ": a refusal keeps the focus";
    }
}

TEST_P(DocumentosTest, OrderAndReportLookups)
{
    pedido(700, dia(2024, 3, 15));
    pedido(701, dia(2024, 3, 15));
    pedido(702, dia(2024, 3, 17));
    boletim(800, 700, QStringLiteral("P"));
    boletim(802, 702);
    boletim(803, 702, QStringLiteral("I"), 0);
    // Report 804 belongs to order 700 and is physical but has no return lot. The report lookup
    // leaves it out, while the order lookup still lists 700 for it.
    fx->boletim(804); // a report without a return lot
    plant->sql(QStringLiteral(
        "UPDATE KELDA_VEN.BOLETIM_OCORRENCIA_DEV SET SEQUENCIAL_PEDIDO = 700, GERA_RECEPCAO_FISICA = 1 "
        "WHERE ID_BOLETIM_OCORRENCIA_DEV = 804"));
    TF_BloqueioProducao& s = abreDevolucoes(false);

    // Collects the first column of the lookup's query while it is open. The order field opens by
    // F3 and the report field by its button, so both ways are exercised.
    auto lista = [&](QWidget* campo, bool f3) {
        QList<qint64> codigos;
        // Queued before opening, since the open call blocks in the modal loop until the dialog
        // closes.
        naPesquisa([&] {
            const platform::Query* q = F_PesquisaGlobal5->Query;
            for (int r = 0; q->active() && r < q->recordCount(); ++r)
                codigos << q->value(r, 0).toLongLong();
        });
        if (f3) {
            campo->setFocus();
            QTest::keyClick(campo, Qt::Key_F3);
        } else {
            (campo == s.Edt_Pedido ? s.SpB_PedidoDevolucao : s.SpB_BODevolucao)->click();
        }
        return codigos;
    };
    struct Caso
    {
        const char* nome;
        bool pedido;
        int outro;
        QList<qint64> esperados;
    };
    // Orders newest first, once per report; reports newest first (all dated alike here, then by number).
    const Caso casos[] = {
        {"orders with a report", true, 0, {702, 702, 700, 700}},
        {"orders of report 802", true, 802, {702}},
        {"physical reports with a return lot", false, 0, {800, 802}},
        {"reports of order 700", false, 700, {800}},
    };
    for (const Caso& c : casos) {
        platform::NumericEdit* campo = c.pedido ? s.Edt_Pedido : s.Edt_BO;
        (c.pedido ? s.Edt_BO : s.Edt_Pedido)->setValue(c.outro);
        EXPECT_EQ(lista(campo, c.pedido), c.esperados) << c.nome;
    }

    // Choosing a row fills the field and runs its exit rule.
    s.Edt_Pedido->setValue(0);
    s.Edt_BO->setValue(0);
    // OK takes the current row, the first of the list, which is report 800; its exit rule then
    // writes the caption.
    naPesquisa([] { F_PesquisaGlobal5->B_OKClick(); });
    s.SpB_BODevolucao->click();
    EXPECT_EQ(s.Edt_BO->value(), 800);
    EXPECT_EQ(s.Lbl_DescricaoBO->text(), QStringLiteral("Pedido: 700 - Parcial"));
    // With report 800 set, the order lookup lists only 700, which OK then picks.
    naPesquisa([] { F_PesquisaGlobal5->B_OKClick(); });
    s.Edt_Pedido->setFocus();
    QTest::keyClick(s.Edt_Pedido, Qt::Key_F3);
    EXPECT_EQ(s.Edt_Pedido->value(), 700);
    EXPECT_EQ(s.Lbl_DescricaoPedido->text(), QStringLiteral("Data Emissão 15/03/2024"));
    EXPECT_EQ(dialogs->record, QStringList{});
}

TEST_P(DocumentosTest, TypedLowerCaseDocumentIsSentInCapitals)
{
    boletim(800, {});
    bloco(QStringLiteral("NF-ABC"), {1}, dia(2024, 5, 10, 9), 800);
    // Two return blocks differing only in case; only the capitalised one may match.
    bloco(QStringLiteral("nf-abc"), {1}, dia(2024, 5, 10, 10), 800);
    TF_BloqueioProducao& s = abreDevolucoes();
    s.CkB_DocumentoDevolucao->click();
    s.ComboOperadorDevolucao->setCurrentText(QStringLiteral("="));
    s.Edt_DocumentoDevolucao->setFocus();
    // Typed key by key; the field shows the text in capitals as it is typed.
    QTest::keyClicks(s.Edt_DocumentoDevolucao, QStringLiteral("nf-abc"));
    EXPECT_EQ(s.Edt_DocumentoDevolucao->text(), QStringLiteral("NF-ABC"));
    // Leaving the field with text searches, so no Localizar press is needed.
    s.CkB_Periodo->setFocus();
    QCoreApplication::processEvents();
    EXPECT_TRUE(aguardaPesquisa(&s));
    EXPECT_EQ(devolucoes(), QStringList{QStringLiteral("NF-ABC")});
}

// Every test runs once on each database backend.
INSTANTIATE_ON_BOTH_BACKENDS(DocumentosTest);
