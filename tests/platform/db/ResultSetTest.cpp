#include <tests/support/TestPlant.h>

#include <platform/core/Exception.h>
#include <platform/db/ResultSet.h>

#include <functional>

using platform::Column;
using platform::FieldType;
using platform::ResultSet;

namespace {

using Cell = std::function<void(ResultSet::Builder&, int column)>;

Cell nul()
{
    return [](ResultSet::Builder& b, int c) { b.null(c); };
}
Cell integer(qint64 v)
{
    return [v](ResultSet::Builder& b, int c) { b.integer(c, v); };
}
Cell real(double v)
{
    return [v](ResultSet::Builder& b, int c) { b.real(c, v); };
}
Cell text(const char* v)
{
    return [v](ResultSet::Builder& b, int c) { b.text(c, v, int(qstrlen(v))); };
}
// A stored date as the engines hand it over; a text that is no date is stored as a text, as they do.
Cell date(const char* v)
{
    return [v](ResultSet::Builder& b, int c) {
        if (!b.date(c, v, int(qstrlen(v)))) b.text(c, v, int(qstrlen(v)));
    };
}

QVariant dt(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

// The same value of the same type: a qlonglong is not a double, "1" is not 1.
void expectCell(const QVariant& got, const QVariant& want, const std::string& where)
{
    EXPECT_EQ(got.isNull(), want.isNull()) << where;
    if (want.isNull()) return;
    EXPECT_EQ(got.typeId(), want.typeId()) << where << ": " << got.typeName() << " for " << want.typeName();
    EXPECT_EQ(got, want) << where << ": " << got.toString().toStdString();
}

ResultSet build(FieldType type, const std::vector<Cell>& cells, int copies = 1)
{
    ResultSet::Builder b({Column{QStringLiteral("C"), type}});
    for (int k = 0; k < copies; ++k) {
        for (const Cell& cell : cells) {
            cell(b, 0);
            b.endRow();
        }
    }
    return b.finish();
}

struct ColumnCase
{
    const char* name;
    FieldType declared;
    std::vector<Cell> cells;
    FieldType settled;
    std::vector<QVariant> want;
};

} // namespace

// Each kind of column as the engines fill it: values come back in their own type, nulls as nulls, and a
// column without a declared type takes the one its values give.
TEST(ResultSetTest, EveryKindOfColumnReadsBackAsItWasFilled)
{
    const qint64 big = qint64(1) << 40;
    const std::vector<ColumnCase> cases = {
        {"integers, one past 32 bits",
         FieldType::Integer,
         {integer(7), nul(), integer(big), integer(-5)},
         FieldType::Integer,
         {qlonglong(7), {}, qlonglong(big), qlonglong(-5)}},
        {"floats",
         FieldType::Float,
         {real(2.5), nul(), real(0.0), real(-1e300)},
         FieldType::Float,
         {2.5, {}, 0.0, -1e300}},
        {"texts, repeated and accented",
         FieldType::Text,
         {text("Ação"), text(""), nul(), text("Ação"), text("frigorífico")},
         FieldType::Text,
         {QStringLiteral("Ação"), QString(), {}, QStringLiteral("Ação"), QStringLiteral("frigorífico")}},
        {"date-times in every stored form",
         FieldType::DateTime,
         {date("2026-12-15 08:30:05"), date("2026-12-15"), nul(), date("2026-12-15T01:02:03"),
          date("2026-12-15 08:30:05")},
         FieldType::DateTime,
         {dt(2026, 12, 15, 8, 30, 5),
          dt(2026, 12, 15),
          {},
          dt(2026, 12, 15, 1, 2, 3),
          dt(2026, 12, 15, 8, 30, 5)}},
        {"a date column holding a text that is no date",
         FieldType::DateTime,
         {date("2026-02-30"), date("2026-02-28")},
         FieldType::DateTime,
         {QStringLiteral("2026-02-30"), dt(2026, 2, 28)}},
        {"an integer column holding a text (SQLite lets it)",
         FieldType::Integer,
         {integer(1), text("x"), nul(), integer(3)},
         FieldType::Integer,
         {qlonglong(1), QStringLiteral("x"), {}, qlonglong(3)}},
        {"expression of whole numbers",
         FieldType::Unknown,
         {nul(), integer(1), integer(2)},
         FieldType::Integer,
         {{}, qlonglong(1), qlonglong(2)}},
        {"expression of whole and fractional numbers",
         FieldType::Unknown,
         {integer(1), nul(), real(0.5), integer(big)},
         FieldType::Float,
         {1.0, {}, 0.5, double(big)}},
        {"expression of stored dates",
         FieldType::Unknown,
         {text("2026-12-15 23:00:00"), nul(), text("2026-12-14")},
         FieldType::DateTime,
         {dt(2026, 12, 15, 23), {}, dt(2026, 12, 14)}},
        {"expression of dates and a number",
         FieldType::Unknown,
         {text("2026-12-15"), integer(7)},
         FieldType::Text,
         {QStringLiteral("2026-12-15"), QStringLiteral("7")}},
        {"expression of texts and numbers",
         FieldType::Unknown,
         {text("Bloqueada"), integer(7), real(2.5), nul()},
         FieldType::Text,
         {QStringLiteral("Bloqueada"), QStringLiteral("7"), QStringLiteral("2.5"), {}}},
        {"expression that is always null", FieldType::Unknown, {nul(), nul()}, FieldType::Unknown, {{}, {}}},
    };
    for (const ColumnCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ResultSet rs = build(c.declared, c.cells);
        ASSERT_EQ(rs.rowCount(), int(c.want.size()));
        ASSERT_EQ(rs.columnCount(), 1);
        EXPECT_EQ(rs.columns[0].type, c.settled);
        for (int r = 0; r < rs.rowCount(); ++r) {
            expectCell(rs.at(r, 0), c.want[size_t(r)], "row " + std::to_string(r));
            EXPECT_EQ(rs.isNull(r, 0), c.want[size_t(r)].isNull()) << "row " << r;
        }
    }
}

// Edits in memory (the selection column, or anything a caller puts in a cell): the cell reads back what
// was set, in the set value's own type, and no other cell moves.
TEST(ResultSetTest, EditsKeepTheirValueAndLeaveTheOtherCells)
{
    struct EditCase
    {
        const char* name;
        FieldType declared;
        std::vector<Cell> cells;
        int row;
        QVariant value;
        QVariant want; // invalid: the value itself
    };
    const std::vector<EditCase> cases = {
        {"tick in an integer column", FieldType::Integer, {integer(0), integer(0)}, 1, 1, qlonglong(1)},
        {"untick", FieldType::Integer, {integer(1), integer(1)}, 0, qlonglong(0), {}},
        {"a text in an integer column",
         FieldType::Integer,
         {integer(0), integer(4)},
         0,
         QStringLiteral("mudou"),
         {}},
        {"a fraction in an integer column", FieldType::Integer, {integer(0), integer(4)}, 1, 2.75, {}},
        {"a number past 32 bits", FieldType::Integer, {integer(0), integer(4)}, 0, qlonglong(1) << 50, {}},
        {"null over a value", FieldType::Text, {text("a"), text("b")}, 0, QVariant(), {}},
        {"a value over a null", FieldType::Float, {nul(), real(1.5)}, 0, 3.25, {}},
        {"a new text in a text column",
         FieldType::Text,
         {text("a"), text("a")},
         1,
         QStringLiteral("Ação"),
         {}},
        {"a date-time in a text column",
         FieldType::Text,
         {text("a"), text("b")},
         0,
         dt(2026, 1, 2, 3, 4, 5),
         {}},
        {"a date (neither kind)", FieldType::DateTime, {date("2026-12-15"), nul()}, 1, QDate(2026, 1, 1), {}},
        {"a column that was all null", FieldType::Unknown, {nul(), nul()}, 0, QStringLiteral("x"), {}},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.name);
        ResultSet rs = build(c.declared, c.cells);
        std::vector<QVariant> before;
        for (int r = 0; r < rs.rowCount(); ++r)
            before.push_back(rs.at(r, 0));
        rs.set(c.row, 0, c.value);
        for (int r = 0; r < rs.rowCount(); ++r)
            expectCell(rs.at(r, 0), r == c.row ? (c.want.isValid() ? c.want : c.value) : before[size_t(r)],
                       "row " + std::to_string(r));
    }
}

