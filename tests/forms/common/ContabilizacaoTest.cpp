// The accounting inconsistency screen and its report, on both backends; the report is read back
// from its PDF with poppler's pdfinfo and pdftotext.
#include <data/AliasBanco.h>
#include <tests/support/PdfText.h>
#include <tests/support/ScriptedDialogs.h>
#include <tests/support/TestPlant.h>

#include <forms/common/U_ProcessarContabilizacaoInconsistencia.h>
#include <platform/core/Exception.h>
#include <platform/db/Query.h>
#include <platform/grid/QueryModel.h>

#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <algorithm>
#include <memory>

namespace {

// Words "<prefix>001 <prefix>002 ..." until the text is at least `length` characters long.
QString words(const QString& prefix, int length)
{
    // Appends numbered words until the text reaches `length`, so the result can run past it by
    // part of one word. For example, words("conta", 400) gives "conta001" (8 characters) and then
    // " conta002" and onward (9 each), stopping at 45 words and 404 characters. Numbers above 999
    // get four digits.
    QString text;
    for (int i = 1; text.size() < length; ++i)
        text += (text.isEmpty() ? QString() : QStringLiteral(" ")) + prefix +
                QString::number(i).rightJustified(3, QLatin1Char('0'));
    return text;
}

} // namespace

// Fixture for every test here, run once per backend by the instantiation at the end; each helper
// opens its own query on AliasBanco.
class ContabilizacaoTest : public DataBaseTest
{
protected:
    // What the online accounting leaves for this session: pending inconsistencies made visible.
    static void registra(int empresa, const QString& chave, const QString& especie, const QString& documento,
                         const QString& descricao)
    {
        // Calls the server function registra_inconsistencia through a one-row SELECT, so the query
        // is opened rather than executed; the rows it leaves reach the screen only after grava.
        platform::Query q(nullptr, AliasBanco);
        q.setSql({QStringLiteral(
            "SELECT registra_inconsistencia(:empresa, :chave, :especie, :documento, :descricao) FROM DUAL")});
        q.paramByName(QStringLiteral("empresa")).setInteger(empresa);
        q.paramByName(QStringLiteral("chave")).setText(chave);
        q.paramByName(QStringLiteral("especie")).setText(especie);
        q.paramByName(QStringLiteral("documento")).setText(documento);
        q.paramByName(QStringLiteral("descricao")).setText(descricao);
        q.open();
    }
    // Runs any statement that returns rows for its side effect only; the result set is discarded
    // with the query.
    static void executa(const QString& sql)
    {
        platform::Query q(nullptr, AliasBanco);
        q.setSql({sql});
        q.open();
    }
    // Writes what registra left pending into the table the screen reads; each test calls it before
    // building the screen.
    static void grava() { executa(QStringLiteral("SELECT grava_inconsistencia() FROM DUAL")); }

    // Each test writes its PDFs here; the directory is removed with the fixture.
    QTemporaryDir dir;
};

