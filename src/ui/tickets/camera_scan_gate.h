#pragma once

// What a camera code scanner hands the gate: the codes of each detection, from a source the
// platform provides (the desktop build has none, so the scan tab shows its notice). The gate
// passes on the first code of a detection, nothing while a scan runs, and not the same text
// again within 3 seconds (the camera sees one ticket many times a second). Event-loop thread.

#include <QString>
#include <QStringList>

#include <functional>

namespace base {
class Clock;
}

namespace ui {

// The platform's camera code scanner: it calls `detected` with the texts of each detection.
class CameraCodeSource
{
public:
    virtual ~CameraCodeSource() = default;
    virtual void start(std::function<void(const QStringList &codes)> detected) = 0;
    virtual void stop() = 0;
};

class CameraScanGate
{
public:
    static constexpr qint64 kRepeatMs = 3000;

    CameraScanGate(const base::Clock &clock, std::function<bool()> busy, std::function<void(const QString &)> scan);

    void onDetected(const QStringList &codes);

private:
    const base::Clock &_clock;
    std::function<bool()> _busy;
    std::function<void(const QString &)> _scan;
    QString _last;
    qint64 _lastMs = 0;
};

} // namespace ui
