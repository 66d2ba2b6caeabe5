#pragma once

// Where the built module lies and where this process has it mapped, for the tests that load it from disk
// as a host does and check that unloading it really takes it out of the process.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <utility>

// Beside this program, as the host finds it; read from /proc, since a foreign host has no application
// object to ask.
inline QString modulePath()
{
    return QDir(QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absolutePath())
        .filePath(QStringLiteral("libControleQualidade.so"));
}

// The addresses the module's file is mapped at, lowest to highest; none when it is not mapped.
inline std::pair<quintptr, quintptr> moduleAddresses()
{
    const QString real = QFileInfo(modulePath()).canonicalFilePath();
    QFile maps(QStringLiteral("/proc/self/maps"));
    quintptr from = 0, to = 0;
    if (!maps.open(QIODevice::ReadOnly)) return {0, 0};
    for (const QString& line : QString::fromLocal8Bit(maps.readAll()).split(QLatin1Char('\n'))) {
        if (!line.endsWith(real)) continue;
        const QString range = line.section(QLatin1Char(' '), 0, 0);
        const quintptr a = range.section(QLatin1Char('-'), 0, 0).toULongLong(nullptr, 16);
        const quintptr b = range.section(QLatin1Char('-'), 1, 1).toULongLong(nullptr, 16);
        if (!from || a < from) from = a;
        if (b > to) to = b;
    }
    return {from, to};
}

inline bool moduleMapped()
{
    return moduleAddresses().first != 0;
}
