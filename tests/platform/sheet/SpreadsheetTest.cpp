// The spreadsheet writers, read back by readers of their own: .xlsx by openpyxl, .xls by libfreexl (values)
// and xlrd (number formats, fonts, the frozen header, the filter's range, the sheet's name).
#include <platform/core/Exception.h>
#include <platform/sheet/Spreadsheet.h>
#include <platform/sheet/SpreadsheetCells.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>
#include <freexl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A cell as a reader sees it. kind: null, number, text, date, datetime, time; `text` holds texts and
// dates as "yyyy-MM-dd[ HH:mm:ss]", `number` numbers.
struct ReadCell
{
    QString kind;
    QString text;
    double number = 0;
    // Number format as the reader reports it; readXlsx clears it for blanks, and readXls fills it
    // from xlrd only when styles are requested, so it stays empty otherwise.
    QString format;
    // Header boldness; openpyxl reports the font's bold flag, xlrd counts a font weight of 700 or
    // more as bold.
    bool bold = false;
};
using ReadSheet = QList<QList<ReadCell>>;

// Looks only in /usr/bin; when no python3 is there, the bare name is left for QProcess to find on
// PATH.
QString python()
{
    // The distribution's interpreter carries the distribution's reader packages.
    const QString system =
        QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
    return system.isEmpty() ? QStringLiteral("python3") : system;
}

// Runs the script with the workbook as sys.argv[1] and parses what it prints as a JSON array; on
// any failure the caller gets an empty array, so it sees zero rows instead of crashing.
QJsonArray runPython(const char* script, const QString& file)
{
    QProcess p;
    p.start(python(), {QStringLiteral("-c"), QString::fromUtf8(script), file});
    // A timeout (two minutes, for the 65,535-row files), a crash or a nonzero exit all count as a
    // reader failure, recorded as a non-fatal gtest failure along with the script's stderr.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << "reader failed on " << file.toStdString() << ": "
                      << p.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).array();
}

// Prints every row as a list of [kind, text or number, number_format, bold] cells; ints and floats
// both become floats, so writers may store whole numbers either way.
const char* kOpenpyxlCells = R"(
import sys, json, datetime, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
def cell(c):
    v = c.value
    if v is None:
        return ['null', '', c.number_format, bool(c.font.b)]
    if isinstance(v, datetime.datetime):
        v = v + datetime.timedelta(microseconds=500000)  # serial fractions land a hair early
        if v.time() < datetime.time(0, 0, 1):
            return ['date', v.strftime('%Y-%m-%d'), c.number_format, bool(c.font.b)]
        return ['datetime', v.strftime('%Y-%m-%d %H:%M:%S'), c.number_format, bool(c.font.b)]
    if isinstance(v, datetime.time):
        return ['time', v.strftime('%H:%M:%S'), c.number_format, bool(c.font.b)]
    if isinstance(v, (int, float)):
        return ['number', float(v), c.number_format, bool(c.font.b)]
    return ['text', v, c.number_format, bool(c.font.b)]
print(json.dumps([[cell(c) for c in row] for row in ws.iter_rows()]))
)";

// formatting_info=True is what makes xlrd load xf_list, format_map and font_list; empty cells give
// ['', False], which matches blank()'s empty format.
const char* kXlrdStyles = R"(
import sys, json, xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
sheet = book.sheet_by_index(0)
def style(cell):
    if cell.ctype == xlrd.XL_CELL_EMPTY:
        return ['', False]
    xf = book.xf_list[cell.xf_index]
    return [book.format_map[xf.format_key].format_str, bool(book.font_list[xf.font_index].weight >= 700)]
print(json.dumps([[style(sheet.cell(r, c)) for c in range(sheet.ncols)] for r in range(sheet.nrows)]))
)";

// Turns the openpyxl JSON into ReadCells; c[1] is read both ways because it holds a string for
// texts and dates and a number for numbers, and the other reading yields an empty string or 0.
ReadSheet readXlsx(const QString& file)
{
    ReadSheet sheet;
    for (const QJsonValue& row : runPython(kOpenpyxlCells, file)) {
        QList<ReadCell> cells;
        for (const QJsonValue& v : row.toArray()) {
            const QJsonArray c = v.toArray();
            ReadCell cell{c[0].toString(), c[1].toString(), c[1].toDouble(), c[2].toString(), c[3].toBool()};
            // Whatever format openpyxl reports for an empty cell is dropped, so blanks read ""
            // from both readers, as blank() expects.
            if (cell.kind == QStringLiteral("null")) cell.format.clear();
            cells << cell;
        }
        sheet << cells;
    }
    return sheet;
}

