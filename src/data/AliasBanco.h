#pragma once

#include <QLatin1String>

// The alias of the module's one database connection: every query of the module runs on it (aliases match
// without regard to case). A constant, not a QString: screens the module creates while it loads use it
// before any dynamic initialisation of this header could be relied on.
inline constexpr QLatin1String AliasBanco("Data_Base");
