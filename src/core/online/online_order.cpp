/*
 * Turns a storefront order map into cart lines and then into the map of a completed local sale,
 * and spots orders whose status and sale flags disagree. The caller runs onlineCartOf first, which
 * resolves each line through its lookup or builds a substitute product, and hands the lines to
 * onlineSaleMap. That step does not add the lines up again: total, discount and deposit come from
 * the order itself. Nested maps such as customer and payment are read through onlineMapOf, so a
 * missing one reads as empty instead of needing a check at each use.
 */
#include "core/online/online_order.h"

#include "base/json_reader.h"
#include "core/common/date_time.h"
#include "core/money/shop_currency.h"
#include "core/sale/order.h"
#include "core/storefront/cod_guard.h"

namespace core {

namespace {

// A missing key or a value that is not a number gives `def`, which lets onlineCartOf chain
// fallbacks: the line total, else a computed one.
double onlineRealOf(const base::Json &map, std::string_view key, double def = 0)
{
    const base::Json *v = map.is_object() ? base::jFind(map, key) : nullptr;
    if (!v || !v->is_number())
        return def;
    return v->get<double>();
}

// The cast drops the fraction, so 2.9 becomes 2; a missing or non-number quantity counts as 1.
// `line` has to be a map already, which onlineCartOf checks before calling.
qint64 onlineQtyOf(const base::Json &line)
{
    const base::Json *v = base::jFind(line, "qty");
    return v && v->is_number() ? qint64(v->get<double>()) : 1;
}

} // namespace

// The result refers into `map` or to the shared empty map, so it must not outlive `map`; never
// pass a temporary and keep the reference.
const base::Json &onlineMapOf(const base::Json &map, std::string_view key)
{
    // Static, because a reference to it is returned; a plain local would be gone by the time the
    // caller reads it.
    static const base::Json empty = base::Json::object();
    const base::Json *v = map.is_object() ? base::jFind(map, key) : nullptr;
    return v && v->is_object() ? *v : empty;
}

QString onlineSaleReason(const QString &orderId)
{
    return QStringLiteral("ຂາຍອອນລາຍ ") + orderId;
}

QString onlineReturnReason(const QString &orderId, const QString &reason)
{
    return QStringLiteral("ຄືນຈາກອອນລາຍ ") + orderId + QStringLiteral(": ") + reason;
}

QString defaultOnlineVoidReason()
{
    return QStringLiteral("ອໍເດີອອນລາຍຖືກຍົກເລີກ");
}

QString normVariantLabel(const QString &label)
{
    return label.simplified();
}

// Both labels are normalised before comparing, so "Red  L " finds "Red L", while case still
// matters. Since an empty label would match a variant with a blank one, the callers test for an
// empty label first.
int variantIndex(const Product &product, const QString &label)
{
    const QString want = normVariantLabel(label);
    for (int i = 0; i < product.variants.size(); ++i)
        if (normVariantLabel(product.variants[i].label()) == want)
            return i;
    return -1;
}

QString onlineAddressOf(const base::Json &order)
{
    const base::Json &customer = onlineMapOf(order, "customer");
    QStringList parts;
    // The key order is the printed order: address " Ban A ", an empty district and province
    // "Vientiane" give "Ban A, Vientiane".
    for (const char *key : {"address", "district", "province"}) {
        const QString t = base::jAnyText(customer, key).trimmed();
        if (!t.isEmpty())
            parts << t;
    }
    return parts.join(QStringLiteral(", "));
}

// Only id, name, price, category and an empty last text are given; all else stays at Product's
// defaults. A line without a numeric price is sold at 0.
Product onlineSubstituteProduct(const base::Json &line, const QString &currency)
{
    Product p(base::jAnyText(line, "productId"), base::jAnyText(line, "name"),
            shopMoney(onlineRealOf(line, "price"), currency), QStringLiteral("Online"), QString());
    return p;
}

// Each map in `items` gives exactly one cart line, in order; other entries are skipped, and an
// order without an item list gives an empty cart.
QList<CartItem> onlineCartOf(
        const base::Json &order, const ProductLookup &lookup, const QString &currency)
{
    QList<CartItem> out;
    const base::Json *items = order.is_object() ? base::jFind(order, "items") : nullptr;
    if (!items || !items->is_array())
        return out;
    for (const base::Json &line : *items) {
        if (!line.is_object())
            continue;
        const QString productId = base::jAnyText(line, "productId");
        // The truncated quantity also feeds the fallback total: price 15000 and qty 2.5 without a
        // lineTotal give quantity 2 and 30000.
        const qint64 qty = onlineQtyOf(line);
        // `lookup` may be an empty function; calling it then would throw, so every line falls back
        // to the substitute product.
        std::optional<Product> found = lookup ? lookup(productId) : std::nullopt;
        Product product = found ? std::move(*found) : onlineSubstituteProduct(line, currency);
        const base::Json *variant = base::jFind(line, "variant");
        QString label = variant && variant->is_object() ? base::jAnyText(*variant, "label") : QString();
        // Takes the catalogue's spelling of the label, and keeps the order's own text when no
        // variant matches. This has to happen before `product` is moved into the cart item below.
        if (!label.isEmpty()) {
            const int at = variantIndex(product, label);
            if (at >= 0)
                label = product.variants[at].label();
        }
        // The stored line total, else its unit price times the quantity, rounded once here.
        CartItem item(std::move(product), QStringLiteral("Normal"), QString(), {}, qty,
                base::Money::fromDouble(
                        onlineRealOf(line, "lineTotal", onlineRealOf(line, "price") * double(qty)),
                        currency));
        item.variantLabel = label;
        out.push_back(std::move(item));
    }
    return out;
}

// The order's total is already net of the discount, so the amount before discount is their sum.
// Total 90000 with discount 10000 is passed to Order as 100000, 10000 and 90000.
base::Json onlineSaleMap(const base::Json &order, const QList<CartItem> &lines,
        const QString &staff, qint64 nowMs, const QString &currency)
{
    // Each amount as the shop shows it, rounded once to the unit of its currency.
    const base::Money total = shopMoney(onlineRealOf(order, "total"), currency);
    const base::Money discount = shopMoney(onlineRealOf(order, "discount"), currency);
    const base::Money deposit = shopMoney(double(depositOf(order)), currency);
    const base::Json &payment = onlineMapOf(order, "payment");
    const base::Json &customer = onlineMapOf(order, "customer");
    const base::Json &courier = onlineMapOf(order, "courier");

    // The deposit is tested first, so a cash-on-delivery order with a deposit becomes "Split", not
    // "COD". A missing or other payment method stays "QR".
    QString method = QStringLiteral("QR");
    if (deposit.isPositive())
        method = QStringLiteral("Split");
    else if (base::jAnyText(payment, "method") == QLatin1String("cod"))
        method = QStringLiteral("COD");
    Order sale(base::jAnyText(order, "id"), staff, DateTime::fromMs(nowMs), lines, method,
            total + discount, discount, total, 0);
    sale.orderType = QStringLiteral("Online");
    sale.status = QStringLiteral("completed");
    // The cash part is subtracted as money, before the conversion to double, so both parts add up
    // to the rounded total: 90000 with a deposit of 30000 gives Transfer 30000 and Cash 60000.
    if (deposit.isPositive())
        sale.splitPayments =
                base::Json{{"Transfer", deposit.toDouble()}, {"Cash", (total - deposit).toDouble()}};
    sale.deliveryAddress = onlineAddressOf(order);
    sale.customerPhone = base::jAnyText(customer, "phone");
    sale.deliveryFee = shopMoney(onlineRealOf(onlineMapOf(order, "shipping"), "fee"), currency);

    // The keys below are written straight into the serialised map, so they must follow toJson; one
    // that toJson also writes would be replaced.
    base::Json out = sale.toJson();
    out["online"] = true;
    if (deposit.isPositive())
        out["codDeposit"] = deposit.toDouble();
    const base::Json *coupon = base::jFind(order, "coupon");
    if (coupon && coupon->is_object())
        out["couponCode"] = base::jAnyText(*coupon, "code").toStdString();
    out["customerName"] = base::jAnyText(customer, "name").toStdString();
    out["courier"] = (base::jAnyText(courier, "name") + QStringLiteral(" — ") + base::jAnyText(courier, "branch"))
                             .toStdString();
    // The same instant as the sale's own date above, so the two agree.
    out["recordedMs"] = nowMs;
    out["recordedBy"] = staff.toStdString();
    return out;
}

// The two tests exclude each other, as one needs posRecorded unset and the other set. An order
// cancelled before it was recorded gives none, since no sale has to be undone, and so does a
// returned one with posReversed set.
std::optional<QString> posProblem(const base::Json &order)
{
    const QString status = base::jAnyText(order, "status");
    const bool recorded = base::jIsTrue(order, "posRecorded");
    if (!recorded && (status == QLatin1String("confirmed") || status == QLatin1String("packed")
                             || status == QLatin1String("shipped") || status == QLatin1String("completed")))
        return QStringLiteral("ຍັງບໍ່ໄດ້ລົງບິນຂາຍ");
    if (recorded && !base::jIsTrue(order, "posReversed")
            && (status == QLatin1String("cancelled") || status == QLatin1String("returned")))
        return QStringLiteral("ຍັງບໍ່ໄດ້ຄືນສະຕັອກ");
    return std::nullopt;
}

} // namespace core
