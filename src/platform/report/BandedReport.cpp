/*
 * Lays out and draws a banded report: bands of positioned elements (labels, fields, lines, dates,
 * page numbers, sums, counts) stacked on each page around the rows of a data source. paginate()
 * reads the device's resolution, breaks wrapped text into lines with layoutBand(), and assigns
 * each row's detail band, whole or split between wrapped lines, to pages. Its results (m_pages,
 * m_rowLayouts, m_titleLayout, the print date and DPI) are what renderPage() draws from, so
 * pagination must run first for the same device. render() does both on a paged device; writePdf(),
 * print() and preview() hand it a PDF writer or printer. Positions stay in millimetres until
 * drawn.
 */
#include <platform/report/BandedReport.h>

#include <platform/i18n/Formatting.h>

#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <exception>

namespace platform {

namespace {

// Positions closer than this (in millimetres) count as the same.
constexpr double kEpsilon = 0.001;
constexpr double kMmPerInch = 25.4;
constexpr double kPointsPerInch = 72.0;

QFont toFont(const ReportFont& f)
{
    QFont font(f.family);
    font.setPointSizeF(f.pointSize);
    font.setBold(f.bold);
    font.setItalic(f.italic);
    return font;
}

// Null prints nothing; dates take the report's date format, floating-point values go through
// formatValue, everything else through QVariant's own conversion.
QString defaultText(const QVariant& value, const QString& dateFormat)
{
    if (value.isNull()) return {};
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return value.toDateTime().toString(dateFormat);
    case QMetaType::QDate:
        return value.toDate().toString(dateFormat);
    case QMetaType::Double:
    case QMetaType::Float:
        return formatValue(value);
    default:
        return value.toString();
    }
}

// The longest start of `text` that fits in `width` device units.
QString cutToWidth(const QString& text, const QFontMetricsF& metrics, double width)
{
    if (metrics.horizontalAdvance(text) <= width) return text;
    // Binary search over prefix lengths: lo always fits and hi bounds the longest that might, and
    // mid rounds up so the loop ends. For 10 characters of which 6 fit: mid 5 fits (lo 5), 8 fails
    // (hi 7), 6 fits (lo 6), 7 fails (hi 6), giving 6 characters. When not even one character
    // fits, the result is empty.
    qsizetype lo = 0;
    qsizetype hi = text.size();
    while (lo < hi) {
        const qsizetype mid = (lo + hi + 1) / 2;
        if (metrics.horizontalAdvance(text.left(mid)) <= width)
            lo = mid;
        else
            hi = mid - 1;
    }
    return text.left(lo);
}

} // namespace

// A word-wrapped element of one row, broken into lines.
struct BandedReport::WrappedText
{
    // Points into the band's element, which its unique_ptr keeps at one address while the band
    // lives.
    const ReportElement* element = nullptr;
    QStringList lines;
    double lineHeight = 0; // mm
};

struct BandedReport::RowLayout
{
    double height = 0; // mm, the band grown to hold every wrapped element
    std::vector<WrappedText> texts;
};

// The part [from, to) of a row's detail band (band coordinates, mm) placed at `top` of the page's
// printable area. A row taller than the space left is split at line boundaries over several pieces.
struct BandedReport::Piece
{
    // Index into m_rowLayouts as well as into the data source.
    int row = 0;
    double top = 0;
    double from = 0;
    double to = 0;
};

struct BandedReport::Page
{
    std::vector<Piece> pieces;
    double columnHeaderTop = -1; // none when negative
    double end = 0;              // below the last piece: where the page summary goes
    double summaryTop = -1;      // the report's summary, on the last page only
};

// What the elements of one band print from: the page, and the rows its sums and counts cover (every row
// when null).
struct BandedReport::Context
{
    // One-based, as printed.
    int pageNumber = 1;
    const std::vector<int>* rows = nullptr;
};

// --- Bands ---------------------------------------------------------------------------------------

ReportElement& ReportBand::add(ReportElement element)
{
    // Each element lives on the heap, so the returned reference stays valid when later adds grow
    // the vector.
    m_elements.push_back(std::make_unique<ReportElement>(std::move(element)));
    return *m_elements.back();
}

