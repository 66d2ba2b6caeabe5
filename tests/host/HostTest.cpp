// The built host loads the built module from disk, as an operator starts it.
#include <tests/support/TestPlant.h>

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Outcome
{
    int exitCode = -1;
    QString out;
    QString err;
};

Outcome run(const QString& program, const QStringList& args,
            const QList<std::pair<QString, QString>>& settings = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (const auto& [key, value] : settings)
        env.insert(key, value);
    p.setProcessEnvironment(env);
    p.start(QDir(QCoreApplication::applicationDirPath()).filePath(program), args);
    EXPECT_TRUE(p.waitForFinished(180000)) << program.toStdString();
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromLocal8Bit(p.readAllStandardOutput()),
            QString::fromLocal8Bit(p.readAllStandardError())};
}

} // namespace

TEST(Host, OpensTheScreenOnADemoPlantAndSavesItsPicture)
{
    QTemporaryDir dir;
    const QString plant = dir.filePath(QStringLiteral("plant"));
    const Outcome created =
        run(QStringLiteral("qc-plant"), {QStringLiteral("create"), QStringLiteral("--sqlite"), plant,
                                         QStringLiteral("--labels"), QStringLiteral("300")});
    ASSERT_EQ(created.exitCode, 0) << created.err.toStdString();

    const QString shot = dir.filePath(QStringLiteral("screen.png"));
    const Outcome host = run(QStringLiteral("qc-host"),
                             {QStringLiteral("--sqlite"), plant, QStringLiteral("--screenshot"), shot});
    ASSERT_EQ(host.exitCode, 0) << host.err.toStdString();
    EXPECT_TRUE(host.out.contains(QStringLiteral("(Controle de Qualidade)"))) << host.out.toStdString();
    const QImage image(shot);
    ASSERT_FALSE(image.isNull());
    EXPECT_GE(image.width(), 640);
    EXPECT_GE(image.height(), 400);
}

TEST(Host, AnErrorInsideTheModuleShowsTheErrorDialogAndTheHostGoesOn)
{
    QTemporaryDir dir;
    const QString plant = dir.filePath(QStringLiteral("plant"));
    ASSERT_EQ(run(QStringLiteral("qc-plant"), {QStringLiteral("create"), QStringLiteral("--sqlite"), plant,
                                               QStringLiteral("--labels"), QStringLiteral("50")})
                  .exitCode,
              0);
    const QString shot = dir.filePath(QStringLiteral("erro.png"));
    const Outcome host = run(QStringLiteral("qc-host"),
                             {QStringLiteral("--sqlite"), plant, QStringLiteral("--screenshot"), shot,
                              QStringLiteral("--falha-teste"), QStringLiteral("Falha provocada")});
    ASSERT_EQ(host.exitCode, 0) << host.err.toStdString();
    // First the error dialog over the screen, then the screen itself.
    EXPECT_TRUE(host.out.contains(shot + QStringLiteral(" (Mensagem)"))) << host.out.toStdString();
    EXPECT_TRUE(host.out.contains(QStringLiteral("(Controle de Qualidade)"))) << host.out.toStdString();
    EXPECT_FALSE(QImage(shot).isNull());
}

TEST(Host, MissingPlantIsAClearFailureThatCreatesNothing)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("no-plant"));
    const Outcome host = run(QStringLiteral("qc-host"), {QStringLiteral("--sqlite"), missing});
    EXPECT_NE(host.exitCode, 0);
    EXPECT_TRUE(host.err.contains(missing)) << host.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(missing));

    // The password comes from the installation settings, and no failure shows it.
    const Outcome refused =
        run(QStringLiteral("qc-host"),
            {QStringLiteral("--postgres"), QStringLiteral("host=127.0.0.1 port=1 dbname=x")},
            {{QStringLiteral("QC_DB_PASSWORD"), QStringLiteral("segredo")}});
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("port=1"))) << refused.err.toStdString();
    EXPECT_FALSE(refused.err.contains(QStringLiteral("segredo")));
}

