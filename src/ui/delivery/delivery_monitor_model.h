#pragma once

// The delivery monitor without its widgets: the newest delivery orders in three tabs, and the
// actions on one order (status steps, cancel, fee, payment into the open shift, payment
// confirmed) and the spam clean, asking through a prompts role. Writes go through
// data::DeliveryOrders, one transaction each. Event-loop thread; the repository outlives it.

#include "base/json.h"
#include "core/money/shop_finance.h"
#include "data/orders/delivery_orders.h"

#include <QCoro/QCoroTask>

#include <QObject>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace base {
class Clock;
}

namespace ui {

// What the actions ask; the screen answers with dialogs, tests with a script.
class DeliveryPrompts
{
public:
    virtual ~DeliveryPrompts() = default;
    // The cancel reason (untrimmed), or none when left.
    virtual QCoro::Task<std::optional<QString>> cancelReason() = 0;
    // The fee field's text, or none when left; `start` is the field's opening text.
    virtual QCoro::Task<std::optional<QString>> feeText(QString start, QString goodsLine) = 0;
    // "Cash" or "Transfer", or none when left.
    virtual QCoro::Task<std::optional<QString>> paymentMethod() = 0;
    // No shift is open: true when the user goes back to the sale screen to open one.
    virtual QCoro::Task<bool> noShift() = 0;
    virtual QCoro::Task<bool> confirmSpamClean() = 0;
    // The progress dialog of the spam clean; `stop` runs when its "ຢຸດ" is pressed.
    virtual void showProgress(std::function<void()> stop) = 0;
    virtual void setProgress(const QString &text) = 0;
    virtual void closeProgress() = 0;
    virtual void showError(const QString &error) = 0;
};

class DeliveryMonitorModel : public QObject
{
    Q_OBJECT
public:
    struct Context
    {
        data::PosRepository &repository;
        base::Clock &clock;
        const core::ShopFinance &finance; // the shop's base currency
        QString userName;
        std::optional<QString> shiftId;
        bool canVoid = false; // "sale.void"
    };
    DeliveryMonitorModel(Context context, DeliveryPrompts &prompts, QObject *parent = nullptr);

    void load();
    const std::vector<base::Json> &tabOrders(int tab) const { return _tabs[std::size_t(tab)]; }
    bool canVoid() const { return _canVoid; }
    // The shop's base currency, of the orders' amounts.
    const QString &currency() const { return _finance.code(); }
    bool hasShift() const { return _shiftId && !_shiftId->isEmpty(); }

    QCoro::Task<> step(base::Json order);
    QCoro::Task<> cancel(base::Json order);
    QCoro::Task<> setFee(base::Json order);
    // Asks the method and takes the money; true when the order was paid.
    QCoro::Task<bool> pay(base::Json order);
    QCoro::Task<> markPaid(base::Json order);
    QCoro::Task<> cleanSpam();

    const QString &lastMessage() const { return _lastMessage; }

Q_SIGNALS:
    void changed();
    // A bar; `durationMs` 0 for the default, `error` red.
    void message(const QString &text, bool error, int durationMs);
    // The user chose to go back to the sale screen.
    void leaveRequested();

private:
    void say(const QString &text, bool error = false, int durationMs = 0);
    // Runs `write` and reports "ບໍ່ພົບບິນນີ້ໃນລະບົບ" when it found no order; a failure opens
    // the error dialog. True when it wrote.
    bool attempt(const std::function<bool()> &write);

    data::PosRepository &_repo;
    base::Clock &_clock;
    const core::ShopFinance &_finance;
    std::optional<QString> _shiftId;
    bool _canVoid;
    DeliveryPrompts &_prompts;
    data::DeliveryOrders _orders;
    std::array<std::vector<base::Json>, 3> _tabs;
    QString _lastMessage;
};

} // namespace ui
