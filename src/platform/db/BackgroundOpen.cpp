/*
 * Runs a query statement on a worker std::thread and brings its outcome back through the event
 * loop. start() resets the per-run state and spawns the thread. The thread holds the session,
 * executes, and records rows, a cancellation or an exception in a shared Outcome, then sets
 * m_finishedFlag and queues finish() onto this object's thread. finish() joins the thread, hands
 * the callbacks their result unless a cancel was asked, and always emits finished(). cancel()
 * interrupts and arms a 50 ms timer that repeats the interrupt until finish() stops it; the
 * destructor does the same by polling.
 */
#include <platform/db/BackgroundOpen.h>

#include <platform/core/Exception.h>

#include <QEventLoop>

namespace platform {

struct BackgroundOpen::Outcome
{
    ResultSet rows;
    bool ok = false;
    bool cancelled = false;
    std::exception_ptr error;
};

BackgroundOpen::BackgroundOpen(QObject* parent) : QObject(parent)
{
    // A cancel may reach the engine before the statement starts, so the interrupt is repeated
    // every 50 ms while the run lasts.
    m_cancelAgain.setInterval(50);
    connect(&m_cancelAgain, &QTimer::timeout, this, [this] {
        if (m_running && m_session) m_session->cancel();
    });
}

BackgroundOpen::~BackgroundOpen()
{
    if (m_thread.joinable()) {
        m_cancelRequested = true;
        if (m_session) m_session->cancel();
        // The statement may have begun after that first interrupt: keep asking until the thread ends.
        while (!m_finishedFlag.load()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (!m_finishedFlag.load() && m_session) m_session->cancel();
        }
        m_thread.join();
    }
}

void BackgroundOpen::start(Query::Statement statement, Done done, Failed failed)
{
    if (m_running) throw SessionBusy();
    // A thread that ended but whose finish() has not yet run is joined here before m_thread is
    // reassigned.
    if (m_thread.joinable()) m_thread.join();
    m_session = statement.session;
    m_done = std::move(done);
    m_failed = std::move(failed);
    m_cancelRequested = false;
    m_running = true;
    m_finishedFlag = false;
    m_clock.start();
    // The statement is moved into the thread; `this` must outlive it, which the destructor ensures
    // by joining.
    m_thread = std::thread([this, st = std::move(statement)] {
        auto outcome = std::make_shared<Outcome>();
        try {
            const Session::Use hold(*st.session, Session::Use::Mode::Wait);
            outcome->rows = st.session->execute(st.sql, st.values);
            outcome->ok = true;
        } catch (const DatabaseError& e) {
            // An engine cancellation is told apart from a real failure, so a cancelled run never
            // reaches `failed`.
            if (Session::isCancelled(e.code()))
                outcome->cancelled = true;
            else
                outcome->error = std::current_exception();
        } catch (...) {
            outcome->error = std::current_exception();
        }
        m_finishedFlag = true;
        // Queued, so finish() runs on this object's thread even though it is posted from the
        // worker.
        QMetaObject::invokeMethod(
            this, [this, outcome] { finish(outcome); }, Qt::QueuedConnection);
    });
    Q_EMIT started();
}

void BackgroundOpen::cancel()
{
    if (!m_running || m_cancelRequested) return;
    m_cancelRequested = true;
    if (m_session) m_session->cancel();
    m_cancelAgain.start();
}

void BackgroundOpen::finish(const std::shared_ptr<Outcome>& outcome)
{
    if (m_thread.joinable()) m_thread.join();
    m_cancelAgain.stop();
    m_running = false;
    Done done = std::move(m_done);
    Failed failed = std::move(m_failed);
    m_done = nullptr;
    m_failed = nullptr;
    // Rows that arrive after a cancel are not wanted either: the screen keeps what it showed.
    const bool cancelled = m_cancelRequested || outcome->cancelled;
    // Its destructor emits finished() on every path out, including an early return after a cancel.
    struct Finished
    {
        BackgroundOpen* self;
        ~Finished() { Q_EMIT self->finished(); }
    } signal{this};
    if (cancelled) return;
    if (outcome->ok) {
        if (done) done(std::move(outcome->rows));
    } else if (failed) {
        failed(outcome->error);
    }
}

bool BackgroundOpen::wait(int timeoutMs)
{
    if (!m_running) return true;
    QEventLoop loop;
    connect(this, &BackgroundOpen::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return !m_running;
}

} // namespace platform
