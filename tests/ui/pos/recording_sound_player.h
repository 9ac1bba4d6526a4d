#pragma once

// A sound channel that records what it was asked to play, into a log the test keeps, and
// can be told to fail like a machine without audio output.

#include "ui/kit/sound_player.h"

#include <QStringList>

#include <memory>

namespace soundtest {

struct SoundLog
{
    QStringList played;
    int stops = 0;
    bool fail = false;
};

class RecordingSoundPlayer final : public ui::SoundPlayer
{
public:
    explicit RecordingSoundPlayer(std::shared_ptr<SoundLog> log)
        : _log(std::move(log))
    { }
    void play(const QString &asset, double, ui::Repeat) override
    {
        if (_log->fail)
            throw ui::SoundError(QStringLiteral("no audio output"));
        _log->played << asset;
    }
    void stop() override
    {
        ++_log->stops;
        if (_log->fail)
            throw ui::SoundError(QStringLiteral("no audio output"));
    }

private:
    std::shared_ptr<SoundLog> _log;
};

inline ui::SoundPlayerFactory recordingFactory(std::shared_ptr<SoundLog> log)
{
    return [log] { return std::make_unique<RecordingSoundPlayer>(log); };
}

} // namespace soundtest
