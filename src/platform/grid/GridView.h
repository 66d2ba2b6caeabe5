#pragma once

#include <QHeaderView>
#include <QTreeView>
#include <functional>
#include <vector>

class QLineEdit;

namespace platform {

class GridModel;

// The header of a result grid: the column captions and, while the grid filter is on, a row of filter
// boxes under them, one per filterable column, kept over their sections as columns move and scroll.
class FilterHeader : public QHeaderView
{
    Q_OBJECT
public:
    explicit FilterHeader(QWidget* parent = nullptr);

    void setFilterable(const QList<bool>& filterable); // by column: which ones get a filter box
    void setFilterVisible(bool on);
    bool filterVisible() const { return m_visible; }
    void setFilterText(int column, const QString& text); // without raising filterEdited
    void setPlaceholder(const QString& text);
    QLineEdit* filterEditor(int column) const;
    void placeEditors();
    // The values a filter box offers to choose from: the texts of a column's cells, asked for when the
    // box takes the focus or the operator starts typing in it after forgetValues().
    std::function<QStringList(int column)> valuesOf;
    void forgetValues();

    QSize sizeHint() const override;

Q_SIGNALS:
    void filterEdited(int column, const QString& text); // typed: applies after a pause in typing
    void filterChosen(int column, const QString& text); // chosen from the list or confirmed with Enter

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    int captionHeight() const;
    int filterHeight() const;
    bool inFilterArea(const QMouseEvent* e) const;
    void offerValues(int column);

    std::vector<QLineEdit*> m_edits; // by column; null where the column has no filter
    std::vector<bool> m_offered;     // by column: its box's list holds the current values
    bool m_visible = false;
};

// The rows of a result grid: group rows drawn across the whole width, the check-box column, Space to
// toggle the check of the focused row and Enter to open a memo cell.
class GridView : public QTreeView
{
    Q_OBJECT
public:
    explicit GridView(GridModel* model, QWidget* parent = nullptr);

    FilterHeader* filterHeader() const { return m_header; }
    // Lays the header out again after its height changed (the filter row shown or hidden).
    void refreshGeometry() { updateGeometries(); }
    void keyboardSearch(const QString&) override {} // a type-ahead scan of a large query would stall typing
    // Opens every group row but those `closed` names, laying the rows out once however many groups there
    // are (opening groups one by one lays the rows out again for each).
    void openGroups(const std::function<bool(const QModelIndex& group)>& closed);

Q_SIGNALS:
    void memoRequested(const QModelIndex& index);

protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    GridModel* m_model;
    FilterHeader* m_header;
};

// The footer band under the rows: one sunken cell per column that has a summary, aligned with the
// column's section as columns move, resize and scroll.
class FooterBar : public QWidget
{
    Q_OBJECT
public:
    explicit FooterBar(GridView* view, QWidget* parent = nullptr);

    // The text of a column's cell; a column without a summary answers false and gets no cell.
    std::function<bool(int column, QString& text)> cellText;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    GridView* m_view;
};

} // namespace platform
