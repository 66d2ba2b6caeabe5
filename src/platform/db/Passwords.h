#pragma once

#include <QString>

namespace platform {

// Whether a connection parameter carries a password: a key that names one (PASSWORD, PASSWD, SENHA) or
// a value that is a PostgreSQL connection string or URI with a password in it. Such a parameter is never
// left where other sessions or other accounts may read it.
bool carriesPassword(const QString& key, const QString& value);

} // namespace platform
