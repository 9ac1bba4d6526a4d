/*
 * Builds pending orders from stored JSON documents and checks the badge, text and money the
 * cashier's list shows for them, then the list as a whole. A document passes through fromDoc into
 * a PendingOrder, and lists of those go to sortPending and summarisePending. Amounts are turned
 * into whole money while reading, so the order texts and the summary total start from the same
 * rounded figure. The last test stands apart and checks how a finished sale closes its sheet.
 */
#include "core/checkout/pending_payments.h"
#include "core/checkout/sale_closing.h"

#include "core/money/shop_currency.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// With no date the dateMs key is left out altogether, which is how a test gets an undated order.
// The amount is a double so that fractions reach the rounding in fromDoc.
core::PendingOrder pendingOrder(const char *id, std::optional<qint64> dateMs, double amount = 1000)
{
    base::Json doc = {{"status", "awaiting"}, {"finalAmount", amount}};
    if (dateMs)
        doc["dateMs"] = *dateMs;
    return core::PendingOrder::fromDoc(QString::fromLatin1(id), doc, core::ShopCurrency::kip);
}

} // namespace

TEST(PendingPayments, ReadsTheDocumentAndItsMissingFields)
{
    const base::Json doc = {{"queueNumber", 12}, {"orderType", "Take-away"},
            {"dateMs", 1734250000000}, {"finalAmount", 42000},
            {"items", {{{"product", {{"name", "Coffee"}}}, {"quantity", 2}},
                              {{"quantity", 1}}, "not a line"}}};
    const core::PendingOrder full =
            core::PendingOrder::fromDoc(u"INV-1"_s, doc, core::ShopCurrency::kip);
    EXPECT_EQ(full.badge(), u"Q12"_s);
    // The string item is skipped, while the item without a product keeps its place with an empty
    // name. Joining "Coffee x2" and " x1" with a comma and a space gives the double space.
    EXPECT_EQ(full.linesText, u"Coffee x2,  x1"_s);
    EXPECT_EQ(full.shortText(core::ShopCurrency::kip), u"Q12 · 42,000 ກີບ"_s);
    EXPECT_TRUE(full.metaLine().startsWith(u"Take-away  ·  "_s));

    const core::PendingOrder bare = core::PendingOrder::fromDoc(u"INV-2"_s,
            base::Json{{"dateMs", "yesterday"}, {"finalAmount", "a lot"}}, core::ShopCurrency::kip);
    EXPECT_TRUE(bare.badge().isEmpty());
    EXPECT_EQ(bare.metaLine(), QString()) << "no type and an unreadable date leave the line empty";
    EXPECT_TRUE(bare.finalAmount.isZero());
    EXPECT_TRUE(bare.cancelText(core::ShopCurrency::kip).startsWith(u"0 ກີບ\n"_s))
            << "without a queue number the amount leads";
    EXPECT_FALSE(bare.cancelText(core::ShopCurrency::kip).contains(u"ປັບເອງ"_s))
            << "the stock comes back by itself";
}

TEST(PendingPayments, NewestFirstAndUndatedLast)
{
    // The undated order is passed in first, so it has to be moved to the end and cannot pass by
    // staying where it was.
    const QList<core::PendingOrder> sorted = core::sortPending(
            {pendingOrder("undated", std::nullopt), pendingOrder("old", 100), pendingOrder("new", 300), pendingOrder("mid", 200)});
    QStringList ids;
    for (const core::PendingOrder &o : sorted)
        ids << o.id;
    EXPECT_EQ(ids, (QStringList{u"new"_s, u"mid"_s, u"old"_s, u"undated"_s}));
}

TEST(PendingPayments, SummaryWarnsOnlyWhenTheQueryCameBackFull)
{
    // 199 and 200 lie on either side of the limit. A list of exactly 200 counts as cut off, since
    // the length alone cannot tell whether more orders exist.
    for (const int n : {199, 200}) {
        SCOPED_TRACE(n);
        QList<core::PendingOrder> orders;
        for (int i = 0; i < n; ++i)
            orders << pendingOrder("o", i, 1500);
        const core::PendingSummary s = core::summarisePending(orders);
        EXPECT_EQ(s.count, n);
        EXPECT_EQ(s.total.units(), 1500 * n);
        EXPECT_EQ(s.capped, n == 200);
        EXPECT_EQ(s.countText(), u"ລໍຖ້າຊຳລະ %1 ບິນ"_s.arg(n));
    }
}

TEST(PendingPayments, StoredFractionsAreSummedAsTheCardsShowThem)
{
    // Each card shows its amount rounded once; the summary adds what the cards show.
    const QList<core::PendingOrder> orders = {
            pendingOrder("a", 1, 100.5), pendingOrder("b", 2, 100.5), pendingOrder("c", 3, 0.4)};
    EXPECT_EQ(orders[0].shortText(core::ShopCurrency::kip), u"101 ກີບ"_s);
    EXPECT_EQ(orders[2].shortText(core::ShopCurrency::kip), u"0 ກີບ"_s);
    // 100.5 reads as 101 twice and 0.4 as 0, which gives 202. Adding the raw figures first would
    // make 201.4 and show 201, a total that disagrees with the cards.
    EXPECT_EQ(core::summarisePending(orders).totalText(core::ShopCurrency::kip), u"202 ກີບ"_s);

    const core::PendingOrder huge = core::PendingOrder::fromDoc(
            u"INV-3"_s, base::Json{{"finalAmount", 1e300}}, core::ShopCurrency::baht);
    EXPECT_TRUE(huge.finalAmount.isZero()) << "past what money holds, read as none";
}

TEST(SaleClosing, WidthAndAutomaticPrintingDecideTheEnd)
{
    // The sheet is popped exactly when the layout is narrow. Success is left out in one case, when
    // the layout is narrow and printing is automatic.
    struct Case
    {
        bool autoPrint, narrow, pop, success;
    } cases[] = {
        {true, false, false, true},
        {true, true, true, false},
        {false, true, true, true},
        {false, false, false, true},
    };
    for (const Case &c : cases) {
        const core::SaleClosing closing = core::SaleClosing::of(c.autoPrint, c.narrow);
        EXPECT_EQ(closing.popSheet, c.pop) << c.autoPrint << c.narrow;
        EXPECT_EQ(closing.showSuccess, c.success) << c.autoPrint << c.narrow;
    }
}
