/*
 * Feeds filled-in expense forms to buildExpense, which returns either the expense to store or a
 * refusal with a message for the user. The helpers built and refusal each unpack one of the two
 * outcomes. For an edit, expenseAmountText fills the amount field from the stored expense, and a
 * field left as it was keeps the stored figures instead of computing them again. Stored documents
 * are also read, written and read once more to show that figures settle after the first rounding.
 */
#include "core/sale/expense_entry.h"

#include "base/clock.h"
#include "base/prefs.h"
#include "core/money/shop_currency.h"
#include "support/money_values.h"

#include <gtest/gtest.h>

using namespace core;
using testmoney::kip;

namespace {

// A form for a new expense: nothing is being edited, and category, currency and rate keep their
// defaults until a test sets them.
ExpenseEntry newEntry(const char *amount)
{
    ExpenseEntry in;
    in.actingName = QStringLiteral("Noy");
    in.screenBranch = QStringLiteral("B");
    in.amountText = amount;
    in.date = DateTime::fromQDateTime(QDateTime(QDate(2025, 6, 18), QTime(14, 35, 20)));
    return in;
}

// A refusal is reported as a failure with its message, and an empty expense is returned so that
// the test runs on.
Expense built(const ExpenseEntry &in)
{
    auto out = buildExpense(in, 1750000000000);
    if (auto *refused = std::get_if<ExpenseRefusal>(&out)) {
        ADD_FAILURE() << refused->message.toStdString();
        return {};
    }
    return std::get<Expense>(out);
}

// Returns an empty text when the expense was accepted, so comparing with a message also fails in
// that case.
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
    // A title of only spaces counts as none, and the category's label takes its place.
    in.title = QStringLiteral("   ");
    Expense e = built(in);
    // The id is the time in milliseconds that was passed to buildExpense.
    EXPECT_EQ(e.id, "1750000000000");
    EXPECT_EQ(e.title, "ຄ່ານ້ຳມັນ");
    EXPECT_EQ(e.amount, kip(12500));
    EXPECT_EQ(e.branchId, QStringLiteral("B"));
    EXPECT_EQ(e.recordedBy, "Noy");
    EXPECT_FALSE(e.toJson().contains("ccy"));

    in.amountText = QStringLiteral("1,000");
    in.currency = QStringLiteral("THB");
    in.bahtRate = 650;
    e = built(in);
    // 1,000 baht at 650 are booked as 650,000 kip. The baht figure is kept beside it in satang,
    // 100 to the baht, and is what the form shows again.
    EXPECT_EQ(e.amount, kip(650000));
    EXPECT_EQ(e.ccy, "THB");
    EXPECT_EQ(e.amountNative, BahtAmount::ofSatang(100000));
    EXPECT_EQ(expenseAmountText(e), "1,000");

    for (const char *bad : {"", "0", "abc", "-5"})
        EXPECT_EQ(refusal(newEntry(bad)), "ໃສ່ຈຳນວນເງິນກ່ອນ") << bad;
}

TEST(ExpenseEntry, UntouchedEditKeepsStoredFigures)
{
    Expense stored;
    stored.id = QStringLiteral("42");
    stored.amount = kip(12500);
    stored.branchId = QStringLiteral("A");
    stored.recordedBy = QStringLiteral("Keo");
    // The form brings its own branch "B" and name "Noy", which must not replace those stored with
    // the expense.
    ExpenseEntry in = newEntry("");
    in.edited = stored;
    in.amountText = expenseAmountText(stored);
    EXPECT_EQ(in.amountText, "12,500");
    Expense e = built(in);
    EXPECT_EQ(e.amount, kip(12500));
    EXPECT_EQ(e.id, "42");
    EXPECT_EQ(e.branchId, QStringLiteral("A")); // not the screen's branch
    EXPECT_EQ(e.recordedBy, "Keo");

    // A missing recorder is filled with the acting person, but a missing branch stays missing:
    // taking over "B" would move an old expense into that branch.
    stored.recordedBy.clear();
    stored.branchId.reset();
    in.edited = stored;
    e = built(in);
    EXPECT_EQ(e.recordedBy, "Noy");
    EXPECT_FALSE(e.branchId.has_value());
}

