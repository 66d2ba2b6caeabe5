// The stand-in host program: opens the plant database, leaves the module its hand-over rows, loads
// the module from disk and opens the quality-control screen through the module's exports.
#include <plantdb/lib/Papel.h>
#include <plantdb/lib/PlantRoutines.h>
#include <plantdb/lib/SessionRows.h>
#include <platform/core/Exception.h>
#include <platform/db/Database.h>
#include <platform/db/InstallationSettings.h>
#include <platform/db/LocalTimeZone.h>
#include <platform/db/Passwords.h>
#include <platform/db/Query.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <libpq-fe.h>
#include <memory>

namespace {

using DBSyncFn = void (*)(std::intptr_t, void*, std::intptr_t);
using ExFn = void (*)(std::intptr_t, unsigned char);
using LibExitFn = void (*)();

void fail(const QString& message)
{
    std::fprintf(stderr, "qc-host: %s\n", message.toLocal8Bit().constData());
}

// The hand-over rows are the module's to read once: gone when it has failed to load or has ended.
// Returns whether they went.
bool removeHandOver(platform::Database& database)
{
    try {
        if (database.connected() && !database.connectionLost())
            plantdb::removeHandOverRows(*database.handle());
        return true;
    } catch (const platform::Exception& e) {
        fail(e.message());
        return false;
    }
}

// The user named in a PostgreSQL connection string (key=value words or a URI), empty when it names none.
// libpq reads it as it would to connect.
QString userInConnectionString(const QString& conninfo)
{
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(conninfo.toUtf8().constData(), &error);
    if (error) PQfreemem(error);
    if (!options) return {};
    QString found;
    for (const PQconninfoOption* o = options; o->keyword; ++o)
        if (qstrcmp(o->keyword, "user") == 0 && o->val) found = QString::fromUtf8(o->val);
    PQconninfoFree(options);
    return found;
}

// Who the host works as: the --user given; else, on PostgreSQL, the user the connection string names;
// else the setting db_user.
QString databaseUser(const QString& option, const QString& conninfo)
{
    if (!option.isEmpty()) return option;
    if (!conninfo.isEmpty()) {
        const QString named = userInConnectionString(conninfo);
        if (!named.isEmpty()) return named;
    }
    return platform::InstallationSettings::value(QStringLiteral("db_user"));
}

// The picture of cycle `cycle` of a --repeat run: the file given for the first, then file-cycle2.png, ...
QString cycleFile(const QString& file, int cycle)
{
    if (cycle == 1) return file;
    return QFileInfo(file).path() + QLatin1Char('/') + QFileInfo(file).completeBaseName() +
           QStringLiteral("-cycle%1.png").arg(cycle);
}

// Saves a picture of every window the module shows (the screen, and any message or error dialog
// raised over it) and closes it; the first picture goes to `file`, later ones to file-2.png, ...
// Stops once the screen itself has been taken. Deleting the returned object ends the watch.
std::unique_ptr<QObject> arrangeScreenshot(const QString& file)
{
    auto watch = std::make_unique<QObject>();
    auto* timer = new QTimer(watch.get());
    auto seen = std::make_shared<QHash<QWidget*, int>>();
    auto taken = std::make_shared<int>(0);
    // Never wait forever on a screen that does not appear.
    auto* watchdog = new QTimer(watch.get());
    watchdog->setSingleShot(true);
    QObject::connect(watchdog, &QTimer::timeout, [] {
        fail(QStringLiteral("a tela não apareceu a tempo"));
        std::_Exit(3);
    });
    QObject::connect(timer, &QTimer::timeout, watch.get(), [timer, watchdog, seen, taken, file] {
        QWidget* target = QApplication::activeModalWidget();
        if (!target) {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->windowTitle() == QStringLiteral("Controle de Qualidade")) target = w;
        }
        if (!target || !target->isVisible()) return;
        // Let the window lay itself out and paint once before taking the picture.
        if (++(*seen)[target] < 3) return;
        const QString name = *taken == 0 ? file
                                         : QFileInfo(file).path() + QLatin1Char('/') +
                                               QFileInfo(file).completeBaseName() +
                                               QStringLiteral("-%1.png").arg(*taken + 1);
        ++*taken;
        if (auto* box = qobject_cast<QMessageBox*>(target))
            std::fprintf(stderr, "qc-host: message: %s\n", box->text().toLocal8Bit().constData());
        if (!target->grab().save(name, "PNG"))
            fail(QStringLiteral("não foi possível gravar %1").arg(name));
        else
            std::printf("screenshot: %s (%s)\n", name.toLocal8Bit().constData(),
                        target->windowTitle().toLocal8Bit().constData());
        std::fflush(stdout);
        const bool screen = target->windowTitle() == QStringLiteral("Controle de Qualidade");
        seen->remove(target);
        target->close();
        if (screen) {
            timer->stop();
            watchdog->stop();
        }
    });
    timer->start(150);
    watchdog->start(60000);
    return watch;
}

