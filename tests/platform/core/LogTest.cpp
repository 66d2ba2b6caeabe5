// The module's log as a host lives with it: the host's own message handler keeps every message, the qc
// categories also go to a file of the operator's own that rotates, the level is the installation's, and
// no password the process holds reaches either.

#include <platform/core/Log.h>
#include <platform/core/Xdg.h>
#include <platform/db/InstallationSettings.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

Q_LOGGING_CATEGORY(hostCategory, "host.ui")

// What the host's own handler received.
struct Received
{
    QtMsgType type;
    QString category;
    QString text;
};
std::vector<Received>& received()
{
    static std::vector<Received> all;
    return all;
}
void hostHandler(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    received().push_back({type, QString::fromLatin1(context.category ? context.category : ""), text});
}
QString receivedText()
{
    QString all;
    for (const Received& r : received())
        all += r.category + QStringLiteral(": ") + r.text + QLatin1Char('\n');
    return all;
}

QString readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

mode_t modeOf(const QString& path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : mode_t(-1);
}

// An environment variable set (or unset) for one scope.
class Env
{
public:
    Env(const char* name, const std::optional<QString>& value) : m_name(name)
    {
        if (qEnvironmentVariableIsSet(name)) m_old = qEnvironmentVariable(name);
        if (value)
            qputenv(name, value->toUtf8());
        else
            qunsetenv(name);
    }
    ~Env()
    {
        if (m_old)
            qputenv(m_name, m_old->toUtf8());
        else
            qunsetenv(m_name);
    }
    Env(const Env&) = delete;
    Env& operator=(const Env&) = delete;

private:
    const char* m_name;
    std::optional<QString> m_old;
};

} // namespace

class LogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        received().clear();
        previous = qInstallMessageHandler(hostHandler);
    }
    void TearDown() override { qInstallMessageHandler(previous); }
    platform::LogOptions options(const QString& level = QStringLiteral("info"))
    {
        platform::LogOptions o =
            platform::logOptions(level, dir.filePath(QStringLiteral("state/kelda/qc.log")));
        return o;
    }
    QTemporaryDir dir;
    QtMessageHandler previous = nullptr;
};

TEST_F(LogTest, TheHostKeepsEveryMessageAndTheModulesCategoriesAlsoGoToAnOwnerOnlyFile)
{
    const platform::LogOptions o = options();
    platform::installLog(o);
    EXPECT_EQ(platform::logFile(), o.file);
    qCInfo(platform::qcEscrita) << "bloqueio de 3 etiquetas";
    qCWarning(hostCategory) << "aviso do host";
    qInfo() << "informação do host";
    platform::uninstallLog();
    // After the module is gone its categories say nothing, and the host's handler is its own again.
    qCWarning(platform::qcDb) << "depois do módulo";
    qInfo() << "o host segue";
    EXPECT_EQ(qInstallMessageHandler(hostHandler), &hostHandler);
    EXPECT_TRUE(platform::logFile().isEmpty());

    const QString host = receivedText();
    for (const char* expected :
         {"qc.modulo: log iniciado (nível info, arquivo ", "qc.escrita: bloqueio de 3 etiquetas",
          "host.ui: aviso do host", "default: informação do host", "qc.modulo: log encerrado",
          "default: o host segue"})
        EXPECT_TRUE(host.contains(QString::fromUtf8(expected))) << expected << "\n" << host.toStdString();
    EXPECT_FALSE(host.contains(QStringLiteral("depois do módulo")));

    const QString file = readAll(o.file);
    const QStringList lines = file.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << file.toStdString();
    // Time with its offset, level, category, process, text.
    EXPECT_TRUE(QRegularExpression(
                    QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}([+-]\\d\\d:\\d\\d|Z) "
                                   "INFO qc\\.escrita \\[%1\\] bloqueio de 3 etiquetas$")
                        .arg(::getpid()))
                    .match(lines.at(1))
                    .hasMatch())
        << lines.at(1).toStdString();
    EXPECT_FALSE(file.contains(QStringLiteral("host")));
    EXPECT_EQ(modeOf(o.file), mode_t(0600));
    EXPECT_EQ(modeOf(QFileInfo(o.file).absolutePath()), mode_t(0700));
}

