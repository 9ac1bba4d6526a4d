#include "ui/services/qt_sound_player.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>

namespace ui {

QtSoundPlayer::QtSoundPlayer() = default;

QtSoundPlayer::~QtSoundPlayer()
{
    if (_player)
        _player->stop();
}

SoundPlayerFactory QtSoundPlayer::factory()
{
    return [] { return std::make_unique<QtSoundPlayer>(); };
}

QUrl QtSoundPlayer::resolve(const QString &asset)
{
    const QString resource = QStringLiteral(":/") + asset;
    if (QFile::exists(resource))
        return QUrl(QStringLiteral("qrc:/") + asset);
    const QString file = QDir(QCoreApplication::applicationDirPath()).filePath(asset);
    if (QFile::exists(file))
        return QUrl::fromLocalFile(file);
    return {};
}

void QtSoundPlayer::play(const QString &asset, double volume, Repeat repeat)
{
    if (_player)
        _player->stop();
    const QUrl url = resolve(asset);
    if (url.isEmpty())
        throw SoundError(QStringLiteral("ບໍ່ພົບສຽງ"), asset);
    if (!_player) {
        if (QMediaDevices::audioOutputs().isEmpty())
            throw SoundError(QStringLiteral("ບໍ່ມີລຳໂພງ"), QStringLiteral("no audio output"));
        _output = std::make_unique<QAudioOutput>();
        _player = std::make_unique<QMediaPlayer>();
        _player->setAudioOutput(_output.get());
    }
    _output->setVolume(float(volume));
    _player->setLoops(repeat == Repeat::Loop ? QMediaPlayer::Infinite : 1);
    _player->setSource(url);
    _player->play();
}

void QtSoundPlayer::stop()
{
    if (_player)
        _player->stop();
}

} // namespace ui
