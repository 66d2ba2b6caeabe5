#pragma once

#include <QString>

namespace platform {

// Settings of the installation that must not live in code: database users, passwords, file paths.
//
// A value is looked up, in this order, in the environment (QC_<KEY>), in the operator's settings file
// ($QC_SETTINGS, else $XDG_CONFIG_HOME/kelda/qc-settings.ini), and in the defaults file shipped beside
// the programs (qc-settings.ini). The shipped file is the one documented place for every default.
class InstallationSettings
{
public:
    static QString value(const QString& key, const QString& fallback = {});

    // The operator's settings file: $QC_SETTINGS, else $XDG_CONFIG_HOME/kelda/qc-settings.ini
    // ($XDG_CONFIG_HOME: ~/.config when unset or not an absolute path).
    static QString operatorFile();

    // Writes a secret to a settings file, keeping its other keys. The file (made when missing, with its
    // folder) is readable and writable by its owner only, from before the secret is in it. Raises
    // platform::Exception when the file cannot be written.
    static void storeSecret(const QString& file, const QString& key, const QString& value);

    // Where the shipped defaults are read from (tests point it elsewhere).
    static void setDefaultsFile(const QString& path);
};

} // namespace platform
