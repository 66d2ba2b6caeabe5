// Grid export speed: 100,000 label-like rows of 30 columns written with writeXlsx, against libxlsxwriter
// writing the very same workbook (cells, the columns' number formats, the frozen header, the filter) from
// values already in C types, in the same run; and the same rows (as many as a sheet holds) with writeXls.
//
//   qc_bench_export [rows] [rounds]
#include <platform/db/LocalTimeZone.h>
#include <platform/sheet/Spreadsheet.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>
#include <xlsxwriter.h>

namespace {

// Column counts by kind, in the order every row holds them: 10 whole numbers, 8 fractions, 2
// dates, 2 date-times, 8 texts, so kColumns is 30. makeMasks, makeRows and bareXlsx all rely on
// this order to tell the kinds apart by column index.
constexpr int kInts = 10, kFloats = 8, kDates = 2, kDateTimes = 2, kTexts = 8;
constexpr int kColumns = kInts + kFloats + kDates + kDateTimes + kTexts;

// Odd text columns take the entry at (i + c) % 6, so the list must keep exactly six names.
const char* const kProducts[] = {"Picanha bovina resfriada", "Costela suína congelada", "Linguiça toscana",
                                 "Peito de frango sem osso", "Alcatra com maminha",     "Músculo traseiro"};

// As on the label grid: the whole numbers are codes and counts (half of them counts shown as ",0"), the
// fractional ones weights (",0.000"); the rest carry no mask.
QStringList makeMasks()
{
    // For example, column 3 gets ",0", column 4 none, column 12 ",0.000" and column 20 none.
    QStringList masks;
    for (int c = 0; c < kColumns; ++c)
        masks << (c < kInts             ? (c % 2 ? QStringLiteral(",0") : QString())
                  : c < kInts + kFloats ? QStringLiteral(",0.000")
                                        : QString());
    return masks;
}

// Appends one caption per column to captions (the caller passes an empty list) and builds rows
// whose values follow from the row index alone, so every run writes the same workbook.
QList<QList<QVariant>> makeRows(int count, QStringList& captions)
{
    for (int c = 0; c < kColumns; ++c)
        captions << QStringLiteral("Coluna %1").arg(c + 1);
    const QDateTime base(QDate(2024, 1, 1), QTime(0, 0));
    QList<QList<QVariant>> rows;
    rows.reserve(count);
    for (int i = 0; i < count; ++i) {
        QList<QVariant> row;
        row.reserve(kColumns);
        // Row 2, column 5 holds 2 * 31 + 5 = 67.
        for (int c = 0; c < kInts; ++c)
            row << qlonglong(i) * 31 + c;
        // Row 2, column 1 holds 2 * 0.125 + 1 = 1.25, so the ",0.000" mask shows a real fraction.
        for (int c = 0; c < kFloats; ++c)
            row << (i % 997) * 0.125 + c;
        for (int c = 0; c < kDates; ++c)
            row << base.addDays(i % 700 + c);
        // Row 0, column 0 falls exactly on midnight, so toC writes that one cell with the date
        // format.
        for (int c = 0; c < kDateTimes; ++c)
            row << base.addSecs(qint64(i) * 37 + c * 3600);
        for (int c = 0; c < kTexts; ++c) {
            if (c % 2)
                row << QString::fromUtf8(kProducts[(i + c) % 6]);
            else
                row << QStringLiteral("ETQ%1-%2 Lote nº %3")
                           .arg(i, 8, 10, QLatin1Char('0'))
                           .arg(c)
                           .arg(i / 50);
        }
        rows << row;
    }
    return rows;
}

// The same cells, as the bare library takes them.
struct CCell
{
    // The column is kept apart from the cell's place so that bareXlsx can pick the number format
    // that column's mask asks for.
    enum Kind { Number, Date, DateTime, Text } kind;
    int column;
    double number;
    std::string text;
};

// Converted before any timing, so the bare library is not charged for reading QVariants. Dates
// become spreadsheet serials counted from 1899-12-30: 2024-01-01 00:00 gives 45292, and noon adds
// 0.5. A value at exactly midnight counts as a date, any other time as a date-time. Values of any
// type but long long, double or date-time are written as UTF-8 text.
std::vector<std::vector<CCell>> toC(const QList<QList<QVariant>>& rows)
{
    const QDate epoch(1899, 12, 30);
    std::vector<std::vector<CCell>> out;
    out.reserve(rows.size());
    for (const auto& row : rows) {
        std::vector<CCell> cells;
        cells.reserve(row.size());
        for (int c = 0; c < int(row.size()); ++c) {
            const QVariant& v = row[c];
            switch (v.typeId()) {
            case QMetaType::LongLong:
            case QMetaType::Double:
                cells.push_back({CCell::Number, c, v.toDouble(), {}});
                break;
            case QMetaType::QDateTime: {
                const QDateTime dt = v.toDateTime();
                const double serial = epoch.daysTo(dt.date()) + dt.time().msecsSinceStartOfDay() / 86400000.0;
                cells.push_back({dt.time() == QTime(0, 0) ? CCell::Date : CCell::DateTime, c, serial, {}});
                break;
            }
            default:
                cells.push_back({CCell::Text, c, 0, v.toString().toStdString()});
                break;
            }
        }
        out.push_back(std::move(cells));
    }
    return out;
}

void bareXlsx(const std::string& path, const std::vector<std::string>& captions,
              const std::vector<std::vector<CCell>>& rows)
{
    lxw_workbook_options options{};
    // In constant-memory mode libxlsxwriter writes each row to disk as it goes, so rows must be
    // written in ascending order; the loop below keeps to that.
    options.constant_memory = LXW_TRUE;
    lxw_workbook* workbook = workbook_new_opt(path.c_str(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Etiquetas");
    lxw_format* count = workbook_add_format(workbook);
    // These two formats mirror the masks ",0" and ",0.000" from makeMasks, so both sides write the
    // same number formats.
    format_set_num_format(count, "#,##0");
    lxw_format* weight = workbook_add_format(workbook);
    format_set_num_format(weight, "#,##0.000");
    std::vector<lxw_format*> numberFormat(captions.size(), nullptr);
    for (int c = 0; c < int(captions.size()); ++c)
        numberFormat[size_t(c)] = c < kInts             ? (c % 2 ? count : nullptr)
                                  : c < kInts + kFloats ? weight
                                                        : nullptr;
    worksheet_freeze_panes(sheet, 1, 0);
    // Data rows start at row 1, so the filter runs from row 0 to rows.size(): 0 to 100000 for the
    // default count.
    worksheet_autofilter(sheet, 0, 0, lxw_row_t(rows.size()), lxw_col_t(captions.size() - 1));
    lxw_format* header = workbook_add_format(workbook);
    format_set_bold(header);
    lxw_format* date = workbook_add_format(workbook);
    format_set_num_format(date, "dd/mm/yyyy");
    lxw_format* dateTime = workbook_add_format(workbook);
    format_set_num_format(dateTime, "dd/mm/yyyy hh:mm:ss");
    for (size_t c = 0; c < captions.size(); ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), captions[c].c_str(), header);
    for (size_t r = 0; r < rows.size(); ++r) {
        const lxw_row_t row = lxw_row_t(r + 1);
        for (size_t c = 0; c < rows[r].size(); ++c) {
            const CCell& cell = rows[r][c];
            switch (cell.kind) {
            case CCell::Number:
                worksheet_write_number(sheet, row, lxw_col_t(c), cell.number,
                                       numberFormat[size_t(cell.column)]);
                break;
            case CCell::Date:
                worksheet_write_number(sheet, row, lxw_col_t(c), cell.number, date);
                break;
            case CCell::DateTime:
                worksheet_write_number(sheet, row, lxw_col_t(c), cell.number, dateTime);
                break;
            case CCell::Text:
                worksheet_write_string(sheet, row, lxw_col_t(c), cell.text.c_str(), nullptr);
                break;
            }
        }
    }
    // Closing the workbook is what writes the file. A failure is only reported, and its time still
    // counts.
    if (workbook_close(workbook) != LXW_NO_ERROR) std::fprintf(stderr, "bare libxlsxwriter failed\n");
}

// Returns the shortest of the rounds in milliseconds, or -1 when rounds is zero or less.
template <typename F> qint64 bestOf(int rounds, F&& run)
{
    qint64 best = -1;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        const qint64 ms = timer.elapsed();
        best = best < 0 ? ms : std::min(best, ms);
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::string(argv[1]) == "--help") {
        std::printf("qc_bench_export [rows] [rounds]: writes rows (default 100000) of 30 columns as .xlsx, "
                    "against bare libxlsxwriter writing the same workbook, and as .xls (at most 65,535 "
                    "rows); the best of rounds (default 2)\n");
        return 0;
    }
    platform::readLocalTimeZoneOnce(); // as qc-host does
    // atoi gives 0 for text that is not a number, which makes an empty sheet with only its header.
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 2;

    QStringList captions;
    const QList<QList<QVariant>> rows = makeRows(count, captions);
    const platform::SheetContent sheet{QStringLiteral("Etiquetas"), captions, rows, makeMasks()};
    // An .xls sheet holds 65,536 rows in all, and the header takes one of them.
    const platform::SheetContent xlsSheet{sheet.name, captions,
                                          rows.mid(0, std::min<qsizetype>(rows.size(), 65535)), sheet.masks};
    const std::vector<std::vector<CCell>> cRows = toC(rows);
    std::vector<std::string> cCaptions;
    for (const QString& c : captions)
        cCaptions.push_back(c.toStdString());

    // The folder and the three files are removed when dir goes out of scope, so the .xls size is
    // read before main returns.
    QTemporaryDir dir;
    const QString ours = dir.filePath(QStringLiteral("grid.xlsx"));
    const QString bare = dir.filePath(QStringLiteral("bare.xlsx"));
    const QString xls = dir.filePath(QStringLiteral("grid.xls"));

    qint64 xlsxMs = -1, bareMs = -1;
    // Alternate the two so that a slow moment of the machine weighs on both.
    for (int i = 0; i < rounds; ++i) {
        // Each round times both writers once and keeps each side's best. Timing them back to back
        // lets a slow moment of the machine weigh on both.
        const qint64 b = bestOf(1, [&] { bareXlsx(bare.toStdString(), cCaptions, cRows); });
        const qint64 o = bestOf(1, [&] { platform::writeXlsx(ours, sheet); });
        bareMs = bareMs < 0 ? b : std::min(bareMs, b);
        xlsxMs = xlsxMs < 0 ? o : std::min(xlsxMs, o);
    }
    const qint64 xlsMs = bestOf(rounds, [&] { platform::writeXls(xls, xlsSheet); });

    std::printf("rows: %d, columns: %d\n", count, kColumns);
    // A ratio above 1 means writeXlsx was slower than the bare library. It is 0 when the bare run
    // took under a millisecond.
    std::printf("xlsx: %lld ms, bare libxlsxwriter: %lld ms, ratio %.2f\n", xlsxMs, bareMs,
                bareMs > 0 ? double(xlsxMs) / double(bareMs) : 0.0);
    std::printf("xls: %lld ms (%lld rows, %.1f MB)\n", xlsMs, qlonglong(xlsSheet.rows.size()),
                QFileInfo(xls).size() / 1048576.0);
    return 0;
}
