/*
 * Builds a complete result grid widget around a GridModel and GridView and keeps the view's
 * current row and a Query's current record in step in both directions. The constructor puts view,
 * footer and a mirrored horizontal scroll bar in a frame and wires filter signals, sorting, double
 * clicks and context menus. setQuery and setColumns feed the model, and every model reset runs
 * Private::arranged to restore closed groups, invalidate footers, fit widths once and refocus the
 * query's row. Filter texts collect per column and reach the model through applyFilter, after a
 * typing pause or at once; footer sums are computed lazily over the shown rows and cached until
 * footerChanged.
 */
#include <platform/grid/ResultGrid.h>

#include <platform/grid/GridModel.h>
#include <platform/grid/GridView.h>

#include <platform/i18n/Formatting.h>
#include <platform/i18n/GridLocalizer.h>

#include <QDialog>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>

namespace platform {

namespace {

QString localized(const char* id, const char* builtIn)
{
    return GridLocalizer::instance().text(QString::fromLatin1(id), QString::fromUtf8(builtIn));
}

// Only these four whole-number types add into the exact integer sum in computeFooters.
bool isIntegerType(int typeId)
{
    return typeId == QMetaType::Int || typeId == QMetaType::UInt || typeId == QMetaType::LongLong ||
           typeId == QMetaType::ULongLong;
}

// Width given to the check column when its Column has no width of its own.
constexpr int kCheckColumnWidth = 25;
// A typed filter text applies once the typing pauses this long; a value chosen from the filter box's list,
// or confirmed with Enter, applies at once.
constexpr int kTypingPauseMs = 150;

} // namespace

struct ResultGrid::Private
{
    ResultGrid* q;
    // QPointer turns null if the query is destroyed, so the checks of query below see null rather
    // than a dangling pointer.
    QPointer<Query> query;
    GridModel* model = nullptr;
    GridView* view = nullptr;
    FilterHeader* header = nullptr;
    FooterBar* footer = nullptr;
    QScrollBar* hbar = nullptr;
    // Guarded pointers: the chooser and the memo delete themselves on close, and the menu is not
    // owned here.
    QPointer<QMenu> menu;
    QPointer<QDialog> chooser;
    QPointer<QFrame> memo;
    QString checkField;

    bool filterActive = false;
    QHash<int, QString> filterTexts; // by column
    QTimer filterTimer;
    QTimer scrollTimer; // brings the focused row into sight after the query moved

    QSet<QString> collapsedGroups; // keys of the groups the operator closed
    bool forgetGroups = false;     // the next arrangement starts with every group open
    int widenedSection = -1;       // the section that makes room for the group indentation
    // Set by fitWidths and cleared by setQuery and setColumns, so widths are fitted once per query
    // and set of columns.
    bool widthsFitted = false;
    bool fillWidth = false;

    // Mutable so that the const footerValue can fill the cache on demand.
    mutable bool footerValid = false;
    mutable std::vector<QVariant> footerValues; // by column

    // Stops followQuery and followView from answering each other: a move on one side would
    // otherwise echo back from the other.
    bool syncing = false; // the view and the query are being put in step

    explicit Private(ResultGrid* owner) : q(owner) {}

