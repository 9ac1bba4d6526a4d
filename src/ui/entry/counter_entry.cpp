/*
 * Brings products into the cart along two paths that share the same pickers. A product request
 * goes through core::saleRoute, which chooses a picker, the order dialog or a direct add. A code
 * goes to CartModel::addByBarcode first, and its outcome becomes a message, a signal or one of
 * those pickers. The not-found and out-of-stock dialogs offer a next step only to staff with the
 * permission, and take it once the dialog has finished.
 */
#include "ui/entry/counter_entry.h"

#include "base/async.h"
#include "core/counter/product_card.h"
#include "core/sale/sale_route.h"
#include "core/staff/till_staff.h"
#include "ui/cart/cart_model.h"
#include "ui/cart/counter_model.h"
#include "ui/cart/counter_settings.h"
#include "ui/cart/order_dialog.h"
#include "ui/catalogue/catalogue_product_forms.h"
#include "ui/catalogue/product_form_flow.h"
#include "ui/entry/scan_key_filter.h"
#include "ui/entry/scan_sheet.h"
#include "ui/entry/serial_sheet.h"
#include "ui/entry/unit_picker.h"
#include "ui/entry/variant_picker.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/pages/navigator.h"
#include "ui/kit/dialogs/shared_dialogs.h"

#include <QClipboard>
#include <QGuiApplication>

using namespace Qt::StringLiterals;

