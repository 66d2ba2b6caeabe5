/*
 * Drives a ResultGrid bound to a Query through the grid's own view, header, filter boxes and
 * signals, and checks that what the operator sees and what the query holds stay in step. The
 * fixture builds a fresh Query and grid for each test, gives the grid its columns, check field and
 * query, and shows it. The helpers translate between query rows, ID values and view indexes by
 * walking the view's model, so the same checks hold whether rows are flat or grouped under group
 * rows. Each test opens a small SQL sample whose orders differ by column, then sorts, groups,
 * filters, clicks or types. It compares the resulting ID order, footers, cell texts or query
 * values with numbers worked out by hand. The last test repeats the main operations on 100,000
 * rows and prints the timings without judging them.
 */
#include <data/AliasBanco.h>
#include <tests/support/TestPlant.h>

#include <platform/db/Query.h>
#include <platform/grid/GridView.h>
#include <platform/grid/ResultGrid.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTreeView>
#include <cstdio>

using platform::Query;
using platform::ResultGrid;
using Summary = ResultGrid::Summary;

namespace {

// Five rows whose query order, number order, date order and text order all differ.
const QStringList kSample = {
    QStringLiteral("SELECT 0 SELECIONADO, 1 ID, 'Bravo' NOME, 2.5 PESO, '2024-03-10' DATA, 'A' SETOR,"),
    QStringLiteral("       'Primeira linha' || char(10) || 'segunda linha' OBS FROM DUAL"),
    QStringLiteral("UNION ALL SELECT 0, 2, 'alfa', 10.25, '2023-12-31', 'B', 'curta' FROM DUAL"),
    QStringLiteral("UNION ALL SELECT 0, 3, 'Charlie', 1000.125, '2024-01-05', 'A', NULL FROM DUAL"),
    QStringLiteral("UNION ALL SELECT 0, 10, 'delta', NULL, '2024-03-09', 'B', NULL FROM DUAL"),
    QStringLiteral("UNION ALL SELECT 0, 9, 'Eco', 9, '2024-02-29', 'A', NULL FROM DUAL"),
};

// Columns for kSample, in query order, so logical header section n is field n: 0 SELECIONADO, 1
// ID, 2 NOME, 3 PESO, 4 DATA, 5 OBS, 6 SETOR. The header clicks and filter boxes below locate
// sections by these numbers.
QList<ResultGrid::Column> sampleColumns()
{
    // The check column has no caption, and later tests rely on that: the column chooser leaves it
    // out, the filter row gives it no box, and the sheet's first caption is empty once it is
    // shown.
    ResultGrid::Column check{QStringLiteral("SELECIONADO")};
    check.customizable = false;
    check.filterable = false;
    ResultGrid::Column id{QStringLiteral("ID"), QStringLiteral("Código")};
    // Count counts rows, nulls included, while Sum on PESO skips the null weight of ID 10. With
    // the ",0" mask the count of 1,200 rows reads "1.200".
    id.footer = Summary::Count;
    id.footerMask = QStringLiteral(",0");
    ResultGrid::Column peso{QStringLiteral("PESO"), QStringLiteral("Peso")};
    peso.mask = QStringLiteral(",0.000");
    peso.footer = Summary::Sum;
    peso.footerMask = QStringLiteral(",0.000");
    ResultGrid::Column obs{QStringLiteral("OBS"), QStringLiteral("Observação")};
    // Size of the read-only pop-up that Return opens on an OBS cell. The memo test compares the
    // pop-up's size with exactly this value.
    obs.memoPopup = QSize(300, 190);
    ResultGrid::Column setor{QStringLiteral("SETOR"), QStringLiteral("Setor")};
    // Hidden from the start, so the column chooser offers it unticked and the sheet leaves it out,
    // although groupByField can still group by it.
    setor.visible = false;
    return {check,
            id,
            {QStringLiteral("NOME"), QStringLiteral("Nome")},
            peso,
            {QStringLiteral("DATA"), QStringLiteral("Data")},
            obs,
            setor};
}

// Each test gets its own Query and grid, built in SetUp and destroyed in TearDown.
class ResultGridTest : public DataBaseTest
{
protected:
    // The database set-up runs first, because the Query made below opens against AliasBanco.
    void SetUp() override
    {
        DataBaseTest::SetUp();
        // The workstation in the C locale: what the grid shows is the plant's (Brazilian) all the same.
        QLocale::setDefault(QLocale::c());
        // A null parent: ownership stays with the unique_ptr, and TearDown destroys it explicitly.
        query = std::make_unique<Query>(nullptr, AliasBanco);
        grid = std::make_unique<ResultGrid>();
        grid->resize(900, 400);
        // Columns and the check field are set before the query is attached, so the grid already
        // knows its columns when open() fills it.
        grid->setColumns(sampleColumns());
        grid->setCheckField(QStringLiteral("SELECIONADO"));
        grid->setQuery(query.get());
        // Shown so that the view lays out its rows and header, which visualRect,
        // sectionViewportPosition and the simulated clicks in the tests depend on.
        grid->show();
    }

    // Reverse of SetUp: the grid was given a raw pointer to the query, so it is destroyed first
    // and never outlives it.
    void TearDown() override
    {
        grid.reset();
        query.reset();
        // Restores the default locale in case a test changed it and stopped on a failed assertion
        // before putting it back itself.
        QLocale::setDefault(QLocale::c());
        DataBaseTest::TearDown();
    }

    // Sets the five kSample rows and opens them, so query rows 0 to 4 hold IDs 1, 2, 3, 10 and 9.
    void openSample()
    {
        query->setSql(kSample);
        query->open();
    }

    // The ID of each row the grid shows, in view order.
    QList<qint64> ids() const
    {
        // rowsInViewOrder yields query row numbers, filtered and arranged as shown. Mapping them
        // to ID values lets the expectations be written as lists of IDs.
        QList<qint64> out;
        const int field = query->fieldIndex(QStringLiteral("ID"));
        for (const int row : grid->rowsInViewOrder())
            out << query->value(row, field).toLongLong();
        return out;
    }

    // Linear scan of the query's rows; returns -1 when no row has that ID.
    int rowWithId(qint64 id) const
    {
        const int field = query->fieldIndex(QStringLiteral("ID"));
        for (int r = 0; r < query->recordCount(); ++r)
            if (query->value(r, field).toLongLong() == id) return r;
        return -1;
    }

