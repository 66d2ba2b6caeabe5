#include <data/AliasBanco.h>
#include <tests/support/TestPlant.h>

#include <data/U_Datamodule_Library.h>
#include <platform/core/Exception.h>
#include <platform/db/Query.h>

#include <QFile>
#include <QTemporaryDir>

class SessaoTest : public PlantTest
{
protected:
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
        dm.reset();
        host.reset();
        qunsetenv("QC_ROLE_PASSWORD");
        PlantTest::TearDown();
    }
    // Hand-over rows, written on the host's session as the host does.
    void handOver(const QString& name, const QString& value, int order)
    {
        const QString sql =
            host->kind() == platform::Session::Kind::SQLite
                ? QStringLiteral(
                      "INSERT INTO kelda.kelda_session (name, c_value, n_value) VALUES (?1, ?2, ?3)")
                : QStringLiteral(
                      "INSERT INTO kelda.kelda_session (name, c_value, n_value) VALUES ($1, $2, $3)");
        host->execute(sql, {name, value, order});
    }
    qint64 handOverRows(platform::Session& s)
    {
        return s.execute(QStringLiteral("SELECT COUNT(*) FROM kelda.kelda_session"), {})
            .at(0, 0)
            .toLongLong();
    }
    QVariant ask(const QString& sql)
    {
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
    handOver(QStringLiteral("*BDE*USER NAME"), QStringLiteral("x"), 2);
    handOver(QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("3"), 1);
    handOver(QStringLiteral("*BDE*A*BDE*B"), QStringLiteral("ab"), 3);
    handOver(QStringLiteral("*bde*LOWER"), QStringLiteral("no"), 4); // the prefix is matched exactly
    handOver(QStringLiteral("X*BDE*"), QStringLiteral("no"), 5);
    // Another session's rows are not this session's.
    auto other = plant->connect();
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
    EXPECT_EQ(dm->Database1->params(), (QStringList{QStringLiteral("LANGUAGE=3"),
                                                    QStringLiteral("USER NAME=x"), QStringLiteral("AB=ab")}));
    EXPECT_EQ(dm->siLangDispatcher_Main->activeLanguage(), 3);
    EXPECT_EQ(dm->siLangDispatcher_Main->activeLanguageName(), QStringLiteral("English"));
    EXPECT_EQ(handOverRows(*host), 2); // only the two rows that do not start with *BDE*
    EXPECT_EQ(handOverRows(*other), 1);
    // No after-connect step on an adopted session.
    EXPECT_TRUE(ask(QStringLiteral("SELECT papel_atual() FROM DUAL")).isNull());

    // A second adoption with no new rows empties the list.
    dm->AdotaSessao(host.get());
    EXPECT_TRUE(dm->Database1->params().isEmpty());
    EXPECT_EQ(dm->siLangDispatcher_Main->activeLanguage(), 1);
}

TEST_P(SessaoTest, LanguageThatIsNotANumberIsPortuguese)
{
    handOver(QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("abc"), 1);
    dm->AdotaSessao(host.get());
    EXPECT_EQ(dm->siLangDispatcher_Main->activeLanguage(), 1);
}

TEST_P(SessaoTest, NoHandleIsRefused)
{
    EXPECT_THROW(dm->AdotaSessao(nullptr), platform::Exception);
    EXPECT_FALSE(dm->Database1->connected());
}

TEST_P(SessaoTest, OwnConnectionPreparesRoleLanguageAndCompany)
{
    for (const auto& [company, expected] : std::vector<std::pair<QString, int>>{
             {QString(), 1}, {QStringLiteral("7"), 7}, {QStringLiteral("x"), 1}}) {
        dm.reset();
        dm = std::make_unique<TDataModule_Library>();
        QStringList params{QStringLiteral("SERVER NAME=") + plant->serverName(),
                           QStringLiteral("USER NAME=") + plant->loginUser()};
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
    const QByteArray wrong = "WRONGPASSWORD0000000000000000";
    qputenv("QC_ROLE_PASSWORD", wrong);
    dm->Database1->setParams({QStringLiteral("SERVER NAME=") + plant->serverName(),
                              QStringLiteral("USER NAME=") + plant->loginUser()});
    try {
        ask(QStringLiteral("SELECT 1 FROM DUAL"));
        FAIL() << "connected";
    } catch (const platform::Exception& e) {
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
    dm->Database1->setParams({QStringLiteral("SERVER NAME=") +
                              (GetParam() == Backend::SQLite
                                   ? missing
                                   : QStringLiteral("host=127.0.0.1 port=1 dbname=x password=segredo123"))});
    try {
        ask(QStringLiteral("SELECT 1 FROM DUAL"));
        FAIL();
    } catch (const platform::Exception& e) {
        EXPECT_FALSE(e.message().contains(QStringLiteral("segredo123"))) << e.message().toStdString();
        if (GetParam() == Backend::SQLite)
            EXPECT_TRUE(e.message().contains(missing)) << e.message().toStdString();
        else
            EXPECT_TRUE(e.message().contains(QStringLiteral("port=1"))) << e.message().toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(missing)); // nothing created by accident
}

INSTANTIATE_ON_BOTH_BACKENDS(SessaoTest);

TEST(TraducaoGrid, LoadsTheSecondLanguageOrTheLastOne)
{
    TDataModule_Library dm;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("traducaodevexpress.ini"));
    auto write = [&](const QByteArray& content) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    };
    dm.cxLocalizer->setActive(false);
    dm.CarregaTraducao(dir.filePath(QStringLiteral("missing.ini")));
    EXPECT_FALSE(dm.cxLocalizer->active());
    EXPECT_EQ(dm.cxLocalizer->text(QStringLiteral("Agrupar"), QStringLiteral("Group")),
              QStringLiteral("Group"));

    write("[English]\nAgrupar=Group by\n[Português]\n; comment\nAgrupar=Agrupar "
          "por\n[Español]\nAgrupar=Agrupar por (es)\n");
    dm.CarregaTraducao(path);
    EXPECT_TRUE(dm.cxLocalizer->active());
    EXPECT_EQ(dm.cxLocalizer->text(QStringLiteral("Agrupar"), QStringLiteral("Group")),
              QStringLiteral("Agrupar por"));

    write("[Português]\nAgrupar=Só um idioma\n");
    dm.CarregaTraducao(path);
    EXPECT_EQ(dm.cxLocalizer->text(QStringLiteral("Agrupar"), QStringLiteral("Group")),
              QStringLiteral("Só um idioma"));
}
