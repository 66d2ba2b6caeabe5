/*
 * Builds throwaway plants for tests on SQLite or PostgreSQL. Each backend gets one template per
 * process, made on first use: a SQLite folder whose .db files are copied into each plant, or a
 * PostgreSQL database that each plant's database is cloned from and that an atexit handler drops.
 * A TestPlant opens its admin session as the last step of construction and closes it before its
 * own database is dropped. The gtest fixtures build the plant in SetUp and skip PostgreSQL cases
 * when QC_TEST_PG is empty; DataBaseTest also has a Database adopt a second session and releases
 * both in reverse order.
 */
#include <data/AliasBanco.h>
#include <tests/support/TestPlant.h>

#include <plantdb/lib/Papel.h>
#include <plantdb/lib/Plant.h>
#include <plantdb/lib/PlantRoutines.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QUuid>

namespace {

QString postgresAdmin()
{
    // An empty value means no PostgreSQL server for this run.
    return qEnvironmentVariable("QC_TEST_PG");
}

// The engine's own placeholders from "?" in order.
QString placeholders(const QString& text, Backend backend)
{
    QString out;
    int n = 0;
    bool quoted = false;
    for (QChar c : text) {
        // Each single quote flips the quoted state, so a "?" inside a literal stays as it is: "a =
        // ? and b = '?'" becomes "a = $1 and b = '?'" on PostgreSQL and "a = ?1 and b = '?'" on
        // SQLite.
        if (c == QLatin1Char('\'')) quoted = !quoted;
        if (c == QLatin1Char('?') && !quoted) {
            out += (backend == Backend::SQLite ? QStringLiteral("?") : QStringLiteral("$")) +
                   QString::number(++n);
            continue;
        }
        out += c;
    }
    return out;
}

const QString& sqliteTemplate()
{
    // A function-local static lives until the program exits, so the template folder outlasts every
    // plant copied from it.
    static QTemporaryDir dir;
    static QString folder;
    if (folder.isEmpty()) {
        folder = dir.filePath(QStringLiteral("template"));
        auto session = plantdb::createSqlitePlant(folder, testRolePassword());
    }
    return folder;
}

const QString& postgresTemplate()
{
    static QString name;
    if (name.isEmpty()) {
        // The process id keeps test programs that run side by side on one server apart. The DROP
        // clears a leftover database with the same name.
        const QString candidate = QStringLiteral("qc_tpl_%1").arg(QCoreApplication::applicationPid());
        auto admin = platform::Session::openPostgres(postgresAdmin());
        admin->executeScript(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(candidate));
        admin->executeScript(QStringLiteral("CREATE DATABASE %1").arg(candidate));
        plantdb::createPostgresPlant(postgresAdmin() + QStringLiteral(" dbname=") + candidate,
                                     testRolePassword());
        // name is set only after creation succeeds, so a throw leaves it empty and the next call
        // retries. Once it is set, the atexit handler is never registered again.
        name = candidate;
        // Template databases of this run are dropped when the program ends.
        std::atexit([] {
            try {
                auto a = platform::Session::openPostgres(postgresAdmin());
                a->executeScript(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name));
            } catch (...) {
            }
        });
    }
    return name;
}

} // namespace

const QString& testRolePassword()
{
    // Generated on the first call and returned unchanged afterwards, so both templates are built
    // with the same password.
    static const QString senha = plantdb::novaSenhaPapel();
    return senha;
}

bool TestPlant::postgresAvailable()
{
    return !postgresAdmin().isEmpty();
}

