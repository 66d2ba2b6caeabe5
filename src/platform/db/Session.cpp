/*
 * Keeps one thread at a time inside a session: Use counts nested entries of the owning thread
 * under m_gate, and the last one out clears the owner and wakes any waiters.
 */
#include <platform/core/Exception.h>
#include <platform/db/Session.h>

namespace platform {

bool Session::isCancelled(const QString& errorCode)
{
    return errorCode == QLatin1String("57014") || errorCode == QLatin1String("SQLITE_INTERRUPT");
}

Session::Use::Use(Session& session, Mode mode) : m_session(session)
{
    std::unique_lock lock(session.m_gate);
    const std::thread::id me = std::this_thread::get_id();
    // The owner coming back in only deepens the count, so nested Uses on one thread never block
    // themselves.
    if (session.m_depth > 0 && session.m_owner != me) {
        if (mode == Mode::Refuse) throw SessionBusy();
        session.m_gateFree.wait(lock, [&] { return session.m_depth == 0; });
    }
    session.m_owner = me;
    ++session.m_depth;
}

Session::Use::~Use()
{
    std::lock_guard lock(m_session.m_gate);
    if (--m_session.m_depth == 0) {
        m_session.m_owner = {};
        m_session.m_gateFree.notify_all();
    }
}

} // namespace platform