TEST_P(ContabilizacaoTest, GridShowsSixColumnsAndCutDescriptionWhileReportPrintsItWhole)
{
    // 404 characters in 45 distinct words (see words), long enough to pass the grid's
    // 250-character cut.
    const QString longa = words(QStringLiteral("conta"), 400);
    registra(1, QStringLiteral("K1"), QStringLiteral("CTE"), QStringLiteral("1001"),
             QStringLiteral("Centro de custo inválido"));
    registra(1, QStringLiteral("K2"), QStringLiteral("NFE"), QStringLiteral("1002"), longa);
    grava();
    TF_ProcessarContabilizacaoInconsistencia tela;

    // Walks the header in visual order, skipping hidden sections and mapping each one back to its
    // logical column. This checks both the on-screen order of the query fields and the title the
    // model gives each of them.
    auto visiveis = [&] {
        QStringList campos;
        QStringList titulos;
        const QHeaderView* h = tela.cxGrid1DBTableView1->horizontalHeader();
        for (int v = 0; v < h->count(); ++v) {
            const int c = h->logicalIndex(v);
            if (h->isSectionHidden(c)) continue;
            campos << tela.Q_Inconsistencia->fieldName(c).toUpper();
            titulos << tela.DS_Inconsistencia->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        }
        return std::pair(campos, titulos);
    };
    const QStringList campos{QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("DATA"),
                             QStringLiteral("CHAVE"),          QStringLiteral("ESPECIE"),
                             QStringLiteral("DOCUMENTO"),      QStringLiteral("DESCRICAO")};
    const QStringList titulos{QStringLiteral("Empresa"),   QStringLiteral("Data"),
                              QStringLiteral("Chave"),     QStringLiteral("Espécie"),
                              QStringLiteral("Documento"), QStringLiteral("Descrição")};
    EXPECT_EQ(visiveis(), std::pair(campos, titulos));
    // The header alignment flags must include horizontal centring.
    EXPECT_TRUE(tela.cxGrid1DBTableView1->horizontalHeader()->defaultAlignment() & Qt::AlignHCenter);
    // The footer counts the rows read by the query, with no space after the colon.
    EXPECT_EQ(tela.lblTotalEmpresa->text(), QStringLiteral("Total:2"));

    // Ordered by date, then kind.
    const int descricao = tela.Q_Inconsistencia->fieldIndex(QStringLiteral("DESCRICAO"));
    const int chave = tela.Q_Inconsistencia->fieldIndex(QStringLiteral("CHAVE"));
    // Both rows are written the same session, so the order falls to the kind: "CTE" sorts before
    // "NFE" and K1 comes first.
    EXPECT_EQ(tela.DS_Inconsistencia->index(0, chave).data().toString(), QStringLiteral("K1"));
    // The grid's data holds only the first 250 characters of the 404-character description of K2.
    EXPECT_EQ(tela.DS_Inconsistencia->index(1, descricao).data().toString(), longa.left(250));

    // The error dialog reopens the query: the grid keeps its columns and the footer follows.
    tela.Q_Inconsistencia->close();
    // "Total:3" below expects the two rows written before this call to still be read along with
    // K3.
    executa(QStringLiteral("SELECT zera_inconsistencia() FROM DUAL"));
    registra(1, QStringLiteral("K3"), QStringLiteral("NFS"), QStringLiteral("1003"),
             QStringLiteral("Sem histórico"));
    grava();
    tela.Q_Inconsistencia->open();
    EXPECT_EQ(visiveis(), std::pair(campos, titulos));
    EXPECT_EQ(tela.lblTotalEmpresa->text(), QStringLiteral("Total:3"));

    // The report prints the whole description, over several lines of its column.
    const QString pdf = dir.filePath(QStringLiteral("r.pdf"));
    // Exports straight to the given path, without the save and overwrite prompts tested in
    // ExportButtonAsksForTheFileAndTheOverwrite.
    tela.ExportaPdf(pdf);
    // Joining the per-page text lets the search ignore page breaks.
    const QString texto = pdfPages(pdf).join(QLatin1Char('\n'));
    // "conta001" and "conta045", the first and last words of longa; the last one starts well past
    // character 250.
    const QString primeira = longa.section(QLatin1Char(' '), 0, 0);
    const QString ultima = longa.section(QLatin1Char(' '), -1);
    ASSERT_TRUE(texto.contains(primeira));
    ASSERT_TRUE(texto.contains(ultima)) << "the text beyond 250 characters is missing";
    const QStringList linhas = texto.split(QLatin1Char('\n'));
    // No single extracted line may hold both ends, so the description must wrap inside its column
    // rather than print on one line.
    for (const QString& l : linhas)
        EXPECT_FALSE(l.contains(primeira) && l.contains(ultima));
    EXPECT_TRUE(texto.contains(QStringLiteral("Centro de custo inválido")));
}

