/*
 * Converts a sale between its stored JSON map and the Order value, and makes changed copies of it.
 * Reading goes through a FieldReader that either supplies a default or fails the whole order, and
 * amounts become money on the way in. Writing turns them back into plain numbers, so the currency
 * is not stored with an amount: the reader must be given the same base currency, and foreign
 * figures depend on the currency code stored beside them. A key added on one side needs its
 * counterpart on the other.
 */
#include "core/sale/order.h"

#include "base/clock.h"
#include "core/common/field_reader.h"
#include "core/money/shop_currency.h"

namespace core {

namespace {

// Drops the currency and leaves a bare number, so fromJson has to know from elsewhere which
// currency to read it in.
base::Json amountJson(const base::Money &amount)
{
    return base::jReal(amount.toDouble());
}

// The currency of a foreign figure: the one the order names, the base currency when none.
QString figureCurrency(const QString &named, const QString &base)
{
    return named.isEmpty() ? base : named;
}

// An absent value becomes JSON null, so the key is still present in the written map.
base::Json optText(const std::optional<QString> &v)
{
    return v ? base::Json(base::toStd(*v)) : base::Json();
}

base::Json optReal(const std::optional<double> &v)
{
    return v ? base::jReal(*v) : base::Json();
}

// Accepts both forms of time: an integer is taken as epoch milliseconds, text as ISO 8601. Text
// that does not parse is an error and does not fall back to the clock, so a damaged date cannot
// pass as a sale made now.
DateTime readSaleDate(const FieldReader &r, const base::Clock &clock)
{
    const base::Json *v = r.find("date");
    if (v && (v->is_number_integer() || v->is_number_unsigned()))
        return DateTime::fromMs(v->get<qint64>());
    if (v && v->is_string()) {
        const auto parsed = DateTime::parseIso(base::toQ(v->get_ref<const std::string &>()));
        if (!parsed)
            FieldReader::fail("date", "ISO 8601 date", v);
        // Reached only with a parsed value, since fail() leaves by throwing.
        return *parsed;
    }
    return DateTime::now(clock);
}

} // namespace

Order Order::fromJson(const base::Json &map, const QString &currency, const base::Clock &clock)
{
    const FieldReader r(map);
    Order o;
    o.id = r.requiredText("id");
    o.queueNumber = r.integer("queueNumber");
    o.date = readSaleDate(r, clock);

    const base::Json *items = r.find("items");
    if (!items || !items->is_array())
        FieldReader::fail("items", "list", items);
    // One entry that is not a map rejects the whole order; skipping it would leave items that no
    // longer add up to the stored total.
    for (const base::Json &e : *items) {
        if (!e.is_object())
            FieldReader::fail("items", "list of maps", &e);
        o.items << CartItem::fromJson(e, currency);
    }

    // The only amount without a default. It is kept as the raw number because it also stands in
    // for a missing finalAmount below.
    const auto total = r.numeric("totalAmount");
    if (!total)
        FieldReader::fail("totalAmount", "number", r.find("totalAmount"));
    o.totalAmount = shopMoney(*total, currency);
    o.discount = shopMoney(r.numeric("discount").value_or(0.0), currency);
    // With a stored total of 20000 and no finalAmount, both amounts read as 20,000; a stored
    // discount is not subtracted here.
    o.finalAmount = shopMoney(r.numeric("finalAmount").value_or(*total), currency);
    o.cashierName = r.text("cashierName", QStringLiteral("Unknown"));
    o.cashierId = r.anyText("cashierId");
    o.paymentMethod = r.text("paymentMethod", QStringLiteral("Cash"));
    o.orderType = r.text("orderType", QStringLiteral("Take-away"));
    o.memberId = r.optText("memberId");
    o.tableName = r.optText("tableName");
    o.pointsEarned = r.integer("pointsEarned");
    o.pointsRedeemed = r.integer("pointsRedeemed");
    o.status = r.text("status", QStringLiteral("completed"));
    o.voidReason = r.optText("voidReason");
    if (const base::Json *split = r.find("splitPayments")) {
        if (!split->is_object())
            FieldReader::fail("splitPayments", "map", split);
        // Kept as raw JSON: the amounts inside are neither converted to money nor rounded, and
        // toJson() writes them back as they are.
        o.splitPayments = *split;
    }
    o.deliveryAddress = r.optText("deliveryAddress");
    o.customerPhone = r.optText("customerPhone");
    o.deliveryFee = shopMoney(r.numeric("deliveryFee").value_or(0.0), currency);
    o.deliveryStatus = r.optText("deliveryStatus");
    o.branchId = r.optText("branchId");
    o.deliveryLat = r.optReal("deliveryLat");
    o.deliveryLng = r.optReal("deliveryLng");
    o.promoDiscount = shopMoney(r.real("promoDiscount"), currency);
    o.promoFreeQty = r.truncated("promoFreeQty");
    o.creditBalance = shopMoney(r.real("creditBalance"), currency);
    o.amountReceived = shopMoney(r.real("amountReceived"), currency);
    o.memberName = r.text("memberName");
    // Must be read before paidForeignAmount, which takes its currency from this field. The same
    // order holds for discountCcy before discountNative and changeCcy before changeForeign.
    o.paidCurrency = r.anyText("paidCurrency", QStringLiteral("LAK"));
    o.paidForeignAmount = base::Money::fromDouble(
            r.real("paidForeignAmount"), figureCurrency(o.paidCurrency, currency));
    o.exchangeRate = r.real("exchangeRate");
    o.discountCcy = r.anyText("discountCcy");
    // An empty discountCcy means the base currency, so the figure is then read in the shop's own
    // currency.
    o.discountNative = base::Money::fromDouble(
            r.real("discountNative"), figureCurrency(o.discountCcy, currency));
    o.discountKip = shopMoney(r.real("discountKip"), currency);
    o.changeCcy = r.anyText("changeCcy");
    o.changeForeign =
            base::Money::fromDouble(r.real("changeForeign"), figureCurrency(o.changeCcy, currency));
    o.paidKipExtra = shopMoney(r.real("paidKipExtra"), currency);
    o.plate = r.anyText("plate");
    o.workerName = r.anyText("workerName");
    o.workerCommission = shopMoney(r.real("workerCommission"), currency);
    o.paymentStatus = r.anyText("paymentStatus");
    o.slipImage = r.anyText("slipImage");
    o.holdId = r.anyText("holdId");
    o.holdNo = r.truncated("holdNo");
    o.holdDeposit = shopMoney(r.real("holdDeposit"), currency);
    o.holdDepositMethod = r.anyText("holdDepositMethod", QStringLiteral("Cash"));
    return o;
}

// Writes most keys even when their value is empty, zero or null. The exceptions are the
// conditional blocks, whose keys are left out when they have nothing to say; on reading, their
// defaults apply.
base::Json Order::toJson() const
{
    base::Json out = base::Json::object();
    out["id"] = base::toStd(id);
    out["queueNumber"] = queueNumber;
    out["date"] = base::toStd(date.toIso());
    // Derived from the same date as the text above, so the two agree whenever the map is written.
    out["dateMs"] = date.toMs();
    base::Json lines = base::Json::array();
    for (const CartItem &item : items)
        lines.push_back(item.toJson());
    out["items"] = std::move(lines);
    out["totalAmount"] = amountJson(totalAmount);
    out["discount"] = amountJson(discount);
    out["finalAmount"] = amountJson(finalAmount);
    out["cashierName"] = base::toStd(cashierName);
    if (!cashierId.isEmpty())
        out["cashierId"] = base::toStd(cashierId);
    out["paymentMethod"] = base::toStd(paymentMethod);
    out["orderType"] = base::toStd(orderType);
    out["memberId"] = optText(memberId);
    out["tableName"] = optText(tableName);
    out["pointsEarned"] = pointsEarned;
    out["pointsRedeemed"] = pointsRedeemed;
    out["status"] = base::toStd(status);
    out["voidReason"] = optText(voidReason);
    out["splitPayments"] = splitPayments ? *splitPayments : base::Json();
    out["deliveryAddress"] = optText(deliveryAddress);
    out["customerPhone"] = optText(customerPhone);
    out["deliveryFee"] = amountJson(deliveryFee);
    out["deliveryStatus"] = optText(deliveryStatus);
    out["branchId"] = optText(branchId);
    out["deliveryLat"] = optReal(deliveryLat);
    out["deliveryLng"] = optReal(deliveryLng);
    out["promoDiscount"] = amountJson(promoDiscount);
    out["promoFreeQty"] = promoFreeQty;
    out["creditBalance"] = amountJson(creditBalance);
    out["amountReceived"] = amountJson(amountReceived);
    out["memberName"] = base::toStd(memberName);
    out["paidCurrency"] = base::toStd(paidCurrency);
    out["paidForeignAmount"] = amountJson(paidForeignAmount);
    out["exchangeRate"] = base::jReal(exchangeRate);
    // The currency code decides for all three keys: without it, discountNative and discountKip are
    // not written even if they hold an amount.
    if (!discountCcy.isEmpty()) {
        out["discountCcy"] = base::toStd(discountCcy);
        out["discountNative"] = amountJson(discountNative);
        out["discountKip"] = amountJson(discountKip);
    }
    if (!changeCcy.isEmpty()) {
        out["changeCcy"] = base::toStd(changeCcy);
        out["changeForeign"] = amountJson(changeForeign);
    }
    // Zero and negative amounts are left out, and a missing key reads back as zero.
    if (paidKipExtra.isPositive())
        out["paidKipExtra"] = amountJson(paidKipExtra);
    out["plate"] = base::toStd(plate);
    out["workerName"] = base::toStd(workerName);
    out["workerCommission"] = amountJson(workerCommission);
    out["paymentStatus"] = base::toStd(paymentStatus);
    out["slipImage"] = base::toStd(slipImage);
    // holdNo is written only together with holdId, whereas the deposit below depends on its own
    // amount and not on the hold's id.
    if (!holdId.isEmpty()) {
        out["holdId"] = base::toStd(holdId);
        out["holdNo"] = holdNo;
    }
    if (holdDeposit.isPositive()) {
        out["holdDeposit"] = amountJson(holdDeposit);
        // Written only beside a deposit; without one, a method other than "Cash" is not kept and
        // reads back as "Cash".
        out["holdDepositMethod"] = base::toStd(holdDepositMethod);
    }
    return out;
}

// Starts from a full copy and overwrites just the fields that are set in the changes. Nothing is
// recalculated: a caller that passes new items must also pass the matching totalAmount, discount
// and finalAmount, or the old amounts stay.
Order Order::copyWith(const Changes &c) const
{
    Order o = *this;
    if (c.id)
        o.id = *c.id;
    if (c.items)
        o.items = *c.items;
    if (c.totalAmount)
        o.totalAmount = *c.totalAmount;
    if (c.discount)
        o.discount = *c.discount;
    if (c.finalAmount)
        o.finalAmount = *c.finalAmount;
    if (c.paymentMethod)
        o.paymentMethod = *c.paymentMethod;
    if (c.pointsEarned)
        o.pointsEarned = *c.pointsEarned;
    if (c.status)
        o.status = *c.status;
    if (c.voidReason)
        o.voidReason = *c.voidReason;
    return o;
}

} // namespace core
