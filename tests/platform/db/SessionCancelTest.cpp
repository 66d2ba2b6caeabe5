// A statement interrupted from another thread ends with a code of its own and leaves the session usable;
// while one thread is in a session, another is answered at once instead of waiting.

#include <tests/support/TestPlant.h>

#include <platform/core/Exception.h>
#include <platform/db/Session.h>

#include <QElapsedTimer>
#include <atomic>
#include <chrono>
#include <thread>

using platform::Session;

namespace {

// Runs for minutes unless interrupted.
QString lenta(Backend b)
{
    if (b == Backend::PostgreSQL) return QStringLiteral("SELECT COUNT(*) FROM (SELECT pg_sleep(600)) S");
    return QStringLiteral(
        "WITH RECURSIVE C(N) AS (SELECT 1 UNION ALL SELECT N + 1 FROM C WHERE N < 4000000000) "
        "SELECT COUNT(*) FROM C");
}

int umaLinha(Session& s)
{
    return s.execute(QStringLiteral("SELECT 1 AS N FROM DUAL"), {}).at(0, 0).toInt();
}

} // namespace

using SessionCancelTest = PlantTest;

TEST_P(SessionCancelTest, CancelEndsTheRunningStatementWithItsCodeAndTheSessionGoesOn)
{
    std::unique_ptr<Session> s = plant->connect();
    // With nothing running a cancel touches nothing, not even the next statement.
    s->cancel();
    EXPECT_EQ(umaLinha(*s), 1);

    std::atomic<bool> fim{false};
    QString codigo;
    std::thread leitor([&] {
        try {
            const Session::Use uso(*s, Session::Use::Mode::Wait);
            s->execute(lenta(GetParam()), {});
        } catch (const platform::DatabaseError& e) {
            codigo = e.code();
        }
        fim = true;
    });
    // Until the reader ends, this thread is refused at once instead of waiting for minutes.
    bool recusada = false;
    QElapsedTimer relogio;
    relogio.start();
    while (!recusada && relogio.elapsed() < 10000) {
        try {
            umaLinha(*s);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        } catch (const platform::SessionBusy& e) {
            recusada = true;
            EXPECT_EQ(e.message(), QStringLiteral("Aguarde o término da pesquisa ou cancele-a."));
        }
    }
    EXPECT_TRUE(recusada);
    EXPECT_FALSE(fim);

    relogio.restart();
    // A cancel may reach the engine just before the statement begins: it is asked again until it ends.
    while (!fim && relogio.elapsed() < 20000) {
        s->cancel();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    leitor.join();
    EXPECT_LT(relogio.elapsed(), 10000);
    EXPECT_EQ(codigo, GetParam() == Backend::PostgreSQL ? QStringLiteral("57014")
                                                        : QStringLiteral("SQLITE_INTERRUPT"));
    EXPECT_TRUE(Session::isCancelled(codigo));
    EXPECT_FALSE(Session::isCancelled(QStringLiteral("23502")));
    EXPECT_EQ(umaLinha(*s), 1);
    EXPECT_FALSE(s->inTransaction());
}

INSTANTIATE_ON_BOTH_BACKENDS(SessionCancelTest);
