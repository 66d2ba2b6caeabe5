/*
 * Tests how the data module starts its database session on both backends: it either adopts a host
 * session, taking and consuming the host's hand-over rows, or opens its own connection with role,
 * language and company prepared. SetUp puts the role password in the environment and opens the
 * host session before it creates the module. TearDown destroys them in the reverse order. The
 * helpers write hand-over rows, count a session's rows per table and build an ended session, so
 * the cleanup of ended sessions can be checked. The last test, outside the fixture, checks which
 * section of a grid translation file is loaded.
 */
#include <data/AliasBanco.h>
#include <tests/support/TestPlant.h>

#include <data/U_Datamodule_Library.h>
#include <data/U_Rotinas.h>
#include <platform/core/Exception.h>
#include <platform/db/Passwords.h>
#include <platform/db/Query.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

namespace {

// The tables whose rows belong to one session.
const QStringList sessionTables{QStringLiteral("KELDA.CLAUSULA_IN_SESSAO"),
                                QStringLiteral("KELDA.KELDA_SESSION_DADOS"),
                                QStringLiteral("KELDA_FIS.INCONSISTENCIA_PENDENTE"),
                                QStringLiteral("KELDA_FIS.INCONSISTENCIA_CONTABILIZACAO_SESSAO")};

// A row in each of them, written by the session as the module and the host write them.
void leaveRows(platform::Session& s)
{
    // The inserts go through kelda.clausula_in and kelda.kelda_session, not the per-session tables
    // by name; endedSession then asserts one row under the session's id in each table of
    // sessionTables, so the plant files these writes there.
    s.execute(QStringLiteral("INSERT INTO kelda.clausula_in (chave, numero) VALUES (1, 10)"), {});
    s.execute(
        QStringLiteral("INSERT INTO kelda.kelda_session (name, c_value, n_value) VALUES ('*BDE*LANGUAGE', "
                       "'2', 1)"),
        {});
    // Recording an inconsistency and then committing it are the writes left to fill the two
    // KELDA_FIS tables of sessionTables.
    s.execute(QStringLiteral("SELECT registra_inconsistencia(1, 'C', 'E', 'D', 'X') FROM DUAL"), {});
    s.execute(QStringLiteral("SELECT grava_inconsistencia() FROM DUAL"), {});
}

QString sessionId(platform::Session& s)
{
    // The id of the session on this connection, from the first row and column.
    return s.execute(QStringLiteral("SELECT sessao() FROM DUAL"), {}).at(0, 0).toString();
}

} // namespace