// Batches of one statement appended: every cell of every batch reads as before, whatever each batch's
// pools, null positions (a batch that does not end on a word of null bits), widths and mixed kinds.
TEST(ResultSetTest, AppendedBatchesReadAsOneResult)
{
    const std::vector<Column> columns = {{QStringLiteral("ID"), FieldType::Integer},
                                         {QStringLiteral("TEXTO"), FieldType::Text},
                                         {QStringLiteral("DATA"), FieldType::DateTime},
                                         {QStringLiteral("PESO"), FieldType::Float},
                                         {QStringLiteral("EXPR"), FieldType::Unknown}};
    std::vector<std::vector<QVariant>> want;
    auto batch = [&](int from, int rows, bool odd) {
        ResultSet::Builder b(columns);
        for (int r = from; r < from + rows; ++r) {
            std::vector<QVariant> row;
            if (odd && r % 5 == 0) {
                b.integer(0, qint64(r) << 33); // past 32 bits: this batch's numbers are wide
                row.push_back(qlonglong(qint64(r) << 33));
            } else {
                b.integer(0, r);
                row.push_back(qlonglong(r));
            }
            if (r % 3 == 0) {
                b.null(1);
                row.push_back({});
            } else if (odd && r % 7 == 0) {
                b.integer(1, r); // a number in a text column
                row.push_back(qlonglong(r));
            } else {
                const QByteArray t = "P" + QByteArray::number(r % 4) + "ç";
                b.text(1, t.constData(), int(t.size()));
                row.push_back(QString::fromUtf8(t));
            }
            const QByteArray d = "2026-12-" + QByteArray::number(10 + r % 5);
            b.date(2, d.constData(), int(d.size()));
            row.push_back(dt(2026, 12, 10 + r % 5));
            if (r % 2) {
                b.null(3);
                row.push_back({});
            } else {
                b.real(3, r + 0.125);
                row.push_back(r + 0.125);
            }
            // The expression column of the first batch is null throughout; the second's are numbers.
            if (odd) {
                b.integer(4, r);
                row.push_back(qlonglong(r));
            } else {
                b.null(4);
                row.push_back({});
            }
            b.endRow();
            want.push_back(row);
        }
        return b.finish(rows);
    };
    ResultSet all;
    all.append(batch(0, 70, false)); // into an empty result
    all.append(batch(70, 130, true));
    all.append(ResultSet());
    all.append(batch(200, 3, false));
    ASSERT_EQ(all.rowCount(), int(want.size()));
    EXPECT_EQ(all.rowsAffected, 203);
    EXPECT_EQ(all.columns[4].type, FieldType::Integer);
    for (int r = 0; r < all.rowCount(); ++r)
        for (int c = 0; c < all.columnCount(); ++c)
            expectCell(all.at(r, c), want[size_t(r)][size_t(c)],
                       "row " + std::to_string(r) + " column " + std::to_string(c));

    // Edits after the append reach the right batch's cell.
    all.set(69, 0, 1);
    all.set(70, 1, QStringLiteral("novo"));
    expectCell(all.at(69, 0), qlonglong(1), "edited row 69");
    expectCell(all.at(70, 1), QStringLiteral("novo"), "edited row 70");
    expectCell(all.at(71, 1), want[71][1], "row 71 after the edits");

    ResultSet other = build(FieldType::Integer, {integer(1)});
    EXPECT_THROW(all.append(std::move(other)), platform::Exception);
}

