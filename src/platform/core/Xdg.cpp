/*
 * Resolves the per-user base folders from the environment, falling back to folders under the home
 * folder.
 */
#include <platform/core/Xdg.h>

#include <QDir>

namespace platform {

namespace {
QString baseFolder(const char* variable, const QString& underHome)
{
    const QString named = qEnvironmentVariable(variable);
    // "cfg" or an empty value falls through, so the result is ~/.config.
    if (!named.isEmpty() && QDir::isAbsolutePath(named)) return QDir::cleanPath(named);
    return QDir::home().filePath(underHome);
}
} // namespace

QString xdgConfigHome()
{
    return baseFolder("XDG_CONFIG_HOME", QStringLiteral(".config"));
}

QString xdgStateHome()
{
    return baseFolder("XDG_STATE_HOME", QStringLiteral(".local/state"));
}

} // namespace platform