class SessaoTest : public PlantTest
{
protected:
    // Without a plant nothing else is prepared. The password goes into the environment before any
    // connection is made, since the module's own connection reads it from there; the
    // wrong-password test overwrites it.
    void SetUp() override
    {
        PlantTest::SetUp();
        if (!plant) return;
        qputenv("QC_ROLE_PASSWORD", testRolePassword().toUtf8());
        host = plant->connect();
        dm = std::make_unique<TDataModule_Library>();
    }
    void TearDown() override
    {
        // The module goes first: after adoption its handle is host.get(), so destroying the host
        // before it would leave the module holding a deleted session.
        dm.reset();
        host.reset();
        qunsetenv("QC_ROLE_PASSWORD");
        PlantTest::TearDown();
    }
    // Hand-over rows, written on the host's session as the host does.
    void handOver(const QString& name, const QString& value, int order)
    {
        // SQLite numbers its placeholders ?1..?3 and PostgreSQL $1..$3, so the text follows the
        // host's kind.
        const QString sql =
            host->kind() == platform::Session::Kind::SQLite
                ? QStringLiteral(
                      "INSERT INTO kelda.kelda_session (name, c_value, n_value) VALUES (?1, ?2, ?3)")
                : QStringLiteral(
                      "INSERT INTO kelda.kelda_session (name, c_value, n_value) VALUES ($1, $2, $3)");
        host->execute(sql, {name, value, order});
    }
    // The rows of session `id` in `table`.
    qint64 rowsOf(const QString& table, const QString& id)
    {
        // A table name cannot be bound, so it is formatted into the text; only the id is a
        // parameter.
        return plant->scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE SESSAO = ?").arg(table), {id})
            .toLongLong();
    }
    // A session that wrote a row in every per-session table and has ended; returns its id. On PostgreSQL
    // a connection that closes (and whose backend the server no longer lists); on SQLite the rows of a
    // connection of this process given the id a process of this machine had that has ended: this pid
    // with another start.
    QString endedSession()
    {
        // The rows are written before the id is read, so every per-session table holds exactly one
        // row under that id.
        auto gone = plant->connect();
        leaveRows(*gone);
        const QString id = sessionId(*gone);
        // On SQLite the connection cannot be made to end here. Its rows are moved instead to an id
        // with the third of its four colon-separated parts set to "1", e.g. "a:b:c:d" becomes
        // "a:b:1:d".
        if (GetParam() == Backend::SQLite) {
            const QStringList parts = id.split(QLatin1Char(':'));
            EXPECT_EQ(parts.size(), 4) << id.toStdString();
            const QString ended =
                QStringList{parts.value(0), parts.value(1), QStringLiteral("1"), parts.value(3)}.join(
                    QLatin1Char(':'));
            for (const QString& t : sessionTables)
                plant->sql(QStringLiteral("UPDATE %1 SET SESSAO = ? WHERE SESSAO = ?").arg(t), {ended, id});
            return ended;
        }
        // The pid must be read while the connection is still open; reset then closes it.
        const qint64 pid = gone->execute(QStringLiteral("SELECT pg_backend_pid()"), {}).at(0, 0).toLongLong();
        gone.reset();
        // The backend ends a moment after the connection closes.
        QDeadlineTimer deadline(10000);
        // Polls every 20 ms for up to 10 s. If the deadline passes, the id is returned anyway and
        // the assertions that follow decide.
        while (plant->scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = ?"), {pid})
                       .toLongLong() > 0 &&
               !deadline.hasExpired())
            QThread::msleep(20);
        return id;
    }
    // Starts the module's session: adopting the host's, or opening its own.
    void startSession(bool adopting)
    {
        // Adoption needs no query: AdotaSessao attaches the module to the host's session at once.
        if (adopting) {
            dm->AdotaSessao(host.get());
            return;
        }
        // Setting the parameters does not connect; the first query through the module's alias
        // opens the connection, so any failure shows up in ask.
        dm->Database1->setParams({QStringLiteral("SERVER NAME=") + plant->serverName(),
                                  QStringLiteral("USER NAME=") + plant->loginUser()});
        ask(QStringLiteral("SELECT 1 FROM DUAL"));
    }
    qint64 handOverRows(platform::Session& s)
    {
        // kelda.kelda_session shows only the rows of the session that asks: the adoption test
        // counts different numbers on host and other.
        return s.execute(QStringLiteral("SELECT COUNT(*) FROM kelda.kelda_session"), {})
            .at(0, 0)
            .toLongLong();
    }
    QVariant ask(const QString& sql)
    {
        // A query with no owner, run on the module's database by its alias; it returns the first
        // field of the first row.
        platform::Query q(nullptr, AliasBanco);
        q.setSql({sql});
        q.open();
        return q.fieldValue(0);
    }
    std::unique_ptr<platform::Session> host;
    std::unique_ptr<TDataModule_Library> dm;
};

