#pragma once

// The counter's writes to its customer display: the cart ("cart", or "idle" when empty)
// pushed 400 ms after the line count or the total changed, the "paid" state right after a
// sale and the return to the cart or idle 8 seconds later, and the switch that turns the
// display on and off. Lines carry small thumbnails: a server file's 128-pixel thumbnail
// address, or an inline picture shrunk on a background worker and cached for the screen's
// life. Every failure is swallowed: the display must never stop a sale.
//
//   idle/cart ──cart changes, 400 ms──▶ cart/idle ──showPaid()──▶ paid ──8 s──▶ cart/idle
//
// Owned by the counter screen; event-loop thread.

#include "core/display/display_writer.h"

#include <QCoro/QCoroTask>

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace base {
class Clock;
class Prefs;
} // namespace base

namespace data {
class PosRepository;
struct BookedSale;
} // namespace data

namespace ui {

class CounterModel;

// What the customer display shows besides the lines.
struct DisplayExtras
{
    std::optional<base::Money> amountOverride;
    base::Money change;
    QString memberName;
    qint64 pointsEarned = 0;
    qint64 pointsTotal = 0;
    qint64 queue = 0;
};

class DisplayPush : public QObject
{
    Q_OBJECT
public:
    using Extras = DisplayExtras;
    static constexpr qint64 paidHoldMs = 8000;

    struct Services
    {
        data::PosRepository &repo;
        base::Prefs &prefs;
        base::Clock &clock;
        CounterModel &counter;
        // The preview queue number of the next sale (never fails).
        std::function<QCoro::Task<qint64>()> peekQueue;
        // A 72-pixel thumbnail of an inline picture, made off the event loop; empty when it
        // cannot be read.
        std::function<QCoro::Task<QString>(QString dataUrl)> makeThumb;
        std::function<QString()> shopName;
    };

    DisplayPush(Services services, QObject *parent = nullptr);
    ~DisplayPush() override;

    // The device's `customer_display_on` and `display_key`, as read at opening.
    void setTarget(bool on, const QString &displayKey);
    bool isOn() const { return _writer.isOn(); }
    const QString &displayKey() const { return _writer.displayKey(); }
    // Saves the switch; on, the cart or idle is written at once.
    void setDisplayOn(bool on);

    // After every change of the cart: a debounced push of "cart" or "idle".
    void scheduleDisplayPush();
    // Writes the document now (nothing while off or without a key).
    QCoro::Task<> pushDisplay(core::DisplayState state, Extras extras = {});
    // The thumbnail of a product picture for the display.
    QCoro::Task<QString> thumbFor(QString image);
    // The sale was saved: "paid" with these values, then the cart or idle 8 seconds later.
    QCoro::Task<> showPaid(Extras extras);
    // The values of a booked sale: the amount due, the change, its queue number, the member.
    static Extras paidExtras(const data::BookedSale &sale);

private:
    QCoro::Task<> pushCart();

    data::PosRepository &_repo;
    base::Prefs &_prefs;
    base::Clock &_clock;
    CounterModel &_counter;
    std::function<QCoro::Task<qint64>()> _peekQueue;
    std::function<QCoro::Task<QString>(QString)> _makeThumb;
    std::function<QString()> _shopName;
    core::DisplayWriter _writer;
    QHash<QString, QString> _thumbCache;
    quint64 _paidTimer = 0;
    bool _showingPaid = false; // cart pushes wait for the return after the paid state
};

} // namespace ui