    // The cast assumes the grid's view is a QTreeView, which the tests need for its header,
    // collapse and isExpanded.
    QTreeView* tree() const { return static_cast<QTreeView*>(grid->view()); }
    QAbstractItemModel* model() const { return grid->view()->model(); }

    // The index the grid shows for a query row in a column, found by walking the view's own model.
    QModelIndex indexOfRow(int row, int column = 0) const
    {
        // target is the row's position in the walk. It counts rows of collapsed groups too,
        // because the model's rowCount does not depend on what the view has expanded.
        const QList<int> order = grid->rowsInViewOrder();
        const int target = int(order.indexOf(row));
        int seen = 0;
        // Ungrouped, each top-level row is childless and counts as one. Grouped, each group counts
        // its children. For example, with group A holding 3 rows and B 2 rows, target 4 skips A
        // (seen becomes 3) and returns row 4 - 3 = 1 under B.
        for (int top = 0; top < model()->rowCount(); ++top) {
            const QModelIndex t = model()->index(top, 0);
            const int children = model()->rowCount(t);
            if (children == 0) {
                if (seen++ == target) return model()->index(top, column);
                continue;
            }
            if (target < seen + children) return model()->index(target - seen, column, t);
            seen += children;
        }
        // Reached when the target lies past the end of the walk.
        return {};
    }

    // Reverse lookup: checks every shown row until one maps to the view's current index. Returns
    // -1 when the current index is a group row or empty.
    int queryRowAtViewCurrent() const
    {
        const QModelIndex current = grid->view()->currentIndex();
        const QList<int> order = grid->rowsInViewOrder();
        for (const int row : order)
            if (indexOfRow(row, current.column()) == current) return row;
        return -1;
    }

    // The click goes to the viewport, which receives a tree view's mouse events, at the centre of
    // the cell's rectangle.
    void clickCell(const QModelIndex& index)
    {
        QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {},
                          grid->view()->visualRect(index).center());
    }

    // Recreated for every test.
    std::unique_ptr<Query> query;
    std::unique_ptr<ResultGrid> grid;
};

// The check column stores qlonglong 1 or 0 in the query, and each toggle emits checkChanged with
// the query row, not the view row.
TEST_P(ResultGridTest, CheckBoxStoresOneAndZeroInTheQueryAndRaisesCheckChanged)
{
    openSample();
    QSignalSpy spy(grid.get(), &ResultGrid::checkChanged);
    const int mark = query->fieldIndex(QStringLiteral("SELECIONADO"));
    const int row = rowWithId(3);
    const QModelIndex cell = indexOfRow(row, 0);

    // One click both makes the row current and toggles its mark, as the recNo check shows.
    clickCell(cell);
    EXPECT_EQ(query->recNo(), row) << "the click first makes the row current";
    EXPECT_EQ(query->value(row, mark), QVariant(qlonglong(1)));
    EXPECT_EQ(cell.data().toString(), QStringLiteral("1"));
    EXPECT_EQ(cell.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));

    // A second click on the same cell reverses the first, from 1 back to 0.
    clickCell(cell);
    EXPECT_EQ(query->value(row, mark), QVariant(qlonglong(0)));
    EXPECT_EQ(cell.data().toString(), QStringLiteral("0"));

    // Space toggles the focused row, whatever column has the focus.
    grid->view()->setCurrentIndex(indexOfRow(rowWithId(9), 2));
    QTest::keyClick(grid->view(), Qt::Key_Space);
    EXPECT_EQ(query->value(rowWithId(9), mark), QVariant(qlonglong(1)));

    // Two clicks and one Space make exactly three signals, the last one for the row of ID 9.
    ASSERT_EQ(spy.count(), 3);
    EXPECT_EQ(spy.at(0).at(0).toInt(), row);
    EXPECT_EQ(spy.at(1).at(0).toInt(), row);
    EXPECT_EQ(spy.at(2).at(0).toInt(), rowWithId(9));
    // Other rows are untouched.
    EXPECT_EQ(query->value(rowWithId(1), mark), QVariant(qlonglong(0)));
}

TEST_P(ResultGridTest, ViewAndQueryKeepTheCurrentRowInStep)
{
    QList<qint64> scrolledTo;
    // Records the ID of the current row each time the query reports a scroll, so the test can tell
    // how many moves took place and in what order.
    query->afterScroll = [&](Query& q) { scrolledTo << q.asInteger(QStringLiteral("ID")); };
    openSample();
    // NOME sorted without regard to case gives alfa, Bravo, Charlie, delta, Eco, which is IDs 2,
    // 1, 3, 10, 9.
    grid->sortByField(QStringLiteral("NOME")); // view order differs from query order: 2, 1, 3, 10, 9
    // Moves made by open and by the sort are dropped, so only the moves made below are counted.
    scrolledTo.clear();

    // View to query: the after-scroll handler sees the row the operator moved to.
    grid->view()->setCurrentIndex(indexOfRow(rowWithId(3), 1));
    EXPECT_EQ(query->recNo(), rowWithId(3));
    // Down follows view order: after Charlie (3) comes delta (10).
    QTest::keyClick(grid->view(), Qt::Key_Down);
    EXPECT_EQ(query->recNo(), rowWithId(10));
    EXPECT_EQ(scrolledTo, (QList<qint64>{3, 10}));

    // Query to view.
    query->moveTo(rowWithId(2));
    EXPECT_EQ(queryRowAtViewCurrent(), rowWithId(2));
    query->last();
    EXPECT_EQ(queryRowAtViewCurrent(), rowWithId(9));
    // moveTo and last each add one ID: 2, then 9, which is the last row in query order.
    EXPECT_EQ(scrolledTo, (QList<qint64>{3, 10, 2, 9})) << "each move runs the handler once";
}

