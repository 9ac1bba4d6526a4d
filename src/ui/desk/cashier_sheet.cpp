#include "ui/desk/cashier_sheet.h"

#include "core/staff/till_staff.h"
#include "data/store/pos_repository.h"
#include "ui/cart/counter_model.h"
#include "ui/cart/counter_settings.h"

#include <QPointer>
#include <QScopeGuard>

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
        CashierPrompts &prompts, QObject *parent)
    : QObject(parent)
    , _repo(repo)
    , _settings(settings)
    , _shopId(std::move(shopId))
    , _prompts(prompts)
{ }

QCoro::Task<> CashierSwitch::switchCashier()
{
    if (_busy)
        co_return;
    const base::Json config = _repo.documents().shopConfig();
    const std::vector<core::StaffPin> entries = core::staffPinsOf(config);
    if (entries.empty())
        co_return;
    _busy = true;
    QPointer self(this);
    auto done = qScopeGuard([self] {
        if (self)
            self->_busy = false;
    });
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
    std::function<bool(const QString &)> check = [config, shopId, entryUid](const QString &pin) {
        return core::checkPin(config, shopId, entryUid, pin);
    };
    QString name = entry->name;
    auto asking = _prompts.askPin(std::move(name), std::move(check));
    const bool accepted = co_await std::move(asking);
    if (!self || !accepted || _settings.isDisposed())
        co_return;
    _settings.becomeCashier(entry, _repo.documents().shopConfig());
    _prompts.passThroughToast(QStringLiteral("ດຽວນີ້ຂາຍໃນຊື່ ") + entry->name);
}

} // namespace ui
