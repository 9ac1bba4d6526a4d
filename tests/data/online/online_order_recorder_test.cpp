// Storefront orders recorded as local "Online" sales in a real store: payment forms, amounts,
// variant lines found up to white space, unknown products, and each stock change made once.

#include "data/online/online_order_recorder.h"
#include "support/money_values.h"

#include "core/money/shop_currency.h"
#include "core/online/online_order.h"
#include "data/repo_fixture.h"

namespace {

using base::Json;

// Each test starts from a store holding a shirt with one variant, five in stock, and a hundred
// bottles of water. The order built below takes two shirts and one bottle, so one recording leaves
// 3 and 99, and one reversal brings back 5 and 100.
class OnlineRecorderTest : public repotest::RepoTest
{
protected:
    const QString lak = core::ShopCurrency::kip;

    void SetUp() override
    {
        RepoTest::SetUp();
        core::Product shirt(QStringLiteral("sh"), QStringLiteral("Shirt"), testmoney::kip(90000), QStringLiteral("Wear"), QString());
        // The shirt's stock sits in its variant, so shirtStock reads it from there and the
        // product's own stock field is left alone.
        shirt.variants = {
                core::ProductVariant(QStringLiteral("M"), QStringLiteral("Red"), 5, {}, {}, {})};
        shop->catalogue().saveProduct(shirt);
        core::Product water(QStringLiteral("w"), QStringLiteral("Water"), testmoney::kip(5000), QStringLiteral("Drink"), QString());
        water.trackStock = true;
        water.stock = 100;
        shop->catalogue().saveProduct(water);
    }

    // The lines carry the awkward cases: a variant label with stray spaces, a water line with
    // neither name nor quantity that counts as one piece, and a bare string that is no line at
    // all. The default total of 150000 deliberately differs from the line sum, 2 x 70000 + 5000 =
    // 145000, which shows that the recorded amounts follow the order's total.
    static Json onlineOrder(const char *id, Json payment, double total = 150000)
    {
        return Json{{"id", id},
                    {"status", "confirmed"},
                    {"total", total},
                    {"customer", Json{{"name", "Keo"}, {"phone", "020 5555 1234"}, {"address", " Ban Phonxay "},
                                      {"district", ""}, {"province", "Vientiane"}}},
                    {"payment", std::move(payment)},
                    {"items", Json::array({Json{{"productId", "sh"}, {"name", "Shirt"}, {"qty", 2}, {"price", 70000},
                                                {"variant", Json{{"label", "  M  ·   Red "}}}},
                                           Json{{"productId", "w"}, {"price", 5000}}, "junk"})}};
    }

