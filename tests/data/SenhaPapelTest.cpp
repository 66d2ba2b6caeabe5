// The role password: only the answer to a fresh challenge enables KELDA_USER, nothing sent to the server
// can be used again, and the password and its digest stay out of reach of operators and of the server's
// statement log.
#include <tests/support/TestPlant.h>

#include <plantdb/lib/Papel.h>
#include <plantdb/lib/Plant.h>
#include <platform/core/Exception.h>

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>

namespace {

// A PostgreSQL database of its own, dropped again however the test ends.
struct BancoProprio
{
    // Drops any leftover database of this name before creating it, so a run that stopped early
    // does not make CREATE fail.
    explicit BancoProprio(const QString& nome) : nome(nome)
    {
        auto admin = platform::Session::openPostgres(qEnvironmentVariable("QC_TEST_PG"));
        admin->executeScript(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(nome));
        admin->executeScript(QStringLiteral("CREATE DATABASE %1").arg(nome));
    }
    // The destructor swallows every error so cleanup never throws. WITH (FORCE) drops the database
    // even while sessions are still connected to it.
    ~BancoProprio()
    {
        try {
            auto admin = platform::Session::openPostgres(qEnvironmentVariable("QC_TEST_PG"));
            admin->executeScript(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(nome));
        } catch (...) {
        }
    }
    // The server's connection string with this database appended: for example, host=x becomes
    // host=x dbname=qc_log_papel_123.
    QString conexao() const { return qEnvironmentVariable("QC_TEST_PG") + QStringLiteral(" dbname=") + nome; }
    QString nome;
};

// A login of the server that is a member of KELDA_USER, as a DBA makes one for an operator.
struct LoginOperador
{
    // The process id in the name keeps two test processes on one server from using the same login.
    // The role can log in and is a member of kelda_user.
    LoginOperador() : nome(QStringLiteral("qc_operador_%1").arg(QCoreApplication::applicationPid()))
    {
        auto admin = platform::Session::openPostgres(qEnvironmentVariable("QC_TEST_PG"));
        admin->executeScript(QStringLiteral("DROP ROLE IF EXISTS %1").arg(nome));
        admin->executeScript(QStringLiteral("CREATE ROLE %1 LOGIN IN ROLE kelda_user").arg(nome));
    }
    ~LoginOperador()
    {
        try {
            auto admin = platform::Session::openPostgres(qEnvironmentVariable("QC_TEST_PG"));
            admin->executeScript(QStringLiteral("DROP ROLE IF EXISTS %1").arg(nome));
        } catch (...) {
        }
    }
    QString nome;
};

} // namespace

class SenhaPapelTest : public PlantTest
{
protected:
    // Placeholder for parameter n in the backend's syntax: ?1 on SQLite, $1 on PostgreSQL.
    QString p(int n) const
    {
        return (plant->backend() == Backend::SQLite ? QStringLiteral("?") : QStringLiteral("$")) +
               QString::number(n);
    }
    // Returns the first column of the first row as text, for statements that yield one value.
    static QString texto(platform::Session& s, const QString& sql)
    {
        return s.execute(sql, {}).at(0, 0).toString();
    }
    static QVariant papel(platform::Session& s)
    {
        // Null when no role is enabled on the session, and KELDA_USER once it is.
        return s.execute(QStringLiteral("SELECT papel_atual() FROM DUAL"), {}).at(0, 0);
    }
    // Sends an answer as it is; returns the refusal's text, empty when the role was enabled.
    QString responde(platform::Session& s, const QString& resposta)
    {
        try {
            // The answer is bound as a parameter. Only a DatabaseError is turned into its message;
            // other exceptions propagate to the test.
            s.execute(QStringLiteral("SELECT habilita_papel(%1) FROM DUAL").arg(p(1)), {resposta});
            return {};
        } catch (const platform::DatabaseError& e) {
            return e.message();
        }
    }
    // A fresh challenge of the session and the right answer to it.
    QString respostaCerta(platform::Session& s)
    {
        // The salt is asked for before the challenge, and the answer is computed on the client
        // from challenge, salt and the installation password.
        const QString sal = texto(s, QStringLiteral("SELECT sal_papel() FROM DUAL"));
        const QString desafio = texto(s, QStringLiteral("SELECT desafio_papel() FROM DUAL"));
        return plantdb::respostaPapel(desafio, sal, testRolePassword());
    }
};

