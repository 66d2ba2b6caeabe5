// Grid export: the save dialog, the overwrite question, the choice of format by extension, the wait
// cursor and the progress of long exports with their cancel, the closing message.
#include <data/AliasBanco.h>
#include <tests/support/TestPlant.h>

#include <data/U_ExportaGrid.h>
#include <platform/core/Exception.h>
#include <platform/db/Query.h>
#include <tests/support/ScriptedDialogs.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <freexl.h>
#include <gtest/gtest.h>

namespace {

// Also keeps what the dialog was asked to offer.
class ExportDialogs : public ScriptedDialogs
{
public:
    // The filter last passed to chooseSaveFile, checked against the two Excel entries in every
    // case.
    QString filter;
    QString defaultExtension;
    // Records the arguments, then leaves the answer to ScriptedDialogs, so the queued save answers
    // and the dialogs' record still apply.
    QString chooseSaveFile(const QString& title, const QString& f, const QString& e) override
    {
        filter = f;
        defaultExtension = e;
        return ScriptedDialogs::chooseSaveFile(title, f, e);
    }
};

// The leading bytes each written format is expected to start with. A case picks one by its chosen
// extension, and the file is compared with startsWith.
const QByteArray kXlsxSignature("PK\x03\x04", 4);
const QByteArray kXlsSignature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
// What a file holds before the export; finding it afterwards proves the file was kept.
const QByteArray kOldContent("planilha anterior");

// Entries of the dialogs' record, in the form "kind: text", that the cases expect in order.
const QString kSave = QStringLiteral("save: Exportar dados do grid");
const QString kConfirm = QStringLiteral("confirm: Arquivo já existe. Deseja substituí-lo?");
const QString kDone = QStringLiteral("information: Exportação do grid concluída.");

// One run of the export with the operator's answers and its expected outcome.
struct ExportCase
{
    const char* name;
    const char* file;      // the operator's choice; empty: cancelled
    bool existing;         // the file is there before the export
    bool replace;          // answer to the overwrite question
    QStringList record;    // the dialogs shown, in order
    QByteArray startsWith; // the file afterwards; empty: no file
    QString error;         // raised message; empty: none
};

// The cases cover a cancel, keeping or replacing an existing file, and extensions in any letter
// case. They also cover two unsupported names, which raise after the save dialog with no overwrite
// question.
const ExportCase kCases[] = {
    {"Cancelled", "", false, false, {kSave}, {}, {}},
    {"ExistingKept", "dados.xlsx", true, false, {kSave, kConfirm}, kOldContent, {}},
    {"ExistingReplaced", "dados.xls", true, true, {kSave, kConfirm, kDone}, kXlsSignature, {}},
    {"Xlsx", "dados.xlsx", false, false, {kSave, kDone}, kXlsxSignature, {}},
    {"XlsxMixedCase", "dados.XlSx", false, false, {kSave, kDone}, kXlsxSignature, {}},
    {"XlsUpperCase", "DADOS.XLS", false, false, {kSave, kDone}, kXlsSignature, {}},
    {"Csv", "dados.csv", false, false, {kSave}, {}, QStringLiteral("Extensão de arquivo não suportada!")},
    {"NoExtension", "dados", false, false, {kSave}, {}, QStringLiteral("Extensão de arquivo não suportada!")},
};

class ExportaGridTest : public ::testing::TestWithParam<ExportCase>
{
};

TEST_P(ExportaGridTest, FollowsTheOperatorsChoices)
{
    const ExportCase& c = GetParam();
    QTemporaryDir dir;
    // An empty file name stands for a cancel; in that case no save answer is queued.
    const QString file =
        QString::fromLatin1(c.file).isEmpty() ? QString() : dir.filePath(QString::fromLatin1(c.file));
    if (c.existing) {
        QFile old(file);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(kOldContent);
    }
    ExportDialogs dialogs;
    if (!file.isEmpty()) dialogs.saveAnswers.push_back(file);
    // A confirm answer is queued in every case, even where no question is expected. The record
    // shows whether it was asked.
    dialogs.confirmAnswers.push_back(c.replace);

    // Counts how often the export reads the grid. A cancelled, kept or refused export must never
    // build the sheet.
    int sheetsTaken = 0;
    auto sheet = [&] {
        ++sheetsTaken;
        // Two columns and two rows. The second column carries a thousands mask with three
        // decimals, the first none.
        return platform::ResultGrid::Sheet{{QStringLiteral("Etiqueta"), QStringLiteral("Peso")},
                                           {{qlonglong(1), 10.5}, {qlonglong(2), 7.25}},
                                           {QString(), QStringLiteral(",0.000")}};
    };
    QString raised;
    // Only platform::Exception is caught here; any other exception leaves the test body and fails
    // it.
    try {
        ExportaPlanilhaExcel(sheet);
    } catch (const platform::Exception& e) {
        raised = e.message();
    }

    EXPECT_EQ(raised, c.error);
    EXPECT_EQ(dialogs.record, c.record);
    // The filter and the default extension are the same in every case, a cancel included.
    EXPECT_EQ(dialogs.filter, QStringLiteral("Excel XLSX (*.xlsx)|*.XLSX|Excel XLS (*.xls)|*.XLS"));
    EXPECT_EQ(dialogs.defaultExtension, QStringLiteral("Null"));
    // Only cases whose record holds the closing message count as written.
    const bool written = c.record.contains(kDone);
    EXPECT_EQ(sheetsTaken, written ? 1 : 0) << "the grid is read only for a file that gets written";
    // With no expected content the temporary directory must hold nothing at all, hidden entries
    // included, so no partial or leftover file may remain.
    if (c.startsWith.isEmpty()) {
        EXPECT_TRUE(QDir(dir.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    } else {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::ReadOnly));
        EXPECT_TRUE(out.readAll().startsWith(c.startsWith));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ExportaGridTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// What the system's Python reads in a file: its rows (the header's included), the first sheet's name and
// the number format of each cell of the first data row.
QJsonArray readBack(const QString& file)
{
    // The reader is chosen by the lowercase extension; every file passed here ends in .xlsx or
    // .xls.
    const bool xlsx = file.endsWith(QStringLiteral(".xlsx"));
    // Both scripts print the same triple: the row count, the first sheet's name, and the number
    // format of each cell in sheet row 2, which is the first data row.
    const QString script =
        xlsx ? QStringLiteral("import sys, json, openpyxl\n"
                              "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
                              "print(json.dumps([ws.max_row, ws.title, [c.number_format for c in ws[2]]]))\n")
             : QStringLiteral("import sys, json, xlrd\n"
                              "b = xlrd.open_workbook(sys.argv[1], formatting_info=True)\n"
                              "s = b.sheet_by_index(0)\n"
                              "f = [b.format_map[b.xf_list[s.cell_xf_index(1, c)].format_key].format_str\n"
                              "     for c in range(s.ncols)]\n"
                              "print(json.dumps([s.nrows, s.name, f]))\n");
    QProcess p;
    // The script goes in with -c and the file as sys.argv[1]; the system's python3 needs openpyxl
    // and xlrd.
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, file});
    // A two-minute limit applies. A timeout or a nonzero exit is a test failure and yields an
    // empty array, which the callers' size check of 3 then stops at.
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        ADD_FAILURE() << "reader failed on " << file.toStdString() << ": "
                      << p.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).array();
}

