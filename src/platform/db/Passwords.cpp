/*
 * Decides whether a connection parameter holds a password and extracts that password. It checks
 * the key's name first, then has libpq parse the value as a connection string or URI, and falls
 * back to a pattern test when libpq rejects the text. passwordIn repeats carriesPassword's tests,
 * so the two agree on which parameters count.
 */
#include <platform/db/Passwords.h>

#include <QRegularExpression>
#include <libpq-fe.h>

namespace platform {

bool carriesPassword(const QString& key, const QString& value)
{
    // The pattern matches anywhere in the key and ignores case, so keys like db_Password or
    // SENHA_ADMIN count too.
    static const QRegularExpression namesOne(QStringLiteral("PASSWORD|PASSWD|SENHA"),
                                             QRegularExpression::CaseInsensitiveOption);
    if (namesOne.match(key).hasMatch()) return true;
    const QString v = value.trimmed();
    // A value with no '=' and no PostgreSQL URI scheme can be neither a key=value string nor a
    // URI, so it is answered without parsing; a plain database name such as lab gives false here.
    if (!v.contains(QLatin1Char('='))) {
        if (!v.startsWith(QStringLiteral("postgresql://")) && !v.startsWith(QStringLiteral("postgres://")))
            return false;
    }
    // libpq reads the text as it would to connect: what it finds is what a connection would send.
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(v.toUtf8().constData(), &error);
    // libpq's error text is not used, but it is freed whenever libpq allocated it.
    if (error) PQfreemem(error);
    if (!options) {
        // Not a connection string libpq accepts: judged by its words, as the PostgreSQL plant's
        // contem_senha judges it.
        static const QRegularExpression words(
            QStringLiteral(
                "(^|\\s)password\\s*=|^postgres(ql)?://[^/?#@]*:[^/?#@]*@|^postgres(ql)?://.*[?&]password="),
            QRegularExpression::CaseInsensitiveOption);
        return words.match(v).hasMatch();
    }
    bool found = false;
    // The option array ends at an entry whose keyword is null; a password key with an empty value
    // does not count.
    for (const PQconninfoOption* o = options; o->keyword; ++o)
        if (qstrcmp(o->keyword, "password") == 0 && o->val && *o->val) found = true;
    PQconninfoFree(options);
    return found;
}

QString passwordIn(const QString& key, const QString& value)
{
    if (!carriesPassword(key, value)) return {};
    static const QRegularExpression namesOne(QStringLiteral("PASSWORD|PASSWD|SENHA"),
                                             QRegularExpression::CaseInsensitiveOption);
    if (namesOne.match(key).hasMatch()) return value;
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(value.trimmed().toUtf8().constData(), &error);
    if (error) PQfreemem(error);
    // carriesPassword already said yes, so text that libpq cannot parse is returned whole because
    // its password part is not known.
    if (!options) return value;
    QString password;
    for (const PQconninfoOption* o = options; o->keyword; ++o)
        if (qstrcmp(o->keyword, "password") == 0 && o->val) password = QString::fromUtf8(o->val);
    PQconninfoFree(options);
    return password;
}

} // namespace platform
