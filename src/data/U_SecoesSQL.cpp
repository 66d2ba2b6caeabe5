#include <data/U_SecoesSQL.h>

#include <platform/db/Query.h>

QString SubstituiTexto(const QString& source, const QString& search, const QString& replacement)
{
    if (search.isEmpty()) return source;
    QString result;
    result.reserve(source.size());
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = source.indexOf(search, from, Qt::CaseSensitive);
        if (at < 0) break;
        result += QStringView(source).mid(from, at - from);
        result += replacement;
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
        const QString colonFrom = ativar ? QStringLiteral("::") : QStringLiteral(":");
        const QString colonTo = ativar ? QStringLiteral(":") : QStringLiteral("::");
        for (;;) {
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
