#pragma once

// The state of the live control page: the live as last read (replaced whole by each reply),
// the error of a failed first read, the quiet reload every 3 seconds on the clock while the
// live is open, and the busy flag of a staff claim. Every action asks the server and reports
// its outcome through `said`; the page draws from `live()` whenever `changed` is sent.
//
// Replies come back in any order (reloads are not serialised with the actions): one that is
// older than the live already shown is dropped, so a reload started before a close cannot
// bring the open live back.

#include "core/storefront/live_control.h"
#include "core/storefront/live_records.h"

#include <QCoro/QCoroTask>

#include <QObject>
#include <QString>

#include <optional>

namespace base {
class Clock;
}
namespace data {
class LiveApi;
}

namespace ui {

class LiveControlModel : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 reloadMs = 3000;

    // `api` and `clock` must outlive the model.
    LiveControlModel(data::LiveApi &api, base::Clock &clock, QString key, QObject *parent = nullptr);
    ~LiveControlModel() override;

    const QString &key() const { return _key; }
    data::LiveApi &api() const { return _api; }
    const std::optional<core::LiveDetail> &live() const { return _live; }
    const std::optional<QString> &error() const { return _error; }
    bool busy() const { return _busy; }
    bool reloading() const { return _timer != 0; }
    // Reports `text` to the page (a red message bar when `error`).
    void say(const QString &text, bool error);
    // The last message said (tests).
    const QString &lastMessage() const { return _lastMessage; }

    // The first read and the 3-second reloads.
    void start();
    // Stops the reloads (the page closes).
    void stop();

    // Reads the live; a quiet read that fails changes nothing.
    QCoro::Task<> load(bool quiet = false);
    // A reply of another page (the add-items page) becomes the live on screen.
    void show(core::LiveDetail live);

    QCoro::Task<> close();
    // A staff claim: nothing without a live or while another is under way; true when the
    // server took it (its message said, then a quiet reload).
    QCoro::Task<bool> staffCf(QString code, QString name, QString phone);
    QCoro::Task<> extendCf(QString id);
    QCoro::Task<> cancelCf(QString id);
    // The code on the overlay, or off it when it is already there.
    QCoro::Task<> feature(QString code);
    // Sends every item again, the first of `code` with `qty`.
    QCoro::Task<> setQty(QString code, qint64 qty);

Q_SIGNALS:
    void changed();
    void busyChanged(bool busy);
    void said(const QString &text, bool error);

private:
    // Shows `reply` of request `seq` unless a later one is shown already.
    bool take(quint64 seq, core::LiveDetail reply);
    // Extends or cancels a claim, then reads the live quietly.
    QCoro::Task<> changeCf(QString id, bool extend);
    void arm();
    void setBusy(bool busy);

    data::LiveApi &_api;
    base::Clock &_clock;
    QString _key;
    std::optional<core::LiveDetail> _live;
    std::optional<QString> _error;
    core::LiveReplyGate _gate;
    quint64 _timer = 0;
    bool _busy = false;
    QString _lastMessage;
};

} // namespace ui
