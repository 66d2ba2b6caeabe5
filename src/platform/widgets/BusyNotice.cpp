#include <platform/widgets/BusyNotice.h>

#include <platform/db/Session.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

namespace platform {

namespace {

// A wait shorter than this shows only the cursor: a notice flashing up for every brief lock of another
// station's commit would be noise.
constexpr double kNoticeAfterSeconds = 0.5;
// The engine asks again every few tens of milliseconds while it waits; a pause longer than this means
// the statement has its lock (or ended) and the notice goes.
constexpr int kWaitOverMs = 250;

struct Wait
{
    bool active = false;
    bool cancelled = false;
    QElapsedTimer lastAsked;
    QPointer<QProgressDialog> notice;
    QPointer<QTimer> watch;
};

Wait& wait()
{
    static Wait instance;
    return instance;
}

// Ends the wait. The notice and its watch are normally deleted by the event loop, since the watch's
// own timeout may be what ends the wait; `now` deletes them at once, for a caller about to be unloaded
// (their connections run this code).
void endWait(bool now = false)
{
    Wait& w = wait();
    if (!w.active) return;
    w.active = false;
    if (w.watch) {
        if (now)
            delete w.watch.data();
        else
            w.watch->deleteLater();
    }
    if (w.notice) {
        w.notice->hide();
        if (now)
            delete w.notice.data();
        else
            w.notice->deleteLater();
    }
    // The next wait has a notice of its own, also before these are gone.
    w.watch = nullptr;
    w.notice = nullptr;
    QApplication::restoreOverrideCursor();
}

void beginWait()
{
    Wait& w = wait();
    w.active = true;
    w.cancelled = false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The busy handler is not told when the statement gets its lock: the notice goes once the engine
    // stops asking, seen from the event loop the screen returns to.
    auto* watch = new QTimer;
    watch->setInterval(kWaitOverMs / 2);
    QObject::connect(watch, &QTimer::timeout, watch, [] {
        if (wait().lastAsked.elapsed() > kWaitOverMs) endWait();
    });
    watch->start();
    w.watch = watch;
}

void showNotice()
{
    Wait& w = wait();
    auto* notice = new QProgressDialog(QStringLiteral("aguardando outra estação"), QStringLiteral("Cancelar"),
                                       0, 0, nullptr, Qt::Dialog | Qt::WindowTitleHint);
    notice->setObjectName(QLatin1String(BusyNotice::objectName));
    notice->setWindowTitle(QStringLiteral("Banco de dados em uso"));
    notice->setWindowModality(Qt::ApplicationModal); // the waiting screen takes no input meanwhile
    notice->setAutoClose(false);
    notice->setAutoReset(false);
    notice->setMinimumDuration(0);
    QObject::connect(notice, &QProgressDialog::canceled, notice, [] { wait().cancelled = true; });
    notice->show();
    w.notice = notice;
}

bool keepWaiting(double secondsWaited)
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app || QThread::currentThread() != app->thread()) return true;
    Wait& w = wait();
    w.lastAsked.restart();
    if (!w.active) beginWait();
    if (!w.notice && secondsWaited >= kNoticeAfterSeconds) showNotice();
    // Until the modal notice stands in front, the operator's clicks and keys wait: a handler run now would
    // reach the session in the middle of the statement that is waiting.
    QCoreApplication::processEvents(w.notice ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents,
                                    20);
    if (!w.cancelled) return true;
    endWait();
    return false;
}

} // namespace

void BusyNotice::install()
{
    setBusyHandler(&keepWaiting);
}

void BusyNotice::uninstall()
{
    setBusyHandler({});
    endWait(true);
}

} // namespace platform
