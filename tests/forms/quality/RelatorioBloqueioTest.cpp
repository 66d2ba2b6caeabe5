// The hold report of one block record, from the documents tab and the document detail, read back from
// the PDF it saves with poppler's pdftotext, on both backends.

#include <tests/support/AguardaPesquisa.h>
#include <tests/support/PdfText.h>
#include <tests/support/TelaQualidadeTest.h>

#include <data/U_Rotinas.h>
#include <data/quality/ComandoBloqueio.h>
#include <forms/quality/U_BloqueioProducaoDetalheDocumento.h>
#include <forms/quality/U_BloqueioProducaoRecall.h>
#include <forms/quality/U_RelatorioBloqueio.h>
#include <platform/core/SilentAbort.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <ostream>

// Lets GoogleTest print QString values in failed assertions as quoted text, so mismatched page
// text or warnings can be read in the test log.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// The document number, observation and parecer are written by the fixtures below and then searched
// for in the text read back from the PDF, so each must be spelled exactly as the report prints it.
const QString kDocumento = QStringLiteral("RNC-2024-0042");
const QString kObservacao = QStringLiteral("Temperatura acima do limite na recepção da câmara 3; lote "
                                           "segregado para análise microbiológica.");
const QString kParecer = QStringLiteral("Análise laboratorial negativa para Salmonella");

// Builds a local date-time with minutes defaulting to zero; dia(2024, 3, 12, 9, 15) is the hold
// time the report prints as "12/03/2024 09:15".
QDateTime dia(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

// A weight as the report prints it (pt_BR, three decimals).
QString peso(double kg)
{
    // pt_BR uses a comma for decimals and a dot for grouping: 11.25 becomes "11,250" and 2985
    // becomes "2.985,000". That is why the page-total pattern accepts dots and commas and the
    // grand-total pattern escapes this text.
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(kg, 'f', 3);
}

// The label numbers a page prints, in order.
QStringList numerosNaPagina(const QString& pagina)
{
    QStringList numeros;
    // Only eight-digit tokens with the 2403 prefix that retencao gives every label are taken,
    // bounded as whole words, so dates, weights and product codes on the page are not counted.
    const QRegularExpression numero(QStringLiteral("\\b(2403\\d{4})\\b"));
    for (auto m = numero.globalMatch(pagina); m.hasNext();)
        numeros << m.next().captured(1);
    return numeros;
}

} // namespace

// Parameterized over the database backend. Each test builds its own hold through fx and plant,
// renders TF_RelatorioBloqueio, and checks the text poppler extracts from the saved PDF or the
// dialogs the form raises.
class RelatorioBloqueioTest : public TelaQualidadeTest
{
protected:
    // When the base class skipped the test, nothing is written. Otherwise sectors 1 and 3 and
    // motives 1 and 2 are created, and products 500 and 600 get known descriptions, because the
    // report lines are matched word for word.
    void SetUp() override
    {
        TelaQualidadeTest::SetUp();
        if (IsSkipped()) return;
        setor = fx->setor(1, QStringLiteral("QUALIDADE"));
        setorLiberacao = fx->setor(3, QStringLiteral("LABORATÓRIO"));
        motivoB = fx->motivo(1, QStringLiteral("SUSPEITA DE CONTAMINACAO"), QStringLiteral("B"));
        motivoD = fx->motivo(2, QStringLiteral("LIBERADO APOS ANALISE"), QStringLiteral("D"));
        plant->sql(QStringLiteral("UPDATE KELDA_VEN.PRODUTO SET DESCRICAO = 'PICANHA BOVINA RESFRIADA' "
                                  "WHERE CODIGO_PRODUTO = 500"));
        fx->produto(600, QStringLiteral("ALCATRA BOVINA RESFRIADA"));
        // The user the session runs as is the one ComandoBloqueio stamps on a release, and the
        // report later prints it after "Liberado por:" and "por".
        usuario = session->execute(QStringLiteral("SELECT usuario() FROM DUAL"), {}).at(0, 0).toString();
    }

