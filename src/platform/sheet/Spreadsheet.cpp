#include <platform/sheet/Spreadsheet.h>

#include <platform/sheet/SpreadsheetCells.h>
#include <platform/sheet/XlsWriter.h>

#include <platform/core/Exception.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QTemporaryFile>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <vector>
#include <xlsxwriter.h>

namespace platform {

namespace {

using spreadsheet::Cell;
using spreadsheet::CellKind;
using spreadsheet::writeFailure;

const QString kCannotCreate = QStringLiteral("a pasta não existe ou não permite gravação");
const QString kCannotWrite = QStringLiteral("falha ao gravar os dados (verifique o espaço em disco)");
const QString kTooLarge =
    QStringLiteral("o arquivo ultrapassa o tamanho máximo de arquivo permitido a este programa pelo sistema");

// Under a file-size limit (ulimit -f) a write past it raises SIGXFSZ, whose default action ends the
// process: the host's process, with the operator's open screens. While a workbook is written the signal
// is caught instead, so that the write fails with EFBIG like any other failed write and the files are
// cleaned up. The catch is also remembered, because libxlsxwriter does not check every write to its own
// temporary files and would otherwise close a truncated workbook as if it were whole. Only for the
// duration of the write: the previous disposition belongs to the host and comes back afterwards.
class FileSizeLimitGuard
{
public:
    FileSizeLimitGuard()
    {
        s_reached = 0;
        struct sigaction caught = {};
        caught.sa_handler = &onLimit;
        sigemptyset(&caught.sa_mask);
        sigaction(SIGXFSZ, &caught, &m_previous);
    }
    ~FileSizeLimitGuard() { sigaction(SIGXFSZ, &m_previous, nullptr); }
    FileSizeLimitGuard(const FileSizeLimitGuard&) = delete;
    FileSizeLimitGuard& operator=(const FileSizeLimitGuard&) = delete;

