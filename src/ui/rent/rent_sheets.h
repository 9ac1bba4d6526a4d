#pragma once

// The rent screen's two small sheets, both for Admins. Neither writes anything: each gives
// back its result as it closes with true (tenant(), closed()), and a sheet closed any other
// way gives back nothing. The rules are core::TenantDraft's and core::ClosedDraft's.
// Keys: tenant-stall, tenant-name, tenant-note, tenant-phone, tenant-period (with
// tenant-period-day and tenant-period-month), tenant-rate-label, tenant-rate, tenant-start,
// tenant-active (existing tenants only), tenant-error, tenant-save; rent-wd-1 … rent-wd-7,
// rent-closed-add, rent-closed-date-<key> with rent-closed-remove-<key>, rent-closed-none,
// rent-closed-save; in the date pickers rentDatePicker, rentDateCalendar, rentDateOk.
// Event-loop thread.

#include "core/rent/rent_drafts.h"
#include "ui/kit/dialogs/modal_dialog.h"

#include <QDateTime>

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace base {
class Clock;
}

namespace ui {

namespace kit {
class LaoLabel;
}

class TenantSheet : public ModalDialog
{
    Q_OBJECT
public:
    // `taken`: the stalls of the shop's other tenants (inactive ones too), the edited one's
    // own left out; `currency`: the shop's base currency, of the rate.
    TenantSheet(std::optional<core::Tenant> tenant, QSet<QString> taken, const base::Clock &clock,
            const QString &currency);

    const core::TenantDraft &draft() const { return _draft; }
    // The saved tenant, once the sheet closed through its save button.
    const std::optional<core::Tenant> &tenant() const { return _result; }

private:
    void refresh();
    void save();
    void pickStart();

    const base::Clock &_clock;
    core::TenantDraft _draft;
    std::optional<core::Tenant> _result;
    QPushButton *_day;
    QPushButton *_month;
    QLabel *_rateLabel;
    QPushButton *_start;
    kit::LaoLabel *_error;
};

class ClosedDaysSheet : public ModalDialog
{
    Q_OBJECT
public:
    // `now`: the first date the date picker shows.
    ClosedDaysSheet(const core::RentClosed &closed, QDateTime now);

    const core::ClosedDraft &draft() const { return _draft; }
    const std::optional<core::RentClosed> &closed() const { return _result; }

private:
    void refresh();

    core::ClosedDraft _draft;
    QDateTime _now;
    std::optional<core::RentClosed> _result;
    QList<QPushButton *> _weekdays;
    QWidget *_dateBox;
    QVBoxLayout *_dateList;
};

} // namespace ui
