#pragma once

// The longest piece of work the event loop did while a watch stood: a zero-interval timer runs
// at every turn of the loop, and the longest gap between two of its runs is that piece.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>

namespace bench {

struct TurnWatch
{
    // `longest` is raised to each gap as the loop turns, and outlives the watch.
    explicit TurnWatch(double &longest)
        : _longest(longest)
    {
        turn.setInterval(0);
        QObject::connect(&turn, &QTimer::timeout, &turn, [this] { closeGap(); });
        since.start();
        turn.start();
    }
    // Counts the gap since the last turn, as when work ends between two turns.
    void closeGap()
    {
        _longest = std::max(_longest, double(since.nsecsElapsed()) / 1e6);
        since.restart();
    }

    QTimer turn;
    QElapsedTimer since;

private:
    double &_longest;
};

} // namespace bench