// Values through libfreexl, which also tells dates apart by their number format; formats and fonts
// through xlrd. Both check the file's structure on the way.
ReadSheet readXls(const QString& file, bool withStyles = true)
{
    ReadSheet sheet;
    const void* handle = nullptr;
    const QByteArray name = QFile::encodeName(file);
    // Each libfreexl call runs only while rc is still FREEXL_OK, and both loops test rc too, so
    // the first error stops the read while keeping the rows gathered so far, the failing row
    // included.
    int rc = freexl_open(name.constData(), &handle);
    unsigned rows = 0;
    unsigned short columns = 0;
    // Index 0 selects the first worksheet; the dimensions give the row and column counts the loops
    // walk, with zero-based indices.
    if (rc == FREEXL_OK) rc = freexl_select_active_worksheet(handle, 0);
    if (rc == FREEXL_OK) rc = freexl_worksheet_dimensions(handle, &rows, &columns);
    for (unsigned r = 0; rc == FREEXL_OK && r < rows; ++r) {
        QList<ReadCell> cells;
        for (unsigned short c = 0; rc == FREEXL_OK && c < columns; ++c) {
            FreeXL_CellValue v;
            rc = freexl_get_cell_value(handle, r, c, &v);
            ReadCell cell;
            // Maps libfreexl's cell types onto the reader kinds; format and bold stay at their
            // defaults here and are filled from xlrd below.
            switch (v.type) {
            case FREEXL_CELL_INT:
                // Integer and double cells both read as "number", so the comparison does not
                // depend on which record the writer chose.
                cell = {QStringLiteral("number"), {}, double(v.value.int_value)};
                break;
            case FREEXL_CELL_DOUBLE:
                cell = {QStringLiteral("number"), {}, v.value.double_value};
                break;
            // Inline strings and strings from the shared-string table read alike.
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
                cell = {QStringLiteral("text"), QString::fromUtf8(v.value.text_value)};
                break;
            case FREEXL_CELL_DATE:
                cell = {QStringLiteral("date"), QString::fromUtf8(v.value.text_value)};
                break;
            case FREEXL_CELL_DATETIME:
                cell = {QStringLiteral("datetime"), QString::fromUtf8(v.value.text_value)};
                break;
            case FREEXL_CELL_TIME:
                cell = {QStringLiteral("time"), QString::fromUtf8(v.value.text_value)};
                break;
            // Empty cells and any other type read as blanks.
            default:
                cell = {QStringLiteral("null")};
                break;
            }
            cells << cell;
        }
        sheet << cells;
    }
    freexl_close(handle);
    // EXPECT rather than ASSERT, so the partial sheet still goes back and the caller's size checks
    // report as well.
    EXPECT_EQ(rc, FREEXL_OK) << "libfreexl could not read " << file.toStdString();

    // Callers that need only values pass false and skip the second reader process.
    if (withStyles) {
        const QJsonArray styles = runPython(kXlrdStyles, file);
        // Both readers must see the same number of rows; the std::min bounds keep a mismatch from
        // indexing past either list.
        EXPECT_EQ(styles.size(), sheet.size());
        for (qsizetype r = 0; r < std::min(styles.size(), sheet.size()); ++r) {
            const QJsonArray row = styles[r].toArray();
            for (qsizetype c = 0; c < std::min(row.size(), sheet[r].size()); ++c) {
                sheet[r][c].format = row[c].toArray()[0].toString();
                sheet[r][c].bold = row[c].toArray()[1].toBool();
            }
        }
    }
    return sheet;
}

enum class Format { Xlsx, Xls };

// What a sheet shows around its cells, as a reader finds it: the sheet's name, the first cell below the
// frozen panes ("" when nothing is frozen), the autofilter's range, and the number format of each cell of
// the first data row.
struct ReadLayout
{
    QString name;
    QString frozenAt;
    QString filter;
    QStringList formats;
};

const char* kOpenpyxlLayout = R"(
import sys, json, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
print(json.dumps([ws.title, ws.freeze_panes or '', ws.auto_filter.ref or '',
                  [c.number_format for c in ws[2]] if ws.max_row > 1 else []]))
)";

// Rebuilds the frozen cell from the split positions: one frozen row and no frozen column give
// cellname(1, 0), i.e. "A2".
const char* kXlrdLayout = R"(
import sys, json, xlrd
from xlrd.formula import cellname, rangename2d
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
sh = book.sheet_by_index(0)
frozen = cellname(sh.horz_split_pos, sh.vert_split_pos) if sh.panes_are_frozen else ''
area = ''
for n in book.name_obj_list:
    if n.name == '_FilterDatabase' and n.builtin and n.hidden and n.scope == 0:
        _, rlo, rhi, clo, chi = n.area2d()
        area = rangename2d(rlo, rhi, clo, chi).replace('$', '')