TEST_P(SenhaPapelTest, OnlyTheInstallationPasswordEnablesTheRole)
{
    struct Caso
    {
        const char* nome;
        QString senha;
        QString mensagem; // empty: enabled
    };
    // The last character is replaced by A, or by B if it already is A, so this password always
    // differs from the right one in exactly one place.
    const Caso casos[] = {
        {"right", testRolePassword(), {}},
        {"wrong", plantdb::novaSenhaPapel(),
         QStringLiteral("Não foi possível habilitar o papel KELDA_USER: a senha do papel configurada na "
                        "instalação (role_password) não confere.")},
        {"one letter off", testRolePassword().chopped(1) + (testRolePassword().endsWith(u'A') ? u'B' : u'A'),
         QStringLiteral("Não foi possível habilitar o papel KELDA_USER: a senha do papel configurada na "
                        "instalação (role_password) não confere.")},
        {"missing", QString(),
         QStringLiteral(
             "Não foi possível habilitar o papel KELDA_USER: a senha do papel não está configurada "
             "na instalação (role_password).")},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        auto s = plant->connect();
        if (caso.mensagem.isEmpty()) {
            // Enabling the role on PostgreSQL also switches current_user to kelda_user.
            plantdb::habilitaPapel(*s, caso.senha);
            EXPECT_EQ(papel(*s).toString(), QStringLiteral("KELDA_USER"));
            if (plant->backend() == Backend::PostgreSQL) {
                EXPECT_EQ(texto(*s, QStringLiteral("SELECT current_user")), QStringLiteral("kelda_user"));
            }
            continue;
        }
        try {
            plantdb::habilitaPapel(*s, caso.senha);
            ADD_FAILURE() << "enabled";
        } catch (const platform::Exception& e) {
            EXPECT_EQ(e.message(), caso.mensagem);
        }
        // A refused enable leaves no role, and on PostgreSQL the session stays the connecting user
        // postgres.
        EXPECT_TRUE(papel(*s).isNull());
        if (plant->backend() == Backend::PostgreSQL) {
            EXPECT_EQ(texto(*s, QStringLiteral("SELECT current_user")), QStringLiteral("postgres"));
        }
    }
}

TEST_P(SenhaPapelTest, AnAnswerIsGoodForItsOwnChallengeOnce)
{
    auto a = plant->connect();
    auto b = plant->connect();
    const QString gasta = respostaCerta(*a);
    ASSERT_EQ(responde(*a, gasta), QString());

    // Replayed on the session that used it, and on another session with or without a challenge of its own.
    EXPECT_TRUE(responde(*a, gasta).contains(QStringLiteral("vencido ou já usado")));
    EXPECT_TRUE(responde(*b, gasta).contains(QStringLiteral("vencido ou já usado")));
    // Once b has a challenge of its own, the spent answer is checked against it and refused as
    // invalid rather than as expired.
    texto(*b, QStringLiteral("SELECT desafio_papel() FROM DUAL"));
    EXPECT_TRUE(responde(*b, gasta).contains(QStringLiteral("Senha do papel KELDA_USER inválida")));
    EXPECT_TRUE(papel(*b).isNull());

    // The answer to another session's challenge, and to a challenge since replaced, are refused; a
    // refusal does not spend the challenge.
    auto c = plant->connect();
    // deOutra answers a new challenge of a, which c's own challenge must not accept.
    const QString deOutra = respostaCerta(*a);
    texto(*c, QStringLiteral("SELECT desafio_papel() FROM DUAL"));
    EXPECT_TRUE(responde(*c, deOutra).contains(QStringLiteral("inválida")));
    // Each respostaCerta call asks for a new challenge, so substituida answers the one that the
    // request for atual replaced.
    const QString substituida = respostaCerta(*c);
    const QString atual = respostaCerta(*c);
    EXPECT_TRUE(responde(*c, substituida).contains(QStringLiteral("inválida")));
    EXPECT_TRUE(responde(*c, QString()).contains(QStringLiteral("inválida")));
    EXPECT_TRUE(papel(*c).isNull());
    EXPECT_EQ(responde(*c, atual), QString());
    EXPECT_EQ(papel(*c).toString(), QStringLiteral("KELDA_USER"));
}