TEST_F(LogTest, TheLevelSettingDecidesWhatTheModulesCategoriesSay)
{
    struct Case
    {
        const char* level;
        const char* written; // d(ebug) i(nfo) w(arning) e(rror)
    };
    for (const Case& c : {Case{"debug", "diwe"}, Case{"info", "iwe"}, Case{"", "iwe"}, Case{"WARNING", "we"},
                          Case{"error", "e"}, Case{"muito", "iwe"}}) {
        SCOPED_TRACE(c.level);
        received().clear();
        const platform::LogOptions o = platform::logOptions(
            QString::fromLatin1(c.level),
            dir.filePath(QStringLiteral("nivel-%1.log").arg(QString::fromLatin1(c.level))));
        platform::installLog(o);
        qCDebug(platform::qcDb) << "marca-d";
        qCInfo(platform::qcDb) << "marca-i";
        qCWarning(platform::qcEscrita) << "marca-w";
        qCCritical(platform::qcErro) << "marca-e";
        platform::uninstallLog();
        const QString file = readAll(o.file);
        QString written;
        for (char k : {'d', 'i', 'w', 'e'}) {
            const QString mark = QStringLiteral("marca-") + QLatin1Char(k);
            if (file.contains(mark)) written += QLatin1Char(k);
            EXPECT_EQ(file.contains(mark), receivedText().contains(mark)) << k;
        }
        EXPECT_EQ(written, QString::fromLatin1(c.written));
        // A level the log does not know is said so, and info is used.
        EXPECT_EQ(file.contains(QStringLiteral("log_level \"muito\" desconhecido")),
                  QByteArray(c.level) == "muito");
    }
}

TEST_F(LogTest, AFullFileIsMovedAsideKeepingThreeOldOnesAndNoLineIsLost)
{
    platform::LogOptions o = options();
    o.maxBytes = 2000;
    platform::installLog(o);
    for (int i = 0; i < 300; ++i)
        qCInfo(platform::qcEscrita).noquote()
            << QStringLiteral("linha %1 ").arg(i, 4, 10, QLatin1Char('0')) + QString(60, QLatin1Char('x'));
    platform::uninstallLog();

    // Oldest first: .3, .2, .1, then the file itself.
    QList<int> numbers;
    for (const QString& suffix :
         {QStringLiteral(".3"), QStringLiteral(".2"), QStringLiteral(".1"), QString()}) {
        const QString path = o.file + suffix;
        SCOPED_TRACE(path.toStdString());
        ASSERT_TRUE(QFileInfo::exists(path));
        EXPECT_LE(QFileInfo(path).size(), o.maxBytes);
        EXPECT_EQ(modeOf(path), mode_t(0600));
        static const QRegularExpression number(QStringLiteral("linha (\\d{4}) "));
        for (auto m = number.globalMatch(readAll(path)); m.hasNext();)
            numbers << m.next().captured(1).toInt();
    }
    EXPECT_FALSE(QFileInfo::exists(o.file + QStringLiteral(".4")));
    ASSERT_FALSE(numbers.isEmpty());
    EXPECT_EQ(numbers.last(), 299);
    for (qsizetype i = 1; i < numbers.size(); ++i)
        ASSERT_EQ(numbers[i], numbers[i - 1] + 1)
            << "a line lost or out of order after line " << numbers[i - 1];
}