formats = [book.format_map[book.xf_list[sh.cell_xf_index(1, c)].format_key].format_str
           for c in range(sh.ncols)] if sh.nrows > 1 else []
print(json.dumps([sh.name, frozen, area, formats]))
)";

// Anything but exactly four fields, including the empty array from a failed reader, gives an
// all-empty layout, so the name check fails.
ReadLayout readLayout(const char* script, const QString& file)
{
    const QJsonArray a = runPython(script, file);
    if (a.size() != 4) return {};
    QStringList formats;
    for (const QJsonValue& f : a[3].toArray())
        formats << f.toString();
    return {a[0].toString(), a[1].toString(), a[2].toString(), formats};
}

// One parameter of the suite: a format's two writers with the readers that check its output.
struct Writer
{
    Format format;
    const char* suffix;
    // Plain writer, captions and rows; the tests expect it to throw platform::Exception when it
    // cannot write.
    void (*write)(const QString&, const QStringList&, const QList<QList<QVariant>>&);
    // Writer taking a SheetContent and a progress callback; the tests expect false when the
    // callback stops it and true after a full write.
    bool (*writeSheet)(const QString&, const platform::SheetContent&, const platform::WriteProgress&);
    ReadSheet (*read)(const QString&);
    ReadLayout (*layout)(const QString&);
    // Every row of the file, the header's included.
    qsizetype (*rowCount)(const QString&);
};

// Uses openpyxl's read-only max_row; -1 when the reader fails, so no expected count can match by
// accident.
qsizetype xlsxRowCount(const QString& file)
{
    const char* count = R"(
import sys, json, openpyxl
print(json.dumps([openpyxl.load_workbook(sys.argv[1], read_only=True).worksheets[0].max_row]))
)";
    const QJsonArray a = runPython(count, file);
    return a.isEmpty() ? -1 : a[0].toInteger();
}

// Declared ahead so kWriters can name it.
qsizetype xlsRowCount(const QString& file);

const Writer kWriters[] = {
    {Format::Xlsx, "xlsx", platform::writeXlsx,
     [](const QString& f, const platform::SheetContent& s, const platform::WriteProgress& p) {
         return platform::writeXlsx(f, s, p);
     },
     readXlsx, [](const QString& f) { return readLayout(kOpenpyxlLayout, f); }, xlsxRowCount},
    {Format::Xls, "xls", platform::writeXls,
     [](const QString& f, const platform::SheetContent& s, const platform::WriteProgress& p) {
         return platform::writeXls(f, s, p);
     },
     [](const QString& f) { return readXls(f); }, [](const QString& f) { return readLayout(kXlrdLayout, f); },
     xlsRowCount},
};

// Values only: the row count comes from libfreexl's worksheet dimensions.
qsizetype xlsRowCount(const QString& file)
{
    return readXls(file, false).size();
}

// Every test gets a fresh QTemporaryDir, removed with the fixture.
class SpreadsheetTest : public ::testing::TestWithParam<Writer>
{
protected:
    QString file(const QString& base = QStringLiteral("planilha")) const
    {
        // For example "planilha.xlsx" or "planilha.xls" inside the test's directory.
        return dir.filePath(base + QLatin1Char('.') + QLatin1String(GetParam().suffix));
    }
    QTemporaryDir dir;
};

QDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    // Seconds and the time of day default to zero, so at(2024, 3, 15) is that day's midnight.
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

// What a reader should find: kind, text or number, number format ("" for blanks).
struct Expected
{
    const char* kind;
    QString text;
    double number = 0;
    // Every non-blank value without a date is expected to carry "General".
    const char* format = "General";
};

Expected num(double v)
{
    return {"number", {}, v};
}
Expected txt(const QString& s)
{
    return {"text", s};
}
Expected date(const char* s)
{
    return {"date", QString::fromLatin1(s), 0, "dd/mm/yyyy"};
}
Expected dateTime(const char* s)
{
    return {"datetime", QString::fromLatin1(s), 0, "dd/mm/yyyy hh:mm:ss"};
}
Expected blank()
{
    return {"null", {}, 0, ""};
}

