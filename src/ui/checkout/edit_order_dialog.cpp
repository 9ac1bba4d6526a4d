/*
 * Lets the cashier correct a booked order: quantities, lines, payment method and discount. Every
 * change goes into `_edit` first, and the widgets are then redrawn from it, so `_edit` is the
 * single source of what is shown and saved. refresh() rebuilds the lines, chips and total, while
 * refreshTotal() redraws the total alone. A new line passes through AddProductPicker and then
 * OrderDialog before it reaches `_edit`. save() hands the corrected order to `_onSave`; cancelling
 * drops the changes.
 */
#include "ui/checkout/edit_order_dialog.h"

#include "base/money.h"
#include "core/money/shop_currency.h"
#include "core/money/thousands_formatter.h"
#include "core/sale/sale_route.h"
#include "ui/checkout/add_product_picker.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/inputs/chips.h"
#include "ui/kit/widgets/lao_label.h"
#include "ui/kit/theme/style_role.h"
#include "ui/cart/order_dialog.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/theme/material_icons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace ui {

namespace {

// These texts are at once the chip labels, the values written by setMethod() and the values
// refresh() compares with. Changing one for display would also change what the order stores.
const QString kCashMethod = u"Cash"_s;
const QString kQrMethod = u"QR"_s;

// The sign comes from the amount's own currency, so number and sign cannot disagree.
QString moneyText(const base::Money &amount)
{
    return amount.format() + u' ' + core::ccySign(amount.currency());
}

} // namespace

EditOrderDialog::EditOrderDialog(const core::Order &order, QList<core::Product> products,
        std::function<void(const core::Order &)> onSave, data::ImageLoader *images)
    : _edit(order)
    , _products(std::move(products))
    , _onSave(std::move(onSave))
    , _images(images)
{
    setObjectName(u"editOrderDialog"_s);
    // 500 plus the 24-pixel margins on the left and right.
    setMaxCardWidth(548); // content 500 wide inside the margins
    kit::setRole(card(), u"dialogCard"_s);
    auto *outer = new QVBoxLayout(card());
    outer->setContentsMargins(24, 20, 24, 16);
    outer->setSpacing(10);
    outer->addWidget(new kit::LaoLabel(u"ແກ້ໄຂບິນ"_s, kit::Tone::Title, card()));

    auto *scroll = new QScrollArea(card());
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    _linesHost = new QWidget(scroll);
    _lines = new QVBoxLayout(_linesHost);
    _lines->setContentsMargins(0, 0, 0, 0);
    _lines->setSpacing(6);
    scroll->setWidget(_linesHost);
    outer->addWidget(scroll, 1);

    auto *add = kit::makeButton(kit::ButtonKind::Primary, u"ເພີ່ມລາຍການ"_s, card());
    add->setObjectName(u"editOrderAdd"_s);
    add->setProperty("variant", u"success"_s);
    add->setIcon(materialIcon(u"add"_s, AppColors::onFill()));
    outer->addWidget(add);
    connect(add, &QPushButton::clicked, this, [this] { showAddProductDialog(); });

    auto *divider = new QFrame(card());
    kit::setRole(divider, u"divider"_s);
    divider->setFixedHeight(1);
    outer->addWidget(divider);

    auto *methods = new QHBoxLayout;
    methods->addWidget(new kit::LaoLabel(u"ວິທີຊຳລະເງິນ:"_s, kit::Tone::Strong, card()));
    _cash = kit::makeChip(u"editOrderCash"_s, kCashMethod, card());
    _qr = kit::makeChip(u"editOrderQr"_s, kQrMethod, card());
    methods->addWidget(_cash);
    methods->addWidget(_qr);
    methods->addStretch(1);
    outer->addLayout(methods);
    // The chip does not mark itself: refresh() sets both chips from `_edit`, which keeps at most
    // one of them selected.
    connect(_cash, &QPushButton::clicked, this, [this] {
        _edit.setMethod(kCashMethod);
        refresh();
    });
    connect(_qr, &QPushButton::clicked, this, [this] {
        _edit.setMethod(kQrMethod);
        refresh();
    });

    auto *discountLabel = new QLabel(u"ແກ້ໄຂສ່ວນຫຼຸດ"_s, card());
    kit::setRole(discountLabel, u"inputLabel"_s);
    outer->addWidget(discountLabel);
    _discount = new QLineEdit(card());
    _discount->setObjectName(u"editOrderDiscount"_s);
    // The field is the validator's parent and so deletes it; setValidator() alone takes no
    // ownership.
    _discount->setValidator(
            new core::ThousandsFormatter(core::ThousandsFormatter::Decimals::Allowed, _discount));
    // Set before textChanged is connected. Otherwise the opening value would be written back
    // through setDiscountText(), and refreshTotal() would use `_total` before it is created.
    _discount->setText(_edit.discountText());
    outer->addWidget(_discount);
    // Only the total is redrawn, so the line cards are not rebuilt on each keystroke.
    connect(_discount, &QLineEdit::textChanged, this, [this](const QString &text) {
        _edit.setDiscountText(text);
        refreshTotal();
    });

    _total = new QLabel(card());
    _total->setObjectName(u"editOrderTotal"_s);
    kit::setRole(_total, u"success"_s);
    outer->addWidget(_total);

    auto *actions = new QHBoxLayout;
    actions->addStretch(1);
    auto *cancel = kit::makeButton(kit::ButtonKind::Text, u"ຍົກເລີກ"_s, card());
    cancel->setObjectName(u"editOrderCancel"_s);
    auto *saveButton = kit::makeButton(kit::ButtonKind::Primary, u"ບັນທຶກ"_s, card());
    saveButton->setObjectName(u"editOrderSave"_s);
    actions->addWidget(cancel);
    actions->addWidget(saveButton);
    outer->addLayout(actions);
    connect(cancel, &QPushButton::clicked, this, [this] { done(false); });
    connect(saveButton, &QPushButton::clicked, this, [this] { save(); });

    // Must come last: it uses `_lines`, both chips and `_total`, which all have to exist by now.
    refresh();
}

