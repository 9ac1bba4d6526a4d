/*
 * Carries a discount code between its stored map, the typed draft and the one line shown for it.
 * fromJson is lenient and falls back to defaults, while checkCoupon is strict and makes a coupon
 * only once the code and value pass. The number of uses is not part of the record: couponUsedCount
 * derives it from the orders, and couponSummary takes it as an argument.
 */
#include "core/storefront/coupon.h"

#include "base/json_reader.h"
#include "base/money.h"
#include "core/money/shop_currency.h"
#include "core/storefront/reply_fields.h"

#include <QDateTime>
#include <QRegularExpression>

#include <cmath>

namespace core {

namespace {

// Cuts toward zero, so 10.9 gives 10 and -10.9 gives -10. A missing or unreadable number gives 0,
// which the minimum, cap, use limit and expiry take as none.
qint64 couponNumberOf(const base::Json &map, const char *key)
{
    const base::Json *v = base::jFind(map, key);
    const std::optional<double> d = v ? base::jNumberOf(*v) : std::nullopt;
    // A magnitude above the bound counts as missing. 9e15 lies just under 2^53, up to which a
    // double holds each whole number exactly.
    if (!d || std::abs(*d) > 9e15)
        return 0;
    return qint64(std::trunc(*d));
}

} // namespace

Coupon Coupon::fromJson(const base::Json &map)
{
    Coupon c;
    if (!map.is_object())
        return c;
    c.code = base::jAnyText(map, "code");
    c.type = base::jAnyText(map, "type") == QLatin1String("amount") ? Type::Amount : Type::Percent;
    c.value = couponNumberOf(map, "value");
    c.minSpend = couponNumberOf(map, "minSpend");
    c.maxDiscount = couponNumberOf(map, "maxDiscount");
    c.maxUses = couponNumberOf(map, "maxUses");
    c.expiresMs = couponNumberOf(map, "expiresMs");
    const base::Json *active = base::jFind(map, "active");
    // Only a stored boolean false switches the coupon off; another type, such as the number 0,
    // leaves it on.
    c.active = !active || !active->is_boolean() || active->get<bool>();
    return c;
}

base::Json Coupon::toJson() const
{
    base::Json j = base::Json::object();
    j["code"] = code.toStdString();
    j["type"] = isAmount() ? "amount" : "percent";
    j["value"] = value;
    j["minSpend"] = minSpend;
    j["maxDiscount"] = maxDiscount;
    j["maxUses"] = maxUses;
    j["expiresMs"] = expiresMs;
    j["active"] = active;
    return j;
}

QString couponSummary(const Coupon &coupon, qint64 used, qint64 nowMs, const QString &currency)
{
    const QString word = ccyWord(currency);
    // The pieces are collected first and joined at the end, so a missing minimum or expiry leaves
    // no stray separator.
    QStringList parts;
    if (coupon.isAmount()) {
        parts << QStringLiteral("ຫຼຸດ %1 %2").arg(base::formatInteger(coupon.value), word);
    } else {
        QString off = QStringLiteral("ຫຼຸດ %1%").arg(coupon.value);
        if (coupon.maxDiscount >= 1)
            off += QStringLiteral(" (ສູງສຸດ %1 %2)").arg(base::formatInteger(coupon.maxDiscount), word);
        parts << off;
    }
    if (coupon.minSpend > 0)
        parts << QStringLiteral("ຊື້ຄົບ %1").arg(base::formatInteger(coupon.minSpend));
    QString uses = QStringLiteral("ໃຊ້ແລ້ວ %1").arg(used);
    if (coupon.maxUses >= 1)
        uses += QStringLiteral("/%1").arg(coupon.maxUses);
    parts << uses;
    if (coupon.expiresMs > 0) {
        // The comparison is strict, so a coupon still shows its date at the exact millisecond of
        // its expiry.
        if (coupon.expiresMs < nowMs)
            parts << QStringLiteral("ໝົດອາຍຸແລ້ວ");
        else
            parts << QStringLiteral("ຮອດ ")
                            + QDateTime::fromMSecsSinceEpoch(coupon.expiresMs).toString(QStringLiteral("dd/MM/yyyy"));
    }
    return parts.join(QStringLiteral(" · "));
}

qint64 couponUsedCount(const std::vector<base::Json> &orders, const QString &code)
{
    const QString wanted = code.toUpper();
    qint64 n = 0;
    for (const base::Json &o : orders) {
        if (!o.is_object())
            continue;
        const base::Json *coupon = base::jFind(o, "coupon");
        if (!coupon || !coupon->is_object() || base::jAnyText(*coupon, "code") != wanted)
            continue;
        // A rejected or cancelled order gives its use back, because the count is taken afresh from
        // the orders at each call.
        const QString status = base::jAnyText(o, "status");
        if (status != QLatin1String("rejected") && status != QLatin1String("cancelled"))
            ++n;
    }
    return n;
}

qint64 couponExpiryOf(const QDate &day)
{
    // Built in the device's time zone, the same one couponSummary formats the date in, so the day
    // shown is the day chosen.
    return QDateTime(day, QTime(23, 59, 59)).toMSecsSinceEpoch();
}

std::variant<Coupon, QString> checkCoupon(const CouponDraft &draft, const std::vector<Coupon> &all,
                                          std::optional<size_t> editing)
{
    // Static, so the expression is built once. It lists capitals only, because the code is
    // upper-cased before the match.
    static const QRegularExpression pattern(QStringLiteral("^[A-Z0-9]{3,20}$"));
    const QString code = draft.code.trimmed().toUpper();
    const qint64 value = wholeOfDigits(draft.value);
    if (!pattern.match(code).hasMatch())
        return QStringLiteral("ໂຄ້ດຕ້ອງມີ 3–20 ຕົວ");
    // The coupon being edited skips its own slot, or saving it under an unchanged code would be
    // refused as a duplicate. Stored codes are upper-cased for the test, so abc10 clashes with
    // ABC10.
    for (size_t i = 0; i < all.size(); ++i)
        if ((!editing || *editing != i) && all[i].code.toUpper() == code)
            return QStringLiteral("ມີໂຄ້ດນີ້ແລ້ວ");
    const bool amount = draft.type == Coupon::Type::Amount;
    if (!amount && (value < 1 || value > 90))
        return QStringLiteral("ຫຼຸດໄດ້ 1–90%");
    if (amount && value < 1)
        return QStringLiteral("ກະລຸນາໃສ່ຈຳນວນເງິນ");
    Coupon c;
    c.code = code;
    c.type = draft.type;
    c.value = value;
    c.minSpend = wholeOfDigits(draft.minSpend);
    // Text left in the cap field after a switch to an amount is dropped, which keeps the cap at 0
    // for that type.
    c.maxDiscount = amount ? 0 : wholeOfDigits(draft.maxDiscount);
    c.maxUses = wholeOfDigits(draft.maxUses);
    c.expiresMs = draft.expiresMs;
    // The draft holds no active flag, so it comes from the coupon being replaced. A new coupon, or
    // an index past the end of the list, starts active.
    c.active = editing && *editing < all.size() ? all[*editing].active : true;
    return c;
}

} // namespace core