// Row 0 is the header, expected as bold text; all data rows must come back unbolded.
TEST_P(SpreadsheetTest, CellsComeBackInTheirOwnTypes)
{
    const QStringList captions = {QStringLiteral("Código"),     QStringLiteral("Descrição \"com aspas\""),
                                  QStringLiteral("Quantidade"), QStringLiteral("Peso líquido"),
                                  QStringLiteral("Produção"),   QStringLiteral("Observação")};
    const QString accents = QStringLiteral("Peça de açúcar — “especial” € ÀÉÎÕÜ");
    const QString quotes = QStringLiteral("Texto com \"aspas\" e 'apóstrofo'; <tag> & mais");
    const QList<QList<QVariant>> rows = {
        {qlonglong(1234567), accents, 42, 12.345, at(2024, 3, 15), at(2024, 3, 15, 14, 30, 5)},
        {qlonglong(-98765), quotes, -3, -0.5, QDate(1999, 12, 31), QStringLiteral("Linha 1\nLinha 2")},
        // Blanks of every kind; a date-time at midnight is a date; the days around the 1900 leap-year slip;
        // a code too long for a spreadsheet's 15 digits stays text.
        {QVariant(), QString(), QVariant(QMetaType(QMetaType::QDateTime)), 0.0, at(1900, 2, 28),
         qlonglong(123456789012345678)},
        {qlonglong(0), QStringLiteral("="), std::nan(""), 1e-7, at(1900, 3, 1, 6, 0, 0), at(1900, 1, 1)},
    };
    // The header is prepended, so expected holds one row more than rows; the midnight QDateTime
    // reads as a date, the NaN and the null QDateTime read as blanks, and the newline survives
    // inside the text.
    const QList<QList<Expected>> expected = {
        {txt(captions[0]), txt(captions[1]), txt(captions[2]), txt(captions[3]), txt(captions[4]),
         txt(captions[5])},
        {num(1234567), txt(accents), num(42), num(12.345), date("2024-03-15"),
         dateTime("2024-03-15 14:30:05")},
        {num(-98765), txt(quotes), num(-3), num(-0.5), date("1999-12-31"),
         txt(QStringLiteral("Linha 1\nLinha 2"))},
        {blank(), blank(), blank(), num(0), date("1900-02-28"), txt(QStringLiteral("123456789012345678"))},
        {num(0), txt(QStringLiteral("=")), blank(), num(1e-7), dateTime("1900-03-01 06:00:00"),
         date("1900-01-01")},
    };

    GetParam().write(file(), captions, rows);
    const ReadSheet sheet = GetParam().read(file());

    ASSERT_EQ(sheet.size(), expected.size());
    for (qsizetype r = 0; r < expected.size(); ++r) {
        for (qsizetype c = 0; c < expected[r].size(); ++c) {
            SCOPED_TRACE(testing::Message() << "row " << r << ", column " << c);
            const Expected& e = expected[r][c];
            // A row that comes back shorter than expected counts its missing cells as blanks.
            const ReadCell read = c < sheet[r].size() ? sheet[r][c] : ReadCell{QStringLiteral("null")};
            EXPECT_EQ(read.kind.toStdString(), e.kind);
            // Numbers are compared within a few ULPs, so 12.345 and 1e-7 pass after a binary round
            // trip; every other kind is compared by its text.
            if (read.kind == QStringLiteral("number"))
                EXPECT_DOUBLE_EQ(read.number, e.number);
            else
                EXPECT_EQ(read.text.toStdString(), e.text.toStdString());
            EXPECT_EQ(read.format.toStdString(), e.format);
            EXPECT_EQ(read.bold, r == 0) << "only the header row is bold";
        }
    }
}

// "sem pasta" does not exist in the fresh directory, so the write must fail with a
// platform::Exception whose message starts with the fixed prefix and contains the full target
// path, and no file may appear.
TEST_P(SpreadsheetTest, AFolderThatCannotBeWrittenIsReportedByFileName)
{
    const QString target =
        dir.filePath(QStringLiteral("sem pasta/planilha.") + QLatin1String(GetParam().suffix));
    try {
        GetParam().write(target, {QStringLiteral("A")}, {{1}});
        // Reached only when the write returned normally.
        FAIL() << "no error raised";
    } catch (const platform::Exception& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Não foi possível gravar o arquivo")))
            << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(target)) << e.message().toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(target));
}

// The old file is not a spreadsheet; after the write, the sheet must read back and the listing
// (hidden files included) must hold only the target, so any temporary the writer used is gone.
TEST_P(SpreadsheetTest, ReplacingAFileLeavesNoTemporaryBehind)
{
    {
        QFile old(file());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("conteúdo anterior, maior que a planilha nova? não importa");
    }
    GetParam().write(file(), {QStringLiteral("Código")}, {{7}});
    const ReadSheet sheet = GetParam().read(file());
    // The header plus the single data row.
    ASSERT_EQ(sheet.size(), 2);
    EXPECT_EQ(sheet[1][0].number, 7);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QFileInfo(file()).fileName()});
}

