/*
 * Holds the state of one order while staff build it, and sends it to the shop's service at the
 * end. load() fetches the catalogue, changeQty() and applyParse() fill the lines and the
 * recipient, and next() checks a step before leaving it, ending in save(), which posts body() and
 * moves to step 3 when a reply comes. Listeners redraw on changed and read the getters. Both
 * load() and save() test a QPointer after their co_await, because the model may be destroyed while
 * a request is out.
 */
#include "ui/online/online_assist_model.h"

#include "base/json_reader.h"
#include "core/money/shop_currency.h"
#include "core/online/chat_address_parser.h"
#include "data/storefront/storefront_api.h"

#include <QPointer>

#include <algorithm>

namespace ui {

OnlineAssistModel::OnlineAssistModel(data::StorefrontApi &api, QString shopName, QString currency,
        QString requestId, QObject *parent)
    : QObject(parent)
    , _api(api)
    , _shopName(std::move(shopName))
    , _currency(std::move(currency))
    , _requestId(std::move(requestId))
{
}

bool OnlineAssistModel::back()
{
    // At step 3 the order is already saved, so it can't be reopened for editing from here.
    if (_step != 1 && _step != 2)
        return false;
    --_step;
    Q_EMIT changed();
    return true;
}

QCoro::Task<> OnlineAssistModel::next()
{
    if (_step == 0) {
        if (!_lines.empty()) {
            _step = 1;
            Q_EMIT changed();
        }
        co_return;
    }
    if (_step == 1) {
        if (const std::optional<QString> error = core::assistCustomerError(customer)) {
            Q_EMIT notice(*error, 0);
            co_return;
        }
        _step = 2;
        Q_EMIT changed();
        co_return;
    }
    // While a save is out a further press does nothing, so the order is not posted twice at once.
    if (_step == 2 && !_saving) {
        auto t = save();
        co_await t;
    }
}

QCoro::Task<> OnlineAssistModel::load()
{
    QPointer<OnlineAssistModel> self(this);
    // The old error is cleared and announced before the request starts, so a retry does not wait
    // under the previous failure.
    _loadError.reset();
    Q_EMIT changed();
    try {
        auto request = _api.assistCatalog();
        base::Json reply = co_await request;
        if (!self)
            co_return;
        _catalogue = std::move(reply);
        // Only an empty courier gets the first one in the list, so the reload after again() keeps
        // the courier used last.
        if (customer.courier.isEmpty() && !couriers().empty())
            customer.courier = couriers().front().first;
    } catch (const data::StorefrontError &e) {
        if (!self)
            co_return;
        // The service's own message is shown here, while other exceptions get the general text
        // below. A catalogue loaded earlier is kept in both cases.
        _loadError = e.message();
    } catch (const std::exception &) {
        if (!self)
            co_return;
        _loadError = QStringLiteral("ໂຫຼດສິນຄ້າບໍ່ໄດ້ — ກວດອິນເຕີເນັດ");
    }
    Q_EMIT changed();
}

std::vector<base::Json> OnlineAssistModel::items() const
{
    std::vector<base::Json> out;
    if (!_catalogue)
        return out;
    if (const base::Json *list = base::jFind(*_catalogue, "items"); list && list->is_array())
        for (const base::Json &i : *list)
            if (i.is_object())
                out.push_back(i);
    return out;
}

std::vector<base::Json> OnlineAssistModel::shownItems() const
{
    // An empty search keeps all items, since contains() is true for an empty string.
    const QString q = _search.trimmed().toLower();
    std::vector<base::Json> out;
    for (const base::Json &i : items())
        if (base::jAnyText(i, "name").toLower().contains(q))
            out.push_back(i);
    // Stable, so the catalogue's order holds within both groups. An item counts as sold out only
    // when inStock is a boolean false; a missing or odd value leaves it among the available ones.
    std::stable_partition(out.begin(), out.end(), [](const base::Json &i) {
        const base::Json *s = base::jFind(i, "inStock");
        return !(s && s->is_boolean() && !s->get<bool>());
    });
    return out;
}

void OnlineAssistModel::setSearch(const QString &text)
{
    _search = text;
    Q_EMIT changed();
}

void OnlineAssistModel::changeQty(const base::Json &item, int variant, qint64 delta)
{
    core::assistChangeQty(_lines, item, variant, delta);
    Q_EMIT changed();
}

qint64 OnlineAssistModel::lineQty(const QString &itemId, int variant) const
{
    // Must be built like AssistLine::key(): item "p7" without a variant, passed as -1, gives
    // "p7:-1".
    const QString key = itemId + QLatin1Char(':') + QString::number(variant);
    for (const core::AssistLine &l : _lines)
        if (l.key() == key)
            return l.qty;
    return 0;
}

void OnlineAssistModel::edited(const QString &key)
{
    // The screen redraws the field's marks itself, so typing keeps its focus.
    _filled.remove(key);
    _guessed.remove(key);
}

std::vector<std::pair<QString, QString>> OnlineAssistModel::couriers() const
{
    std::vector<std::pair<QString, QString>> out;
    if (!_catalogue)
        return out;
    if (const base::Json *list = base::jFind(*_catalogue, "couriers"); list && list->is_array())
        for (const base::Json &c : *list)
            if (c.is_object())
                out.emplace_back(base::jAnyText(c, "code"), base::jAnyText(c, "name"));
    return out;
}

QString OnlineAssistModel::applyParse()
{
    const core::ParsedAddress p = core::parseChatAddress(paste);
    QSet<QString> put;
    // A part the parser did not find leaves the field as it was, so a second paste can complete
    // the first.
    auto take = [&](const QString &value, QString &into, const char *key) {
        if (value.isEmpty())
            return;
        into = value;
        put.insert(QString::fromLatin1(key));
    };
    take(p.name, customer.name, "name");
    take(p.phone, customer.phone, "phone");
    take(p.district, customer.district, "district");
    take(p.address, customer.address, "address");
    take(p.branch, customer.branch, "branch");
    take(p.province, customer.province, "province");
    if (!p.courier.isEmpty()) {
        const auto list = couriers();
        // A courier is taken only when the catalogue offers it; before the catalogue has loaded
        // the list is empty and the current choice stays.
        if (std::any_of(list.begin(), list.end(), [&](const auto &c) { return c.first == p.courier; })) {
            customer.courier = p.courier;
            put.insert(QStringLiteral("courier"));
        }
    }
    if (p.cod)
        method = *p.cod ? QStringLiteral("cod") : QStringLiteral("qr");
    // Keeps the two sets apart, and free of keys that were not written. With name, phone and
    // district put, and district and province guessed, _filled is name and phone, and _guessed is
    // district.
    _filled = put - p.guessed;
    _guessed = p.guessed & put;
    // Lists what this paste lacked, even if the field already holds a value from before.
    QStringList missing;
    if (p.name.isEmpty())
        missing << QStringLiteral("ຊື່");
    if (p.phone.isEmpty())
        missing << QStringLiteral("ເບີໂທ");
    if (p.province.isEmpty())
        missing << QStringLiteral("ແຂວງ");
    if (p.district.isEmpty())
        missing << QStringLiteral("ເມືອງ");
    if (p.branch.isEmpty())
        missing << QStringLiteral("ສາຂາ");
    const QString text = missing.isEmpty() ? QStringLiteral("ແຍກຂໍ້ມູນແລ້ວ — ກວດຊ່ອງສີສົ້ມອີກເທື່ອ")
                                           : QStringLiteral("ແຍກໄດ້ບາງສ່ວນ · ຍັງຂາດ: ") + missing.join(QStringLiteral(", "));
    Q_EMIT changed();
    Q_EMIT notice(text, 3000);
    return text;
}

void OnlineAssistModel::followDefaultFee()
{
    // Sends no changed signal: the screen calls this while it redraws, and a signal would queue
    // another redraw each time.
    if (!feeEdited)
        shipFeeText = QString::number(core::assistDefaultShip(_catalogue.value_or(base::Json::object()), subtotal()));
}

qint64 OnlineAssistModel::couponOff() const
{
    return core::assistCouponOff(core::assistCoupon(_catalogue.value_or(base::Json::object()), couponCode), subtotal());
}

base::Money OnlineAssistModel::total() const
{
    const auto whole = [this](qint64 n) { return core::shopMoney(double(n), _currency); };
    // For a subtotal of 100000, a coupon of 10000, a manual discount of 5000 and a fee of 20000
    // this gives 105000.
    return subtotal() - whole(couponOff()) - whole(manualOff()) + whole(core::assistWholeOf(shipFeeText));
}

base::Json OnlineAssistModel::body() const
{
    core::AssistPayment payment;
    payment.method = method;
    payment.slip = slip;
    payment.shipFee = core::assistWholeOf(shipFeeText);
    payment.coupon = couponCode;
    payment.couponOff = couponOff();
    payment.manualOff = manualOff();
    payment.discountNote = manualNote;
    return core::assistBody(_lines, customer, payment, _requestId);
}

QCoro::Task<> OnlineAssistModel::save()
{
    // Checked before _saving is set, so a refused discount leaves the button usable and sends
    // nothing.
    if (manualOff() > maxManual()) {
        _saveError = QStringLiteral("ສ່ວນຫຼຸດເກີນລາຄາສິນຄ້າ");
        Q_EMIT changed();
        co_return;
    }
    QPointer<OnlineAssistModel> self(this);
    data::StorefrontApi *api = &_api;
    _saving = true;
    _saveError.reset();
    Q_EMIT changed();
    std::optional<base::Json> reply;
    std::optional<QString> error;
    try {
        auto request = api->createAssist(body());
        reply = co_await request;
    } catch (const data::StorefrontError &e) {
        error = e.message();
    } catch (const std::exception &) {
        error = QStringLiteral("ບັນທຶກບໍ່ໄດ້ — ກວດອິນເຕີເນັດ");
    }
    if (!self)
        co_return;
    _saving = false;
    // Clears the message on success. On failure the step, the input and the request id stay as
    // they are, so pressing again repeats the same request.
    _saveError = error;
    if (reply) {
        _result = std::move(reply);
        _step = 3;
    }
    Q_EMIT changed();
}

QString OnlineAssistModel::message() const
{
    // The reference keeps the temporary alive to the end of the function, which order needs
    // because it points into it.
    const base::Json &reply = _result ? *_result : base::Json::object();
    const base::Json *order = base::jFind(reply, "order");
    return core::assistMessage(order && order->is_object() ? *order : base::Json::object(),
            base::jAnyText(reply, "url"), _shopName, _currency);
}

void OnlineAssistModel::again(const QString &newRequestId)
{
    _step = 0;
    _result.reset();
    _lines.clear();
    paste.clear();
    // Saved before the reset, because a further order starts with the same courier.
    const QString courier = customer.courier;
    customer = core::AssistCustomer{};
    customer.courier = courier;
    _filled.clear();
    _guessed.clear();
    slip.clear();
    // Lets followDefaultFee() replace the fee typed for the previous order.
    feeEdited = false;
    method = QStringLiteral("cod");
    _requestId = newRequestId;
    Q_EMIT changed();
}

} // namespace ui

#include "moc_online_assist_model.cpp"
