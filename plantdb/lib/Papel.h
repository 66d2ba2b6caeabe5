#pragma once

#include <platform/db/Session.h>

#include <QString>

namespace plantdb {

// The password of the role KELDA_USER: 29 capital letters and digits from the system's random source.
QString novaSenhaPapel();

// The digest a plant keeps of the password: sha256(salt || password) in hexadecimal.
QString resumoSenhaPapel(const QString& sal, const QString& senha);

// The answer to a challenge: sha256(challenge || sha256(salt || password)) in hexadecimal. It is good for
// that one challenge only, so the server never receives anything that enables the role a second time.
QString respostaPapel(const QString& desafio, const QString& sal, const QString& senha);

// Enables KELDA_USER on the session with the installation's password: reads the plant's salt, asks for
// a challenge and sends the answer. Raises an exception naming the setting role_password when the
// password is missing or does not match; neither the password nor the answer is ever part of a message.
void habilitaPapel(platform::Session& session, const QString& senha);

} // namespace plantdb