// A workbook larger than the process may write (ulimit -f) is a failure named by file, not the end of the
// process: the writer runs in a child with the limit set, and the old file, if any, is left untouched.
TEST_P(SpreadsheetTest, AFileSizeLimitIsAReportedFailureThatLeavesNoFileBehind)
{
    // 5,000 rows of four columns; the test requires both limits below to stop the write.
    QList<QList<QVariant>> rows;
    for (int i = 0; i < 5000; ++i)
        rows << QList<QVariant>{qlonglong(i), QStringLiteral("Etiqueta nº %1 — peça").arg(i), i * 1.25,
                                i / 7.0};
    const QByteArray previous("planilha anterior");
    for (const rlim_t limit : {rlim_t(4096), rlim_t(48 * 1024)}) {
        SCOPED_TRACE(testing::Message() << "limit " << limit);
        // With a progress to tell, the .xlsx file is finished beside the caller.
        for (const auto& [replacing, followed] : {std::pair{false, false}, std::pair{true, false},
                                                  std::pair{false, true}, std::pair{true, true}}) {
            SCOPED_TRACE(testing::Message()
                         << (replacing ? "replacing" : "new") << (followed ? ", followed" : ""));
            // Cleared and recreated each round so files from the previous round do not count as
            // leftovers.
            QDir(dir.path()).removeRecursively();
            QDir().mkpath(dir.path());
            if (replacing) {
                QFile old(file());
                ASSERT_TRUE(old.open(QIODevice::WriteOnly));
                old.write(previous);
            }
            // The limit is set only in the forked child, so the test process keeps writing without
            // it; exceeding RLIMIT_FSIZE raises SIGXFSZ, whose default action would kill the
            // child, and the WIFSIGNALED check below rejects that.
            const pid_t child = fork();
            ASSERT_NE(child, -1);
            if (child == 0) {
                const rlimit fileSize{limit, limit};
                setrlimit(RLIMIT_FSIZE, &fileSize);
                int outcome = 2; // written in full: the limit went unnoticed
                try {
                    const QStringList captions{QStringLiteral("Código"), QStringLiteral("Descrição"),
                                               QStringLiteral("Peso"), QStringLiteral("Fração")};
                    if (followed)
                        GetParam().writeSheet(file(), {{}, captions, rows, {}},
                                              [](qsizetype) { return true; });
                    else
                        GetParam().write(file(), captions, rows);
                } catch (const platform::Exception& e) {
                    const bool named = e.message().startsWith(
                                           QStringLiteral("Não foi possível gravar o arquivo \"") + file()) &&
                                       e.message().contains(QStringLiteral("tamanho máximo de arquivo"));
                    // 0 when the message names the file and the size limit, 3 when it does not;
                    // the unmatched message goes to stderr for diagnosis.
                    outcome = named ? 0 : 3;
                    if (!named) fprintf(stderr, "%s\n", e.message().toUtf8().constData());
                }
                // _exit skips static destructors and atexit handlers in the forked copy, so the
                // child does not run gtest's teardown or flush the parent's buffered output a
                // second time.
                _exit(outcome);
            }
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            ASSERT_FALSE(WIFSIGNALED(status)) << "killed by signal " << WTERMSIG(status);
            EXPECT_EQ(WEXITSTATUS(status), 0)
                << "2: no failure raised, 3: the message names no file or cause";
            const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
            // Replacing: only the old file may remain, byte for byte; new: the directory must be
            // empty.
            if (replacing) {
                EXPECT_EQ(left, QStringList{QFileInfo(file()).fileName()});
                QFile old(file());
                ASSERT_TRUE(old.open(QIODevice::ReadOnly));
                EXPECT_EQ(old.readAll(), previous);
            } else {
                EXPECT_TRUE(left.isEmpty()) << left.join(QStringLiteral(", ")).toStdString();
            }
        }
    }
}

