#pragma once

#include <platform/db/Session.h>

#include <QString>
#include <QStringList>
#include <memory>

namespace plantdb {

// The schemas of a plant; on SQLite each is a file <schema>.db attached under its name.
const QStringList& schemas();

// Creates the plant's schemas, views, routines and fixed rows on an empty database. The role
// password is stored only as a salted digest.
void createSchema(platform::Session& session, const QString& rolePassword);

// Creates a new SQLite plant in `folder` (which must not hold one yet) and returns its session.
std::unique_ptr<platform::Session> createSqlitePlant(const QString& folder, const QString& rolePassword,
                                                     const QString& userName = QStringLiteral("KELDA"));

// Creates the plant in an empty PostgreSQL database and returns the session used.
std::unique_ptr<platform::Session> createPostgresPlant(const QString& conninfo, const QString& rolePassword);

// Sets a plant setting (KELDA.PARAMETRO_PLANTA).
void setPlantSetting(platform::Session& session, const QString& name, const QString& value);

} // namespace plantdb
