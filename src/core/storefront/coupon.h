#pragma once

// Discount codes of the web storefront, kept as the list `coupons` of `config/storefront` (at
// most kMaxCoupons, in the order added). Customers type a code with a web order; the shop's
// server applies it. Here are the record, its one-line summary, how often a code was used and
// the checks the coupon dialog makes before it closes.

#include "base/json.h"

#include <QDate>
#include <QString>

#include <optional>
#include <variant>
#include <vector>

namespace core {

struct Coupon
{
    enum class Type { Percent, Amount };

    QString code;           // 3–20 of A-Z and 0-9, unique in the list compared upper-cased
    Type type = Type::Percent;
    qint64 value = 0;       // percent: 1–90; amount: at least 1, base currency
    qint64 minSpend = 0;    // 0: none
    qint64 maxDiscount = 0; // percent only, 0: no cap; always 0 for an amount coupon
    qint64 maxUses = 0;     // 0: no limit
    qint64 expiresMs = 0;   // 23:59:59 local of the last day; 0: never
    bool active = true;     // absent counts as true

    static constexpr int kMaxCoupons = 20;

    // Numbers of any kind read as numbers (numeric texts too), missing as 0; the code through
    // its text form; any type but "amount" is percent.
    static Coupon fromJson(const base::Json &map);
    // The keys in the order the editor writes them.
    base::Json toJson() const;
    bool isAmount() const { return type == Type::Amount; }
};

// "ຫຼຸດ 10,000 ກີບ · ໃຊ້ແລ້ວ 0", "ຫຼຸດ 10% (ສູງສຸດ 50,000 ກີບ) · ຊື້ຄົບ 100,000 · ໃຊ້ແລ້ວ 3/50 ·
// ໝົດອາຍຸແລ້ວ": the discount, the minimum, the uses, the expiry ("ຮອດ dd/MM/yyyy" while valid).
QString couponSummary(const Coupon &coupon, qint64 used, qint64 nowMs, const QString &currency);

// The online orders whose "coupon" map's "code" equals `code` upper-cased, less the rejected
// and cancelled ones.
qint64 couponUsedCount(const std::vector<base::Json> &orders, const QString &code);

// The end of validity for a day chosen in the dialog: 23:59:59 local time.
qint64 couponExpiryOf(const QDate &day);

// What the coupon dialog holds when "ຕົກລົງ" is pressed: the fields as typed.
struct CouponDraft
{
    QString code;
    Coupon::Type type = Coupon::Type::Percent;
    QString value;
    QString maxDiscount;
    QString minSpend;
    QString maxUses;
    qint64 expiresMs = 0;
};
// The new record, or the first refusal: a code not of 3–20 letters and digits, a code another
// coupon of `all` has (the one at `editing` aside), a percent outside 1–90, an amount below 1.
// Numbers are the digits of their fields; an edited coupon keeps its `active`.
std::variant<Coupon, QString> checkCoupon(const CouponDraft &draft, const std::vector<Coupon> &all,
                                          std::optional<size_t> editing);

} // namespace core
