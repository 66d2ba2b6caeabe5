#pragma once

#include <QString>

namespace platform {

// Settings of the installation that must not live in code: database users, passwords, file paths.
//
// A value is looked up, in this order, in the environment (QC_<KEY>), in the operator's settings file
// ($QC_SETTINGS, else ~/.config/kelda/qc-settings.ini), and in the defaults file shipped beside the
// programs (qc-settings.ini). The shipped file is the one documented place for every default.
class InstallationSettings
{
public:
    static QString value(const QString& key, const QString& fallback = {});

    // Where the shipped defaults are read from (tests point it elsewhere).
    static void setDefaultsFile(const QString& path);
};

} // namespace platform
