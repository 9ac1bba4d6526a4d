#include "ui/checkout/payment_dialog_model.h"

#include "base/error.h"
#include "base/prefs.h"
#include "core/checkout/member_search.h"
#include "core/counter/counter_prefs.h"
#include "core/display/customer_display.h"
#include "core/money/shop_currency.h"
#include "core/shop/shop_prefs.h"

namespace ui {

namespace {

const QString kCart = QStringLiteral("cart");
const QString kModelQr = QStringLiteral("QR");

} // namespace

PaymentDialogModel::PaymentDialogModel(core::PaymentInputs inputs, base::Clock &clock,
        core::DisplayWriter::Sink displaySink, QObject *parent)
    : QObject(parent)
    , _state(std::move(inputs), clock)
    , _clock(clock)
    , _display(clock, core::DisplaySource::PaymentDialog, std::move(displaySink))
    , _shopName(core::defaultDisplayShopName())
{ }

PaymentDialogModel::~PaymentDialogModel()
{
    close();
}

void PaymentDialogModel::loadPrefs(const base::Prefs &prefs)
{
    _state.loadPrefs(prefs);
    _display.setTarget(core::counterPrefs::customerDisplayOn.read(prefs), core::counterPrefs::displayKey.read(prefs));
    const QString name = core::shopPrefs::shopName.read(prefs);
    _shopName = name.isEmpty() ? core::defaultDisplayShopName() : name;
    redraw();
}

void PaymentDialogModel::recalc()
{
    _state.calc();
    redraw();
}

void PaymentDialogModel::redraw()
{
    if (_closed)
        return;
    scheduleDisplay();
    Q_EMIT changed();
}

void PaymentDialogModel::scheduleDisplay()
{
    const QString key = _state.displayKey();
    if (key == _lastKey)
        return;
    _lastKey = key;
    _display.schedule(key, [this, key] { writeDisplay(key); });
}

void PaymentDialogModel::writeDisplay(const QString &key)
{
    const core::PaymentInputs &in = _state.inputs();
    core::DisplayDocument doc;
    doc.shopName = _shopName;
    for (const core::CartItem &line : in.cart) {
        if (int(doc.items.size()) >= core::DisplayDocument::maxLines)
            break;
        doc.items.push_back(
                core::DisplayLine::fromCartItem(line, core::DisplaySource::PaymentDialog));
    }
    doc.currencyWord = core::ccyWord(in.currency);
    if (key.startsWith(QLatin1String("paying"))) {
        doc.state = core::DisplayState::Paying;
        doc.total = _state.due();
        doc.qr = _state.displayQr();
    } else {
        doc.state = core::DisplayState::Cart;
        doc.total = in.total;
    }
    _display.write(doc);
}

void PaymentDialogModel::setMethod(const QString &method)
{
    _state.method = method;
    redraw();
}

void PaymentDialogModel::setSplit(bool on)
{
    _state.isSplit = on;
    recalc();
}

void PaymentDialogModel::setCashText(const QString &text)
{
    _state.cashText = text;
    recalc();
}

void PaymentDialogModel::setKipExtraText(const QString &text)
{
    _state.kipExtraText = text;
    recalc();
}

void PaymentDialogModel::setTransferText(const QString &text)
{
    _state.transferText = text;
    recalc();
}

void PaymentDialogModel::setDepositText(const QString &text)
{
    _state.depositText = text;
    redraw();
}

void PaymentDialogModel::setDiscountText(const QString &text)
{
    _state.discountText = text;
    recalc();
}

void PaymentDialogModel::setDiscountMode(int mode)
{
    _state.discountPercent = mode == 1;
    _state.discountBaht = mode == 2;
    recalc();
}

void PaymentDialogModel::setDepositBaht(bool on)
{
    _state.depositBaht = on;
    redraw();
}

void PaymentDialogModel::setChangeCcy(const QString &code)
{
    _state.changeCcy = code;
    redraw();
}

void PaymentDialogModel::setCashCcy(const QString &code)
{
    _state.setCashCcy(code);
    recalc();
}

void PaymentDialogModel::setWholesale(bool on)
{
    _state.wholesaleSwitch = on;
    recalc();
}

void PaymentDialogModel::setOrderType(const QString &type)
{
    _state.orderType = type;
    recalc();
}

void PaymentDialogModel::setAwaiting(bool on)
{
    _state.awaiting = on;
    redraw();
}

void PaymentDialogModel::setAddressText(const QString &text)
{
    _state.addressText = text;
}

void PaymentDialogModel::setPhoneText(const QString &text)
{
    _state.phoneText = text;
}

void PaymentDialogModel::setDeliveryFeeText(const QString &text)
{
    _state.deliveryFeeText = text;
    recalc();
}

void PaymentDialogModel::setPlateText(const QString &text)
{
    _state.plateText = text.toUpper();
}

void PaymentDialogModel::setWorker(std::optional<QString> name)
{
    _state.workerName = std::move(name);
}

void PaymentDialogModel::setMemberQuery(const QString &query)
{
    _query = query;
    _found = core::searchMembers(_state.inputs().members, query);
    Q_EMIT changed();
}

void PaymentDialogModel::selectMember(const core::Member &member)
{
    _state.selectMember(member);
    _query.clear();
    _found.clear();
    recalc();
}

void PaymentDialogModel::clearMember()
{
    _state.clearMember();
    recalc();
}

core::RedeemOutcome PaymentDialogModel::redeem(const QString &typed)
{
    core::RedeemOutcome out = _state.redeem(typed);
    if (out.kind != core::RedeemOutcome::Kind::NotEnoughPoints)
        recalc();
    return out;
}

std::optional<QString> PaymentDialogModel::quickAdd(const QString &name, const QString &phone)
{
    const QString n = name.trimmed();
    if (n.isEmpty() || !_addMember)
        return std::nullopt;
    try {
        core::Member m = _addMember(n, phone.trimmed());
        if (!_closed)
            selectMember(m);
        return std::nullopt;
    } catch (const std::exception &e) {
        return base::errorText(e);
    }
}

bool PaymentDialogModel::savesAwaiting() const
{
    return _state.method == kModelQr && _state.awaiting;
}

QString PaymentDialogModel::confirmLabel() const
{
    return savesAwaiting() ? QStringLiteral("ບັນທຶກ (ລໍຖ້າຊຳລະ)") : QStringLiteral("ຢືນຢັນ");
}

std::optional<core::ConfirmRefusal> PaymentDialogModel::confirm()
{
    if (_closed)
        return std::nullopt;
    core::ConfirmOutcome out = _state.confirm();
    if (auto *refusal = std::get_if<core::ConfirmRefusal>(&out)) {
        Q_EMIT changed(); // the change line shows the shortfall now
        return *refusal;
    }
    const core::Payment payment = std::get<core::Payment>(out);
    close();
    Q_EMIT confirmed(payment);
    return std::nullopt;
}

void PaymentDialogModel::close()
{
    if (_closed)
        return;
    _closed = true;
    _display.cancelPending();
    if (!_state.confirmed && _lastKey.startsWith(QLatin1String("paying")))
        writeDisplay(kCart);
}

} // namespace ui

#include "moc_payment_dialog_model.cpp"
