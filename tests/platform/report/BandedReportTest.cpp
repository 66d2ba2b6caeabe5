// The banded report, read back from the PDF it writes with poppler's pdfinfo and pdftotext.
#include <tests/support/PdfText.h>

#include <platform/report/BandedReport.h>

#include <QDate>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

using platform::BandedReport;
using platform::ReportAlignment;
using platform::ReportFont;

namespace {

const Word* find(const QList<Word>& words, const QString& text)
{
    for (const Word& w : words)
        if (w.text == text) return &w;
    return nullptr;
}

QString numbered(const QString& prefix, int first, int last)
{
    QStringList words;
    for (int i = first; i <= last; ++i)
        words << prefix + QString::number(i).rightJustified(4, QLatin1Char('0'));
    return words.join(QLatin1Char(' '));
}

// A4, 10 mm margins; a 20 mm header, a 5 mm detail with a number and a 60 mm wrapped text, an 8 mm
// footer with the print date and the page number.
void layOut(BandedReport& report)
{
    const ReportFont normal{QStringLiteral("Arial"), 10, false, false};
    report.setPageSize(QSizeF(210, 297));
    report.setMargins(QMarginsF(10, 10, 10, 10));
    report.header().setHeight(20);
    report.header()
        .addLabel(QStringLiteral("Listagem"), 0, 5, 100, ReportFont{QStringLiteral("Arial"), 14, true, false})
        .name = QStringLiteral("titulo");
    report.header().addLine(0, 15, 190, 0.75);
    report.detail().setHeight(5);
    report.detail().addField(QStringLiteral("N"), 0, 0, 15, normal, ReportAlignment::Right);
    report.detail().addField(QStringLiteral("TEXTO"), 20, 0, 60, normal, ReportAlignment::Left, true);
    report.footer().setHeight(8);
    report.footer().addLine(0, 0, 190, 0.75);
    report.footer().addLabel(QStringLiteral("Folha"), 150, 1, 15, normal);
    report.footer().addPageNumber(170, 1, 5, normal, ReportAlignment::Right);
    report.footer().addPrintDate(0, 1, 30, normal);
}

QVariantMap row(int n, const QString& text)
{
    return {{QStringLiteral("N"), n}, {QStringLiteral("TEXTO"), text}};
}

} // namespace

TEST(BandedReportTest, WrappedFieldGrowsItsBandAndRowsRunOverPages)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("r.pdf"));
    BandedReport report;
    layOut(report);
    QList<QVariantMap> rows;
    for (int i = 0; i < 80; ++i)
        rows << row(i, i == 10 ? numbered(QStringLiteral("p"), 1, 60)
                               : QStringLiteral("linha%1").arg(i, 3, 10, QLatin1Char('0')));
    report.setRows(rows);
    int beforePrintCalls = 0;
    report.beforePrint = [&] {
        ++beforePrintCalls;
        report.element(QStringLiteral("titulo"))->text = QStringLiteral("Listagem preparada");
    };

    ASSERT_TRUE(report.writePdf(pdf));
    EXPECT_EQ(beforePrintCalls, 1);
    const QStringList pages = pdfPages(pdf);
    ASSERT_GE(pages.size(), 2);
    EXPECT_EQ(pdfPageCount(pdf), pages.size());
    EXPECT_EQ(report.pageCount(), pages.size());

    // Header and footer on every page, with the page's own number and today's date.
    const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    for (int p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE(p + 1);
        EXPECT_TRUE(pages[p].contains(QStringLiteral("Listagem preparada")));
        EXPECT_TRUE(pages[p].contains(QRegularExpression(QStringLiteral("Folha\\s+%1\\s*$").arg(p + 1),
                                                         QRegularExpression::MultilineOption)));
        EXPECT_TRUE(pages[p].contains(today));
    }
    // Every row once, in order, from the first page to the last.
    const QString all = pages.join(QLatin1Char('\n'));
    qsizetype at = -1;
    for (int i = 0; i < 80; ++i) {
        if (i == 10) continue;
        const qsizetype next = all.indexOf(QStringLiteral("linha%1").arg(i, 3, 10, QLatin1Char('0')));
        ASSERT_GT(next, at) << i;
        at = next;
    }
    EXPECT_TRUE(pages.constFirst().contains(QStringLiteral("linha000")));
    EXPECT_TRUE(pages.constLast().contains(QStringLiteral("linha079")));

    // The long text breaks into lines within its 60 mm, and the next row starts below its last line.
    const QList<Word> first = pdfWords(pdf, 1);
    const Word* p0001 = find(first, QStringLiteral("p0001"));
    const Word* p0060 = find(first, QStringLiteral("p0060"));
    const Word* next = find(first, QStringLiteral("linha011"));
    ASSERT_TRUE(p0001 && p0060 && next);
    EXPECT_GT(p0060->top, p0001->bottom);
    for (const Word& w : first)
        if (w.text.startsWith(QLatin1Char('p'))) {
            EXPECT_LE(w.right, 10 + 20 + 60 + 0.2) << w.text.toStdString();
        }
    EXPECT_GE(next->top, p0060->bottom - 0.2);
}

