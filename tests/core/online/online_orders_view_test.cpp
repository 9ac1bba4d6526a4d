// What the online orders desk shows: tabs and their counts, short numbers, the chips of a card
// with the buyer's record from the one index, confirmation shortages and bulk runs.

#include "core/online/online_orders_view.h"
#include "support/money_values.h"

#include "core/catalogue/product.h"
#include "core/catalogue/product_variant.h"

#include <gtest/gtest.h>

namespace {

using base::Json;

// Fields in extra are laid over the base, so a test can add what it needs or replace id and
// status. It must be an object, since update does not take other kinds.
Json viewOrder(const char *id, const char *status, Json extra = Json::object())
{
    Json o{{"id", id}, {"status", status}};
    o.update(extra);
    return o;
}

// Without a buyer argument the history is blank, so the chips are those of someone with no earlier
// orders.
QStringList viewChipTexts(const Json &order, const core::PhoneHistory &buyer = {})
{
    QStringList out;
    for (const core::OnlineChip &c : core::onlineCardChips(order, buyer, 0))
        out << c.text;
    return out;
}

TEST(OnlineOrdersView, ShortNumbers)
{
    // The short number is what follows the last dash, cut to its last six characters and put in
    // upper case: x9y8z7w6 becomes Y8Z7W6. When nothing follows the dash, or the id is empty, only
    // the # is left.
    const struct { const char *id, *want; } cases[] = {
        {"sf-x9y8z7w6", "#Y8Z7W6"}, {"abc", "#ABC"}, {"a-b-cd", "#CD"}, {"", "#"}, {"ends-", "#"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(core::shortOrderId(QString::fromUtf8(c.id)), QString::fromUtf8(c.want)) << c.id;
}

TEST(OnlineOrdersView, TabsCountEveryOrderOnceAndClosedShowsNoCount)
{
    // Ten orders, of which nine belong to a tab. The last has a status no tab knows, and its
    // posRecorded mark does not bring it in.
    const std::vector<Json> orders{
        viewOrder("n1", "new"),
        viewOrder("n2", "new", Json{{"suspect", Json::array({"", ""})}}), // only empty reasons: New
        viewOrder("s1", "new", Json{{"suspect", Json::array({"slip twice"})}}),
        viewOrder("s2", "new", Json{{"suspect", Json::array({" "})}}),     // a blank text counts
        viewOrder("p1", "confirmed"), viewOrder("p2", "packed"), viewOrder("h1", "shipped"),
        viewOrder("c1", "completed"), viewOrder("c2", "returned"),
        viewOrder("u1", "lost-in-space", Json{{"posRecorded", true}}),
    };
    // The counts are indexed as the tabs are: new, suspect, preparing, shipped, closed.
    const auto counts = core::onlineTabCounts(orders);
    EXPECT_EQ(counts[0], 2);
    EXPECT_EQ(counts[1], 2);
    // A suspect order leaves the first tab for the second, so the two together must equal the four
    // orders with status "new". A larger sum would mean one was counted twice.
    EXPECT_EQ(counts[0] + counts[1], 4); // all "new" orders
    EXPECT_EQ(counts[2], 2);
    EXPECT_EQ(counts[3], 1);
    EXPECT_EQ(counts[4], 2);
    // -1 stands for no tab; it must not be used as an index into the counts.
    EXPECT_EQ(core::onlineTabIndexOf(orders.back()), -1);
    EXPECT_EQ(core::onlineTabChipText(0, 2), QStringLiteral("ໃໝ່ (2)"));
    // The closed tab leaves its count out even though 2 is passed.
    EXPECT_EQ(core::onlineTabChipText(4, 2), QStringLiteral("ປິດແລ້ວ"));
    EXPECT_EQ(core::onlineEmptyText(0), QStringLiteral("ຍັງບໍ່ມີອໍເດີໃໝ່"));
    EXPECT_EQ(core::onlineEmptyText(3), QStringLiteral("ບໍ່ມີອໍເດີ"));
}

TEST(OnlineOrdersView, CardChipsInOrder)
{
    const Json cod{{"method", "cod"}};
    // A first-time cash-on-delivery buyer is flagged; a first-time transfer buyer is not.
    EXPECT_EQ(viewChipTexts(viewOrder("a", "new", Json{{"payment", cod}})),
              (QStringList{QStringLiteral("ເກັບປາຍທາງ"), QStringLiteral("ລູກຄ້າໃໝ່")}));
    EXPECT_EQ(viewChipTexts(viewOrder("a", "new", Json{{"payment", Json{{"method", "qr"}}}})),
              QStringList{QStringLiteral("ໂອນ QR")});
    // Two received orders are enough for the regular buyer's chip. An order without payment data
    // is shown as a QR transfer.
    core::PhoneHistory regular;
    regular.received = 2;
    EXPECT_EQ(viewChipTexts(viewOrder("a", "new"), regular), (QStringList{QStringLiteral("ໂອນ QR"), QStringLiteral("ລູກຄ້າປະຈຳ")}));
    // A duplicated slip replaces the suspicion chip.
    const Json dup = viewOrder("a", "new", Json{{"dupSlipOf", "o-1"}, {"suspect", Json::array({"slip"})}});
    EXPECT_EQ(viewChipTexts(dup), (QStringList{QStringLiteral("ໂອນ QR"), QStringLiteral("ສະລິບຊ້ຳ!")}));
    // Nearly every mark is set at once, so the comparison fixes the order of the chips. The
    // deposit changes the wording of the cash-on-delivery chip instead of adding one. The final
    // chip, for an order not yet entered as a sale, shows on this confirmed order but on none of
    // the new ones above.
    const Json all = viewOrder("a", "confirmed",
            Json{{"payment", Json{{"method", "cod"}, {"deposit", 20000}, {"unpaid", true}}},
                 {"customerEdited", true}, {"assisted", true}, {"eta", Json{{"fromMs", 0}, {"toMs", 0}}}});
    EXPECT_EQ(viewChipTexts(all), (QStringList{QStringLiteral("COD · ມັດຈຳແລ້ວ"), QStringLiteral("ລູກຄ້າໃໝ່"),
                                          QStringLiteral("✏️ ລູກຄ້າແກ້ໄຂ"), QStringLiteral("🧑💼 ຮ້ານສ້າງໃຫ້"),
                                          QStringLiteral("ລໍຖ້າໂອນ"), QStringLiteral("ກາຍກຳນົດສົ່ງ"),
                                          QStringLiteral("ຍັງບໍ່ໄດ້ລົງບິນຂາຍ")}));
    // The empty first reason is skipped, so the chip names "bot".
    const Json suspect = viewOrder("a", "new", Json{{"suspect", Json::array({"", "bot"})}});
    EXPECT_EQ(viewChipTexts(suspect).last(), QStringLiteral("ສົງໄສ: bot"));
}

// The index exists so that a list of cards need not scan all orders for each card. Its answers
// must be the same as those of phoneHistoryOf, which serves as the reference here.
TEST(OnlineOrdersView, BuyerIndexAgreesWithAScanLeavingTheCardOut)
{
    auto o = [](const char *id, const char *status, const char *phone) {
        return viewOrder(id, status, Json{{"customer", Json{{"phone", phone}}}});
    };
    // Three spellings of one number, a second buyer, and an order whose customer is plain text.
    // The second buyer's number is the blocked one.
    const std::vector<Json> orders{o("c1", "completed", "020 5555 1234"), o("c2", "completed", "+856 20 5555 1234"),
                                   o("r1", "returned", "02055551234"), o("x1", "cancelled", "02055551234"),
                                   o("n1", "new", "2055551234"), o("z1", "completed", "02099990000"),
                                   viewOrder("nocustomer", "completed", Json{{"customer", "text"}})};
    // The index is built over all orders at once, so historyOf has to take the card's own order
    // out again. For c1 that leaves one received, one returned and one cancelled; for r1 it leaves
    // two received and none returned.
    const core::BuyerIndex index(orders, {QStringLiteral("02099990000")});
    for (const Json &order : orders) {
        const Json *c = base::jFind(order, "customer");
        // A customer that is not an object gives an empty phone, which must not be matched with
        // other orders.
        const QString phone = c && c->is_object() ? QString::fromStdString(c->value("phone", "")) : QString();
        // phoneHistoryOf does not look up blocked numbers itself, so the mark is worked out here
        // from the normalised phone.
        const core::PhoneHistory want = core::phoneHistoryOf(orders, phone, QString::fromStdString(order["id"]),
                core::normPhone(phone) == QLatin1String("02099990000"));
        const core::PhoneHistory got = index.historyOf(order);
        EXPECT_EQ(got.received, want.received) << order.dump();
        EXPECT_EQ(got.returned, want.returned) << order.dump();
        EXPECT_EQ(got.cancelled, want.cancelled) << order.dump();
        EXPECT_EQ(got.blocked, want.blocked) << order.dump();
    }
}

TEST(OnlineOrdersView, ShortagesInItemOrder)
{
    core::Product shirt(QStringLiteral("p1"), QStringLiteral("Shirt"), testmoney::kip(100), QStringLiteral("c"), {});
    // This variant has a single piece in stock, which is the 1 in the expected shortage text.
    shirt.variants = {core::ProductVariant(
            QStringLiteral("M"), QStringLiteral("Red"), 1, {}, testmoney::kip(100), {})};
    core::Product cup(QStringLiteral("p2"), QStringLiteral("Cup"), testmoney::kip(100), QStringLiteral("c"), {});
    cup.trackStock = true;
    cup.stock = 2;
    core::Product loose(QStringLiteral("p3"), QStringLiteral("Loose"), testmoney::kip(100), QStringLiteral("c"), {});
    // The negative stock would be short of any quantity if it were looked at, so the item shows
    // that untracked products are skipped.
    loose.stock = -5; // not tracked
    // Makes a cart line; the variant is given by its label alone, and onlineShortages has to find
    // the stock from that.
    auto line = [](const core::Product &p, qint64 qty, const char *label = "") {
        core::CartItem item;
        item.product = p;
        item.quantity = qty;
        item.variantLabel = QString::fromUtf8(label);
        return item;
    };
    // Two shirts against one and three cups against two are short, and are listed in cart order.
    // The XL line matches no variant and is not reported, although five are asked for.
    EXPECT_EQ(core::onlineShortages({line(shirt, 2, "M  ·  Red"), line(loose, 9), line(cup, 3), line(shirt, 5, "XL")}),
              (QStringList{QStringLiteral("Shirt (M  ·  Red) ເຫຼືອ 1"), QStringLiteral("Cup ເຫຼືອ 2")}));
    // Asking for exactly what is left is not a shortage.
    EXPECT_TRUE(core::onlineShortages({line(cup, 2), line(shirt, 1, "M · Red")}).isEmpty());
}

TEST(OnlineOrdersView, BulkRunsAndTexts)
{
    // 1234 ids split into runs of at most 500 give 500, 500 and 234. Ids start at 0, so the third
    // run begins with 1000, which shows that none is lost or repeated at a boundary.
    QStringList ids;
    for (int i = 0; i < 1234; ++i)
        ids << QString::number(i);
    const QList<QStringList> runs = core::onlineBulkRuns(ids);
    ASSERT_EQ(runs.size(), 3);
    EXPECT_EQ(runs[0].size(), 500);
    EXPECT_EQ(runs[1].size(), 500);
    EXPECT_EQ(runs[2].size(), 234);
    EXPECT_EQ(runs[2].first(), QStringLiteral("1000"));
    // No ids give no runs, not one empty run that would still be sent.
    EXPECT_TRUE(core::onlineBulkRuns({}).isEmpty());
    EXPECT_EQ(core::onlineBulkDoneText(QStringLiteral("reject"), 500, 2), QStringLiteral("ປະຕິເສດ 500 ອໍເດີແລ້ວ · ບໍ່ສຳເລັດ 2"));
    // When nothing succeeded there is no success text, even with three failures.
    EXPECT_EQ(core::onlineBulkDoneText(QStringLiteral("delete"), 0, 3), QString());
    // The variant is shown only from an object with a label; the plain text "x" of the first item
    // is left out.
    EXPECT_EQ(core::onlineItemsLine(Json{{"items", Json::array({Json{{"name", "A"}, {"qty", 2}, {"variant", "x"}},
                                                                Json{{"name", "B"}, {"qty", 1}, {"variant", Json{{"label", "L"}}}}})}}),
              QStringLiteral("A ×2 · B (L) ×1"));
}

} // namespace
