/*
 * Builds the bottom sheet that puts one serial-numbered unit into the cart. Enter in the IMEI
 * field, the sell button and a click on a listed unit all end in sell(), which has addImei judge
 * the input and then closes the sheet or leaves it open with a message. The list is filled by
 * reloadUnits(), once at construction and again on each "units" change. The warranty field is read
 * at the moment of sale, so it applies to picked units as well as typed ones.
 */
#include "ui/entry/serial_sheet.h"

#include "core/common/num_input.h"
#include "core/money/thousands_formatter.h"
#include "data/store/pos_repository.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/widgets/lao_label.h"
#include "ui/kit/theme/style_role.h"
#include "ui/kit/inputs/text_field.h"
#include "ui/cart/cart_model.h"
#include "ui/cart/picker_parts.h"
#include "ui/entry/serial_sale.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/theme/material_icons.h"
#include "ui/kit/dialogs/message_bar_host.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace ui {

SerialSheet::SerialSheet(core::Product product, data::PosRepository *repo, CartModel *cart)
    : ModalDialog(Placement::Bottom)
    , _product(std::move(product))
    , _repo(repo)
    , _cart(cart)
{
    setObjectName(u"serialSheet"_s);
    setMaxCardWidth(440);
    kit::setRole(card(), u"sheetCard"_s);
    auto *column = new QVBoxLayout(card());
    column->setContentsMargins(18, 16, 18, 14);
    column->setSpacing(10);
    auto *title = new kit::LaoLabel(u"📱 ເລືອກເຄື່ອງ — "_s + _product.name, kit::Tone::Title,
            card());
    kit::setRole(title, u"dialogTitle"_s);
    column->addWidget(title);

    auto *fields = new QHBoxLayout;
    auto *imeiField = new kit::TextField(u"ສະແກນ / ພິມ IMEI ແລ້ວກົດ Enter"_s, card());
    _imei = imeiField->edit();
    _imei->setObjectName(u"serialImei"_s);
    _imei->addAction(materialIcon(u"qr_code_scanner"_s, AppColors::textMuted()),
            QLineEdit::LeadingPosition);
    fields->addWidget(imeiField, 1);
    auto *warrantyField = new kit::TextField(u"ປະກັນ(ດ.)"_s, card());
    _warranty = warrantyField->edit();
    _warranty->setObjectName(u"serialWarranty"_s);
    _warranty->setValidator(
            new core::ThousandsFormatter(core::ThousandsFormatter::Decimals::Whole, _warranty));
    // The product's own warranty is only a starting value. It is grouped the way the validator
    // expects, and warrantyMonthsFrom takes the commas out again.
    _warranty->setText(core::groupDigits(QString::number(_product.warrantyMonths)));
    warrantyField->setFixedWidth(90);
    fields->addWidget(warrantyField);
    column->addLayout(fields);

    QPushButton *sellButton
            = kit::makeButton(kit::ButtonKind::Primary, u"ຂາຍເຄື່ອງນີ້"_s, card());
    sellButton->setObjectName(u"serialSell"_s);
    sellButton->setIcon(materialIcon(u"point_of_sale"_s, AppColors::onFill()));
    sellButton->setMinimumHeight(44);
    column->addWidget(sellButton);
    auto *hint = new kit::LaoLabel(
            u"👉 ສະແກນ/ພິມ IMEI ແລ້ວກົດ Enter ຫຼືປຸ່ມຂຽວ = ຂາຍໄດ້ເລີຍ (ບໍ່ຕ້ອງຮັບເຂົ້າກ່ອນ)"_s,
            kit::Tone::Caption, card());
    column->addWidget(hint);
    column->addWidget(new kit::LaoLabel(u"ຫຼື ເລືອກຈາກເຄື່ອງທີ່ຮັບເຂົ້າໄວ້:"_s,
            kit::Tone::Strong, card()));
    auto *scroll = new QScrollArea(card());
    scroll->setObjectName(u"serialUnits"_s);
    scroll->setWidgetResizable(true);
    scroll->setFixedHeight(280);
    scroll->setFrameShape(QFrame::NoFrame);
    _list = new QWidget(scroll);
    _listLayout = new QVBoxLayout(_list);
    _listLayout->setContentsMargins(0, 0, 0, 0);
    _listLayout->setSpacing(6);
    scroll->setWidget(_list);
    column->addWidget(scroll);

    // Enter on a blank field does nothing, while the sell button on a blank field still goes
    // through sell() and brings up the prompt for an IMEI. Typed codes carry an empty variant
    // label, since only a listed unit knows its variant.
    connect(_imei, &QLineEdit::returnPressed, this, [this] {
        if (!_imei->text().trimmed().isEmpty())
            sell(_imei->text(), QString());
    });
    connect(sellButton, &QPushButton::clicked, this, [this] { sell(_imei->text(), QString()); });
    // The sheet is passed along with the callback, which ignores its argument and reads the whole
    // list again. Without a repository there is nothing to watch and the sheet works from typed
    // codes alone.
    if (_repo)
        _repo->documents().changes(
                this, [this](const QString &) { reloadUnits(); }, u"units"_s);
    reloadUnits();
}

