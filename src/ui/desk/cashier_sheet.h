#pragma once

// Handing the till to another staff member: the "ໃຜກຳລັງຂາຍ?" sheet of the shop's PIN entries
// (Admin entries first, then by name), the PIN check for the chosen entry, and the installed
// cashier announced with a toast. Choosing the active cashier's own row asks nothing and
// changes nothing; a wrong PIN stays inside the PIN pad and keeps the cashier. What the
// cashier sees and answers goes through CashierPrompts. Owned by the counter screen;
// event-loop thread.

#include "core/staff/pin_keys.h"
#include "core/staff/staff_pin.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace base {
class SecretStore;
}

namespace data {
class PosRepository;
}

namespace ui {

class CounterSettings;

// One row of the sheet as it is drawn.
struct CashierRow
{
    QString uid;
    QString initial; // the name's first character, "?" for an empty name
    QString name;
    QString roleLabel; // "ເຈົ້າຂອງ", "ຜູ້ຈັດການ", "ພະນັກງານຂາຍ" or the role as it is
    bool admin = false; // white on orange; orange on light otherwise
    bool active = false; // the green check; an arrow otherwise
};
QList<CashierRow> cashierRows(const std::vector<core::StaffPin> &entries, const QString &activeUid);

class CashierPrompts
{
public:
    virtual ~CashierPrompts() = default;
    // The sheet; the uid of the row tapped, none when dismissed.
    virtual QCoro::Task<std::optional<QString>> chooseCashier(QList<CashierRow> rows) = 0;
    // The PIN pad in check mode for `name`: true once `check` accepted a typed PIN, false
    // when abandoned. Wrong PINs are answered inside the pad.
    virtual QCoro::Task<bool> askPin(QString name, std::function<bool(const QString &)> check) = 0;
    virtual void passThroughToast(const QString &text) = 0;
};

class CashierSwitch : public QObject
{
    Q_OBJECT
public:
    // `secrets`: the device's credential store, which holds the staff PIN verifiers; `keys`:
    // the derivation the PINs are checked through.
    CashierSwitch(data::PosRepository &repo, CounterSettings &settings, QString shopId,
            base::SecretStore *secrets, core::PinKeys keys, CashierPrompts &prompts,
            QObject *parent = nullptr);

    // The cashier chip and the menu's "pinSwitch" item; completes when a cashier was switched
    // in, or the choice or the PIN was abandoned. With no PIN entry nothing is shown.
    QCoro::Task<> switchCashier();

private:
    data::PosRepository &_repo;
    CounterSettings &_settings;
    QString _shopId;
    base::SecretStore *_secrets;
    core::PinKeys _keys;
    CashierPrompts &_prompts;
    bool _busy = false;
};

} // namespace ui
