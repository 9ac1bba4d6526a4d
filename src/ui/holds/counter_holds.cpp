/*
 * Carries bills between the counter's cart and the book of held tickets, both ways. Going out,
 * holdCart gathers the cart into form inputs, waits for the create dialog and clears the cart once
 * a ticket was saved. Coming back, openHolds gives the list a callback that ends in loadTicket,
 * which puts the ticket's lines and then the ticket itself into the cart. The cart model is the
 * shared state, and its signals keep the banner in step. Printing and sharing run through one
 * HoldOutputs, whose callbacks allow for a counter that has closed.
 */
#include "ui/holds/counter_holds.h"

#include "base/async.h"
#include "base/money.h"
#include "base/random.h"
#include "core/holds/hold_items.h"
#include "core/holds/hold_link.h"
#include "core/money/shop_currency.h"
#include "core/print/bluetooth_print_service.h"
#include "core/staff/till_staff.h"
#include "data/images/image_loader.h"
#include "data/orders/hold_book.h"
#include "data/store/pos_repository.h"
#include "ui/holds/hold_create_dialog.h"
#include "ui/holds/hold_list_context.h"
#include "ui/holds/hold_outputs.h"
#include "ui/holds/hold_share_dialog.h"
#include "ui/images/desktop_share_ui.h"
#include "ui/cart/cart_model.h"
#include "ui/cart/counter_model.h"
#include "ui/cart/counter_settings.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/pages/navigator.h"
#include "ui/kit/dialogs/shared_dialogs.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace ui {

CounterHolds::CounterHolds(QWidget *screen, CounterServices services, CounterModel &counter,
        CounterSettings &settings, core::ShopUser user, std::function<QString()> who)
    : QObject(screen)
    , _screen(screen)
    , _services(services)
    , _counter(counter)
    , _settings(settings)
    , _user(std::move(user))
    , _who(std::move(who))
    , _desktopShare(std::make_unique<DesktopShareUi>(screen))
    , _share(_desktopShare.get())
{
    // Serves until setShiftSource gives another source. The shift made here has no id, so a ticket
    // held under it gets a null shiftId; with no shift open the answer is nullopt.
    _shift = [this]() -> std::optional<core::Shift> {
        if (!_counter.shiftOpen())
            return std::nullopt;
        core::Shift s;
        s.isOpen = true;
        return s;
    };
    _printContext = [this] {
        core::PrintContext ctx = _services.printContext();
        // Shared with each print, which may run on after the counter closed.
        auto loader = std::make_shared<data::ImageLoader>(nullptr);
        ctx.loadImageBytes = [loader](QString ref) {
            return loader->loadImageBytesAny(std::move(ref), data::ImageOrigin::Device);
        };
        return ctx;
    };
    // The outputs are shared with the dialogs and the list and can outlive this object, so their
    // callbacks hold guarded pointers instead of `this`.
    QPointer<CounterHolds> self(this);
    QPointer<CounterSettings> shopSettings(&settings);
    HoldOutputs::Services s;
    s.shop = [shopSettings] {
        HoldOutputShop shop;
        if (!shopSettings)
            return shop;
        // Read at each call, so a changed setting shows in the next output. With the settings
        // gone, the shop keeps HoldOutputShop's defaults.
        const core::CounterPrefs &p = shopSettings->prefs();
        shop.name = p.shopName;
        shop.address = p.shopAddress;
        shop.phone = p.shopPhone;
        shop.logoPath = p.shopLogoPath;
        shop.paper = p.printerSize;
        shop.a5Style = p.holdA5Style;
        shop.terms = p.holdTerms;
        return shop;
    };
    // The id and the server are captured by copy, so a link can still be built after this object
    // is gone; the server's address is asked for at each call.
    const QString shopId = _user.shopId;
    s.statusUrl = [shopId, server = _services.server](const core::HoldTicket &t) {
        return core::holdStatusUrl(server.urlNow(), shopId, t.id, data::holdLinkHosts(server.settingsNow()));
    };
    // The counter's printing is read at each output; once it is gone, the defaults.
    s.printContext = [self, fallback = _services] {
        // Goes through the member, so a source given later to setPrintContext is used without
        // making the outputs again.
        if (self)
            return self->_printContext();
        core::PrintContext ctx = fallback.printContext();
        // Dropped on this path, so a print made after the counter closed has no finance to read.
        ctx.finance = nullptr;
        return ctx;
    };
    s.share = _share;
    _outputs = std::make_shared<HoldOutputs>(std::move(s));
    followCart();
}

