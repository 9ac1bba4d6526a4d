/*
 * Keeps one live up to date by re-reading it on a clock timer, and sends the page's actions to the
 * server. Each request whose reply is a whole live takes a number from the gate before it is sent,
 * and take() drops a reply the gate refuses, so overlapping reloads and actions settle on the
 * newest one. The claim actions do not use their reply as a live and end with a quiet load
 * instead. The coroutines that wait for a reply hold the model through a QPointer, since it may be
 * destroyed meanwhile.
 */
#include "ui/storefront/live_control_model.h"

#include "base/async.h"
#include "base/clock.h"
#include "core/storefront/live_claims.h"
#include "data/storefront/live_api.h"

#include <QPointer>

namespace ui {

namespace {

QString liveFailureText(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

} // namespace

LiveControlModel::LiveControlModel(data::LiveApi &api, base::Clock &clock, QString key, QObject *parent)
    : QObject(parent)
    , _api(api)
    , _clock(clock)
    , _key(std::move(key))
{
}

LiveControlModel::~LiveControlModel()
{
    stop();
}

void LiveControlModel::start()
{
    base::spawn(load(false), QStringLiteral("live control: load"));
    arm();
}

void LiveControlModel::arm()
{
    stop();
    _timer = _clock.callAfter(reloadMs, this, [this] {
        // The timer has fired, so its id is dropped first; otherwise the stop() inside arm() would
        // cancel a spent id.
        _timer = 0;
        // The next reload is armed without waiting for this one, so a reply slower than 3 seconds
        // overlaps the next request.
        base::spawn(load(true), QStringLiteral("live control: reload"));
        arm();
    });
}

void LiveControlModel::stop()
{
    if (_timer)
        _clock.cancel(_timer);
    _timer = 0;
}

void LiveControlModel::say(const QString &text, bool error)
{
    _lastMessage = text;
    Q_EMIT said(text, error);
}

bool LiveControlModel::take(quint64 seq, core::LiveDetail reply)
{
    // Example: a reload is number 5 and a close number 6. If 6 is shown first, 5 is refused when
    // it arrives.
    if (!_gate.accept(seq))
        return false;
    _live = std::move(reply);
    _error.reset();
    // Also ends the reloads when a plain read finds that the live was closed elsewhere.
    if (!_live->isOpen())
        stop();
    Q_EMIT changed();
    return true;
}

void LiveControlModel::show(core::LiveDetail live)
{
    // The number is issued on arrival, so replies to requests already under way count as older and
    // are dropped.
    take(_gate.issue(), std::move(live));
}

void LiveControlModel::setBusy(bool busy)
{
    if (_busy == busy)
        return;
    _busy = busy;
    Q_EMIT busyChanged(busy);
}

QCoro::Task<> LiveControlModel::load(bool quiet)
{
    QPointer<LiveControlModel> self(this);
    const quint64 seq = _gate.issue();
    try {
        auto task = _api.session(_key);
        core::LiveDetail reply = co_await task;
        if (!self)
            co_return;
        self->take(seq, std::move(reply));
    } catch (const std::exception &e) {
        // A quiet failure leaves the live and any earlier error as they are; the armed timer tries
        // again.
        if (!self || quiet)
            co_return;
        self->_error = liveFailureText(e);
        Q_EMIT self->changed();
    }
}

QCoro::Task<> LiveControlModel::close()
{
    QPointer<LiveControlModel> self(this);
    const quint64 seq = _gate.issue();
    try {
        auto task = _api.close(_key);
        core::LiveDetail reply = co_await task;
        if (!self)
            co_return;
        // Stopped before take(), so the timer ends even if the gate refuses this reply.
        self->stop();
        self->take(seq, std::move(reply));
    } catch (const std::exception &e) {
        if (self)
            self->say(liveFailureText(e), true);
    }
}

QCoro::Task<bool> LiveControlModel::staffCf(QString code, QString name, QString phone)
{
    if (!_live || _busy)
        co_return false;
    QPointer<LiveControlModel> self(this);
    setBusy(true);
    bool sent = false;
    try {
        auto task = _api.staffCf(_live->key(), code, name, phone);
        const base::Json reply = co_await task;
        if (!self)
            co_return false;
        // Set before the reload: the server has the claim by now, and a failed quiet read must not
        // turn the answer into false.
        sent = true;
        self->say(core::liveCfMessage(reply, name, code), false);
        auto reload = self->load(true);
        co_await reload;
    } catch (const std::exception &e) {
        if (self)
            self->say(liveFailureText(e), true);
    }
    if (self)
        self->setBusy(false);
    co_return sent;
}

QCoro::Task<> LiveControlModel::extendCf(QString id)
{
    auto task = changeCf(std::move(id), true);
    co_await task;
}

QCoro::Task<> LiveControlModel::cancelCf(QString id)
{
    auto task = changeCf(std::move(id), false);
    co_await task;
}

QCoro::Task<> LiveControlModel::changeCf(QString id, bool extend)
{
    QPointer<LiveControlModel> self(this);
    try {
        auto task = extend ? _api.extendCf(id) : _api.cancelCf(id);
        co_await task;
        if (!self)
            co_return;
        auto reload = self->load(true);
        co_await reload;
    } catch (const std::exception &e) {
        if (self)
            self->say(liveFailureText(e), true);
    }
}

QCoro::Task<> LiveControlModel::feature(QString code)
{
    if (!_live)
        co_return;
    QPointer<LiveControlModel> self(this);
    const quint64 seq = _gate.issue();
    try {
        auto task = _api.update(_live->key(), std::nullopt, core::liveNextFeatured(*_live, code));
        core::LiveDetail reply = co_await task;
        if (!self)
            co_return;
        // Read before the reply is moved away; the message is said even when the gate drops the
        // reply.
        const QString featured = reply.featured();
        self->take(seq, std::move(reply));
        self->say(core::liveFeaturedMessage(featured), false);
    } catch (const std::exception &e) {
        if (self)
            self->say(liveFailureText(e), true);
    }
}

QCoro::Task<> LiveControlModel::setQty(QString code, qint64 qty)
{
    if (!_live)
        co_return;
    QPointer<LiveControlModel> self(this);
    // The item list is built from the live as last read; none means that no item carries `code`.
    auto inputs = core::liveQtyInputs(*_live, code, qty);
    if (!inputs) {
        say(QStringLiteral("ບໍ່ພົບລະຫັດ ") + code, true);
        co_return;
    }
    const quint64 seq = _gate.issue();
    try {
        auto task = _api.update(_live->key(), std::move(*inputs));
        core::LiveDetail reply = co_await task;
        if (!self)
            co_return;
        self->take(seq, std::move(reply));
    } catch (const std::exception &e) {
        if (self)
            self->say(liveFailureText(e), true);
    }
}

} // namespace ui

#include "moc_live_control_model.cpp"
