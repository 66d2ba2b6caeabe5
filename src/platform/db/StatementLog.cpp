/*
 * Writes the log lines for the statements a session runs. A cancelled statement is an info line
 * with its text cut short. A failure is a warning with the engine's message, the number of bound
 * values and the statement, shown whole only when debug logging is on. A finished statement is a
 * debug line with its time, rows read or changed, and its whole text. oneLine folds every
 * statement text onto one line before it is written.
 */
#include <platform/db/StatementLog.h>

#include <platform/core/Log.h>
#include <platform/db/Session.h>

namespace platform {

namespace {
// The statement on one line; a long one (the labels search runs to pages) cut short unless the whole is
// asked for.
QString oneLine(const QString& sql, bool whole)
{
    // simplified() trims the ends and turns every run of whitespace, line breaks included, into
    // one space, so a statement spread over many lines logs as a single line.
    QString s = sql.simplified();
    constexpr qsizetype shown = 400;
    // For example, a 1000-character statement not asked for whole keeps its first 400 characters
    // followed by " …".
    if (!whole && s.size() > shown) s = s.left(shown) + QStringLiteral(" …");
    return s;
}
} // namespace

bool statementsLogged()
{
    return qcDb().isDebugEnabled();
}

void logStatementFailure(const Session& session, const QString& sql, qsizetype values, const DatabaseError& e)
{
    if (Session::isCancelled(e.code())) {
        qCInfo(qcDb).noquote()
            << QStringLiteral("comando cancelado (%1): %2").arg(session.description(), oneLine(sql, false));
        return;
    }
    qCWarning(qcDb).noquote() << QStringLiteral("comando falhou (%1, %2 parâmetros): %3\n%4")
                                     .arg(session.description(), QString::number(values), e.message(),
                                          oneLine(sql, qcDb().isDebugEnabled()));
}

void logStatementDone(const Session& session, const QString& sql, qsizetype values, qint64 milliseconds,
                      const ResultSet* rows)
{
    QString counts;
    // A null ResultSet means the work returned nothing and no count is written; a result with
    // columns reports rows read, one without columns reports rows changed.
    if (rows)
        counts = rows->columnCount() > 0 ? QStringLiteral(", %1 linha(s)").arg(rows->rowCount())
                                         : QStringLiteral(", %1 alterada(s)").arg(rows->rowsAffected);
    qCDebug(qcDb).noquote() << QStringLiteral("%1 ms%2 (%3, %4 parâmetros): %5")
                                   .arg(QString::number(milliseconds), counts, session.description(),
                                        QString::number(values), oneLine(sql, true));
}

} // namespace platform
