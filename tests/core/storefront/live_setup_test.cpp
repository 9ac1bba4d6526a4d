/*
 * Checks how products become rows of a live-selling draft, and how that draft is checked and
 * turned into inputs. Products are first filtered and searched, then added by variant index, which
 * fills each row's quantity and price as editable text. The draft then reports blocking problems
 * apart from stock warnings before its texts are read as numbers. Both tests build on one shirt
 * whose variants have positive, zero and negative stock.
 */
#include "core/storefront/live_setup.h"
#include "support/money_values.h"

#include "core/money/shop_currency.h"

#include <gtest/gtest.h>

namespace {

// Each call builds a new shirt, so adding it twice also shows that the draft recognises a variant
// without sharing an object.
core::Product liveShirt()
{
    core::Product p(QStringLiteral("p1"), QStringLiteral("ເສື້ອ"), testmoney::kip(50000), QStringLiteral("Other"), QString());
    // S has its own price, while M and L store 0 and so fall back to the product's 50,000. Their
    // indexes are 0, 1 and 2, which the tests use to pick them.
    for (const auto &[size, stock, price] : {std::tuple{"S", 3.0, 45000.5}, std::tuple{"M", 0.0, 0.0}, std::tuple{"L", -1.0, 0.0}}) {
        core::ProductVariant v;
        v.size = QString::fromLatin1(size);
        v.color = QStringLiteral("ແດງ");
        v.stock = stock;
        v.price = testmoney::money(price, "LAK"); // a stored 45000.5 reads as 45,001
        p.variants << v;
    }
    return p;
}

} // namespace

TEST(LiveSetup, PickerSearchPreselectAndRows)
{
    core::Product cup(QStringLiteral("p2"), QStringLiteral("Cup KEO"), testmoney::kip(1000), QStringLiteral("Other"), QString());
    cup.barcode = QStringLiteral("885");
    core::Product topping(QStringLiteral("t"), QStringLiteral("x"), testmoney::kip(1), QStringLiteral("Topping"), QString());
    // The product in the "Topping" category is not offered, which leaves two of three.
    const QList<core::Product> offered = core::liveProducts({liveShirt(), cup, topping});
    EXPECT_EQ(offered.size(), 2);
    // The search text is trimmed and case is ignored, so " keo " finds "Cup KEO".
    EXPECT_EQ(core::livePickerMatches(offered, QStringLiteral(" keo ")).size(), 1);
    EXPECT_EQ(core::livePickerMatches(offered, QStringLiteral("885")).size(), 1);
    EXPECT_EQ(core::livePickerMatches(offered, QStringLiteral("88")).size(), 0) << "barcodes match whole";
    // Only S starts ticked: M has 0 in stock and L has -1.
    EXPECT_EQ(core::livePreselected(liveShirt()), QList<int>{0});
    // The negative stock of L is not added in: the remainder is 3, where a plain sum of 3, 0 and
    // -1 would say 2.
    EXPECT_EQ(core::livePickerSubtitle(liveShirt(), core::ShopCurrency::kip),
            QStringLiteral("3 ແບບ · ເຫຼືອ 3"));
    EXPECT_EQ(core::livePickerSubtitle(cup, core::ShopCurrency::kip), QStringLiteral("1,000 ₭"));

    core::LiveSetupDraft d;
    // The first call makes rows for S and M, the second repeats S and adds nothing, and the cup,
    // with an empty index list, still gets one row.
    d.add(liveShirt(), {0, 1});
    d.add(liveShirt(), {0});
    d.add(cup, {});
    ASSERT_EQ(d.rows.size(), 3) << "one variant twice is one row";
    EXPECT_EQ(d.rows[0].qty, QStringLiteral("3"));
    EXPECT_EQ(d.rows[0].price, QStringLiteral("45001")) << "halves away";
    EXPECT_EQ(d.rows[1].qty, QStringLiteral("1")) << "stock 0 still starts at 1";
    EXPECT_EQ(d.rows[1].price, QStringLiteral("50000")) << "a variant price of 0 takes the product's";
    EXPECT_EQ(d.rows[2].qty, QStringLiteral("1"));
    EXPECT_FALSE(d.rows[2].counted()) << "an untracked product is never checked";
    // The typed 9 must not outlive its row. After removal the same variant goes to the end and
    // takes its quantity from stock again.
    d.rows[0].qty = QStringLiteral("9");
    d.remove(0);
    d.add(liveShirt(), {0});
    EXPECT_EQ(d.rows.last().qty, QStringLiteral("3")) << "a row added again is fresh";
}

TEST(LiveSetup, SaveChecksAndNumbers)
{
    core::LiveSetupDraft empty;
    EXPECT_EQ(empty.problem(), QStringLiteral("ເລືອກສິນຄ້າຢ່າງໜ້ອຍ 1 ລາຍການ"));
    core::LiveSetupDraft d;
    d.add(liveShirt(), {0});
    // A zero, an empty text and a sign without digits all count as less than 1.
    for (const char *typed : {"0", "", "-"}) {
        SCOPED_TRACE(typed);
        d.rows[0].qty = QString::fromLatin1(typed);
        EXPECT_EQ(d.problem(), QStringLiteral("ຈຳນວນຂອງ ເສື້ອ ຕ້ອງ 1 ຂຶ້ນໄປ"));
    }
    // Group commas are accepted in both fields, so "1,200" is checked and saved as 1200.
    d.rows[0].qty = QStringLiteral("1,200");
    d.rows[0].price = QStringLiteral("1,500");
    d.rows[0].code = QStringLiteral("A7");
    // Selling more than the stock is no blocking problem; it comes back separately from
    // overStock() as a question for the seller.
    EXPECT_FALSE(d.problem());
    const auto over = d.overStock();
    ASSERT_EQ(over.size(), 1);
    EXPECT_EQ(over[0].second, QStringLiteral("ເສື້ອ S · ແດງ ມີ 3 ແຕ່ຈະຂາຍ 1200 — ຂາຍເກີນສະຕັອກບໍ?"));
    // The input carries the variant's index in the product, here 0 for S, not the row's position.
    const auto inputs = d.inputs();
    ASSERT_EQ(inputs.size(), 1);
    EXPECT_EQ(inputs[0].qty, 1200);
    EXPECT_EQ(inputs[0].price, 1500);
    EXPECT_EQ(inputs[0].variant, 0);
    EXPECT_EQ(inputs[0].code, QStringLiteral("A7"));
}