    // Filter
    void applyFilter();
    // After every new arrangement of the rows.
    void arranged();
    void rememberGroups();
    void restoreGroups();
    void followQuery(int row, bool reveal = true);
    void followView(const QModelIndex& current);
    void keepQueryOnShownRow();
    // Columns
    void applyColumns();
    void fitWidths();
    void setGroupIndent(bool grouped);
    // Footer
    void computeFooters() const;
    void footerChanged();
    // Pop-ups
    void openMemo(const QModelIndex& index);
    void headerMenu(const QPoint& pos);
};

ResultGrid::ResultGrid(QWidget* parent) : QWidget(parent), d(new Private(this))
{
    QFont gridFont(QStringLiteral("Verdana"));
    gridFont.setPointSize(8);
    setFont(gridFont);

    d->model = new GridModel(this);
    // The view is made without a parent; adding it to the frame's layout below gives it one.
    d->view = new GridView(d->model);
    d->header = d->view->filterHeader();
    d->view->setFrameShape(QFrame::NoFrame);
    // The view's own scroll bar stays hidden; hbar stands in for it below the footer.
    d->view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    d->footer = new FooterBar(d->view);
    d->footer->hide();
    d->footer->cellText = [this](int column, QString& text) {
        const Column& c = d->model->columns().at(column);
        if (c.footer == Summary::None) return false;
        text = footerText(c.field);
        return true;
    };

    // The footer sits between the rows and the horizontal scroll bar, so the scroll bar is the view's own
    // one mirrored below the footer.
    d->hbar = new QScrollBar(Qt::Horizontal);
    d->hbar->hide();
    QScrollBar* inner = d->view->horizontalScrollBar();
    // The mirror copies range, steps and visibility from the inner bar and shows only when there
    // is something to scroll.
    connect(inner, &QScrollBar::rangeChanged, d->hbar, [this, inner](int min, int max) {
        d->hbar->setRange(min, max);
        d->hbar->setPageStep(inner->pageStep());
        d->hbar->setSingleStep(inner->singleStep());
        d->hbar->setVisible(max > min);
    });
    // The values are linked both ways; QScrollBar emits valueChanged only on a real change, so the
    // pair does not loop.
    connect(inner, &QScrollBar::valueChanged, d->hbar, &QScrollBar::setValue);
    connect(d->hbar, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);

    auto* frame = new QFrame;
    frame->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    auto* inside = new QVBoxLayout(frame);
    inside->setContentsMargins(1, 1, 1, 1);
    inside->setSpacing(0);
    inside->addWidget(d->view, 1);
    inside->addWidget(d->footer);
    inside->addWidget(d->hbar);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);

    d->filterTimer.setSingleShot(true);
    d->filterTimer.setInterval(kTypingPauseMs);
    connect(&d->filterTimer, &QTimer::timeout, this, [this] { d->applyFilter(); });
    d->scrollTimer.setSingleShot(true);
    // A zero interval runs the scroll when control returns to the event loop, once after a burst
    // of query moves.
    d->scrollTimer.setInterval(0);
    connect(&d->scrollTimer, &QTimer::timeout, this, [this] {
        if (d->view->currentIndex().isValid()) d->view->scrollTo(d->view->currentIndex());
    });
    connect(d->header, &FilterHeader::filterEdited, this, [this](int column, const QString& text) {
        // The text is stored at once and the timer restarts on each keystroke, so e.g. five keys
        // 100 ms apart apply one filter 150 ms after the last.
        d->filterTexts.insert(column, text);
        d->filterTimer.start();
    });
    connect(d->header, &FilterHeader::filterChosen, this, [this](int column, const QString& text) {
        // A chosen value applies at once; applyFilter also stops any pending typing timer.
        d->filterTexts.insert(column, text);
        d->applyFilter();
    });
    d->header->valuesOf = [this](int column) { return d->model->distinctTexts(column); };

    // The reset pair brackets each rearrangement of the model: closed groups are noted before it
    // and restored after it.
    connect(d->model, &QAbstractItemModel::modelReset, this, [this] { d->arranged(); });
    connect(d->model, &GridModel::checkToggled, this, &ResultGrid::checkChanged);
    connect(d->view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { d->followView(current); });
    connect(d->model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { d->rememberGroups(); });
    connect(d->view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        const int row = d->model->sourceRow(index);
        // Group rows and the check column never open anything; the check column toggles through
        // the delegate instead.
        if (row < 0 || index.column() == d->model->checkColumn()) return;
        if (!d->model->columns().at(index.column()).memoPopup.isEmpty())
            d->openMemo(index);
        else
            Q_EMIT rowDoubleClicked(row);
    });
    connect(d->view, &GridView::memoRequested, this,
            [this](const QModelIndex& index) { d->openMemo(index); });

    // No sort at start; changes of the indicator drive the model's sort, whether from a click,
    // sortByField or the header menu.
    d->header->setSortIndicator(-1, Qt::AscendingOrder);
    d->header->setSortIndicatorShown(true);
    connect(d->header, &QHeaderView::sortIndicatorChanged, this,
            [this](int column, Qt::SortOrder order) { d->model->setSort(column, order); });
    d->header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(d->header, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { d->headerMenu(pos); });

    d->view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(d->view, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (d->menu) d->menu->popup(d->view->viewport()->mapToGlobal(pos));
    });
}

ResultGrid::~ResultGrid()
{
    delete d;
}

