/*
 * Checks the data module's helper routines against a plant on each backend. These are the
 * company-name and generic description lookups, the current company and server clock, and the
 * per-session key lists filled one value at a time or in bulk. Each test works through AliasBanco
 * queries on the fixture's session and seeds rows directly through the plant. The key-list tests
 * read KELDA.CLAUSULA_IN back to see what each call stored, and that refused kinds throw before
 * anything is sent.
 */
#include <data/AliasBanco.h>
#include <tests/support/TestPlant.h>

#include <data/U_Rotinas.h>
#include <platform/core/Exception.h>
#include <platform/db/Query.h>

using RotinasTest = DataBaseTest;

namespace {
// Writes the company row straight through the plant, with code and name bound as parameters rather
// than spliced into the statement.
void addCompany(TestPlant& plant, int code, const QString& name)
{
    plant.sql(QStringLiteral("INSERT INTO KELDA_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (?, ?)"),
              {code, name});
}
} // namespace

TEST_P(RotinasTest, NomeEmpresa)
{
    addCompany(*plant, 3, QStringLiteral("Frigorífico São João ltda"));
    // Not greater than 0: no query at all (a closed session would fail otherwise).
    db->close();
    // Zero and negative codes both give the all-companies label, which is why these two calls work
    // with the module's connection closed.
    EXPECT_EQ(NomeEmpresa(0), QStringLiteral("<Todas>"));
    EXPECT_EQ(NomeEmpresa(-2), QStringLiteral("<Todas>"));
    // Reattaches the module's connection to the test session so the remaining lookups can query.
    // An unknown code then gives an empty string, not an error.
    db->adopt(session.get());
    EXPECT_EQ(NomeEmpresa(99), QString());
    // Only a to z become capitals.
    EXPECT_EQ(NomeEmpresa(3), QStringLiteral("FRIGORíFICO SãO JOãO LTDA"));
}

TEST_P(RotinasTest, BuscaDescricao)
{
    addCompany(*plant, 3, QStringLiteral("Alfa"));
    addCompany(*plant, 4, QStringLiteral("Beta"));
    const QString t = QStringLiteral("KELDA_FIS.EMPRESA");
    EXPECT_EQ(
        BuscaDescricao(t, QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("CODIGO_EMPRESA"), 4.0, QString())
            .toString(),
        QStringLiteral("Beta"));
    EXPECT_TRUE(
        BuscaDescricao(t, QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("CODIGO_EMPRESA"), 5, QString())
            .isNull());
    // The extra condition narrows the lookup: key 4 restricted to code 3 finds no row, so the
    // result is null.
    EXPECT_TRUE(BuscaDescricao(t, QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("CODIGO_EMPRESA"), 4,
                               QStringLiteral("CODIGO_EMPRESA = 3"))
                    .isNull());
    // The key value is compared as data, so a quoted OR clause matches no company name and the
    // count is 0 rather than every row.
    EXPECT_EQ(BuscaDescricao(t, QStringLiteral("count(1) qtde"), QStringLiteral("RAZAO_SOCIAL"),
                             QStringLiteral("x' OR '1'='1"), QString())
                  .toInt(),
              0);
}

TEST_P(RotinasTest, EmpresaAtualAndServerClock)
{
    // The plant parameter shifts the server clock by -7200 seconds. The local clock must therefore
    // be 7200 seconds ahead of DataHoraServidor, within two, with milliseconds dropped.
    plant->sql(QStringLiteral(
        "INSERT INTO KELDA.PARAMETRO_PLANTA (NOME, VALOR) VALUES ('DESLOCAMENTO_RELOGIO', '-7200')"));
    // An ownerless query on the module's alias sets the session's company to 7 (passed as a
    // float), which EmpresaAtual must then read back as the integer 7.
    platform::Query q(nullptr, AliasBanco);
    q.setSql({QStringLiteral("SELECT set_empresa(:e) FROM DUAL")});
    q.paramByName(QStringLiteral("e")).setFloat(7);
    q.execSQL();
    EXPECT_EQ(EmpresaAtual(), 7);
    const QDateTime server = DataHoraServidor();
    const qint64 diff = server.secsTo(QDateTime::currentDateTime());
    EXPECT_NEAR(double(diff), 7200.0, 2.0);
    EXPECT_EQ(server.time().msec(), 0);
}

