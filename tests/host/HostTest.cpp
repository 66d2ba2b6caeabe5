// The built host loads the built module from disk, as an operator starts it.
#include <tests/support/LabelFixture.h>
#include <tests/support/TestPlant.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QSysInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

struct Outcome
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs a built program. Its operator settings file is `settings` (the role password of the plants it
// makes or opens), never the account's own; `environment` adds variables of the run's own.
Outcome run(const QString& program, const QStringList& args, const QString& settings = QString(),
            const QList<std::pair<QString, QString>>& environment = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (!settings.isEmpty()) env.insert(QStringLiteral("QC_SETTINGS"), settings);
    env.remove(QStringLiteral("QC_ROLE_PASSWORD"));
    for (const auto& [key, value] : environment)
        env.insert(key, value);
    p.setProcessEnvironment(env);
    p.start(QDir(QCoreApplication::applicationDirPath()).filePath(program), args);
    EXPECT_TRUE(p.waitForFinished(180000)) << program.toStdString();
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromLocal8Bit(p.readAllStandardOutput()),
            QString::fromLocal8Bit(p.readAllStandardError())};
}

QString settings(const QTemporaryDir& dir)
{
    return dir.filePath(QStringLiteral("qc-settings.ini"));
}

} // namespace

TEST(Host, OpensTheScreenOnADemoPlantAndSavesItsPicture)
{
    QTemporaryDir dir;
    const QString plant = dir.filePath(QStringLiteral("plant"));
    const Outcome created = run(QStringLiteral("qc-plant"),
                                {QStringLiteral("create"), QStringLiteral("--sqlite"), plant,
                                 QStringLiteral("--labels"), QStringLiteral("300")},
                                settings(dir));
    ASSERT_EQ(created.exitCode, 0) << created.err.toStdString();

    const QString shot = dir.filePath(QStringLiteral("screen.png"));
    const Outcome host =
        run(QStringLiteral("qc-host"),
            {QStringLiteral("--sqlite"), plant, QStringLiteral("--screenshot"), shot}, settings(dir));
    ASSERT_EQ(host.exitCode, 0) << host.err.toStdString();
    EXPECT_TRUE(host.out.contains(QStringLiteral("(Controle de Qualidade)"))) << host.out.toStdString();
    const QImage image(shot);
    ASSERT_FALSE(image.isNull());
    EXPECT_GE(image.width(), 640);
    EXPECT_GE(image.height(), 400);
}

// The whole cycle, from the hand-over rows to the unloaded module, three times in one process: each
// cycle's screen is pictured, and the rows are gone at the end.
TEST(Host, RepeatsTheWholeCycleInOneProcess)
{
    QTemporaryDir dir;
    const QString plant = dir.filePath(QStringLiteral("plant"));
    ASSERT_EQ(run(QStringLiteral("qc-plant"),
                  {QStringLiteral("create"), QStringLiteral("--sqlite"), plant, QStringLiteral("--labels"),
                   QStringLiteral("50")},
                  settings(dir))
                  .exitCode,
              0);
    const QString shot = dir.filePath(QStringLiteral("tela.png"));
    const Outcome host = run(QStringLiteral("qc-host"),
                             {QStringLiteral("--sqlite"), plant, QStringLiteral("--repeat"),
                              QStringLiteral("3"), QStringLiteral("--screenshot"), shot},
                             settings(dir));
    ASSERT_EQ(host.exitCode, 0) << host.err.toStdString();
    for (const QString& name :
         {QStringLiteral("tela.png"), QStringLiteral("tela-cycle2.png"), QStringLiteral("tela-cycle3.png")}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(host.out.contains(dir.filePath(name) + QStringLiteral(" (Controle de Qualidade)")))
            << host.out.toStdString();
        const QImage image(dir.filePath(name));
        EXPECT_GE(image.width(), 640);
    }
    EXPECT_EQ(host.out.count(QStringLiteral("screenshot: ")), 3) << host.out.toStdString();
}

TEST(Host, AnErrorInsideTheModuleShowsTheErrorDialogAndTheHostGoesOn)
{
    QTemporaryDir dir;
    const QString plant = dir.filePath(QStringLiteral("plant"));
    ASSERT_EQ(run(QStringLiteral("qc-plant"),
                  {QStringLiteral("create"), QStringLiteral("--sqlite"), plant, QStringLiteral("--labels"),
                   QStringLiteral("50")},
                  settings(dir))
                  .exitCode,
              0);
    const QString shot = dir.filePath(QStringLiteral("erro.png"));
    const Outcome host = run(QStringLiteral("qc-host"),
                             {QStringLiteral("--sqlite"), plant, QStringLiteral("--screenshot"), shot,
                              QStringLiteral("--falha-teste"), QStringLiteral("Falha provocada")},
                             settings(dir));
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
    const Outcome host = run(QStringLiteral("qc-host"), {QStringLiteral("--sqlite"), missing}, settings(dir));
    EXPECT_NE(host.exitCode, 0);
    EXPECT_TRUE(host.err.contains(missing)) << host.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(missing));

    // The password comes from the installation settings, and no failure shows it.
    const Outcome refused =
        run(QStringLiteral("qc-host"),
            {QStringLiteral("--postgres"), QStringLiteral("host=127.0.0.1 port=1 dbname=x")}, settings(dir),
            {{QStringLiteral("QC_DB_PASSWORD"), QStringLiteral("segredo")}});
    EXPECT_NE(refused.exitCode, 0);
    EXPECT_TRUE(refused.err.contains(QStringLiteral("port=1"))) << refused.err.toStdString();
    EXPECT_FALSE(refused.err.contains(QStringLiteral("segredo")));
}