TEST_P(ContabilizacaoTest, HeaderShowsCurrentCompanyAndServerDay)
{
    // Stored in mixed case; the screen and the report are expected to show it upper-cased.
    plant->sql(QStringLiteral("INSERT INTO KELDA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (7, "
                              "'Frigorifico Boa Vista ltda')"));
    // The server runs three days behind the workstation: the period must follow the server.
    plant->sql(QStringLiteral(
        "INSERT INTO KELDA.PARAMETRO_PLANTA (NOME, VALOR) VALUES ('DESLOCAMENTO_RELOGIO', '-259200')"));
    // Makes company 7 the session's current company, which the screen's header reads.
    executa(QStringLiteral("SELECT set_empresa(7) FROM DUAL"));
    registra(7, QStringLiteral("K1"), QStringLiteral("NFE"), QStringLiteral("55"),
             QStringLiteral("Conta contábil inexistente"));
    grava();

    TF_ProcessarContabilizacaoInconsistencia tela;
    // The server's day, expected at both ends of the period.
    const QString dia = QDate::currentDate().addDays(-3).toString(QStringLiteral("dd/MM/yyyy"));
    EXPECT_EQ(tela.sEmpresaContabil, QStringLiteral("FRIGORIFICO BOA VISTA LTDA"));
    EXPECT_EQ(tela.sPeriodoContabil, dia + QStringLiteral(" a ") + dia);

    const QString pdf = dir.filePath(QStringLiteral("r.pdf"));
    tela.ExportaPdf(pdf);
    const QString texto = pdfPages(pdf).join(QLatin1Char('\n'));
    // The workstation's own day, which only the print date uses.
    const QString hoje = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    // The \s+ in these patterns accepts whatever spacing pdftotext puts between a label and its
    // value.
    EXPECT_TRUE(texto.contains(QRegularExpression(QStringLiteral("Empresa:\\s+FRIGORIFICO BOA VISTA LTDA"))));
    EXPECT_TRUE(texto.contains(
        QRegularExpression(QStringLiteral("Período:\\s+%1 a %1").arg(QRegularExpression::escape(dia)))));
    // The print date is the workstation's day of printing.
    EXPECT_TRUE(texto.contains(QRegularExpression(
        QStringLiteral("Emissão:\\s+%1\\s+Pag\\.:\\s+1\\b").arg(QRegularExpression::escape(hoje)))));
    // The date column shows the day only.
    EXPECT_TRUE(texto.contains(
        QRegularExpression(QStringLiteral("\\b7\\s+%1\\s+K1\\s+NFE\\s+55\\s+Conta contábil inexistente")
                               .arg(QRegularExpression::escape(dia)))));
}

TEST_P(ContabilizacaoTest, LongReportRunsOverA4PagesWithTheLayoutInPlace)
{
    // Zero-padded numbers keep keys, kinds and documents in the same order as i. Every 7th row (42
    // of them) gets a description of about 600 characters that spreads over several lines, which
    // forces page breaks sooner.
    for (int i = 1; i <= 300; ++i) {
        const QString n = QString::number(i).rightJustified(3, QLatin1Char('0'));
        registra(1, QStringLiteral("K") + n, QStringLiteral("E") + n, QStringLiteral("D") + n,
                 i % 7 == 0 ? words(QStringLiteral("x") + n + QStringLiteral("w"), 600)
                            : QStringLiteral("Erro ") + n);
    }
    grava();
    TF_ProcessarContabilizacaoInconsistencia tela;
    // All 300 rows are read, not just the first page of them.
    ASSERT_EQ(tela.Q_Inconsistencia->recordCount(), 300);
    EXPECT_EQ(tela.lblTotalEmpresa->text(), QStringLiteral("Total:300"));

    const QString pdf = dir.filePath(QStringLiteral("r.pdf"));
    tela.ExportaPdf(pdf);
    // pdfinfo prints the page size name and the page count, which are checked against the page
    // split given by pdftotext.
    const QString info = runProgram(QStringLiteral("pdfinfo"), {pdf});
    EXPECT_TRUE(info.contains(QStringLiteral("(A4)"))) << info.toStdString();
    const QStringList pages = pdfPages(pdf);
    ASSERT_GT(pages.size(), 1);
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(pages.size()))));
    // The first and last records land on the first and last pages.
    EXPECT_TRUE(pages.constFirst().contains(QStringLiteral("D001")));
    EXPECT_TRUE(pages.constLast().contains(QStringLiteral("D300")));
    // The title and the running page number repeat on every page, so the page header band is
    // printed on each one.
    for (int p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE(p + 1);
        EXPECT_TRUE(pages[p].contains(QStringLiteral("Relação Inconsistências Contabilização")));
        EXPECT_TRUE(pages[p].contains(QRegularExpression(QStringLiteral("Pag\\.:\\s+%1\\b").arg(p + 1))));
    }

    // Where the first page puts things, in mm from the paper's corner (margins 6.35 left and top).
    const QList<Word> palavras = pdfWords(pdf, 1);
    enum Borda { Esquerda, Direita };
    const struct
    {
        const char* texto;
        Borda borda;
        double x;
        double topo;
    } casos[] = {
        {"Contabilização", Direita, 6.35 + 99.7 + 97.1, 6.35 + 11.4}, // the title ends at its right edge
        {"Empresa:", Esquerda, 6.35 + 0.8, 6.35 + 20.6},
        {"Período:", Esquerda, 6.35 + 2.1, 6.35 + 25.4},
        {"Documento", Esquerda, 6.35 + 86.5, 6.35 + 33.3},
        {"Descrição", Esquerda, 6.35 + 108.0, 6.35 + 33.3},
        {"D001", Esquerda, 6.35 + 86.5, 6.35 + 38.1}, // the first detail band, under the header
        {"K001", Direita, 6.35 + 31.0 + 17.5, 6.35 + 38.1},
        {"Kelda", Esquerda, 6.35, 296.9 - 19.05 - 5.0 + 0.5}, // the footer, above the bottom margin
        {"Pag.:", Esquerda, 6.35 + 178.9, 296.9 - 19.05 - 5.0 + 0.5},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        // Takes the first word with exactly this text, so each text must first occur where its
        // case places it.
        const auto w = std::find_if(palavras.begin(), palavras.end(),
                                    [&](const Word& p) { return p.text == QString::fromUtf8(c.texto); });
        ASSERT_NE(w, palavras.end());
        EXPECT_NEAR(c.borda == Esquerda ? w->left : w->right, c.x, 0.6);
        EXPECT_NEAR(w->top, c.topo, 0.6);
    }
}

