/*
 * Finds a sound's URL and plays it on a channel that is made at the first playable sound and then
 * reused.
 */
#include "ui/services/qt_sound_player.h"

#include "base/module.h"
#include "ui/services/sound_channel.h"

#include <QDir>
#include <QFile>

namespace ui {

QtSoundPlayer::QtSoundPlayer(base::Modules modules)
    : _modules(std::move(modules))
{}

// Defined here, where SoundChannel is a complete type, as unique_ptr needs to delete it.
QtSoundPlayer::~QtSoundPlayer() = default;

SoundPlayerFactory QtSoundPlayer::factory(base::Modules modules)
{
    return [modules = std::move(modules)] { return std::make_unique<QtSoundPlayer>(modules); };
}

QUrl QtSoundPlayer::resolve(const QString &asset) const
{
    const QString resource = QStringLiteral(":/") + asset;
    // QFile knows a resource as ":/" and QUrl knows the same one as "qrc:/".
    if (QFile::exists(resource))
        return QUrl(QStringLiteral("qrc:/") + asset);
    if (_modules.folder().isEmpty())
        return {};
    const QString file = QDir(_modules.folder()).filePath(asset);
    if (QFile::exists(file))
        return QUrl::fromLocalFile(file);
    return {};
}

void QtSoundPlayer::play(const QString &asset, double volume, Repeat repeat)
{
    // Stopped before the lookup, so a play() that fails leaves silence and not the previous sound.
    if (_channel)
        _channel->stop();
    const QUrl url = resolve(asset);
    if (url.isEmpty())
        throw SoundError(QStringLiteral("ບໍ່ພົບສຽງ"), asset);
    // A failed load leaves the channel null, so the next play() tries the module again.
    if (!_channel) {
        try {
            _channel = _modules.make<SoundChannel>(QString::fromLatin1(kSoundModule), kSoundChannelFactory);
        } catch (const base::Error &e) {
            // Rethrown as SoundError, so a missing module looks to callers like a missing sound.
            throw SoundError(e.message(), e.detail());
        }
    }
    if (!_channel->play(url, float(volume), repeat == Repeat::Loop))
        throw SoundError(QStringLiteral("ບໍ່ມີລຳໂພງ"), QStringLiteral("no audio output"));
}

void QtSoundPlayer::stop()
{
    if (_channel)
        _channel->stop();
}

} // namespace ui
