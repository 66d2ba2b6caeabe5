#pragma once

#include <QDate>
#include <QList>
#include <QMarginsF>
#include <QSizeF>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <vector>

class QPagedPaintDevice;
class QPaintDevice;
class QPainter;
class QPrinter;
class QWidget;

namespace platform {

struct ReportFont
{
    QString family = QStringLiteral("Arial");
    double pointSize = 10.0;
    bool bold = false;
    bool italic = false;
};

enum class ReportAlignment { Left, Right, Center };

// One thing printed in a band. Positions and sizes are millimetres from the band's top-left corner.
//
// Labels, the print date and the page number grow with their text, anchored by their alignment (a
// right-aligned page number keeps its right edge). A data field keeps to its width: without word wrap
// the text is cut to it; with word wrap it breaks into lines and the band grows to hold them all. A
// wrapped field without text takes no room, so a wrapped field placed below its band's designed height
// is a line that prints only for the rows that have something to say there. In the title band a label
// may wrap too.
//
// A page number prints the number alone, or its text with "%1" for the page and "%2" for the page count
// ("Página %1 de %2"). A sum adds up the field named by its text, a count counts rows: in the page
// summary, the header and the footer over the rows that start on that page, in the summary over every
// row. Their value reaches `format` as a number.
struct ReportElement
{
    enum class Kind { Label, Field, Line, PrintDate, PageNumber, Sum, Count };

    Kind kind = Kind::Label;
    QString name; // to find the element again (before printing, for instance)
    QString text; // a label's text; a field's name
    double left = 0;
    double top = 0;
    double width = 0;
    ReportFont font;
    ReportAlignment alignment = ReportAlignment::Left;
    bool wordWrap = false;
    double thickness = 0.75; // lines, in points
    // A field's value as text; empty means the report's default (dates in its date format).
    std::function<QString(const QVariant&)> format;
};

// A horizontal strip of the page: the header at the top of every page, the title once below the first
// page's header, the column header above the rows of every page, the detail once per row, the page
// summary right after each page's last row, the summary once after the last row, the footer at the
// bottom of every page. A band of height 0 prints nothing.
class ReportBand
{
public:
    explicit ReportBand(double height = 0) : m_height(height) {}
    ReportBand(const ReportBand&) = delete;
    ReportBand& operator=(const ReportBand&) = delete;

    double height() const { return m_height; }
    void setHeight(double mm) { m_height = mm; }

    ReportElement& addLabel(const QString& text, double left, double top, double width,
                            const ReportFont& font, ReportAlignment alignment = ReportAlignment::Left);
    ReportElement& addField(const QString& field, double left, double top, double width,
                            const ReportFont& font, ReportAlignment alignment = ReportAlignment::Left,
                            bool wordWrap = false);
    ReportElement& addLine(double left, double top, double width, double thicknessPoints);
    ReportElement& addPrintDate(double left, double top, double width, const ReportFont& font,
                                ReportAlignment alignment = ReportAlignment::Left);
    ReportElement& addPageNumber(double left, double top, double width, const ReportFont& font,
                                 ReportAlignment alignment = ReportAlignment::Left,
                                 const QString& text = QString());
    ReportElement& addSum(const QString& field, double left, double top, double width, const ReportFont& font,
                          ReportAlignment alignment = ReportAlignment::Right);
    ReportElement& addCount(double left, double top, double width, const ReportFont& font,
                            ReportAlignment alignment = ReportAlignment::Right);

    const std::vector<std::unique_ptr<ReportElement>>& elements() const { return m_elements; }

private:
    ReportElement& add(ReportElement element);

    double m_height;
    std::vector<std::unique_ptr<ReportElement>> m_elements;
};

// A banded report: page and margins in millimetres, header, detail and footer bands, rows from a
// callback or a list of value maps. Rendering lays the rows out for the output device's resolution,
// so the same report fills a PDF file, a printer or the print preview alike.
class BandedReport
{
public:
    using ValueSource = std::function<QVariant(int row, const QString& field)>;

