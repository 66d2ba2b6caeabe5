/*
 * Draws and drives the rows, header and footer of a result grid over a GridModel. CheckDelegate
 * paints the model's check column as a centred box and flips the model's check state when the left
 * button is released over it. GridView draws group rows itself and turns Space and Enter into a
 * check toggle or a memoRequested signal. FilterHeader stacks a row of QLineEdit filter boxes
 * under the captions, moves them in placeEditors whenever sections resize, move, change count or
 * scroll, and fills each box's completer lazily from valuesOf. FooterBar repaints from the view's
 * header geometry and asks cellText for each shown column.
 */
#include <platform/grid/GridView.h>

#include <platform/grid/GridModel.h>

#include <QApplication>
#include <QCompleter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <qdrawutil.h>

namespace platform {

namespace {

// Paints the check column as a centred check box and toggles it on a click; every other cell is
// painted as usual.
class CheckDelegate : public QStyledItemDelegate
{
public:
    // The model is not owned; it is asked on every paint and event for the source row and the
    // check state behind a view index.
    CheckDelegate(GridModel* model, QObject* parent) : QStyledItemDelegate(parent), m_model(model) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Group rows, every column but the check column, and a grid whose checkColumn() is below
        // zero all keep the default painting.
        if (!isCheckCell(index)) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        // Text and the built-in check indicator are removed so that only the item panel (selection
        // and alternating background) is drawn first; the box is drawn on its own in the centre.
        opt.text.clear();
        opt.features &= ~(QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay);
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);

        QStyleOptionViewItem box = opt;
        const int w = style->pixelMetric(QStyle::PM_IndicatorWidth, &opt, widget);
        const int h = style->pixelMetric(QStyle::PM_IndicatorHeight, &opt, widget);
        // The box gets the style's indicator size and is centred in the cell; e.g. a 13 by 13
        // indicator in a 25-wide cell starting at x 100 has its centre at 112 and spans x 106 to
        // 118.
        box.rect = QRect(0, 0, w, h);
        box.rect.moveCenter(option.rect.center());
        // Focus and any check state carried in the option are cleared, so the box shows only the
        // model's value, read through the source row rather than the view row.
        box.state &=
            ~(QStyle::State_HasFocus | QStyle::State_On | QStyle::State_Off | QStyle::State_NoChange);
        box.state |= m_model->isChecked(m_model->sourceRow(index)) ? QStyle::State_On : QStyle::State_Off;
        style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, widget);
    }

    // Rows a little taller than the text, so that check boxes do not touch.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        // Example: with a font 13 pixels high the row is at least 19 pixels tall, or the base hint
        // if that is taller.
        s.setHeight(qMax(s.height(), option.fontMetrics.height() + 6));
        return s;
    }

    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override
    {
        if (!isCheckCell(index)) return QStyledItemDelegate::editorEvent(event, model, option, index);
        // The toggle happens on release, and only for the left button with the pointer still
        // inside the cell, so a press dragged off the cell changes nothing.
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto* me = static_cast<QMouseEvent*>(event);
            if (me->button() != Qt::LeftButton || !option.rect.contains(me->position().toPoint()))
                return false;
            const int row = m_model->sourceRow(index);
            m_model->setChecked(row, !m_model->isChecked(row));
            // Returning true marks the event as handled by the delegate.
            return true;
        }
        // The second click of a double click is a click of its own, not a request to open the row.
        return event->type() == QEvent::MouseButtonDblClick;
    }

private:
    bool isCheckCell(const QModelIndex& index) const
    {
        // The checkColumn() >= 0 test keeps an invalid index, whose column is -1, from counting as
        // a check cell when there is no check column; group rows never get a box.
        return index.column() == m_model->checkColumn() && m_model->checkColumn() >= 0 &&
               !m_model->isGroupRow(index);
    }

    GridModel* m_model;
};

} // namespace

// ---------------------------------------------------------------------------------------------------------

