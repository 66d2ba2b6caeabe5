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
