// An aged demo plant (years of blocks and releases behind a share of its labels) is a plant the module
// could have written: on both backends, each label's flag, history and records agree, the two months of a
// fresh plant of the same seed are all still there, and the labels search lists each label once with its
// latest operation.
#include <tests/support/TestPlant.h>

#include <data/AliasBanco.h>
#include <data/quality/ConsultaEtiquetas.h>
#include <plantdb/generator/DemoPlant.h>
#include <platform/db/Query.h>

#include <map>
#include <set>

namespace {

// Small, and aged hard: a third of the labels, four rounds each on average.
plantdb::DemoOptions agedOptions()
{
    plantdb::DemoOptions o;
    o.labels = 300;
    o.seed = 7;
    o.aged = true;
    o.agedShare = 0.3;
    o.agedRounds = 4;
    return o;
}

// The latest history row of each label: greatest date, then greatest key.
const char* const kUltimo =
    "(SELECT H2.ID_HIST_BLOQUEIO_LOTE_ENTRADA FROM KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA H2 "
    "WHERE H2.ID_LOTE_ENTRADA = LE.ID_LOTE_ENTRADA "
    "ORDER BY H2.DATA_OPERACAO DESC, H2.ID_HIST_BLOQUEIO_LOTE_ENTRADA DESC LIMIT 1)";

QString text(const char* s)
{
    return QString::fromLatin1(s);
}

// Every row of a statement as one line of text, in the statement's order.
QStringList lines(TestPlant& p, const QString& sql)
{
    const platform::ResultSet rs = p.sql(sql);
    QStringList out;
    for (int r = 0; r < rs.rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < rs.columnCount(); ++c)
            cells << celula(rs.at(r, c));
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

class AgedPlantTest : public DataBaseTest
{
protected:
    void SetUp() override
    {
        DataBaseTest::SetUp();
        if (!plant) return;
        plantdb::generateDemoPlant(plant->admin(), agedOptions());
    }
};

} // namespace

// Counts of rows that break a rule of the history the module writes; each must be none.
TEST_P(AgedPlantTest, HistoryFlagsAndRecordsAgree)
{
    // The plant is aged at all: history from years before the two months, on a good share of the labels.
    EXPECT_GT(
        plant
            ->scalar(text("SELECT COUNT(DISTINCT ID_LOTE_ENTRADA) FROM KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA "
                          "WHERE DATA_OPERACAO < ?"),
                     {QDateTime(QDate(2025, 1, 1), QTime(0, 0))})
            .toInt(),
        50);

    struct Rule
    {
        const char* what;
        QString countSql;
    };
    const Rule rules[] = {
        {"a label's flag differs from its latest history row (no history: not blocked)",
         text("SELECT COUNT(*) FROM KELDA_PCP.LOTE_ENTRADA LE "
              "LEFT JOIN KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA H ON H.ID_HIST_BLOQUEIO_LOTE_ENTRADA = %1 "
              "WHERE COALESCE(LE.BLOQUEADO, 0) <> COALESCE(H.BLOQUEADO, 0)")
             .arg(text(kUltimo))},
        {"a released record lacks its opinion or who released it, or was released before it was opened",
         text("SELECT COUNT(*) FROM KELDA_PCP.BLOQUEIO_LOTE_ENTRADA B WHERE B.DATA_DESBLOQUEIO IS NOT NULL "
              "AND (B.PARECER_DESBLOQUEIO IS NULL OR B.USUARIO_DESBLOQUEIO IS NULL "
              "OR B.DATA_DESBLOQUEIO < B.DATA_BLOQUEIO)")},
        // A customer return's record carries each partial release while some of its labels stay held: only
        // production records are closed for all their labels at once.
        {"a label is blocked though its latest row belongs to a released production record",
         text("SELECT COUNT(*) FROM KELDA_PCP.LOTE_ENTRADA LE "
              "JOIN KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA H ON H.ID_HIST_BLOQUEIO_LOTE_ENTRADA = %1 "
              "JOIN KELDA_PCP.BLOQUEIO_LOTE_ENTRADA B ON B.ID_BLOQUEIO_LOTE_ENTRADA = "
              "H.ID_BLOQUEIO_LOTE_ENTRADA "
              "WHERE B.DATA_DESBLOQUEIO IS NOT NULL AND B.ID_BOLETIM_OCORRENCIA_DEV IS NULL "
              "AND COALESCE(LE.BLOQUEADO, 0) = 1")
             .arg(text(kUltimo))},
        {"a history row has a later key but an earlier date than another row of its label",
         text("SELECT COUNT(*) FROM KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA A "
              "JOIN KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA B ON B.ID_LOTE_ENTRADA = A.ID_LOTE_ENTRADA "
              "AND B.ID_HIST_BLOQUEIO_LOTE_ENTRADA > A.ID_HIST_BLOQUEIO_LOTE_ENTRADA "
              "AND B.DATA_OPERACAO < A.DATA_OPERACAO")},
        {"a history row names another document than its record's",
         text("SELECT COUNT(*) FROM KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA H "
              "JOIN KELDA_PCP.BLOQUEIO_LOTE_ENTRADA B ON B.ID_BLOQUEIO_LOTE_ENTRADA = "
              "H.ID_BLOQUEIO_LOTE_ENTRADA "
              "WHERE COALESCE(H.NUMERO_DOCUMENTO, '') <> COALESCE(B.NUMERO_DOCUMENTO, '')")},
        // The years before the two months: per label and record one block at the record's opening and one
        // release at its closing, each round closed before the next one opens.
        {"an old record does not hold one block and one release per label at its own times",
         text("SELECT COUNT(*) FROM (SELECT H.ID_LOTE_ENTRADA, B.ID_BLOQUEIO_LOTE_ENTRADA "
              "FROM KELDA_PCP.BLOQUEIO_LOTE_ENTRADA B "
              "JOIN KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA H ON H.ID_BLOQUEIO_LOTE_ENTRADA = "
              "B.ID_BLOQUEIO_LOTE_ENTRADA "
              "WHERE B.DATA_BLOQUEIO < ? "
              "GROUP BY H.ID_LOTE_ENTRADA, B.ID_BLOQUEIO_LOTE_ENTRADA "
              "HAVING SUM(CASE WHEN H.BLOQUEADO = 1 AND H.DATA_OPERACAO = B.DATA_BLOQUEIO THEN 1 ELSE 0 END) "
              "<> 1 "
              "OR SUM(CASE WHEN H.BLOQUEADO = 0 AND H.DATA_OPERACAO = B.DATA_DESBLOQUEIO THEN 1 ELSE 0 END) "
              "<> 1 "
              "OR COUNT(*) <> 2) X")},
        {"a label's old rounds overlap (a block before the previous release)",
         text(
             "SELECT COUNT(*) FROM KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA A "
             "JOIN KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA B ON B.ID_LOTE_ENTRADA = A.ID_LOTE_ENTRADA "
             "AND B.BLOQUEADO = A.BLOQUEADO AND B.ID_HIST_BLOQUEIO_LOTE_ENTRADA > "
             "A.ID_HIST_BLOQUEIO_LOTE_ENTRADA "
             "WHERE A.DATA_OPERACAO < ? AND NOT EXISTS (SELECT 1 FROM KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA M "
             "WHERE M.ID_LOTE_ENTRADA = A.ID_LOTE_ENTRADA AND M.BLOQUEADO <> A.BLOQUEADO "
             "AND M.ID_HIST_BLOQUEIO_LOTE_ENTRADA > A.ID_HIST_BLOQUEIO_LOTE_ENTRADA "
             "AND M.ID_HIST_BLOQUEIO_LOTE_ENTRADA < B.ID_HIST_BLOQUEIO_LOTE_ENTRADA)")},
    };
    const QDateTime periodStart(QDate(2026, 10, 16), QTime(0, 0));
    for (const Rule& r : rules) {
        const std::vector<QVariant> values = r.countSql.contains(QLatin1Char('?'))
                                                 ? std::vector<QVariant>{periodStart}
                                                 : std::vector<QVariant>{};
        EXPECT_EQ(plant->scalar(r.countSql, values).toInt(), 0) << r.what;
    }
}

// Aging adds to the plant and changes nothing of it: the labels, their flags, the records and every history
// row of a fresh plant of the same seed are there as they were (history keys aside: they moved).
TEST_P(AgedPlantTest, KeepsTheFreshPlantOfTheSameSeed)
{
    TestPlant fresh(GetParam());
    plantdb::DemoOptions o = agedOptions();
    o.aged = false;
    plantdb::generateDemoPlant(fresh.admin(), o);

    const QString freshRecords = celula(
        fresh.scalar(text("SELECT MAX(ID_BLOQUEIO_LOTE_ENTRADA) FROM KELDA_PCP.BLOQUEIO_LOTE_ENTRADA")));
    struct View
    {
        const char* what;
        QString sql;
    };
    const View views[] = {
        {"labels and their flags", text("SELECT ID_LOTE_ENTRADA, NUMERO_CAIXA, BLOQUEADO, CANCELADO, "
                                        "EXPEDIDO FROM KELDA_PCP.LOTE_ENTRADA "
                                        "ORDER BY ID_LOTE_ENTRADA")},
        {"the fresh plant's block records",
         text("SELECT * FROM KELDA_PCP.BLOQUEIO_LOTE_ENTRADA WHERE ID_BLOQUEIO_LOTE_ENTRADA <= %1 "
              "ORDER BY ID_BLOQUEIO_LOTE_ENTRADA")
             .arg(freshRecords)},
        {"the fresh plant's history rows, in key order",
         text("SELECT ID_LOTE_ENTRADA, ID_SETOR_INDUSTRIA, ID_MOTIVO_BLOQUEIO, BLOQUEADO, DATA_OPERACAO, "
              "USUARIO, "
              "ID_BLOQUEIO_LOTE_ENTRADA, NUMERO_DOCUMENTO, OBSERVACAO_PARECER "
              "FROM KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA "
              "WHERE DATA_OPERACAO >= ? ORDER BY ID_HIST_BLOQUEIO_LOTE_ENTRADA")},
    };
    const QDateTime periodStart(QDate(2026, 10, 16), QTime(0, 0));
    for (const View& v : views) {
        const bool dated = v.sql.contains(QLatin1Char('?'));
        const platform::ResultSet a =
            fresh.sql(v.sql, dated ? std::vector<QVariant>{periodStart} : std::vector<QVariant>{});
        const platform::ResultSet b =
            plant->sql(v.sql, dated ? std::vector<QVariant>{periodStart} : std::vector<QVariant>{});
        ASSERT_EQ(a.rowCount(), b.rowCount()) << v.what;
        ASSERT_GT(a.rowCount(), 0) << v.what;
        for (int r = 0; r < a.rowCount(); ++r)
            for (int c = 0; c < a.columnCount(); ++c)
                ASSERT_EQ(celula(a.at(r, c)), celula(b.at(r, c)))
                    << v.what << ", row " << r << ", column " << c;
    }
    // Nothing of the fresh plant's history lies before the two months: the old rows are the aging's.
    EXPECT_EQ(
        fresh
            .scalar(text("SELECT COUNT(*) FROM KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA WHERE DATA_OPERACAO < ?"),
                    {periodStart})
            .toInt(),
        0);
}

// The labels search over every label of the plant lists each label once, with its latest history row and
// its flag.
TEST_P(AgedPlantTest, LabelsSearchShowsEachLabelWithItsLatestRow)
{
    session->execute(QStringLiteral("SELECT set_empresa(1) FROM DUAL"), {});
    std::map<qint64, QString> latest; // label -> its latest row's key and block flag
    for (const QString& l : lines(
             *plant,
             text("SELECT LE.ID_LOTE_ENTRADA, H.ID_HIST_BLOQUEIO_LOTE_ENTRADA, COALESCE(LE.BLOQUEADO, 0) "
                  "FROM KELDA_PCP.LOTE_ENTRADA LE "
                  "LEFT JOIN KELDA_PCP.HIST_BLOQUEIO_LOTE_ENTRADA H ON H.ID_HIST_BLOQUEIO_LOTE_ENTRADA = %1")
                 .arg(text(kUltimo))))
        latest[l.section(QLatin1Char('|'), 0, 0).toLongLong()] = l.section(QLatin1Char('|'), 1);

    platform::Query q(nullptr, AliasBanco);
    FiltroEtiquetas f; // every company, location, situation and label
    PreparaConsultaEtiquetas(q, f);
    q.open();
    const int id = q.fieldIndex(QStringLiteral("ID_LOTE_ENTRADA"));
    const int hist = q.fieldIndex(QStringLiteral("ID_HIST_BLOQUEIO_LOTE_ENTRADA"));
    const int flag = q.fieldIndex(QStringLiteral("SITUACAO_BLOQUEIO"));
    std::set<qint64> seen;
    int aged = 0;
    for (int r = 0; r < q.recordCount(); ++r) {
        const qint64 label = q.value(r, id).toLongLong();
        EXPECT_TRUE(seen.insert(label).second) << "label " << label << " listed twice";
        const auto it = latest.find(label);
        ASSERT_NE(it, latest.end()) << "label " << label;
        EXPECT_EQ(celula(q.value(r, hist)) + QLatin1Char('|') + celula(q.value(r, flag)), it->second)
            << "label " << label;
        if (!q.value(r, hist).isNull()) ++aged;
    }
    EXPECT_EQ(seen.size(), latest.size());
    EXPECT_GT(aged, 50);
}

INSTANTIATE_ON_BOTH_BACKENDS(AgedPlantTest);