FilterHeader::FilterHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    // The filter boxes are plain children of the viewport and do not follow the sections by
    // themselves, so every change of section geometry places them again.
    connect(this, &QHeaderView::sectionResized, this, &FilterHeader::placeEditors);
    connect(this, &QHeaderView::sectionMoved, this, &FilterHeader::placeEditors);
    connect(this, &QHeaderView::geometriesChanged, this, &FilterHeader::placeEditors);
    connect(this, &QHeaderView::sectionCountChanged, this, &FilterHeader::placeEditors);
}

void FilterHeader::setFilterable(const QList<bool>& filterable)
{
    // Each call replaces all boxes: the old editors are deleted and m_edits is rebuilt with one
    // slot per column, null where filterable is false, so texts typed before are gone.
    for (QLineEdit* e : m_edits)
        delete e;
    m_edits.assign(size_t(filterable.size()), nullptr);
    for (int c = 0; c < filterable.size(); ++c) {
        if (!filterable.at(c)) continue;
        auto* edit = new QLineEdit(viewport());
        edit->setFrame(false);
        edit->setClearButtonEnabled(false);
        edit->setVisible(false);
        // A value chosen from the list filters at once; typing waits for a pause.
        auto* completer = new QCompleter(new QStringListModel(edit), edit);
        // The list matches anywhere in a value, ignoring case, and shows at most twelve entries at
        // once.
        completer->setCaseSensitivity(Qt::CaseInsensitive);
        completer->setFilterMode(Qt::MatchContains);
        completer->setCompletionMode(QCompleter::PopupCompletion);
        completer->setMaxVisibleItems(12);
        edit->setCompleter(completer);
        // Each connection captures its column c, so the signals report the column the box belongs
        // to.
        connect(completer, qOverload<const QString&>(&QCompleter::activated), this,
                [this, c](const QString& text) { Q_EMIT filterChosen(c, text); });
        // offerValues returns at once when this column's list is already filled, so typing fetches
        // the values at most once until forgetValues or a new focus.
        connect(edit, &QLineEdit::textEdited, this, [this, c](const QString& text) {
            offerValues(c);
            Q_EMIT filterEdited(c, text);
        });
        // While the list is open, Enter belongs to the list and is handled in eventFilter;
        // otherwise Enter confirms the typed text at once.
        connect(edit, &QLineEdit::returnPressed, this, [this, c, edit] {
            if (!edit->completer()->popup()->isVisible()) Q_EMIT filterChosen(c, edit->text());
        });
        // The header watches each box for FocusIn to refill its list.
        edit->installEventFilter(this);
        // Enter on the list takes the value it shows as current (the completer's own handling would take
        // the typed text); this filter comes before the completer's.
        completer->popup()->installEventFilter(this);
        m_edits[size_t(c)] = edit;
    }
    // Every box starts with an empty list; its values are fetched on first focus or typing.
    m_offered.assign(m_edits.size(), false);
    placeEditors();
}

void FilterHeader::forgetValues()
{
    std::fill(m_offered.begin(), m_offered.end(), false);
}

void FilterHeader::offerValues(int column)
{
    QLineEdit* edit = filterEditor(column);
    // Nothing happens for a column without a box, for a list already filled, or when no valuesOf
    // callback is set.
    if (!edit || m_offered[size_t(column)] || !valuesOf) return;
    m_offered[size_t(column)] = true;
    // The completer was built on a QStringListModel in setFilterable, which is what makes this
    // cast hold.
    static_cast<QStringListModel*>(edit->completer()->model())->setStringList(valuesOf(column));
}

