// The module in a host that is no Qt program: the host opens its session with the platform's database
// library and reaches the module only through dlopen and its three exports. It makes no application
// object of its own (this program has its own main and links no widgets): whatever the module needs of
// Qt it must bring and take away again, so that a second load in the same process, after the first was
// unloaded, works as the first did.
//
// What the module shows is seen through Qt's object model alone: an observer that every application
// object starts with (qAddPreRoutine) watches the windows shown, reads their texts by property and
// closes them as an operator would, from a timer.
#include <tests/support/ModuloMapeado.h>
#include <tests/support/TestPlant.h>

#include <plantdb/lib/Papel.h>
#include <plantdb/lib/PlantRoutines.h>
#include <plantdb/lib/SessionRows.h>
#include <platform/db/Database.h>
#include <platform/db/LocalTimeZone.h>
#include <platform/db/Query.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>

#include <cstdint>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/mman.h>

namespace {

using DBSyncFn = void (*)(std::intptr_t, void*, std::intptr_t);
using ExFn = void (*)(std::intptr_t, unsigned char);
using LibExitFn = void (*)();

// A window the module showed, as the operator saw it.
struct Window
{
    QString title;
    QString objectName;
    QStringList texts; // its own text and every text of its children, in the order of the object tree
};

// Records every window the module shows while it runs, and closes the ones asked for: modal ones, from
// a timer, as the operator would.
struct Watch
{
    QList<Window> seen;
    QList<QPointer<QObject>> objects; // the windows seen, while they exist
    bool closeScreens = true;
};
Watch* watch = nullptr;

QStringList textsOf(QObject* o)
{
    QStringList texts;
    for (QObject* x : QList<QObject*>{o} + o->findChildren<QObject*>()) {
        for (const char* property : {"text", "plainText"}) {
            const QString t = x->property(property).toString();
            if (!t.isEmpty()) texts << t;
        }
    }
    return texts;
}

class Observer : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // Windows only: a widget without a parent, or a dialog over another window.
        if (e->type() != QEvent::Show || !watch || !o->isWidgetType() ||
            (o->parent() && !o->inherits("QDialog")))
            return false;
        watch->seen << Window{o->property("windowTitle").toString(), o->objectName(), textsOf(o)};
        watch->objects << o;
        const bool screen = o->objectName() == QStringLiteral("F_BloqueioProducao");
        if (!screen || watch->closeScreens) {
            QPointer<QObject> target(o);
            QTimer::singleShot(100, o, [target] {
                if (target) QMetaObject::invokeMethod(target, "reject");
            });
        }
        return false;
    }
};

