#include <platform/widgets/AlertSound.h>

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QSoundEffect>
#include <QUrl>

namespace platform {

namespace {
// One player for the application object, kept so that the sound is not cut off when play() returns. It
// goes with the application object: a module that made its own one and ended it finds none the next time.
QPointer<QSoundEffect> player;
} // namespace

bool AlertSound::loading()
{
    return player && player->status() == QSoundEffect::Loading;
}

AlertSound::Outcome AlertSound::play(const QString& file)
{
    if (!file.isEmpty() && QFileInfo(file).isFile()) {
        if (!player) player = new QSoundEffect(qApp);
        player->setSource(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()));
        if (player->status() != QSoundEffect::Error) {
            player->play();
            return Outcome::Played;
        }
    }
    QApplication::beep();
    return Outcome::Beeped;
}

} // namespace platform
