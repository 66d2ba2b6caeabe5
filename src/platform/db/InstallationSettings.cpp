#include <platform/db/InstallationSettings.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace platform {

namespace {

QString& defaultsOverride()
{
    static QString path;
    return path;
}

QString defaultsFile()
{
    if (!defaultsOverride().isEmpty()) return defaultsOverride();
    // Beside the running program; the library itself is built into the same folder.
    QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    if (dir.isEmpty())
        dir = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget().section(QLatin1Char('/'), 0, -2);
    return QDir(dir).filePath(QStringLiteral("qc-settings.ini"));
}

QString lookup(const QString& file, const QString& key)
{
    if (file.isEmpty() || !QFileInfo::exists(file)) return {};
    QSettings settings(file, QSettings::IniFormat);
    return settings.value(key).toString();
}

} // namespace

QString InstallationSettings::value(const QString& key, const QString& fallback)
{
    const QByteArray env = "QC_" + key.toUpper().toUtf8();
    if (qEnvironmentVariableIsSet(env.constData())) return qEnvironmentVariable(env.constData());
    QString user = qEnvironmentVariable("QC_SETTINGS");
    if (user.isEmpty()) user = QDir::home().filePath(QStringLiteral(".config/kelda/qc-settings.ini"));
    QString v = lookup(user, key);
    if (!v.isEmpty()) return v;
    v = lookup(defaultsFile(), key);
    return v.isEmpty() ? fallback : v;
}

void InstallationSettings::setDefaultsFile(const QString& path)
{
    defaultsOverride() = path;
}

} // namespace platform