TEST_P(ResultGridTest, FootersAndTheWalkFollowTheGridFilter)
{
    openSample();
    // Count covers all five rows. Sum skips the null weight: 2.5 + 10.25 + 1000.125 + 9 =
    // 1021.875, written with the plant's separators as "1.021,875".
    EXPECT_EQ(grid->footerValue(QStringLiteral("ID")), QVariant(qlonglong(5)));
    EXPECT_EQ(grid->footerText(QStringLiteral("ID")), QStringLiteral("5"));
    EXPECT_DOUBLE_EQ(grid->footerValue(QStringLiteral("PESO")).toDouble(), 1021.875);
    EXPECT_EQ(grid->footerText(QStringLiteral("PESO")), QStringLiteral("1.021,875"));
    EXPECT_FALSE(grid->footerValue(QStringLiteral("NOME")).isValid()) << "no summary on that column";

    // Texts typed while the filter is off do not filter.
    grid->setFilterText(QStringLiteral("NOME"), QStringLiteral("E"));
    // Filter texts are kept while the filter is off, but no row is hidden until
    // setFilterActive(true).
    EXPECT_FALSE(grid->isFiltered());
    EXPECT_EQ(grid->visibleRowCount(), 5);

    // "E" matches Charlie, delta and Eco but neither Bravo nor alfa. Their summed weight, with
    // delta's null skipped, is 1000.125 + 9 = 1009.125.
    grid->setFilterActive(true);
    EXPECT_TRUE(grid->isFiltered());
    EXPECT_EQ(ids(), (QList<qint64>{3, 10, 9})) << "contained, without regard to case";
    EXPECT_EQ(grid->footerText(QStringLiteral("ID")), QStringLiteral("3"));
    EXPECT_EQ(grid->footerText(QStringLiteral("PESO")), QStringLiteral("1.009,125"));
    EXPECT_EQ(query->recNo(), rowWithId(3)) << "the query leaves the row the filter hid";

    // Every filter must match; a date matches its displayed text.
    grid->setFilterText(QStringLiteral("DATA"), QStringLiteral("/03/"));
    // Filters combine: of IDs 3, 10 and 9, only 10's date, 09/03/2024 as displayed, contains
    // "/03/".
    EXPECT_EQ(ids(), (QList<qint64>{10}));
    // Formatted numbers match as shown: 1.000,125.
    grid->setFilterText(QStringLiteral("DATA"), QString());
    // ID 3's weight shows as "1.000,125", which contains "0,1". ID 9's "9,000" does not.
    grid->setFilterText(QStringLiteral("PESO"), QStringLiteral("0,1"));
    EXPECT_EQ(ids(), (QList<qint64>{3}));

    grid->setFilterActive(false);
    EXPECT_FALSE(grid->isFiltered());
    EXPECT_EQ(grid->visibleRowCount(), 5);
    EXPECT_EQ(grid->footerText(QStringLiteral("ID")), QStringLiteral("5"));

    grid->setFilterActive(true);
    // clearFilter empties every text. The filter stays active, but with no texts isFiltered
    // reports false.
    grid->clearFilter();
    EXPECT_FALSE(grid->isFiltered());
    EXPECT_EQ(grid->visibleRowCount(), 5);

    // Typing in the filter row filters a moment later.
    QHeaderView* header = tree()->header();
    // Centre of the NOME header section (logical 2). The filter box is the line edit in the header
    // viewport whose span covers that x.
    const int nameX = header->sectionViewportPosition(2) + header->sectionSize(2) / 2;
    QLineEdit* nameFilter = nullptr;
    for (QLineEdit* edit : header->viewport()->findChildren<QLineEdit*>())
        if (edit->isVisible() && edit->geometry().left() <= nameX && edit->geometry().right() >= nameX)
            nameFilter = edit;
    ASSERT_NE(nameFilter, nullptr);
    QTest::keyClicks(nameFilter, QStringLiteral("CHAR"));
    // Typed text applies only after a pause, so the check waits up to 2 s for "CHAR" to leave
    // Charlie alone.
    EXPECT_TRUE(QTest::qWaitFor([&] { return grid->visibleRowCount() == 1; }, 2000));
    EXPECT_EQ(ids(), (QList<qint64>{3}));
    EXPECT_TRUE(grid->isFiltered());
    // Clearing the filter also empties the text shown in the filter box.
    grid->clearFilter();
    EXPECT_TRUE(nameFilter->text().isEmpty());

    // A new search keeps the filter.
    grid->setFilterText(QStringLiteral("NOME"), QStringLiteral("ALF"));
    // With the query closed there are no rows, so the count footer reads "0".
    query->close();
    EXPECT_EQ(grid->footerText(QStringLiteral("ID")), QStringLiteral("0"));
    query->open();
    // The "ALF" filter set before closing still applies to the reopened rows and keeps only alfa.
    EXPECT_EQ(ids(), (QList<qint64>{2}));
}

// Cells, footers and group rows write numbers in the plant's locale whatever the workstation's: a weight
// of six tonnes never reads as six kilograms.
TEST_P(ResultGridTest, CellsFootersAndGroupRowsWriteThePlantsNumbers)
{
    // 1,200 identical rows in sector A, each weighing 6217.657, so the group holds 1,200 rows and
    // the weight sum is 6217.657 × 1200 = 7461188.4.
    query->setSql({QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 FROM DUAL UNION ALL SELECT i + 1 FROM n "
                                  "WHERE i < 1200)"),
                   QStringLiteral("SELECT 0 SELECIONADO, i ID, 'x' NOME, 6217.657 PESO, '2024-03-10' DATA, "
                                  "'A' SETOR FROM n")});
    query->open();
    grid->groupByField(QStringLiteral("SETOR"));
    // The same expectations under the C locale and under a US locale, where the decimal and
    // grouping marks are the reverse of the plant's.
    for (const QLocale& workstation : {QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates)}) {
        QLocale::setDefault(workstation);
        const std::string where = "workstation " + workstation.name().toStdString();
        const QModelIndex group = model()->index(0, 0);
        // Group caption: column caption, value, two spaces, then the row count with a thousands
        // dot.
        EXPECT_EQ(group.data().toString(), QStringLiteral("Setor: A  (1.200)")) << where;
        EXPECT_EQ(model()->index(0, 3, group).data().toString(), QStringLiteral("6.217,657")) << where;
        EXPECT_EQ(grid->footerText(QStringLiteral("ID")), QStringLiteral("1.200")) << where;
        // ",0.000" gives grouping dots and a decimal comma, so 7461188.4 reads "7.461.188,400".
        EXPECT_EQ(grid->footerText(QStringLiteral("PESO")), QStringLiteral("7.461.188,400")) << where;
    }
    QLocale::setDefault(QLocale::c());
}

