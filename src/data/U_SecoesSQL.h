#pragma once

#include <QHash>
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

// The state each named section must be left in: true switched on, false switched off. Sections of the
// text that the set does not name stay as they are.
using EstadoSecoes = QHash<QString, bool>;

// The text with every section the set names in its given state, in one pass over the text: the same
// text as switching those sections one by one with AtivaSecoesSQL (a section already in its state is
// left byte for byte as it is; a marker without its partner leaves the rest of the text as it is).
QString DefineSecoes(const QString& texto, const EstadoSecoes& estados);

// Puts every section of the query's template in its state at once and replaces the query's SQL text
// once, so that a search that decides all its filters together re-scans the text a single time.
void DefineSecoesSQL(platform::Query& query, const EstadoSecoes& estados);