    // `n` labels "2403nnnn" of weight 10.000, 10.250, 10.500 ..., two products, blocked together under
    // the document with the observation; their weights by number.
    qint64 retencao(int n, QMap<QString, double>& pesos, QList<qint64>* lotes = nullptr)
    {
        // Label i gets number "2403" plus i+1 padded to four digits and weight 10 + 0.25·i. For n
        // = 120, labels 0–59 are product 500 and 60–119 are product 600, and label 5 is "24030006"
        // with 11.25 kg.
        QList<qint64> ids;
        for (int i = 0; i < n; ++i) {
            const QString numero = QStringLiteral("2403%1").arg(i + 1, 4, 10, QLatin1Char('0'));
            const double kg = 10.0 + 0.25 * i;
            pesos[numero] = kg;
            ids << fx->etiqueta({.numero = numero,
                                 .produto = i < n / 2 ? 500 : 600,
                                 .producao = dia(2024, 3, 10),
                                 .abate = dia(2024, 3, 8),
                                 .peso = kg});
        }
        const qint64 id = fx->bloqueia(
            ids,
            {.data = dia(2024, 3, 12, 9, 15), .documento = kDocumento, .setor = setor, .motivo = motivoB});
        // The observation is written afterwards, straight into the record row keyed by the id
        // bloqueia returned. The first test expects it on page one only.
        plant->sql(QStringLiteral("UPDATE KELDA_PCP.BLOQUEIO_LOTE_ENTRADA SET OBSERVACAO = ? "
                                  "WHERE ID_BLOQUEIO_LOTE_ENTRADA = ?"),
                   {kObservacao, id});
        // The label ids are returned only when asked for, so a test can release chosen labels with
        // libera.
        if (lotes) *lotes = ids;
        return id;
    }

    // A release of one label from the record, as the release statements write it.
    void libera(qint64 lote, qint64 bloqueio, const QDateTime& quando)
    {
        // Writes the history row for an unblocking (BLOQUEADO 0, user 'LABORATORIO', sector 3,
        // motive 2, the parecer) against this record and document, then clears the label's own
        // flag. The test expects that label's line to read "Liberada", followed by the release
        // details.
        plant->sql(
            QStringLiteral("INSERT INTO KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA (ID_LOTE_ENTRADA, "
                           "ID_SETOR_INDUSTRIA, ID_MOTIVO_BLOQUEIO, BLOQUEADO, DATA_OPERACAO, USUARIO, "
                           "ID_BLOQUEIO_LOTE_ENTRADA, NUMERO_DOCUMENTO, OBSERVACAO_PARECER) "
                           "VALUES (?, ?, ?, 0, ?, 'LABORATORIO', ?, ?, ?)"),
            {lote, setorLiberacao, motivoD, quando, bloqueio, kDocumento, kParecer});
        plant->sql(
            QStringLiteral("UPDATE KELDA_PCP.LOTE_ENTRADA SET BLOQUEADO = 0 WHERE ID_LOTE_ENTRADA = ?"),
            {lote});
    }

    // The report of the record saved as a PDF; its pages' text. Where the test run keeps its pictures, the
    // paper is left there too, with its pages as images.
    QStringList relatorio(qint64 bloqueio, const QString& nome)
    {
        // Abre must run before ExportaPdf. The PDF goes to the fixture's temporary folder, and its
        // path is kept in pdf for the page count check.
        TF_RelatorioBloqueio r;
        r.Abre(bloqueio);
        pdf = pasta.filePath(nome + QStringLiteral(".pdf"));
        r.ExportaPdf(pdf);
        const QString fotos = qEnvironmentVariable("QC_TEST_SCREENSHOTS");
        // Copied only on SQLite because both backends use the same file name. The old copy is
        // removed first since QFile::copy does not overwrite.
        if (!fotos.isEmpty() && GetParam() == Backend::SQLite) {
            const QString destino = QDir(fotos).filePath(nome + QStringLiteral(".pdf"));
            QFile::remove(destino);
            EXPECT_TRUE(QFile::copy(pdf, destino));
            // Renders each page as a PNG at 110 dpi, with file names starting with nome in the
            // screenshots folder.
            runProgram(QStringLiteral("pdftoppm"),
                       {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("110"), destino,
                        QDir(fotos).filePath(nome)});
        }
        return pdfPages(pdf);
    }

    // Ids are filled by SetUp. pasta and the PDF inside it are deleted with the fixture.
    qint64 setor = 0, setorLiberacao = 0, motivoB = 0, motivoD = 0;
    QString usuario;
    QTemporaryDir pasta;
    QString pdf;
};