TEST_F(LogTest, AFileThatCannotBeOpenedIsRemarkedAndNeverStopsTheLog)
{
    // A folder in the way is a file; a link in the file's place points at somebody else's file; an
    // existing file open to others is narrowed to its owner.
    QFile blocker(dir.filePath(QStringLiteral("pasta")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString other = dir.filePath(QStringLiteral("alheio.txt"));
    QFile(other).open(QIODevice::WriteOnly);
    const QString link = dir.filePath(QStringLiteral("link.log"));
    ASSERT_EQ(::symlink(QFile::encodeName(other).constData(), QFile::encodeName(link).constData()), 0);
    const QString wide = dir.filePath(QStringLiteral("aberto.log"));
    QFile(wide).open(QIODevice::WriteOnly);
    ASSERT_EQ(::chmod(QFile::encodeName(wide).constData(), 0644), 0);

    struct Case
    {
        QString file;
        bool opens;
    };
    for (const Case& c :
         {Case{dir.filePath(QStringLiteral("pasta/qc.log")), false}, Case{link, false}, Case{wide, true}}) {
        SCOPED_TRACE(c.file.toStdString());
        received().clear();
        platform::installLog(platform::logOptions(QStringLiteral("info"), c.file));
        EXPECT_EQ(platform::logFile().isEmpty(), !c.opens);
        qCInfo(platform::qcEscrita) << "o trabalho segue";
        platform::uninstallLog();
        const QString host = receivedText();
        EXPECT_TRUE(host.contains(QStringLiteral("o trabalho segue")));
        EXPECT_EQ(
            host.contains(QStringLiteral("qc.modulo: não foi possível abrir o arquivo de log ") + c.file),
            !c.opens)
            << host.toStdString();
        EXPECT_EQ(readAll(c.file).contains(QStringLiteral("o trabalho segue")), c.opens);
    }
    EXPECT_TRUE(readAll(other).isEmpty());
    EXPECT_EQ(modeOf(wide), mode_t(0600));
}

TEST_F(LogTest, PasswordsNeverReachTheHostNorTheFile)
{
    platform::keepOutOfLog(QStringLiteral("Gu4rd4d0!"));
    struct Case
    {
        const char* text;
        const char* logged;
    };
    const Case cases[] = {
        {"host=db1 password=abc123 dbname=plant", "host=db1 password=**** dbname=plant"},
        {"host=db1 password = 'a b\\' c' dbname=plant", "host=db1 password = **** dbname=plant"},
        {"postgresql://ana:pw9@db1:5432/plant", "postgresql://ana:****@db1:5432/plant"},
        {"postgres://db1/plant?sslmode=require&password=pw9&x=1",
         "postgres://db1/plant?sslmode=require&password=****&x=1"},
        {"db_password=pw9\nrole_password=RP1", "db_password=****\nrole_password=****"},
        {"PGPASSWORD=pw9 SENHA=s1", "PGPASSWORD=**** SENHA=****"},
        {"a senha Gu4rd4d0! num texto qualquer", "a senha **** num texto qualquer"},
        {"nada de secreto: host=db1 user=ana", "nada de secreto: host=db1 user=ana"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::withoutSecrets(QString::fromUtf8(c.text)), QString::fromUtf8(c.logged)) << c.text;

    const platform::LogOptions o = options(QStringLiteral("debug"));
    platform::installLog(o);
    qCWarning(platform::qcDb) << "conexão com"
                              << "host=db1 password=abc123";
    qWarning() << "o host também: Gu4rd4d0!"; // a message of the host's own passes the same way
    platform::uninstallLog();
    for (const QString& text : {receivedText(), readAll(o.file)}) {
        EXPECT_FALSE(text.contains(QStringLiteral("abc123"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("Gu4rd4d0!"))) << text.toStdString();
    }
    EXPECT_TRUE(receivedText().contains(QStringLiteral("o host também: ****")));
}

TEST_F(LogTest, TheModulesLogReachesTheRealStandardError)
{
    // Qt's own handler, as a host without a handler of its own has it, writing to descriptor 2.
    qInstallMessageHandler(nullptr);
    const QString captured = dir.filePath(QStringLiteral("stderr.txt"));
    const int saved = ::dup(2);
    const int into = ::open(QFile::encodeName(captured).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(into, 0);
    ::dup2(into, 2);
    platform::keepOutOfLog(QStringLiteral("Out0fSight"));
    platform::installLog(platform::logOptions(QStringLiteral("info"), QStringLiteral("none")));
    const bool noFile = platform::logFile().isEmpty();
    qCInfo(platform::qcEscrita) << "gravado ao stderr com Out0fSight";
    platform::uninstallLog();
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    ::close(into);
    qInstallMessageHandler(hostHandler);

    EXPECT_TRUE(noFile);
    const QString text = readAll(captured);
    EXPECT_TRUE(text.contains(QStringLiteral("qc.escrita: gravado ao stderr com ****")))
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Out0fSight")));
}

TEST_F(LogTest, SettingsAndLogFollowTheBaseDirectoryVariables)
{
    const QString home = QDir::homePath();
    struct Case
    {
        std::optional<QString> config, state, settings;
        QString operatorFile, logFile;
    };
    const QString abs = dir.filePath(QStringLiteral("xdg"));
    const Case cases[] = {
        {abs + QStringLiteral("/config"), abs + QStringLiteral("/state"), std::nullopt,
         abs + QStringLiteral("/config/kelda/qc-settings.ini"),
         abs + QStringLiteral("/state/kelda/controle-qualidade.log")},
        // Unset, empty or relative: the defaults under the home folder.
        {std::nullopt, std::nullopt, std::nullopt, home + QStringLiteral("/.config/kelda/qc-settings.ini"),
         home + QStringLiteral("/.local/state/kelda/controle-qualidade.log")},
        {QString(), QStringLiteral("relativa/state"), std::nullopt,
         home + QStringLiteral("/.config/kelda/qc-settings.ini"),
         home + QStringLiteral("/.local/state/kelda/controle-qualidade.log")},
        // A file named by QC_SETTINGS is the operator's file, wherever the variables point.
        {abs + QStringLiteral("/config"), abs + QStringLiteral("/state"), QStringLiteral("/srv/qc.ini"),
         QStringLiteral("/srv/qc.ini"), abs + QStringLiteral("/state/kelda/controle-qualidade.log")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operatorFile.toStdString());
        const Env config("XDG_CONFIG_HOME", c.config), state("XDG_STATE_HOME", c.state),
            settings("QC_SETTINGS", c.settings);
        EXPECT_EQ(platform::InstallationSettings::operatorFile(), c.operatorFile);
        EXPECT_EQ(platform::defaultLogFile(), c.logFile);
        EXPECT_EQ(platform::logOptions(QString(), QString()).file, c.logFile);
    }
    EXPECT_TRUE(platform::logOptions(QString(), QStringLiteral("none")).file.isEmpty());
    EXPECT_EQ(platform::logOptions(QString(), QStringLiteral("logs/qc.log")).file,
              home + QStringLiteral("/logs/qc.log"));

    // The operator's settings are read from there.
    const Env config("XDG_CONFIG_HOME", abs + QStringLiteral("/config")),
        settings("QC_SETTINGS", std::nullopt), level("QC_LOG_LEVEL", std::nullopt);
    QDir().mkpath(abs + QStringLiteral("/config/kelda"));
    QFile ini(abs + QStringLiteral("/config/kelda/qc-settings.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[General]\nlog_level=debug\ndb_password=Xyz-123\nserver_name=host=db1 password=Pq-77\n");
    ini.close();
    EXPECT_EQ(platform::InstallationSettings::value(QStringLiteral("log_level")), QStringLiteral("debug"));
    // A password read from the settings, alone or inside a connection string, is kept out of the log from
    // then on, wherever it turns up.
    EXPECT_EQ(platform::InstallationSettings::value(QStringLiteral("db_password")),
              QStringLiteral("Xyz-123"));
    platform::InstallationSettings::value(QStringLiteral("server_name"));
    EXPECT_EQ(platform::withoutSecrets(QStringLiteral("falhou: Xyz-123 / Pq-77")),
              QStringLiteral("falhou: **** / ****"));
}

TEST_F(LogTest, TheModuleLogsWhileLoadedAndGivesTheHostsHandlerBackAtLibExit)
{
    const Env state("XDG_STATE_HOME", dir.filePath(QStringLiteral("state"))),
        file("QC_LOG_FILE", std::nullopt), level("QC_LOG_LEVEL", QStringLiteral("info"));
    const QByteArray path = QFile::encodeName(
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("libControleQualidade.so")));
    void* module = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    const QString logged = platform::logFile();
    auto libExit = reinterpret_cast<void (*)()>(dlsym(module, "LibExit"));
    ASSERT_NE(libExit, nullptr);
    libExit();
    // Before the library goes, nothing of it is left in the host's way: the host's handler is the one in
    // place and the file is closed.
    EXPECT_EQ(qInstallMessageHandler(hostHandler), &hostHandler);
    EXPECT_TRUE(platform::logFile().isEmpty());
    ASSERT_EQ(dlclose(module), 0);
    qInfo() << "o host depois do módulo";

    EXPECT_EQ(logged, dir.filePath(QStringLiteral("state/kelda/controle-qualidade.log")));
    const QString host = receivedText();
    EXPECT_TRUE(host.contains(QStringLiteral("qc.modulo: log iniciado"))) << host.toStdString();
    EXPECT_TRUE(host.contains(QStringLiteral("qc.modulo: log encerrado"))) << host.toStdString();
    EXPECT_TRUE(host.contains(QStringLiteral("default: o host depois do módulo")));
    EXPECT_TRUE(readAll(logged).contains(QStringLiteral("log encerrado")));
}
