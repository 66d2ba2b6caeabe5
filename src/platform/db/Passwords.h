#pragma once

#include <QString>

namespace platform {

// Whether a connection parameter carries a password: a key that names one (PASSWORD, PASSWD, SENHA) or
// a value that is a PostgreSQL connection string or URI with a password in it. Such a parameter is never
// left where other sessions or other accounts may read it.
bool carriesPassword(const QString& key, const QString& value);

// The password such a parameter carries: the value of a key that names one, the password of a connection
// string or URI (the whole text when libpq cannot read it); empty when it carries none.
QString passwordIn(const QString& key, const QString& value);

} // namespace platform