// With 120 labels the report needs several pages. Labels 5 and 70 ("24030006", product 500, 11,250
// kg, and "24030071", product 600, 27,500 kg) are released one minute apart.
TEST_P(RelatorioBloqueioTest, EveryLabelOnceWithEachPagesTotalsAndTheGrandTotal)
{
    QMap<QString, double> pesos;
    QList<qint64> lotes;
    const qint64 id = retencao(120, pesos, &lotes);
    libera(lotes[5], id, dia(2024, 3, 14, 15, 30));
    libera(lotes[70], id, dia(2024, 3, 14, 15, 31));

    const QStringList paginas = relatorio(id, QStringLiteral("relatorio-bloqueio"));
    // At least two pages are needed so the per-page totals, the page-two absence of the
    // observation and the last-page grand total are all exercised.
    ASSERT_GE(paginas.size(), 2);
    EXPECT_EQ(pdfPageCount(pdf), paginas.size());

    // The hold's facts, once, on the first page.
    const QString primeira = paginas.constFirst();
    for (const QString& fato :
         {QStringLiteral("Relatório de Bloqueio de Produção"), QStringLiteral("1 - ") + NomeEmpresa(1),
          QStringLiteral("Documento: ") + kDocumento, QStringLiteral("EM BLOQUEIO"),
          QStringLiteral("1 QUALIDADE"), QStringLiteral("1 SUSPEITA DE CONTAMINACAO"),
          QStringLiteral("12/03/2024 09:15"),
          QStringLiteral("Temperatura acima do limite na recepção da câmara 3;")}) {
        EXPECT_TRUE(primeira.contains(fato)) << fato.toStdString();
    }
    EXPECT_FALSE(paginas[1].contains(QStringLiteral("Observação:")));

    qsizetype impressas = 0;
    double pesoTotal = 0;
    QStringList todas;
    for (int p = 0; p < paginas.size(); ++p) {
        // Failures name the 1-based page they happened on.
        SCOPED_TRACE(p + 1);
        const QString& pagina = paginas[p];
        // Every page says what it is and where it stands.
        EXPECT_TRUE(pagina.contains(QStringLiteral("Documento: ") + kDocumento));
        EXPECT_TRUE(pagina.contains(QStringLiteral("Página %1 de %2").arg(p + 1).arg(paginas.size())));
        EXPECT_TRUE(pagina.contains(QStringLiteral("Descrição do Produto")));
        const QStringList numeros = numerosNaPagina(pagina);
        double pesoPagina = 0;
        for (const QString& n : numeros)
            pesoPagina += pesos.value(n);
        // Captures the label count and the formatted weight of the page's own total line. Both are
        // compared with what was counted from the label numbers on that page.
        const QRegularExpression total(
            QStringLiteral("Total da página\\s+Etiquetas:\\s+(\\d+)\\s+([\\d.,]+)"));
        const QRegularExpressionMatch m = total.match(pagina);
        ASSERT_TRUE(m.hasMatch()) << pagina.toStdString();
        EXPECT_EQ(m.captured(1).toInt(), numeros.size());
        // Compared as formatted text, so both the sum and its pt_BR formatting are checked.
        EXPECT_EQ(m.captured(2), peso(pesoPagina));
        todas << numeros;
        impressas += numeros.size();
        pesoTotal += pesoPagina;
    }
    // Each label once, in product order, and the grand total of all of them on the last page only.
    EXPECT_EQ(impressas, 120);
    // pesos is a QMap and iterates in key order. Zero padding makes that numeric order, and since
    // the first half of the labels are product 500, it is also product order.
    QStringList esperadas = pesos.keys();
    EXPECT_EQ(todas, esperadas);
    // 10·120 + 0.25·(0 + … + 119) = 1200 + 0.25·7140 = 2985. Quarters are exact in binary, so
    // EXPECT_DOUBLE_EQ holds.
    EXPECT_DOUBLE_EQ(pesoTotal, 10.0 * 120 + 0.25 * (119 * 120 / 2));
    // The total "2.985,000" is escaped because its dot would otherwise match any character. 118
    // blocked = 120 labels − 2 released.
    const QRegularExpression geral(
        QStringLiteral("TOTAL GERAL\\s+Etiquetas:\\s+120\\s+%1\\s+Bloqueadas:\\s+118")
            .arg(QRegularExpression::escape(peso(pesoTotal))));
    EXPECT_TRUE(paginas.constLast().contains(geral)) << paginas.constLast().toStdString();
    EXPECT_TRUE(paginas.constLast().contains(QRegularExpression(QStringLiteral("Liberadas:\\s+2"))));
    for (int p = 0; p + 1 < paginas.size(); ++p)
        EXPECT_FALSE(paginas[p].contains(QStringLiteral("TOTAL GERAL"))) << p + 1;

    // A released label's line and its release below it; the others stay blocked.
    const QString texto = paginas.join(QLatin1Char('\n')).simplified();
    EXPECT_TRUE(
        texto.contains(QStringLiteral("24030006 500 PICANHA BOVINA RESFRIADA 11,250 10/03/2024 "
                                      "08/03/2024 Liberada Liberada em 14/03/2024 15:30 por LABORATORIO "
                                      "— Motivo: 2 LIBERADO APOS ANALISE — Parecer: ") +
                       kParecer))
        << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("24030071 600 ALCATRA BOVINA RESFRIADA 27,500 10/03/2024 "
                                              "08/03/2024 Liberada Liberada em 14/03/2024 15:31")));
    // A blocked label's line is followed directly by the next label number, with no release line
    // between them.
    EXPECT_TRUE(texto.contains(QStringLiteral("24030007 500 PICANHA BOVINA RESFRIADA 11,500 10/03/2024 "
                                              "08/03/2024 Bloqueada 24030008")));
    EXPECT_EQ(texto.count(QStringLiteral("Liberada em")), 2);

    // The preview the operator sees, where the test run keeps its pictures.
    const QString fotos = qEnvironmentVariable("QC_TEST_SCREENSHOTS");
    // Only when screenshots are collected, and only on SQLite, so the two backends do not
    // overwrite one picture.
    if (!fotos.isEmpty() && GetParam() == Backend::SQLite) {
        TF_RelatorioBloqueio r;
        r.Abre(id);
        r.resize(1100, 800);
        r.show();
        // Lets the shown form lay out and paint before grab captures it.
        QCoreApplication::processEvents();
        EXPECT_TRUE(
            r.grab().save(QDir(fotos).filePath(QStringLiteral("relatorio-bloqueio-visualizacao.png"))));
        r.close();
    }
}