ReportElement& ReportBand::addLabel(const QString& text, double left, double top, double width,
                                    const ReportFont& font, ReportAlignment alignment)
{
    ReportElement e;
    e.kind = ReportElement::Kind::Label;
    e.text = text;
    e.left = left;
    e.top = top;
    e.width = width;
    e.font = font;
    e.alignment = alignment;
    return add(std::move(e));
}

ReportElement& ReportBand::addField(const QString& field, double left, double top, double width,
                                    const ReportFont& font, ReportAlignment alignment, bool wordWrap)
{
    // A field reuses the label's setup; its text holds the field name rather than printed text.
    ReportElement& e = addLabel(field, left, top, width, font, alignment);
    e.kind = ReportElement::Kind::Field;
    e.wordWrap = wordWrap;
    return e;
}

ReportElement& ReportBand::addLine(double left, double top, double width, double thicknessPoints)
{
    ReportElement e;
    e.kind = ReportElement::Kind::Line;
    e.left = left;
    e.top = top;
    e.width = width;
    e.thickness = thicknessPoints;
    return add(std::move(e));
}

ReportElement& ReportBand::addPrintDate(double left, double top, double width, const ReportFont& font,
                                        ReportAlignment alignment)
{
    // The date itself is read at draw time, from the date of the last pagination.
    ReportElement& e = addLabel(QString(), left, top, width, font, alignment);
    e.kind = ReportElement::Kind::PrintDate;
    return e;
}

ReportElement& ReportBand::addPageNumber(double left, double top, double width, const ReportFont& font,
                                         ReportAlignment alignment, const QString& text)
{
    ReportElement& e = addLabel(text, left, top, width, font, alignment);
    e.kind = ReportElement::Kind::PageNumber;
    return e;
}

ReportElement& ReportBand::addSum(const QString& field, double left, double top, double width,
                                  const ReportFont& font, ReportAlignment alignment)
{
    // The text names the field whose values are added.
    ReportElement& e = addLabel(field, left, top, width, font, alignment);
    e.kind = ReportElement::Kind::Sum;
    return e;
}

ReportElement& ReportBand::addCount(double left, double top, double width, const ReportFont& font,
                                    ReportAlignment alignment)
{
    ReportElement& e = addLabel(QString(), left, top, width, font, alignment);
    e.kind = ReportElement::Kind::Count;
    return e;
}

// --- Report --------------------------------------------------------------------------------------

BandedReport::BandedReport() = default;
BandedReport::~BandedReport() = default;

// The two sources exclude each other: setting one clears the other, and a set callback takes
// precedence in rowTotal() and rowValue().
void BandedReport::setDataSource(std::function<int()> rowCount, ValueSource value)
{
    m_rowCount = std::move(rowCount);
    m_value = std::move(value);
    m_rows.clear();
}

void BandedReport::setRows(QList<QVariantMap> rows)
{
    m_rows = std::move(rows);
    m_rowCount = nullptr;
    m_value = nullptr;
}

int BandedReport::rowTotal() const
{
    return m_rowCount ? m_rowCount() : int(m_rows.size());
}

QVariant BandedReport::rowValue(int row, const QString& field) const
{
    // The list is read with at(), so the row must be in range.
    return m_value ? m_value(row, field) : m_rows.at(row).value(field);
}

ReportElement* BandedReport::element(const QString& name)
{
    // Bands are searched in page order from header to footer; the first match wins.
    for (ReportBand* band :
         {&m_header, &m_title, &m_columnHeader, &m_detail, &m_pageSummary, &m_summary, &m_footer})
        for (const auto& e : band->elements())
            if (e->name == name) return e.get();
    return nullptr;
}

int BandedReport::pageCount() const
{
    return int(m_pages.size());
}

QString BandedReport::fieldText(const ReportElement& e, int row) const
{
    const QVariant value = rowValue(row, e.text);
    // A per-element format replaces the default formatting entirely.
    return e.format ? e.format(value) : defaultText(value, m_dateFormat);
}