// A stored figure is read as the money the lists show, rounded once (half away from zero): a
// whole one is written back as the same number, a fraction an older device stored comes back
// rounded. A baht figure keeps its satang, as the form shows it. An untouched edit writes back
// what was read.
TEST(ExpenseEntry, StoredFiguresReadAsTheMoneyTheyShow)
{
    struct Case
    {
        const char *name;
        const char *shopCurrency;
        const char *stored;
        const char *fieldText;
        const char *written; // amount and amountNative written back
    };
    // The unit of rounding depends on the currency. Kip and the main figure of a baht shop are
    // whole, so 100.5 becomes 101, while dollars and amountNative keep two decimals: 12.345
    // becomes 12.35 and 10.005 becomes 10.01.
    const Case cases[] = {
            {"WholeKip", "LAK", R"({"amount":12500})", "12,500", R"([12500.0,null])"},
            {"KipFraction", "LAK", R"({"amount":12500.75})", "12,501", R"([12501.0,null])"},
            {"KipHalfDown", "LAK", R"({"amount":12500.49})", "12,500", R"([12500.0,null])"},
            {"WholeBaht", "LAK", R"({"amount":650000,"ccy":"THB","amountNative":1000})", "1,000",
                    R"([650000.0,1000.0])"},
            {"BahtSatang", "LAK", R"({"amount":6500.5,"ccy":"THB","amountNative":10.005})", "10.01",
                    R"([6501.0,10.01])"},
            {"BahtShop", "THB", R"({"amount":100.5})", "101", R"([101.0,null])"},
            {"DollarShop", "USD", R"({"amount":12.345})", "12.35", R"([12.35,null])"},
    };
    const base::ManualClock clock(1750000000000);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString currency = QString::fromLatin1(c.shopCurrency);
        const Expense read = Expense::fromJson(base::Json::parse(c.stored), currency, clock);
        EXPECT_EQ(read.amount.currency(), currency);
        EXPECT_EQ(expenseAmountText(read), QString::fromUtf8(c.fieldText));
        // An absent amountNative is turned into null, so that a missing figure and a stored 0
        // cannot look the same.
        const auto writtenOf = [](const base::Json &doc) {
            return base::Json::array({doc.at("amount"),
                                      doc.contains("amountNative") ? doc.at("amountNative") : base::Json()})
                    .dump();
        };
        EXPECT_EQ(writtenOf(read.toJson()), c.written);

        // Goes through the form with nothing changed: text, currency and base currency all come
        // from the expense just read. The result must be written exactly as without the form.
        ExpenseEntry in = newEntry("");
        in.edited = read;
        in.amountText = expenseAmountText(read);
        in.currency = read.ccy;
        in.baseCurrency = currency;
        const Expense saved = built(in);
        EXPECT_EQ(writtenOf(saved.toJson()), c.written);
        // Reading and writing once more must change nothing, or a figure would drift with each
        // save.
        EXPECT_EQ(base::dumpJson(Expense::fromJson(saved.toJson(), currency, clock).toJson()),
                base::dumpJson(saved.toJson()));
    }
}

// No rate is set in this form. The unchanged text still saves, since the stored kip figure is
// reused. A new baht amount needs a rate to become kip and is refused without one.
TEST(ExpenseEntry, BahtEditWithoutRate)
{
    Expense stored;
    stored.id = QStringLiteral("7");
    stored.amount = kip(650000);
    stored.ccy = QStringLiteral("THB");
    stored.amountNative = BahtAmount::ofSatang(100000);
    ExpenseEntry in = newEntry("1,000");
    in.edited = stored;
    in.currency = QStringLiteral("THB");
    Expense e = built(in); // unchanged: the stored values stay
    EXPECT_EQ(e.amount, kip(650000));
    EXPECT_EQ(e.amountNative, BahtAmount::ofSatang(100000));
    EXPECT_EQ(e.ccy, "THB");

    in.amountText = QStringLiteral("1,200");
    EXPECT_EQ(refusal(in), "ຍັງບໍ່ມີອັດຕາເງິນບາດ — ຕັ້ງອັດຕາກ່ອນ");

    // The same "1,200" now means kip, so no rate is needed and both baht fields must vanish from
    // the document.
    in.currency = QStringLiteral("LAK"); // now a kip figure
    e = built(in);
    EXPECT_EQ(e.amount, kip(1200));
    const base::Json doc = e.toJson();
    EXPECT_FALSE(doc.contains("ccy"));
    EXPECT_FALSE(doc.contains("amountNative"));
}

// A result of 0 stands for no rate. The saved rate is given only when several currencies are
// switched on and the shop's own currency is kip.
TEST(ExpenseEntry, RateOnlyForKipShopsWithSeveralCurrencies)
{
    base::MemoryPrefs prefs;
    prefs.setDouble("rate_thb", 650);
    EXPECT_EQ(expenseBahtRate(prefs, ShopCurrency::kip), 0); // multi_currency absent
    prefs.setBool("multi_currency", true);
    EXPECT_EQ(expenseBahtRate(prefs, ShopCurrency::kip), 650);
    EXPECT_EQ(expenseBahtRate(prefs, ShopCurrency::baht), 0);
}

// Seconds and milliseconds are dropped: 14:35:20.500 becomes 14:35 on the picked day.
TEST(ExpenseEntry, PickedDayKeepsHourAndMinute)
{
    const DateTime at = DateTime::fromQDateTime(QDateTime(QDate(2025, 6, 18), QTime(14, 35, 20, 500)));
    const QDateTime moved = expenseDateOnDay(at, QDate(2025, 6, 2)).toQDateTime().toLocalTime();
    EXPECT_EQ(moved, QDateTime(QDate(2025, 6, 2), QTime(14, 35)));
}