// The sheet as the grid showed it: named after its tab, numbers in their columns' masks (weights with
// three decimals, counts without), dates as dates, the header frozen and filtering every row below it.
TEST_P(SpreadsheetTest, TheSheetKeepsTheGridsFormatsFrozenHeaderAndFilter)
{
    // Name, captions, rows and one display mask per column; an empty mask means none.
    const platform::SheetContent content{
        QStringLiteral("Documentos Bloqueados"),
        {QStringLiteral("Etiqueta"), QStringLiteral("Quantidade"), QStringLiteral("Peso"),
         QStringLiteral("Peso Líquido"), QStringLiteral("Valor"), QStringLiteral("Produção"),
         QStringLiteral("Observação")},
        {
            {qlonglong(1234567), qlonglong(1500), 1234.5, 0.125, 10.0, QDate(2024, 3, 15),
             QStringLiteral("caixa avariada")},
            {qlonglong(7), qlonglong(2), 12.345, 3.0, -2.5, QDate(2024, 3, 16), QStringLiteral("—")},
            {qlonglong(8), qlonglong(0), 0.0, 0.0, 0.0, QDate(2024, 3, 17), QStringLiteral("ok")},
        },
        // The code has no mask, the date and the text columns carry one that numbers alone would take.
        {QString(), QStringLiteral(",0"), QStringLiteral(",0.000"), QStringLiteral("###,###,##0.000"),
         QStringLiteral("###,###,##0.00"), QStringLiteral(",0.000"), QStringLiteral(",0")},
    };
    // An empty progress callback means nothing to report and no way to stop.
    ASSERT_TRUE(GetParam().writeSheet(file(), content, {}));

    const ReadLayout layout = GetParam().layout(file());
    EXPECT_EQ(layout.name, QStringLiteral("Documentos Bloqueados"));
    EXPECT_EQ(layout.frozenAt, QStringLiteral("A2"));
    // Seven columns and the header plus three rows: A1:G4.
    EXPECT_EQ(layout.filter, QStringLiteral("A1:G4"));
    // The date column ignores its ",0.000" mask and the text column its ",0"; the code column has
    // no mask and stays General.
    EXPECT_EQ(layout.formats,
              (QStringList{QStringLiteral("General"), QStringLiteral("#,##0"), QStringLiteral("#,##0.000"),
                           QStringLiteral("#,##0.000"), QStringLiteral("#,##0.00"),
                           QStringLiteral("dd/mm/yyyy"), QStringLiteral("General")}));
    // The format shows the number; the cell keeps it whole.
    const ReadSheet sheet = GetParam().read(file());
    ASSERT_EQ(sheet.size(), 4);
    // Exact equality: 1234.5 and 12.345 are stored whole, and the three-decimal format only
    // changes how they show.
    EXPECT_EQ(sheet[1][2].number, 1234.5);
    EXPECT_EQ(sheet[2][2].number, 12.345);
    EXPECT_EQ(sheet[1][6].kind, QStringLiteral("text"));
}

TEST_P(SpreadsheetTest, ASheetNameIsMadeFitForTheTab)
{
    // Too long, with characters no sheet name may carry.
    platform::SheetContent content{QStringLiteral("Detalhes: Bloqueio [12/2024] da devolução *?"),
                                   {QStringLiteral("Código")},
                                   {{1}},
                                   {}};
    ASSERT_TRUE(GetParam().writeSheet(file(), content, {}));
    // ':', '[', '/', ']', '*' and '?' become '_', then the name is cut to 31 characters:
    // "Detalhes_ Bloqueio _12_2024_ da" ends at the 31st, so " devolução __" is dropped.
    EXPECT_EQ(GetParam().layout(file()).name, QStringLiteral("Detalhes_ Bloqueio _12_2024_ da"));
    // An empty sheet still has its header frozen and filtered.
    content = {QStringLiteral("Devoluções"), {QStringLiteral("Código"), QStringLiteral("Peso")}, {}, {}};
    ASSERT_TRUE(GetParam().writeSheet(file(), content, {}));
    const ReadLayout layout = GetParam().layout(file());
    EXPECT_EQ(layout.name, QStringLiteral("Devoluções"));
    EXPECT_EQ(layout.frozenAt, QStringLiteral("A2"));
    // Only the header row, two columns wide.
    EXPECT_EQ(layout.filter, QStringLiteral("A1:B1"));
}