TEST_P(ContabilizacaoTest, ExportButtonAsksForTheFileAndTheOverwrite)
{
    registra(1, QStringLiteral("K1"), QStringLiteral("NFE"), QStringLiteral("1001"),
             QStringLiteral("Conta bloqueada"));
    grava();
    TF_ProcessarContabilizacaoInconsistencia tela;
    const QString novo = dir.filePath(QStringLiteral("novo.pdf"));
    const QString existente = dir.filePath(QStringLiteral("existente.pdf"));
    const QString semExtensao = dir.filePath(QStringLiteral("relatorio"));

    // ScriptedDialogs records each prompt as "kind: text", in order.
    const QString salvar = QStringLiteral("save: Exportar o relatório");
    const QString substituir = QStringLiteral("confirm: Arquivo já existe. Deseja substituí-lo?");
    const QString concluida = QStringLiteral("information: Exportação do relatório concluída.");
    const struct
    {
        const char* caso;
        QString resposta;
        bool confirma;
        QStringList mensagens;
        QString gravado; // the file that must now hold the report, if any
    } casos[] = {
        {"cancelled", QString(), false, {salvar}, QString()},
        {"new file", novo, false, {salvar, concluida}, novo},
        {"existing, kept", existente, false, {salvar, substituir}, QString()},
        {"existing, replaced", existente, true, {salvar, substituir, concluida}, existente},
        {"no extension", semExtensao, false, {salvar, concluida}, semExtensao + QStringLiteral(".pdf")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // Resets the files before each case: the new names are removed and the existing one is
        // rewritten with known bytes.
        QFile::remove(novo);
        QFile::remove(semExtensao + QStringLiteral(".pdf"));
        QFile antigo(existente);
        ASSERT_TRUE(antigo.open(QIODevice::WriteOnly));
        antigo.write("antigo");
        antigo.close();

        ScriptedDialogs dialogs;
        if (!c.resposta.isEmpty()) dialogs.saveAnswers.push_back(c.resposta);
        // A confirmation answer is queued in every case, but it is only used when the chosen file
        // already exists.
        dialogs.confirmAnswers.push_back(c.confirma);
        tela.B_ExportaPdf->click();
        EXPECT_EQ(dialogs.record, c.mensagens);

        // The file the case writes must start with the PDF signature. The existing file otherwise
        // keeps its first five bytes "antig", and the rest must not exist, because a failed open
        // reads as empty.
        for (const QString& arquivo : {novo, existente, semExtensao + QStringLiteral(".pdf")}) {
            QFile f(arquivo);
            const QByteArray inicio = f.open(QIODevice::ReadOnly) ? f.read(5) : QByteArray();
            if (arquivo == c.gravado) {
                EXPECT_EQ(inicio, QByteArray("%PDF-")) << arquivo.toStdString();
            } else if (arquivo == existente) {
                EXPECT_EQ(inicio, QByteArray("antig"));
            } else {
                EXPECT_TRUE(inicio.isEmpty()) << arquivo.toStdString();
            }
        }
    }
}

TEST_P(ContabilizacaoTest, PrintingWithoutAPrinterSaysSo)
{
    // Only meaningful where no printer is installed; elsewhere the click would send the report to
    // a real printer.
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "this workstation has a printer: the report would really be printed";
    TF_ProcessarContabilizacaoInconsistencia tela;
    try {
        // Expected to throw a platform::Exception whose message begins with the no-printer text,
        // instead of printing.
        tela.B_ImprimeClick();
        FAIL() << "no exception";
    } catch (const platform::Exception& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Nenhuma impressora disponível"))) << e.what();
    }
}

// Runs every test above once per backend.
INSTANTIATE_ON_BOTH_BACKENDS(ContabilizacaoTest);
