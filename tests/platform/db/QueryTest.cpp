#include <data/AliasBanco.h>
#include <tests/support/TestPlant.h>

#include <platform/core/Exception.h>
#include <platform/db/Database.h>
#include <platform/db/Query.h>

#include <QProcess>
#include <QTemporaryDir>
#include <clocale>

using platform::Database;
using platform::Query;

using QueryTest = DataBaseTest;

TEST_P(QueryTest, BindsEveryKindAndReadsTypedFields)
{
    Query q(nullptr, QStringLiteral("data_base")); // aliases match without regard to case
    q.setSql({QStringLiteral(
                  "SELECT CAST(:I AS INTEGER) I, CAST(:F AS NUMERIC(10,3)) F, CAST(:T AS VARCHAR(20)) T,"),
              QStringLiteral("       soma_dias(:D, 0) D, CAST(:N AS INTEGER) N, :I + 1 J FROM DUAL")});
    q.paramByName(QStringLiteral("I")).setInteger(41);
    q.paramByName(QStringLiteral("F")).setFloat(2.5);
    q.paramByName(QStringLiteral("T")).setText(QStringLiteral("Ação ' -- ;"));
    q.paramByName(QStringLiteral("D")).setDateTime(QDateTime(QDate(2026, 12, 15), QTime(8, 30, 5)));
    q.paramByName(QStringLiteral("N")).setNull();
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.asInteger(QStringLiteral("i")), 41);
    EXPECT_DOUBLE_EQ(q.asFloat(QStringLiteral("F")), 2.5);
    EXPECT_EQ(q.asString(QStringLiteral("T")), QStringLiteral("Ação ' -- ;"));
    EXPECT_EQ(q.asDateTime(QStringLiteral("D")), QDateTime(QDate(2026, 12, 15), QTime(8, 30, 5)));
    EXPECT_EQ(q.fieldType(q.fieldIndex(QStringLiteral("D"))), platform::FieldType::DateTime);
    EXPECT_TRUE(q.isNull(QStringLiteral("N")));
    EXPECT_EQ(q.asInteger(QStringLiteral("J")), 42);
}

TEST_P(QueryTest, UnboundParameterIsRefusedBeforeAnythingRuns)
{
    Query q(nullptr, AliasBanco);
    q.setSql({QStringLiteral("SELECT :X FROM DUAL")});
    try {
        q.open();
        FAIL() << "opened";
    } catch (const platform::Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Parâmetro 'X' sem valor."));
    }
    EXPECT_FALSE(q.active());
}

TEST_P(QueryTest, EventsAndNavigationFollowTheRows)
{
    plant->sql(QStringLiteral(
        "INSERT INTO KELDA.PARAMETRO_PLANTA (NOME, VALOR) VALUES ('A', '1'), ('B', '2'), ('C', '3')"));
    Query q(nullptr, AliasBanco);
    QStringList events;
    q.beforeOpen = [&](Query&) { events << QStringLiteral("beforeOpen"); };
    q.afterOpen = [&](Query&) { events << QStringLiteral("afterOpen"); };
    q.afterScroll = [&](Query& self) {
        events << QStringLiteral("scroll:") + self.asString(QStringLiteral("NOME"));
    };
    q.afterClose = [&](Query&) { events << QStringLiteral("afterClose"); };
    q.setSql({QStringLiteral(
        "SELECT NOME FROM KELDA.PARAMETRO_PLANTA WHERE NOME IN ('A','B','C') ORDER BY NOME")});
    q.open();
    q.next();
    q.next();
    q.next(); // past the end: no scroll
    EXPECT_TRUE(q.eof());
    q.disableControls();
    q.first();
    q.enableControls();
    q.close();
    EXPECT_EQ(events,
              (QStringList{QStringLiteral("beforeOpen"), QStringLiteral("afterOpen"),
                           QStringLiteral("scroll:A"), QStringLiteral("scroll:B"), QStringLiteral("scroll:C"),
                           QStringLiteral("scroll:A"), QStringLiteral("afterClose")}));

    // A before-open handler that raises cancels the open.
    q.beforeOpen = [](Query&) { throw platform::Exception(QStringLiteral("não")); };
    EXPECT_THROW(q.open(), platform::Exception);
    EXPECT_FALSE(q.active());
}