void ResultGrid::setQuery(Query* query)
{
    if (d->query == query) return;
    // Every connection from the old query to this widget is dropped before the new one is wired.
    if (d->query) disconnect(d->query, nullptr, this, nullptr);
    d->query = query;
    // A new query gets its column widths fitted again on its first arrangement with rows.
    d->widthsFitted = false;
    if (query) {
        connect(query, &Query::currentChanged, this, [this](int row) { d->followQuery(row); });
        connect(query, &Query::valueChanged, this, [this] { d->footerChanged(); });
        // Once the query reopens or closes, the filter boxes fetch their value lists afresh.
        connect(query, &Query::opened, this, [this] { d->header->forgetValues(); });
        connect(query, &Query::closed, this, [this] { d->header->forgetValues(); });
    }
    d->model->setQuery(query);
}

Query* ResultGrid::query() const
{
    return d->query;
}

void ResultGrid::setColumns(const QList<Column>& columns)
{
    // A new column set drops old filters, opens every group at the next arrangement and forgets
    // the widened section and fitted widths; the sort indicator is reset with signals blocked, so
    // the model gets no sort request from it.
    d->filterTexts.clear();
    d->forgetGroups = true;
    d->widenedSection = -1;
    d->widthsFitted = false;
    d->header->blockSignals(true);
    d->header->setSortIndicator(-1, Qt::AscendingOrder);
    d->header->blockSignals(false);
    d->model->setColumns(columns);
    // The check column is looked up again by field name, since its position can differ in the new
    // columns.
    d->model->setCheckColumn(d->model->columnOf(d->checkField));
    d->applyColumns();
}

const QList<ResultGrid::Column>& ResultGrid::columns() const
{
    return d->model->columns();
}

void ResultGrid::setCheckField(const QString& field)
{
    d->checkField = field;
    // An empty field turns the check column off.
    d->model->setCheckColumn(field.isEmpty() ? -1 : d->model->columnOf(field));
    d->applyColumns();
}

QString ResultGrid::checkField() const
{
    return d->checkField;
}

void ResultGrid::setColumnsFillWidth(bool on)
{
    d->fillWidth = on;
    d->applyColumns();
}

QVariant ResultGrid::footerValue(const QString& field) const
{
    const int column = d->model->columnOf(field);
    // Unknown fields and columns without a summary give an invalid QVariant, which footerText
    // turns into an empty string.
    if (column < 0 || d->model->columns().at(column).footer == Summary::None) return {};
    d->computeFooters();
    return d->footerValues[size_t(column)];
}

QString ResultGrid::footerText(const QString& field) const
{
    const QVariant v = footerValue(field);
    if (!v.isValid()) return {};
    const int column = d->model->columnOf(field);
    // Formatted with the column's footer mask, not its cell mask.
    return formatValue(v, d->model->columns().at(column).footerMask);
}

void ResultGrid::setFilterActive(bool on)
{
    if (on == d->filterActive) return;
    d->filterActive = on;
    d->header->setFilterVisible(on);
    // The header's height changed, so the view lays itself out again.
    d->view->refreshGeometry();
    // Turning the row off applies an empty filter and shows all rows, while filterTexts keeps the
    // texts for when it comes back on.
    d->applyFilter();
}

bool ResultGrid::filterActive() const
{
    return d->filterActive;
}

void ResultGrid::setFilterText(const QString& field, const QString& text)
{
    const int column = d->model->columnOf(field);
    // Unknown or unfilterable columns are ignored.
    if (column < 0 || !d->model->columns().at(column).filterable) return;
    d->filterTexts.insert(column, text);
    d->header->setFilterText(column, text);
    d->applyFilter();
}

void ResultGrid::clearFilter()
{
    for (auto it = d->filterTexts.cbegin(); it != d->filterTexts.cend(); ++it)
        d->header->setFilterText(it.key(), QString());
    d->filterTexts.clear();
    d->applyFilter();
}

bool ResultGrid::isFiltered() const
{
    // Texts held while the filter row is off do not count.
    if (!d->filterActive) return false;
    for (const QString& text : std::as_const(d->filterTexts))
        if (!text.isEmpty()) return true;
    return false;
}

QList<int> ResultGrid::rowsInViewOrder() const
{
    const std::vector<int>& rows = d->model->shownRows();
    return QList<int>(rows.begin(), rows.end());
}

int ResultGrid::visibleRowCount() const
{
    return int(d->model->shownRows().size());
}