// The whole document is released through ComandoBloqueio for record id in company 1, and all 3
// labels must be written. The release carries today's date and the session user.
TEST_P(RelatorioBloqueioTest, ADocumentReleasedWholeShowsItsReleaseAndTheBlockingSectorAndMotive)
{
    QMap<QString, double> pesos;
    const qint64 id = retencao(3, pesos);
    EntradaBloqueio liberacao;
    liberacao.operacao = OperacaoBloqueio::LiberacaoDocumento;
    liberacao.empresa = 1;
    liberacao.setor = setorLiberacao;
    liberacao.motivo = motivoD;
    liberacao.documento = kDocumento;
    liberacao.observacao = kParecer;
    liberacao.registro = id;
    const ResultadoBloqueio r = ComandoBloqueio(*session).executa(liberacao);
    ASSERT_EQ(r.gravadas, 3);

    const QStringList paginas = relatorio(id, QStringLiteral("relatorio-bloqueio-liberado"));
    ASSERT_EQ(paginas.size(), 1);
    const QString texto = paginas.constFirst().simplified();
    // The release has no fixed time, so the expected date is today's, in the report's dd/MM/yyyy
    // form.
    const QString hoje = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    // The record now carries the releasing sector and motive; the paper still tells how it was blocked.
    for (const QString& fato :
         {QStringLiteral("Situação: LIBERADO"), QStringLiteral("Setor Responsável: 1 QUALIDADE"),
          QStringLiteral("Motivo: 1 SUSPEITA DE CONTAMINACAO"), QStringLiteral("Liberado por: ") + usuario,
          QStringLiteral("Setor Liberação: 3 LABORATÓRIO"),
          QStringLiteral("Motivo Liberação: 2 LIBERADO APOS ANALISE")}) {
        EXPECT_TRUE(texto.contains(fato)) << fato.toStdString() << "\n" << texto.toStdString();
    }
    // Once per label: each of the 3 lines shows "Liberada" followed by its release line.
    EXPECT_EQ(texto.count(QStringLiteral(" Liberada Liberada em ") + hoje), 3) << texto.toStdString();
    EXPECT_EQ(texto.count(QStringLiteral("por ") + usuario +
                          QStringLiteral(" — Motivo: 2 LIBERADO APOS ANALISE — "
                                         "Parecer: ") +
                          kParecer),
              3);
    // 10 + 10.25 + 10.5 = 30.75, printed "30,750", with none of the 3 labels still blocked.
    EXPECT_TRUE(texto.contains(QRegularExpression(QStringLiteral("TOTAL GERAL Etiquetas: 3 %1 Bloqueadas: 0 "
                                                                 "Liberadas: 3")
                                                      .arg(peso(10 + 10.25 + 10.5)))))
        << texto.toStdString();
}

