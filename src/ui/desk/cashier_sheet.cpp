#include "ui/desk/cashier_sheet.h"

#include "core/staff/pin_attempts.h"
#include "core/staff/pin_settings.h"
#include "core/staff/staff_pin.h"
#include "core/staff/till_staff.h"
#include "data/staff/staff_pin_book.h"
#include "data/store/pos_repository.h"
#include "ui/cart/counter_model.h"
#include "ui/cart/counter_settings.h"

#include <QPointer>
#include <QScopeGuard>

#include <memory>

namespace ui {

QList<CashierRow> cashierRows(const std::vector<core::StaffPin> &entries, const QString &activeUid)
{
    QList<CashierRow> rows;
    for (const core::StaffPin &e : entries) {
        CashierRow r;
        r.uid = e.uid;
        r.name = e.name;
        r.initial = e.name.isEmpty() ? QStringLiteral("?") : e.name.left(1);
        r.roleLabel = roleLabel(e.role);
        r.admin = e.role == QLatin1String("Admin");
        r.active = e.uid == activeUid;
        rows.append(r);
    }
    return rows;
}

CashierSwitch::CashierSwitch(data::PosRepository &repo, CounterSettings &settings, QString shopId,
        base::SecretStore *secrets, core::PinKeys keys, CashierPrompts &prompts, QObject *parent)
    : QObject(parent)
    , _repo(repo)
    , _settings(settings)
    , _shopId(std::move(shopId))
    , _secrets(secrets)
    , _keys(std::move(keys))
    , _prompts(prompts)
{ }

QCoro::Task<> CashierSwitch::switchCashier()
{
    if (_busy)
        co_return;
    _busy = true;
    QPointer self(this);
    auto done = qScopeGuard([self] {
        if (self)
            self->_busy = false;
    });
    // The stored configuration holds no verifier: they come back from this device's
    // credential store, filled by an Admin's session (the server serves them to no staff token).
    auto pins = std::make_shared<data::StaffPinBook>(_repo, _shopId, _keys, _secrets);
    auto reading = pins->pinCheckConfig();
    const base::Json config = co_await reading;
    if (!self)
        co_return;
    const std::vector<core::StaffPin> entries = core::staffPinsOf(config);
    if (entries.empty())
        co_return;
    // Tasks are made before they are awaited: GCC 12 destroys the temporaries of a co_await
    // expression (a by-value argument among them) twice.
    QList<CashierRow> rows = cashierRows(entries, _settings.staff().cashier.uid());
    auto choosing = _prompts.chooseCashier(std::move(rows));
    const std::optional<QString> uid = co_await std::move(choosing);
    if (!self || !uid || *uid == _settings.staff().cashier.uid())
        co_return;
    std::optional<core::StaffPin> entry;
    for (const core::StaffPin &e : entries)
        if (e.uid == *uid)
            entry = e;
    if (!entry)
        co_return;
    const QString shopId = _shopId;
    const QString entryUid = entry->uid;
    // Checked on this till with the pad's guard against guessing. A PIN stored in the old
    // one-salt form is rewritten in the current form at its first right entry. The key
    // derivation's module loads here, before the pad, so a missing one fails this switch
    // rather than a key press.
    _keys.load();
    auto attempts =
            std::make_shared<core::PinAttempts>(_repo.clock(), _keys, &_settings.prefStore());
    auto upgraded = std::make_shared<std::optional<base::Json>>();
    core::PinSettings pinSettings = core::PinSettings::fromPrefs(_settings.prefStore());
    pinSettings.random = &_repo.random();
    std::function<bool(const QString &)> check = [config, shopId, entryUid, attempts, upgraded,
                                                         pinSettings](const QString &pin) {
        core::PinAttempts::Result r = attempts->tryPin(config, shopId, entryUid, pin, pinSettings);
        if (r.upgradedPins)
            *upgraded = std::move(r.upgradedPins);
        return r.outcome == core::PinAttempts::Outcome::Accepted;
    };
    QString name = entry->name;
    auto asking = _prompts.askPin(std::move(name), std::move(check));
    const bool accepted = co_await std::move(asking);
    if (!self || !accepted || _settings.isDisposed())
        co_return;
    if (*upgraded) {
        const auto newEntry = (**upgraded).find(entryUid.toStdString());
        if (newEntry != (**upgraded).end() && newEntry->is_object()) {
            auto storing = pins->upgradePin(entryUid, entry->pin,
                    QString::fromStdString(newEntry->value("pin", std::string())));
            co_await storing;
            if (!self || _settings.isDisposed())
                co_return;
        }
    }
    _settings.becomeCashier(entry, _repo.documents().shopConfig());
    _prompts.passThroughToast(QStringLiteral("ດຽວນີ້ຂາຍໃນຊື່ ") + entry->name);
}

} // namespace ui

#include "moc_cashier_sheet.cpp"