// One long export, with the row count deciding whether a progress window is shown.
struct ProgressCase
{
    const char* name;
    const char* file;
    int rows;
    qint64 cancelAt; // "Cancelar" once this many rows are written; -1: never
    bool progress;   // a progress window is shown
    // Whether the closing message and the file are expected.
    bool written;
};

// More than kLinhasComProgresso rows show their progress, and "Cancelar" there leaves no file and no
// message; fewer show only the wait cursor (a cancel at the first row would otherwise stop them).
const ProgressCase kProgressCases[] = {
    {"XlsxCancelled", "grande.xlsx", 6000, 3000, true, false},
    {"XlsCancelled", "grande.xls", 6000, 3000, true, false},
    {"XlsxWhole", "grande.xlsx", 6000, -1, true, true},
    {"XlsWhole", "grande.xls", 6000, -1, true, true},
    {"XlsxAtTheLimit", "limite.xlsx", 5000, 1, false, true},
    {"XlsUnderTheLimit", "limite.xls", 4999, 1, false, true},
};

class ExportaGridProgressoTest : public ::testing::TestWithParam<ProgressCase>
{
};

TEST_P(ExportaGridProgressoTest, LongExportsShowProgressAndCanBeCancelled)
{
    const ProgressCase& c = GetParam();
    QTemporaryDir dir;
    const QString file = dir.filePath(QString::fromLatin1(c.file));
    ScriptedDialogs dialogs;
    dialogs.saveAnswers.push_back(file);
    dialogs.cancelProgressAt = c.cancelAt;

    // The override cursor's shape at the moment the grid is read; no override reads as the plain
    // arrow.
    Qt::CursorShape cursor = Qt::ArrowCursor;
    auto sheet = [&] {
        cursor = QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor;
        platform::ResultGrid::Sheet s{
            {QStringLiteral("Etiqueta"), QStringLiteral("Peso")}, {}, {QString(), QStringLiteral(",0.000")}};
        for (int i = 0; i < c.rows; ++i)
            s.rows << QList<QVariant>{qlonglong(i), i * 0.25};
        return s;
    };
    ExportaPlanilhaExcel(sheet, QStringLiteral("Etiquetas"));

    // The shape is the one seen inside the sheet callback, so the wait cursor must already be set
    // when the grid is read.
    EXPECT_EQ(cursor, Qt::WaitCursor) << "the grid is read and written under the wait cursor";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "and the cursor is back afterwards";
    QStringList record{kSave};
    // 6000 rows ask for a progress window and 5000 or 4999 do not, so a cancel at row 1 in those
    // cases has no window to come from.
    if (c.progress) record << QStringLiteral("progress: Exportando dados do grid...");
    if (c.written) record << kDone;
    EXPECT_EQ(dialogs.record, record);
    if (c.progress) {
        // Exactly one progress window is asked for, with the row count as its total.
        EXPECT_EQ(dialogs.progressTotals, QList<qint64>{c.rows});
        ASSERT_FALSE(dialogs.progressSteps.isEmpty());
        // The last step is the full count for a whole export. For a cancelled one it is exactly
        // the cancel point, so no row is reported after the cancel.
        EXPECT_EQ(dialogs.progressSteps.constLast(), c.written ? c.rows : c.cancelAt);
    }
    if (!c.written) {
        EXPECT_TRUE(QDir(dir.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
        return;
    }
    const QJsonArray read = readBack(file);
    ASSERT_EQ(read.size(), 3);
    // The header counts as a row, so 6000 data rows read back as 6001.
    EXPECT_EQ(read[0].toInt(), c.rows + 1);
    EXPECT_EQ(read[1].toString(), QStringLiteral("Etiquetas"));
    // The last column's ",0.000" mask must come out as the format "#,##0.000" in both file
    // formats.
    EXPECT_EQ(read[2].toArray().last().toString(), QStringLiteral("#,##0.000"));
}

INSTANTIATE_TEST_SUITE_P(Cases, ExportaGridProgressoTest, ::testing::ValuesIn(kProgressCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The operator's click on "Cancelar" in the real progress window stops the export.
TEST(ExportaGridCancelarTest, TheRealWindowsCancelarLeavesNoFile)
{
    // Records the progress request in the same form as the scripted dialogs, then hands out the
    // base class's ProgressDialog, so the test clicks a real button.
    class RealProgress : public ScriptedDialogs
    {
    public:
        std::unique_ptr<platform::Progress> progress(const QString& title, const QString& text,
                                                     qint64 total) override
        {
            record << QStringLiteral("progress: ") + text;
            return platform::Dialogs::progress(title, text, total);
        }
    };
    QTemporaryDir dir;
    RealProgress dialogs;
    dialogs.saveAnswers.push_back(dir.filePath(QStringLiteral("grande.xlsx")));
    bool clicked = false;
    QTimer operador;
    // Acts as the operator: the first visible progress window found by its object name gets its
    // first push button clicked.
    QObject::connect(&operador, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            // Other top-level windows, and the progress window before it is visible, are skipped.
            if (w->objectName() != QLatin1String(platform::ProgressDialog::objectName) || !w->isVisible())
                continue;
            if (auto* cancelar = w->findChild<QPushButton*>()) {
                cancelar->click();
                clicked = true;
                // Stops after one click, so "Cancelar" is pressed once.
                operador.stop();
            }
        }
    });
    // A zero interval fires whenever the event loop runs, which includes the processEvents call
    // that each advance of the progress window makes while the export works.
    operador.start(0);
    ExportaPlanilhaExcel(
        [] {
            // One column with no masks and 6000 rows, as many as the scripted cases that show
            // progress.
            platform::ResultGrid::Sheet s{{QStringLiteral("Etiqueta")}, {}, {}};
            for (int i = 0; i < 6000; ++i)
                s.rows << QList<QVariant>{qlonglong(i)};
            return s;
        },
        QStringLiteral("Etiquetas"));
    // The click must have happened; otherwise the empty directory would prove nothing.
    EXPECT_TRUE(clicked);
    // No closing message after the cancel.
    EXPECT_EQ(dialogs.record, (QStringList{kSave, QStringLiteral("progress: Exportando dados do grid...")}));
    EXPECT_TRUE(QDir(dir.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

// Every cell of the first sheet: numbers as double, texts as QString, blanks as null.
QList<QVariantList> readXls(const QString& file)
{
    QList<QVariantList> sheet;
    const void* handle = nullptr;
    const QByteArray name = QFile::encodeName(file);
    unsigned rows = 0;
    unsigned short columns = 0;
    // Each call runs only while the one before it succeeded, so rc keeps the first failure, which
    // is checked after the close.
    int rc = freexl_open(name.constData(), &handle);
    if (rc == FREEXL_OK) rc = freexl_select_active_worksheet(handle, 0);
    if (rc == FREEXL_OK) rc = freexl_worksheet_dimensions(handle, &rows, &columns);
    for (unsigned r = 0; rc == FREEXL_OK && r < rows; ++r) {
        QVariantList cells;
        for (unsigned short c = 0; rc == FREEXL_OK && c < columns; ++c) {
            FreeXL_CellValue v;
            rc = freexl_get_cell_value(handle, r, c, &v);
            // Integer cells are widened to double so they compare equal to the expected doubles; a
            // cell neither numeric nor null is taken as text.
            if (v.type == FREEXL_CELL_INT)
                cells << double(v.value.int_value);
            else if (v.type == FREEXL_CELL_DOUBLE)
                cells << v.value.double_value;
            else if (v.type == FREEXL_CELL_NULL)
                cells << QVariant();
            else
                cells << QString::fromUtf8(v.value.text_value);
        }
        sheet << cells;
    }
    freexl_close(handle);
    EXPECT_EQ(rc, FREEXL_OK);
    return sheet;
}

using ExportaGridComGradeTest = DataBaseTest;

// The grid as the screens export it: the check column hidden, the other visible columns with their
// captions, every row whatever its mark, numbers as numbers.
TEST_P(ExportaGridComGradeTest, ExportsTheVisibleColumnsOfEveryRow)
{
    // Two rows from DUAL. SELECIONADO marks the first row 1 and the second 0, and both rows are
    // expected in the export.
    platform::Query query(nullptr, AliasBanco);
    query.setSql(
        {QStringLiteral("SELECT 1 SELECIONADO, 15 ID, 'Peça nº 1' NOME, 2.5 PESO, 'A' SETOR FROM DUAL"),
         QStringLiteral("UNION ALL SELECT 0, 27, 'Ação \"especial\"', 10.25, 'B' FROM DUAL")});
    platform::ResultGrid grid;
    platform::ResultGrid::Column peso{QStringLiteral("PESO"), QStringLiteral("Peso")};
    // The grid's mask for PESO, expected back in the file as "#,##0.000".
    peso.mask = QStringLiteral("###,###,##0.000");
    // SETOR, given false, and SELECIONADO, once hidden, are both absent from the expected output.
    grid.setColumns({{QStringLiteral("SELECIONADO")},
                     {QStringLiteral("ID"), QStringLiteral("Código")},
                     {QStringLiteral("NOME"), QStringLiteral("Descrição")},
                     {QStringLiteral("SETOR"), QStringLiteral("Setor"), false},
                     peso});
    grid.setCheckField(QStringLiteral("SELECIONADO"));
    grid.setQuery(&query);
    query.open();
    // Hidden only after the query is open; the export must still leave this column out.
    grid.setColumnVisible(QStringLiteral("SELECIONADO"), false);

    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    dialogs.saveAnswers.push_back(dir.filePath(QStringLiteral("grade.xls")));
    // Written as .xls so that readXls can read it cell by cell and the Python reader can check
    // masks and the sheet name.
    ExportaGridExcel(grid, QStringLiteral("Devoluções"));

    EXPECT_EQ(dialogs.record, (QStringList{kSave, kDone}));
    // Columns come in setColumns order without SETOR and SELECIONADO. ID reads back as 15.0
    // because readXls turns every number into a double.
    const QList<QVariantList> expected = {
        {QStringLiteral("Código"), QStringLiteral("Descrição"), QStringLiteral("Peso")},
        {15.0, QStringLiteral("Peça nº 1"), 2.5},
        {27.0, QStringLiteral("Ação \"especial\""), 10.25},
    };
    EXPECT_EQ(readXls(dir.filePath(QStringLiteral("grade.xls"))), expected);
    // The grid's masks and the tab's name come along.
    const QJsonArray read = readBack(dir.filePath(QStringLiteral("grade.xls")));
    ASSERT_EQ(read.size(), 3);
    EXPECT_EQ(read[1].toString(), QStringLiteral("Devoluções"));
    // Columns without a mask come out as General.
    EXPECT_EQ(read[2].toArray(), (QJsonArray{QStringLiteral("General"), QStringLiteral("General"),
                                             QStringLiteral("#,##0.000")}));
}

INSTANTIATE_ON_BOTH_BACKENDS(ExportaGridComGradeTest);

} // namespace
