#include <data/AliasBanco.h>
#include <platform/db/Query.h>
#include <platform/db/SqlText.h>

#include <gtest/gtest.h>

using platform::parseSql;

struct ParseCase
{
    const char* text;
    const char* names; // comma-separated
    const char* sqlite;
};

class SqlTextTest : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(SqlTextTest, DeclaresParametersAndSendsEngineText)
{
    const ParseCase& c = GetParam();
    const platform::ParsedSql p = parseSql(QString::fromUtf8(c.text));
    const QString names = QString::fromUtf8(c.names);
    EXPECT_EQ(p.names, names.isEmpty() ? QStringList() : names.split(QLatin1Char(',')));
    EXPECT_EQ(p.sqliteText, QString::fromUtf8(c.sqlite));
    QString pg = p.sqliteText;
    for (int i = int(p.names.size()); i >= 1; --i)
        pg.replace(QStringLiteral("?%1").arg(i), QStringLiteral("$%1").arg(i));
    EXPECT_EQ(p.postgresText, pg);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SqlTextTest,
    ::testing::Values(ParseCase{"select 1", "", "select 1"},
                      ParseCase{"a = :A and b = :B", "A,B", "a = ?1 and b = ?2"},
                      // One name, several places: one parameter, names compared without regard to case.
                      ParseCase{"x = :CODIGO or y = :codigo", "CODIGO", "x = ?1 or y = ?1"},
                      // "::" is a literal colon and declares nothing.
                      ParseCase{"/*P_X(R) a = ::X P_X(R)*/", "", "/*P_X(R) a = :X P_X(R)*/"},
                      // Colons inside quoted literals and identifiers stay as they are.
                      ParseCase{"to_char(d, 'HH24:MI') = :H and \"a:b\" = 1", "H",
                                "to_char(d, 'HH24:MI') = ?1 and \"a:b\" = 1"},
                      ParseCase{"'it''s :not' || :yes", "yes", "'it''s :not' || ?1"},
                      // Comments are not recognised: a parameter inside one is still declared.
                      ParseCase{"/* :C */ select :D", "C,D", "/* ?1 */ select ?2"},
                      // Names made of digits, and a lone colon.
                      ParseCase{"k = :1 and t = 'a' || ': '", "1", "k = ?1 and t = 'a' || ': '"},
                      // Prefix names are different parameters.
                      ParseCase{":P_SIF :P_SIF_ORIGEM", "P_SIF,P_SIF_ORIGEM", "?1 ?2"}));

TEST(QueryText, ReplacingTheTextKeepsValuesOfNamesThatStillExist)
{
    platform::Query q(nullptr, AliasBanco);
    q.setSql({QStringLiteral("select :A, :B")});
    q.paramByName(QStringLiteral("A")).setInteger(7);
    q.paramByName(QStringLiteral("B")).setText(QStringLiteral("x"));
    q.setSql({QStringLiteral("select :b, :C")});
    ASSERT_EQ(q.paramNames(), (QStringList{QStringLiteral("b"), QStringLiteral("C")}));
    EXPECT_EQ(q.paramByName(QStringLiteral("B")).value(), QVariant(QStringLiteral("x")));
    EXPECT_EQ(q.paramByName(QStringLiteral("C")).kind(), platform::Param::Kind::Unbound);
    EXPECT_EQ(q.findParam(QStringLiteral("A")), nullptr);
    EXPECT_EQ(q.text(), QStringLiteral("select :b, :C\r\n"));
}
