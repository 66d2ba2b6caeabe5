#pragma once

#include <platform/db/Session.h>

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

class Query;

// A named database connection that queries reach by alias (matched without regard to case).
//
// It comes alive in one of two ways: adopting a Session that somebody else opened and keeps (the host's),
// or opening its own Session from its parameter list when a query needs it, after which the
// after-connect handler prepares the session.
class Database
{
public:
    explicit Database(QString alias);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const QString& alias() const { return m_alias; }
    static Database* find(const QString& alias);
    static Database& byAlias(const QString& alias); // raises when no database has the alias

    // Parameter list: lines "KEY=VALUE".
    const QStringList& params() const { return m_params; }
    void setParams(const QStringList& lines);
    void setParamsText(const QString& text);
    QString paramValue(const QString& key) const; // empty when the key is missing

    bool connected() const { return m_session != nullptr; }
    bool adopted() const { return m_session != nullptr && !m_own; }
    Session* handle() const { return m_session; }
    // The live session; opens an own connection first when there is none. An own connection found lost
    // is opened again (and prepared again by the after-connect handler); a lost adopted session belongs
    // to the host and cannot be remade here: that raises ConnectionLost with connectionLostText().
    Session& session();

    // Whether the session's connection to the server is gone (noticed by a failed statement).
    bool connectionLost() const { return m_session && m_session->connectionLost(); }
    // What the operator reads about a lost connection, and what to do about it.
    QString connectionLostText() const;

    void adopt(Session* handle);
    void open();
    void close();

    // Runs after an own connection has logged in (not after an adoption).
    std::function<void(Database&)> afterConnect;

    void startTransaction();
    void commit();
    void rollback();
    bool inTransaction() const;

    void closeDatasets();

    // Opens a session from a server name: a PostgreSQL connection string or URI ("postgresql://...",
    // "host=... dbname=...") or the folder of a SQLite plant.
    static std::unique_ptr<Session> connect(const QString& serverName, const QString& userName,
                                            const QString& password);

private:
    friend class Query;
    void attach(Query* q);
    void detach(Query* q);

    QString m_alias;
    QStringList m_params;
    Session* m_session = nullptr;
    std::unique_ptr<Session> m_ownSession;
    bool m_own = false;
    std::vector<Query*> m_queries;
};

// Rolls back on destruction unless committed: a failing step never leaves a transaction open.
class Transaction
{
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    Database& m_db;
    bool m_done = false;
};

} // namespace platform