TEST_P(SessaoTest, AdoptionTakesTheHandOverRowsInOrderAndConsumesThem)
{
    // The order argument, not the insert order, decides the order of the parameters: LANGUAGE (1)
    // comes before USER NAME (2).
    handOver(QStringLiteral("*BDE*USER NAME"), QStringLiteral("x"), 2);
    handOver(QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("3"), 1);
    // Every *BDE* is removed from the name, not only the leading one: "*BDE*A*BDE*B" gives
    // "AB=ab".
    handOver(QStringLiteral("*BDE*A*BDE*B"), QStringLiteral("ab"), 3);
    handOver(QStringLiteral("*bde*LOWER"), QStringLiteral("no"), 4); // the prefix is matched exactly
    handOver(QStringLiteral("X*BDE*"), QStringLiteral("no"), 5);
    // Another session's rows are not this session's.
    auto other = plant->connect();
    // This row belongs to other's session, so the host's adoption must neither read it nor delete
    // it.
    other->execute(
        host->kind() == platform::Session::Kind::SQLite
            ? QStringLiteral(
                  "INSERT INTO kelda.kelda_session (name, c_value, n_value) VALUES ('*BDE*LANGUAGE', '2', 0)")
            : QStringLiteral("INSERT INTO kelda.kelda_session (name, c_value, n_value) VALUES "
                             "('*BDE*LANGUAGE', '2', 0)"),
        {});

    dm->AdotaSessao(host.get());
    EXPECT_TRUE(dm->Database1->adopted());
    EXPECT_EQ(dm->Database1->handle(), host.get());
    // The order follows n_value 1, 2, 3; the lower-case and non-leading rows (4, 5) are neither
    // taken nor deleted.
    EXPECT_EQ(dm->Database1->params(), (QStringList{QStringLiteral("LANGUAGE=3"),
                                                    QStringLiteral("USER NAME=x"), QStringLiteral("AB=ab")}));
    // Language 3 is the one named English.
    EXPECT_EQ(dm->siLangDispatcher_Main->activeLanguage(), 3);
    EXPECT_EQ(dm->siLangDispatcher_Main->activeLanguageName(), QStringLiteral("English"));
    EXPECT_EQ(handOverRows(*host), 2); // only the two rows that do not start with *BDE*
    EXPECT_EQ(handOverRows(*other), 1);
    // No after-connect step on an adopted session.
    EXPECT_TRUE(ask(QStringLiteral("SELECT papel_atual() FROM DUAL")).isNull());

    // A second adoption with no new rows empties the list.
    dm->AdotaSessao(host.get());
    // Adopting again rebuilds the parameters from the current rows alone, so with none left the
    // language falls back to 1.
    EXPECT_TRUE(dm->Database1->params().isEmpty());
    EXPECT_EQ(dm->siLangDispatcher_Main->activeLanguage(), 1);
}

TEST_P(SessaoTest, LanguageThatIsNotANumberIsPortuguese)
{
    handOver(QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("abc"), 1);
    dm->AdotaSessao(host.get());
    // A LANGUAGE value that is not a number gives language 1, the one taken as Portuguese.
    EXPECT_EQ(dm->siLangDispatcher_Main->activeLanguage(), 1);
}

TEST_P(SessaoTest, NoHandleIsRefused)
{
    // A null handle throws and leaves the module unconnected.
    EXPECT_THROW(dm->AdotaSessao(nullptr), platform::Exception);
    EXPECT_FALSE(dm->Database1->connected());
}

TEST_P(SessaoTest, OwnConnectionPreparesRoleLanguageAndCompany)
{
    // An absent company and a non-numeric one both give company 1; "7" gives 7.
    for (const auto& [company, expected] : std::vector<std::pair<QString, int>>{
             {QString(), 1}, {QStringLiteral("7"), 7}, {QStringLiteral("x"), 1}}) {
        // A new module for each case, so each one opens a connection of its own.
        dm.reset();
        dm = std::make_unique<TDataModule_Library>();
        QStringList params{QStringLiteral("SERVER NAME=") + plant->serverName(),
                           QStringLiteral("USER NAME=") + plant->loginUser()};
        // A null QString leaves the parameter out entirely, which is distinct from passing it
        // empty.
        if (!company.isNull()) params << QStringLiteral("DEFAULT COMPANY=") + company;
        dm->Database1->setParams(params);
        EXPECT_EQ(ask(QStringLiteral("SELECT get_empresa() FROM DUAL")).toInt(), expected)
            << company.toStdString();
        EXPECT_FALSE(dm->Database1->adopted());
        EXPECT_EQ(ask(QStringLiteral("SELECT papel_atual() FROM DUAL")).toString(),
                  QStringLiteral("KELDA_USER"));
        EXPECT_EQ(ask(QStringLiteral("SELECT nls_ativo() FROM DUAL")).toString(),
                  QStringLiteral("PORTUGUESE"));
    }
}

