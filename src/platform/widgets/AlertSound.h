#pragma once

#include <QString>

namespace platform {

// Plays a sound file once; where the file is missing or cannot be played, the system beep sounds.
class AlertSound
{
public:
    enum class Outcome { Played, Beeped };
    static Outcome play(const QString& file);
    // True while a sound given to play() is still loading (on the multimedia library's own thread).
    // A program must not end in that moment: the library's clean-up then brings it down.
    static bool loading();
};

} // namespace platform
