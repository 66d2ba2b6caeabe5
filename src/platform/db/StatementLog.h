#pragma once

#include <platform/core/Exception.h>
#include <platform/db/ResultSet.h>

#include <QElapsedTimer>
#include <QString>
#include <type_traits>

namespace platform {

class Session;

// What the log says of the statements a session runs: a failure with the engine's message and the
// statement's text (never its bound values, which may be anything the operator typed); at debug level,
// every statement with its time and rows. A cancelled statement is no failure: it is noted as such.
void logStatementFailure(const Session& session, const QString& sql, qsizetype values,
                         const DatabaseError& e);
void logStatementDone(const Session& session, const QString& sql, qsizetype values, qint64 milliseconds,
                      const ResultSet* rows);
bool statementsLogged();

// Runs `run` (a session's own work on `sql`) under the log.
template <typename Run>
auto loggedStatement(const Session& session, const QString& sql, qsizetype values, Run&& run)
    -> decltype(run())
{
    const bool each = statementsLogged();
    QElapsedTimer clock;
    if (each) clock.start();
    try {
        if constexpr (std::is_void_v<decltype(run())>) {
            run();
            if (each) logStatementDone(session, sql, values, clock.elapsed(), nullptr);
        } else {
            auto result = run();
            if (each) logStatementDone(session, sql, values, clock.elapsed(), &result);
            return result;
        }
    } catch (const DatabaseError& e) {
        logStatementFailure(session, sql, values, e);
        throw;
    }
}

} // namespace platform
