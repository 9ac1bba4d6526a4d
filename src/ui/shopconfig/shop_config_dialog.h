#pragma once

// The shop configuration page: the settings every device of the shop shares, loaded from
// the device's preference copy and then the shop's document, with a notice while anything
// differs from what was loaded. Leaving with unsaved changes (the back arrow, Escape or
// "ຍົກເລີກ") asks first. Saving writes the preferences, then merges the document; a failed
// write shows the error and keeps the page and its edits. The settings' rules live in
// core::ShopConfigForm. Event-loop thread.

#include "core/shop/shop_config_form.h"
#include "ui/kit/navigator.h"

#include <QWidget>

#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace base {
class Clock;
class Prefs;
}

namespace data {
class PosRepository;
}

namespace ui {

class ShopConfigDialog : public QWidget, public LeaveGuard
{
    Q_OBJECT
public:
    // `repo` is the shop's store, null without a shop (then only the preferences are used).
    ShopConfigDialog(base::Prefs &prefs, data::PosRepository *repo, const base::Clock &clock,
            QWidget *parent = nullptr);

    const core::ShopConfigForm &form() const { return _form; }
    bool isDirty() const { return _baseline.isDirty(_form); }
    // A back step: asks before leaving with unsaved changes; leaves at once otherwise.
    void requestLeave();
    bool mayLeave() override;
    void save();

Q_SIGNALS:
    void saved();

private:
    void load();
    void showForm();
    void readFields();
    void refresh();
    void askToLeave();
    void leave();

    base::Prefs &_prefs;
    data::PosRepository *_repo;
    const base::Clock &_clock;
    core::ShopConfigForm _form;
    core::ShopConfigBaseline _baseline;
    bool _showing = false;
    bool _saving = false;

    QLineEdit *_name;
    QLineEdit *_address;
    QLineEdit *_phone;
    QLineEdit *_emv;
    QLineEdit *_holdTerms;
    QLineEdit *_washers;
    QLineEdit *_commission;
    QLineEdit *_location;
    QLineEdit *_radius;
    std::array<QLineEdit *, 3> _rates;
    QCheckBox *_multiCurrency;
    QCheckBox *_agriMode;
    QCheckBox *_tableOrders;
    QCheckBox *_holdBills;
    QCheckBox *_negativeStock;
    QCheckBox *_webOrders;
    QCheckBox *_cod;
    QCheckBox *_carWash;
    QCheckBox *_geofence;
    QLabel *_unsaved;
    QPushButton *_save;
};

} // namespace ui