bool FilterHeader::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        // Keys other than Return and Enter pass on untouched.
        if (key != Qt::Key_Return && key != Qt::Key_Enter) return QHeaderView::eventFilter(watched, e);
        // Find the box whose popup got the Enter; when watched is a line edit it matches no popup
        // and the event falls through.
        for (int c = 0; c < int(m_edits.size()); ++c) {
            QLineEdit* edit = m_edits[size_t(c)];
            if (!edit || edit->completer()->popup() != watched) continue;
            const QModelIndex current = edit->completer()->popup()->currentIndex();
            // With no highlighted entry the loop ends and the event goes on to the usual handling.
            if (!current.isValid()) break;
            // The completion-role text of the highlighted entry, not the typed text, becomes the
            // filter.
            const QString text = current.data(edit->completer()->completionRole()).toString();
            edit->completer()->popup()->hide();
            edit->setText(text);
            // The list is hidden and the box shows the chosen text before filterChosen, and the
            // event is consumed so the completer does not act on the same Enter.
            Q_EMIT filterChosen(c, text);
            return true;
        }
    }
    if (e->type() == QEvent::FocusIn) {
        for (int c = 0; c < int(m_edits.size()); ++c)
            if (m_edits[size_t(c)] == watched) {
                m_offered[size_t(c)] = false; // the rows may have changed since the box last had the focus
                offerValues(c);
            }
    }
    return QHeaderView::eventFilter(watched, e);
}

void FilterHeader::setFilterVisible(bool on)
{
    // Acting only on a real change avoids needless layout; updateGeometry makes the parent ask
    // sizeHint again, which grows by filterHeight while the row is shown.
    if (on == m_visible) return;
    m_visible = on;
    updateGeometry();
    placeEditors();
    viewport()->update();
}

void FilterHeader::setFilterText(int column, const QString& text)
{
    // Does nothing for a column without a box.
    if (QLineEdit* e = filterEditor(column)) e->setText(text);
}

void FilterHeader::setPlaceholder(const QString& text)
{
    for (QLineEdit* e : m_edits)
        if (e) e->setPlaceholderText(text);
}

QLineEdit* FilterHeader::filterEditor(int column) const
{
    // Columns out of range, negative ones included, give null just like a column without a filter.
    return column >= 0 && size_t(column) < m_edits.size() ? m_edits[size_t(column)] : nullptr;
}

int FilterHeader::captionHeight() const
{
    // The caption band is the plain header height, so the filter row starts below it whatever this
    // class's sizeHint adds.
    return QHeaderView::sizeHint().height();
}

int FilterHeader::filterHeight() const
{
    // Example: with a font 13 pixels high the filter row is 19 pixels tall.
    return fontMetrics().height() + 6;
}

QSize FilterHeader::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    if (m_visible) s.rheight() += filterHeight();
    return s;
}

void FilterHeader::placeEditors()
{
    const int top = captionHeight();
    for (int c = 0; c < int(m_edits.size()); ++c) {
        QLineEdit* e = m_edits[size_t(c)];
        if (!e) continue;
        // A box hides when the filter row is off, its column is past the header's count, or its
        // section is hidden.
        if (!m_visible || c >= count() || isSectionHidden(c)) {
            e->hide();
            continue;
        }
        // A one-pixel margin keeps each box inside its section and off the lines drawn in
        // paintSection; e.g. a section at viewport x 80, 100 wide, under a 22-pixel caption with a
        // 19-pixel filter row gives a box at (81, 23), 98 by 17.
        e->setGeometry(sectionViewportPosition(c) + 1, top + 1, sectionSize(c) - 2, filterHeight() - 2);
        e->show();
    }
}

void FilterHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (!m_visible) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    const int caption = captionHeight();
    // The base class paints the caption into the top band only; the rest of the section is the
    // filter band.
    QHeaderView::paintSection(painter, QRect(rect.left(), rect.top(), rect.width(), caption), logicalIndex);
    const QRect filter(rect.left(), rect.top() + caption, rect.width(), rect.height() - caption);
    painter->fillRect(filter, palette().color(QPalette::Base));
    painter->setPen(palette().color(QPalette::Mid));
    // The right and bottom lines draw the grid between the filter boxes.
    painter->drawLine(filter.topRight(), filter.bottomRight());
    painter->drawLine(filter.bottomLeft(), filter.bottomRight());
}

