#pragma once

// Stand-ins for what the kitchen display talks to: a printer that records the orders it was
// given (or fails), a queue source counting up from a start, a wake lock that counts, and a
// sound channel that records what it played.

#include "core/kitchen/order_queue.h"
#include "core/print/relay/kitchen_printer.h"
#include "ui/kit/sound_player.h"
#include "ui/kitchen/display_wake.h"

#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace kitchentest {

class RecordingPrinter : public core::KitchenPrinter
{
public:
    QCoro::Task<int> printKitchen(base::Json order, std::optional<QString> onlyStation) override
    {
        orders.push_back(order);
        stations.push_back(onlyStation);
        if (failWith)
            throw base::Error(*failWith, QStringLiteral("test printer"));
        co_return 1;
    }
    std::vector<base::Json> orders;
    std::vector<std::optional<QString>> stations;
    std::optional<QString> failWith;
};

class CountingQueue : public core::QueueNumberSource
{
public:
    QCoro::Task<qint64> nextDailyQueueNo(QString) override { co_return ++next; }
    qint64 next = 0;
};

struct WakeLog
{
    int taken = 0;
    int released = 0;
};

class CountingWake : public ui::DisplayWake
{
public:
    explicit CountingWake(WakeLog &log)
        : _log(log)
    { }
    void keepAwake() override { ++_log.taken; }
    void allowSleep() override { ++_log.released; }

private:
    WakeLog &_log;
};

class RecordingPlayer : public ui::SoundPlayer
{
public:
    explicit RecordingPlayer(QStringList &played)
        : _played(played)
    { }
    void play(const QString &asset, double, ui::Repeat) override { _played.append(asset); }
    void stop() override { }

private:
    QStringList &_played;
};

} // namespace kitchentest
