/*
 * Follows a hold ticket from the lookup of its kind and job through its stored map, id, status
 * link and cart lines to the settlement of its deposit. The map tests treat HoldTicket::fromMap
 * and toMap as a pair: the first pass may tidy an untidy value, a second pass must change nothing.
 * Amounts are in kip, and the tests share no state, so their order does not matter.
 */
#include "core/holds/hold_ticket.h"

#include "base/clock.h"
#include "base/random.h"
#include "core/holds/hold_items.h"
#include "core/holds/hold_kind.h"
#include "core/holds/hold_link.h"
#include "core/holds/hold_settlement.h"
#include "core/money/shop_currency.h"
#include "support/money_values.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QRegularExpression>

using namespace core;

// An empty or unknown kind gives the repair kind, and a job the kind does not have gives its first
// step, so "picked" under "repair" reads as "received".
TEST(HoldKinds, LookupFallsBackToRepair)
{
    EXPECT_EQ(holdKindOf("").title, "ໃບຮັບເຄື່ອງ");
    EXPECT_EQ(holdKindOf("bakery").id, "repair");
    EXPECT_EQ(holdKindOf("laundry").title, "ໃບຮັບຜ້າ");
    EXPECT_EQ(holdJobOf("picked", "repair").id, "received");
    EXPECT_EQ(holdJobOf("working", "tailor").text(), "🧵 ກຳລັງຕັດຫຍິບ");
    // The two steps drawn with emoji sequences.
    EXPECT_EQ(holdJobOf("working", "preorder").emoji, QString::fromUcs4(U"\U0001F469\u200D\U0001F373"));
    EXPECT_EQ(holdJobOf("working", "print").emoji, QString::fromUcs4(U"\U0001F5A8\uFE0F"));
    for (const HoldKind &k : HoldKind::all()) {
        SCOPED_TRACE(k.id.toStdString());
        // The assert ends the test on a wrong size, since the indexing below would run past a
        // shorter list.
        ASSERT_EQ(k.jobs.size(), 4);
        EXPECT_EQ(k.jobs[0].id, "received");
        EXPECT_EQ(k.jobs[3].id, "ready");
    }
}

TEST(HoldTicket, ReadsAndWritesItsMap)
{
    // Empty status and kind and the missing deposit method take their defaults, the text total is
    // parsed and the numeric name becomes text. Entries of items and history that are not maps are
    // dropped, leaving 2 of 4 and 1 of 2.
    const base::Json stored = {{"id", "HLD-1-abc"}, {"no", 7}, {"deposit", 50000},
            {"status", ""}, {"kind", ""}, {"job", "picked"}, {"total", "80000"},
            {"items", {{{"quantity", 1}}, "text line", 5, {{"quantity", 2}}}},
            {"history", {{{"job", "received"}, {"ms", 1}}, nullptr}}, {"customerName", 12}};
    const HoldTicket t = HoldTicket::fromMap(stored, ShopCurrency::kip);
    EXPECT_EQ(t.label(), "R-0007");
    EXPECT_EQ(t.status, "open");
    EXPECT_EQ(t.kind, "repair");
    EXPECT_EQ(t.depositMethod, "Cash");
    EXPECT_EQ(t.items.size(), 2);
    EXPECT_EQ(t.history.size(), 1);
    EXPECT_DOUBLE_EQ(t.total.toDouble(), 80000);
    EXPECT_EQ(t.customerName, "12");

    const base::Json out = t.toMap();
    ASSERT_EQ(out.size(), 26u);
    // The map keeps insertion order, so the order of the keys is part of the stored form.
    EXPECT_EQ(out.begin().key(), "id");
    EXPECT_EQ((--out.end()).key(), "kind");
    EXPECT_TRUE(out["deposit"].is_number_float()) << "an integer deposit reads as a real";
    EXPECT_TRUE(out["no"].is_number_integer());
    EXPECT_TRUE(out["dueMs"].is_number_integer());
    EXPECT_EQ(HoldTicket::fromMap(out, ShopCurrency::kip).toMap(), out);

    HoldTicket big;
    big.no = 12345;
    // Four digits is a minimum width: 7 is padded to R-0007, while 12345 is not cut.
    EXPECT_EQ(big.label(), "R-12345");
    EXPECT_EQ(HoldTicket::fromMap(base::Json("not a map"), ShopCurrency::kip).status, "open");
}