    // Looks the shirt up again on each call, so the count reflects the latest recording or
    // reversal. The shirt must be in the catalogue, because the result is dereferenced directly.
    qint64 shirtStock()
    {
        return shop->catalogue().productById(QStringLiteral("sh"), testmoney::lak)->variants[0].stock;
    }
    qint64 waterStock() { return shop->catalogue().productById(QStringLiteral("w"), testmoney::lak)->stock; }
};

TEST_F(OnlineRecorderTest, RecordsPaymentFormsAndAmounts)
{
    data::OnlineOrderRecorder rec(*shop, clock);
    // The deposit matters only for cash on delivery: with 20000 paid ahead the sale becomes
    // "Split", without it "COD". A QR order stays "QR" even when it carries a deposit.
    const struct { const char *id; Json payment; const char *method; } cases[] = {
        {"o-split", Json{{"method", "cod"}, {"deposit", 20000}}, "Split"},
        {"o-cod", Json{{"method", "cod"}}, "COD"},
        {"o-qr", Json{{"method", "qr"}, {"deposit", 20000}}, "QR"},
    };
    for (const auto &c : cases) {
        // Asserted rather than expected, because the next line dereferences the stored order and
        // needs it to exist.
        ASSERT_TRUE(rec.record(onlineOrder(c.id, c.payment), QStringLiteral("Noy"), lak));
        const Json sale = *shop->orders().orderDoc(QString::fromUtf8(c.id));
        EXPECT_EQ(sale["paymentMethod"], c.method) << c.id;
        EXPECT_EQ(sale["orderType"], "Online");
        // The stored address " Ban Phonxay " loses its outer blanks, and the empty district is
        // left out instead of leaving a double comma.
        EXPECT_EQ(sale["deliveryAddress"], "Ban Phonxay, Vientiane");
        EXPECT_EQ(sale["cashierName"], "Noy");
    }
    const Json split = *shop->orders().orderDoc(QStringLiteral("o-split"));
    // The deposit counts as already transferred and the rest is due in cash: 150000 - 20000 =
    // 130000.
    EXPECT_EQ(split["splitPayments"], (Json{{"Transfer", 20000.0}, {"Cash", 130000.0}}));
    EXPECT_EQ(split["codDeposit"], 20000.0);
    EXPECT_FALSE(shop->orders().orderDoc(QStringLiteral("o-cod"))->contains("codDeposit"));

    Json discounted = onlineOrder("o-disc", Json{{"method", "qr"}}, 95000);
    // The storefront's total is what remains after the discount, so the gross amount is rebuilt
    // from it: 95000 + 5000 = 100000.
    discounted["discount"] = 5000;
    rec.record(discounted, QStringLiteral("Noy"), lak);
    const Json d = *shop->orders().orderDoc(QStringLiteral("o-disc"));
    EXPECT_EQ(d["totalAmount"], 100000.0);
    EXPECT_EQ(d["discount"], 5000.0);
    EXPECT_EQ(d["finalAmount"], 95000.0);

    // An order without an id throws, which keeps it apart from the false returned for an order
    // that is already recorded.
    EXPECT_THROW(
            rec.record(Json{{"total", 1}}, QStringLiteral("Noy"), lak), data::OnlineOrderError);
}

TEST_F(OnlineRecorderTest, TakesStockOnceAndGivesItBackOnce)
{
    data::OnlineOrderRecorder rec(*shop, clock);
    const Json order = onlineOrder("o-1", Json{{"method", "qr"}});
    const QList<core::CartItem> lines = rec.cartOf(order, lak);
    // Three items went in and the bare string was dropped. The size is asserted because the next
    // line indexes into the list.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].variantLabel, QStringLiteral("M · Red")); // the variant's own label

    EXPECT_TRUE(rec.record(order, QStringLiteral("Noy"), lak));
    // The order id makes recording repeatable: the second call finds the sale, returns false and
    // takes no more stock, so the counts below are 5 - 2 and 100 - 1.
    EXPECT_FALSE(rec.record(order, QStringLiteral("Noy"), lak));
    EXPECT_EQ(shirtStock(), 3);
    EXPECT_EQ(waterStock(), 99);

    // No reason is given here, so the sale gets the default text checked below. The second
    // reversal returns false and its "again" does not replace that text.
    EXPECT_TRUE(rec.reverse(order, QStringLiteral("Noy"), {}, lak));
    EXPECT_FALSE(rec.reverse(order, QStringLiteral("Noy"), QStringLiteral("again"), lak));
    EXPECT_EQ(shirtStock(), 5);
    EXPECT_EQ(waterStock(), 100);
    const Json sale = *shop->orders().orderDoc(QStringLiteral("o-1"));
    EXPECT_EQ(sale["status"], "voided");
    EXPECT_EQ(sale["voidReason"], "ອໍເດີອອນລາຍຖືກຍົກເລີກ");

    // With no recorded sale under this id there is nothing to void, and the answer is false rather
    // than an exception.
    EXPECT_FALSE(rec.reverse(onlineOrder("never", Json::object()), QStringLiteral("Noy"), {}, lak));
}

TEST_F(OnlineRecorderTest, UnknownProductsMoveNoStock)
{
    data::OnlineOrderRecorder rec(*shop, clock);
    Json order = onlineOrder("o-x", Json{{"method", "qr"}});
    order["items"] = Json::array({Json{{"productId", "gone"}, {"name", "Hat"}, {"qty", 3}, {"price", 4000},
                                       {"variant", Json{{"label", "L"}}}}});
    // Recording goes through although the catalogue lacks the product. The line then carries a
    // product made from the order itself, with its price of 4000, and totals 3 x 4000 = 12000.
    ASSERT_TRUE(rec.record(order, QStringLiteral("Noy"), lak));
    const Json item = (*shop->orders().orderDoc(QStringLiteral("o-x")))["items"][0];
    EXPECT_EQ(item["product"]["category"], "Online");
    EXPECT_EQ(item["product"]["priceM"], 4000.0);
    EXPECT_EQ(item["totalPrice"], 12000.0);
    // That made-up product lives only inside the sale and must not turn up in the catalogue.
    EXPECT_FALSE(shop->catalogue().productById(QStringLiteral("gone"), testmoney::lak));
}

TEST_F(OnlineRecorderTest, AFailurePartWayKeepsNothing)
{
    data::OnlineOrderRecorder rec(*shop, clock);
    const Json order = onlineOrder("o-f", Json{{"method", "qr"}});
    // Only an update of the shirt's row is refused, so the failure strikes in the middle of the
    // booking. The sale and the stock changes have to be undone together.
    exec("CREATE TRIGGER fail BEFORE UPDATE ON products WHEN NEW.id = 'sh'"
         " BEGIN SELECT RAISE(ABORT, 'disk said no'); END");
    EXPECT_ANY_THROW(rec.record(order, QStringLiteral("Noy"), lak));
    EXPECT_FALSE(shop->orders().orderExists(QStringLiteral("o-f")));
    EXPECT_EQ(shirtStock(), 5);
    // The same order is tried again once updates work. Had the failed attempt left its sale
    // behind, this recording would return false and the stock would never be taken.
    exec("DROP TRIGGER fail");
    // The repair records it all.
    EXPECT_TRUE(rec.record(order, QStringLiteral("Noy"), lak));
    EXPECT_EQ(shirtStock(), 3);
    EXPECT_EQ(waterStock(), 99);
}

TEST(OnlineOrderRules, WarnsWhileFlagsAndStatusDiffer)
{
    // An empty want means no warning. Confirmed and completed orders need a sale, and a cancelled
    // one that was recorded needs its reversal, but a rejected one with the same flags does not
    // warn.
    const struct { const char *status; bool recorded, reversed; const char *want; } cases[] = {
        {"confirmed", false, false, "ຍັງບໍ່ໄດ້ລົງບິນຂາຍ"},
        {"completed", false, false, "ຍັງບໍ່ໄດ້ລົງບິນຂາຍ"},
        {"shipped", true, false, ""},
        {"cancelled", true, false, "ຍັງບໍ່ໄດ້ຄືນສະຕັອກ"},
        {"returned", true, true, ""},
        {"rejected", true, false, ""},
        {"new", false, false, ""},
    };
    for (const auto &c : cases) {
        const Json o{{"status", c.status}, {"posRecorded", c.recorded}, {"posReversed", c.reversed}};
        // A missing problem becomes an empty QString, which compares equal to the table's "", so
        // one comparison serves both outcomes.
        EXPECT_EQ(core::posProblem(o).value_or(QString()), QString::fromUtf8(c.want)) << c.status;
    }
}

} // namespace
