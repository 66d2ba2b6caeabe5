/*
 * Rewrites named-parameter SQL into SQLite and PostgreSQL forms in one left-to-right scan. Quoted
 * runs are copied whole, ':name' becomes ?N or $N by the name's first-seen position, '::' becomes
 * one colon, and other text is copied up to the next quote or colon. Both outputs receive the same
 * pieces except for the parameter markers.
 */
#include <platform/db/SqlText.h>

namespace platform {

namespace {
bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}
} // namespace

ParsedSql parseSql(const QString& text)
{
    ParsedSql out;
    const qsizetype n = text.size();
    out.sqliteText.reserve(n);
    out.postgresText.reserve(n);
    auto emit = [&](QStringView piece) {
        out.sqliteText.append(piece);
        out.postgresText.append(piece);
    };

    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A quoted literal or identifier goes through untouched; a doubled quote stays inside it.
            qsizetype j = i + 1;
            while (j < n) {
                if (text.at(j) == c) {
                    if (j + 1 < n && text.at(j + 1) == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // j stops on the closing quote and the +1 takes it in; an unclosed quote runs to the
            // end of the text.
            j = qMin(j + 1, n);
            emit(QStringView(text).mid(i, j - i));
            i = j;
            continue;
        }
        if (c == QLatin1Char(':')) {
            if (i + 1 < n && text.at(i + 1) == QLatin1Char(':')) {
                emit(u":");
                i += 2;
                continue;
            }
            qsizetype j = i + 1;
            while (j < n && isNameChar(text.at(j)))
                ++j;
            // A colon with no name after it, as in 'a : b', declares nothing and falls through to
            // the plain-text branch, which emits it together with what follows.
            if (j > i + 1) {
                const QString name = text.mid(i + 1, j - i - 1);
                qsizetype index = -1;
                // The lookup ignores case, so 'x = :id OR y = :Id' gives 'x = ?1 OR y = ?1' and
                // names holds only 'id'.
                for (qsizetype k = 0; k < out.names.size(); ++k) {
                    if (out.names.at(k).compare(name, Qt::CaseInsensitive) == 0) {
                        index = k;
                        break;
                    }
                }
                if (index < 0) {
                    out.names.append(name);
                    index = out.names.size() - 1;
                }
                const QString number = QString::number(index + 1);
                out.sqliteText.append(QLatin1Char('?')).append(number);
                out.postgresText.append(QLatin1Char('$')).append(number);
                i = j;
                continue;
            }
        }
        // Plain text up to the next quote or colon.
        qsizetype j = i + 1;
        while (j < n) {
            const QChar d = text.at(j);
            if (d == QLatin1Char('\'') || d == QLatin1Char('"') || d == QLatin1Char(':')) break;
            ++j;
        }
        emit(QStringView(text).mid(i, j - i));
        i = j;
    }
    return out;
}

} // namespace platform