// Runs as every application object starts, whoever makes it.
void observeTheApplication()
{
    auto* observer = new Observer(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(observer);
}

// The module, loaded from disk as the host loads it.
struct Module
{
    void* library = nullptr;
    DBSyncFn dbSync = nullptr;
    ExFn openScreen = nullptr;
    LibExitFn libExit = nullptr;

    bool load()
    {
        library = dlopen(modulePath().toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            ADD_FAILURE() << dlerror();
            return false;
        }
        dbSync = reinterpret_cast<DBSyncFn>(dlsym(library, "DBSync"));
        openScreen = reinterpret_cast<ExFn>(dlsym(library, "Ex_F_BloqueioProducao"));
        libExit = reinterpret_cast<LibExitFn>(dlsym(library, "LibExit"));
        EXPECT_TRUE(dbSync && openScreen && libExit);
        return dbSync && openScreen && libExit;
    }
    // Unloads it, and tells whether it is really gone from the process.
    // Unloads it, and tells whether it is really gone from the process. Where it was stays unusable for
    // the rest of the process: the next load lands elsewhere, and whatever still pointed into the old
    // one (a callback, a text the process kept) fails at once instead of finding the new copy there.
    bool unload()
    {
        const auto [from, to] = moduleAddresses();
        EXPECT_EQ(dlclose(std::exchange(library, nullptr)), 0) << dlerror();
        void* still = dlopen(modulePath().toLocal8Bit().constData(), RTLD_NOW | RTLD_NOLOAD);
        if (still) dlclose(still);
        if (still || moduleMapped()) return false;
        if (from && to > from) {
            void* fence = mmap(reinterpret_cast<void*>(from), to - from, PROT_NONE,
                               MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
            EXPECT_NE(fence, MAP_FAILED);
        }
        return true;
    }
};

class ForeignHostTest : public PlantTest
{
protected:
    void SetUp() override
    {
        PlantTest::SetUp();
        if (!plant) return;
        // The host's session, prepared as a host of the suite prepares its own.
        plantdb::installSqliteRoutines();
        database = std::make_unique<platform::Database>(QStringLiteral("Host_Base"));
        database->setParams({QStringLiteral("SERVER NAME=") + plant->serverName(),
                             QStringLiteral("USER NAME=") + plant->loginUser()});
        database->afterConnect = [](platform::Database& db) {
            plantdb::habilitaPapel(*db.handle(), testRolePassword());
            platform::Query q(nullptr, QStringLiteral("Host_Base"));
            q.setSql({QStringLiteral("SELECT set_nls_parameters() FROM DUAL")});
            q.execSQL();
            q.setSql({QStringLiteral("SELECT set_empresa(1) FROM DUAL")});
            q.execSQL();
        };
        database->open();
    }
    void TearDown() override
    {
        database.reset();
        PlantTest::TearDown();
    }
    void leaveHandOverRows(int language)
    {
        platform::Query q(nullptr, QStringLiteral("Host_Base"));
        q.setSql({QStringLiteral("INSERT INTO kelda.kelda_session (name, c_value, n_value)"),
                  QStringLiteral("VALUES (:name, :valor, :ordem)")});
        int order = 0;
        for (const auto& [key, value] : {std::pair{QStringLiteral("LANGUAGE"), QString::number(language)},
                                         std::pair{QStringLiteral("SERVER NAME"), plant->serverName()},
                                         std::pair{QStringLiteral("USER NAME"), plant->loginUser()},
                                         std::pair{QStringLiteral("DEFAULT COMPANY"), QStringLiteral("1")}}) {
            q.paramByName(QStringLiteral("name")).setText(QStringLiteral("*BDE*") + key);
            q.paramByName(QStringLiteral("valor")).setText(value);
            q.paramByName(QStringLiteral("ordem")).setInteger(++order);
            q.execSQL();
        }
    }
    qint64 handOverRows()
    {
        platform::Query q(nullptr, QStringLiteral("Host_Base"));
        q.setSql({QStringLiteral("SELECT COUNT(*) N FROM kelda.kelda_session")});
        q.open();
        return q.asString(QStringLiteral("N")).toLongLong();
    }

    std::unique_ptr<platform::Database> database;
};

// Load, DBSync, the screen, LibExit, DBSync, the screen, LibExit; unload; and all of it again in the same
// process. Each DBSync adopts the host's session (it reads and consumes the hand-over rows there); each
// LibExit leaves no application object behind; each unload takes the module out of the process.
TEST_P(ForeignHostTest, RunsTwiceInOneProcessAndUnloadsCompletely)
{
    ASSERT_EQ(QCoreApplication::instance(), nullptr) << "this host must have no application object";
    Watch w;
    watch = &w;
    for (int load = 1; load <= 2; ++load) {
        SCOPED_TRACE(load);
        Module module;
        ASSERT_TRUE(module.load());
        ASSERT_TRUE(moduleMapped());
        for (const bool modal : {true, false}) {
            SCOPED_TRACE(modal ? "modal" : "modeless");
            w = Watch{};
            leaveHandOverRows(modal ? 3 : 2);
            module.dbSync(0, database->handle(), 0);
            EXPECT_EQ(handOverRows(), 0);
            ASSERT_NE(QCoreApplication::instance(), nullptr);
            // A modal screen is closed by the observer's timer and freed when the call returns; a
            // modeless one stays open until LibExit frees it.
            w.closeScreens = modal;
            module.openScreen(0, modal ? 1 : 0);
            ASSERT_EQ(w.seen.size(), 1);
            EXPECT_EQ(w.seen.at(0).title, QStringLiteral("Controle de Qualidade"));
            EXPECT_EQ(w.objects.at(0).isNull(), modal);
            module.libExit();
            EXPECT_TRUE(w.objects.at(0).isNull());
            EXPECT_EQ(QCoreApplication::instance(), nullptr);
        }
        EXPECT_TRUE(module.unload());
        // The host's session is still the host's and works, with nothing of the module's code or data left
        // in it (the statements it ran there among them): the host clears its hand-over rows, as the
        // suite's host does after every run.
        plantdb::removeHandOverRows(*database->handle());
        EXPECT_EQ(handOverRows(), 0);
    }

    // A host that unloads the module without LibExit: what LibExit frees goes with the unload.
    Module module;
    ASSERT_TRUE(module.load());
    w = Watch{};
    w.closeScreens = false;
    module.dbSync(0, database->handle(), 0);
    module.openScreen(0, 0);
    ASSERT_EQ(w.seen.size(), 1);
    EXPECT_TRUE(module.unload());
    EXPECT_TRUE(w.objects.at(0).isNull());
    EXPECT_EQ(QCoreApplication::instance(), nullptr);
    EXPECT_EQ(handOverRows(), 0);
    watch = nullptr;
}

INSTANTIATE_ON_BOTH_BACKENDS(ForeignHostTest);

// A handle that is no session is said to be one, in the module's error dialog; DBSync returns, and the
// module ends and unloads as after any call.
TEST(ForeignHost, ANullHandleIsAnInvalidSession)
{
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    Watch w;
    watch = &w;
    Module module;
    ASSERT_TRUE(module.load());
    module.dbSync(0, nullptr, 0);
    ASSERT_EQ(w.seen.size(), 1);
    EXPECT_TRUE(w.seen.at(0).texts.contains(QStringLiteral("Sessão de banco de dados inválida.")))
        << w.seen.at(0).texts.join(QStringLiteral(" | ")).toStdString();
    module.libExit();
    EXPECT_EQ(QCoreApplication::instance(), nullptr);
    EXPECT_TRUE(module.unload());
    watch = nullptr;
}

// The host sees the module's three entry points and nothing else of it, and the module finds the
// platform's libraries from its own folder, wherever it was built or installed.
TEST(ForeignHost, TheModuleShowsOnlyItsThreeEntryPoints)
{
    QProcess readelf;
    readelf.start(QStringLiteral("readelf"),
                  {QStringLiteral("--dyn-syms"), QStringLiteral("-d"), QStringLiteral("-W"),
                   QFileInfo(modulePath()).canonicalFilePath()});
    ASSERT_TRUE(readelf.waitForFinished(30000));
    ASSERT_EQ(readelf.exitCode(), 0);
    const QString out = QString::fromLocal8Bit(readelf.readAllStandardOutput());
    // Symbol table rows: Num: Value Size Type Bind Vis Ndx Name; the defined ones have a section index.
    static const QRegularExpression row(
        QStringLiteral(R"(^\s*\d+: [0-9a-f]+\s+\d+\s+\w+\s+(\w+)\s+\w+\s+(\w+)\s+(\S+))"),
        QRegularExpression::MultilineOption);
    QStringList defined;
    bool unique = false;
    for (auto m = row.globalMatch(out); m.hasNext();) {
        const QRegularExpressionMatch r = m.next();
        if (r.captured(1) == QStringLiteral("UNIQUE")) unique = true;
        if (r.captured(2) != QStringLiteral("UND")) defined << r.captured(3).section(QLatin1Char('@'), 0, 0);
    }
    defined.sort();
    EXPECT_EQ(defined.join(QLatin1Char(' ')).toStdString(), "DBSync Ex_F_BloqueioProducao LibExit");
    EXPECT_FALSE(unique);
    const QRegularExpressionMatch runpath =
        QRegularExpression(QStringLiteral(R"(\((?:RUNPATH|RPATH)\)\s+.*\[(.*)\])")).match(out);
    ASSERT_TRUE(runpath.hasMatch()) << out.toStdString();
    EXPECT_EQ(runpath.captured(1), QStringLiteral("$ORIGIN"));
    EXPECT_TRUE(out.contains(QStringLiteral("[libControleQualidade.so.1]"))) << "soname";
}

} // namespace

int main(int argc, char** argv)
{
    platform::readLocalTimeZoneOnce();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qAddPreRoutine(observeTheApplication);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
