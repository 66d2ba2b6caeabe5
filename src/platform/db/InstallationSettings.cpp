#include <platform/db/InstallationSettings.h>

#include <platform/core/Exception.h>
#include <platform/core/Log.h>
#include <platform/core/Xdg.h>
#include <platform/db/Passwords.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
    // Beside the running program, where the build puts it; an installation keeps it in its shared data
    // folder, which the build names relative to the programs' folder.
    QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    if (dir.isEmpty())
        dir = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget().section(QLatin1Char('/'), 0, -2);
    const QString beside = QDir(dir).filePath(QStringLiteral("qc-settings.ini"));
    if (QFileInfo::exists(beside)) return beside;
    return QDir::cleanPath(
        QDir(dir).filePath(QStringLiteral(QC_DEFAULTS_DIR_FROM_BINDIR "/qc-settings.ini")));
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
    // A password read here is one the log never shows, whatever message it might turn up in.
    const auto kept = [&](const QString& v) {
        keepOutOfLog(passwordIn(key, v));
        return v;
    };
    const QByteArray env = "QC_" + key.toUpper().toUtf8();
    if (qEnvironmentVariableIsSet(env.constData())) return kept(qEnvironmentVariable(env.constData()));
    QString v = lookup(operatorFile(), key);
    if (!v.isEmpty()) return kept(v);
    v = lookup(defaultsFile(), key);
    return kept(v.isEmpty() ? fallback : v);
}

QString InstallationSettings::operatorFile()
{
    const QString file = qEnvironmentVariable("QC_SETTINGS");
    return file.isEmpty() ? QDir(xdgConfigHome()).filePath(QStringLiteral("kelda/qc-settings.ini")) : file;
}

void InstallationSettings::storeSecret(const QString& file, const QString& key, const QString& value)
{
    const QString path = QFileInfo(file).absoluteFilePath();
    auto refuse = [&](const QString& why) {
        return Exception(
            QStringLiteral("Não foi possível gravar o arquivo de configurações %1: %2").arg(path, why));
    };
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) throw refuse(QStringLiteral("pasta inacessível"));
    // Created (or narrowed) to the owner's modes before the secret goes in; the settings writer replaces
    // the file by a new one with the modes of the old.
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) throw refuse(QString::fromLocal8Bit(std::strerror(errno)));
    const bool narrowed = ::fchmod(fd, 0600) == 0;
    ::close(fd);
    if (!narrowed) throw refuse(QString::fromLocal8Bit(std::strerror(errno)));
    QSettings settings(path, QSettings::IniFormat);
    settings.setValue(key, value);
    settings.sync();
    if (settings.status() != QSettings::NoError) throw refuse(QStringLiteral("falha de escrita"));
    if (::chmod(native.constData(), 0600) != 0) throw refuse(QString::fromLocal8Bit(std::strerror(errno)));
}

void InstallationSettings::setDefaultsFile(const QString& path)
{
    defaultsOverride() = path;
}

} // namespace platform
