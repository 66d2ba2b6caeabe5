// A host written with Qt (this program has its own application object) loads the module, works with its
// screen, ends and unloads it, and goes on with windows of its own; then it loads the module again.
// Where the unloaded module was stays unusable for the rest of the process, so that whatever the host's
// Qt still held of it (a callback, a text kept in a cache) fails at once instead of finding the next
// load's copy at the same place.
#include <tests/support/ModuloMapeado.h>
#include <tests/support/TestPlant.h>

#include <plantdb/lib/Papel.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include <cstdint>
#include <dlfcn.h>
#include <sys/mman.h>

namespace {

using DBSyncFn = void (*)(std::intptr_t, void*, std::intptr_t);
using ExFn = void (*)(std::intptr_t, unsigned char);
using LibExitFn = void (*)();

QWidget* screen()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("F_BloqueioProducao") && w->isVisible()) return w;
    return nullptr;
}

class QtHostReloadTest : public PlantTest
{
};

TEST_P(QtHostReloadTest, TheHostGoesOnAfterTheModuleIsGoneAndLoadsItAgain)
{
    auto host = plant->connect();
    plantdb::habilitaPapel(*host, testRolePassword());
    const QList<QWidget*> before = QApplication::topLevelWidgets();
    for (int load = 1; load <= 2; ++load) {
        SCOPED_TRACE(load);
        void* library = dlopen(modulePath().toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        auto dbSync = reinterpret_cast<DBSyncFn>(dlsym(library, "DBSync"));
        auto openScreen = reinterpret_cast<ExFn>(dlsym(library, "Ex_F_BloqueioProducao"));
        auto libExit = reinterpret_cast<LibExitFn>(dlsym(library, "LibExit"));
        ASSERT_TRUE(dbSync && openScreen && libExit);

        // The screen, painted.
        dbSync(0, host.get(), 0);
        openScreen(0, 0);
        QPointer<QWidget> s = screen();
        ASSERT_TRUE(s);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(s));
        EXPECT_FALSE(s->grab().isNull());
        libExit();
        EXPECT_TRUE(s.isNull());
        EXPECT_EQ(QApplication::topLevelWidgets(), before);

        const auto [from, to] = moduleAddresses();
        ASSERT_EQ(dlclose(library), 0);
        EXPECT_EQ(moduleAddresses().first, 0u) << "the module is still mapped";
        ASSERT_GT(to, from);
        EXPECT_NE(mmap(reinterpret_cast<void*>(from), to - from, PROT_NONE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0),
                  MAP_FAILED);

        // The host's own window, in the module's font and in its own, with the session the module used.
        for (const QFont& font : {QFont(QString::fromLatin1("MS Sans Serif"), 8), QApplication::font()}) {
            QLabel own(QStringLiteral("Controle de Qualidade"));
            own.setFont(font);
            own.show();
            EXPECT_FALSE(own.grab().isNull());
        }
        EXPECT_EQ(host->execute(QStringLiteral("SELECT COUNT(*) FROM kelda.kelda_session"), {}).rowCount(),
                  1);
    }
}

INSTANTIATE_ON_BOTH_BACKENDS(QtHostReloadTest);

} // namespace