// The company-2 record is built after the current user's access to company 2 is removed. alheio +
// 1000 is an id no fixture created.
TEST_P(RelatorioBloqueioTest, ARecordNotFoundOrOfAnotherCompanyIsRefused)
{
    fx->empresa(2, QStringLiteral("OUTRA PLANTA"));
    plant->sql(QStringLiteral("DELETE FROM KELDA.USUARIO_EMPRESA WHERE CODIGO_EMPRESA = 2"));
    fx->almoxarifado(20, 2);
    const qint64 alheio =
        fx->bloqueia({fx->etiqueta({.almoxarifado = 20})},
                     {.documento = QStringLiteral("X"), .setor = setor, .motivo = motivoB, .empresa = 2});
    // Each case pairs an id with the single warning Abre must raise before aborting.
    const struct
    {
        qint64 id;
        QString aviso;
    } casos[] = {
        {alheio, QStringLiteral("warning: Usuário sem permissão para a empresa 2.")},
        {alheio + 1000, QStringLiteral("warning: Atenção! Bloqueio %1 não encontrado.").arg(alheio + 1000)},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.id);
        // Cleared per case, so each comparison sees only that case's warning.
        dialogs->record.clear();
        TF_RelatorioBloqueio r;
        EXPECT_THROW(r.Abre(c.id), platform::SilentAbort);
        EXPECT_EQ(dialogs->record, QStringList{c.aviso});
    }
}

// The report button stays disabled until a search of the documents tab returns a row, and it is
// disabled again once the query is closed.
TEST_P(RelatorioBloqueioTest, DocumentsTabAndDocumentDetailOpenTheReportOfTheirRecord)
{
    QMap<QString, double> pesos;
    const qint64 id = retencao(4, pesos);
    mostraTela();
    EXPECT_FALSE(t->Spb_RelatorioDocumentoBloqueio->isEnabled());
    t->edtEmpresa->setValue(1);
    t->PgC_ControleQualidade->setCurrentWidget(t->TbS_DocumentosBloqueados);
    // Switching to the tab starts a search. It is awaited before Localizar so the two searches do
    // not overlap.
    ASSERT_TRUE(aguardaPesquisa(t.get()));
    t->B_LocalizarClick();
    ASSERT_TRUE(aguardaPesquisa(t.get()));
    ASSERT_EQ(t->Qr_Bloqueio_Lote_Entrada->recordCount(), 1);
    EXPECT_TRUE(t->Spb_RelatorioDocumentoBloqueio->isEnabled());
    EXPECT_EQ(t->Spb_RelatorioDocumentoBloqueio->text(), QStringLiteral("Relatório"));
    const QString fotos = qEnvironmentVariable("QC_TEST_SCREENSHOTS");
    if (!fotos.isEmpty() && GetParam() == Backend::SQLite) {
        t->resize(1280, 800);
        QCoreApplication::processEvents();
        EXPECT_TRUE(t->grab().save(QDir(fotos).filePath(QStringLiteral("documentos-relatorio.png"))));
    }

    // Whichever button opens it, the report shows its record's labels and the operator closes it.
    auto abre = [&](QAbstractButton* botao) {
        QString titulo;
        // Stays at -1 if the report never showed, so the check below fails instead of passing by
        // chance.
        int linhas = -1;
        QTimer vigia;
        vigia.setInterval(5);
        QObject::connect(&vigia, &QTimer::timeout, t.get(), [&] {
            auto* r = qobject_cast<TF_RelatorioBloqueio*>(QApplication::activeModalWidget());
            if (!r || !r->isVisible()) return;
            vigia.stop();
            titulo = r->windowTitle();
            linhas = int(r->etiquetas.size());
            r->B_Sair->click();
        });
        vigia.start();
        // After 10 s any modal still open is closed, so a report that is never found fails the
        // checks instead of blocking the run.
        QTimer::singleShot(10000, [] {
            if (QWidget* w = QApplication::activeModalWidget()) w->close(); // never hang
        });
        botao->click();
        vigia.stop();
        EXPECT_EQ(titulo, QStringLiteral("Relatório de Bloqueio - Documento ") + kDocumento);
        EXPECT_EQ(linhas, 4);
    };
    abre(t->Spb_RelatorioDocumentoBloqueio);

    // The document detail form on the same record must open the same report. Its button caption
    // carries an & mnemonic.
    TF_BloqueioProducaoDetalheDocumento detalhe(t.get());
    detalhe.Abre(id);
    EXPECT_EQ(detalhe.B_Relatorio->text(), QStringLiteral("&Relatório"));
    abre(detalhe.B_Relatorio);
    // Neither path may raise a warning or any other dialog.
    EXPECT_TRUE(dialogs->record.isEmpty()) << dialogs->record.join(QLatin1Char('\n')).toStdString();

    t->Qr_Bloqueio_Lote_Entrada->close();
    EXPECT_FALSE(t->Spb_RelatorioDocumentoBloqueio->isEnabled());
}

