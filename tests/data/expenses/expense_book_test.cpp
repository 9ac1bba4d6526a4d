/*
 * Stores expenses through an ExpenseBook on a test shop and reads them back, both as rows and as
 * the raw documents beneath. The tests cover replacing and removing an expense, reading past a
 * damaged document, and the totals that a shift close draws from the same store.
 */
#include "data/expenses/expense_book.h"

#include "core/money/shop_currency.h"
#include "data/repo_fixture.h"
#include "data/shift/shift_totals.h"
#include "support/money_values.h"

#include <nlohmann/json.hpp>

using namespace repotest;

namespace {

core::Expense bookExpense(const char *id, qint64 amount, const char *method = "cash")
{
    core::Expense e;
    e.id = id;
    e.title = QStringLiteral("ຄ່ານ້ຳມັນ");
    e.amount = testmoney::kip(amount);
    e.category = QStringLiteral("fuel");
    e.paymentMethod = method;
    e.date = core::DateTime::fromMs(1750000000000);
    return e;
}

class ExpenseBookTest : public RepoTest
{};

} // namespace

TEST_F(ExpenseBookTest, ReplacesWholeDocuments)
{
    data::ExpenseBook book(*shop, clock);
    core::Expense baht = bookExpense("1750000000000", 650000);
    baht.ccy = QStringLiteral("THB");
    baht.amountNative = core::BahtAmount::ofSatang(100000);
    const QString docId = book.add(baht);

    QList<core::ExpenseRow> rows = book.rows(testmoney::lak);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].docId, docId);
    EXPECT_EQ(rows[0].expense.amountNative, core::BahtAmount::ofSatang(100000));

    core::Expense kip = rows[0].expense;
    kip.ccy = QStringLiteral("LAK");
    kip.amountNative = core::BahtAmount();
    kip.amount = testmoney::kip(1200);
    // Going from baht back to kip must drop ccy and amountNative from the stored document. A write
    // that merged the fields would leave the old baht values beside the new kip amount.
    book.replace(docId, kip);
    const Json stored = shop->documents().doc("expenses", docId).value();
    EXPECT_FALSE(stored.contains("ccy"));
    EXPECT_FALSE(stored.contains("amountNative"));
    EXPECT_EQ(stored["amount"], 1200);

    book.remove(docId);
    EXPECT_TRUE(book.rows(testmoney::lak).isEmpty());
}

TEST_F(ExpenseBookTest, SkipsOnlyUnreadableDocuments)
{
    data::ExpenseBook book(*shop, clock);
    book.add(bookExpense("good", 100));
    // The text date cannot be read, but dateMs can stand in for it, so this row is kept. The next
    // document has month 13 and no dateMs, so it is left out without hiding the others.
    shop->documents().setDoc("expenses", "byMs",
            Json{{"title", "a"}, {"amount", 5}, {"date", "soon"}, {"dateMs", 1750000000000}});
    shop->documents().setDoc(
            "expenses", "bad", Json{{"title", "b"}, {"amount", 7}, {"date", "2025-13-01"}});
    QStringList titles;
    for (const core::ExpenseRow &r : book.rows(testmoney::lak))
        titles << r.expense.title;
    titles.sort();
    EXPECT_EQ(titles, (QStringList{"a", "ຄ່ານ້ຳມັນ"}));
}

TEST_F(ExpenseBookTest, FeedsTheShiftClose)
{
    data::ExpenseBook book(*shop, clock);
    book.add(bookExpense("cash", 300));
    book.add(bookExpense("bank", 500, "transfer"));
    // Both expenses are dated after the 1740000000000 passed here. The transfer counts towards the
    // total, 300 + 500 = 800, but not towards the cash part, which stays at 300.
    const data::ShiftTotals totals = data::shiftTotalsFromStore(
            *shop, QStringLiteral("sh1"), 1740000000000, core::ShopCurrency::kip);
    EXPECT_EQ(totals.totalExpenses, testmoney::kip(800));
    EXPECT_EQ(totals.cashExpenses, testmoney::kip(300));
}