TEST_P(SenhaPapelTest, ChallengesAreFreshAndNeverTheSalt)
{
    auto s = plant->connect();
    const QString sal = texto(*s, QStringLiteral("SELECT sal_papel() FROM DUAL"));
    const QString d1 = texto(*s, QStringLiteral("SELECT desafio_papel() FROM DUAL"));
    const QString d2 = texto(*s, QStringLiteral("SELECT desafio_papel() FROM DUAL"));
    // A challenge is 64 lowercase hex digits, and two requests in a row give different ones.
    static const QRegularExpression hex64(QStringLiteral("^[0-9a-f]{64}$"));
    EXPECT_TRUE(hex64.match(d1).hasMatch()) << d1.toStdString();
    EXPECT_NE(d1, d2);
    EXPECT_FALSE(sal.isEmpty());
    EXPECT_NE(d1, sal);
}

INSTANTIATE_ON_BOTH_BACKENDS(SenhaPapelTest);

class SenhaPapelPostgresTest : public PlantTest
{
};

TEST_P(SenhaPapelPostgresTest, AChallengeOlderThanTwoMinutesIsRefused)
{
    auto s = plant->connect();
    const QString sal = s->execute(QStringLiteral("SELECT sal_papel()"), {}).at(0, 0).toString();
    const QString desafio = s->execute(QStringLiteral("SELECT desafio_papel()"), {}).at(0, 0).toString();
    // Back-dates every stored challenge by 121 seconds, one past two minutes. This goes through
    // the plant, not the session under test.
    plant->sql(QStringLiteral("UPDATE kelda.papel_sessao SET criado = criado - INTERVAL '121 seconds'"));
    try {
        s->execute(QStringLiteral("SELECT habilita_papel($1)"),
                   {plantdb::respostaPapel(desafio, sal, testRolePassword())});
        ADD_FAILURE() << "enabled";
    } catch (const platform::DatabaseError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("vencido ou já usado"))) << e.message().toStdString();
    }
    // Another session's new challenge clears out the stale one.
    auto outra = plant->connect();
    // Afterwards only one row is left: outra's challenge, with that of s gone.
    outra->execute(QStringLiteral("SELECT desafio_papel()"), {});
    EXPECT_EQ(plant->scalar(QStringLiteral("SELECT COUNT(*) FROM kelda.papel_sessao")).toInt(), 1);
}

TEST_P(SenhaPapelPostgresTest, AnOperatorReadsNeitherTheDigestNorTheChallenges)
{
    const LoginOperador login;
    auto operador =
        platform::Session::openPostgres(plant->serverName() + QStringLiteral(" user=") + login.nome);
    // session_user shows the statements below run as the operator login, not as the plant's own
    // user.
    ASSERT_EQ(operador->execute(QStringLiteral("SELECT session_user"), {}).at(0, 0).toString(), login.nome);
    // The digest is read through the plant so the end of the test can show it is unchanged.
    const QString resumo = plant->scalar(QStringLiteral("SELECT resumo FROM kelda.papel")).toString();
    ASSERT_FALSE(resumo.isEmpty());

    const char* proibidos[] = {
        "SELECT resumo FROM kelda.papel",
        "SELECT desafio FROM kelda.papel_sessao",
        "UPDATE kelda.papel SET resumo = 'x'",
        "INSERT INTO kelda.papel_sessao (sessao, desafio) VALUES (sessao(), 'x')",
        "DELETE FROM kelda.papel_sessao",
        "TRUNCATE kelda.papel",
    };
    // Before and after the role is enabled: the role has no right on them either.
    for (const bool comPapel : {false, true}) {
        if (comPapel) plantdb::habilitaPapel(*operador, testRolePassword());
        EXPECT_EQ(operador->execute(QStringLiteral("SELECT papel_atual()"), {}).at(0, 0).isNull(), !comPapel);
        for (const char* sql : proibidos) {
            SCOPED_TRACE(std::string(sql) + (comPapel ? " as kelda_user" : " as the login"));
            try {
                operador->execute(QString::fromLatin1(sql), {});
                ADD_FAILURE() << "allowed";
            } catch (const platform::DatabaseError& e) {
                // 42501 is PostgreSQL's insufficient-privilege code. Each statement must fail with
                // it both as the bare login and after the role is enabled.
                EXPECT_EQ(e.code(), QStringLiteral("42501")) << e.message().toStdString();
            }
        }
    }
    EXPECT_EQ(plant->scalar(QStringLiteral("SELECT resumo FROM kelda.papel")).toString(), resumo);
}