void SerialSheet::showEvent(QShowEvent *event)
{
    // The base class handles the event first; the zero timer then sets the focus once this event
    // is over. The field is the timer's context, so nothing runs if it is destroyed before that.
    ModalDialog::showEvent(event);
    // A keyboard-wedge scanner types into the IMEI field from the start.
    QTimer::singleShot(0, _imei, [imei = _imei] { imei->setFocus(Qt::OtherFocusReason); });
}

void SerialSheet::reloadUnits()
{
    // takeAt hands over the layout item but not its widget, so both are released here. Rows go
    // through deleteLater because a reload may come while a row's own click is still being
    // handled. The trailing stretch has no widget, hence the check.
    while (QLayoutItem *item = _listLayout->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    // Stays empty when there is no repository or the read throws, so both cases show the same hint
    // as a product with no units in stock.
    QList<core::DeviceUnit> units;
    if (_repo) {
        try {
            units = core::unitsInStock(_repo->documents().docs(u"units"_s), _product.id);
        } catch (const std::exception &) {
            // An unreadable store leaves the list empty; typing an IMEI still sells.
        }
    }
    if (units.isEmpty()) {
        auto *empty = new kit::LaoLabel(
                u"ຍັງບໍ່ມີເຄື່ອງຮັບເຂົ້າ\n(ພິມ IMEI ດ້ານເທິງ ຂາຍກົງໄດ້ເລີຍ)"_s,
                kit::Tone::Muted, _list);
        empty->setObjectName(u"serialEmpty"_s);
        empty->setAlignment(Qt::AlignCenter);
        _listLayout->addWidget(empty);
    }
    for (qsizetype i = 0; i < units.size(); ++i) {
        const core::DeviceUnit &u = units[i];
        auto *row = new ChoiceTile(Qt::Vertical, _list);
        row->setObjectName(u"serialUnit%1"_s.arg(i));
        QLabel *imei = row->addLabel(u.imei, u"strong"_s);
        imei->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        if (!u.variantLabel.isEmpty())
            row->addLabel(u.variantLabel, u"muted"_s)->setAlignment(Qt::AlignLeft);
        // The IMEI and label are copied into the handler because `units` is gone once this method
        // returns.
        connect(row, &QPushButton::clicked, this,
                [this, imei = u.imei, label = u.variantLabel] { sell(imei, label); });
        _listLayout->addWidget(row);
    }
    _listLayout->addStretch(1);
}

// Common end of typed, scanned and picked sales. Without a cart it does nothing.
void SerialSheet::sell(const QString &imei, const QString &variantLabel)
{
    if (!_cart)
        return;
    // Adding to the cart runs code outside this sheet, so both objects are held weakly: a cart
    // that has gone counts as a refusal, and a sheet that has gone ends the method before any
    // member is used.
    QPointer<SerialSheet> self(this);
    QPointer<CartModel> cart = _cart;
    const SerialAdd result = addImei(cart->state().cart, _product, imei, variantLabel,
            _warranty->text(), cart->finance().code(),
            [cart](const core::CartItem &line) { return cart && cart->add(line); });
    if (!self)
        return;
    // Only an added line closes the sheet; the other outcomes leave the field and list as they are
    // for another try.
    if (result.kind == SerialAdd::Kind::Added)
        done(true);
    if (!result.message.isEmpty())
        showMessageBar(self, result.message,
                result.kind == SerialAdd::Kind::Added ? MessageKind::Success
                                                      : MessageKind::Warning,
                MessageBarHost::defaultDurationMs);
}

} // namespace ui

#include "moc_serial_sheet.cpp"