BandedReport::RowLayout BandedReport::layoutBand(const ReportBand& band, int row,
                                                 const QPaintDevice& device) const
{
    RowLayout layout;
    layout.height = band.height();
    // Only wrapped fields and labels get lines; every other element keeps its designed place and
    // does not affect the height.
    for (const auto& e : band.elements()) {
        if (!e->wordWrap) continue;
        if (e->kind != ReportElement::Kind::Field && e->kind != ReportElement::Kind::Label) continue;
        // Line breaks in the value start new lines; a word longer than the width is broken anywhere.
        QString text = e->kind == ReportElement::Kind::Label ? e->text
                       : row >= 0                            ? fieldText(*e, row)
                                                             : QString();
        if (text.trimmed().isEmpty()) continue; // nothing to print: no room taken
        const QFont font(toFont(e->font), &device);
        const QFontMetricsF metrics(font, &device);
        WrappedText wrapped;
        wrapped.element = e.get();
        // Device line spacing converted to mm: 100 units at 600 dpi give about 4.23 mm.
        wrapped.lineHeight = metrics.lineSpacing() * kMmPerInch / m_dpiY;

        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        // QTextLayout breaks at QChar::LineSeparator; collapsing CRLF first keeps a stray '\r' out
        // of the text.
        text.replace(QLatin1Char('\n'), QChar::LineSeparator);
        QTextLayout textLayout(text, font, &device);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        textLayout.setTextOption(option);
        textLayout.beginLayout();
        for (QTextLine line = textLayout.createLine(); line.isValid(); line = textLayout.createLine()) {
            // The element's width in mm becomes device units for this line.
            line.setLineWidth(e->width * m_dpiX / kMmPerInch);
            QString piece = text.mid(line.textStart(), line.textLength());
            // Trailing blanks and the separator are dropped so that right and centred alignment
            // measure only visible text.
            while (!piece.isEmpty() && (piece.back().isSpace() || piece.back() == QChar::LineSeparator))
                piece.chop(1);
            wrapped.lines << piece;
        }
        textLayout.endLayout();

        // The band keeps the space it had below the element's first line.
        const double below = std::max(0.0, band.height() - e->top - wrapped.lineHeight);
        // Band 10 mm, element top 2, line height 4, three lines: below = 10 - 2 - 4 = 4, needed =
        // 2 + 12 + 4 = 18, so the band grows to 18; a single line needs exactly the designed 10.
        const double needed =
            e->top + double(std::max<qsizetype>(1, wrapped.lines.size())) * wrapped.lineHeight + below;
        layout.height = std::max(layout.height, needed);
        layout.texts.push_back(std::move(wrapped));
    }
    return layout;
}

