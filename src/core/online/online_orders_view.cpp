/*
 * Works out the texts, counts and chips of the online orders desk from the order maps. A status
 * leads two ways: through onlineTabOf to a tab number, and through historyFieldOf to a count in
 * the buyer's record. Build a BuyerIndex from the loaded orders first; its historyOf then supplies
 * the record that onlineCardChips needs for a card. The index is a snapshot and has to be rebuilt
 * when the orders or the blocked phones change. The other functions keep no state between calls.
 */
#include "core/online/online_orders_view.h"

#include "base/json_reader.h"
#include "base/money.h"
#include "core/money/shop_currency.h"
#include "core/online/online_order.h"
#include "core/online/order_status.h"
#include "core/storefront/storefront_eta.h"

#include <optional>

namespace core {

namespace {

// Positions must match the numbers onlineTabIndexOf returns. The texts are UTF-8, which is why
// onlineTabLabel decodes them with fromUtf8.
constexpr const char *kOnlineTabLabels[kOnlineTabCount] = {"ໃໝ່", "ສົງໄສ", "ກຳລັງກຽມ", "ສົ່ງແລ້ວ", "ປິດແລ້ວ"};

// Which count of a buyer's record the order's status raises.
qint64 PhoneHistory::*historyFieldOf(const QString &status)
{
    // Returns a pointer to the member, so the index can raise and later lower the same count
    // through one mapping. Rejected and cancelled share a count; open statuses such as "new" or
    // "shipped" give null and count nowhere.
    if (status == QLatin1String("completed"))
        return &PhoneHistory::received;
    if (status == QLatin1String("returned"))
        return &PhoneHistory::returned;
    if (status == QLatin1String("rejected") || status == QLatin1String("cancelled"))
        return &PhoneHistory::cancelled;
    return nullptr;
}

// The normalised phone of an order whose customer is a map; none otherwise.
std::optional<QString> buyerPhoneOf(const base::Json &order)
{
    if (!order.is_object())
        return std::nullopt;
    const base::Json *customer = base::jFind(order, "customer");
    if (!customer || !customer->is_object())
        return std::nullopt;
    // A customer map with an empty phone still gives a value, the normal form of an empty text, so
    // such orders share one record.
    return normPhone(base::jAnyText(*customer, "phone"));
}

// Up to 12 significant digits without trailing zeros: 3.0 shows as "3", 2.5 as "2.5", and the tiny
// error in 0.1 + 0.2 disappears.
QString stockText(double stock)
{
    return QString::number(stock, 'g', 12);
}

} // namespace

QString onlineTabLabel(int tab)
{
    return tab >= 0 && tab < kOnlineTabCount ? QString::fromUtf8(kOnlineTabLabels[tab]) : QString();
}

// Mapped by hand because the enum cannot serve as an index: its first value is None, so New is 1
// there but tab 0 here.
int onlineTabIndexOf(const base::Json &order)
{
    switch (onlineTabOf(order)) {
    case OnlineTab::New: return 0;
    case OnlineTab::Suspect: return 1;
    case OnlineTab::Preparing: return 2;
    case OnlineTab::Shipped: return 3;
    case OnlineTab::Closed: return 4;
    case OnlineTab::None: break;
    }
    return -1;
}

std::array<int, kOnlineTabCount> onlineTabCounts(const std::vector<base::Json> &orders)
{
    // The braces start every count at zero. Orders with an unknown status are skipped below, so
    // the counts can add up to less than the number of orders.
    std::array<int, kOnlineTabCount> counts{};
    for (const base::Json &o : orders) {
        const int tab = onlineTabIndexOf(o);
        if (tab >= 0)
            ++counts[std::size_t(tab)];
    }
    return counts;
}

QString onlineTabChipText(int tab, int count)
{
    // The last tab holds the closed orders and shows its label alone; tab 0 with 3 orders reads
    // "ໃໝ່ (3)".
    if (tab == kOnlineTabCount - 1)
        return onlineTabLabel(tab);
    return onlineTabLabel(tab) + QStringLiteral(" (%1)").arg(count);
}

QString onlineEmptyText(int tab)
{
    return tab == 0 ? QStringLiteral("ຍັງບໍ່ມີອໍເດີໃໝ່") : QStringLiteral("ບໍ່ມີອໍເດີ");
}

// ShippingLabel::fromOrder derives the same number without the "#"; change both together, or card
// and parcel will show different numbers. An id with a short tail keeps all of it: "12-ab" gives
// "#AB".
QString shortOrderId(const QString &id)
{
    const qsizetype dash = id.lastIndexOf(QLatin1Char('-'));
    QString part = (dash < 0 ? id : id.mid(dash + 1)).toUpper();
    if (part.size() > 6)
        part = part.right(6);
    return QLatin1Char('#') + part;
}

// Rounds through shopMoney first and leaves the text to the other overload, so both forms of an
// amount read alike.
QString onlineMoney(double value, const QString &currency)
{
    return onlineMoney(shopMoney(value, currency));
}

QString onlineMoney(const base::Money &value)
{
    return value.format() + QLatin1Char(' ') + ccyWord(value.currency());
}

// Entries that are not maps are skipped. A shirt in variant "Red L" and a cap give "Shirt (Red L)
// ×2 · Cap ×1".
QString onlineItemsLine(const base::Json &order)
{
    QStringList parts;
    const base::Json *items = base::jFind(order, "items");
    if (!items || !items->is_array())
        return {};
    for (const base::Json &line : *items) {
        if (!line.is_object())
            continue;
        QString text = base::jAnyText(line, "name");
        const base::Json *variant = base::jFind(line, "variant");
        if (variant && variant->is_object())
            text += QStringLiteral(" (") + base::jAnyText(*variant, "label") + QLatin1Char(')');
        parts << text + QStringLiteral(" ×") + base::jAnyText(line, "qty");
    }
    return parts.join(QStringLiteral(" · "));
}

// The first pass has to finish before any order gets its record, since a later order can still
// raise a buyer's counts. For a phone with two completed orders and one returned, the total is
// received 2, returned 1; each completed order then gets 1 and 1, and the returned one gets 2 and
// 0.
BuyerIndex::BuyerIndex(const std::vector<base::Json> &orders, const QSet<QString> &blockedPhones)
    : _blocked(blockedPhones)
{
    // One normalisation per order: the phones are kept for the second pass, which gives each
    // order its buyer's record without its own count.
    std::vector<std::optional<QString>> phones;
    phones.reserve(orders.size());
    _byPhone.reserve(qsizetype(orders.size()));
    for (const base::Json &o : orders) {
        // Pushed before the skip, even when there is no phone, so that phones[i] stays the phone
        // of orders[i] in the second pass.
        phones.push_back(buyerPhoneOf(o));
        if (!phones.back())
            continue;
        PhoneHistory &h = _byPhone[*phones.back()];
        if (auto field = historyFieldOf(base::jAnyText(o, "status")))
            ++(h.*field);
    }
    _byOrderId.reserve(qsizetype(orders.size()));
    // Orders without a customer map read the record of the empty phone, as compute does. They
    // added nothing to it, so nothing is taken out for them.
    const QString none = normPhone(QString());
    for (std::size_t i = 0; i < orders.size(); ++i) {
        const base::Json &o = orders[i];
        const QString &phone = phones[i] ? *phones[i] : none;
        // A copy, so taking out this order's own count leaves the buyer's total in _byPhone intact
        // for the next order.
        PhoneHistory h = _byPhone.value(phone);
        if (phones[i])
            if (auto field = historyFieldOf(base::jAnyText(o, "status")); field && h.*field > 0)
                --(h.*field);
        // Compared with the normalised phone, so the blocked set has to hold numbers in that same
        // form.
        h.blocked = _blocked.contains(phone);
        // With a repeated id the last order's record replaces the earlier one.
        _byOrderId.insert(base::jAnyText(o, "id"), h);
    }
}

// Matches by id alone: an order of the list gets the record worked out at build time, even if its
// status has changed in the map passed now.
PhoneHistory BuyerIndex::historyOf(const base::Json &order) const
{
    const auto it = _byOrderId.constFind(base::jAnyText(order, "id"));
    return it != _byOrderId.cend() ? *it : compute(order);
}

// Repeats the constructor's second pass for a single order; keep the two in step, or a card's
// record would depend on which path answered. The test for a count above zero keeps it from going
// negative.
PhoneHistory BuyerIndex::compute(const base::Json &order) const
{
    const std::optional<QString> own = buyerPhoneOf(order);
    const QString phone = own.value_or(normPhone(QString()));
    PhoneHistory h = _byPhone.value(phone);
    // The card's own order is left out of its buyer's record.
    if (own)
        if (auto field = historyFieldOf(base::jAnyText(order, "status")); field && h.*field > 0)
            --(h.*field);
    h.blocked = _blocked.contains(phone);
    return h;
}

QList<OnlineChip> onlineCardChips(const base::Json &order, const PhoneHistory &buyer, qint64 nowMs)
{
    QList<OnlineChip> chips;
    const base::Json &payment = onlineMapOf(order, "payment");
    // A missing payment map reads as empty, so such an order gets the QR chip.
    const bool cod = base::jAnyText(payment, "method") == QLatin1String("cod");
    if (!cod)
        chips.append({QStringLiteral("ໂອນ QR"), QStringLiteral("#1565C0"), {}});
    else
        chips.append({depositOf(order) > 0 ? QStringLiteral("COD · ມັດຈຳແລ້ວ") : QStringLiteral("ເກັບປາຍທາງ"),
                      QStringLiteral("#6D4C41"), {}});
    // A first-time buyer is pointed out only when paying on delivery; a blocked, returning or
    // regular one shows with either payment.
    if (cod || buyer.kind() != BuyerKind::New) {
        switch (buyer.kind()) {
        case BuyerKind::Blocked:
        case BuyerKind::Returned: chips.append({buyer.shortLabel(), QStringLiteral("#C62828"), {}}); break;
        case BuyerKind::Regular: chips.append({buyer.shortLabel(), QStringLiteral("#2E7D32"), {}}); break;
        case BuyerKind::New: chips.append({buyer.shortLabel(), QStringLiteral("#8D6E00"), QStringLiteral("#EBC94E")}); break;
        }
    }
    // Kept for the suspicion test further down: a duplicated slip has its own chip, and the
    // general suspicion chip is then left out.
    const bool dupSlip = !base::jAnyText(order, "dupSlipOf").isEmpty();
    if (dupSlip)
        chips.append({QStringLiteral("ສະລິບຊ້ຳ!"), QStringLiteral("#C62828"), {}});
    if (base::jIsTrue(order, "customerEdited"))
        chips.append({QStringLiteral("✏️ ລູກຄ້າແກ້ໄຂ"), QStringLiteral("#1565C0"), {}});
    if (base::jIsTrue(order, "assisted"))
        chips.append({QStringLiteral("🧑💼 ຮ້ານສ້າງໃຫ້"), QStringLiteral("#6A1B9A"), {}});
    if (base::jIsTrue(payment, "unpaid"))
        chips.append({QStringLiteral("ລໍຖ້າໂອນ"), QStringLiteral("#E65100"), QStringLiteral("#FFA24D")});
    // Only the first reason fits on the chip; value(0) gives an empty text instead of failing if
    // the list is empty.
    if (!dupSlip && isSuspectOrder(order))
        chips.append({QStringLiteral("ສົງໄສ: ") + suspectReasons(order).value(0), QStringLiteral("#C62828"), {}});
    // Any alert other than Late gets the milder "send soon" chip.
    if (const auto alert = etaAlert(order, nowMs)) {
        if (*alert == EtaAlert::Late)
            chips.append({QStringLiteral("ກາຍກຳນົດສົ່ງ"), QStringLiteral("#C62828"), {}});
        else
            chips.append({QStringLiteral("ຄວນສົ່ງດ່ວນ"), QStringLiteral("#8D6E00"), QStringLiteral("#EBC94E")});
    }
    if (const auto problem = posProblem(order))
        chips.append({*problem, QStringLiteral("#C62828"), {}});
    return chips;
}

QStringList onlineShortages(const QList<CartItem> &lines)
{
    QStringList out;
    for (const CartItem &line : lines) {
        const Product &p = line.product;
        // Comes before the variant test, so a recipe product is skipped even when its line names a
        // variant.
        if (!p.recipe.isEmpty())
            continue;
        // A variant line is judged by its variant's stock alone, whatever trackStock says. The
        // `continue` also covers an unknown variant, which would otherwise be checked against the
        // product's own stock.
        if (!line.variantLabel.isEmpty()) {
            const int i = variantIndex(p, line.variantLabel);
            // Strictly less, because selling the last piece is fine: stock 2 and quantity 2 give
            // nothing, quantity 3 gives "… ເຫຼືອ 2".
            if (i >= 0 && p.variants[i].stock < double(line.quantity))
                out << p.name + QStringLiteral(" (") + line.variantLabel + QStringLiteral(") ເຫຼືອ ")
                                + stockText(p.variants[i].stock);
            continue;
        }
        if (p.trackStock && p.stock < double(line.quantity))
            out << p.name + QStringLiteral(" ເຫຼືອ ") + stockText(p.stock);
    }
    return out;
}

// `size` must be above zero, or the loop would not advance. 1200 ids at the default size give runs
// of 500, 500 and 200; no ids give no runs.
QList<QStringList> onlineBulkRuns(const QStringList &ids, int size)
{
    QList<QStringList> runs;
    for (qsizetype at = 0; at < ids.size(); at += size)
        runs.append(ids.mid(at, size));
    return runs;
}

std::optional<OnlinePrompt> onlinePromptOf(const QString &action)
{
    // Shared by the three actions that ask for a reason the customer will see; "ship" asks for an
    // optional parcel number instead, with a shorter limit.
    const QString reasonLabel = QStringLiteral("ເຫດຜົນ (ລູກຄ້າເຫັນ)");
    if (action == QLatin1String("reject"))
        return OnlinePrompt{QStringLiteral("ປະຕິເສດອໍເດີ"), reasonLabel, QStringLiteral("ເຊັ່ນ ສະລິບບໍ່ຖືກ / ເຄື່ອງໝົດ"), 200};
    if (action == QLatin1String("cancel"))
        return OnlinePrompt{QStringLiteral("ຍົກເລີກອໍເດີ"), reasonLabel, {}, 200};
    if (action == QLatin1String("return"))
        return OnlinePrompt{QStringLiteral("ເຄື່ອງຕີກັບ"), reasonLabel, {}, 200};
    if (action == QLatin1String("ship"))
        return OnlinePrompt{QStringLiteral("ສົ່ງເຄື່ອງແລ້ວ"), QStringLiteral("ເລກພັດສະດຸ (ຖ້າມີ)"), {}, 60};
    return std::nullopt;
}

// Everything other than "reject" and "delete" falls through to the text for moving orders back to
// the new tab, so a new action needs its own branch above that. Only "reject" carries a reason.
OnlineBulkAction onlineBulkActionOf(const QString &action)
{
    if (action == QLatin1String("reject"))
        return {QStringLiteral("ປະຕິເສດ"),
                QStringLiteral("ລູກຄ້າຈະເຫັນວ່າ \"ຮ້ານປະຕິເສດ\" ໃນໜ້າຕິດຕາມອໍເດີ"),
                QStringLiteral("ອໍເດີບໍ່ຖືກຕ້ອງ")};
    if (action == QLatin1String("delete"))
        return {QStringLiteral("ລຶບ"), QStringLiteral("ລຶບຖາວອນ ກູ້ຄືນບໍ່ໄດ້ — ໃຊ້ກັບອໍເດີປອມ/ທົດສອບເທົ່ານັ້ນ"), {}};
    return {QStringLiteral("ຍ້າຍໄປ \"ໃໝ່\""),
            QStringLiteral("ອໍເດີຈະກັບໄປຢູ່ແຖບ \"ໃໝ່\" ໃຫ້ຢືນຢັນຕາມປົກກະຕິ"), {}};
}

QString onlineBulkDoneText(const QString &action, qint64 done, qint64 failed)
{
    // Failures alone give no text, so a caller has to report a run in which nothing succeeded by
    // itself.
    if (done <= 0)
        return {};
    // arg() applies to the literal only, not to the label in front. "reject" with 3 done and 1
    // failed reads "ປະຕິເສດ 3 ອໍເດີແລ້ວ · ບໍ່ສຳເລັດ 1".
    QString text = onlineBulkActionOf(action).label + QStringLiteral(" %1 ອໍເດີແລ້ວ").arg(done);
    if (failed >= 1)
        text += QStringLiteral(" · ບໍ່ສຳເລັດ %1").arg(failed);
    return text;
}

} // namespace core