TEST_P(SessaoTest, WrongRolePasswordFailsTheConnectionWithoutShowingIt)
{
    // A wrong password in the environment must make the connection fail.
    const QByteArray wrong = "WRONGPASSWORD0000000000000000";
    qputenv("QC_ROLE_PASSWORD", wrong);
    dm->Database1->setParams({QStringLiteral("SERVER NAME=") + plant->serverName(),
                              QStringLiteral("USER NAME=") + plant->loginUser()});
    try {
        ask(QStringLiteral("SELECT 1 FROM DUAL"));
        FAIL() << "connected";
    } catch (const platform::Exception& e) {
        // The message names the role but contains neither the wrong password nor the right one.
        EXPECT_TRUE(e.message().contains(QStringLiteral("KELDA_USER"))) << e.message().toStdString();
        EXPECT_FALSE(e.message().contains(QString::fromLatin1(wrong)));
        EXPECT_FALSE(e.message().contains(testRolePassword()));
    }
    EXPECT_FALSE(dm->Database1->connected());
}

TEST_P(SessaoTest, MissingPlantNamesWhatWasTried)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("nowhere"));
    // On SQLite, a path inside an empty temporary directory. On PostgreSQL, a connection string to
    // port 1, where nothing answers, with a password in it.
    dm->Database1->setParams({QStringLiteral("SERVER NAME=") +
                              (GetParam() == Backend::SQLite
                                   ? missing
                                   : QStringLiteral("host=127.0.0.1 port=1 dbname=x password=segredo123"))});
    try {
        ask(QStringLiteral("SELECT 1 FROM DUAL"));
        FAIL();
    } catch (const platform::Exception& e) {
        EXPECT_FALSE(e.message().contains(QStringLiteral("segredo123"))) << e.message().toStdString();
        // The message shows what was tried, a path or "port=1", but never the password from the
        // connection string.
        if (GetParam() == Backend::SQLite)
            EXPECT_TRUE(e.message().contains(missing)) << e.message().toStdString();
        else
            EXPECT_TRUE(e.message().contains(QStringLiteral("port=1"))) << e.message().toStdString();
    }
    // On SQLite, the failed open must not create a database file at the path.
    EXPECT_FALSE(QFileInfo::exists(missing)); // nothing created by accident
}

// Whatever way a session starts, the rows that ended sessions left in every per-session table go; the
// rows of live sessions, of other machines' sessions and of ids of no known form stay.
TEST_P(SessaoTest, RowsOfEndedSessionsGoWhenASessionStarts)
{
    // Both ways of starting are checked, each with a new module so that the start runs again.
    for (const bool adopting : {true, false}) {
        SCOPED_TRACE(adopting ? "adoption" : "own connection");
        dm.reset();
        dm = std::make_unique<TDataModule_Library>();
        const QString ended = endedSession();
        auto live = plant->connect();
        leaveRows(*live);
        // kept[0] is the live session, which has rows in every table. The entries after it are
        // written only into CLAUSULA_IN_SESSAO, so the loops over them start at 1.
        QStringList kept{sessionId(*live), QStringLiteral("sem-forma-conhecida")};
        if (GetParam() == Backend::SQLite)
            kept << QStringLiteral("outra-maquina:%1:1:x").arg(QCoreApplication::applicationPid());
        for (qsizetype i = 1; i < kept.size(); ++i)
            plant->sql(QStringLiteral(
                           "INSERT INTO KELDA.CLAUSULA_IN_SESSAO (SESSAO, CHAVE, NUMERO) VALUES (?, 1, 5)"),
                       {kept.at(i)});
        // ASSERT, because without the ended session's rows in place the checks after the start
        // would prove nothing.
        for (const QString& t : sessionTables)
            ASSERT_EQ(rowsOf(t, ended), 1) << t.toStdString();

        startSession(adopting);
        for (const QString& t : sessionTables) {
            EXPECT_EQ(rowsOf(t, ended), 0) << t.toStdString();
            EXPECT_EQ(rowsOf(t, kept.at(0)), 1) << t.toStdString();
        }
        for (qsizetype i = 1; i < kept.size(); ++i)
            EXPECT_EQ(rowsOf(QStringLiteral("KELDA.CLAUSULA_IN_SESSAO"), kept.at(i)), 1)
                << kept.at(i).toStdString();
        // Nothing more to clear: a second run deletes nothing.
        EXPECT_EQ(plant->scalar(QStringLiteral("SELECT limpa_sessoes_encerradas() FROM DUAL")).toLongLong(),
                  0);
        // Clears the inserted rows so that the next pass, which inserts the same ids again, counts
        // 1 and not 2.
        plant->sql(QStringLiteral("DELETE FROM KELDA.CLAUSULA_IN_SESSAO"));
    }
}

