#pragma once

#include <QString>
#include <QStringList>

// The error dialog's statements: the readable text of a database error, and the accounting
// inconsistencies of a failed online accounting (kept per database session by the plant).

// The plant's own translation of a technical error text (routine mensagem_erro).
QString MensagemErro(const QString& mensagemTecnica);

// Collects the current session's accounting inconsistencies into the table the report reads.
void GravaInconsistencia();

// Empties the session's inconsistencies, in the routine's store and in the report's table.
void ZeraInconsistencia();

// The report's query: every inconsistency with its description cut to 250 characters.
QStringList ConsultaInconsistenciaSQL();
