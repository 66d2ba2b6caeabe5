#pragma once

#include <platform/db/Session.h>

namespace plantdb {

// Deletes the key lists, hand-over rows and inconsistencies that ended sessions left behind
// (limpa_sessoes_encerradas); returns how many rows went. Each session runs it as it starts.
qint64 purgeEndedSessions(platform::Session& session);

// Deletes the session's own hand-over rows: once the module has read them, or has failed to load, or
// has ended, they only keep connection details lying about.
void removeHandOverRows(platform::Session& session);

} // namespace plantdb