TEST_P(SenhaPapelPostgresTest, StatementLogShowsNeitherThePasswordNorTheDigest)
{
    const QString log = qEnvironmentVariable("QC_TEST_PG_LOG");
    // Needs the path of the server's log file, so the test is skipped without it.
    if (log.isEmpty()) GTEST_SKIP() << "QC_TEST_PG_LOG not set: run the tests through scripts/test";
    const BancoProprio banco(QStringLiteral("qc_log_papel_%1").arg(QCoreApplication::applicationPid()));
    {
        auto admin = platform::Session::openPostgres(qEnvironmentVariable("QC_TEST_PG"));
        // Setting log_statement to all on the new database makes the server log every statement of
        // sessions opened on it afterwards.
        admin->executeScript(QStringLiteral("ALTER DATABASE %1 SET log_statement = 'all'").arg(banco.nome));
    }
    const QString senha = plantdb::novaSenhaPapel();
    QString resumo;
    {
        // The plant gets a fresh password, and the block ends the creator's session before any
        // other session connects.
        auto criador = plantdb::createPostgresPlant(banco.conexao(), senha);
        ASSERT_EQ(criador->execute(QStringLiteral("SHOW log_statement"), {}).at(0, 0).toString(),
                  QStringLiteral("all"));
        resumo = criador->execute(QStringLiteral("SELECT resumo FROM kelda.papel"), {}).at(0, 0).toString();
    }
    {
        auto s = platform::Session::openPostgres(banco.conexao());
        // A wrong password is tried first, so the log holds a refused exchange as well as the
        // accepted one.
        EXPECT_THROW(plantdb::habilitaPapel(*s, plantdb::novaSenhaPapel()), platform::Exception);
        plantdb::habilitaPapel(*s, senha);
        EXPECT_EQ(s->execute(QStringLiteral("SELECT papel_atual()"), {}).at(0, 0).toString(),
                  QStringLiteral("KELDA_USER"));
    }
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << log.toStdString();
    const QString texto = QString::fromUtf8(f.readAll());
    // The log was on: the challenge and the answer are in it. The plant was made by a superuser, whose
    // creation is not logged at all (the digest is written in it).
    EXPECT_FALSE(texto.contains(QStringLiteral("CREATE TABLE kelda.papel_sessao")));
    EXPECT_TRUE(texto.contains(QStringLiteral("SELECT desafio_papel()")));
    EXPECT_TRUE(texto.contains(QStringLiteral("habilita_papel")));
    EXPECT_FALSE(texto.contains(senha));
    // The digest is searched in either letter case, over the whole log text.
    EXPECT_FALSE(texto.contains(resumo, Qt::CaseInsensitive));
}

// Instantiated on PostgreSQL only, since these tests use its roles, privileges, intervals and
// statement log.
INSTANTIATE_TEST_SUITE_P(Backends, SenhaPapelPostgresTest, ::testing::Values(Backend::PostgreSQL),
                         backendName);