// Defined here because the header just forward-declares data::ShareUi, and the unique_ptr needs
// the full type to delete it.
CounterHolds::~CounterHolds() = default;

void CounterHolds::setShiftSource(std::function<std::optional<core::Shift>()> source)
{
    // An empty function is accepted: holdCart and openHolds test it and then go on as with no
    // shift open.
    _shift = std::move(source);
}

void CounterHolds::setPrintContext(std::function<core::PrintContext()> context)
{
    // Must be callable, since the outputs call it without testing it.
    _printContext = std::move(context);
}

void CounterHolds::setShareUi(data::ShareUi *share)
{
    // The outputs borrow the share, so they are made again around it.
    _share = share;
    // Takes over the existing callbacks and swaps the share alone. Whoever already holds the
    // earlier outputs() pointer keeps the object with the earlier share.
    HoldOutputs::Services s = _outputs->services();
    s.share = share;
    _outputs = std::make_shared<HoldOutputs>(std::move(s));
}

bool CounterHolds::screenShown() const
{
    // The QPointer is tested first, as the screen may be destroyed while a dialog is awaited.
    return _screen && isMounted(_screen);
}

QString CounterHolds::statusUrl(const core::HoldTicket &ticket) const
{
    return _outputs->services().statusUrl(ticket);
}

void CounterHolds::followCart()
{
    // The banner's remainder follows the cart's total; the loaded ticket's end clears it.
    auto follow = [this] {
        const CartModel &cart = _counter.cartModel();
        if (cart.activeHold()) {
            const QString text = activeHoldBanner();
            // Runs at every cart change, so the text is compared first and an unchanged banner is
            // not set again.
            if (_counter.activeHoldText() != text)
                _counter.setActiveHold(text, cart.activeHold()->label());
        } else if (_counter.activeHoldText()) {
            _counter.setActiveHold(std::nullopt);
        }
    };
    connect(&_counter.cartModel(), &CartModel::cartChanged, this, follow);
    connect(&_counter.cartModel(), &CartModel::activeHoldChanged, this, follow);
}

QString CounterHolds::activeHoldBanner() const
{
    const std::optional<core::HoldTicket> &t = _counter.cartModel().activeHold();
    if (!t)
        return {};
    QString text = u"🧾 "_s + t->label() + u" · "_s + t->customerName;
    if (t->deposit.isPositive()) {
        // Held at zero when the deposit covers more than the cart now costs: a total of 80,000
        // with a deposit of 100,000 shows 0 left, not -20,000.
        const base::Money left = (_counter.cartModel().total() - t->deposit).atLeastZero();
        text += u" · ມັດຈຳ "_s + t->deposit.format() + u" · ເຫຼືອ "_s + left.format() + u' '
                + core::ccySign(t->deposit.currency());
    }
    return text;
}

QCoro::Task<> CounterHolds::holdCart(std::function<void()> refresh)
{
    const CartModel &cart = _counter.cartModel();
    if (cart.isEmpty())
        co_return;
    QPointer<CounterHolds> self(this);
    // Without a shift the ticket is still offered for saving, with an empty branch id and a null
    // shift id.
    const std::optional<core::Shift> shift = _shift ? _shift() : std::nullopt;
    core::HoldForm::Inputs in;
    in.cart = cart.lines();
    in.total = cart.total();
    in.staffName = who();
    in.branchId = shift ? shift->branchId.value_or(QString()) : QString();
    in.shiftId = shift ? shift->id : std::nullopt;
    in.existing = cart.activeHold();
    in.kind = _settings.prefs().holdKind;
    in.pulls = cart.state().pulls; // the ticket takes the tables' bills off their tables
    // Noted before `in` is moved into the dialog, because the choice of message below still needs
    // it.
    const bool update = in.existing.has_value();
    base::Random &random = *_services.random;
    const std::optional<core::HoldTicket> saved = co_await showHoldCreateDialog(
            _screen, std::move(in), cart.finance().code(), *_services.repo, random);
    // The wait may end after the counter was closed, so `self` is tested before any member is
    // used. A cancelled dialog leaves the cart as it was.
    if (!saved || !self || !screenShown())
        co_return;
    _counter.clearCart(); // the loaded ticket goes with the cart (invariant 1)
    if (refresh)
        refresh();
    // An updated ticket gets a short message; a new one opens the share dialog, so its outputs are
    // at hand.
    if (update)
        showMessageBar(_screen, u"✅ ອັບເດດ "_s + saved->label() + u" ແລ້ວ"_s, MessageKind::Success);
    else
        showHoldShareDialog(_screen, *saved, _outputs->actions());
}