    BandedReport();
    ~BandedReport();
    BandedReport(const BandedReport&) = delete;
    BandedReport& operator=(const BandedReport&) = delete;

    // Paper (portrait), in millimetres. A4 with 10 mm margins unless set.
    void setPageSize(const QSizeF& mm) { m_pageSize = mm; }
    QSizeF pageSize() const { return m_pageSize; }
    void setMargins(const QMarginsF& mm) { m_margins = mm; }
    QMarginsF margins() const { return m_margins; }

    // The document's name for the PDF's title and the print job.
    void setTitle(const QString& title) { m_documentTitle = title; }
    // The format of the print date and of date values in fields.
    void setDateFormat(const QString& format) { m_dateFormat = format; }

    ReportBand& header() { return m_header; }
    ReportBand& title() { return m_title; }
    ReportBand& columnHeader() { return m_columnHeader; }
    ReportBand& detail() { return m_detail; }
    ReportBand& pageSummary() { return m_pageSummary; }
    ReportBand& summary() { return m_summary; }
    ReportBand& footer() { return m_footer; }

    // Rows: a count and a value per row and field, read when the report renders.
    void setDataSource(std::function<int()> rowCount, ValueSource value);
    void setRows(QList<QVariantMap> rows);

    // The first element of any band with this name, or nullptr.
    ReportElement* element(const QString& name);

    // Runs at the start of every rendering, before the rows are read.
    std::function<void()> beforePrint;

    // Rendering in two steps, for any device: lay the rows out into pages for the device's resolution,
    // then draw page by page with a painter whose origin is the paper's top-left corner.
    int paginate(const QPaintDevice& device);
    int pageCount() const;
    void renderPage(QPainter& painter, int page) const;

    // The whole report on a paged device (runs beforePrint); false when the device cannot be painted on.
    bool render(QPagedPaintDevice& device);
    // False when the file cannot be written.
    bool writePdf(const QString& path);
    bool print(QPrinter& printer);
    // The print preview, modal over `parent`.
    void preview(QWidget* parent);

private:
    struct WrappedText;
    struct RowLayout;
    struct Piece;
    struct Page;

    struct Context;

    int rowTotal() const;
    QVariant rowValue(int row, const QString& field) const;
    // The band laid out for one row (-1: none), its wrapped elements broken into lines.
    RowLayout layoutBand(const ReportBand& band, int row, const QPaintDevice& device) const;
    QString fieldText(const ReportElement& e, int row) const;
    // What an element prints: a field reads `row` (none when -1).
    QString elementText(const ReportElement& e, int row, const Context& context) const;
    QString aggregateText(const ReportElement& e, const Context& context) const;
    void drawBand(QPainter& painter, const ReportBand& band, double top, const Context& context) const;
    // The part [from, to) of a laid-out band, its top at `top` of the printable area.
    void drawLaidOut(QPainter& painter, const ReportBand& band, const RowLayout& layout, int row, double top,
                     double from, double to, const Context& context) const;
    void drawElement(QPainter& painter, const ReportElement& e, double bandTop, const QString& text) const;
    void applyPageLayout(QPagedPaintDevice& device) const;

    QSizeF m_pageSize{210.0, 297.0};
    QMarginsF m_margins{10.0, 10.0, 10.0, 10.0};
    QString m_documentTitle;
    QString m_dateFormat = QStringLiteral("dd/MM/yyyy");
    ReportBand m_header;
    ReportBand m_title;
    ReportBand m_columnHeader;
    ReportBand m_detail;
    ReportBand m_pageSummary;
    ReportBand m_summary;
    ReportBand m_footer;
    std::function<int()> m_rowCount;
    ValueSource m_value;
    QList<QVariantMap> m_rows;

    // The last pagination.
    QDate m_printDate;
    double m_dpiX = 72;
    double m_dpiY = 72;
    std::vector<RowLayout> m_rowLayouts;
    std::unique_ptr<RowLayout> m_titleLayout;
    std::vector<Page> m_pages;
};

} // namespace platform
