/*
 * Thin wrappers over plant SQL: one returns limpa_sessoes_encerradas' row count, the other empties
 * kelda.kelda_session.
 */
#include <plantdb/lib/SessionRows.h>

namespace plantdb {

qint64 purgeEndedSessions(platform::Session& session)
{
    return session.execute(QStringLiteral("SELECT limpa_sessoes_encerradas() FROM DUAL"), {})
        .at(0, 0)
        .toLongLong();
}

void removeHandOverRows(platform::Session& session)
{
    session.execute(QStringLiteral("DELETE FROM kelda.kelda_session"), {});
}

} // namespace plantdb