bool FilterHeader::inFilterArea(const QMouseEvent* e) const
{
    // The y position is in header coordinates, so anything at or below the caption band is filter
    // area.
    return m_visible && e->position().y() >= captionHeight();
}

// Clicks between the filter boxes neither sort nor resize.
void FilterHeader::mousePressEvent(QMouseEvent* e)
{
    if (!inFilterArea(e)) QHeaderView::mousePressEvent(e);
}

void FilterHeader::mouseReleaseEvent(QMouseEvent* e)
{
    if (!inFilterArea(e)) QHeaderView::mouseReleaseEvent(e);
}

void FilterHeader::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (!inFilterArea(e)) QHeaderView::mouseDoubleClickEvent(e);
}

void FilterHeader::mouseMoveEvent(QMouseEvent* e)
{
    // Moves with a button held still reach the base class, so a resize or move drag begun in the
    // captions keeps going when the pointer enters the filter band.
    if (!inFilterArea(e) || e->buttons() != Qt::NoButton) QHeaderView::mouseMoveEvent(e);
}

void FilterHeader::showEvent(QShowEvent* e)
{
    QHeaderView::showEvent(e);
    // The boxes are placed again once the header has its shown size.
    placeEditors();
}

void FilterHeader::resizeEvent(QResizeEvent* e)
{
    QHeaderView::resizeEvent(e);
    placeEditors();
}

// ---------------------------------------------------------------------------------------------------------

GridView::GridView(GridModel* model, QWidget* parent)
    : QTreeView(parent), m_model(model), m_header(new FilterHeader(this))
{
    setHeader(m_header);
    setModel(model);
    setItemDelegate(new CheckDelegate(model, this));
    setUniformRowHeights(true);
    // Without root decoration, group rows get their arrow from drawRow and are opened by
    // mousePressEvent.
    setRootIsDecorated(false);
    setItemsExpandable(true);
    setExpandsOnDoubleClick(true);
    setAnimated(false);
    setIndentation(16);
    setAlternatingRowColors(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells are never edited in place; the check toggles through the delegate and the Space key.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_header->setSectionsMovable(true);
    m_header->setSectionsClickable(true);
    m_header->setHighlightSections(false);
    m_header->setStretchLastSection(false);
    m_header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Queued, so the boxes are placed after the scroll value change has been fully processed,
    // header offset included.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, m_header, &FilterHeader::placeEditors,
            Qt::QueuedConnection);
}

void GridView::openGroups(const std::function<bool(const QModelIndex& group)>& closed)
{
    // With a layout pending, expand() and collapse() only note the group; the one layout follows.
    scheduleDelayedItemsLayout();
    // Only top-level rows are looked at, and only those with children count as groups.
    QAbstractItemModel* m = model();
    for (int g = 0; g < m->rowCount(); ++g) {
        const QModelIndex group = m->index(g, 0);
        if (!m->hasChildren(group)) continue;
        // A true answer from closed collapses the group; every other group is expanded.
        if (closed(group))
            collapse(group);
        else
            expand(group);
    }
}

void GridView::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!m_model->isGroupRow(index)) {
        QTreeView::drawRow(painter, option, index);
        return;
    }
    // A group row spans the whole width and stays readable while the columns scroll sideways.
    const QRect row(0, option.rect.top(), viewport()->width(), option.rect.height());
    // selectionModel() can be null, so it is checked before use.
    const bool selected = selectionModel() && selectionModel()->isSelected(index);
    // save and restore keep the painter's font and pen from leaking into later rows.
    painter->save();
    painter->fillRect(row, palette().color(selected ? QPalette::Highlight : QPalette::Button));
    painter->setPen(palette().color(QPalette::Mid));
    painter->drawLine(row.bottomLeft(), row.bottomRight());

    QStyleOption branch;
    branch.initFrom(this);
    // The branch arrow fills the indentation at the row's left edge and shows open while the group
    // is expanded.
    branch.rect = QRect(row.left(), row.top(), indentation(), row.height());
    branch.state = QStyle::State_Item | QStyle::State_Children;
    if (isExpanded(index)) branch.state |= QStyle::State_Open;
    style()->drawPrimitive(QStyle::PE_IndicatorBranch, &branch, painter, this);

    QFont bold = font();
    bold.setBold(true);
    painter->setFont(bold);
    painter->setPen(palette().color(selected ? QPalette::HighlightedText : QPalette::ButtonText));
    // The caption text always comes from column 0, whatever column the row was drawn for.
    painter->drawText(row.adjusted(indentation() + 2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                      index.siblingAtColumn(0).data().toString());
    painter->restore();
}

