/*
 * Handles the password of the role KELDA_USER. A password is drawn once, and the plant keeps only
 * a salted digest of it. To enable the role, a session reads the salt and a fresh challenge
 * through the plant routines sal_papel and desafio_papel. It then sends habilita_papel the digest
 * of the challenge joined to that salted digest.
 */
#include <plantdb/lib/Papel.h>

#include <platform/core/Exception.h>

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace plantdb {

namespace {

// QByteArray::toHex gives lowercase digits, the form the SQLite habilita_papel compares against
// after lowering the answer it receives.
QString sha256Hex(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

} // namespace

QString novaSenhaPapel()
{
    static constexpr char letras[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // sizeof counts the array's closing NUL, so quantas is 36 and bounded(36) yields 0 to 35,
    // never reaching the terminator.
    constexpr int quantas = int(sizeof(letras)) - 1;
    QString senha;
    senha.reserve(29);
    for (int i = 0; i < 29; ++i)
        senha += QChar::fromLatin1(letras[QRandomGenerator::system()->bounded(quantas)]);
    return senha;
}

// The salt and password are joined with no separator before hashing.
QString resumoSenhaPapel(const QString& sal, const QString& senha)
{
    return sha256Hex(sal + senha);
}

// The inner value is what the plant stores, so the plant can compute the same answer from its
// digest without ever holding the password.
QString respostaPapel(const QString& desafio, const QString& sal, const QString& senha)
{
    return sha256Hex(desafio + resumoSenhaPapel(sal, senha));
}

void habilitaPapel(platform::Session& session, const QString& senha)
{
    if (senha.isEmpty())
        throw platform::Exception(QStringLiteral(
            "Não foi possível habilitar o papel KELDA_USER: a senha do papel não está configurada na "
            "instalação (role_password)."));
    // The salt is read before the challenge is asked for, so a freshly issued challenge is
    // answered straight away.
    const QString sal =
        session.execute(QStringLiteral("SELECT sal_papel() FROM DUAL"), {}).at(0, 0).toString();
    const QString desafio =
        session.execute(QStringLiteral("SELECT desafio_papel() FROM DUAL"), {}).at(0, 0).toString();
    const bool sqlite = session.kind() == platform::Session::Kind::SQLite;
    try {
        session.execute(sqlite ? QStringLiteral("SELECT habilita_papel(?1) FROM DUAL")
                               : QStringLiteral("SELECT habilita_papel($1) FROM DUAL"),
                        {respostaPapel(desafio, sal, senha)});
    } catch (const platform::DatabaseError& e) {
        // Other database errors are rethrown untouched; only the wrong-password text becomes the
        // message naming role_password.
        if (!e.message().contains(QStringLiteral("Senha do papel KELDA_USER inválida"))) throw;
        throw platform::Exception(QStringLiteral(
            "Não foi possível habilitar o papel KELDA_USER: a senha do papel configurada na instalação "
            "(role_password) não confere."));
    }
}

} // namespace plantdb