// Leaves the module its hand-over rows, read (and consumed) by it on this same session.
bool leaveHandOver(platform::Database& database, const QStringList& rows)
{
    try {
        platform::Query q(nullptr, database.alias());
        q.setSql({QStringLiteral("INSERT INTO kelda.kelda_session (name, c_value, n_value)"),
                  QStringLiteral("VALUES (:name, :valor, :ordem)")});
        int order = 0;
        for (const QString& row : rows) {
            const qsizetype eq = row.indexOf(QLatin1Char('='));
            if (eq <= 0) {
                fail(QStringLiteral("parâmetro sem '=': %1").arg(row));
                removeHandOver(database);
                return false;
            }
            q.paramByName(QStringLiteral("name")).setText(QStringLiteral("*BDE*") + row.left(eq));
            q.paramByName(QStringLiteral("valor")).setText(row.mid(eq + 1));
            q.paramByName(QStringLiteral("ordem")).setInteger(++order);
            q.execSQL();
        }
        return true;
    } catch (const platform::Exception& e) {
        fail(e.message());
        removeHandOver(database);
        return false;
    }
}

struct Cycle
{
    QString modulePath;
    QStringList handOver;
    bool modeless = false;
    QString screenshot; // empty: none
};

// One run of the module as the suite drives it: hand-over rows, load, DBSync, the screen, LibExit,
// unload, and the rows gone. Returns the host's exit code.
int runModule(QApplication& app, platform::Database& database, const Cycle& cycle)
{
    if (!leaveHandOver(database, cycle.handOver)) return 2;
    void* library = dlopen(cycle.modulePath.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        fail(QStringLiteral("não foi possível carregar o módulo %1: %2")
                 .arg(cycle.modulePath, QString::fromLocal8Bit(dlerror())));
        removeHandOver(database);
        return 2;
    }
    auto dbSync = reinterpret_cast<DBSyncFn>(dlsym(library, "DBSync"));
    auto openScreen = reinterpret_cast<ExFn>(dlsym(library, "Ex_F_BloqueioProducao"));
    auto libExit = reinterpret_cast<LibExitFn>(dlsym(library, "LibExit"));
    if (!dbSync || !openScreen || !libExit) {
        fail(QStringLiteral("o módulo %1 não exporta DBSync, Ex_F_BloqueioProducao e LibExit")
                 .arg(cycle.modulePath));
        dlclose(library);
        removeHandOver(database);
        return 2;
    }

    std::unique_ptr<QObject> capture;
    if (!cycle.screenshot.isEmpty()) capture = arrangeScreenshot(cycle.screenshot);
    dbSync(0, database.handle(), 0);
    openScreen(0, cycle.modeless ? 0 : 1);
    if (cycle.modeless && !QApplication::topLevelWidgets().isEmpty()) app.exec();
    capture.reset();
    libExit();
    dlclose(library);
    return removeHandOver(database) ? 0 : 2;
}

