#include "ui/shopconfig/shop_config_dialog.h"

#include "base/clock.h"
#include "base/log.h"
#include "data/store/pos_repository.h"
#include "ui/kit/buttons.h"
#include "ui/kit/style_role.h"
#include "ui/kit/action_dialog.h"
#include "ui/kit/navigator.h"
#include "ui/kit/page_bar.h"
#include "ui/kit/shared_dialogs.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

namespace {

QLineEdit *configField(const QString &key, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(key);
    return edit;
}

QCheckBox *configSwitch(const QString &key, const QString &text, QWidget *parent)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(key);
    return box;
}

} // namespace

ShopConfigDialog::ShopConfigDialog(
        base::Prefs &prefs, data::PosRepository *repo, const base::Clock &clock, QWidget *parent)
    : QWidget(parent)
    , _prefs(prefs)
    , _repo(repo)
    , _clock(clock)
{
    setObjectName(QStringLiteral("shopConfigDialog"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const PageBar bar = makePageBar(this, QStringLiteral("shopConfigBack"), QStringLiteral("ຕັ້ງຄ່າຮ້ານ"));
    // The back arrow, Escape and "ຍົກເລີກ" pop the navigator, which asks mayLeave first.
    layout->addWidget(bar.bar);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    auto *fields = new QFormLayout(content);
    _name = configField(QStringLiteral("shopConfigName"), content);
    _address = configField(QStringLiteral("shopConfigAddress"), content);
    _phone = configField(QStringLiteral("shopConfigPhone"), content);
    _emv = configField(QStringLiteral("shopConfigEmv"), content);
    _holdTerms = configField(QStringLiteral("shopConfigHoldTerms"), content);
    _washers = configField(QStringLiteral("shopConfigWashers"), content);
    _commission = configField(QStringLiteral("shopConfigCommission"), content);
    _location = configField(QStringLiteral("shopConfigLocation"), content);
    _radius = configField(QStringLiteral("shopConfigRadius"), content);
    fields->addRow(QStringLiteral("ຊື່ຮ້ານ"), _name);
    fields->addRow(QStringLiteral("ທີ່ຢູ່"), _address);
    fields->addRow(QStringLiteral("ເບີໂທ"), _phone);
    fields->addRow(QStringLiteral("EMV"), _emv);
    for (size_t i = 0; i < _rates.size(); ++i) {
        const QString code = core::ShopConfigForm::rateCodes()[i];
        _rates[i] = configField(QStringLiteral("shopConfigRate") + code, content);
        fields->addRow(code, _rates[i]);
    }
    _multiCurrency = configSwitch(QStringLiteral("shopConfigMultiCurrency"), QStringLiteral("ຫຼາຍສະກຸນເງິນ"), content);
    _agriMode = configSwitch(QStringLiteral("shopConfigAgri"), QStringLiteral("ຮັບຊື້ກະສິກຳ"), content);
    _tableOrders = configSwitch(QStringLiteral("shopConfigTableOrders"), QStringLiteral("ສັ່ງຕາມໂຕະ"), content);
    _holdBills = configSwitch(QStringLiteral("shopConfigHoldBills"), QStringLiteral("ພັກບິນ"), content);
    _negativeStock = configSwitch(QStringLiteral("shopConfigNegativeStock"), QStringLiteral("ຂາຍຕິດລົບ"), content);
    _webOrders = configSwitch(QStringLiteral("shopConfigWebOrders"), QStringLiteral("ຮັບອໍເດີອອນລາຍ"), content);
    _cod = configSwitch(QStringLiteral("shopConfigCod"), QStringLiteral("ເກັບເງິນປາຍທາງ"), content);
    _carWash = configSwitch(QStringLiteral("shopConfigCarWash"), QStringLiteral("ລ້າງລົດ"), content);
    _geofence = configSwitch(QStringLiteral("shopConfigGeofence"), QStringLiteral("ຈຳກັດໄລຍະ"), content);
    for (QCheckBox *box : {_multiCurrency, _agriMode, _tableOrders, _holdBills, _negativeStock, _webOrders, _cod,
                 _carWash, _geofence}) {
        fields->addRow(box);
        connect(box, &QCheckBox::toggled, this, &ShopConfigDialog::refresh);
    }
    fields->addRow(QStringLiteral("ເງື່ອນໄຂ"), _holdTerms);
    fields->addRow(QStringLiteral("ພະນັກງານລ້າງ"), _washers);
    fields->addRow(QStringLiteral("ຄ່ານາຍໜ້າ"), _commission);
    fields->addRow(QStringLiteral("ທີ່ຕັ້ງ"), _location);
    fields->addRow(QStringLiteral("ລັດສະໝີ"), _radius);
    for (QLineEdit *edit : {_name, _address, _phone, _emv, _holdTerms, _washers, _commission, _location, _radius,
                 _rates[0], _rates[1], _rates[2]})
        connect(edit, &QLineEdit::textChanged, this, &ShopConfigDialog::refresh);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);

    _unsaved = new QLabel(QStringLiteral("ມີການປ່ຽນແປງທີ່ຍັງບໍ່ບັນທຶກ"), this);
    _unsaved->setObjectName(QStringLiteral("shopConfigUnsaved"));
    kit::setRole(_unsaved, QStringLiteral("muted"));
    layout->addWidget(_unsaved);
    auto *buttons = new QHBoxLayout;
    auto *cancel = kit::makeButton(kit::ButtonKind::Secondary, QStringLiteral("ຍົກເລີກ"), this);
    cancel->setObjectName(QStringLiteral("shopConfigCancel"));
    _save = kit::makeButton(kit::ButtonKind::Primary, QStringLiteral("ບັນທຶກ"), this);
    _save->setObjectName(QStringLiteral("shopConfigSave"));
    buttons->addWidget(cancel);
    buttons->addWidget(_save, 1);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &ShopConfigDialog::requestLeave);
    connect(_save, &QPushButton::clicked, this, &ShopConfigDialog::save);

    load();
}

