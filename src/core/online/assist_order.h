#pragma once

// The rules of an order staff place for a chat customer: its lines over the storefront's
// catalogue, the shipping fee and discounts, the check of the recipient step, the request
// body (which carries no prices: the storefront prices the order itself, with the body's
// `requestId` making a resent request give back the order it made), the message for the
// customer and the Lao phone rule. Pure functions.

#include "base/json.h"
#include "base/money.h"

#include <QString>
#include <QUrl>

#include <optional>
#include <vector>

namespace core {

// One line: a catalogue item (its object) and a variant index (-1 without variants).
struct AssistLine
{
    base::Json item;
    int variant = -1;
    qint64 qty = 0;

    QString key() const; // item id + ":" + variant
    // The item's (or its variant's) price in `currency`, rounded once to its unit.
    base::Money price(const QString &currency) const;
};

// The lines after changing (item, variant) by `delta`: added at the end when new, held to
// 0–999, removed at 0.
void assistChangeQty(std::vector<AssistLine> &lines, const base::Json &item, int variant, qint64 delta);
qint64 assistQtyOf(const std::vector<AssistLine> &lines, const QString &itemId);
base::Money assistSubtotal(const std::vector<AssistLine> &lines, const QString &currency);
qint64 assistCount(const std::vector<AssistLine> &lines);

// The payment step's amounts over the catalogue's "shipping" and a chosen coupon, in whole
// units of the subtotal's currency.
qint64 assistDefaultShip(const base::Json &catalogue, const base::Money &subtotal);
// The digits of a typed amount ("1,500" -> 1500); 0 when none.
qint64 assistWholeOf(const QString &typed);
std::optional<base::Json> assistCoupon(const base::Json &catalogue, const QString &code);
qint64 assistCouponOff(const std::optional<base::Json> &coupon, const base::Money &subtotal);
qint64 assistMaxManual(const base::Money &subtotal, qint64 couponOff);
// "−5,000" or "−10%" (+ " ສູງສຸດ 5,000").
QString couponLabel(const base::Json &coupon);

// The recipient step.
struct AssistCustomer
{
    QString name, phone, province, district, address, branch, note, courier;
};
// The first failing rule's message; none when the step may move on.
std::optional<QString> assistCustomerError(const AssistCustomer &c);
bool validLaoPhone(const QString &text);

struct AssistPayment
{
    QString method = QStringLiteral("cod"); // "cod" or "qr"
    QString slip;                          // data URL, sent only with "qr"
    qint64 shipFee = 0;
    QString coupon;                        // sent only when it takes something off
    qint64 couponOff = 0;
    qint64 manualOff = 0;
    QString discountNote;
};
base::Json assistBody(const std::vector<AssistLine> &lines, const AssistCustomer &customer, const AssistPayment &payment,
                      const QString &requestId);

// The customer's message (lines joined by "\n").
QString assistMessage(const base::Json &order, const QString &link, const QString &shopName,
        const QString &currency);
// The chat link of the order's customer with the message typed in; none without a number.
std::optional<QUrl> assistChatLink(const base::Json &order, const QString &message);

} // namespace core
