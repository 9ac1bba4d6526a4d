#pragma once

// The device's location service as the configuration page uses it: whether it is on, the
// permission (asked once when refused), one current position, and the two settings pages a
// refusal points to. The program's implementation runs on Qt Positioning; tests give a fake,
// so nothing needs a GPS. Event-loop thread.

#include "base/module.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace ui {

struct GeoFix
{
    double lat = 0;
    double lng = 0;
};

class LocationSource
{
public:
    enum class Permission { Granted, Denied, DeniedForever };

    virtual ~LocationSource() = default;
    virtual bool servicesOn() = 0;
    virtual Permission permission() = 0;
    virtual Permission requestPermission() = 0;
    // One position at high accuracy: `done` gets it, or the error's text. `done` is not
    // called once `context` is gone.
    virtual void currentPosition(QObject *context,
            std::function<void(std::optional<GeoFix> fix, const QString &error)> done) = 0;
    virtual void openLocationSettings() = 0;
    virtual void openAppSettings() = 0;

    // The device's own service over Qt Positioning, the position module of `modules`' folder;
    // services read off where there is no position source (most desktops) or no module.
    static std::unique_ptr<LocationSource> platform(base::Modules modules);
};

} // namespace ui