void ShopConfigDialog::load()
{
    _form.applyPrefs(_prefs);
    _baseline.arm(_form);
    if (_repo) {
        try {
            _form.applyDocument(_repo->shopConfig());
            _baseline.arm(_form);
        } catch (const std::exception &e) {
            base::logLine(QStringLiteral("shop configuration: document not read: ") + errorText(e));
        }
    }
    showForm();
}

void ShopConfigDialog::showForm()
{
    _showing = true;
    _name->setText(_form.shopName);
    _address->setText(_form.shopAddress);
    _phone->setText(_form.shopPhone);
    _emv->setText(_form.paymentEmv);
    _holdTerms->setText(_form.holdTerms);
    _washers->setText(_form.carWashWorkers);
    _commission->setText(_form.carWashCommission);
    _location->setText(_form.location);
    _radius->setText(_form.radius);
    for (size_t i = 0; i < _rates.size(); ++i)
        _rates[i]->setText(_form.rates[i]);
    _multiCurrency->setChecked(_form.multiCurrency);
    _agriMode->setChecked(_form.agriMode);
    _tableOrders->setChecked(_form.useTableOrders);
    _holdBills->setChecked(_form.useHoldBills);
    _negativeStock->setChecked(_form.allowNegativeStock);
    _webOrders->setChecked(_form.webOrdersOpen);
    _cod->setChecked(_form.allowCod);
    _carWash->setChecked(_form.carWashMode);
    _geofence->setChecked(_form.geofence);
    _showing = false;
    refresh();
}

void ShopConfigDialog::readFields()
{
    _form.shopName = _name->text();
    _form.shopAddress = _address->text();
    _form.shopPhone = _phone->text();
    _form.paymentEmv = _emv->text();
    _form.holdTerms = _holdTerms->text();
    _form.carWashWorkers = _washers->text();
    _form.carWashCommission = _commission->text();
    _form.location = _location->text();
    _form.radius = _radius->text();
    for (size_t i = 0; i < _rates.size(); ++i)
        _form.rates[i] = _rates[i]->text();
    _form.multiCurrency = _multiCurrency->isChecked();
    _form.agriMode = _agriMode->isChecked();
    _form.useTableOrders = _tableOrders->isChecked();
    _form.useHoldBills = _holdBills->isChecked();
    _form.allowNegativeStock = _negativeStock->isChecked();
    _form.webOrdersOpen = _webOrders->isChecked();
    _form.allowCod = _cod->isChecked();
    _form.carWashMode = _carWash->isChecked();
    _form.geofence = _geofence->isChecked();
}

void ShopConfigDialog::refresh()
{
    if (_showing)
        return;
    readFields();
    _unsaved->setVisible(isDirty());
    _save->setEnabled(!_saving);
}

void ShopConfigDialog::requestLeave()
{
    if (Navigator *nav = Navigator::of(this); nav && nav->top() == this)
        nav->pop();
}

bool ShopConfigDialog::mayLeave()
{
    if (!isDirty())
        return true;
    askToLeave();
    return false;
}

void ShopConfigDialog::askToLeave()
{
    ActionDialogOptions options;
    options.actionLabel = QStringLiteral("ອອກເລີຍ");
    options.closeLabel = QStringLiteral("ກັບຄືນໄປແກ້");
    ActionDialog *question = showActionDialog(this, QStringLiteral("warning_amber"),
            QStringLiteral("ອອກໂດຍບໍ່ບັນທຶກການປ່ຽນແປງບໍ?"), QStringLiteral("ຍັງບໍ່ໄດ້ບັນທຶກ"), options);
    if (!question)
        return;
    question->setObjectName(QStringLiteral("shopConfigLeaveQuestion"));
    QPointer<ShopConfigDialog> self(this);
    connect(question, &ModalDialog::finished, this, [self](bool leaveNow) {
        if (self && leaveNow)
            self->leave();
    });
}

void ShopConfigDialog::leave()
{
    if (Navigator *nav = Navigator::of(this); nav && nav->top() == this)
        nav->popUnasked();
}

void ShopConfigDialog::save()
{
    if (_saving)
        return; // one save at a time
    _saving = true;
    _save->setEnabled(false);
    readFields();
    try {
        _form.savePrefs(_prefs);
        if (_repo)
            _repo->saveShopConfig(_form.mergeMap());
    } catch (const std::exception &e) {
        _saving = false;
        _save->setEnabled(true);
        showErrorDialog(this, QStringLiteral("ບັນທຶກບໍ່ໄດ້"), e);
        return;
    }
    _saving = false;
    _baseline.arm(_form);
    Q_EMIT saved();
    leave();
}

} // namespace ui