TEST_P(RotinasTest, KeyListsTakeValuesByKind)
{
    // Clearing key 1 first makes the six inserts below the only rows under it. The single row
    // under key 2 must survive the later clearing of key 1.
    LimpaClausulaIn(1);
    InsereClausulaIn(1, QVariant(int(42)));
    InsereClausulaIn(1, QVariant(double(7)));
    InsereClausulaIn(1, QVariant(short(3)));
    // A datetime is stored in DATA with NUMERO left null, even at midnight, so a date is never
    // taken for a number.
    InsereClausulaIn(1, QVariant(QDateTime(QDate(2026, 3, 9), QTime(0, 0))));
    InsereClausulaIn(1, QVariant(QDateTime(QDate(2026, 3, 9), QTime(14, 5, 6))));
    // The quote and comment marker must come back verbatim from CARACTER.
    InsereClausulaIn(1, QVariant(QStringLiteral("O'Brien; --")));
    InsereClausulaIn(2, QVariant(int(99)));
    platform::Query q(nullptr, AliasBanco);
    q.setSql(
        {QStringLiteral("SELECT NUMERO, DATA, CARACTER FROM KELDA.CLAUSULA_IN WHERE CHAVE = 1 ORDER BY ID")});
    q.open();
    ASSERT_EQ(q.recordCount(), 6);
    EXPECT_EQ(q.asInteger(QStringLiteral("NUMERO")), 42);
    q.next();
    EXPECT_EQ(q.asInteger(QStringLiteral("NUMERO")), 7);
    q.next();
    EXPECT_EQ(q.asInteger(QStringLiteral("NUMERO")), 3);
    q.next();
    EXPECT_EQ(q.asDateTime(QStringLiteral("DATA")), QDateTime(QDate(2026, 3, 9), QTime(0, 0)));
    EXPECT_TRUE(q.isNull(QStringLiteral("NUMERO")));
    q.next();
    EXPECT_EQ(q.asDateTime(QStringLiteral("DATA")), QDateTime(QDate(2026, 3, 9), QTime(14, 5, 6)));
    q.next();
    EXPECT_EQ(q.asString(QStringLiteral("CARACTER")), QStringLiteral("O'Brien; --"));
    q.close();

    LimpaClausulaIn(1);
    q.open();
    EXPECT_EQ(q.recordCount(), 0);
    EXPECT_EQ(plant->scalar(QStringLiteral("SELECT COUNT(*) FROM KELDA.CLAUSULA_IN_SESSAO WHERE CHAVE = 2"))
                  .toInt(),
              1);
}

TEST_P(RotinasTest, KeyListFilledInBulkHoldsTheRowsOfOneByOne)
{
    // Runs of several kinds, longer than one statement's rows, in an order that is not sorted.
    QList<QVariant> valores;
    // Each value is (i*7919) % 100003, so the run is not sorted, and every fiftieth gets 0.25
    // added. For example, i=0 gives 0.25, i=1 gives 7919 and i=50 gives 95941.25.
    for (int i = 0; i < 1203; ++i)
        valores << QVariant(double((i * 7919) % 100003) + (i % 50 == 0 ? 0.25 : 0.0));
    // Three values of other kinds go in at positions 600 to 602, mid-run, making 1206 values in
    // all.
    valores.insert(600, QVariant(QDateTime(QDate(2026, 3, 9), QTime(14, 5, 6))));
    valores.insert(601, QVariant(QStringLiteral("O'Brien; -- /*")));
    valores.insert(602, QVariant(int(-4)));
    LimpaClausulaIn(1);
    LimpaClausulaIn(2);
    for (const QVariant& v : valores)
        InsereClausulaIn(1, v);
    // Key 2 gets the same list in one bulk call, and its rows must equal key 1's rows, which were
    // filled one value at a time, in order and kind.
    InsereClausulaIn(2, valores);
    // Read on the module's own session: key lists are per session.
    auto linhas = [&](int chave) {
        platform::Query q(nullptr, AliasBanco);
        q.setSql({QStringLiteral(
                      "SELECT NUMERO, DATA, CARACTER FROM KELDA.CLAUSULA_IN WHERE CHAVE = %1 ORDER BY ID")
                      .arg(chave)});
        q.open();
        QList<QVariantList> out;
        // Rows are read as raw values so that kinds and nulls are compared, not just their text.
        for (int r = 0; r < q.recordCount(); ++r)
            out << QVariantList{q.value(r, 0), q.value(r, 1), q.value(r, 2)};
        return out;
    };
    const QList<QVariantList> um = linhas(1), todos = linhas(2);
    ASSERT_EQ(um.size(), valores.size());
    EXPECT_EQ(todos, um);

    // A value of a refused kind stops the whole batch before anything is sent.
    LimpaClausulaIn(2);
    // The bool is a refused kind, so the bulk call throws, and key 2 stays empty even for the 1.0
    // listed before it.
    EXPECT_THROW(InsereClausulaIn(2, QList<QVariant>{QVariant(1.0), QVariant(true)}), platform::Exception);
    EXPECT_TRUE(linhas(2).isEmpty());
}

TEST_P(RotinasTest, KeyListRefusesOtherKindsBeforeSendingAnything)
{
    db->close(); // nothing may reach the database
    // Null, bool, 64-bit, unsigned int and the unsigned-short and signed-char kinds are each
    // refused with the same message.
    for (const QVariant& v :
         {QVariant(), QVariant(true), QVariant(qlonglong(5)), QVariant(uint(5)),
          QVariant(QMetaType(QMetaType::UShort), nullptr), QVariant(QMetaType(QMetaType::SChar), nullptr)}) {
        try {
            InsereClausulaIn(1, v);
            ADD_FAILURE() << v.typeName();
        } catch (const platform::Exception& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Tipo de dado inválido!"));
        }
    }
}

INSTANTIATE_ON_BOTH_BACKENDS(RotinasTest);