TEST_P(ResultGridTest, SortsByTheCellsOwnType)
{
    openSample();
    struct Case
    {
        const char* field;
        Qt::SortOrder order;
        QList<qint64> ids;
    };
    // Expected orders for kSample. Numbers sort as numbers, dates as dates (2023-12-31 first),
    // texts without regard to case, the null weight comes last in descending order, and an empty
    // field restores query order.
    const Case cases[] = {
        {"ID", Qt::AscendingOrder, {1, 2, 3, 9, 10}},    // 10 after 9, not after 1
        {"PESO", Qt::DescendingOrder, {3, 2, 9, 1, 10}}, // the null weight last
        {"DATA", Qt::AscendingOrder, {2, 3, 9, 10, 1}},  // 31/12/2023 first
        {"DATA", Qt::DescendingOrder, {1, 10, 9, 3, 2}},
        {"NOME", Qt::AscendingOrder, {2, 1, 3, 10, 9}}, // without regard to case
        {"", Qt::AscendingOrder, {1, 2, 3, 10, 9}},     // back to the query's order
    };
    for (const Case& c : cases) {
        grid->sortByField(QString::fromLatin1(c.field), c.order);
        EXPECT_EQ(ids(), c.ids) << c.field << " " << int(c.order);
    }

    // A header click sorts ascending, the next one descending.
    QHeaderView* header = tree()->header();
    // Centre of the ID header section (logical 1), 5 pixels from the top of the header.
    const QPoint idSection(header->sectionViewportPosition(1) + header->sectionSize(1) / 2, 5);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, idSection);
    EXPECT_EQ(ids(), (QList<qint64>{1, 2, 3, 9, 10}));
    // A second click on the same section reverses the order.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, idSection);
    EXPECT_EQ(ids(), (QList<qint64>{10, 9, 3, 2, 1}));
}

TEST_P(ResultGridTest, GroupsKeepTheirRowsInTheWalkEvenWhenCollapsed)
{
    openSample();
    grid->sortByField(QStringLiteral("ID"));
    grid->groupByField(QStringLiteral("SETOR"));
    // Sector A holds IDs 1, 3 and 9, sector B IDs 2 and 10, so there are two group rows, and A's
    // caption carries "(3)".
    ASSERT_EQ(model()->rowCount(), 2) << "one row per group";
    EXPECT_TRUE(model()->index(0, 0).data().toString().contains(QStringLiteral("(3)")));
    EXPECT_EQ(ids(), (QList<qint64>{1, 3, 9, 2, 10})) << "groups in order, rows sorted inside";

    const QModelIndex groupA = model()->index(0, 0);
    // Collapsing hides rows in the view only: the walk, the visible row count and the footer still
    // count all five.
    tree()->collapse(groupA);
    EXPECT_EQ(ids(), (QList<qint64>{1, 3, 9, 2, 10}));
    EXPECT_EQ(grid->visibleRowCount(), 5);
    EXPECT_EQ(grid->footerText(QStringLiteral("ID")), QStringLiteral("5"));

    // A collapsed group stays collapsed through a new arrangement; the query reaching one of its rows opens
    // it.
    grid->sortByField(QStringLiteral("ID"), Qt::DescendingOrder);
    // The new arrangement sorts inside each group, A then B, and leaves group A collapsed.
    EXPECT_EQ(ids(), (QList<qint64>{9, 3, 1, 10, 2}));
    EXPECT_FALSE(tree()->isExpanded(model()->index(0, 0)));
    // Moving the query onto ID 3, inside the collapsed group A, expands that group and makes the
    // row current in the view.
    query->moveTo(rowWithId(3));
    EXPECT_TRUE(tree()->isExpanded(model()->index(0, 0)));
    EXPECT_EQ(queryRowAtViewCurrent(), rowWithId(3));

    tree()->collapse(model()->index(1, 0));
    // expandAll reopens the group collapsed on the line above.
    grid->expandAll();
    EXPECT_TRUE(tree()->isExpanded(model()->index(1, 0)));

    // Every group closed ("Full Collapse") stays closed through a sort; the walk still holds every row.
    tree()->collapseAll();
    // Within A: Bravo, Charlie, Eco (1, 3, 9); within B: alfa, delta (2, 10). Both groups stay
    // closed.
    grid->sortByField(QStringLiteral("NOME"));
    EXPECT_FALSE(tree()->isExpanded(model()->index(0, 0)));
    EXPECT_FALSE(tree()->isExpanded(model()->index(1, 0)));
    EXPECT_EQ(ids(), (QList<qint64>{1, 3, 9, 2, 10}));
    grid->sortByField(QStringLiteral("ID"), Qt::DescendingOrder);

    // An empty field removes the grouping: five top-level rows that keep the descending ID sort.
    grid->groupByField(QString());
    EXPECT_EQ(model()->rowCount(), 5);
    EXPECT_EQ(ids(), (QList<qint64>{10, 9, 3, 2, 1}));
}

TEST_P(ResultGridTest, SheetHoldsTheVisibleColumnsAndEveryRowInTheirOwnTypes)
{
    openSample();
    // With SELECIONADO hidden and SETOR hidden from the start, five columns remain for the sheet.
    grid->setColumnVisible(QStringLiteral("SELECIONADO"), false);       // as the export does
    // Drags logical section 4 (DATA) to visual position 1, just after the hidden check column, so
    // DATA becomes the sheet's first column.
    tree()->header()->moveSection(tree()->header()->visualIndex(4), 1); // DATA dragged to the front
    grid->sortByField(QStringLiteral("ID"));
    grid->groupByField(QStringLiteral("SETOR"));
    // Collapses group B (IDs 2 and 10) to show that the sheet still includes its rows.
    tree()->collapse(model()->index(1, 0));

    // Captions and masks follow the visual column order. The rows follow the walk (1, 3, 9, 2, 10)
    // and hold typed values, not display text.
    const ResultGrid::Sheet sheet = grid->sheet();
    EXPECT_EQ(sheet.captions,
              (QStringList{QStringLiteral("Data"), QStringLiteral("Código"), QStringLiteral("Nome"),
                           QStringLiteral("Peso"), QStringLiteral("Observação")}));
    EXPECT_EQ(sheet.masks,
              (QStringList{QString(), QString(), QString(), QStringLiteral(",0.000"), QString()}));
    ASSERT_EQ(sheet.rows.size(), 5) << "rows of the collapsed group included";
    const QList<QVariant>& first = sheet.rows.at(0);
    // The DATA text '2024-03-10' arrives as a QDateTime at midnight.
    EXPECT_EQ(first.at(0), QVariant(QDateTime(QDate(2024, 3, 10), QTime(0, 0))));
    EXPECT_EQ(first.at(1), QVariant(qlonglong(1)));
    EXPECT_EQ(first.at(2), QVariant(QStringLiteral("Bravo")));
    EXPECT_EQ(first.at(3), QVariant(2.5));
    // The cell shows only the memo's first line, but the sheet keeps both lines.
    EXPECT_EQ(first.at(4).toString(), QStringLiteral("Primeira linha\nsegunda linha")) << "the whole memo";
    EXPECT_EQ(sheet.rows.at(3).at(1), QVariant(qlonglong(2)));
    // Row 4 is ID 10, whose null weight stays null rather than becoming zero.
    EXPECT_TRUE(sheet.rows.at(4).at(3).isNull());

    grid->setColumnVisible(QStringLiteral("SELECIONADO"), true);
    EXPECT_EQ(grid->sheet().captions.value(0), QString()) << "the check column is back, without caption";
}

