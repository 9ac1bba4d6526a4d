// The "vexlo_position" module: the device's position on Qt Positioning.

#include "ui/shopconfig/location_source.h"

#include <QGeoPositionInfoSource>
#include <QPointer>

#include <memory>

namespace {

using ui::GeoFix;

// Qt 6.4 has no permission API: a device that gives a position source lets the program read it.
class QtPositionSource final : public ui::LocationSource
{
public:
    // Asking this already creates the position source, which currentPosition then reuses.
    bool servicesOn() override { return source() != nullptr; }
    Permission permission() override { return Permission::Granted; }
    Permission requestPermission() override { return Permission::Granted; }

    // Without a source, done runs before this returns; otherwise it runs later, from the first
    // position or error signal. If context is destroyed first, Qt drops both connections and done
    // is not called.
    void currentPosition(QObject *context,
            std::function<void(std::optional<GeoFix> fix, const QString &error)> done) override
    {
        QGeoPositionInfoSource *src = source();
        if (!src) {
            done(std::nullopt, QStringLiteral("no position source"));
            return;
        }
        src->setPreferredPositioningMethods(QGeoPositionInfoSource::AllPositioningMethods);
        // Shared by the two handlers, so that whichever signal comes first wins and stop, which
        // deletes the handles, runs a single time.
        auto finished = std::make_shared<bool>(false);
        QPointer<QObject> alive(context);
        // The handlers need connection handles that exist only once connect has returned, so they
        // capture pointers to handles filled in afterwards.
        auto *positionConn = new QMetaObject::Connection;
        auto *errorConn = new QMetaObject::Connection;
        const auto stop = [positionConn, errorConn] {
            QObject::disconnect(*positionConn);
            QObject::disconnect(*errorConn);
            delete positionConn;
            delete errorConn;
        };
        *positionConn = QObject::connect(src, &QGeoPositionInfoSource::positionUpdated, context,
                [finished, done, stop](const QGeoPositionInfo &info) {
                    if (*finished)
                        return;
                    *finished = true;
                    // Disconnecting comes before done, so a done that asks for a new position does
                    // not meet these handlers again.
                    stop();
                    done(GeoFix{info.coordinate().latitude(), info.coordinate().longitude()}, QString());
                });
        *errorConn = QObject::connect(src, &QGeoPositionInfoSource::errorOccurred, context,
                [finished, done, stop](QGeoPositionInfoSource::Error error) {
                    if (*finished)
                        return;
                    *finished = true;
                    stop();
                    done(std::nullopt, QStringLiteral("position error ") + QString::number(int(error)));
                });
        // Asked for after both signals are connected, so an early answer is not missed. With no
        // fix within 30 seconds Qt reports an error, which ends in the second handler.
        src->requestUpdate(30000);
    }

    void openLocationSettings() override { }
    void openAppSettings() override { }

private:
    // Created on first use and then kept; while creation yields null, the next call tries again.
    // Overlapping requests share this one source, so a single update can answer several.
    QGeoPositionInfoSource *source()
    {
        if (!_source)
            _source.reset(QGeoPositionInfoSource::createDefaultSource(nullptr));
        return _source.get();
    }

    std::unique_ptr<QGeoPositionInfoSource> _source;
};

} // namespace

extern "C" Q_DECL_EXPORT void *vexloMakeLocationSource()
{
    return static_cast<ui::LocationSource *>(new QtPositionSource);
}