// What a row costs: a labels-like row of numbers, repeated texts, dates and one text of its own stays within
// a few bytes a cell, far from a variant a cell.
TEST(ResultSetTest, RowsAreHeldCompactly)
{
    const std::vector<Column> columns = {{QStringLiteral("SELECIONADO"), FieldType::Unknown},
                                         {QStringLiteral("ID"), FieldType::Integer},
                                         {QStringLiteral("PRODUTO"), FieldType::Text},
                                         {QStringLiteral("CAIXA"), FieldType::Text},
                                         {QStringLiteral("STATUS"), FieldType::Unknown},
                                         {QStringLiteral("PRODUCAO"), FieldType::DateTime},
                                         {QStringLiteral("BLOQUEIO"), FieldType::Unknown},
                                         {QStringLiteral("PESO"), FieldType::Float}};
    const int rows = 100000;
    ResultSet::Builder b(columns);
    for (int r = 0; r < rows; ++r) {
        b.integer(0, 0);
        b.integer(1, 1000000 + r);
        const QByteArray produto = "PRODUTO CONGELADO " + QByteArray::number(r % 300);
        b.text(2, produto.constData(), int(produto.size()));
        const QByteArray caixa = QByteArray::number(7000000000LL + r);
        b.text(3, caixa.constData(), int(caixa.size()));
        b.text(4, r % 10 ? "Produzida" : "Bloqueada", 9);
        const QByteArray dia = "2026-" + QByteArray::number(10 + r % 3) + "-1" + QByteArray::number(r % 10);
        b.date(5, dia.constData(), int(dia.size()));
        if (r % 10)
            b.null(6);
        else
            b.text(6, "2026-12-15 10:00:00", 19);
        b.real(7, 10.5 + r % 17);
        b.endRow();
    }
    const ResultSet rs = b.finish();
    ASSERT_EQ(rs.rowCount(), rows);
    EXPECT_EQ(rs.columns[6].type, FieldType::DateTime);
    // 7 cells of 4 bytes, the float's 8, the label number's own 10 bytes and its end (8): 54 bytes.
    const double perRow = double(rs.bytes()) / rows;
    EXPECT_LT(perRow, 64) << perRow;
    expectCell(rs.at(rows - 1, 3), QString::number(7000000000LL + rows - 1), "last label number");
    expectCell(rs.at(10, 6), dt(2026, 12, 15, 10), "a block date");
}

