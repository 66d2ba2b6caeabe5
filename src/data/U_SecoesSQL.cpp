/*
 * Switches optional sections of an SQL template between a live form and a commented-out form, and
 * rewrites the query's text with the result. AtivaSecoesSQL works name by name: for each name it
 * rewrites marker pairs and colons with SubstituiTexto until no pair in the old state is left.
 * DefineSecoes walks the text once for a whole name-to-state set and rebuilds it piece by piece.
 * Both wrappers read the query's text and hand the new text back through setText.
 */
#include <data/U_SecoesSQL.h>

#include <platform/db/Query.h>

QString SubstituiTexto(const QString& source, const QString& search, const QString& replacement)
{
    // An empty search would match at every position and never advance, so the source comes back
    // unchanged.
    if (search.isEmpty()) return source;
    QString result;
    result.reserve(source.size());
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = source.indexOf(search, from, Qt::CaseSensitive);
        if (at < 0) break;
        result += QStringView(source).mid(from, at - from);
        result += replacement;
        // Scanning resumes after the match, so matches never overlap: ":" to "::" in "a::b" gives
        // "a::::b", and "::" to ":" turns that back into "a::b".
        from = at + search.size();
    }
    result += QStringView(source).mid(from);
    return result;
}

void AtivaSecoesSQL(platform::Query& query, const QStringList& secoes, bool ativar)
{
    QString t = query.text();
    for (const QString& n : secoes) {
        const QString opened = QStringLiteral("/*") + n + QStringLiteral("(I)*/");
        const QString closed = QStringLiteral("/*") + n + QStringLiteral("(F)*/");
        const QString offOpen = QStringLiteral("/*") + n + QStringLiteral("(R)");
        const QString offClose = n + QStringLiteral("(R)*/");
        const QString& a = ativar ? offOpen : opened;
        const QString& b = ativar ? offClose : closed;
        const QString& a2 = ativar ? opened : offOpen;
        const QString& b2 = ativar ? closed : offClose;
        // The colon rewrite covers the whole span, markers included; markers hold no colons, so
        // only the body changes: switching off turns ":p" into "::p", and switching on turns it
        // back.
        const QString colonFrom = ativar ? QStringLiteral("::") : QStringLiteral(":");
        const QString colonTo = ativar ? QStringLiteral(":") : QStringLiteral("::");
        for (;;) {
            // Both searches start at the beginning of the text. Each pass rewrites the first
            // opening marker, which then no longer matches a, so the loop stops once no pair is
            // left.
            const qsizetype pa = t.indexOf(a);
            const qsizetype pb = t.indexOf(b);
            if (pa < 0 || pb < 0) break;
            const qsizetype spanEnd = pb + b.size();
            if (spanEnd <= pa) break; // a closing marker ahead of its opening one: not a valid template
            QString span = t.mid(pa, spanEnd - pa);
            span = SubstituiTexto(span, a, a2);
            span = SubstituiTexto(span, b, b2);
            span = SubstituiTexto(span, colonFrom, colonTo);
            t = t.left(pa) + span + t.mid(spanEnd);
        }
    }
    query.setText(t);
}

namespace {

bool caractereDeNome(QChar c)
{
    // Only ASCII letters, digits and underscore make up a section name; any other character ends
    // it.
    return c == QLatin1Char('_') || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

} // namespace

QString DefineSecoes(const QString& texto, const EstadoSecoes& estados)
{
    const QString abreComentario = QStringLiteral("/*");
    const QString ligadaAbre = QStringLiteral("(I)*/");
    const QString desligadaAbre = QStringLiteral("(R)");
    QString result;
    // Extra room of one eighth of the input takes doubled colons and longer markers before the
    // string has to grow.
    result.reserve(texto.size() + texto.size() / 8);
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = texto.indexOf(abreComentario, from);
        if (at < 0) break;
        // A marker is "/*" + name + "(I)*/" (switched on) or "/*" + name + "(R)" (switched off).
        qsizetype fimNome = at + 2;
        while (fimNome < texto.size() && caractereDeNome(texto.at(fimNome)))
            ++fimNome;
        const QString nome = texto.mid(at + 2, fimNome - at - 2);
        const auto estado = estados.constFind(nome);
        const bool ligada = QStringView(texto).mid(fimNome).startsWith(ligadaAbre);
        const bool desligada = !ligada && QStringView(texto).mid(fimNome).startsWith(desligadaAbre);
        if (nome.isEmpty() || estado == estados.constEnd() || (!ligada && !desligada)) {
            result += QStringView(texto).mid(from, at + 2 - from);
            from = at + 2;
            continue;
        }
        const QString abre =
            ligada ? abreComentario + nome + ligadaAbre : abreComentario + nome + desligadaAbre;
        const QString fecha =
            ligada ? QStringLiteral("/*") + nome + QStringLiteral("(F)*/") : nome + QStringLiteral("(R)*/");
        const qsizetype corpo = at + abre.size();
        const qsizetype fim = texto.indexOf(fecha, corpo);
        if (fim < 0) {
            // Without its partner the marker is ordinary text.
            result += QStringView(texto).mid(from, corpo - from);
            from = corpo;
            continue;
        }
        result += QStringView(texto).mid(from, at - from);
        const QStringView miolo = QStringView(texto).mid(corpo, fim - corpo);
        if (*estado == ligada) {
            result += QStringView(texto).mid(at, fim + fecha.size() - at);
        } else if (*estado) {
            result += abreComentario + nome + ligadaAbre;
            result += SubstituiTexto(miolo.toString(), QStringLiteral("::"), QStringLiteral(":"));
            result += QStringLiteral("/*") + nome + QStringLiteral("(F)*/");
        } else {
            result += abreComentario + nome + desligadaAbre;
            result += SubstituiTexto(miolo.toString(), QStringLiteral(":"), QStringLiteral("::"));
            result += nome + QStringLiteral("(R)*/");
        }
        // Scanning resumes after the closing marker, so markers inside the body of a handled
        // section are not visited.
        from = fim + fecha.size();
    }
    result += QStringView(texto).mid(from);
    return result;
}

void DefineSecoesSQL(platform::Query& query, const EstadoSecoes& estados)
{
    // The text is read once and set once, however many sections the set names.
    query.setText(DefineSecoes(query.text(), estados));
}
