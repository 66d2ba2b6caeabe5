/*
 * Runs poppler's command-line tools and parses what they print: pdfinfo for the page count,
 * pdftotext -layout for each page's text split at form feeds, and pdftotext -bbox for word boxes
 * matched out of its HTML. Every call goes through runProgram, so a tool that fails gives empty
 * text and a recorded test failure.
 */
#include <tests/support/PdfText.h>

#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {
// A PDF point is 1/72 inch, so 72 points give 25.4 mm.
constexpr double kMmPerPoint = 25.4 / 72.0;
}

QString runProgram(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.start(program, arguments);
    // Waits at most 60 seconds; a timeout, crash or nonzero exit returns empty text, which callers
    // then read as -1 pages or no words.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

int pdfPageCount(const QString& pdf)
{
    const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                       .match(runProgram(QStringLiteral("pdfinfo"), {pdf}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QStringList pdfPages(const QString& pdf)
{
    QStringList pages =
        runProgram(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")})
            .split(QLatin1Char('\f'));
    // pdftotext ends each page with a form feed, so splitting leaves a blank last piece, which is
    // dropped.
    if (!pages.isEmpty() && pages.constLast().trimmed().isEmpty()) pages.removeLast();
    return pages;
}

QList<Word> pdfWords(const QString& pdf, int page)
{
    const QString html = runProgram(QStringLiteral("pdftotext"),
                                    {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(page),
                                     QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")});
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<Word> words;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        // Boxes arrive in points and are scaled to millimetres, so xMin 72 becomes left 25.4.
        words.push_back({m.captured(5), m.captured(1).toDouble() * kMmPerPoint,
                         m.captured(2).toDouble() * kMmPerPoint, m.captured(3).toDouble() * kMmPerPoint,
                         m.captured(4).toDouble() * kMmPerPoint});
    }
    return words;
}
