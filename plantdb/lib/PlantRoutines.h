#pragma once

namespace plantdb {

// Registers the plant's routines on every SQLite connection opened from now on in this process
// (the PostgreSQL plant has them as PL/pgSQL functions). Safe to call more than once.
void installSqliteRoutines();

} // namespace plantdb
