#pragma once

#include <QString>

namespace platform {

// The user's base folders of the freedesktop.org base-directory convention: what the variable names when
// it holds an absolute path (a relative one is ignored, as the convention says), else the default under
// the home folder. The folders need not exist.
QString xdgConfigHome(); // $XDG_CONFIG_HOME, else ~/.config: the operator's settings
QString xdgStateHome();  // $XDG_STATE_HOME, else ~/.local/state: the log

} // namespace platform