TEST(HoldTicket, StoredAmountsComeBackAsTheNumbersTheyWere)
{
    // Whole amounts come back exactly; a fraction of a kip kept by older tickets is read
    // rounded half away from zero and written back so, and a deposit compares exactly with the
    // one the sale re-reads.
    const struct
    {
        const char *name;
        const char *key;
        base::Json stored;
        double written;
    } cases[] = {
            {"WholeTotal", "total", 80000.0, 80000.0},
            {"IntegerDeposit", "deposit", 50000, 50000.0},
            {"NumericText", "refund", "20000", 20000.0},
            {"LegacyFraction", "total", 9005.4, 9005.0},
            {"LegacyHalf", "deposit", 2500.5, 2501.0},
            {"NotANumber", "refund", "lots", 0.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        base::Json m = HoldTicket().toMap();
        m[c.key] = c.stored;
        const base::Json once = HoldTicket::fromMap(m, ShopCurrency::kip).toMap();
        ASSERT_TRUE(once[c.key].is_number_float()) << once[c.key].dump();
        EXPECT_EQ(once[c.key].get<double>(), c.written);
        // 2500.5 is written as 2501.0, which then reads and writes unchanged, so saving a ticket
        // again does not shift its amounts.
        EXPECT_EQ(HoldTicket::fromMap(once, ShopCurrency::kip).toMap(), once);
    }
    base::Json a = HoldTicket().toMap();
    a["deposit"] = 50000.4;
    base::Json b = a;
    b["deposit"] = 50000;
    EXPECT_EQ(HoldTicket::fromMap(a, ShopCurrency::kip).deposit,
            HoldTicket::fromMap(b, ShopCurrency::kip).deposit);
}

TEST(HoldTicket, IdsAndStatusLinks)
{
    base::ManualClock clock(1767225600000);
    base::SeededRandom random(7);
    const QString id = newHoldId(clock, random);
    // The clock fixes the time part; the pattern leaves the twelve random characters open, so it
    // does not depend on the seed.
    EXPECT_TRUE(QRegularExpression("^HLD-1767225600000-[a-z0-9]{12}$").match(id).hasMatch()) << id.toStdString();

    const HoldLinkHosts hosts{"http://127.0.0.1:8090", "https://web.example"};
    // Outer spaces and both trailing slashes go before the path is added.
    EXPECT_EQ(holdStatusUrl(" https://pos.shop.la// ", "s1", id, hosts),
            "https://pos.shop.la/s/_j/s1." + id);
    // An empty base, or one equal to the local host apart from its slash, gives the web host, as a
    // loopback address cannot be opened from another device.
    EXPECT_EQ(holdStatusUrl("", "s1", "HLD-1-x", hosts), "https://web.example/s/_j/s1.HLD-1-x");
    EXPECT_EQ(holdStatusUrl("http://127.0.0.1:8090/", "s1", "HLD-1-x", hosts),
            "https://web.example/s/_j/s1.HLD-1-x");

    const auto parsed = parseHoldStatusUrl(
            "  ເບິ່ງສະຖານະ: https://web.example/s/_j/shop9.HLD-17-ab12cd ຂອບໃຈ ");
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->first, "shop9");
    EXPECT_EQ(parsed->second, "HLD-17-ab12cd");
    // Letter case counts: a capital in the shop id or a lower-case prefix is refused, and so is a
    // bare ticket label.
    EXPECT_FALSE(parseHoldStatusUrl("https://web.example/s/_j/Shop9.HLD-17-ab12cd"));
    EXPECT_FALSE(parseHoldStatusUrl("https://web.example/s/_j/shop9.hld-17-ab12cd"));
    EXPECT_FALSE(parseHoldStatusUrl("R-0007"));
}

