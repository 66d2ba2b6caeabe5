#pragma once

#include <QString>

namespace platform {

// Plays a sound file once; where the file is missing or cannot be played, the system beep sounds.
class AlertSound
{
public:
    enum class Outcome { Played, Beeped };
    static Outcome play(const QString& file);
};

} // namespace platform