int BandedReport::paginate(const QPaintDevice& device)
{
    // Layout follows this device's resolution; renderPage() converts with the same values.
    m_dpiX = device.logicalDpiX();
    m_dpiY = device.logicalDpiY();
    m_printDate = QDate::currentDate();
    m_rowLayouts.clear();
    m_pages.clear();
    m_pages.emplace_back();
    // Row -1: title labels may wrap, title fields print nothing.
    m_titleLayout = std::make_unique<RowLayout>(layoutBand(m_title, -1, device));

    // All vertical positions below are mm from the top of the printable area.
    const double printable = m_pageSize.height() - m_margins.top() - m_margins.bottom();
    const double pageBottom = printable - m_footer.height();
    // Rows leave room below them for their page's summary.
    const double areaBottom = pageBottom - m_pageSummary.height();
    // Where rows start on every page after the first.
    const double areaTop = m_header.height() + m_columnHeader.height();
    // Only the first page is left, with header, title and footer.
    if (areaBottom - areaTop < 1.0) return pageCount(); // header and footer leave no room for rows

    // Where a cut at `limit` must move up so that no wrapped line is split across two pages.
    auto cutBefore = [](const RowLayout& layout, double limit) {
        double cut = limit;
        bool moved = true;
        while (moved) {
            moved = false;
            for (const WrappedText& t : layout.texts)
                for (qsizetype i = 0; i < t.lines.size(); ++i) {
                    const double lineTop = t.element->top + double(i) * t.lineHeight;
                    if (lineTop < cut - kEpsilon && lineTop + t.lineHeight > cut + kEpsilon) {
                        cut = lineTop;
                        moved = true;
                    }
                }
        }
        return cut;
    };

    // The first page's rows start below the title; a title that leaves them no room sends them on.
    double y = m_header.height() + m_titleLayout->height;
    double top = y + m_columnHeader.height();
    m_pages.back().columnHeaderTop = y;
    // Rows need at least min(1 mm, the detail height) below the title; otherwise they start on a
    // second page under its column header.
    if (areaBottom - top < std::min(1.0, m_detail.height())) {
        m_pages.emplace_back();
        m_pages.back().columnHeaderTop = m_header.height();
        top = areaTop;
    }
    y = top;
    // Closes the current page at y and starts the next below its header and column header; top
    // remembers where the current page's rows began.
    auto newPage = [&] {
        m_pages.back().end = y;
        m_pages.emplace_back();
        m_pages.back().columnHeaderTop = m_header.height();
        y = top = areaTop;
    };

    const int rows = rowTotal();
    m_rowLayouts.reserve(size_t(std::max(rows, 0)));
    for (int row = 0; row < rows; ++row) {
        m_rowLayouts.push_back(layoutBand(m_detail, row, device));
        const RowLayout& layout = m_rowLayouts.back();
        double from = 0;
        while (from < layout.height - kEpsilon) {
            const double remaining = layout.height - from;
            const double room = areaBottom - y;
            // The rest of the row fits: it ends here and the next row follows directly.
            if (remaining <= room + kEpsilon) {
                m_pages.back().pieces.push_back({row, y, from, layout.height});
                y += remaining;
                break;
            }
            const bool pageEmpty = y <= top + kEpsilon;
            // A row that fits on a page of its own is never split; a split row starts with its whole
            // designed band, so that its one-line fields stay together.
            const bool fitsOnAPage = remaining <= areaBottom - areaTop + kEpsilon;
            // A row that has not started yet and has less room than its designed band moves to the
            // next page rather than print a fragment of its head.
            const bool headTooTight = from == 0 && room < std::min(m_detail.height(), remaining) - kEpsilon;
            // With rows already on the page, a fresh page is tried before splitting; on an empty
            // page the row must be split. Example: 250 mm of room per page, row 40 mm, 30 mm left:
            // it moves whole. A 300 mm row with 30 mm left and a 10 mm detail band is split.
            if (!pageEmpty && (fitsOnAPage || headTooTight)) {
                newPage();
                continue;
            }
            double cut = cutBefore(layout, from + room);
            // No line boundary lies between from and the limit.
            if (cut <= from + kEpsilon) {
                if (!pageEmpty) {
                    newPage();
                    continue;
                }
                cut = from + room; // a single line taller than the page: cut through it
            }
            m_pages.back().pieces.push_back({row, y, from, cut});
            y += cut - from;
            from = cut;
            // A split piece always fills the rest of its page.
            newPage();
        }
    }
    m_pages.back().end = y;

    // The summary follows the last page's rows and their page summary, or opens a page of its own.
    if (m_summary.height() > 0) {
        // With rows on the last page the summary goes under their page summary; without rows, at y
        // directly.
        double at = y + (m_pages.back().pieces.empty() ? 0 : m_pageSummary.height());
        // If it does not fit above the footer it opens a page under the header; a page with no
        // rows keeps it even when it overflows.
        if (at + m_summary.height() > pageBottom + kEpsilon && !m_pages.back().pieces.empty()) {
            m_pages.emplace_back();
            at = m_header.height();
        }
        m_pages.back().summaryTop = at;
    }
    return pageCount();
}

void BandedReport::drawElement(QPainter& painter, const ReportElement& e, double bandTop,
                               const QString& text) const
{
    // mm to device units, the margins added because the painter's origin is the sheet's corner.
    const double x = (m_margins.left() + e.left) * m_dpiX / kMmPerInch;
    const double y = (m_margins.top() + bandTop + e.top) * m_dpiY / kMmPerInch;
    const double width = e.width * m_dpiX / kMmPerInch;
    if (e.kind == ReportElement::Kind::Line) {
        // Points to device units, at least one unit: 0.75 pt at 600 dpi gives 6.25.
        const double thickness = std::max(1.0, e.thickness * m_dpiY / kPointsPerInch);
        painter.fillRect(QRectF(x, y, width, thickness), Qt::black);
        return;
    }
    if (text.isEmpty()) return;
    painter.setFont(toFont(e.font));
    const QFontMetricsF metrics(painter.font(), painter.device());
    // Fields keep to their width; labels grow from the side their alignment anchors.
    const QString shown = e.kind == ReportElement::Kind::Field ? cutToWidth(text, metrics, width) : text;
    const double textWidth = metrics.horizontalAdvance(shown);
    double left = x;
    if (e.alignment == ReportAlignment::Right)
        left = x + width - textWidth;
    else if (e.alignment == ReportAlignment::Center)
        left = x + (width - textWidth) / 2;
    // Adding the ascent puts the text's top, not its baseline, at the element's top.
    painter.drawText(QPointF(left, y + metrics.ascent()), shown);
}