void CounterHolds::openHolds(std::optional<QString> openId)
{
    Navigator *nav = _screen ? Navigator::of(_screen) : nullptr;
    if (!nav || !_services.repo)
        return;
    const std::optional<core::Shift> shift = _shift ? _shift() : std::nullopt;
    auto context = std::make_shared<HoldListContext>();
    context->repo = _services.repo;
    context->random = _services.random;
    context->urls = _services.urls();
    context->currency = _counter.cartModel().finance().code();
    context->staffName = who();
    context->shiftId = shift ? shift->id : std::nullopt;
    // Decided when the list opens, from the permissions of the staff member at the counter then.
    context->canVoid = _counter.staff().perms.can(u"sale.void"_s);
    context->actions = _outputs->actions();
    context->openId = std::move(openId);
    QPointer<CounterHolds> self(this);
    // The list may call this after the counter has closed, hence the guarded pointer.
    context->onChosen = [self](const core::HoldTicket &ticket) {
        if (self)
            base::spawn(self->loadTicket(ticket), u"holds: load into the cart"_s);
    };
    nav->pushPage(pages::holds, *context);
}

QCoro::Task<> CounterHolds::loadTicket(core::HoldTicket ticket)
{
    QPointer<CounterHolds> self(this);
    // An empty cart is replaced without asking.
    if (!_counter.cartModel().isEmpty()) {
        ActionDialogOptions options;
        options.actionLabel = u"ດຶງລົງ"_s;
        options.closeLabel = u"ບໍ່"_s;
        ActionDialog *ask = showActionDialog(_screen, u"shopping_cart"_s,
                u"ລ້າງກະຕ່າ ແລ້ວດຶງ "_s + ticket.label() + u" ລົງແທນ?"_s,
                u"ກະຕ່າມີສິນຄ້າຢູ່"_s, options);
        const bool agreed = co_await dialogResult(QPointer<ModalDialog>(ask));
        if (!agreed || !self || !screenShown())
            co_return; // invariant 2
    }
    if (!self || !screenShown())
        co_return;
    QList<core::CartItem> lines;
    // The lines are worked out before the cart is touched, so a ticket that can't be converted
    // shows an error and leaves the cart intact.
    try {
        lines = core::cartFromHold(ticket, _counter.cartModel().finance().code());
    } catch (const std::exception &e) {
        showErrorDialog(_screen, u"ເກີດຂໍ້ຜິດພາດ"_s, e);
        co_return;
    }
    CartModel &cart = _counter.cartModel();
    cart.replaceLines(std::move(lines));
    // Clears what belonged to the replaced cart: queue number, round, table bills and table. Left
    // in place, these would be attached to the loaded ticket's sale.
    cart.setReservedQueueNo(0);
    cart.setRound(QString(), {});
    cart.dropPulls(); // the table's bill the cart held goes back to its table
    _counter.setOrderFor(std::nullopt);
    // Comes after the new lines, so the banner refreshed by this change counts the remainder from
    // the ticket's own total.
    cart.setActiveHold(ticket);
    if (ticket.deposit.isPositive())
        showMessageBar(_screen, u"✅ "_s + ticket.label() + u" ລົງກະຕ່າແລ້ວ · ມັດຈຳ "_s
                        + ticket.deposit.format() + u" ຈະຫັກໃຫ້ຕອນຄິດເງິນ"_s,
                MessageKind::Success);
    else
        showMessageBar(_screen, u"✅ "_s + ticket.label() + u" ລົງກະຕ່າແລ້ວ — ກົດ ຄິດເງິນ"_s, MessageKind::Success);
}

} // namespace ui

#include "moc_counter_holds.cpp"