TEST_P(ResultGridTest, DoubleClicksMemoPopUpsAndTheContextMenu)
{
    openSample();
    QMenu menu;
    menu.addAction(QStringLiteral("Ativar Filtros Dinâmicos"));
    grid->setContextMenu(&menu);
    const QPoint inside = grid->view()->visualRect(indexOfRow(rowWithId(2), 2)).center();
    // A context-menu event sent directly to the viewport, at a row's centre, as a right click
    // would produce it.
    QContextMenuEvent right(QContextMenuEvent::Mouse, inside, grid->view()->viewport()->mapToGlobal(inside));
    QApplication::sendEvent(grid->view()->viewport(), &right);
    EXPECT_TRUE(menu.isVisible());
    menu.close();

    QSignalSpy spy(grid.get(), &ResultGrid::rowDoubleClicked);
    const QModelIndex name = indexOfRow(rowWithId(10), 2);
    // The single click that precedes a double click moves the current row first. The double click
    // then emits rowDoubleClicked with the query row of ID 10.
    clickCell(name); // the first click of the double click
    QTest::mouseDClick(grid->view()->viewport(), Qt::LeftButton, {}, grid->view()->visualRect(name).center());
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), rowWithId(10));

    // Column 5 is OBS. For ID 1 the cell shows the first line of a two-line memo.
    const QModelIndex memo = indexOfRow(rowWithId(1), 5);
    EXPECT_EQ(memo.data().toString(), QStringLiteral("Primeira linha"));

    grid->view()->setCurrentIndex(memo);
    // Return on a memo cell opens the pop-up, which becomes the application's active pop-up
    // widget.
    QTest::keyClick(grid->view(), Qt::Key_Return);
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr);
    // The pop-up has the size given in sampleColumns and shows the whole memo, read-only.
    EXPECT_EQ(popup->size(), QSize(300, 190));
    const auto* text = popup->findChild<QPlainTextEdit*>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->toPlainText(), QStringLiteral("Primeira linha\nsegunda linha"));
    EXPECT_TRUE(text->isReadOnly());
    popup->close();
}

TEST_P(ResultGridTest, ColumnChooserOffersOnlyCustomizableColumns)
{
    openSample();
    // The chooser is found as the grid's only QListWidget child.
    grid->showColumnChooser();
    auto* list = grid->findChild<QListWidget*>();
    ASSERT_NE(list, nullptr);
    QStringList offered;
    for (int i = 0; i < list->count(); ++i)
        offered << list->item(i)->text();
    // Every column except the check column, which is not customizable, in column order, with its
    // caption.
    EXPECT_EQ(offered,
              (QStringList{QStringLiteral("Código"), QStringLiteral("Nome"), QStringLiteral("Peso"),
                           QStringLiteral("Data"), QStringLiteral("Observação"), QStringLiteral("Setor")}));
    EXPECT_EQ(list->item(5)->checkState(), Qt::Unchecked) << "a hidden column is offered unticked";

    // Unticking Nome hides the NOME column at once, and ticking Setor shows SETOR.
    list->item(1)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(grid->isColumnVisible(QStringLiteral("NOME")));
    list->item(5)->setCheckState(Qt::Checked);
    EXPECT_TRUE(grid->isColumnVisible(QStringLiteral("SETOR")));
}

// Rows made for ties: texts that differ only in case or accent, nulls, equal weights, numbers stored as
// texts, and a column that mixes numbers and texts.
const QStringList kTies = {
    QStringLiteral("SELECT 0 SELECIONADO, 1 ID, 'Évora' GRUPO, 2.5 PESO, '10' CODIGO, 10 MISTO FROM DUAL"),
    QStringLiteral("UNION ALL SELECT 0, 2, 'evora', NULL, '9', '9' FROM DUAL"),
    QStringLiteral("UNION ALL SELECT 0, 3, 'Zé', 2.5, '100', 2.5 FROM DUAL"),
    QStringLiteral("UNION ALL SELECT 0, 4, NULL, 10, '9', '10' FROM DUAL"),
    QStringLiteral("UNION ALL SELECT 0, 5, 'Álamo', 2.5, NULL, NULL FROM DUAL"),
    QStringLiteral("UNION ALL SELECT 0, 6, 'zebra', 1, '9.5', 'b' FROM DUAL"),
    QStringLiteral("UNION ALL SELECT 0, 7, 'ÉVORA', 10, '010', 9 FROM DUAL"),
    QStringLiteral("UNION ALL SELECT 0, 8, 'Alamo', NULL, 'abc', 'A' FROM DUAL"),
};

// Column set for kTies, with SELECIONADO, ID, GRUPO, PESO, CODIGO and MISTO at logical sections 0
// to 5.
QList<ResultGrid::Column> tieColumns()
{
    // Not filterable, so the filter row gives it no box, but it stays customizable.
    ResultGrid::Column check{QStringLiteral("SELECIONADO")};
    check.filterable = false;
    ResultGrid::Column peso{QStringLiteral("PESO"), QStringLiteral("Peso")};
    peso.mask = QStringLiteral(",0.000");
    return {check,
            {QStringLiteral("ID"), QStringLiteral("Código")},
            {QStringLiteral("GRUPO"), QStringLiteral("Grupo")},
            peso,
            {QStringLiteral("CODIGO"), QStringLiteral("Código Texto")},
            {QStringLiteral("MISTO"), QStringLiteral("Misto")}};
}