QString BandedReport::aggregateText(const ReportElement& e, const Context& context) const
{
    double total = 0;
    qint64 count = 0;
    auto add = [&](int row) {
        ++count;
        if (e.kind == ReportElement::Kind::Sum) total += rowValue(row, e.text).toDouble();
    };
    // Null rows means every row, as in the summary.
    if (context.rows) {
        for (int row : *context.rows)
            add(row);
    } else {
        for (int row = 0; row < rowTotal(); ++row)
            add(row);
    }
    const QVariant value = e.kind == ReportElement::Kind::Sum ? QVariant(total) : QVariant(qlonglong(count));
    return e.format ? e.format(value) : formatValue(value);
}

QString BandedReport::elementText(const ReportElement& e, int row, const Context& context) const
{
    switch (e.kind) {
    case ReportElement::Kind::Label:
        return e.text;
    case ReportElement::Kind::Field: // outside the detail band (row -1) there is no row to read
        return row >= 0 ? fieldText(e, row) : QString();
    case ReportElement::Kind::PrintDate:
        return m_printDate.toString(m_dateFormat);
    case ReportElement::Kind::PageNumber: {
        if (e.text.isEmpty()) return QString::number(context.pageNumber);
        QString text = e.text;
        text.replace(QStringLiteral("%2"), QString::number(pageCount()));
        // "%2" becomes the page count of the last pagination.
        return text.replace(QStringLiteral("%1"), QString::number(context.pageNumber));
    }
    case ReportElement::Kind::Sum:
    case ReportElement::Kind::Count:
        // In the detail band (row ≥ 0) sums and counts print nothing.
        return row >= 0 ? QString() : aggregateText(e, context);
    case ReportElement::Kind::Line:
        break;
    }
    return {};
}

void BandedReport::drawBand(QPainter& painter, const ReportBand& band, double top,
                            const Context& context) const
{
    // Row -1: fields outside the detail band print nothing.
    for (const auto& e : band.elements())
        drawElement(painter, *e, top, elementText(*e, -1, context));
}

void BandedReport::drawLaidOut(QPainter& painter, const ReportBand& band, const RowLayout& layout, int row,
                               double top, double from, double to, const Context& context) const
{
    // Shifts the band so band position `from` lands at page position `top`: piece from 18 at top 5
    // gives bandTop -13, so an element at 20 draws at 7.
    const double bandTop = top - from;
    auto inPiece = [&](double at) { return at >= from - kEpsilon && at < to - kEpsilon; };

    for (const auto& e : band.elements()) {
        // Wrapped elements are drawn from the layout below; one without text is absent there and
        // prints nothing.
        if (e->wordWrap && (e->kind == ReportElement::Kind::Field || e->kind == ReportElement::Kind::Label))
            continue;
        // An unwrapped element prints once, in the piece that holds its top.
        if (!inPiece(e->top)) continue;
        drawElement(painter, *e, bandTop, elementText(*e, row, context));
    }

    for (const WrappedText& t : layout.texts) {
        ReportElement line = *t.element;
        line.kind = ReportElement::Kind::Field; // each line already fits its width
        for (qsizetype i = 0; i < t.lines.size(); ++i) {
            line.top = t.element->top + double(i) * t.lineHeight;
            // Each wrapped line goes to the piece holding its own top, which the cut never splits.
            if (inPiece(line.top)) drawElement(painter, line, bandTop, t.lines.at(i));
        }
    }
}

