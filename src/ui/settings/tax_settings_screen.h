#pragma once

// The shop's tax mode (none, lump sum on turnover, VAT included in prices), the lump-sum
// estimate of the year and the monthly VAT report, and the VAT-exempt products. Reads the
// configuration once; saving stores the five tax keys and sets them in the shop's money
// settings, so receipts show them at once,
// and the screen stays. Leaving with unsaved changes asks first. Rules: core::taxForm.
// Event-loop thread.

#include "base/money.h"
#include "core/tax/tax_settings.h"
#include "ui/kit/pages/navigator.h"

#include <QWidget>

class QLineEdit;
class QVBoxLayout;

namespace base {
class Clock;
}

namespace core {
class ShopFinance;
}

namespace data {
class PosRepository;
}

namespace ui {

class TaxSettingsScreen : public QWidget, public LeaveGuard
{
    Q_OBJECT
public:
    // Saving sets the tax of `finance`, the shop's money settings the receipts read.
    TaxSettingsScreen(data::PosRepository &shop, const base::Clock &clock,
            core::ShopFinance &finance, QWidget *parent = nullptr);

    const core::TaxSettings &settings() const { return _t; }
    bool isDirty() const { return _dirty; }
    bool mayLeave() override;
    void save();
    void pickExempt();

private:
    void set(core::TaxSettings t);
    void rebuild();
    QString money(const base::Money &amount) const;

    data::PosRepository &_shop;
    const base::Clock &_clock;
    core::ShopFinance &_finance;
    core::TaxSettings _t;
    bool _dirty = false;
    int _month = 0;
    QLineEdit *_rate;
    QLineEdit *_taxId;
    QWidget *_body = nullptr;
    QVBoxLayout *_bodyLayout;
};

} // namespace ui