// The report's recall list is the list of its own hold.
TEST_P(RelatorioBloqueioTest, TheReportOpensTheRecallListOfItsHold)
{
    QMap<QString, double> pesos;
    const qint64 id = retencao(4, pesos);
    TF_RelatorioBloqueio relatorio;
    relatorio.Abre(id);
    QString origem;
    // AoMostrar is a static hook the recall list calls when shown. Volta clears it when the test
    // scope ends, so the hook cannot reach later tests.
    TF_BloqueioProducaoRecall::AoMostrar = [&](TF_BloqueioProducaoRecall& lista) { origem = lista.V_Origem; };
    struct Volta
    {
        ~Volta() { TF_BloqueioProducaoRecall::AoMostrar = nullptr; }
    } volta;
    EXPECT_TRUE(relatorio.B_ListaRecall->isEnabled());
    relatorio.B_ListaRecall->click();
    // The list's origin names the hold and its document, for example "Bloqueio 7 - documento
    // RNC-2024-0042".
    EXPECT_EQ(origem, QStringLiteral("Bloqueio %1 - documento %2").arg(id).arg(kDocumento));
    EXPECT_TRUE(dialogs->record.isEmpty()) << dialogs->record.join(QLatin1Char('\n')).toStdString();
}

TEST_P(RelatorioBloqueioTest, SavedAsPdfWhereTheOperatorChooses)
{
    QMap<QString, double> pesos;
    const qint64 id = retencao(2, pesos);
    TF_RelatorioBloqueio r;
    r.Abre(id);
    // The answer has no extension; the report adds ".pdf", as the confirmation message shows.
    const QString arquivo = pasta.filePath(QStringLiteral("retencao"));
    dialogs->saveAnswers.push_back(arquivo);
    r.B_ExportaPdfClick();
    EXPECT_EQ(dialogs->record,
              (QStringList{QStringLiteral("save: Salvar o relatório"),
                           QStringLiteral("information: Relatório salvo em \"%1.pdf\".").arg(arquivo)}));
    const QStringList paginas = pdfPages(arquivo + QStringLiteral(".pdf"));
    ASSERT_EQ(paginas.size(), 1);
    EXPECT_TRUE(paginas.constFirst().contains(QStringLiteral("24030002")));
    // Cancelled: nothing asked further, nothing written.
    dialogs->record.clear();
    // No answer is queued this time, so the save prompt is cancelled and the only dialog recorded
    // is the prompt itself.
    r.B_ExportaPdfClick();
    EXPECT_EQ(dialogs->record, QStringList{QStringLiteral("save: Salvar o relatório")});
}

// Runs every test once per backend; GetParam tells which one is active.
INSTANTIATE_ON_BOTH_BACKENDS(RelatorioBloqueioTest);