TEST(BandedReportTest, RowTallerThanAPageSplitsAtLinesWithoutLosingAny)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("r.pdf"));
    BandedReport report;
    layOut(report);
    report.setRows({row(1, QStringLiteral("antes")), row(2, numbered(QStringLiteral("w"), 1, 1500)),
                    row(3, QStringLiteral("depois"))});
    ASSERT_TRUE(report.writePdf(pdf));

    const QStringList pages = pdfPages(pdf);
    ASSERT_GE(pages.size(), 3);
    EXPECT_EQ(pdfPageCount(pdf), pages.size());
    // The long row starts on the first page right after the short one, and goes on to the end.
    EXPECT_TRUE(pages.constFirst().contains(QStringLiteral("antes")));
    EXPECT_TRUE(pages.constFirst().contains(QStringLiteral("w0001")));
    EXPECT_TRUE(pages.constLast().contains(QStringLiteral("w1500")));
    EXPECT_TRUE(pages.constLast().contains(QStringLiteral("depois")));
    const QString all = pages.join(QLatin1Char('\n'));
    qsizetype at = -1;
    for (int i = 1; i <= 1500; ++i) {
        const QString w = QStringLiteral("w%1").arg(i, 4, 10, QLatin1Char('0'));
        const qsizetype here = all.indexOf(w);
        ASSERT_GT(here, at) << w.toStdString();
        ASSERT_EQ(all.indexOf(w, here + 1), -1) << w.toStdString() << " printed twice";
        at = here;
    }
    // No line runs into the footer: the detail area ends 8 mm above the bottom margin.
    for (int p = 1; p <= int(pages.size()); ++p)
        for (const Word& w : pdfWords(pdf, p))
            if (w.text.startsWith(QLatin1Char('w'))) {
                EXPECT_LE(w.bottom, 297 - 10 - 8 + 0.2) << w.text.toStdString() << " on page " << p;
            }
}