void ResultGrid::sortByField(const QString& field, Qt::SortOrder order)
{
    // The header's indicator drives the model, so a sort set here looks like one set by a click.
    d->header->setSortIndicator(d->model->columnOf(field), order);
}

void ResultGrid::groupByField(const QString& field)
{
    const int column = field.isEmpty() ? -1 : d->model->columnOf(field);
    // Grouping again by the current group column does nothing; an unknown field gives -1, the same
    // as ungrouping.
    if (column == d->model->groupColumn()) return;
    d->forgetGroups = true;
    // The indentation room is set before the model regroups.
    d->setGroupIndent(column >= 0);
    d->model->setGroupColumn(column);
}

void ResultGrid::expandAll()
{
    d->view->expandAll();
}

void ResultGrid::showColumnChooser()
{
    // One chooser at a time: the guarded pointer goes null when the dialog closes and deletes
    // itself, and the next call builds a fresh list.
    if (!d->chooser) {
        auto* dialog = new QDialog(this, Qt::Tool);
        dialog->setObjectName(QStringLiteral("columnChooser"));
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setWindowTitle(localized("ResultGrid.ColumnChooser", "Customize Columns"));
        auto* list = new QListWidget(dialog);
        const QList<Column>& columns = d->model->columns();
        for (int c = 0; c < columns.size(); ++c) {
            const Column& col = columns.at(c);
            // Columns not marked customizable are left out and cannot be hidden from here.
            if (!col.customizable) continue;
            auto* item = new QListWidgetItem(col.caption.isEmpty() ? col.field : col.caption, list);
            // The field, not the caption, is stored to find the column again.
            item->setData(Qt::UserRole, col.field);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            item->setCheckState(d->header->isSectionHidden(c) ? Qt::Unchecked : Qt::Checked);
        }
        // Connected after the items got their first check states, so building the list hides and
        // shows nothing.
        connect(list, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
            setColumnVisible(item->data(Qt::UserRole).toString(), item->checkState() == Qt::Checked);
        });
        auto* layout = new QVBoxLayout(dialog);
        layout->setContentsMargins(2, 2, 2, 2);
        layout->addWidget(list);
        dialog->resize(220, 300);
        d->chooser = dialog;
    }
    d->chooser->show();
    d->chooser->raise();
}

void ResultGrid::setColumnVisible(const QString& field, bool visible)
{
    const int column = d->model->columnOf(field);
    if (column < 0) return;
    // Model, header section, filter boxes and footer are each updated, since each keeps its own
    // view of which columns show.
    d->model->setColumnVisible(column, visible);
    d->header->setSectionHidden(column, !visible);
    d->header->placeEditors();
    d->footer->update();
}

bool ResultGrid::isColumnVisible(const QString& field) const
{
    const int column = d->model->columnOf(field);
    return column >= 0 && !d->header->isSectionHidden(column);
}

void ResultGrid::setContextMenu(QMenu* menu)
{
    d->menu = menu;
}

ResultGrid::Sheet ResultGrid::sheet() const
{
    Sheet sheet;
    QList<int> columns;
    // Columns follow the header's visual order and leave hidden sections out, so the sheet matches
    // what the operator sees.
    for (int visual = 0; visual < d->header->count(); ++visual) {
        const int column = d->header->logicalIndex(visual);
        if (d->header->isSectionHidden(column)) continue;
        columns << column;
        sheet.captions << d->model->columns().at(column).caption;
        sheet.masks << d->model->columns().at(column).mask;
    }
    const std::vector<int>& rows = d->model->shownRows();
    sheet.rows.reserve(qsizetype(rows.size()));
    // Rows come in shown order, each a list of raw cell values in the same column order as the
    // captions and masks.
    for (const int row : rows) {
        QList<QVariant> cells;
        cells.reserve(columns.size());
        for (const int column : std::as_const(columns))
            cells << d->model->cellValue(row, column);
        sheet.rows << cells;
    }
    return sheet;
}

QAbstractItemView* ResultGrid::view() const
{
    return d->view;
}

// ---------------------------------------------------------------------------------------------------------

void ResultGrid::Private::applyFilter()
{
    // Stopping the timer keeps a pending typed text from applying a second time.
    filterTimer.stop();
    model->setFilter(filterActive ? filterTexts : QHash<int, QString>());
    keepQueryOnShownRow();
}