    bool reached() const { return s_reached != 0; }

private:
    static void onLimit(int) { s_reached = 1; }
    static inline volatile std::sig_atomic_t s_reached = 0;
    struct sigaction m_previous = {};
};

QString xlsxReason(lxw_error error)
{
    switch (error) {
    case LXW_ERROR_CREATING_XLSX_FILE:
        return kCannotCreate;
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
        return QStringLiteral("memória insuficiente");
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
        return QStringLiteral("falha no arquivo temporário (verifique o espaço em disco)");
    default:
        return kCannotWrite;
    }
}

QString fileReason(QFileDevice::FileError error)
{
    switch (error) {
    case QFileDevice::OpenError:
    case QFileDevice::PermissionsError:
        return kCannotCreate;
    default:
        return kCannotWrite;
    }
}

// libxlsxwriter writes to a file name of its own choosing; we give it a temporary one beside the target
// and move it over the target only when the workbook is complete, so that a failure leaves neither a
// broken file nor a lost original.
class TemporaryTarget
{
public:
    explicit TemporaryTarget(const QString& path) : m_path(path)
    {
        const QFileInfo info(path);
        QTemporaryFile reserve(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                               QStringLiteral(".XXXXXX"));
        reserve.setAutoRemove(false);
        if (!reserve.open()) throw Exception(writeFailure(path, kCannotCreate));
        m_temporary = reserve.fileName();
        // A temporary file is private to its owner; the export gets the permissions of the file it
        // replaces, or those of an ordinary new file.
        reserve.setPermissions(info.exists() ? QFile::permissions(path)
                                             : QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser |
                                                   QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther);
    }
    ~TemporaryTarget()
    {
        if (!m_committed) QFile::remove(m_temporary);
    }
    QByteArray encodedName() const { return QFile::encodeName(m_temporary); }
    void commit()
    {
        std::error_code error;
        std::filesystem::rename(std::filesystem::path(m_temporary.toStdU16String()),
                                std::filesystem::path(m_path.toStdU16String()), error);
        if (error)
            throw Exception(writeFailure(
                m_path,
                QStringLiteral("não foi possível substituir o arquivo (está aberto em outro programa?)")));
        m_committed = true;
    }

private:
    QString m_path;
    QString m_temporary;
    bool m_committed = false;
};

// Frees the workbook without writing it when a step fails or is stopped before the workbook is closed.
struct WorkbookOwner
{
    lxw_workbook* workbook = nullptr;
    lxw_worksheet* sheet = nullptr;
    ~WorkbookOwner()
    {
        if (!workbook) return;
        // The rows written so far wait in the sheet's own temporary file, which freeing the workbook
        // leaves open.
        if (sheet && sheet->optimize_tmpfile) {
            std::fclose(sheet->optimize_tmpfile);
            sheet->optimize_tmpfile = nullptr;
            sheet->file = nullptr;
        }
        lxw_workbook_free(workbook);
    }
};

} // namespace

bool writeXlsx(const QString& path, const SheetContent& content, const WriteProgress& progress)
{
    const QStringList& captions = content.captions;
    const QList<QList<QVariant>>& rows = content.rows;
    if (rows.size() + 1 > LXW_ROW_MAX)
        throw Exception(QStringLiteral("O formato XLSX comporta no máximo 1.048.576 linhas."));
    if (captions.size() > LXW_COL_MAX)
        throw Exception(QStringLiteral("O formato XLSX comporta no máximo 16.384 colunas."));

    const FileSizeLimitGuard limit;
    TemporaryTarget target(path);
    const QByteArray fileName = target.encodedName();
    // Rows go out as they are written instead of piling up in memory: a grid can hold many thousand rows.
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    WorkbookOwner owner{workbook_new_opt(fileName.constData(), &options)};
    if (!owner.workbook) throw Exception(writeFailure(path, xlsxReason(LXW_ERROR_MEMORY_MALLOC_FAILED)));
    const QByteArray name = spreadsheet::sheetName(content.name).toUtf8();
    lxw_worksheet* sheet = workbook_add_worksheet(owner.workbook, name.constData());
    if (!sheet) throw Exception(writeFailure(path, xlsxReason(LXW_ERROR_CREATING_TMPFILE)));
    owner.sheet = sheet;

    lxw_format* header = workbook_add_format(owner.workbook);
    format_set_bold(header);
    lxw_format* date = workbook_add_format(owner.workbook);
    format_set_num_format(date, "dd/mm/yyyy");
    lxw_format* dateTime = workbook_add_format(owner.workbook);
    format_set_num_format(dateTime, "dd/mm/yyyy hh:mm:ss");
    lxw_format* time = workbook_add_format(owner.workbook);
    format_set_num_format(time, "hh:mm:ss");

    const int columns = int(captions.size());
    // Each column's numbers in the format of its mask; columns of one mask share one format.
    std::vector<lxw_format*> numberFormats(size_t(columns), nullptr);
    QHash<QString, lxw_format*> formatsByCode;
    for (int c = 0; c < columns && c < content.masks.size(); ++c) {
        const QString code = spreadsheet::numberFormat(content.masks[c]);
        if (code.isEmpty()) continue;
        lxw_format*& format = formatsByCode[code];
        if (!format) {
            format = workbook_add_format(owner.workbook);
            format_set_num_format(format, code.toUtf8().constData());
        }
        numberFormats[size_t(c)] = format;
    }

    const QList<double> widths = spreadsheet::columnWidths(captions, rows);
    for (int c = 0; c < columns; ++c)
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), widths[c], nullptr);
    // The header stays in view and offers the filter over every row below it.
    worksheet_freeze_panes(sheet, 1, 0);
    if (columns > 0) worksheet_autofilter(sheet, 0, 0, lxw_row_t(rows.size()), lxw_col_t(columns - 1));

    lxw_error error = LXW_NO_ERROR;
    for (int c = 0; c < columns && !error; ++c) {
        if (!captions[c].isEmpty())
            error = worksheet_write_string(sheet, 0, lxw_col_t(c),
                                           captions[c].left(spreadsheet::kMaxTextLength).toUtf8().constData(),
                                           header);
    }
    for (qsizetype r = 0; r < rows.size() && !error; ++r) {
        if (progress && r > 0 && r % kProgressBatch == 0 && !progress(r)) return false;
        const lxw_row_t row = lxw_row_t(r + 1);
        const QList<QVariant>& values = rows[r];
        const int n = int(std::min<qsizetype>(values.size(), columns));
        for (int c = 0; c < n && !error; ++c) {
            const Cell cell = spreadsheet::classify(values[c]);
            const lxw_col_t col = lxw_col_t(c);
            switch (cell.kind) {
            case CellKind::Blank:
                break;
            case CellKind::Number:
                error = worksheet_write_number(sheet, row, col, cell.number, numberFormats[size_t(c)]);
                break;
            case CellKind::Date:
                error = worksheet_write_number(sheet, row, col, cell.number, date);
                break;
            case CellKind::DateTime:
                error = worksheet_write_number(sheet, row, col, cell.number, dateTime);
                break;
            case CellKind::Time:
                error = worksheet_write_number(sheet, row, col, cell.number, time);
                break;
            case CellKind::Boolean:
                error = worksheet_write_boolean(sheet, row, col, cell.number != 0, nullptr);
                break;
            case CellKind::Text:
                error = worksheet_write_string(sheet, row, col, cell.text.toUtf8().constData(), nullptr);
                break;
            }
        }
    }
    if (limit.reached()) throw Exception(writeFailure(path, kTooLarge));
    if (error) throw Exception(writeFailure(path, xlsxReason(error)));

    // Closing writes the file and frees the workbook, whatever the outcome.
    if (progress) {
        // On a large grid closing is the longest step (the rows are compressed into the file), and it has
        // no way in. It runs beside, while the caller keeps hearing that every row is written, so that its
        // window keeps painting and a cancel is still heard: the finished workbook is then thrown away.
        std::atomic<bool> closed = false;
        bool stopped = false;
        {
            const std::jthread closer([&] {
                error = workbook_close(owner.workbook);
                owner.workbook = nullptr;
                closed = true;
            });
            while (!closed) {
                if (!stopped && !progress(rows.size())) stopped = true;
                if (!closed) std::this_thread::sleep_for(std::chrono::milliseconds(15));
            }
        }
        if (stopped) return false;
    } else {
        error = workbook_close(owner.workbook);
        owner.workbook = nullptr;
    }
    if (limit.reached()) throw Exception(writeFailure(path, kTooLarge));
    if (error) throw Exception(writeFailure(path, xlsxReason(error)));
    target.commit();
    return true;
}