TEST(BandedReportTest, ElementsSitWhereTheirMillimetresAndAlignmentSay)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("r.pdf"));
    BandedReport report;
    const ReportFont font{QStringLiteral("Arial"), 12, false, false};
    report.setPageSize(QSizeF(210, 297));
    report.setMargins(QMarginsF(15, 12, 10, 20));
    report.header().setHeight(30);
    report.header().addLabel(QStringLiteral("ESQ"), 20, 4, 50, font, ReportAlignment::Left);
    report.header().addLabel(QStringLiteral("DIR"), 20, 10, 50, font, ReportAlignment::Right);
    report.header().addLabel(QStringLiteral("CEN"), 20, 16, 50, font, ReportAlignment::Center);
    // A label grows past its width from the side its alignment anchors.
    report.header().addLabel(QStringLiteral("ETIQUETALONGA"), 100, 4, 5, font, ReportAlignment::Right);
    report.detail().setHeight(6);
    report.detail().addField(QStringLiteral("CAMPO"), 100, 0, 12, font);
    report.footer().setHeight(10);
    report.footer().addLabel(QStringLiteral("RODAPE"), 0, 2, 40, font);
    report.setRows({{{QStringLiteral("CAMPO"), QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ")}}});
    ASSERT_TRUE(report.writePdf(pdf));

    const QList<Word> words = pdfWords(pdf, 1);
    // Horizontal edge or centre, and top of each text, in millimetres from the paper's corner.
    enum Edge { Left, Right, Centre };
    const struct
    {
        const char* text;
        Edge edge;
        double x;
        double top;
    } cases[] = {
        {"ESQ", Left, 15 + 20, 12 + 4},          {"DIR", Right, 15 + 20 + 50, 12 + 10},
        {"CEN", Centre, 15 + 20 + 25, 12 + 16},  {"ETIQUETALONGA", Right, 15 + 100 + 5, 12 + 4},
        {"RODAPE", Left, 15, 297 - 20 - 10 + 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Word* w = find(words, QString::fromLatin1(c.text));
        ASSERT_TRUE(w);
        const double x = c.edge == Left ? w->left : c.edge == Right ? w->right : (w->left + w->right) / 2;
        EXPECT_NEAR(x, c.x, 0.6);
        EXPECT_NEAR(w->top, c.top, 0.6);
    }
    // A field without word wrap is cut to its width.
    const auto cut = std::find_if(words.begin(), words.end(),
                                  [](const Word& w) { return w.text.startsWith(QStringLiteral("ABC")); });
    ASSERT_NE(cut, words.end());
    EXPECT_LT(cut->text.size(), 26);
    EXPECT_LE(cut->right, 15 + 100 + 12 + 0.2);
    EXPECT_NEAR(cut->top, 12 + 30, 0.6);
}

TEST(BandedReportTest, UnwritableFileIsReported)
{
    BandedReport report;
    EXPECT_FALSE(report.writePdf(QStringLiteral("/nonexistent-folder/r.pdf")));
}

namespace {

// Rows "r000", "r001" ... whose VALOR is their number; the one of `comNota` carries a note.
QList<QVariantMap> numberedRows(int n, int comNota = -1)
{
    QList<QVariantMap> rows;
    for (int i = 0; i < n; ++i)
        rows << QVariantMap{
            {QStringLiteral("N"), QStringLiteral("r%1").arg(i, 3, 10, QLatin1Char('0'))},
            {QStringLiteral("VALOR"), double(i)},
            {QStringLiteral("NOTA"), i == comNota ? QStringLiteral("nota da linha") : QString()}};
    return rows;
}

// A4, 10 mm margins: a 20 mm header, a 5 mm detail with a note line below it for the rows that have one,
// a 6 mm page summary, an 8 mm summary, an 8 mm footer "Folha p/n".
void layOutTotals(BandedReport& report)
{
    const ReportFont normal{QStringLiteral("Arial"), 9, false, false};
    report.setPageSize(QSizeF(210, 297));
    report.setMargins(QMarginsF(10, 10, 10, 10));
    report.header().setHeight(20);
    report.header().addLabel(QStringLiteral("Totais"), 0, 5, 100, normal);
    report.detail().setHeight(5);
    report.detail().addField(QStringLiteral("N"), 0, 0, 20, normal);
    report.detail().addField(QStringLiteral("NOTA"), 30, 5, 100, normal, ReportAlignment::Left, true);
    auto prefixed = [](const char* prefix) {
        return [p = QString::fromLatin1(prefix)](const QVariant& v) {
            return p + QString::number(v.toDouble());
        };
    };
    report.pageSummary().setHeight(6);
    report.pageSummary().addSum(QStringLiteral("VALOR"), 0, 1, 40, normal).format = prefixed("S=");
    report.pageSummary().addCount(60, 1, 40, normal).format = prefixed("C=");
    report.summary().setHeight(8);
    report.summary().addSum(QStringLiteral("VALOR"), 0, 1, 40, normal).format = prefixed("G=");
    report.summary().addCount(60, 1, 40, normal).format = prefixed("T=");
    report.footer().setHeight(8);
    report.footer().addPageNumber(150, 1, 40, normal, ReportAlignment::Right, QStringLiteral("Folha %1/%2"));
}

} // namespace

TEST(BandedReportTest, PageSummariesCoverTheirPagesRowsAndTheSummaryEveryRow)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("r.pdf"));
    BandedReport report;
    layOutTotals(report);
    // Once, on the first page: a wrapped title that pushes the first rows down; column titles on each page.
    const ReportFont normal{QStringLiteral("Arial"), 9, false, false};
    report.title().setHeight(6);
    report.title().addLabel(numbered(QStringLiteral("t"), 1, 80), 0, 0, 60, normal).wordWrap = true;
    report.columnHeader().setHeight(6);
    report.columnHeader().addLabel(QStringLiteral("COLUNA"), 0, 1, 30, normal);
    report.setRows(numberedRows(150, 7));
    ASSERT_TRUE(report.writePdf(pdf));

    const QStringList pages = pdfPages(pdf);
    ASSERT_GE(pages.size(), 3);
    const QRegularExpression row(QStringLiteral("\\br(\\d{3})\\b"));
    int seen = 0;
    for (int p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE(p + 1);
        int count = 0;
        double sum = 0;
        for (auto m = row.globalMatch(pages[p]); m.hasNext(); ++count)
            sum += m.next().captured(1).toInt();
        EXPECT_GT(count, 0);
        EXPECT_TRUE(pages[p].contains(QStringLiteral("S=%1").arg(sum))) << pages[p].toStdString();
        EXPECT_TRUE(pages[p].contains(QStringLiteral("C=%1").arg(count)));
        EXPECT_TRUE(pages[p].contains(QStringLiteral("Folha %1/%2").arg(p + 1).arg(pages.size())));
        EXPECT_EQ(pages[p].count(QStringLiteral("COLUNA")), 1);
        EXPECT_EQ(pages[p].contains(QStringLiteral("G=")), p + 1 == pages.size());
        EXPECT_EQ(pages[p].contains(QStringLiteral("t0080")), p == 0);
        seen += count;
    }
    EXPECT_EQ(seen, 150);
    EXPECT_TRUE(pages.constLast().contains(QStringLiteral("G=%1").arg(149 * 150 / 2)));
    EXPECT_TRUE(pages.constLast().contains(QStringLiteral("T=150")));

    // The title's last line, then the column titles, then the rows; a note takes a line below its row
    // only, and every page summary sits right below its page's last row.
    const QList<Word> first = pdfWords(pdf, 1);
    const Word* t80 = find(first, QStringLiteral("t0080"));
    const Word* coluna = find(first, QStringLiteral("COLUNA"));
    const Word* r0 = find(first, QStringLiteral("r000"));
    const Word* r1 = find(first, QStringLiteral("r001"));
    const Word* r7 = find(first, QStringLiteral("r007"));
    const Word* r8 = find(first, QStringLiteral("r008"));
    const Word* nota = find(first, QStringLiteral("nota"));
    ASSERT_TRUE(t80 && coluna && r0 && r1 && r7 && r8 && nota);
    EXPECT_GT(coluna->top, t80->bottom);
    EXPECT_GT(r0->top, coluna->bottom);
    EXPECT_NEAR(r1->top - r0->top, 5, 0.2);
    EXPECT_NEAR(nota->top - r7->top, 5, 0.3);
    EXPECT_GT(r8->top, nota->bottom - 0.2);
    for (int p = 1; p <= int(pages.size()); ++p) {
        const QList<Word> words = pdfWords(pdf, p);
        double lastRow = 0;
        const Word* sum = nullptr;
        for (const Word& w : words) {
            if (row.match(w.text).hasMatch()) lastRow = std::max(lastRow, w.top);
            if (w.text.startsWith(QStringLiteral("S="))) sum = &w;
        }
        ASSERT_TRUE(sum) << p;
        EXPECT_NEAR(sum->top - lastRow, 5 + 1, 0.3) << p;
    }
}

TEST(BandedReportTest, SummaryFollowsTheLastRowsOrTakesAPageOfItsOwn)
{
    // 48 rows of 5 mm fill a page: 277 mm printable less 20 header, 6 page summary and 8 footer.
    const struct
    {
        int rows;
        int pages;
    } cases[] = {{40, 1}, {48, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("r.pdf"));
        BandedReport report;
        layOutTotals(report);
        report.setRows(numberedRows(c.rows));
        ASSERT_TRUE(report.writePdf(pdf));
        const QStringList pages = pdfPages(pdf);
        ASSERT_EQ(pages.size(), c.pages);
        EXPECT_TRUE(pages.constFirst().contains(QStringLiteral("C=%1").arg(c.rows)));
        EXPECT_TRUE(pages.constLast().contains(QStringLiteral("T=%1").arg(c.rows)));
        // A page that holds only the summary has no rows and so no page summary.
        EXPECT_EQ(pages.constLast().contains(QStringLiteral("S=")), c.pages == 1);
    }
}
