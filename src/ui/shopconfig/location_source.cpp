#include "ui/shopconfig/location_source.h"

#include "base/error.h"
#include "base/log.h"
#include "base/module.h"

namespace ui {

namespace {

constexpr const char *kPositionModule = "vexlo_position";
constexpr const char *kLocationSourceFactory = "vexloMakeLocationSource";

// The device's service as the "vexlo_position" module gives it, loaded the first time the
// service is asked for, so the program starts without Qt Positioning. A missing module reads
// as services off; a position asked for answers its Lao message.
class ModuleLocationSource final : public LocationSource
{
public:
    explicit ModuleLocationSource(base::Modules modules)
        : _modules(std::move(modules))
    {}

    bool servicesOn() override
    {
        LocationSource *s = source();
        return s && s->servicesOn();
    }
    Permission permission() override
    {
        LocationSource *s = source();
        return s ? s->permission() : Permission::Denied;
    }
    Permission requestPermission() override
    {
        LocationSource *s = source();
        return s ? s->requestPermission() : Permission::Denied;
    }

    void currentPosition(QObject *context,
            std::function<void(std::optional<GeoFix> fix, const QString &error)> done) override
    {
        if (LocationSource *s = source())
            s->currentPosition(context, std::move(done));
        else
            done(std::nullopt, _error);
    }

    void openLocationSettings() override
    {
        if (LocationSource *s = source())
            s->openLocationSettings();
    }
    void openAppSettings() override
    {
        if (LocationSource *s = source())
            s->openAppSettings();
    }

private:
    LocationSource *source()
    {
        if (!_source && _error.isEmpty()) {
            try {
                _source = _modules.make<LocationSource>(
                        QString::fromLatin1(kPositionModule), kLocationSourceFactory);
            } catch (const base::Error &e) {
                _error = e.message();
                base::logLine(QStringLiteral("LocationSource: ") + _error);
            }
        }
        return _source.get();
    }

    base::Modules _modules;
    std::unique_ptr<LocationSource> _source;
    QString _error;
};

} // namespace

std::unique_ptr<LocationSource> LocationSource::platform(base::Modules modules)
{
    return std::make_unique<ModuleLocationSource>(std::move(modules));
}

} // namespace ui