// The width is ignored and the height stays 636: 600 plus margins of 20 above and 16 below. A long
// order therefore scrolls in the line list instead of growing the card.
int EditOrderDialog::cardHeightForWidth(int) const
{
    return 600 + 36; // the content's 600 and the margins
}

void EditOrderDialog::refresh()
{
    while (QLayoutItem *item = _lines->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater(); // a refresh can start inside one of its own buttons
        }
        delete item;
    }
    const QList<core::CartItem> &items = _edit.items();
    for (int i = 0; i < items.size(); ++i) {
        const core::CartItem &line = items[i];
        // This local hides the dialog's own card() for the rest of the loop body.
        auto *card = new QFrame(_linesHost);
        card->setObjectName(u"editOrderLine%1"_s.arg(i));
        kit::setRole(card, u"outlinedCard"_s);
        auto *row = new QHBoxLayout(card);
        row->setContentsMargins(12, 8, 8, 8);
        auto *text = new QVBoxLayout;
        auto *name = new kit::LaoLabel(line.product.name, kit::Tone::Strong, card);
        name->setObjectName(u"editOrderLineName%1"_s.arg(i));
        text->addWidget(name);
        auto *total = new QLabel(moneyText(line.totalPrice), card);
        total->setObjectName(u"editOrderLineTotal%1"_s.arg(i));
        kit::setRole(total, u"muted"_s);
        text->addWidget(total);
        row->addLayout(text, 1);
        auto *minus = kit::makeIconButton(u"editOrderMinus%1"_s.arg(i), u"remove_circle_outline"_s,
                AppColors::brandOrange(), card);
        auto *qty = new QLabel(QString::number(line.quantity), card);
        qty->setObjectName(u"editOrderQty%1"_s.arg(i));
        qty->setAlignment(Qt::AlignCenter);
        qty->setMinimumWidth(28);
        auto *plus = kit::makeIconButton(u"editOrderPlus%1"_s.arg(i), u"add_circle_outline"_s,
                AppColors::brandOrange(), card);
        auto *remove =
                kit::makeIconButton(u"editOrderDelete%1"_s.arg(i), u"delete"_s, AppColors::errorRed(), card);
        row->addWidget(minus);
        row->addWidget(qty);
        row->addWidget(plus);
        row->addWidget(remove);
        // The index is captured by value and holds only until the next rebuild, which replaces
        // this button.
        connect(minus, &QToolButton::clicked, this, [this, i] { updateQuantity(i, -1); });
        connect(plus, &QToolButton::clicked, this, [this, i] { updateQuantity(i, +1); });
        connect(remove, &QToolButton::clicked, this, [this, i] { removeItem(i); });
        _lines->addWidget(card);
    }
    // Takes up the spare height so that a few cards stay at the top. It is a layout item too, so
    // the loop above removes it on the next refresh and stretches do not pile up.
    _lines->addStretch(1);
    // Another method (a transfer, a split) shows neither chip until one is chosen.
    kit::selectChip(_cash, _edit.method() == kCashMethod);
    kit::selectChip(_qr, _edit.method() == kQrMethod);
    refreshTotal();
}

