/*
 * Checks the size and both ends of the expense category table, and the lookup by key that falls
 * back to its last entry.
 */
#include "core/sale/expense_cat.h"

#include <gtest/gtest.h>

using namespace core;

TEST(ExpenseCat, TableKeepsItsOrderAndEndsWithOther)
{
    const auto cats = expenseCats();
    ASSERT_EQ(cats.size(), 12u);
    EXPECT_EQ(cats.front().key, u"stock");
    EXPECT_EQ(cats.back().key, u"other");
    EXPECT_EQ(cats.back().label, u"ອື່ນໆ");
}

TEST(ExpenseCat, LooksUpExactKeysOnly)
{
    const ExpenseCat &food = expenseCatOf(u"staff_food");
    EXPECT_EQ(food.label, u"ອາຫານພະນັກງານ");
    EXPECT_EQ(food.icon, u"restaurant");
    EXPECT_EQ(food.color, 0xFF7CB342u);
    EXPECT_EQ(expenseCatOf(u"fuel").label, u"ຄ່ານ້ຳມັນ");
    // Keys are neither trimmed nor case-folded, so " fuel" is as unknown as "gifts".
    for (const QString key : {QStringLiteral("Staff_food"), QStringLiteral(" fuel"), QString(),
                 QStringLiteral("gifts")})
        EXPECT_EQ(expenseCatOf(key).key, u"other") << key.toStdString();
}