TEST(HoldTicket, CartLinesWithoutInlineImages)
{
    // One piece costs 150000 + 5000 + 3000 = 158000, the total that must survive the way into the
    // ticket and back.
    CartItem line(Product("p1", "Cake", testmoney::kip(150000), "Food", "data:image/png;base64,AAAA"), "M", "",
            {Product("t1", "Candle", testmoney::kip(5000), "Topping", "data:image/png;base64,BBBB"),
                    Product("t2", "Card", testmoney::kip(3000), "Topping", "https://img.example/card.png")},
            1, base::Money::fromDouble(158000, ShopCurrency::kip));
    const QList<base::Json> items = holdItemsFromCart({line});
    ASSERT_EQ(items.size(), 1);
    // Inline data: images are blanked in the product and its toppings, which keeps their bytes out
    // of the stored ticket; an ordinary image address stays.
    EXPECT_EQ(items[0]["product"]["image"], "");
    EXPECT_EQ(items[0]["toppings"][0]["image"], "");
    EXPECT_EQ(items[0]["toppings"][1]["image"], "https://img.example/card.png");
    HoldTicket t;
    t.items = items;
    const QList<CartItem> back = cartFromHold(t, ShopCurrency::kip);
    ASSERT_EQ(back.size(), 1);
    EXPECT_EQ(back[0].product.name, "Cake");
    EXPECT_DOUBLE_EQ(back[0].totalPrice.toDouble(), 158000);
}

TEST(HoldSettlement, Combine)
{
    const auto parts = [](double cash, double transfer) {
        return SplitAmounts{testmoney::money(cash, "LAK"), testmoney::money(transfer, "LAK")};
    };
    struct Case
    {
        const char *name;
        const char *depositMethod;
        const char *method;
        std::optional<SplitAmounts> split;
        double received, deposit, total;
        const char *wantMethod;
        double wantReceived;
        std::optional<SplitAmounts> wantSplit;
        double wantCredit;
    };
    // A deposit paid by other means makes a split: 30000 cash on a 50000 transfer gives those two
    // parts, while the QR part comes from the total, 100000 - 20000 = 80000. With the same means
    // the method stays and the deposit is not added to the received amount. Credit owes 100000 -
    // 30000 - 10000 = 60000, and stops at 0 when 120000 was paid towards 100000. An existing split
    // takes the deposit on its own side, 10000 + 50000 = 60000 in cash.
    const Case cases[] = {
            {"TransferDepositCashPayment", "Transfer", "Cash", {}, 30000, 50000, 80000, "Split", 0,
                    parts(30000, 50000), 0},
            {"CashDepositCashPayment", "Cash", "Cash", {}, 30000, 50000, 80000, "Cash", 30000, {},
                    0},
            {"CashDepositQr", "Cash", "QR", {}, 0, 20000, 100000, "Split", 0,
                    parts(20000, 80000), 0},
            {"TransferOnTransfer", "Transfer", "Transfer", {}, 0, 20000, 100000, "Transfer", 0, {},
                    0},
            {"CreditOwesRest", "Cash", "Credit", {}, 10000, 30000, 100000, "Credit", 0, {}, 60000},
            {"CreditPaidUp", "Cash", "Credit", {}, 90000, 30000, 100000, "Credit", 0, {}, 0},
            {"SplitAddsCashDeposit", "Cash", "Split", parts(10000, 40000), 10000, 50000,
                    100000, "Split", 0, parts(60000, 40000), 0},
            {"SplitWithoutMapUsesReceived", "Transfer", "Split", {}, 7000, 3000, 10000, "Split", 0,
                    parts(7000, 3000), 0},
            {"NegativeDepositIsNone", "Transfer", "Cash", {}, 30000, -5, 30000, "Cash", 30000, {},
                    0},
            {"OtherMethodUnchanged", "Cash", "Voucher", {}, 5000, 1000, 9000, "Voucher", 0, {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const HoldSettlement s = HoldSettlement::combine(c.depositMethod, c.method, c.split,
                testmoney::money(c.received, "LAK"), testmoney::money(c.deposit, "LAK"),
                testmoney::money(c.total, "LAK"));
        EXPECT_EQ(s.method, c.wantMethod);
        // The received amount is kept where the result is Cash and is zero in the other rows,
        // Voucher included.
        EXPECT_EQ(s.received, testmoney::money(c.wantReceived, "LAK"));
        EXPECT_EQ(s.split, c.wantSplit);
        EXPECT_EQ(s.creditBalance, testmoney::money(c.wantCredit, "LAK"));
    }
}