TEST_P(QueryTest, InMemoryEditsAreNeverWritten)
{
    plant->sql(QStringLiteral("INSERT INTO KELDA.PARAMETRO_PLANTA (NOME, VALOR) VALUES ('A', '1')"));
    Query q(nullptr, AliasBanco);
    q.setSql(
        {QStringLiteral("SELECT 0 SELECIONADO, NOME, VALOR FROM KELDA.PARAMETRO_PLANTA WHERE NOME = 'A'")});
    q.open();
    q.setValue(0, q.fieldIndex(QStringLiteral("VALOR")), QStringLiteral("mudou"));
    q.setValue(0, 0, 1);
    EXPECT_EQ(q.asString(QStringLiteral("VALOR")), QStringLiteral("mudou"));
    EXPECT_EQ(
        plant->scalar(QStringLiteral("SELECT VALOR FROM KELDA.PARAMETRO_PLANTA WHERE NOME = 'A'")).toString(),
        QStringLiteral("1"));
}

TEST_P(QueryTest, TransactionRollsBackWhenNotCommitted)
{
    {
        platform::Transaction t(*db);
        Query q(nullptr, AliasBanco);
        q.setSql({QStringLiteral("INSERT INTO KELDA.PARAMETRO_PLANTA (NOME, VALOR) VALUES (:N, 'x')")});
        q.paramByName(QStringLiteral("N")).setText(QStringLiteral("T1"));
        EXPECT_EQ(q.execSQL(), 1);
        // leaves scope without commit
    }
    EXPECT_FALSE(db->inTransaction());
    EXPECT_EQ(plant->scalar(QStringLiteral("SELECT COUNT(*) FROM KELDA.PARAMETRO_PLANTA WHERE NOME = 'T1'"))
                  .toInt(),
              0);
}

TEST_P(QueryTest, EngineErrorsCarryTheirCode)
{
    Query q(nullptr, AliasBanco);
    q.setSql({QStringLiteral("INSERT INTO KELDA.PARAMETRO_PLANTA (NOME, VALOR) VALUES (NULL, 'x')")});
    try {
        q.execSQL();
        FAIL();
    } catch (const platform::DatabaseError& e) {
        EXPECT_TRUE(e.code() == QStringLiteral("23502") ||
                    e.code() == QStringLiteral("SQLITE_CONSTRAINT_NOTNULL"))
            << e.code().toStdString();
        EXPECT_TRUE(e.message().startsWith(e.code() + QStringLiteral(": ")));
    }
}

// A Qt application takes the process's C locale from the environment: on a workstation whose decimal
// separator is a comma, numbers the server sends ("12.5") must still read as they were written.
TEST_P(QueryTest, NumbersReadTheSameUnderACommaLocale)
{
    QTemporaryDir locales;
    ASSERT_EQ(QProcess::execute(QStringLiteral("localedef"),
                                {QStringLiteral("-i"), QStringLiteral("pt_BR"), QStringLiteral("-f"),
                                 QStringLiteral("UTF-8"), locales.filePath(QStringLiteral("pt_BR.UTF-8"))}),
              0)
        << "localedef (Debian package locales) makes the workstation's locale";
    qputenv("LOCPATH", QFile::encodeName(locales.path()));
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    ASSERT_NE(std::setlocale(LC_NUMERIC, "pt_BR.UTF-8"), nullptr);
    struct Volta
    {
        std::string locale;
        ~Volta()
        {
            std::setlocale(LC_NUMERIC, locale.c_str());
            qunsetenv("LOCPATH");
        }
    } volta{before};
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");

    Query q(nullptr, AliasBanco);
    q.setSql({QStringLiteral("SELECT CAST(12.5 AS NUMERIC(10,3)) N, CAST(:F AS DOUBLE PRECISION) F,"),
              QStringLiteral("       CAST(-6217.657 AS DOUBLE PRECISION) W FROM DUAL")});
    q.paramByName(QStringLiteral("F")).setFloat(0.125);
    q.open();
    EXPECT_DOUBLE_EQ(q.asFloat(QStringLiteral("N")), 12.5);
    EXPECT_DOUBLE_EQ(q.asFloat(QStringLiteral("F")), 0.125);
    EXPECT_DOUBLE_EQ(q.asFloat(QStringLiteral("W")), -6217.657);
}

INSTANTIATE_ON_BOTH_BACKENDS(QueryTest);