// Sorting and grouping put tied rows in the same order whatever the way there: ties keep the query's
// order, descending included; groups follow their value, ascending unless the grid is sorted by the group
// column itself.
TEST_P(ResultGridTest, ArrangesTiesNullsAccentsAndMixedValuesInOneWay)
{
    grid->setColumns(tieColumns());
    query->setSql(kTies);
    query->open();
    struct Case
    {
        const char* sort;
        Qt::SortOrder order;
        const char* group;
        const char* filter; // on GRUPO
        QList<qint64> ids;
        int groups;
    };
    const auto up = Qt::AscendingOrder;
    const auto down = Qt::DescendingOrder;
    // Worked examples. PESO ascending: nulls (2, 8), then 1 (6), then the 2.5 ties (1, 3, 5) and
    // the 10 ties (4, 7), each tie in query order. CODIGO and MISTO sort as texts: "010", "10",
    // "100", "9", "9.5", "abc". Grouped by GRUPO there are 7 groups, because Évora and ÉVORA share
    // one. With the "vora" filter, groups evora (2) and Évora (7 before 1 by descending weight)
    // remain.
    const Case cases[] = {
        {"PESO", up, "", "", {2, 8, 6, 1, 3, 5, 4, 7}, 0},
        {"PESO", down, "", "", {4, 7, 1, 3, 5, 6, 2, 8}, 0},
        {"GRUPO", up, "", "", {4, 8, 5, 2, 1, 7, 3, 6}, 0}, // Évora and ÉVORA tie; Zé before zebra
        {"GRUPO", down, "", "", {6, 3, 1, 7, 2, 5, 8, 4}, 0},
        {"CODIGO", up, "", "", {5, 7, 1, 3, 2, 4, 6, 8}, 0},
        {"CODIGO", down, "", "", {8, 6, 2, 4, 3, 1, 7, 5}, 0},
        {"MISTO", up, "", "", {5, 1, 4, 3, 2, 7, 8, 6}, 0}, // the numbers came as texts
        {"MISTO", down, "", "", {6, 8, 2, 7, 3, 1, 4, 5}, 0},
        {"PESO", up, "GRUPO", "", {4, 8, 5, 2, 1, 7, 3, 6}, 7},
        {"PESO", down, "GRUPO", "", {4, 8, 5, 2, 7, 1, 3, 6}, 7},
        {"GRUPO", down, "GRUPO", "", {6, 3, 1, 7, 2, 5, 8, 4}, 7},
        {"ID", down, "PESO", "", {8, 2, 6, 5, 3, 1, 7, 4}, 4},
        {"", up, "PESO", "", {2, 8, 6, 1, 3, 5, 4, 7}, 4},
        {"CODIGO", down, "MISTO", "", {5, 4, 1, 3, 2, 7, 8, 6}, 6},
        {"PESO", down, "GRUPO", "vora", {2, 7, 1}, 2},
        {"ID", up, "CODIGO", "a", {5, 7, 1, 2, 6, 8}, 6},
    };
    // Each case starts ungrouped, then sorts, groups and filters in that order. The filter is
    // active only when the case gives a text.
    for (const Case& c : cases) {
        grid->groupByField(QString());
        grid->sortByField(QString::fromLatin1(c.sort), c.order);
        grid->groupByField(QString::fromLatin1(c.group));
        grid->setFilterActive(*c.filter != 0);
        grid->setFilterText(QStringLiteral("GRUPO"), QString::fromUtf8(c.filter));
        const QString what = QStringLiteral("sort %1 %2, group %3, filter %4")
                                 .arg(QString::fromLatin1(c.sort))
                                 .arg(int(c.order))
                                 .arg(QString::fromLatin1(c.group), QString::fromUtf8(c.filter));
        EXPECT_EQ(ids(), c.ids) << qPrintable(what);
        // Without grouping there are no group rows, so the expected group count is 0.
        EXPECT_EQ(*c.group ? model()->rowCount() : 0, c.groups) << qPrintable(what);

        // The same arrangement reached the other way round: grouped first, then sorted.
        grid->sortByField(QString());
        // Clears the sort while the grouping stays, then sorts again. The same order must come out
        // as when the sort was set before grouping.
        grid->sortByField(QString::fromLatin1(c.sort), c.order);
        EXPECT_EQ(ids(), c.ids) << qPrintable(what) << ", sorted while grouped";
    }
}

// What the grid learnt of a column's values is learnt again when they change: a new search, or an edit of
// a cell in memory.
TEST_P(ResultGridTest, SortFilterAndGroupsFollowChangedValues)
{
    grid->setColumns(tieColumns());
    query->setSql(kTies);
    query->open();
    // Every row is unmarked, so the descending sort on SELECIONADO is all ties and keeps query
    // order.
    grid->sortByField(QStringLiteral("SELECIONADO"), Qt::DescendingOrder);
    grid->groupByField(QStringLiteral("GRUPO"));
    grid->setFilterActive(true);
    grid->setFilterText(QStringLiteral("CODIGO"), QStringLiteral("9"));
    // CODIGO contains "9" in rows 2, 4 and 6. Groups ascend by GRUPO: null (4), evora (2), zebra
    // (6).
    EXPECT_EQ(ids(), (QList<qint64>{4, 2, 6}));

    const int mark = query->fieldIndex(QStringLiteral("SELECIONADO"));
    // Edits in memory: marks 6 and 2, makes ID 1's code "99", and moves ID 5 into evora with code
    // "9". Now IDs 1, 2, 4, 5 and 6 pass the filter.
    query->setValue(rowWithId(6), mark, QVariant(qlonglong(1)));
    query->setValue(rowWithId(2), mark, QVariant(qlonglong(1)));
    query->setValue(rowWithId(1), query->fieldIndex(QStringLiteral("CODIGO")), QStringLiteral("99"));
    query->setValue(rowWithId(5), query->fieldIndex(QStringLiteral("GRUPO")), QStringLiteral("evora"));
    query->setValue(rowWithId(5), query->fieldIndex(QStringLiteral("CODIGO")), QStringLiteral("9"));
    // Groups null, evora, Évora and zebra, which makes 4. Inside evora, the unmarked 5 comes
    // before the marked 2.
    grid->sortByField(QStringLiteral("SELECIONADO"), Qt::AscendingOrder);
    // evora: 5 (unmarked) before 2 (marked); Évora: 1; zebra: 6.
    EXPECT_EQ(ids(), (QList<qint64>{4, 5, 2, 1, 6}));
    EXPECT_EQ(model()->rowCount(), 4);

    // A new search with other rows: nothing of the old values is left.
    query->close();
    // New rows Álamo (21) and zebra (20) both contain "9" in CODIGO. Groups ascend by value, so 21
    // comes before 20, in 2 groups.
    query->setSql({QStringLiteral("SELECT 1 SELECIONADO, 20 ID, 'zebra' GRUPO, 1 PESO, '90' CODIGO, 1 MISTO"
                                  " FROM DUAL UNION ALL SELECT 0, 21, 'Álamo', 2, '19', 2 FROM DUAL")});
    query->open();
    EXPECT_EQ(ids(), (QList<qint64>{21, 20}));
    EXPECT_EQ(model()->rowCount(), 2);

    // A text put into a number column sorts after the numbers.
    query->setSql(kTies);
    query->open();
    grid->groupByField(QString());
    grid->setFilterActive(false);
    // ID 3's weight becomes the text "1" and sorts after every number, including the 10s of 4 and
    // 7. The nulls 2 and 8 stay first.
    query->setValue(rowWithId(3), query->fieldIndex(QStringLiteral("PESO")), QStringLiteral("1"));
    grid->sortByField(QStringLiteral("PESO"));
    EXPECT_EQ(ids(), (QList<qint64>{2, 8, 6, 1, 5, 4, 7, 3}));
}

