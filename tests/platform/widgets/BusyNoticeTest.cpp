// A SQLite plant that another station holds: the screen waits with a notice the operator can cancel.
#include <tests/support/TestPlant.h>

#include <platform/core/Exception.h>
#include <platform/widgets/BusyNotice.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <functional>
#include <optional>
#include <thread>

namespace {

QWidget* visibleNotice()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String(platform::BusyNotice::objectName) && w->isVisible()) return w;
    return nullptr;
}

class BusyNoticeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        plant = std::make_unique<TestPlant>(Backend::SQLite);
        writer = plant->connect();
        holder = plant->connect();
        platform::BusyNotice::install();
    }
    void TearDown() override
    {
        platform::BusyNotice::uninstall();
        if (holder && holder->inTransaction()) holder->rollback();
        holder.reset();
        writer.reset();
        plant.reset();
    }

    void write(platform::Session& s)
    {
        s.execute(QStringLiteral("INSERT INTO KELDA.PARAMETRO_PLANTA (NOME, VALOR) VALUES ('ESPERA', 'x')"),
                  {});
    }
    qint64 written()
    {
        return plant
            ->scalar(QStringLiteral("SELECT COUNT(*) FROM KELDA.PARAMETRO_PLANTA WHERE NOME = 'ESPERA'"))
            .toLongLong();
    }

    // Runs `onNotice` once the notice shows, from the event loop the waiting statement keeps alive. The
    // lock is let go after 10 s whatever happens, so that a missing notice fails instead of hanging.
    void whenNoticeShows(std::function<void(QWidget*)> onNotice)
    {
        auto* poll = new QTimer;
        auto started = std::make_shared<QElapsedTimer>();
        started->start();
        QObject::connect(poll, &QTimer::timeout, poll, [this, poll, started, onNotice] {
            if (QWidget* notice = visibleNotice()) {
                poll->deleteLater();
                poll->stop();
                onNotice(notice);
            } else if (started->elapsed() > 10000) {
                poll->deleteLater();
                poll->stop();
                ADD_FAILURE() << "no notice while waiting";
                holder->rollback();
            }
        });
        poll->start(20);
    }

    std::unique_ptr<TestPlant> plant;
    std::unique_ptr<platform::Session> writer;
    std::unique_ptr<platform::Session> holder;
};

} // namespace

TEST_F(BusyNoticeTest, CancelEndsTheWaitAsBusyWithNothingWritten)
{
    holder->begin(); // another station's write transaction holds the plant
    std::optional<Qt::CursorShape> cursor;
    QString label;
    whenNoticeShows([&](QWidget* notice) {
        if (QApplication::overrideCursor()) cursor = QApplication::overrideCursor()->shape();
        if (auto* progress = qobject_cast<QProgressDialog*>(notice)) label = progress->labelText();
        QPushButton* cancel = nullptr;
        for (QPushButton* b : notice->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("Cancelar")) cancel = b;
        ASSERT_NE(cancel, nullptr);
        QTest::mouseClick(cancel, Qt::LeftButton);
    });
    QElapsedTimer clock;
    clock.start();
    QString code, message;
    try {
        write(*writer);
    } catch (const platform::DatabaseError& e) {
        code = e.code();
        message = e.message();
    }
    EXPECT_LT(clock.elapsed(), 10000) << "cancelled, not timed out";
    EXPECT_EQ(cursor, Qt::WaitCursor);
    EXPECT_EQ(label, QStringLiteral("aguardando outra estação"));
    EXPECT_TRUE(code.startsWith(QStringLiteral("SQLITE_BUSY"))) << code.toStdString();
    EXPECT_EQ(
        plant->scalar(QStringLiteral("SELECT mensagem_erro(?) FROM DUAL"), {message}).toString(),
        QStringLiteral("Registro em uso por outro usuário. Aguarde alguns instantes e tente novamente."));
    EXPECT_EQ(visibleNotice(), nullptr) << "the notice goes with the cancelled wait";
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    holder->rollback();
    EXPECT_EQ(written(), 0);
}

// The wait has no end of its own: it lasts beyond the old 30 s only in real life, here it lasts until
// the other station lets go, and the write then goes through.
TEST_F(BusyNoticeTest, ReleasingTheLockLetsTheWriteFinish)
{
    holder->begin();
    bool shown = false;
    whenNoticeShows([&](QWidget*) {
        shown = true;
        holder->rollback();
    });
    write(*writer);
    EXPECT_TRUE(shown);
    EXPECT_EQ(written(), 1);
    // The notice and the cursor go once the screen is back in its event loop.
    QElapsedTimer clock;
    clock.start();
    while ((visibleNotice() || QApplication::overrideCursor()) && clock.elapsed() < 5000)
        QTest::qWait(20);
    EXPECT_EQ(visibleNotice(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A statement run on a worker thread only waits: widgets belong to the interface thread.
TEST_F(BusyNoticeTest, AWorkerThreadWaitsWithoutWidgets)
{
    holder->begin();
    std::atomic<bool> done{false};
    QString failure;
    std::thread worker([&] {
        try {
            write(*writer);
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
        done = true;
    });
    QElapsedTimer clock;
    clock.start();
    bool anyWidget = false;
    while (clock.elapsed() < 1500) {
        QTest::qWait(20);
        anyWidget = anyWidget || visibleNotice() || QApplication::overrideCursor();
    }
    EXPECT_FALSE(done) << "still waiting for the lock";
    holder->rollback();
    worker.join();
    EXPECT_FALSE(anyWidget);
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_EQ(written(), 1);
}