// A password on the command line is in every account's process list: the host refuses it, before it
// opens anything, and does not repeat it.
TEST(Host, RefusesAPasswordOnItsCommandLine)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("plant"));
    const QStringList cases[] = {
        {QStringLiteral("--postgres"), QStringLiteral("host=127.0.0.1 port=1 dbname=x password=segredo")},
        {QStringLiteral("--postgres"), QStringLiteral("postgresql://kelda:segredo@127.0.0.1:1/x")},
        {QStringLiteral("--sqlite"), missing, QStringLiteral("--param"), QStringLiteral("PASSWORD=segredo")},
        {QStringLiteral("--sqlite"), missing, QStringLiteral("--param"),
         QStringLiteral("SERVER NAME=host=h dbname=x password=segredo")},
    };
    for (const QStringList& args : cases) {
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        const Outcome host = run(QStringLiteral("qc-host"), args);
        EXPECT_EQ(host.exitCode, 2);
        EXPECT_TRUE(
            host.err.contains(QStringLiteral("a senha do banco de dados não pode ser passada na linha de "
                                             "comando (%1)")
                                  .arg(args.at(args.size() - 2))))
            << host.err.toStdString();
        EXPECT_TRUE(host.err.contains(QStringLiteral("db_password"))) << host.err.toStdString();
        EXPECT_FALSE(host.err.contains(QStringLiteral("segredo")));
        EXPECT_FALSE(QFileInfo::exists(missing));
    }
}

class HostPlantTest : public PlantTest
{
};

// The hand-over rows never outlive the host's run, whether the module failed to load or ran to its end;
// and the host's start clears the rows that ended sessions left.
TEST_P(HostPlantTest, LeavesNoHandOverRowsAndClearsEndedSessions)
{
    QTemporaryDir dir;
    const bool sqlite = GetParam() == Backend::SQLite;
    // A session of a process of this machine that has ended (this pid, another start), or a backend the
    // server never had (pids stop far below).
    const QString ended = sqlite ? QStringLiteral("%1:%2:1:x")
                                       .arg(QSysInfo::machineHostName())
                                       .arg(QCoreApplication::applicationPid())
                                 : QStringLiteral("999999999-x");
    for (const bool loads : {false, true}) {
        SCOPED_TRACE(loads ? "module ran" : "module failed to load");
        plant->sql(QStringLiteral("INSERT INTO KELDA.KELDA_SESSION_DADOS (SESSAO, NAME, C_VALUE) VALUES (?, "
                                  "'*BDE*LANGUAGE', '2')"),
                   {ended});
        QStringList args{sqlite ? QStringLiteral("--sqlite") : QStringLiteral("--postgres"),
                         plant->serverName(),
                         QStringLiteral("--user"),
                         plant->loginUser(),
                         QStringLiteral("--param"),
                         QStringLiteral("EXTRA=1")};
        if (loads)
            args << QStringLiteral("--screenshot") << dir.filePath(QStringLiteral("tela.png"));
        else
            args << QStringLiteral("--module") << dir.filePath(QStringLiteral("nenhum.so"));
        const Outcome host =
            run(QStringLiteral("qc-host"), args, {{QStringLiteral("QC_ROLE_PASSWORD"), kTestRolePassword}});
        EXPECT_EQ(host.exitCode, loads ? 0 : 2) << host.err.toStdString();
        if (!loads) {
            EXPECT_TRUE(host.err.contains(QStringLiteral("nenhum.so"))) << host.err.toStdString();
        }
        EXPECT_EQ(
            plant->scalar(QStringLiteral("SELECT COUNT(*) FROM KELDA.KELDA_SESSION_DADOS")).toLongLong(), 0);
    }
}

INSTANTIATE_ON_BOTH_BACKENDS(HostPlantTest);