// Typing in a filter box filters once the typing pauses; a value chosen from the box's list of the column's
// values, or Enter, filters at once.
TEST_P(ResultGridTest, FilterBoxOffersTheColumnsValuesAndAChoiceAppliesAtOnce)
{
    grid->setColumns(tieColumns());
    query->setSql(kTies);
    query->open();
    // Filter boxes are used only with the filter row active.
    grid->setFilterActive(true);
    // Active window, so the boxes can take focus and their completer pop-ups can appear.
    grid->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(grid.get()));
    auto* header = static_cast<platform::FilterHeader*>(tree()->header());
    QLineEdit* edit = header->filterEditor(2); // GRUPO
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    ASSERT_NE(edit->completer(), nullptr);
    // Logical section 0 is the check column, which is not filterable.
    EXPECT_EQ(header->filterEditor(0), nullptr) << "the check column has no filter";

    // Typed: nothing yet, then after the pause.
    QTest::keyClicks(edit, QStringLiteral("zeb"));
    // Right after typing all 8 rows still show. Only after the pause does "zeb" leave zebra alone.
    EXPECT_EQ(grid->visibleRowCount(), 8) << "typing does not filter at each key";
    EXPECT_TRUE(QTest::qWaitFor([&] { return grid->visibleRowCount() == 1; }, 2000));

    // The list: every distinct text the column shows, once, in the column's order.
    auto* values = edit->completer()->model();
    QStringList offered;
    for (int i = 0; i < values->rowCount(); ++i)
        offered << values->index(i, 0).data().toString();
    // Distinct displayed texts in GRUPO's ascending order, null left out. Évora and ÉVORA tie when
    // sorting but are listed separately.
    EXPECT_EQ(offered, (QStringList{QStringLiteral("Alamo"), QStringLiteral("Álamo"), QStringLiteral("evora"),
                                    QStringLiteral("Évora"), QStringLiteral("ÉVORA"), QStringLiteral("Zé"),
                                    QStringLiteral("zebra")}));

    // Chosen from the list: the filter applies before the event loop runs again.
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("vor"));
    QAbstractItemView* popup = edit->completer()->popup();
    ASSERT_TRUE(popup->isVisible());
    // "vor" matches evora, Évora and ÉVORA. The first Down selects evora, the second Évora.
    EXPECT_EQ(popup->model()->rowCount(), 3) << "the values containing the text";
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Down);
    QTest::keyClick(popup, Qt::Key_Return);
    EXPECT_EQ(edit->text(), QStringLiteral("Évora"));
    // Containment ignores case but not accents: Évora matches ÉVORA (7) and not evora (2).
    EXPECT_EQ(ids(), (QList<qint64>{1, 7})) << "contains, without regard to case";
    // 300 ms lets the pause started by typing "vor" run out. The filter stays on the chosen Évora.
    QTest::qWait(300); // the typing pause has passed: the typed "vor" does not come back
    EXPECT_EQ(ids(), (QList<qint64>{1, 7}));

    // Chosen with the mouse.
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("ala"));
    ASSERT_TRUE(popup->isVisible());
    const QModelIndex alamo = popup->model()->index(0, 0);
    ASSERT_EQ(alamo.data().toString(), QStringLiteral("Alamo"));
    QTest::mouseClick(popup->viewport(), Qt::LeftButton, {}, popup->visualRect(alamo).center());
    // Alamo alone, because with accents compared, Álamo does not contain "Alamo".
    EXPECT_EQ(ids(), (QList<qint64>{8}));

    // Enter applies what was typed at once.
    grid->clearFilter();
    QLineEdit* codigo = header->filterEditor(4);
    ASSERT_NE(codigo, nullptr);
    codigo->setFocus();
    QTest::keyClicks(codigo, QStringLiteral("10"));
    EXPECT_EQ(grid->visibleRowCount(), 8);
    // The pop-up is hidden so that Return reaches the line edit rather than choosing from the
    // list.
    codigo->completer()->popup()->hide();
    QTest::keyClick(codigo, Qt::Key_Return);
    // Contains "10": '10', '100' and '010', which are IDs 1, 3 and 7.
    EXPECT_EQ(ids(), (QList<qint64>{1, 3, 7})) << "'10', '100' and '010'";
    edit->setFocus();

    // A new search offers its own values.
    grid->clearFilter();
    query->close();
    query->setSql(
        {QStringLiteral("SELECT 0 SELECIONADO, 1 ID, 'Nova' GRUPO, 1 PESO, '1' CODIGO, 1 MISTO FROM DUAL")});
    query->open();
    // After the new search the completer's list is rebuilt from the new rows and offers only
    // "Nova".
    QTest::keyClicks(edit, QStringLiteral("n"));
    EXPECT_EQ(edit->completer()->model()->rowCount(), 1);
    EXPECT_EQ(edit->completer()->model()->index(0, 0).data().toString(), QStringLiteral("Nova"));
}

// A grid with a footer, the filter row and groups paints; QC_GRID_SCREENSHOT names a file to keep the
// picture.
TEST_P(ResultGridTest, PaintsGroupsFilterRowAndFooter)
{
    // 50 rows whose weights, dates, names and sectors vary with i, for a picture with groups, an
    // active filter row and footers.
    query->setSql(
        {QStringLiteral(
             "WITH RECURSIVE n(i) AS (SELECT 1 FROM DUAL UNION ALL SELECT i + 1 FROM n WHERE i < 50)"),
         QStringLiteral("SELECT i % 3 SELECIONADO, i ID, 'Produto ' || (i % 7) NOME, i * 12.345 PESO,"),
         QStringLiteral("       date('2024-01-01', '+' || i || ' days') DATA, 'Observação ' || i OBS,"),
         QStringLiteral("       CASE WHEN i % 4 = 0 THEN 'Expedição' ELSE 'Produção' END SETOR FROM n")});
    query->open();
    grid->resize(760, 420);
    grid->setColumnVisible(QStringLiteral("SETOR"), true);
    grid->setFilterActive(true);
    grid->setFilterText(QStringLiteral("NOME"), QStringLiteral("produto"));
    grid->sortByField(QStringLiteral("PESO"), Qt::DescendingOrder);
    grid->groupByField(QStringLiteral("SETOR"));
    grid->view()->scrollToTop();
    const QImage image = grid->grab().toImage();
    // The grabbed image has the grid's size multiplied by the device pixel ratio.
    EXPECT_EQ(image.size(), grid->size() * image.devicePixelRatio());
    // The picture is saved only when the environment variable names a file.
    if (const QByteArray path = qgetenv("QC_GRID_SCREENSHOT"); !path.isEmpty())
        image.save(QString::fromLocal8Bit(path));
}