// The module leaves no key list behind: on the host's session when it lets go of it, on its own
// connection before it disconnects.
TEST_P(SessaoTest, KeyListsGoWithTheModulesSession)
{
    for (const bool adopting : {true, false}) {
        SCOPED_TRACE(adopting ? "adoption" : "own connection");
        dm.reset();
        dm = std::make_unique<TDataModule_Library>();
        startSession(adopting);
        // Three keys under list 1 and one under list 2 make the 4 rows asserted below.
        InsereClausulaIn(1, QList<QVariant>{1, 2, 3});
        InsereClausulaIn(2, QVariant(QStringLiteral("A")));
        const QString id = ask(QStringLiteral("SELECT sessao() FROM DUAL")).toString();
        ASSERT_EQ(rowsOf(QStringLiteral("KELDA.CLAUSULA_IN_SESSAO"), id), 4);
        // Destroying the module must delete its key rows. When adopting, this happens while the
        // host's session stays open.
        dm.reset();
        EXPECT_EQ(rowsOf(QStringLiteral("KELDA.CLAUSULA_IN_SESSAO"), id), 0);
        // The host's session goes on working.
        EXPECT_EQ(host->execute(QStringLiteral("SELECT COUNT(*) FROM DUAL"), {}).at(0, 0).toLongLong(), 1);
    }
}

// A hand-over row that would carry a password is never stored; one changed to carry one is deleted. The
// plant judges rows as the program judges connection parameters.
TEST_P(SessaoTest, HandOverRowWithAPasswordIsNeverStored)
{
    // password is what both the program's check and the plant's trigger must decide for the row.
    struct Case
    {
        const char* name;
        const char* value;
        bool password;
    };
    const Case cases[] = {
        {"*BDE*PASSWORD", "segredo", true},
        {"*BDE*Senha", "segredo", true},
        {"*BDE*DB_PASSWD", "", true},
        {"*BDE*SERVER NAME", "host=h dbname=p password=segredo", true},
        {"*BDE*SERVER NAME", "host=h password = 'com espaço' dbname=p", true},
        {"*BDE*SERVER NAME", "postgresql://kelda:segredo@h:5432/p", true},
        {"*BDE*SERVER NAME", "postgres://kelda@h/p?sslmode=require&password=segredo", true},
        {"*BDE*SERVER NAME", "host=h dbname=p user=kelda", false},
        {"*BDE*SERVER NAME", "postgresql://kelda@h:5432/p", false},
        {"*BDE*SERVER NAME", "/var/lib/kelda/planta", false},
        {"*BDE*USER NAME", "KELDA", false},
        {"*BDE*LANGUAGE", "1", false},
    };
    int order = 0;
    for (const Case& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        const QString value = QString::fromUtf8(c.value);
        SCOPED_TRACE(name.toStdString() + " " + value.toStdString());
        // The program's judgement and the plant's must agree case by case.
        EXPECT_EQ(platform::carriesPassword(name, value), c.password);
        // ++order gives each row a distinct N_VALUE, so it can be found again in the table itself
        // and not through the per-session view.
        handOver(name, value, ++order);
        EXPECT_EQ(
            plant
                ->scalar(QStringLiteral("SELECT COUNT(*) FROM KELDA.KELDA_SESSION_DADOS WHERE N_VALUE = ?"),
                         {order})
                .toLongLong(),
            c.password ? 0 : 1);
    }

    // Changed afterwards to carry one: the row goes. Any other change stays.
    handOver(QStringLiteral("*BDE*SERVER NAME"), QStringLiteral("host=h dbname=p"), 100);
    // Row 100 gains a password in its value, row 101 a password name, and row 102 only a new
    // language. Only 102 must remain.
    handOver(QStringLiteral("*BDE*OUTRO"), QStringLiteral("x"), 101);
    handOver(QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("1"), 102);
    plant->sql(QStringLiteral("UPDATE KELDA.KELDA_SESSION_DADOS SET C_VALUE = C_VALUE || ' password=segredo' "
                              "WHERE N_VALUE = 100"));
    plant->sql(
        QStringLiteral("UPDATE KELDA.KELDA_SESSION_DADOS SET NAME = '*BDE*PASSWORD' WHERE N_VALUE = 101"));
    plant->sql(QStringLiteral("UPDATE KELDA.KELDA_SESSION_DADOS SET C_VALUE = '2' WHERE N_VALUE = 102"));
    EXPECT_EQ(
        plant->scalar(QStringLiteral("SELECT COUNT(*) FROM KELDA.KELDA_SESSION_DADOS WHERE N_VALUE >= 100"))
            .toLongLong(),
        1);
    EXPECT_EQ(
        plant->scalar(QStringLiteral("SELECT C_VALUE FROM KELDA.KELDA_SESSION_DADOS WHERE N_VALUE = 102"))
            .toString(),
        QStringLiteral("2"));
}

