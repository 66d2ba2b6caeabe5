#pragma once

#include <QString>
#include <exception>
#include <string>

namespace platform {

// Every failure of the module travels as an exception that carries the text the operator reads.
class Exception : public std::exception
{
public:
    explicit Exception(QString message) : m_message(std::move(message)), m_utf8(m_message.toStdString()) {}
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return m_utf8.c_str(); }

private:
    QString m_message;
    std::string m_utf8;
};

// An error raised by the database engine. The message is the engine's own text, prefixed by its
// error code ("23503: ..." on PostgreSQL, "SQLITE_CONSTRAINT_FOREIGNKEY: ..." on SQLite), which is
// what the plant's error translation routine keys on.
class DatabaseError : public Exception
{
public:
    DatabaseError(QString message, QString code) : Exception(std::move(message)), m_code(std::move(code)) {}
    const QString& code() const { return m_code; }

private:
    QString m_code;
};

// The connection to the database server is gone (server restarted, network cut, session ended by the
// server). Whatever the statement was doing is not done; the session cannot run anything more.
class ConnectionLost : public DatabaseError
{
public:
    explicit ConnectionLost(QString message) : DatabaseError(std::move(message), QStringLiteral("08006")) {}
};

// The connection fell while a transaction was being committed and the server could not be asked
// afterwards whether the commit happened: the write may or may not be in the database.
class CommitOutcomeUnknown : public DatabaseError
{
public:
    explicit CommitOutcomeUnknown(QString message)
        : DatabaseError(std::move(message), QStringLiteral("08007"))
    {
    }
};

// The session is running a statement for another thread (a search working in the background): an action
// that needs the database is answered at once instead of freezing the window until the search ends.
class SessionBusy : public Exception
{
public:
    SessionBusy() : Exception(QStringLiteral("Aguarde o término da pesquisa ou cancele-a.")) {}
};

// The text an exception carries: our own message, or what a library's exception says.
inline QString messageOf(const std::exception& e)
{
    if (const auto* ours = dynamic_cast<const Exception*>(&e)) return ours->message();
    return QString::fromUtf8(e.what());
}

} // namespace platform
