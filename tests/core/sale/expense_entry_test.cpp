#include "core/sale/expense_entry.h"

#include "base/prefs.h"
#include "core/money/shop_currency.h"

#include <gtest/gtest.h>

using namespace core;

namespace {

ExpenseEntry newEntry(const char *amount)
{
    ExpenseEntry in;
    in.actingName = QStringLiteral("Noy");
    in.screenBranch = QStringLiteral("B");
    in.amountText = amount;
    in.date = DateTime::fromQDateTime(QDateTime(QDate(2025, 6, 18), QTime(14, 35, 20)));
    return in;
}

Expense built(const ExpenseEntry &in)
{
    auto out = buildExpense(in, 1750000000000);
    if (auto *refused = std::get_if<ExpenseRefusal>(&out)) {
        ADD_FAILURE() << refused->message.toStdString();
        return {};
    }
    return std::get<Expense>(out);
}

QString refusal(const ExpenseEntry &in)
{
    auto out = buildExpense(in, 1750000000000);
    const auto *refused = std::get_if<ExpenseRefusal>(&out);
    return refused ? refused->message : QString();
}

} // namespace

TEST(ExpenseEntry, NewExpenseInKipAndBaht)
{
    ExpenseEntry in = newEntry("12,500");
    in.category = QStringLiteral("fuel");
    in.title = QStringLiteral("   ");
    Expense e = built(in);
    EXPECT_EQ(e.id, "1750000000000");
    EXPECT_EQ(e.title, "ຄ່ານ້ຳມັນ");
    EXPECT_EQ(e.amount, 12500);
    EXPECT_EQ(e.branchId, QStringLiteral("B"));
    EXPECT_EQ(e.recordedBy, "Noy");
    EXPECT_FALSE(e.toJson().contains("ccy"));

    in.amountText = QStringLiteral("1,000");
    in.currency = QStringLiteral("THB");
    in.bahtRate = 650;
    e = built(in);
    EXPECT_EQ(e.amount, 650000);
    EXPECT_EQ(e.ccy, "THB");
    EXPECT_EQ(e.amountNative, 1000);
    EXPECT_EQ(expenseAmountText(e), "1,000");

    for (const char *bad : {"", "0", "abc", "-5"})
        EXPECT_EQ(refusal(newEntry(bad)), "ໃສ່ຈຳນວນເງິນກ່ອນ") << bad;
}

TEST(ExpenseEntry, UntouchedEditKeepsStoredFigures)
{
    Expense stored;
    stored.id = QStringLiteral("42");
    stored.amount = 12500.75;
    stored.branchId = QStringLiteral("A");
    stored.recordedBy = QStringLiteral("Keo");
    ExpenseEntry in = newEntry("");
    in.edited = stored;
    in.amountText = expenseAmountText(stored);
    EXPECT_EQ(in.amountText, "12,500.75");
    Expense e = built(in);
    EXPECT_EQ(e.amount, 12500.75);
    EXPECT_EQ(e.id, "42");
    EXPECT_EQ(e.branchId, QStringLiteral("A")); // not the screen's branch
    EXPECT_EQ(e.recordedBy, "Keo");

    stored.recordedBy.clear();
    stored.branchId.reset();
    in.edited = stored;
    e = built(in);
    EXPECT_EQ(e.recordedBy, "Noy");
    EXPECT_FALSE(e.branchId.has_value());
}

TEST(ExpenseEntry, BahtEditWithoutRate)
{
    Expense stored;
    stored.id = QStringLiteral("7");
    stored.amount = 650000;
    stored.ccy = QStringLiteral("THB");
    stored.amountNative = 1000;
    ExpenseEntry in = newEntry("1,000");
    in.edited = stored;
    in.currency = QStringLiteral("THB");
    Expense e = built(in); // unchanged: the stored values stay
    EXPECT_EQ(e.amount, 650000);
    EXPECT_EQ(e.amountNative, 1000);
    EXPECT_EQ(e.ccy, "THB");

    in.amountText = QStringLiteral("1,200");
    EXPECT_EQ(refusal(in), "ຍັງບໍ່ມີອັດຕາເງິນບາດ — ຕັ້ງອັດຕາກ່ອນ");

    in.currency = QStringLiteral("LAK"); // now a kip figure
    e = built(in);
    EXPECT_EQ(e.amount, 1200);
    const base::Json doc = e.toJson();
    EXPECT_FALSE(doc.contains("ccy"));
    EXPECT_FALSE(doc.contains("amountNative"));
}

TEST(ExpenseEntry, RateOnlyForKipShopsWithSeveralCurrencies)
{
    base::MemoryPrefs prefs;
    prefs.setDouble("rate_thb", 650);
    EXPECT_EQ(expenseBahtRate(prefs, ShopCurrency::kip), 0); // multi_currency absent
    prefs.setBool("multi_currency", true);
    EXPECT_EQ(expenseBahtRate(prefs, ShopCurrency::kip), 650);
    EXPECT_EQ(expenseBahtRate(prefs, ShopCurrency::baht), 0);
}

TEST(ExpenseEntry, PickedDayKeepsHourAndMinute)
{
    const DateTime at = DateTime::fromQDateTime(QDateTime(QDate(2025, 6, 18), QTime(14, 35, 20, 500)));
    const QDateTime moved = expenseDateOnDay(at, QDate(2025, 6, 2)).toQDateTime().toLocalTime();
    EXPECT_EQ(moved, QDateTime(QDate(2025, 6, 2), QTime(14, 35)));
}
