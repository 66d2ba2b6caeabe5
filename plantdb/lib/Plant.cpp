/*
 * Creates a plant on an empty SQLite folder or PostgreSQL database. It runs SQL scripts bundled as
 * Qt resources under :/plantdb/ inside one transaction, then stores the role password's salt and
 * digest in KELDA.PAPEL. The two create functions refuse a target that already holds a plant,
 * build the schema through createSchema and return the open session. setPlantSetting replaces a
 * single row of KELDA.PARAMETRO_PLANTA.
 */
#include <plantdb/lib/Plant.h>

#include <plantdb/lib/Papel.h>
#include <plantdb/lib/PlantRoutines.h>

#include <platform/core/Exception.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

namespace plantdb {

namespace {

// The path is relative to :/plantdb/; a missing script throws with that relative path, and the
// contents are read as UTF-8.
QString resource(const QString& path)
{
    QFile f(QStringLiteral(":/plantdb/") + path);
    if (!f.open(QIODevice::ReadOnly))
        throw platform::Exception(QStringLiteral("Script da planta não encontrado: %1").arg(path));
    return QString::fromUtf8(f.readAll());
}

} // namespace

// On SQLite, createSchema runs the schema scripts in this order.
const QStringList& schemas()
{
    static const QStringList all{QStringLiteral("KELDA"),     QStringLiteral("KELDA_PCP"),
                                 QStringLiteral("KELDA_VEN"), QStringLiteral("KELDA_MAT"),
                                 QStringLiteral("KELDA_FIS"), QStringLiteral("KELDA_FIN"),
                                 QStringLiteral("KELDA_PEC"), QStringLiteral("KELDA_NFE")};
    return all;
}

// Any failure, including a missing script, rolls the transaction back and rethrows the original
// exception.
void createSchema(platform::Session& session, const QString& rolePassword)
{
    const bool sqlite = session.kind() == platform::Session::Kind::SQLite;
    session.begin();
    try {
        if (sqlite) {
            for (const QString& s : schemas())
                session.executeScript(resource(QStringLiteral("sqlite/%1.sql").arg(s.toLower())));
            session.executeScript(resource(QStringLiteral("sqlite/session.sql")));
        } else {
            // The digest answers every challenge: a server that logs statements must not log this one.
            // Only a superuser may turn logging off (for the whole transaction, so before the owner role is
            // taken); under any other login the server's logging settings are the DBA's to keep.
            session.executeScript(QStringLiteral(
                "DO $$ BEGIN IF current_setting('is_superuser') = 'on' THEN "
                "PERFORM set_config('log_statement', 'none', true); "
                "PERFORM set_config('log_min_duration_statement', '-1', true); "
                "PERFORM set_config('log_min_error_statement', 'panic', true); END IF; END $$"));
            // The owner role first: every object made afterwards belongs to it, not to the login.
            session.executeScript(resource(QStringLiteral("postgres/roles.sql")));
            // These scripts run in this order, inside the same transaction and under the owner
            // role.
            session.executeScript(resource(QStringLiteral("postgres/schema.sql")));
            session.executeScript(resource(QStringLiteral("postgres/session.sql")));
            session.executeScript(resource(QStringLiteral("postgres/triggers.sql")));
            session.executeScript(resource(QStringLiteral("postgres/grants.sql")));
            session.executeScript(resource(QStringLiteral("postgres/papel.sql")));
        }
        // A fresh UUID as 32 hex digits with no braces or hyphens, so two plants with the same
        // password store different digests.
        const QString salt = QUuid::createUuid().toString(QUuid::Id128);
        const QString digest = resumoSenhaPapel(salt, rolePassword);
        // Only the salt and digest are written; the password is never part of a statement.
        session.execute(
            sqlite
                ? QStringLiteral("INSERT INTO KELDA.PAPEL (NOME, SAL, RESUMO) VALUES ('KELDA_USER', ?1, ?2)")
                : QStringLiteral("INSERT INTO KELDA.PAPEL (NOME, SAL, RESUMO) VALUES ('KELDA_USER', $1, $2)"),
            {salt, digest});
        // Returns to the login's own role before commit, so the session handed back acts as the
        // login, not as the owner role.
        if (!sqlite) session.executeScript(QStringLiteral("RESET ROLE"));
        session.commit();
    } catch (...) {
        session.rollback();
        throw;
    }
}

std::unique_ptr<platform::Session> createSqlitePlant(const QString& folder, const QString& rolePassword,
                                                     const QString& userName)
{
    // Only plant.db marks an existing plant; other files already in the folder do not stop
    // creation.
    if (QFileInfo::exists(QDir(folder).filePath(QStringLiteral("plant.db"))))
        throw platform::Exception(QStringLiteral("A pasta %1 já contém uma planta.").arg(folder));
    // Must come before opening the session: the routines are attached only to connections opened
    // after registration.
    installSqliteRoutines();
    auto session = platform::Session::openSqlite(folder, userName, schemas());
    createSchema(*session, rolePassword);
    return session;
}

std::unique_ptr<platform::Session> createPostgresPlant(const QString& conninfo, const QString& rolePassword)
{
    auto session = platform::Session::openPostgres(conninfo);
    // PostgreSQL folds unquoted identifiers to lowercase, so a schema created as KELDA appears
    // here as kelda.
    const platform::ResultSet rs =
        session->execute(QStringLiteral("SELECT COUNT(*) FROM pg_namespace WHERE nspname = 'kelda'"), {});
    if (rs.at(0, 0).toLongLong() > 0)
        throw platform::Exception(
            QStringLiteral("O banco de dados (%1) já contém uma planta.").arg(session->description()));
    createSchema(*session, rolePassword);
    return session;
}

// Delete then insert works whether or not the setting exists; both run in the caller's
// transaction, if any.
void setPlantSetting(platform::Session& session, const QString& name, const QString& value)
{
    const bool sqlite = session.kind() == platform::Session::Kind::SQLite;
    session.execute(sqlite ? QStringLiteral("DELETE FROM KELDA.PARAMETRO_PLANTA WHERE NOME = ?1")
                           : QStringLiteral("DELETE FROM KELDA.PARAMETRO_PLANTA WHERE NOME = $1"),
                    {name});
    session.execute(sqlite
                        ? QStringLiteral("INSERT INTO KELDA.PARAMETRO_PLANTA (NOME, VALOR) VALUES (?1, ?2)")
                        : QStringLiteral("INSERT INTO KELDA.PARAMETRO_PLANTA (NOME, VALOR) VALUES ($1, $2)"),
                    {name, value});
}

} // namespace plantdb
