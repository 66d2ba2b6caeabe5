#pragma once

#include <data/quality/ComandoBloqueio.h>

#include <QString>

// Runs the block command on the session of "Data_Base" (reaching it, which may connect, is the write's first
// step). A failure, after which the command has rolled back whole, is shown as an error: `falha`, a line
// break and the database's own text; a write refused for a company the user may not work with is shown
// as a warning with its own message. Returns whether the write was done; `resultado` then says what it did.
bool GravaBloqueio(const EntradaBloqueio& entrada, ResultadoBloqueio& resultado, const QString& falha);