void EditOrderDialog::refreshTotal()
{
    _total->setText(u"ຍອດລວມໃໝ່: "_s + moneyText(_edit.newTotal()));
}

// `_edit` decides whether the step is allowed. False means nothing changed, so the cards on show
// are still right and are not rebuilt.
void EditOrderDialog::updateQuantity(int index, int change)
{
    if (_edit.updateQuantity(index, change))
        refresh();
}

void EditOrderDialog::removeItem(int index)
{
    _edit.removeItem(index);
    refresh();
}

// The picker gets only the addable products, while openOptions() looks for toppings in the full
// `_products`. The picker finishes itself before it calls back, so the options dialog opens after
// it is done. The callback holds a QPointer because it lives in another dialog and must do nothing
// once this one is gone.
AddProductPicker *EditOrderDialog::showAddProductDialog()
{
    QPointer<EditOrderDialog> self(this);
    auto *picker = new AddProductPicker(
            core::addableProducts(_products), _edit.currency(),
            [self](const core::Product &product) {
                if (self)
                    self->openOptions(product);
            },
            _images);
    picker->open(this);
    return picker;
}

// Picking a product adds nothing yet; the line enters `_edit` only when OrderDialog calls back
// with it. Leaving that dialog without a call leaves the order as it was.
void EditOrderDialog::openOptions(const core::Product &product)
{
    // No category kind (the product's category decides) and no shop size names ("S", "M", "L").
    QPointer<EditOrderDialog> self(this);
    auto *options = new OrderDialog(
            product, core::toppingChoices(_products),
            [self](const core::CartItem &line) {
                if (!self)
                    return;
                self->_edit.addLine(line);
                self->refresh();
            },
            std::nullopt, core::TextMap{}, _edit.currency());
    options->open(this);
}

void EditOrderDialog::save()
{
    // A second click after the dialog has finished must not save the correction twice.
    if (isFinished())
        return;
    // Worked out before the callback, which may close or even destroy this dialog. That is also
    // why `self` and isFinished() are tested afterwards: done() runs only on a dialog that still
    // exists and is still open. If `_onSave` throws, done() is not reached and the dialog does not
    // finish here.
    const core::Order corrected = _edit.corrected();
    QPointer<EditOrderDialog> self(this);
    if (_onSave)
        _onSave(corrected);
    if (self && !self->isFinished())
        self->done(true);
}

} // namespace ui

#include "moc_edit_order_dialog.cpp"