namespace ui {

// The counter, settings and repository are kept as references, so they must outlive this object.
// It is a child of the screen and the key filter is a child of it, so destroying the screen also
// ends the delivery of scanned codes.
CounterEntry::CounterEntry(QWidget *screen, CounterModel &counter, CounterSettings &settings,
        data::PosRepository &repo, const base::Clock &clock, core::ShopUser user)
    : QObject(screen)
    , _screen(screen)
    , _counter(counter)
    , _settings(settings)
    , _repo(repo)
    , _user(std::move(user))
    , _keys(new ScanKeyFilter(clock, screen,
              [this](const QString &code) { addByBarcode(code); },
              this))
{
    connect(&counter, &CounterModel::productPickerRequested, this, &CounterEntry::openPicker);
    connect(&counter.cartModel(), &CartModel::stockRefused, this, &CounterEntry::showOutOfStock);
    ProductDialogServices dialogs;
    dialogs.prefs = &settings.prefStore(); // the device's exchange rates
    // Ownership stays in this member because setProductForms takes a plain pointer and never
    // deletes it. The default forms stay alive even after others replace them.
    _dialogForms = std::make_unique<CatalogueProductForms>(std::move(dialogs));
    setProductForms(_dialogForms.get());
}

// Defined here because the header only forward-declares ProductForms, and the unique_ptr needs the
// complete type to delete it.
CounterEntry::~CounterEntry() = default;

// Replaces the flow as a whole: the old one is deleted before the new one is built on the given
// forms. A null `forms` leaves _flow null, which addProduct and editProduct test before use. The
// acting name is passed as a callback, so it is read when the flow asks for it and not fixed here.
void CounterEntry::setProductForms(ProductForms *forms)
{
    _forms = forms;
    delete _flow;
    _flow = forms ? new ProductFormFlow(_repo, *forms, _counter.staff().perms,
                            [this] { return _counter.actingName(); }, this)
                  : nullptr;
}

// --- Pickers -------------------------------------------------------------------------------

void CounterEntry::openPicker(const core::Product &product)
{
    switch (core::saleRoute(product, _settings.kindOf(product), _counter.cartModel().products())) {
    case core::SaleRoute::Serial:
        showSerialPicker(product);
        break;
    case core::SaleRoute::Variant:
        showVariantPicker(product);
        break;
    case core::SaleRoute::Unit:
        showUnitPicker(product);
        break;
    case core::SaleRoute::Options:
        showOrderDialog(product);
        break;
    // Nothing is left to choose, so the line is built in the shop's currency code and added
    // without a dialog.
    case core::SaleRoute::Straight:
        _counter.addToCart(core::straightLine(product, _settings.finance().code()));
        break;
    }
}

void CounterEntry::showUnitPicker(const core::Product &product)
{
    // The picker's callback can run after the cart model is gone. The guarded pointer then makes
    // it return false; otherwise the picker gets the cart's own answer to the add.
    QPointer<CartModel> cart = &_counter.cartModel();
    auto *picker = new UnitPicker(product, cart->finance().code(),
            [cart](const core::CartItem &line) { return cart && cart->add(line); });
    picker->open(_screen);
}

void CounterEntry::showVariantPicker(const core::Product &product)
{
    QPointer<CartModel> cart = &_counter.cartModel();
    // The current cart contents and the negative-stock setting go in as well, beyond what the unit
    // picker receives.
    auto *picker = new VariantPicker(product, cart->state().cart, _settings.allowNegativeStock(),
            cart->finance().code(),
            [cart](const core::CartItem &line) { return cart && cart->add(line); });
    picker->open(_screen);
}

void CounterEntry::showSerialPicker(const core::Product &product)
{
    // Unlike the other pickers, this sheet gets the repository and the cart model themselves
    // instead of a callback.
    auto *sheet = new SerialSheet(product, &_repo, &_counter.cartModel());
    sheet->open(_screen);
}

void CounterEntry::showOrderDialog(const core::Product &product)
{
    QPointer<CartModel> cart = &_counter.cartModel();
    // The result of the add is dropped here, so this dialog is not told whether the cart took the
    // line.
    auto *dialog = new OrderDialog(
            product, core::toppingChoices(cart->products()),
            [cart](const core::CartItem &line) {
                if (cart)
                    cart->add(line);
            },
            _settings.kindOf(product), core::sizeNamesOf(product, _settings.categories()),
            _settings.finance().code());
    dialog->open(_screen);
}

// --- Scanning ------------------------------------------------------------------------------

void CounterEntry::addByBarcode(const QString &code)
{
    CartModel &cart = _counter.cartModel();
    // The cart does the lookup, and for a plain match the add too; the switch only shows the
    // outcome or opens what is still needed.
    const core::ScanOutcome out = cart.addByBarcode(code);
    switch (out.kind) {
    case core::ScanOutcome::Kind::Nothing:
    case core::ScanOutcome::Kind::Refused:
        break;
    case core::ScanOutcome::Kind::HoldLink:
        // Only a bill of the user's own shop is passed on; for another shop's link the signal is
        // withheld and an error shown.
        if (out.holdShopId == _user.shopId)
            Q_EMIT holdRequested(out.holdId);
        else
            showMessageBar(_screen, u"ໃບຮັບງານນີ້ບໍ່ແມ່ນຂອງຮ້ານນີ້"_s, MessageKind::Error, 4000);
        break;
    case core::ScanOutcome::Kind::Added:
        showMessageBar(_screen, out.confirmation, MessageKind::Success, 700);
        break;
    case core::ScanOutcome::Kind::VariantPicker:
        // `out.product` refers to the cart's own product list, so it has to be resolved against
        // that list.
        showVariantPicker(cart.products().at(out.product));
        break;
    case core::ScanOutcome::Kind::UnitPicker:
        showUnitPicker(cart.products().at(out.product));
        break;
    case core::ScanOutcome::Kind::NotFound:
        showBarcodeNotFound(code.trimmed());
        break;
    }
}

void CounterEntry::showScanSheet()
{
    // Codes from the sheet take the same path as wedge scans, and are dropped if this object is
    // gone before the sheet.
    QPointer<CounterEntry> self(this);
    auto *sheet = new ScanSheet([self](const QString &code) {
        if (self)
            self->addByBarcode(code);
    });
    sheet->open(_screen);
}

void CounterEntry::showBarcodeNotFound(const QString &code)
{
    if (!_screen || !isMounted(_screen))
        return;
    const bool canAdd = _counter.staff().perms.can(u"product.add"_s);
    ActionDialogOptions options;
    options.color = AppColors::errorRed();
    // Without the permission the action label stays unset, and the message asks the user to tell
    // the shop's manager instead.
    if (canAdd) {
        options.actionLabel = u"ເພີ່ມສິນຄ້າໃໝ່"_s;
        options.actionIcon = u"add"_s;
    }
    QString message = u"ບາໂຄດ "_s + code + u" ຍັງບໍ່ມີໃນລາຍການສິນຄ້າ"_s;
    if (!canAdd)
        message += u" — ແຈ້ງຫົວໜ້າຮ້ານໃຫ້ເພີ່ມສິນຄ້າ"_s;
    ActionDialog *dialog = showActionDialog(
            _screen, u"qr_code_scanner"_s, message, u"ບໍ່ພົບສິນຄ້າ"_s, options);
    if (!dialog)
        return;
    // `this` as context drops the connection if this object dies first. The screen is tested again
    // because it may have gone while the dialog was open.
    connect(dialog, &ModalDialog::finished, this, [this, code](bool chosen) {
        if (!chosen || !_screen || !isMounted(_screen))
            return;
        // addProduct takes no code, so the clipboard carries it to the form, where the user pastes
        // it into the barcode field.
        QGuiApplication::clipboard()->setText(code);
        showMessageBar(_screen, u"ສຳເນົາບາໂຄດ "_s + code + u" ແລ້ວ — ວາງໃສ່ຊ່ອງບາໂຄດໄດ້ເລີຍ"_s);
        addProduct();
    });
}

void CounterEntry::showOutOfStock(const QString &name, qint64 available)
{
    if (!_screen || !isMounted(_screen))
        return;
    const bool canManage = _counter.staff().perms.can(u"stock.manage"_s);
    ActionDialogOptions options;
    options.color = AppColors::warningDark();
    const QString word = u"\"ນັບສະຕັອກ\""_s;
    options.help = u"ສິນຄ້ານີ້ເປີດ "_s + word + u" ໄວ້ — ແອັບບໍ່ໃຫ້ຂາຍເກີນຈຳນວນທີ່ມີ.\n"_s
            + u"ຖ້າບໍ່ຢາກນັບ ປິດ "_s + word + u" ໃນໜ້າແກ້ສິນຄ້າ"_s;
    if (canManage) {
        options.actionLabel = u"ເພີ່ມສະຕັອກ"_s;
        options.actionIcon = u"add_box"_s;
    }
    ActionDialog *dialog = showActionDialog(_screen, u"inventory_2"_s,
            core::outOfStockMessage(name, available, canManage), u"ສິນຄ້າໝົດ"_s, options);
    if (!dialog)
        return;
    connect(dialog, &ModalDialog::finished, this, [this](bool chosen) {
        // The navigator is looked up when the dialog closes, and nothing happens if it has no
        // stock page.
        Navigator *nav = _screen ? Navigator::of(_screen) : nullptr;
        if (!chosen || !nav || !nav->hasPage(pages::stockManagement))
            return;
        ShopArgs args;
        args.user = _user;
        nav->pushPage(pages::stockManagement, args);
    });
}

// --- Product forms -------------------------------------------------------------------------

void CounterEntry::addProduct()
{
    // Tested here too, since callers other than the not-found dialog can reach this.
    if (!_flow || !_counter.staff().perms.can(u"product.add"_s))
        return;
    const QList<core::CategoryDef> &categories = _settings.categories();
    // The new product starts in the category of the open tab. With three categories, tab 1 gives
    // the second; -1 or 3 falls back to "Drink".
    const int tab = _settings.tabIndex();
    const QString category
            = tab >= 0 && tab < categories.size() ? categories.at(tab).value() : u"Drink"_s;
    base::spawn(_flow->addProduct(_screen.data(), category, categories, _counter.ingredients()),
            u"Counter: add product"_s);
}

void CounterEntry::editProduct(const core::Product &product)
{
    // Editing has a permission of its own, separate from adding.
    if (!_flow || !_counter.staff().perms.can(u"product.edit"_s))
        return;
    base::spawn(_flow->editProduct(_screen.data(), product, _settings.categories(),
                        _counter.ingredients()),
            u"Counter: edit product"_s);
}

} // namespace ui

#include "moc_counter_entry.cpp"