// The engines' rows through the builder, the same on both backends.
using ResultSetEngineTest = PlantTest;

TEST_P(ResultSetEngineTest, EveryTypeAndNullComesBackFromTheEngine)
{
    const platform::ResultSet rs = plant->sql(
        QStringLiteral(
            "SELECT CAST(41 AS INTEGER) I, CAST(2.5 AS NUMERIC(10,3)) F, CAST('Ação' AS VARCHAR(20)) T,"
            " soma_dias(?, 0) D, CAST(NULL AS INTEGER) N, CAST(NULL AS VARCHAR(5)) NT,"
            " CASE WHEN 1 = 1 THEN 'Bloqueada' END S FROM DUAL"),
        {QDateTime(QDate(2026, 12, 15), QTime(8, 30, 5))});
    ASSERT_EQ(rs.rowCount(), 1);
    expectCell(rs.at(0, 0), qlonglong(41), "I");
    expectCell(rs.at(0, 1), 2.5, "F");
    expectCell(rs.at(0, 2), QStringLiteral("Ação"), "T");
    expectCell(rs.at(0, 3), dt(2026, 12, 15, 8, 30, 5), "D");
    EXPECT_TRUE(rs.isNull(0, 4));
    EXPECT_TRUE(rs.isNull(0, 5));
    expectCell(rs.at(0, 6), QStringLiteral("Bloqueada"), "S");
}

TEST_P(ResultSetEngineTest, ManyRowsKeepTheirValuesAndOrder)
{
    const platform::ResultSet rs = plant->sql(QStringLiteral(
        "WITH RECURSIVE N(I) AS (SELECT 1 FROM DUAL UNION ALL SELECT I + 1 FROM N WHERE I < 5000)"
        " SELECT I, CASE WHEN I % 3 = 0 THEN NULL ELSE 'T' || CAST(I % 7 AS VARCHAR(3)) END T,"
        " CAST(I AS VARCHAR(10)) U FROM N ORDER BY I"));
    ASSERT_EQ(rs.rowCount(), 5000);
    for (int r = 0; r < rs.rowCount(); ++r) {
        const int i = r + 1;
        ASSERT_EQ(rs.at(r, 0).toLongLong(), i);
        if (i % 3 == 0)
            ASSERT_TRUE(rs.isNull(r, 1)) << i;
        else
            ASSERT_EQ(rs.at(r, 1).toString(), QStringLiteral("T%1").arg(i % 7)) << i;
        ASSERT_EQ(rs.at(r, 2).toString(), QString::number(i));
    }
    EXPECT_LT(rs.bytes() / rs.rowCount(), 40);
}

INSTANTIATE_ON_BOTH_BACKENDS(ResultSetEngineTest);