// On a plant without the guard (its trigger gone), the module still takes no password from the rows: the
// connection reads it from the installation settings. The rows go all the same.
TEST_P(SessaoTest, AdoptionTakesNoPasswordFromTheHandOverRows)
{
    // Without the trigger the plant keeps password rows, so what remains to be checked is the
    // module's own filter. SQLite can only drop the trigger; PostgreSQL disables it.
    plant->sql(
        GetParam() == Backend::SQLite
            ? QStringLiteral("DROP TRIGGER KELDA.TI_KELDA_SESSION_DADOS")
            : QStringLiteral("ALTER TABLE kelda.kelda_session_dados DISABLE TRIGGER ti_kelda_session_dados"));
    handOver(QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("3"), 1);
    handOver(QStringLiteral("*BDE*PASSWORD"), QStringLiteral("segredo"), 2);
    handOver(QStringLiteral("*BDE*SERVER NAME"), QStringLiteral("host=h dbname=p password=segredo"), 3);
    // All three rows are stored now, the two carrying a password included.
    ASSERT_EQ(handOverRows(*host), 3);
    dm->AdotaSessao(host.get());
    // Only the language is taken; neither the PASSWORD row nor the SERVER NAME with a password
    // reaches the parameters.
    EXPECT_EQ(dm->Database1->params(), QStringList{QStringLiteral("LANGUAGE=3")});
    // The rows the module refused are consumed all the same.
    EXPECT_EQ(handOverRows(*host), 0);
}

// Runs every SessaoTest case once on SQLite and once on PostgreSQL.
INSTANTIATE_ON_BOTH_BACKENDS(SessaoTest);

TEST(TraducaoGrid, LoadsTheSecondLanguageOrTheLastOne)
{
    TDataModule_Library dm;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("traducaodevexpress.ini"));
    // The file is closed when f goes out of scope, before CarregaTraducao reads it. A failed
    // ASSERT here leaves only the lambda.
    auto write = [&](const QByteArray& content) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    };
    dm.cxLocalizer->setActive(false);
    // A missing file leaves the localizer inactive, so text returns the default it is given.
    dm.CarregaTraducao(dir.filePath(QStringLiteral("missing.ini")));
    EXPECT_FALSE(dm.cxLocalizer->active());
    EXPECT_EQ(dm.cxLocalizer->text(QStringLiteral("Agrupar"), QStringLiteral("Group")),
              QStringLiteral("Group"));

    // Three sections: the second, Português, is loaded. The comment line inside it is skipped.
    write("[English]\nAgrupar=Group by\n[Português]\n; comment\nAgrupar=Agrupar "
          "por\n[Español]\nAgrupar=Agrupar por (es)\n");
    dm.CarregaTraducao(path);
    EXPECT_TRUE(dm.cxLocalizer->active());
    EXPECT_EQ(dm.cxLocalizer->text(QStringLiteral("Agrupar"), QStringLiteral("Group")),
              QStringLiteral("Agrupar por"));

    // With a single section, that last one is loaded.
    write("[Português]\nAgrupar=Só um idioma\n");
    dm.CarregaTraducao(path);
    EXPECT_EQ(dm.cxLocalizer->text(QStringLiteral("Agrupar"), QStringLiteral("Group")),
              QStringLiteral("Só um idioma"));
}
