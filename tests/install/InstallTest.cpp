// The installed programs run from their prefix alone: the built tree is installed into a temporary
// prefix (cmake --install), the installed generator makes a plant and the installed host opens the
// screen on it, with nothing of the build tree on their way.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

struct Outcome
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs a program as an operator's shell would, without the variables that could lead it elsewhere: no
// library path, no QC_ setting of the account running the tests; `settings` is its operator settings
// file.
Outcome run(const QString& program, const QStringList& args, const QString& settings = QString())
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& key : env.keys())
        if (key.startsWith(QStringLiteral("QC_"))) env.remove(key);
    env.remove(QStringLiteral("LD_LIBRARY_PATH"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (!settings.isEmpty()) env.insert(QStringLiteral("QC_SETTINGS"), settings);
    p.setProcessEnvironment(env);
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(300000)) << program.toStdString();
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromLocal8Bit(p.readAllStandardOutput()),
            QString::fromLocal8Bit(p.readAllStandardError())};
}

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// One installation for every case of the program: installing copies the whole module.
class Install : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        root_ = std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("qc-install-XXXXXX")));
        installed_ = std::make_unique<Outcome>(
            run(QStringLiteral(QC_CMAKE_COMMAND), {QStringLiteral("--install"), QStringLiteral(QC_BUILD_TREE),
                                                   QStringLiteral("--prefix"), prefix()}));
    }
    static void TearDownTestSuite()
    {
        installed_.reset();
        root_.reset();
    }
    void SetUp() override
    {
        ASSERT_TRUE(root_->isValid());
        ASSERT_EQ(installed_->exitCode, 0) << installed_->err.toStdString();
        if (QDir::isAbsolutePath(QStringLiteral(QC_INSTALL_BINDIR)) ||
            QDir::isAbsolutePath(QStringLiteral(QC_INSTALL_LIBDIR)))
            GTEST_SKIP() << "the build installs outside its prefix";
    }

    static QString prefix() { return root_->filePath(QStringLiteral("prefix")); }
    static QString binDir() { return QDir(prefix()).filePath(QStringLiteral(QC_INSTALL_BINDIR)); }
    static QString libDir() { return QDir(prefix()).filePath(QStringLiteral(QC_INSTALL_LIBDIR)); }
    static QString bin(const QString& name) { return QDir(binDir()).filePath(name); }
    static QString lib(const QString& name) { return QDir(libDir()).filePath(name); }
    static QString defaults()
    {
        return QDir(prefix()).filePath(QStringLiteral(QC_INSTALL_SHAREDIR "/qc-settings.ini"));
    }
    static QString scratch(const QString& name) { return root_->filePath(name); }

    // Every installed file that is itself an ELF object (not a version link).
    static QStringList objects()
    {
        QStringList found;
        for (const QString& dir : {binDir(), libDir()}) {
            QDirIterator it(dir, QDir::Files | QDir::NoSymLinks);
            while (it.hasNext()) {
                const QString path = it.next();
                if (contents(path).startsWith("\x7f"
                                              "ELF"))
                    found << path;
            }
        }
        return found;
    }

    static std::unique_ptr<QTemporaryDir> root_;
    static std::unique_ptr<Outcome> installed_;
};

std::unique_ptr<QTemporaryDir> Install::root_;
std::unique_ptr<Outcome> Install::installed_;

TEST_F(Install, LaysOutTheProgramsTheModuleItsLibrariesAndTheShippedDefaults)
{
    const QStringList programs = QDir(binDir()).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(programs, (QStringList{QStringLiteral("qc-host"), QStringLiteral("qc-plant")}));
    for (const QString& program : programs)
        EXPECT_TRUE(QFileInfo(bin(program)).isExecutable()) << program.toStdString();

    // The host loads the module by its plain name; the libraries it shares with the module beside it.
    for (const QString& name : {QStringLiteral("libControleQualidade.so"),
                                QStringLiteral("libqc_platform_db.so"), QStringLiteral("libqc_plantdb.so")})
        EXPECT_TRUE(QFileInfo(lib(name)).isFile()) << name.toStdString();
    // A version link leads to a file of the same folder, never back into the build tree.
    QDirIterator links(libDir(), QDir::Files);
    while (links.hasNext()) {
        const QFileInfo link(links.next());
        if (link.isSymLink()) {
            EXPECT_EQ(QFileInfo(link.canonicalFilePath()).path(), QFileInfo(libDir()).canonicalFilePath())
                << link.filePath().toStdString();
        }
    }

    const QByteArray shipped = contents(defaults());
    EXPECT_FALSE(shipped.isEmpty());
    EXPECT_EQ(shipped, contents(QStringLiteral(QC_SOURCE_TREE "/config/qc-settings.ini")));
}

