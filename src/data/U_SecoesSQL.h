#pragma once

#include <QString>
#include <QStringList>

namespace platform {
class Query;
}

// Every occurrence of `search` in `source` replaced by `replacement`; the replacement is never searched
// again.
QString SubstituiTexto(const QString& source, const QString& search, const QString& replacement);

// Switches the named optional sections of a query template on (`ativar` true) or off.
//
// Switched on, a section reads  /*NAME(I)*/ body /*NAME(F)*/  and its body is live SQL.
// Switched off, it reads        /*NAME(R) body-with-every-colon-doubled NAME(R)*/  and is one comment
// whose parameters the query does not declare. The query's SQL text is replaced in every case, so the
// query is closed and its parameters scanned again even when nothing changed.
void AtivaSecoesSQL(platform::Query& query, const QStringList& secoes, bool ativar);