int openFiles()
{
    // QDir::System is needed because pipes and sockets appear in /proc/self/fd as dangling links;
    // the listing's own descriptor is counted the same way in each call.
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

// Progress comes in batches of rows up to the last one; a write stopped there makes no file, keeps the one
// it would have replaced, and keeps no temporary file open.
TEST_P(SpreadsheetTest, ProgressReportsRowBatchesAndAStopLeavesNoFile)
{
    QList<QList<QVariant>> rows;
    for (int i = 0; i < 6000; ++i)
        rows << QList<QVariant>{qlonglong(i), QStringLiteral("Etiqueta nº %1").arg(i), i * 0.125};
    const platform::SheetContent content{
        QStringLiteral("Etiquetas"),
        {QStringLiteral("Código"), QStringLiteral("Etiqueta"), QStringLiteral("Peso")},
        rows,
        {QString(), QString(), QStringLiteral(",0.000")}};
    // With a batch of b rows, the expected reports are b, 2b, … while below 6,000, then 6,000
    // itself.
    QList<qsizetype> expected;
    for (qsizetype n = platform::kProgressBatch; n < rows.size(); n += platform::kProgressBatch)
        expected << n;
    expected << rows.size();

    QList<qsizetype> reported;
    ASSERT_TRUE(GetParam().writeSheet(file(), content, [&](qsizetype n) {
        reported << n;
        return true;
    }));
    // The full count may come again while the file is finished.
    while (reported.size() > expected.size() && reported.constLast() == rows.size())
        reported.removeLast();
    EXPECT_EQ(reported, expected);
    // 6,000 rows plus the header.
    EXPECT_EQ(GetParam().rowCount(file()), 6001);

    // Stopped among the rows, and once they are all written (.xlsx: while its file is being finished).
    const QByteArray previous("planilha anterior");
    // Stopping at 3,000 breaks off among the rows; stopping at rows.size() lets every row through
    // and refuses only the final report.
    for (const auto& [replacing, stopAt] :
         {std::pair{false, qsizetype(3000)}, std::pair{true, qsizetype(3000)}, std::pair{false, rows.size()},
          std::pair{true, rows.size()}}) {
        SCOPED_TRACE(testing::Message()
                     << (replacing ? "replacing a file" : "a new file") << ", stop at " << stopAt);
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        if (replacing) {
            QFile old(file());
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write(previous);
        }
        // Descriptors open before the write; an equal count afterwards shows the writer closed
        // everything it opened.
        const int open = openFiles();
        reported.clear();
        const bool written = GetParam().writeSheet(file(), content, [&](qsizetype n) {
            reported << n;
            // The first false comes exactly when n reaches stopAt.
            return n < stopAt;
        });
        EXPECT_FALSE(written);
        // No progress report may follow the one that stopped the write.
        EXPECT_EQ(reported.constLast(), stopAt);
        EXPECT_EQ(openFiles(), open);
        const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        if (replacing) {
            EXPECT_EQ(left, QStringList{QFileInfo(file()).fileName()});
            QFile old(file());
            ASSERT_TRUE(old.open(QIODevice::ReadOnly));
            EXPECT_EQ(old.readAll(), previous);
        } else {
            EXPECT_TRUE(left.isEmpty()) << left.join(QStringLiteral(", ")).toStdString();
        }
    }
}

// Test names end in the suffix, e.g. Formats/SpreadsheetTest.CellsComeBackInTheirOwnTypes/xlsx.
INSTANTIATE_TEST_SUITE_P(Formats, SpreadsheetTest, ::testing::ValuesIn(kWriters),
                         [](const auto& info) { return std::string(info.param.suffix); });

// The grid's display masks as a spreadsheet's number formats.
TEST(SpreadsheetCellsTest, MasksBecomeNumberFormats)
{
    // Grouping masks of any width collapse to "#,##0…"; ",000000" keeps its zero padding as
    // "000,000"; single-quoted texts, '%' and parentheses become double-quoted literals, so
    // "0.00%" does not scale by 100; an empty negative section is filled from the first; blank
    // masks, unclosed quotes and four sections give "".
    const std::pair<const char*, const char*> cases[] = {
        {",0.000", "#,##0.000"},
        {"###,###,##0.000", "#,##0.000"},
        {"##,###,##0.000", "#,##0.000"},
        {"###,###,##0.00", "#,##0.00"},
        {",0", "#,##0"},
        {"###,###,##0", "#,##0"},
        {"0.00", "0.00"},
        {"0", "0"},
        {"#.##", "#.##"},
        {"0.0#", "0.0#"},
        {"000000", "000000"},
        {",000000", "000,000"},
        {"0.00E+00", "0.00E+00"},
        {"0.0 'kg'", "0.0\" kg\""},
        {"0.00%", "0.00\"%\""},
        {"#,##0.00;(#,##0.00)", "#,##0.00;\"(\"#,##0.00\")\""},
        {",0.00;;'zero'", "#,##0.00;-#,##0.00;\"zero\""},
        {"", ""},
        {"  ", ""},
        {"'sem fim", ""},
        {"0;0;0;0", ""},
    };
    for (const auto& [mask, format] : cases)
        EXPECT_EQ(platform::spreadsheet::numberFormat(QString::fromUtf8(mask)).toStdString(), format)
            << "mask " << mask;
}

TEST(SpreadsheetCellsTest, SheetNames)
{
    // Forbidden characters become '_', enclosing apostrophes go, and a blank name becomes "Plan1";
    // in the last case the cut to 31 characters leaves 26 letters plus five apostrophes, and those
    // trailing apostrophes are then stripped, leaving 26.
    const std::pair<const char*, const char*> cases[] = {
        {"Etiquetas", "Etiquetas"},
        {"Documentos Bloqueados", "Documentos Bloqueados"},
        {"Devoluções", "Devoluções"},
        {"Detalhes Bloqueio", "Detalhes Bloqueio"},
        {"a/b\\c:d*e?f[g]h", "a_b_c_d_e_f_g_h"},
        {"'Entre apóstrofos'", "Entre apóstrofos"},
        {"  ", "Plan1"},
        {"", "Plan1"},
        {"Um nome de aba longo demais para uma planilha", "Um nome de aba longo demais par"},
        {"Vinte e seis caracteres, a''''''''fim", "Vinte e seis caracteres, a"},
    };
    for (const auto& [name, fit] : cases)
        EXPECT_EQ(platform::spreadsheet::sheetName(QString::fromUtf8(name)).toStdString(), fit)
            << "name " << name;
}

// A label-like sheet: a code, a text that is wide (UTF-16) on every third row, and numbers.
QList<QList<QVariant>> labels(int count, int numberColumns)
{
    // Reserved because the callers build up to 70,000 rows.
    QList<QList<QVariant>> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        // i % 3 is zero on rows 0, 3, 6, …, which get the " €" suffix.
        QList<QVariant> row{
            qlonglong(i),
            QStringLiteral("Etiqueta nº %1%2").arg(i).arg(i % 3 ? QString() : QStringLiteral(" €"))};
        for (int c = 0; c < numberColumns; ++c)
            row << i + c / 4.0;
        rows << row;
    }
    return rows;
}