TEST_F(Install, RunPathsReachOnlyTheInstallation)
{
    const QStringList found = objects();
    ASSERT_GE(found.size(), 5);
    const QRegularExpression runPath(QStringLiteral("\\((?:RUNPATH|RPATH)\\)[^\\[]*\\[([^\\]]*)\\]"));
    for (const QString& object : found) {
        const Outcome dynamic = run(QStringLiteral("readelf"), {QStringLiteral("-d"), object});
        ASSERT_EQ(dynamic.exitCode, 0) << dynamic.err.toStdString();
        for (auto m = runPath.globalMatch(dynamic.out); m.hasNext();) {
            for (const QString& entry : m.next().captured(1).split(QLatin1Char(':'))) {
                EXPECT_TRUE(entry.startsWith(QStringLiteral("$ORIGIN")))
                    << object.toStdString() << ": " << entry.toStdString();
                EXPECT_FALSE(entry.contains(QStringLiteral(QC_BUILD_TREE))) << object.toStdString();
            }
        }
        // The libraries of ours each one needs resolve inside the prefix; the programs find all of them
        // (the module may leave its own to the host that loads it, which has them loaded already).
        const bool program = QFileInfo(object).absolutePath() == QFileInfo(binDir()).absoluteFilePath();
        const QRegularExpression ours(
            QStringLiteral("^\\s*(lib(?:qc_|ControleQualidade)\\S*) => (.*?)(?: \\(0x[0-9a-f]+\\))?$"),
            QRegularExpression::MultilineOption);
        const Outcome needed = run(QStringLiteral("ldd"), {object});
        ASSERT_EQ(needed.exitCode, 0) << needed.err.toStdString();
        int resolved = 0;
        for (auto m = ours.globalMatch(needed.out); m.hasNext(); ++resolved) {
            const auto library = m.next();
            if (library.captured(2) == QStringLiteral("not found")) {
                EXPECT_FALSE(program) << object.toStdString() << ": " << library.captured(1).toStdString();
                continue;
            }
            EXPECT_EQ(QFileInfo(QFileInfo(library.captured(2)).canonicalFilePath()).path(),
                      QFileInfo(libDir()).canonicalFilePath())
                << object.toStdString() << ": " << library.captured(0).toStdString();
        }
        // Both programs link the database layer and the plant.
        if (program) {
            EXPECT_GE(resolved, 2) << needed.out.toStdString();
        }
    }
}

TEST_F(Install, InstalledHostOpensTheScreenOnAPlantOfTheInstalledGenerator)
{
    const QString plant = scratch(QStringLiteral("plant"));
    const QString settings = scratch(QStringLiteral("qc-settings.ini"));
    const Outcome created =
        run(bin(QStringLiteral("qc-plant")),
            {QStringLiteral("create"), QStringLiteral("--sqlite"), plant, QStringLiteral("--labels"),
             QStringLiteral("200"), QStringLiteral("--settings"), settings});
    ASSERT_EQ(created.exitCode, 0) << created.err.toStdString();

    const QString shot = scratch(QStringLiteral("screen.png"));
    const Outcome host =
        run(bin(QStringLiteral("qc-host")),
            {QStringLiteral("--sqlite"), plant, QStringLiteral("--screenshot"), shot}, settings);
    ASSERT_EQ(host.exitCode, 0) << host.err.toStdString();
    EXPECT_TRUE(host.out.contains(QStringLiteral("(Controle de Qualidade)"))) << host.out.toStdString();
    const QImage image(shot);
    ASSERT_FALSE(image.isNull());
    EXPECT_GE(image.width(), 640);
    EXPECT_GE(image.height(), 400);
    // A drawn screen, not an empty surface: text, frames and the grid give it many shades.
    QSet<QRgb> shades;
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            shades.insert(image.pixel(x, y));
    EXPECT_GE(shades.size(), 16);
}

// The installed host has no defaults beside it: it reads the ones shipped in the shared data folder.
// Named there, a plant that is not there is the one it reports.
TEST_F(Install, InstalledProgramsReadTheShippedDefaults)
{
    const QString file = defaults();
    const QByteArray shipped = contents(file);
    ASSERT_FALSE(shipped.isEmpty());
    const QString missing = scratch(QStringLiteral("planta-dos-padroes"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Append));
        f.write("demo_plant=" + missing.toUtf8() + '\n');
    }
    const Outcome host = run(bin(QStringLiteral("qc-host")), {}, scratch(QStringLiteral("operador.ini")));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(shipped);
    }
    EXPECT_NE(host.exitCode, 0);
    EXPECT_TRUE(host.err.contains(missing)) << host.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(missing));
}

} // namespace