// The module beside the host, as the build lays them out; else in the installation's library folder,
// which the build names relative to the programs' folder.
QString defaultModulePath(const QString& exeDir)
{
    const QString name = QStringLiteral("libControleQualidade.so");
    const QString beside = QDir(exeDir).filePath(name);
    if (QFileInfo::exists(beside)) return beside;
    return QDir::cleanPath(QDir(exeDir).filePath(QStringLiteral(QC_MODULE_DIR_FROM_BINDIR "/") + name));
}

} // namespace

int main(int argc, char** argv)
{
    platform::readLocalTimeZoneOnce();
    // --help and --version only print: they need no display, and without one the application object a
    // screen needs would end the process before they are answered.
    const bool onlyPrints = std::any_of(argv + 1, argv + argc, [](const char* a) {
        return !std::strcmp(a, "--help") || !std::strcmp(a, "-h") || !std::strcmp(a, "--help-all") ||
               !std::strcmp(a, "--version") || !std::strcmp(a, "-v");
    });
    if (onlyPrints && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
        qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qc-host"));
    QApplication::setApplicationVersion(QStringLiteral(QC_VERSION));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Opens the quality-control screen on a plant database."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption sqlite(QStringLiteral("sqlite"),
                                    QStringLiteral("SQLite plant folder (default: the demo plant)."),
                                    QStringLiteral("DIR"));
    const QCommandLineOption postgres(
        QStringLiteral("postgres"),
        QStringLiteral("PostgreSQL plant: connection string or URI, without a password (the password comes "
                       "from setting db_password, PGPASSWORD or ~/.pgpass)."),
        QStringLiteral("DSN"));
    const QCommandLineOption user(QStringLiteral("user"),
                                  QStringLiteral("Database user (default: installation setting db_user)."),
                                  QStringLiteral("NAME"));
    const QCommandLineOption language(
        QStringLiteral("language"),
        QStringLiteral("Operator's language: 1 Portuguese, 2 Spanish, 3 English."), QStringLiteral("N"),
        QStringLiteral("1"));
    const QCommandLineOption company(QStringLiteral("company"), QStringLiteral("Session's current company."),
                                     QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption param(
        QStringLiteral("param"),
        QStringLiteral("Further connection key handed over to the module (repeatable)."),
        QStringLiteral("KEY=VALUE"));
    const QCommandLineOption modeless(QStringLiteral("modeless"),
                                      QStringLiteral("Show the screen without waiting for it."));
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                        QStringLiteral("Save a PNG of the screen once shown, then close it."),
                                        QStringLiteral("FILE"));
    const QCommandLineOption module(QStringLiteral("module"), QStringLiteral("The module's shared library."),
                                    QStringLiteral("PATH"));
    const QCommandLineOption repeat(
        QStringLiteral("repeat"),
        QStringLiteral(
            "Run the whole cycle (hand-over rows, load, DBSync, screen, LibExit, unload) N times in "
            "this process; with --screenshot, one picture per cycle (FILE, FILE-cycle2.png, ...)."),
        QStringLiteral("N"), QStringLiteral("1"));
    // Hidden: raises an error in the module's first event after the screen opens, to see the error dialog.
    QCommandLineOption failure(QStringLiteral("falha-teste"),
                               QStringLiteral("Raise this error inside the module."), QStringLiteral("TEXT"));
    failure.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOptions(
        {sqlite, postgres, user, language, company, param, modeless, screenshot, module, repeat, failure});
    parser.process(app);

    // A language or company that is no whole number in its range would reach the module as garbage.
    bool ok = false;
    const int languageCode = parser.value(language).trimmed().toInt(&ok);
    if (!ok || languageCode < 1 || languageCode > 3) {
        fail(QStringLiteral("--language aceita 1 (português), 2 (espanhol) ou 3 (inglês), não \"%1\".")
                 .arg(parser.value(language)));
        return 2;
    }
    const qlonglong companyCode = parser.value(company).trimmed().toLongLong(&ok);
    if (!ok || companyCode < 1) {
        fail(
            QStringLiteral("--company aceita o código de uma empresa (um número inteiro maior que zero), não "
                           "\"%1\".")
                .arg(parser.value(company)));
        return 2;
    }

    const int repeatCount = parser.value(repeat).trimmed().toInt(&ok);
    if (!ok || repeatCount < 1) {
        fail(QStringLiteral(
                 "--repeat aceita um número de vezes (um número inteiro maior que zero), não \"%1\".")
                 .arg(parser.value(repeat)));
        return 2;
    }

    // What is on a command line every account of the machine reads in the process list, and the
    // hand-over rows would carry it into the database: a password goes neither way.
    const auto refusePassword = [](const QString& option) {
        fail(QStringLiteral("a senha do banco de dados não pode ser passada na linha de comando (%1): "
                            "informe-a na configuração db_password, em PGPASSWORD ou em ~/.pgpass.")
                 .arg(option));
        return 2;
    };
    if (parser.isSet(postgres) &&
        platform::carriesPassword(QStringLiteral("SERVER NAME"), parser.value(postgres)))
        return refusePassword(QStringLiteral("--postgres"));
    for (const QString& row : parser.values(param)) {
        const qsizetype eq = row.indexOf(QLatin1Char('='));
        if (platform::carriesPassword(eq < 0 ? row : row.left(eq), eq < 0 ? QString() : row.mid(eq + 1)))
            return refusePassword(QStringLiteral("--param"));
    }

    const QString exeDir = QCoreApplication::applicationDirPath();
    QString server;
    if (parser.isSet(postgres)) {
        server = parser.value(postgres);
    } else {
        server = parser.value(sqlite);
        if (server.isEmpty())
            server = platform::InstallationSettings::value(
                QStringLiteral("demo_plant"), QDir(exeDir).filePath(QStringLiteral("../demo-plant")));
        server = QDir::cleanPath(QFileInfo(server).absoluteFilePath());
    }
    const QString userName = databaseUser(parser.isSet(user) ? parser.value(user) : QString(),
                                          parser.isSet(postgres) ? parser.value(postgres) : QString());

    plantdb::installSqliteRoutines();
    platform::Database database(QStringLiteral("Host_Base"));
    database.setParams({QStringLiteral("SERVER NAME=") + server, QStringLiteral("USER NAME=") + userName});
    // The suite prepares its session as the module would prepare its own: role, language settings, company.
    database.afterConnect = [&](platform::Database& db) {
        plantdb::habilitaPapel(*db.handle(),
                               platform::InstallationSettings::value(QStringLiteral("role_password")));
        platform::Query q(nullptr, QStringLiteral("Host_Base"));
        q.setSql({QStringLiteral("SELECT set_nls_parameters() FROM DUAL")});
        q.execSQL();
        q.setSql({QStringLiteral("SELECT set_empresa(:empresa) FROM DUAL")});
        q.paramByName(QStringLiteral("empresa")).setFloat(parser.value(company).toDouble());
        q.execSQL();
        // What ended sessions left (hand-over rows among it) goes as this one starts; a failure to clear
        // it keeps nobody from working, and the next session tries again.
        try {
            plantdb::purgeEndedSessions(*db.handle());
        } catch (const platform::DatabaseError& e) {
            fail(e.message());
        }
    };
    try {
        database.open();
    } catch (const platform::Exception& e) {
        fail(e.message());
        removeHandOver(database);
        return 2;
    }
    // Hand-over rows, read (and consumed) by the module on this same session.
    QStringList rows{QStringLiteral("LANGUAGE=") + parser.value(language),
                     QStringLiteral("SERVER NAME=") + server, QStringLiteral("USER NAME=") + userName,
                     QStringLiteral("DEFAULT COMPANY=") + parser.value(company)};
    rows << parser.values(param);

    const QString modulePath = parser.isSet(module) ? parser.value(module) : defaultModulePath(exeDir);
    if (parser.isSet(failure)) qputenv("QC_FALHA_TESTE", parser.value(failure).toUtf8());
    for (int n = 1; n <= repeatCount; ++n) {
        const Cycle cycle{modulePath, rows, parser.isSet(modeless),
                          parser.isSet(screenshot) ? cycleFile(parser.value(screenshot), n) : QString()};
        if (const int code = runModule(app, database, cycle)) return code;
    }
    return 0;
}