TEST(SpreadsheetXlsTest, TheLastRowThatFitsComesBackWithEveryString)
{
    // 65,535 distinct texts spill the shared-string table over many CONTINUE records, some strings split
    // across two of them; ten columns of numbers take the file past what the header's FAT list covers.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("limite.xls"));
    const QList<QList<QVariant>> rows = labels(65535, 10);
    QStringList captions{QStringLiteral("Código"), QStringLiteral("Descrição")};
    for (int c = 0; c < 10; ++c)
        captions << QStringLiteral("Valor %1").arg(c);

    platform::writeXls(file, captions, rows);
    // 109 FAT sector ids in the compound-file header, each FAT sector mapping 128 sectors of 512
    // bytes: 7,143,424 bytes, which the file must exceed.
    ASSERT_GT(QFileInfo(file).size(), 109 * 128 * 512);
    const ReadSheet sheet = readXls(file, false);

    // The header plus 65,535 rows.
    ASSERT_EQ(sheet.size(), 65536);
    int wrong = 0;
    // Stops after five bad rows to keep the report short.
    for (int i = 0; i < 65535 && wrong < 5; ++i) {
        const QList<ReadCell>& read = sheet[i + 1];
        const bool ok = read.size() == 12 && read[0].number == i && read[1].text == rows[i][1].toString() &&
                        read[11].number == i + 9 / 4.0;
        if (!ok) {
            ++wrong;
            ADD_FAILURE() << "row " << i + 1 << " reads "
                          << (read.size() > 1 ? read[1].text.toStdString() : "");
        }
    }
}

TEST(SpreadsheetXlsTest, MoreRowsThanASheetHoldsAreRefusedWithoutAFile)
{
    QTemporaryDir dir;
    // 65,536 data rows plus the header already make one row too many, and 70,000 is well past the
    // limit.
    for (int count : {65536, 70000}) {
        const QString file = dir.filePath(QStringLiteral("grande%1.xls").arg(count));
        try {
            platform::writeXls(file, {QStringLiteral("Código"), QStringLiteral("Descrição")},
                               labels(count, 0));
            ADD_FAILURE() << count << " rows accepted";
        } catch (const platform::Exception& e) {
            EXPECT_EQ(e.message(),
                      QStringLiteral("O formato XLS comporta no máximo 65.536 linhas; exporte em XLSX."));
        }
        // Refused before any file is created, whatever the count.
        EXPECT_FALSE(QFileInfo::exists(file));
    }
}

TEST(SpreadsheetXlsxTest, SeventyThousandRowsFit)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("grande.xlsx"));
    platform::writeXlsx(file, {QStringLiteral("Código"), QStringLiteral("Descrição")}, labels(70000, 0));

    const char* lastRow = R"(
import sys, json, openpyxl
ws = openpyxl.load_workbook(sys.argv[1], read_only=True).active
rows = list(ws.iter_rows(values_only=True))
print(json.dumps([len(rows), list(rows[-1])]))
)";
    const QJsonArray read = runPython(lastRow, file);
    ASSERT_EQ(read.size(), 2);
    // 70,000 rows plus the header.
    EXPECT_EQ(read[0].toInt(), 70001);
    EXPECT_EQ(read[1].toArray()[0].toInt(), 69999);
    // 69,999 is divisible by 3, so the last label carries the " €" suffix.
    EXPECT_EQ(read[1].toArray()[1].toString(), QStringLiteral("Etiqueta nº 69999 €"));
}

} // namespace
