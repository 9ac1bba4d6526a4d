#include "data/shift/shift_book.h"

#include "base/error.h"
#include "core/money/shop_currency.h"
#include "data/repo_fixture.h"
#include "support/money_values.h"

using namespace repotest;

namespace {

class ShiftBookTest : public RepoTest
{
protected:
    Json shiftDoc(const QString &id)
    {
        return shop->documents().doc(QStringLiteral("shifts"), id).value_or(Json());
    }
    static data::ShiftBook::Close closing(const QString &id, double counted, const char *by)
    {
        data::ShiftBook::Close c;
        c.shiftId = id;
        c.openMs = 0;
        c.startCash = testmoney::kip(50000);
        c.counted = testmoney::kip(counted);
        c.closedBy = QString::fromUtf8(by);
        c.closeTime = Json(1);
        c.currency = core::ShopCurrency::kip;
        return c;
    }
    void cashSale(const char *id, double amount, const QString &shiftId)
    {
        Json m = orderMap(id, {{"p1", 1, amount, 0, 1}}, amount);
        m["paymentMethod"] = "Cash";
        m["amountReceived"] = amount;
        m["shiftId"] = base::toStd(shiftId);
        shop->orders().saveOrderMap(m);
    }
    Json lock()
    {
        return shop->documents()
                .doc(QStringLiteral("meta"), QStringLiteral("shift_lock"))
                .value_or(Json());
    }
};

// Closing a shift writes its closing fields and frees the lock together: a lock that cannot be
// written leaves the shift open, so no device sees it closed while the lock still names it.
TEST_F(ShiftBookTest, ClosingWritesTheShiftAndFreesTheLockTogetherOrNeither)
{
    const data::ShiftBook book(*shop);
    const QString id = book.open({{"isOpen", true}, {"startCash", 50000.0}, {"openedBy", "Noy"}});
    shop->documents().setDoc(QStringLiteral("meta"), QStringLiteral("shift_lock"),
            {{"openShiftId", id.toStdString()}});
    book.setBranch(id, QStringLiteral("b1"));
    EXPECT_EQ(shiftDoc(id)["branchId"], "b1");

    exec("CREATE TRIGGER no_lock BEFORE UPDATE ON docs WHEN NEW.col = 'meta'"
         " BEGIN SELECT RAISE(ABORT, 'forced'); END");
    EXPECT_ANY_THROW(book.close(closing(id, 61000, "Keo")));
    EXPECT_EQ(shiftDoc(id)["isOpen"], true) << "the shift stays open with its lock";
    EXPECT_EQ(lock()["openShiftId"], id.toStdString());

    exec("DROP TRIGGER no_lock");
    book.close(closing(id, 61000, "Keo"));
    const Json closed = shiftDoc(id);
    EXPECT_EQ(closed["isOpen"], false);
    EXPECT_EQ(closed["endCash"], 61000.0);
    EXPECT_EQ(closed["startCash"], 50000.0) << "the opening fields stay";
    EXPECT_EQ(closed["branchId"], "b1");
    EXPECT_TRUE(lock()["openShiftId"].is_null());
}

// The close dialog showed the totals read when it opened; a cash sale booked on another path
// while the cash was counted is in the shift as it closes, and a second close is refused.
TEST_F(ShiftBookTest, ClosingCountsTheStoredSalesNotTheDialogsCopy)
{
    const data::ShiftBook book(*shop);
    const QString id = book.open({{"isOpen", true}, {"startCash", 50000.0}});
    cashSale("INV-1", 30000, id);
    data::ShiftBook::Close c = closing(id, 110000, "Keo");
    c.fallback = data::shiftTotalsFromStore(*shop, id, 0, core::ShopCurrency::kip);
    ASSERT_EQ(c.fallback->cashSales, testmoney::kip(30000));
    shop->documents().incField(QStringLiteral("shifts"), id, QStringLiteral("debtCash"), Json(10000));
    cashSale("INV-2", 20000, id); // booked while the dialog was open

    const data::ShiftBook::Closed done = book.close(c);
    EXPECT_FALSE(done.fromMemory);
    EXPECT_EQ(done.totals.cashSales, testmoney::kip(50000));
    EXPECT_EQ(done.expected, testmoney::kip(110000));
    EXPECT_TRUE(done.difference.isZero());
    const Json closed = shiftDoc(id);
    EXPECT_EQ(closed["cashSales"], 50000.0);
    EXPECT_EQ(closed["totalSales"], 50000.0);
    EXPECT_EQ(closed["expectedCash"], 110000.0);
    EXPECT_EQ(closed["cashDifference"], 0.0);
    EXPECT_EQ(closed["debtCash"], 10000.0) << "the increments' value stays";

    const QString before = closed.dump().c_str();
    try {
        book.close(closing(id, 0, "Other"));
        FAIL() << "closed twice";
    } catch (const base::Error &e) {
        EXPECT_EQ(e.message(), data::ShiftBook::kClosedAlready);
    }
    EXPECT_EQ(QString::fromStdString(shiftDoc(id).dump()), before);
}

} // namespace