void GridView::keyPressEvent(QKeyEvent* e)
{
    const QModelIndex current = currentIndex();
    // Only a current index whose source row is zero or more, with no modifier held, is handled
    // here; everything else goes to the tree view.
    const int row = m_model->sourceRow(current);
    if (row >= 0 && e->modifiers() == Qt::NoModifier) {
        if (e->key() == Qt::Key_Space && m_model->checkColumn() >= 0) {
            m_model->setChecked(row, !m_model->isChecked(row));
            return;
        }
        // Enter opens a memo only on a column that has a memo popup size; otherwise it falls
        // through.
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
            !m_model->columns().at(current.column()).memoPopup.isEmpty()) {
            Q_EMIT memoRequested(current);
            return;
        }
    }
    QTreeView::keyPressEvent(e);
}

void GridView::mousePressEvent(QMouseEvent* e)
{
    // The arrow of a group row opens and closes the group.
    const QModelIndex index = indexAt(e->position().toPoint());
    // A left click inside the indentation, measured from the viewport's left edge, hits the arrow
    // drawn by drawRow; e.g. with indentation 16, x 0 to 15.
    if (e->button() == Qt::LeftButton && m_model->isGroupRow(index) && e->position().x() < indentation()) {
        // Expansion is keyed on the column 0 sibling, where the group's children hang in the tree.
        setExpanded(index.siblingAtColumn(0), !isExpanded(index.siblingAtColumn(0)));
        return;
    }
    QTreeView::mousePressEvent(e);
}

// ---------------------------------------------------------------------------------------------------------

FooterBar::FooterBar(GridView* view, QWidget* parent) : QWidget(parent), m_view(view)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    QHeaderView* header = view->header();
    auto repaint = [this] { update(); };
    // The footer repaints on every section or scroll change so its cells stay under their columns.
    connect(header, &QHeaderView::sectionResized, this, repaint);
    connect(header, &QHeaderView::sectionMoved, this, repaint);
    connect(header, &QHeaderView::geometriesChanged, this, repaint);
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
}

QSize FooterBar::sizeHint() const
{
    // Width 0 leaves the width to the layout; the height is one text line plus 8 pixels.
    return QSize(0, fontMetrics().height() + 8);
}

void FooterBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    if (!cellText) return;
    const QHeaderView* header = m_view->header();
    // The viewport's left offset inside the view is added so that footer cells line up with the
    // sections above.
    const int origin = m_view->viewport()->geometry().left();
    for (int column = 0; column < header->count(); ++column) {
        QString text;
        if (header->isSectionHidden(column) || !cellText(column, text)) continue;
        const QRect cell(origin + header->sectionViewportPosition(column) + 1, 2,
                         header->sectionSize(column) - 2, height() - 4);
        // Cells scrolled wholly out of the viewport are skipped.
        if (cell.right() < origin || cell.left() > origin + m_view->viewport()->width()) continue;
        // Each cell is a sunken panel filled with the base colour, its text right-aligned and
        // elided to fit.
        qDrawShadePanel(&p, cell, palette(), true, 1, &palette().brush(QPalette::Base));
        p.setPen(palette().color(QPalette::Text));
        const QRect inner = cell.adjusted(3, 0, -3, 0);
        p.drawText(inner, Qt::AlignRight | Qt::AlignVCenter,
                   fontMetrics().elidedText(text, Qt::ElideRight, inner.width()));
    }
}

} // namespace platform
