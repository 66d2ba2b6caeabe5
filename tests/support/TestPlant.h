#pragma once

#include <platform/db/Database.h>
#include <platform/db/Session.h>

#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>

enum class Backend { SQLite, PostgreSQL };

// The role password of every test plant of this process, drawn once per process.
const QString& testRolePassword();

// A value read from the plant as the tests compare it: null as "<null>", a date and time as
// "yyyy-MM-dd HH:mm:ss" and a whole number as an integer, whichever backend gave it.
QString celula(const QVariant& v);

// A fresh empty plant for one test: a copy of a SQLite template folder, or a new PostgreSQL database
// made from a template database on the private server the test command started (QC_TEST_PG).
class TestPlant
{
public:
    explicit TestPlant(Backend backend);
    ~TestPlant();

    Backend backend() const { return m_backend; }
    // Where a connection finds the plant: the SQLite folder or the PostgreSQL connection string.
    const QString& serverName() const { return m_server; }
    // The login of own connections in tests (the PostgreSQL test server has only its superuser).
    QString loginUser() const
    {
        return m_backend == Backend::SQLite ? QStringLiteral("KELDA") : QStringLiteral("postgres");
    }
    // A new session on the plant (each its own connection).
    std::unique_ptr<platform::Session> connect(const QString& user = QStringLiteral("KELDA")) const;
    // What a login may do on a PostgreSQL plant: work as an operator (member of kelda_user), or nothing.
    enum class Papel { Operador, Nenhum };
    // A new session as `login` (lower case, a plain identifier), made on the server when missing and
    // given the role `papel` or taken out of it. On SQLite, a session under that user name.
    std::unique_ptr<platform::Session> connectAs(const QString& login, Papel papel) const;
    // The session the fixture keeps open for setting up and checking rows.
    platform::Session& admin() { return *m_admin; }

    // Runs a statement written with :name-free SQL and ? placeholders in order.
    platform::ResultSet sql(const QString& text, const std::vector<QVariant>& values = {});
    QVariant scalar(const QString& text, const std::vector<QVariant>& values = {});

    static bool postgresAvailable();

private:
    Backend m_backend;
    QString m_server;
    QString m_databaseName;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<platform::Session> m_admin;
};

// Base of the tests that run once per backend.
class PlantTest : public ::testing::TestWithParam<Backend>
{
protected:
    void SetUp() override;
    void TearDown() override { plant.reset(); }
    std::unique_ptr<TestPlant> plant;
};

// A plant with the alias "Data_Base" adopting a session on it, as the module's statements expect.
class DataBaseTest : public PlantTest
{
protected:
    void SetUp() override;
    void TearDown() override;
    std::unique_ptr<platform::Session> session;
    std::unique_ptr<platform::Database> db;
};

std::string backendName(const ::testing::TestParamInfo<Backend>& info);

#define INSTANTIATE_ON_BOTH_BACKENDS(Fixture)                                                                \
    INSTANTIATE_TEST_SUITE_P(Backends, Fixture, ::testing::Values(Backend::SQLite, Backend::PostgreSQL),     \
                             backendName)