void ResultGrid::Private::arranged()
{
    restoreGroups();
    footerChanged();
    // Widths are fitted only once there is an active query with rows to measure.
    if (!widthsFitted && query && query->active() && query->recordCount() > 0) fitWidths();
    // The view's focus goes back to the query's current record after every rearrangement.
    if (query && query->active()) followQuery(query->recNo(), false);
}

// Before the rows are arranged again: which groups the operator has closed, by their values.
void ResultGrid::Private::rememberGroups()
{
    collapsedGroups.clear();
    // After setColumns or groupByField the flag skips one recording, so the new arrangement opens
    // every group.
    if (forgetGroups) {
        forgetGroups = false;
        return;
    }
    // Groups are recorded by key rather than position, so a closed group stays closed when a sort
    // or filter moves it.
    for (int g = 0; g < model->groupCount(); ++g)
        if (!view->isExpanded(model->index(g, 0))) collapsedGroups.insert(model->groupKey(g));
}

void ResultGrid::Private::restoreGroups()
{
    if (!model->grouped()) return;
    view->openGroups([this](const QModelIndex& group) {
        // The isEmpty test skips the key lookup when no group was closed.
        return !collapsedGroups.isEmpty() && collapsedGroups.contains(model->groupKey(group.row()));
    });
}

