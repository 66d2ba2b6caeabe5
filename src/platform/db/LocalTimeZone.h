#pragma once

#include <QFile>
#include <QtGlobal>

namespace platform {

// Dates read from the database become local date-times one cell at a time. Without TZ in the
// environment the C library checks /etc/localtime on the file system again for every such conversion;
// with TZ naming that file it reads the zone once. A program calls this first thing in main, before any
// thread starts (the environment is not safe to change later); a TZ already set is kept.
inline void readLocalTimeZoneOnce()
{
    if (qEnvironmentVariableIsEmpty("TZ") && QFile::exists(QStringLiteral("/etc/localtime")))
        qputenv("TZ", ":/etc/localtime");
}

} // namespace platform