bool writeXls(const QString& path, const SheetContent& content, const WriteProgress& progress)
{
    // Checked before anything is created, so a refused export leaves no file behind.
    if (content.rows.size() + 1 > xls::kMaxRows)
        throw Exception(QStringLiteral("O formato XLS comporta no máximo 65.536 linhas; exporte em XLSX."));
    if (content.captions.size() > xls::kMaxColumns)
        throw Exception(QStringLiteral("O formato XLS comporta no máximo 256 colunas; exporte em XLSX."));

    // The workbook is put together in memory; a stop before it is whole leaves nothing on disk.
    QByteArray workbook;
    if (!xls::workbookStream(content, workbook, progress)) return false;
    // QSaveFile writes beside the target and replaces it only on commit: a full disk leaves the old file.
    const FileSizeLimitGuard limit;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) throw Exception(writeFailure(path, kCannotCreate));
    if (!xls::writeCompoundFile(file, workbook) || !file.flush() || limit.reached()) {
        const QFileDevice::FileError error = file.error();
        file.cancelWriting();
        throw Exception(writeFailure(path, limit.reached() ? kTooLarge : fileReason(error)));
    }
    if (!file.commit())
        throw Exception(writeFailure(path, limit.reached() ? kTooLarge : fileReason(file.error())));
    return true;
}

void writeXlsx(const QString& path, const QStringList& captions, const QList<QList<QVariant>>& rows)
{
    writeXlsx(path, SheetContent{{}, captions, rows, {}});
}

void writeXls(const QString& path, const QStringList& captions, const QList<QList<QVariant>>& rows)
{
    writeXls(path, SheetContent{{}, captions, rows, {}});
}

} // namespace platform