// 100,000 rows: marking every row, sorting and filtering stay correct; the timings are printed, not judged.
TEST_P(ResultGridTest, LargeQueryStaysCorrect)
{
    QElapsedTimer clock;
    // Prints the time since the last lap and restarts the clock, so each line times one step.
    auto lap = [&clock](const char* what) {
        std::printf("[ grid 100k ] %-28s %6lld ms\n", what, clock.restart());
    };
    grid->groupByField(QString());
    query->setSql(
        {QStringLiteral(
             "WITH RECURSIVE n(i) AS (SELECT 1 FROM DUAL UNION ALL SELECT i + 1 FROM n WHERE i < 100000)"),
         QStringLiteral("SELECT 0 SELECIONADO, i ID, 'Nome ' || (i % 97) NOME, (i % 1000) * 0.5 PESO,"),
         QStringLiteral(
             "       date('2020-01-01', '+' || (i % 1500) || ' days') DATA, NULL OBS, 'S' SETOR FROM n")});
    clock.start();
    {
        // The same SQL opened with no grid attached, as a baseline for the next lap. It closes
        // when the block ends.
        Query bare(nullptr, AliasBanco);
        bare.setSql(query->sql());
        bare.open();
    }
    lap("the query alone, no grid");
    query->open();
    lap("open with the grid");
    QApplication::processEvents();
    lap("first paint");
    ASSERT_EQ(grid->visibleRowCount(), 100000);

    QSignalSpy spy(grid.get(), &ResultGrid::checkChanged);
    QAbstractItemModel* m = model();
    // Ungrouped, each of the 100,000 top-level rows gets the check state through the model, as a
    // click would.
    for (int r = 0; r < m->rowCount(); ++r)
        m->setData(m->index(r, 0), Qt::Checked, Qt::CheckStateRole);
    QApplication::processEvents();
    lap("mark every row");
    // One signal per row, and every stored value is 1.
    EXPECT_EQ(spy.count(), 100000);
    const int mark = query->fieldIndex(QStringLiteral("SELECIONADO"));
    int marked = 0;
    for (int r = 0; r < query->recordCount(); ++r)
        marked += query->value(r, mark).toLongLong() == 1;
    EXPECT_EQ(marked, 100000);

    grid->sortByField(QStringLiteral("PESO"), Qt::DescendingOrder);
    QApplication::processEvents();
    lap("sort by weight");
    const int peso = query->fieldIndex(QStringLiteral("PESO"));
    const QList<int> order = grid->rowsInViewOrder();
    ASSERT_EQ(order.size(), 100000);
    // Every consecutive pair must not be in rising weight order. Ties are allowed, since is_sorted
    // only rejects a pair whose second weight is greater.
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end(), [&](int a, int b) {
        return query->value(a, peso).toDouble() > query->value(b, peso).toDouble();
    }));

    grid->sortByField(QStringLiteral("NOME"));
    QApplication::processEvents();
    lap("sort by name");

    grid->sortByField(QStringLiteral("DATA"));
    QApplication::processEvents();
    lap("sort by date");

    grid->setFilterActive(true);
    // Matches "Nome 5" and "Nome 50" to "Nome 59": i % 97 ends at 96, so no other name begins with
    // "Nome 5".
    grid->setFilterText(QStringLiteral("NOME"), QStringLiteral("nome 5"));
    QApplication::processEvents();
    lap("filter by name");
    // "Nome 5" and "Nome 50" to "Nome 59": i % 97 in {5, 50..59}.
    int expected = 0;
    for (int i = 1; i <= 100000; ++i) {
        const int k = i % 97;
        expected += k == 5 || (k >= 50 && k <= 59);
    }
    // The count computed by the loop above must equal the rows the filter leaves.
    EXPECT_EQ(grid->visibleRowCount(), expected);
    const int data = query->fieldIndex(QStringLiteral("DATA"));
    const QList<int> filtered = grid->rowsInViewOrder();
    EXPECT_TRUE(std::is_sorted(filtered.begin(), filtered.end(), [&](int a, int b) {
        return query->value(a, data).toDateTime() < query->value(b, data).toDateTime();
    }));

    // The footers cover only the rows the filter leaves. The weight is summed over the same rows,
    // in view order.
    EXPECT_EQ(grid->footerValue(QStringLiteral("ID")), QVariant(qlonglong(expected)));
    double weight = 0;
    for (const int row : filtered)
        weight += query->value(row, peso).toDouble();
    clock.restart();
    EXPECT_DOUBLE_EQ(grid->footerValue(QStringLiteral("PESO")).toDouble(), weight);
    lap("footer sum");

    // A walk that makes each shown row current, as the screens' marking commands do; the view follows.
    for (const int row : filtered)
        query->moveTo(row);
    lap("walk moving the query");
    // Ungrouped, the last filtered row is top-level row size - 1, where the view's current index
    // ends.
    EXPECT_EQ(grid->view()->currentIndex().row(), int(filtered.size()) - 1);
    QApplication::processEvents();
    EXPECT_TRUE(
        grid->view()->viewport()->rect().contains(grid->view()->visualRect(grid->view()->currentIndex())))
        << "the view scrolled to the row the walk ended on";

    grid->groupByField(QStringLiteral("NOME"));
    QApplication::processEvents();
    lap("group by name");
    // Eleven distinct names pass the filter, Nome 5 and Nome 50 to 59, so there are eleven group
    // rows.
    EXPECT_EQ(model()->rowCount(), 11);
}

// This suite runs only on SQLite, and backendName names each instance.
INSTANTIATE_TEST_SUITE_P(SQLite, ResultGridTest, ::testing::Values(Backend::SQLite), backendName);

} // namespace