// The query moved: the view's focus follows. A move of the query opens the row's group when the operator
// had closed it; a new arrangement leaves closed groups closed and focuses the group row instead.
void ResultGrid::Private::followQuery(int row, bool reveal)
{
    if (syncing) return;
    // The current column is kept; with no current index column() is -1 and column 0 is used.
    const int column = qMax(0, view->currentIndex().column());
    QModelIndex index = model->indexOfSourceRow(row, column);
    if (!index.isValid()) return;
    // For a row inside a closed group, a live move opens the group, while a rearrangement aims at
    // the group row instead.
    if (index.parent().isValid() && !view->isExpanded(index.parent())) {
        if (reveal)
            view->expand(index.parent());
        else
            index = index.parent().siblingAtColumn(column);
    }
    // Nothing to do when the view is already there, which also avoids another scroll.
    if (view->currentIndex() == index) return;
    // syncing stays true until the method returns, so the currentRowChanged this raises does not
    // move the query back through followView.
    QScopedValueRollback guard(syncing, true);
    // Scrolling is left to one deferred step, so that a walk over many rows scrolls once at its end.
    const bool autoScroll = view->hasAutoScroll();
    view->setAutoScroll(false);
    view->selectionModel()->setCurrentIndex(index,
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view->setAutoScroll(autoScroll);
    scrollTimer.start();
}

// The operator moved in the view: the query follows, so that its after-scroll handlers run.
void ResultGrid::Private::followView(const QModelIndex& current)
{
    if (syncing || !query || !query->active()) return;
    const int row = model->sourceRow(current);
    // Rows without a source row (below zero) and the query's own row cause no move.
    if (row < 0 || row == query->recNo()) return;
    QScopedValueRollback guard(syncing, true);
    // moveTo raises currentChanged, which followQuery ignores while syncing is set.
    query->moveTo(row);
}

// A filter that hides the query's current row moves the query to the first row still shown, so that
// commands never act on a row the operator cannot see.
void ResultGrid::Private::keepQueryOnShownRow()
{
    // With no rows shown the query stays where it is.
    if (!query || !query->active() || model->shownRows().empty()) return;
    // A valid index means the current record is still among the shown rows.
    if (model->indexOfSourceRow(query->recNo()).isValid()) return;
    query->moveTo(model->shownRows().front());
}

void ResultGrid::Private::applyColumns()
{
    const QList<Column>& columns = model->columns();
    QList<bool> filterable;
    bool anyFooter = false;
    for (int c = 0; c < columns.size(); ++c) {
        const Column& col = columns.at(c);
        filterable << col.filterable;
        anyFooter = anyFooter || col.footer != Summary::None;
        header->setSectionHidden(c, !col.visible);
        // The check column always keeps a fixed width; other columns stretch only while fillWidth
        // is on.
        const bool fixed = c == model->checkColumn() || !fillWidth;
        header->setSectionResizeMode(c, fixed ? QHeaderView::Interactive : QHeaderView::Stretch);
        // A configured width wins, the check column otherwise gets kCheckColumnWidth, and the rest
        // keep their size until fitWidths.
        if (col.width > 0)
            header->resizeSection(c, col.width);
        else if (c == model->checkColumn())
            header->resizeSection(c, kCheckColumnWidth);
    }
    // Rebuilds every filter box, so texts typed in them are gone.
    header->setFilterable(filterable);
    header->setPlaceholder(localized("ResultGrid.FilterPlaceholder", "Filter..."));
    footer->setVisible(anyFooter);
    view->refreshGeometry();
    footerChanged();
}

// Columns without a width get one from their caption and the first rows, once per set of columns, so
// that a width the operator chose stays through new searches.
void ResultGrid::Private::fitWidths()
{
    widthsFitted = true;
    const QList<Column>& columns = model->columns();
    const QFontMetrics metrics(view->font());
    const std::vector<int>& rows = model->shownRows();
    // At most the first 200 shown rows are measured, bounding the cost on large results.
    const int sample = int(qMin<size_t>(rows.size(), 200));
    for (int c = 0; c < columns.size(); ++c) {
        if (columns.at(c).width > 0 || c == model->checkColumn()) continue;
        // Example: a caption 60 pixels wide gives 84, a cell 150 pixels wide raises that to 162,
        // and the result is held between 40 and 320.
        int width = metrics.horizontalAdvance(columns.at(c).caption) + 24;
        if (columns.at(c).footer != Summary::None)
            width = qMax(width, metrics.horizontalAdvance(q->footerText(columns.at(c).field)) + 16);
        for (int i = 0; i < sample; ++i)
            width = qMax(width, metrics.horizontalAdvance(model->cellText(rows[size_t(i)], c)) + 12);
        header->resizeSection(c, qBound(40, width, 320));
    }
}

void ResultGrid::Private::setGroupIndent(bool grouped)
{
    // Rows inside groups are indented in the first column; that column grows by the indentation so
    // its content keeps its room.
    if (widenedSection >= 0) {
        // The section widened before gives its extra width back first, so grouping again does not
        // keep widening it.
        header->resizeSection(widenedSection,
                              qMax(0, header->sectionSize(widenedSection) - view->indentation()));
        widenedSection = -1;
    }
    if (!grouped || header->count() == 0) return;
    // The first visual section is the one that shows the indentation.
    widenedSection = header->logicalIndex(0);
    header->resizeSection(widenedSection, header->sectionSize(widenedSection) + view->indentation());
}

void ResultGrid::Private::computeFooters() const
{
    // The cache holds until footerChanged clears footerValid.
    if (footerValid) return;
    footerValid = true;
    const QList<Column>& columns = model->columns();
    footerValues.assign(size_t(columns.size()), QVariant());
    const std::vector<int>& rows = model->shownRows();

    struct Sum
    {
        int column;
        int field;
        qint64 whole = 0;
        double total = 0;
        bool integral = true;
    };
    std::vector<Sum> sums;
    for (int c = 0; c < columns.size(); ++c) {
        // Count is the number of shown rows.
        if (columns.at(c).footer == Summary::Count)
            footerValues[size_t(c)] = qlonglong(rows.size());
        else if (columns.at(c).footer == Summary::Sum) {
            // With no active query, or a summed field the query does not have, the footer shows 0.
            const int field = query && query->active() ? query->fieldIndex(columns.at(c).field) : -1;
            if (field >= 0)
                sums.push_back(Sum{c, field});
            else
                footerValues[size_t(c)] = qlonglong(0);
        }
    }
    if (sums.empty()) return;
    // One pass over the shown rows for every summed column.
    for (const int row : rows) {
        for (Sum& s : sums) {
            const QVariant v = query->value(row, s.field);
            // Null cells are skipped.
            if (v.isNull()) continue;
            const int type = v.typeId();
            // Integers feed both the exact and the floating total; any other number or numeric
            // text switches to the floating total, e.g. 2, 3 and 1.5 give 6.5 as a double while 2
            // and 3 alone give 5 as a qlonglong.
            if (isIntegerType(type)) {
                s.whole += v.toLongLong();
                s.total += v.toDouble();
            } else if (isNumberType(type)) {
                s.integral = false;
                s.total += v.toDouble();
            } else {
                bool ok = false;
                // Text is summed only when it parses as a number; other text is skipped.
                const double x = v.toString().toDouble(&ok);
                if (ok) {
                    s.integral = false;
                    s.total += x;
                }
            }
        }
    }
    for (const Sum& s : sums)
        footerValues[size_t(s.column)] = s.integral ? QVariant(qlonglong(s.whole)) : QVariant(s.total);
}

void ResultGrid::Private::footerChanged()
{
    footerValid = false;
    // The repaint reads the values again through cellText and footerValue, which recompute them.
    footer->update();
}

void ResultGrid::Private::openMemo(const QModelIndex& index)
{
    const Column& column = model->columns().at(index.column());
    const int row = model->sourceRow(index);
    if (row < 0 || column.memoPopup.isEmpty()) return;
    // Only one memo is open at a time.
    if (memo) memo->close();
    // A Qt::Popup frame closes when the user clicks outside it; WA_DeleteOnClose then deletes it
    // and memo turns null.
    auto* popup = new QFrame(view, Qt::Popup);
    popup->setObjectName(QStringLiteral("memoPopup"));
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setFrameStyle(QFrame::Box | QFrame::Plain);
    auto* text = new QPlainTextEdit(popup);
    text->setReadOnly(true);
    text->setFrameShape(QFrame::NoFrame);
    text->setPlainText(model->cellValue(row, index.column()).toString());
    auto* layout = new QVBoxLayout(popup);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(text);
    // The column's memoPopup gives the popup's size.
    popup->resize(column.memoPopup);

    QPoint at = view->viewport()->mapToGlobal(view->visualRect(index).bottomLeft());
    if (const QScreen* screen = view->screen()) {
        const QRect area = screen->availableGeometry();
        // Keeps the popup within the screen's available width; e.g. with an area from 0 to 1919
        // and a popup 400 wide, any x above 1519 becomes 1519.
        at.setX(qBound(area.left(), at.x(), qMax(area.left(), area.right() - popup->width())));
        // When it would run past the bottom, the popup opens above the cell instead.
        if (at.y() + popup->height() > area.bottom())
            at.setY(view->viewport()->mapToGlobal(view->visualRect(index).topLeft()).y() - popup->height());
    }
    popup->move(at);
    popup->show();
    text->setFocus();
    memo = popup;
}

void ResultGrid::Private::headerMenu(const QPoint& pos)
{
    // A negative column, as for a click past the last section, leaves out the entries that need a
    // column.
    const int column = header->logicalIndexAt(pos);
    QMenu menu;
    if (column >= 0) {
        menu.addAction(localized("ResultGrid.SortAscending", "Sort Ascending"), q,
                       [this, column] { header->setSortIndicator(column, Qt::AscendingOrder); });
        menu.addAction(localized("ResultGrid.SortDescending", "Sort Descending"), q,
                       [this, column] { header->setSortIndicator(column, Qt::DescendingOrder); });
    }
    if (model->sortColumn() >= 0)
        menu.addAction(localized("ResultGrid.ClearSorting", "Clear Sorting"), q,
                       [this] { header->setSortIndicator(-1, Qt::AscendingOrder); });
    menu.addSeparator();
    if (column >= 0 && column != model->groupColumn()) {
        const QString field = model->columns().at(column).field;
        menu.addAction(localized("ResultGrid.GroupByColumn", "Group By This Column"), q,
                       [this, field] { q->groupByField(field); });
    }
    if (model->grouped()) {
        menu.addAction(localized("ResultGrid.Ungroup", "Ungroup"), q, [this] { q->groupByField(QString()); });
        menu.addAction(localized("ResultGrid.FullExpand", "Full Expand"), q, [this] { q->expandAll(); });
        menu.addAction(localized("ResultGrid.FullCollapse", "Full Collapse"), q,
                       [this] { view->collapseAll(); });
    }
    menu.addSeparator();
    QAction* filterRow = menu.addAction(localized("ResultGrid.FilterRow", "Filter Row"), q,
                                        [this](bool on) { q->setFilterActive(on); });
    filterRow->setCheckable(true);
    filterRow->setChecked(filterActive);
    menu.addAction(localized("ResultGrid.ColumnChooser", "Customize Columns"), q,
                   [this] { q->showColumnChooser(); });
    // exec blocks until the menu closes, so the menu on the stack outlives its actions.
    menu.exec(header->mapToGlobal(pos));
}

} // namespace platform