TEST(Host, PlantCreationWritesItsOwnRolePasswordToTheNamedSettingsFileOnly)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("conf/plant.ini"));
    // A file the installer left open to everybody, with a key of its own.
    QDir().mkpath(dir.filePath(QStringLiteral("conf")));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[General]\ndb_user=OPERADOR\nrole_password=ANTIGA\n");
    }
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);

    const QString unused = settings(dir);
    const QString plant = dir.filePath(QStringLiteral("plant"));
    const Outcome created =
        run(QStringLiteral("qc-plant"),
            {QStringLiteral("create"), QStringLiteral("--sqlite"), plant, QStringLiteral("--labels"),
             QStringLiteral("20"), QStringLiteral("--settings"), file},
            unused);
    ASSERT_EQ(created.exitCode, 0) << created.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(unused));

    struct stat st
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const QSettings ini(file, QSettings::IniFormat);
    const QString password = ini.value(QStringLiteral("role_password")).toString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Z0-9]{29}$")).match(password).hasMatch());
    EXPECT_EQ(ini.value(QStringLiteral("db_user")).toString(), QStringLiteral("OPERADOR"));
    EXPECT_TRUE(created.out.contains(file)) << created.out.toStdString();
    EXPECT_FALSE(created.out.contains(password));
    EXPECT_FALSE(created.err.contains(password));

    // A second plant gets a password of its own; the host opens it with the file alone.
    const Outcome again =
        run(QStringLiteral("qc-plant"),
            {QStringLiteral("create"), QStringLiteral("--sqlite"), dir.filePath(QStringLiteral("p2")),
             QStringLiteral("--labels"), QStringLiteral("20"), QStringLiteral("--settings"), file},
            unused);
    ASSERT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_NE(QSettings(file, QSettings::IniFormat).value(QStringLiteral("role_password")).toString(),
              password);
    const QString shot = dir.filePath(QStringLiteral("p2.png"));
    const Outcome host = run(QStringLiteral("qc-host"),
                             {QStringLiteral("--sqlite"), dir.filePath(QStringLiteral("p2")),
                              QStringLiteral("--screenshot"), shot},
                             file);
    EXPECT_EQ(host.exitCode, 0) << host.err.toStdString();
}

TEST(Host, APlantWhosePasswordIsMissingOrWrongIsRefusedNamingTheSetting)
{
    QTemporaryDir dir;
    const QString plant = dir.filePath(QStringLiteral("plant"));
    ASSERT_EQ(run(QStringLiteral("qc-plant"),
                  {QStringLiteral("create"), QStringLiteral("--sqlite"), plant, QStringLiteral("--labels"),
                   QStringLiteral("20")},
                  settings(dir))
                  .exitCode,
              0);
    const QString other = dir.filePath(QStringLiteral("other.ini"));
    for (const QString& content :
         {QStringLiteral("[General]\nrole_password=\n"),
          QStringLiteral("[General]\nrole_password=ABCDEFGHIJKLMNOPQRSTUVWXY1234\n")}) {
        QFile f(other);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content.toUtf8());
        f.close();
        const Outcome host = run(QStringLiteral("qc-host"), {QStringLiteral("--sqlite"), plant}, other);
        EXPECT_NE(host.exitCode, 0);
        EXPECT_TRUE(host.err.contains(QStringLiteral("role_password"))) << host.err.toStdString();
    }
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