TestPlant::TestPlant(Backend backend) : m_backend(backend)
{
    plantdb::installSqliteRoutines();
    if (backend == Backend::SQLite) {
        m_dir = std::make_unique<QTemporaryDir>();
        m_server = m_dir->filePath(QStringLiteral("plant"));
        QDir().mkpath(m_server);
        const QDir from(sqliteTemplate());
        // Only *.db files at the top level of the template are copied.
        for (const QString& f : from.entryList({QStringLiteral("*.db")}, QDir::Files))
            QFile::copy(from.filePath(f), QDir(m_server).filePath(f));
    } else {
        static int counter = 0;
        const QString tpl = postgresTemplate();
        // The counter gives each plant of the process its own name, e.g. the third plant of
        // process 4321 is qc_t_4321_3.
        m_databaseName = QStringLiteral("qc_t_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
        auto admin = platform::Session::openPostgres(postgresAdmin());
        admin->executeScript(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(m_databaseName));
        admin->executeScript(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(m_databaseName, tpl));
        m_server = postgresAdmin() + QStringLiteral(" dbname=") + m_databaseName;
    }
    m_admin = connect();
}

TestPlant::~TestPlant()
{
    // The admin session is closed first so it no longer holds the database. WITH (FORCE) ends any
    // sessions still connected, and errors are swallowed so the destructor never throws.
    m_admin.reset();
    if (m_backend == Backend::PostgreSQL && !m_databaseName.isEmpty()) {
        try {
            auto admin = platform::Session::openPostgres(postgresAdmin());
            admin->executeScript(
                QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_databaseName));
        } catch (...) {
        }
    }
}

std::unique_ptr<platform::Session> TestPlant::connect(const QString& user) const
{
    if (m_backend == Backend::SQLite) return platform::Session::openSqlite(m_server, user);
    // On PostgreSQL, user is ignored and the connection string decides the login.
    return platform::Session::openPostgres(m_server);
}

std::unique_ptr<platform::Session> TestPlant::connectAs(const QString& login, Papel papel) const
{
    if (m_backend == Backend::SQLite) return platform::Session::openSqlite(m_server, login);
    // Logins belong to the whole server, and the test programs run side by side: made once, whoever
    // comes first.
    auto admin = platform::Session::openPostgres(postgresAdmin());
    admin->executeScript(
        QStringLiteral("DO $$ BEGIN CREATE ROLE %1 LOGIN; "
                       "EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL; END $$")
            .arg(login));
    // This runs on every call, so a login reused with another papel picks up the new membership.
    admin->executeScript((papel == Papel::Operador ? QStringLiteral("GRANT kelda_user TO %1")
                                                   : QStringLiteral("REVOKE kelda_user FROM %1"))
                             .arg(login));
    return platform::Session::openPostgres(m_server + QStringLiteral(" user=") + login);
}

platform::ResultSet TestPlant::sql(const QString& text, const std::vector<QVariant>& values)
{
    return m_admin->execute(placeholders(text, m_backend), values);
}

QVariant TestPlant::scalar(const QString& text, const std::vector<QVariant>& values)
{
    const platform::ResultSet rs = sql(text, values);
    // An empty result gives a null QVariant, which celula shows as "<null>".
    return rs.rowCount() > 0 ? rs.at(0, 0) : QVariant();
}

void PlantTest::SetUp()
{
    if (GetParam() == Backend::PostgreSQL && !TestPlant::postgresAvailable())
        GTEST_SKIP() << "QC_TEST_PG not set: run the tests through scripts/test";
    plant = std::make_unique<TestPlant>(GetParam());
}

std::string backendName(const ::testing::TestParamInfo<Backend>& info)
{
    return info.param == Backend::SQLite ? "SQLite" : "PostgreSQL";
}

void DataBaseTest::SetUp()
{
    PlantTest::SetUp();
    // plant stays null when SetUp skipped the test, so no session is opened.
    if (!plant) return;
    session = plant->connect();
    db = std::make_unique<platform::Database>(AliasBanco);
    db->adopt(session.get());
}

void DataBaseTest::TearDown()
{
    // The Database is released before the session it adopted.
    db.reset();
    session.reset();
    PlantTest::TearDown();
}

QString celula(const QVariant& v)
{
    if (v.isNull()) return QStringLiteral("<null>");
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // A double holding a whole value prints as an integer: 3.0 gives "3", while 3.5 falls through
    // to toString.
    if (v.typeId() == QMetaType::Double && v.toDouble() == double(qint64(v.toDouble())))
        return QString::number(qint64(v.toDouble()));
    return v.toString();
}