void BandedReport::renderPage(QPainter& painter, int page) const
{
    if (page < 0 || page >= pageCount()) return;
    painter.save();
    painter.setPen(Qt::black);
    const Page& p = m_pages[size_t(page)];
    // The rows that start on this page are the ones its sums and counts cover.
    std::vector<int> rows;
    // A row continued from the previous page counts there, not here.
    for (const Piece& piece : p.pieces)
        if (piece.from <= kEpsilon) rows.push_back(piece.row);
    const Context onPage{page + 1, &rows};

    drawBand(painter, m_header, 0, onPage);
    if (page == 0 && m_titleLayout)
        drawLaidOut(painter, m_title, *m_titleLayout, -1, m_header.height(), 0, m_titleLayout->height,
                    onPage);
    // Page 0 shows the column header even without rows; later pages only with rows.
    if (p.columnHeaderTop >= 0 && (!p.pieces.empty() || page == 0))
        drawBand(painter, m_columnHeader, p.columnHeaderTop, onPage);
    for (const Piece& piece : p.pieces)
        drawLaidOut(painter, m_detail, m_rowLayouts[size_t(piece.row)], piece.row, piece.top, piece.from,
                    piece.to, onPage);
    if (!p.pieces.empty()) drawBand(painter, m_pageSummary, p.end, onPage);
    // The summary covers every row.
    if (p.summaryTop >= 0) drawBand(painter, m_summary, p.summaryTop, Context{page + 1, nullptr});
    const double printable = m_pageSize.height() - m_margins.top() - m_margins.bottom();
    drawBand(painter, m_footer, printable - m_footer.height(), onPage);
    painter.restore();
}

void BandedReport::applyPageLayout(QPagedPaintDevice& device) const
{
    // The whole sheet is the painter's: margins are placed by the report itself, so every device
    // (PDF, printer with its own unprintable edges, preview) puts the bands at the same spot.
    QPageLayout layout(QPageSize(m_pageSize, QPageSize::Millimeter), QPageLayout::Portrait, QMarginsF(),
                       QPageLayout::Millimeter);
    layout.setMode(QPageLayout::FullPageMode);
    device.setPageLayout(layout);
    // Full-page mode on the printer too, so its origin is the paper's corner and its unprintable
    // edges do not shift the bands.
    if (auto* printer = dynamic_cast<QPrinter*>(&device)) printer->setFullPage(true);
}

bool BandedReport::render(QPagedPaintDevice& device)
{
    // Runs before pagination so that any change it makes to rows or elements is laid out.
    if (beforePrint) beforePrint();
    applyPageLayout(device);
    // After the page layout is applied, so pagination reads the resolution the device will print
    // at.
    paginate(device);
    QPainter painter;
    if (!painter.begin(&device)) return false;
    for (int page = 0; page < pageCount(); ++page) {
        // Every page after the first needs a new device page; on failure the painter is ended
        // before returning.
        if (page > 0 && !device.newPage()) {
            painter.end();
            return false;
        }
        renderPage(painter, page);
    }
    return painter.end();
}

bool BandedReport::writePdf(const QString& path)
{
    QPdfWriter writer(path);
    writer.setTitle(m_documentTitle);
    // Pagination follows this resolution, so text is measured at 600 dpi.
    writer.setResolution(600);
    return render(writer);
}

bool BandedReport::print(QPrinter& printer)
{
    printer.setDocName(m_documentTitle);
    return render(printer);
}

void BandedReport::preview(QWidget* parent)
{
    // Full page layout and margins are applied before the dialog shows its first page.
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(m_documentTitle);
    applyPageLayout(printer);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(m_documentTitle);
    // The dialog calls back from its own event loop: a failure is carried out of it, not thrown through it.
    std::exception_ptr failure;
    // The dialog may ask again (zoom, page setup), and each request paginates afresh for its
    // printer.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter* target) {
        // After one failure later requests draw nothing while the dialog closes.
        if (failure) return;
        try {
            render(*target);
        } catch (...) {
            failure = std::current_exception();
            dialog.reject();
        }
    });
    dialog.exec();
    // The failure is rethrown to the caller after the dialog's event loop ends.
    if (failure) std::rethrow_exception(failure);
}

} // namespace platform
