#include <platform/widgets/EventGuard.h>

#include <platform/core/SilentAbort.h>
#include <platform/widgets/Dialogs.h>

#include <platform/core/Exception.h>

#include <QString>

namespace platform {

namespace {
void showPlain(const std::exception& e)
{
    if (const auto* ours = dynamic_cast<const Exception*>(&e))
        Dialogs::current().error(ours->message());
    else
        Dialogs::current().error(QString::fromUtf8(e.what()));
}
} // namespace

ExceptionHandler& applicationExceptionHandler()
{
    static ExceptionHandler handler = showPlain;
    return handler;
}

void setApplicationExceptionHandler(ExceptionHandler handler)
{
    applicationExceptionHandler() = handler ? std::move(handler) : ExceptionHandler(showPlain);
}

void resetApplicationExceptionHandler()
{
    applicationExceptionHandler() = showPlain;
}

void runGuarded(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (const SilentAbort&) {
    } catch (const SessionBusy& e) {
        // Not a failure: the operator is asked to wait for the search, or to cancel it.
        Dialogs::current().warning(e.message());
    } catch (const std::exception& e) {
        try {
            applicationExceptionHandler()(e);
        } catch (const std::exception& again) {
            // The handler itself failed (its own query, say): still nothing may leave the event.
            showPlain(again);
        }
    }
}

} // namespace platform