// Options out of their range are refused with a message that names them, before anything is opened;
// --version names the program and its version.
TEST(Host, RefusesOptionsOutOfTheirRangeAndTellsItsVersion)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("plant"));
    const QStringList cases[] = {
        {QStringLiteral("--language"), QStringLiteral("9")},
        {QStringLiteral("--language"), QStringLiteral("pt")},
        {QStringLiteral("--company"), QStringLiteral("abc")},
        {QStringLiteral("--company"), QStringLiteral("0")},
        {QStringLiteral("--company"), QStringLiteral("-3")},
        {QStringLiteral("--repeat"), QStringLiteral("0")},
        {QStringLiteral("--repeat"), QStringLiteral("duas")},
    };
    for (const QStringList& c : cases) {
        SCOPED_TRACE(c.join(QLatin1Char(' ')).toStdString());
        const Outcome host =
            run(QStringLiteral("qc-host"), QStringList{QStringLiteral("--sqlite"), missing} + c);
        EXPECT_EQ(host.exitCode, 2);
        EXPECT_TRUE(host.err.contains(c.at(0) + QStringLiteral(" aceita"))) << host.err.toStdString();
        EXPECT_TRUE(host.err.contains(QLatin1Char('"') + c.at(1) + QLatin1Char('"')))
            << host.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(missing));
    }
    const Outcome version = run(QStringLiteral("qc-host"), {QStringLiteral("--version")});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(version.out.startsWith(QStringLiteral("qc-host 1."))) << version.out.toStdString();
    // Asked on a machine without a display, as in a terminal over the network, it still answers.
    for (const QString& option : {QStringLiteral("--version"), QStringLiteral("--help")}) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
            env.remove(QString::fromLatin1(name));
        p.setProcessEnvironment(env);
        p.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("qc-host")), {option});
        ASSERT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << option.toStdString();
        EXPECT_EQ(p.exitCode(), 0) << option.toStdString() << p.readAllStandardError().toStdString();
        const QByteArray out = p.readAllStandardOutput();
        EXPECT_TRUE(option == QStringLiteral("--version") ? out.startsWith("qc-host 1.")
                                                          : out.contains("--sqlite"))
            << out.toStdString();
    }
}

// The login a PostgreSQL connection string names is the one the host works as, in key=value words or as
// a URI, whatever user the settings name; --user, when given, wins over it.
TEST(HostPostgreSQL, WorksAsTheUserTheConnectionStringNamesUnlessOneIsGiven)
{
    if (!TestPlant::postgresAvailable())
        GTEST_SKIP() << "QC_TEST_PG not set: run the tests through scripts/test";
    TestPlant plant(Backend::PostgreSQL);
    const LabelFixture fixture(plant); // company 1, for the operator to work with
    const QString login = QStringLiteral("qc_anfitriao_%1").arg(QCoreApplication::applicationPid());
    plant.connectAs(login, TestPlant::Papel::Operador);
    plant.sql(QStringLiteral("INSERT INTO KELDA.USUARIO_EMPRESA (USUARIO, CODIGO_EMPRESA) VALUES (?, 1)"),
              {login.toUpper()});
    // The settings name a user the server does not know.
    QTemporaryDir dir;
    {
        QFile f(settings(dir));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[General]\ndb_user=qc_ninguem\n");
    }
    const auto word = [&](const char* key) {
        return QRegularExpression(QStringLiteral("(?:^|\\s)%1=(\\S+)").arg(QLatin1String(key)))
            .match(plant.serverName())
            .captured(1);
    };
    const QString uri = QStringLiteral("postgresql://%1@%2:%3/%4")
                            .arg(login, word("host"), word("port"),
                                 plant.serverName().section(QStringLiteral("dbname="), -1));
    struct Case
    {
        QStringList args;
        bool opens;
    };
    const Case cases[] = {
        {{QStringLiteral("--postgres"), plant.serverName() + QStringLiteral(" user=") + login}, true},
        {{QStringLiteral("--postgres"), uri}, true},
        {{QStringLiteral("--postgres"), uri, QStringLiteral("--user"), QStringLiteral("qc_outro_ninguem")},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(QLatin1Char(' ')).toStdString());
        const Outcome host = run(
            QStringLiteral("qc-host"),
            c.args + QStringList{QStringLiteral("--screenshot"), dir.filePath(QStringLiteral("tela.png"))},
            settings(dir), {{QStringLiteral("QC_ROLE_PASSWORD"), testRolePassword()}});
        if (c.opens) {
            EXPECT_EQ(host.exitCode, 0) << host.err.toStdString();
            EXPECT_TRUE(host.out.contains(QStringLiteral("(Controle de Qualidade)")))
                << host.out.toStdString();
        } else {
            EXPECT_EQ(host.exitCode, 2);
            EXPECT_TRUE(host.err.contains(QStringLiteral("qc_outro_ninguem"))) << host.err.toStdString();
        }
        EXPECT_FALSE(host.err.contains(QStringLiteral("qc_ninguem\""))) << host.err.toStdString();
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
        const Outcome host = run(QStringLiteral("qc-host"), args, QString(),
                                 {{QStringLiteral("QC_ROLE_PASSWORD"), testRolePassword()}});
        EXPECT_EQ(host.exitCode, loads ? 0 : 2) << host.err.toStdString();
        if (!loads) {
            EXPECT_TRUE(host.err.contains(QStringLiteral("nenhum.so"))) << host.err.toStdString();
        }
        EXPECT_EQ(
            plant->scalar(QStringLiteral("SELECT COUNT(*) FROM KELDA.KELDA_SESSION_DADOS")).toLongLong(), 0);
    }
}

INSTANTIATE_ON_BOTH_BACKENDS(HostPlantTest);
