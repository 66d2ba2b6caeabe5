#pragma once

#include <platform/db/Query.h>
#include <platform/db/Session.h>

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <thread>

namespace platform {

// Runs one query's statement on a thread of its own, so that the window keeps working while the database
// reads. The rows reach the caller whole, on the thread that started the statement, when it ends.
//
// The statement holds its session for the whole run (Session::Use, waiting for the interface thread's
// short statements to end first); meanwhile any other use of that session from the interface thread is
// answered with SessionBusy instead of a frozen window. After cancel() the caller hears nothing more
// than finished(): neither rows nor failure, so whatever the screen showed stays as it was.
class BackgroundOpen : public QObject
{
    Q_OBJECT
public:
    using Done = std::function<void(ResultSet&&)>;
    using Failed = std::function<void(std::exception_ptr)>;

    explicit BackgroundOpen(QObject* parent = nullptr);
    ~BackgroundOpen() override; // cancels a running statement and waits for its thread

    bool running() const { return m_running; }
    bool cancelRequested() const { return m_cancelRequested; }
    // Starts the statement; one at a time (raises while one runs). `done` and `failed` run from the event
    // loop and so must not raise.
    void start(Query::Statement statement, Done done, Failed failed);
    // Interrupts the statement; repeated until its thread has ended, for a cancel that reached the engine
    // just before the statement began.
    void cancel();

    qint64 elapsedMs() const { return m_running ? m_clock.elapsed() : 0; }
    qint64 rowsRead() const { return m_running && m_session ? m_session->rowsRead() : 0; }

    // Processes events until the statement has ended and its result was handed on; false on timeout.
    bool wait(int timeoutMs = 120000);

Q_SIGNALS:
    void started();
    // After the rows, the failure or the cancel was handed on.
    void finished();

private:
    struct Outcome;
    void finish(const std::shared_ptr<Outcome>& outcome);

    Session* m_session = nullptr;
    std::thread m_thread;
    bool m_running = false;
    bool m_cancelRequested = false;
    std::atomic<bool> m_finishedFlag{false};
    Done m_done;
    Failed m_failed;
    QElapsedTimer m_clock;
    QTimer m_cancelAgain;
};

} // namespace platform
