/*
 * Pins down when cart lines count as the same item and how their quantities and totals combine.
 * cartLineSig gives a line its identity, and mergeCartLines adds up the lines that share one.
 * sentQtyOf turns lines into quantities per signature, and unsentLines subtracts such a map to
 * find what remains. cleanNote matters to all of this, because notes are compared in their cleaned
 * form.
 */
#include "core/sale/line_merge.h"
#include "support/money_values.h"

#include <gtest/gtest.h>

using namespace core;

namespace {

Product mergeProduct(const char *id)
{
    return Product(id, id, testmoney::kip(150), "Drink", "");
}

// The total covers the whole line, not one unit, so the unit price that decides merging is total
// divided by qty.
CartItem line(qint64 qty, double total, const char *note = "")
{
    CartItem item(mergeProduct("tea"), "M", "", {}, qty,
            base::Money::fromDouble(total, QStringLiteral("LAK")));
    item.note = note;
    return item;
}

} // namespace

TEST(LineMerge, CleanNote)
{
    // A note made only of spaces and separator marks counts as no note. Once there is real text,
    // only the outer spaces go, and the trailing dash below stays.
    EXPECT_EQ(cleanNote(" - "), QString());
    EXPECT_EQ(cleanNote("—·/\\|_.,–"), QString());
    EXPECT_EQ(cleanNote(""), QString());
    EXPECT_EQ(cleanNote("  ບໍ່ເຜັດ - "), QStringLiteral("ບໍ່ເຜັດ -"));
}

TEST(LineMerge, SignatureDecidesWhatMerges)
{
    struct Case
    {
        const char *name;
        CartItem a, b;
        bool merges;
    };
    // Both lines hold the same two toppings in opposite order.
    CartItem toppedAB = line(1, 150);
    toppedAB.toppings = {mergeProduct("b"), mergeProduct("a")};
    CartItem toppedBA = line(1, 150);
    toppedBA.toppings = {mergeProduct("a"), mergeProduct("b")};
    CartItem catX = line(1, 150), catY = line(1, 150);
    catX.addOnCat = "Drink";
    catY.addOnCat = "Food";
    CartItem toX = line(1, 150), toY = line(1, 150);
    toX.addOnTo = "Latte";
    toY.addOnTo = "Mocha";
    // Both lines carry the same serial on purpose: even equal serials must not be joined into a
    // quantity of two.
    CartItem phone1 = line(1, 150), phone2 = line(1, 150);
    phone1.imei = "111";
    phone2.imei = "111";
    const Case cases[] = {
            {"DashNoteIsNoNote", line(1, 150), line(1, 150, " - "), true},
            {"DifferentNotes", line(1, 150, "ຫວານໜ້ອຍ"), line(1, 150, "ບໍ່ຫວານ"), false},
            {"PriceRoundsToSameKip", line(1, 150), line(3, 451), true}, // 150.33 a unit
            {"HalfRoundsAway", line(1, 150), line(2, 301), false}, // 150.5 a unit gives 151
            {"ToppingOrder", toppedAB, toppedBA, true},
            {"AddOnCategoryIgnored", catX, catY, true},
            {"AddOnTargetCounts", toX, toY, false},
            {"SerialUnitsNeverMerge", phone1, phone2, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto merged = mergeCartLines({c.a, c.b});
        ASSERT_EQ(merged.size(), c.merges ? 1 : 2);
        if (c.merges) {
            // The stored totals are added, not rebuilt from a rounded unit price. For 150 and 451
            // the merged total is 601, while 4 units at 150 would give 600.
            EXPECT_EQ(merged[0].quantity, c.a.quantity + c.b.quantity);
            EXPECT_DOUBLE_EQ(merged[0].totalPrice.toDouble(), (c.a.totalPrice + c.b.totalPrice).toDouble());
        }
    }
}

TEST(LineMerge, KeepsFirstAppearanceOrderAndFirstLinesFields)
{
    // The notes " ok " and "ok" clean to the same text, so these lines merge across the coffee
    // between them. The result keeps the first line's place and its empty addOnCat, and "Later" is
    // dropped.
    CartItem first = line(1, 150, " ok ");
    CartItem other(mergeProduct("coffee"), "L", "", {}, 1,
            base::Money::fromDouble(200, QStringLiteral("LAK")));
    CartItem second = line(3, 450, "ok");
    second.addOnCat = "Later";
    const auto merged = mergeCartLines({first, other, second});
    ASSERT_EQ(merged.size(), 2);
    EXPECT_EQ(merged[0].product.id, QStringLiteral("tea"));
    EXPECT_EQ(merged[0].note, QStringLiteral("ok"));
    EXPECT_EQ(merged[0].quantity, 4);
    EXPECT_EQ(merged[0].addOnCat, QString());
    EXPECT_EQ(merged[1].product.id, QStringLiteral("coffee"));
}

TEST(LineMerge, UnsentLinesUseSentQuantitiesEarliestFirst)
{
    const CartItem three = line(3, 450);
    // Two of the three units are already sent, so one remains with its share of the total: 450 / 3
    // = 150.
    const QHash<QString, qint64> sentTwo = {{cartLineSig(three), 2}};
    const auto unsent = unsentLines({three}, sentTwo);
    ASSERT_EQ(unsent.size(), 1);
    EXPECT_EQ(unsent[0].quantity, 1);
    EXPECT_DOUBLE_EQ(unsent[0].totalPrice.toDouble(), 150.0);
    EXPECT_TRUE(unsentLines({three}, sentQtyOf({three})).isEmpty());

    // The sent quantity is used up from the front: the first line takes one, the second line takes
    // the other, and one of its two units is left.
    const auto split = unsentLines({line(1, 150), line(2, 300)}, sentTwo);
    ASSERT_EQ(split.size(), 1);
    EXPECT_EQ(split[0].quantity, 1);
    EXPECT_DOUBLE_EQ(split[0].totalPrice.toDouble(), 150.0);

    // The line at 200 has a different unit price and so a different signature, which leaves 1 + 2
    // = 3. Without any sent quantities, a line comes back whole.
    EXPECT_EQ(sentQtyOf({line(1, 150), line(2, 300), line(1, 200)}).value(cartLineSig(three)), 3);
    EXPECT_EQ(unsentLines({line(2, 300)}, {}).at(0).quantity, 2);
}
