// How the purchasing module reads the server's records: balances, due days, pills, names and
// the search of the stock view.

#include "core/purchasing/purchasing_records.h"

#include "core/money/shop_currency.h"
#include "support/money_values.h"

#include <gtest/gtest.h>

#include <QDateTime>

namespace {

using base::Json;
using namespace core::purchasing;

using testmoney::lak;

// 2025-03-10 14:00 in Vientiane (the tests run with TZ=Asia/Vientiane).
const qint64 kNow = QDateTime(QDate(2025, 3, 10), QTime(14, 0)).toMSecsSinceEpoch();
const qint64 kDay = 86400000;

// Builds an unpaid or partly paid bill of supplier s1; the total and paid arguments alone give a
// balance of total - paid.
Json invoice(qint64 total, qint64 paid, Json extra = Json::object())
{
    Json r{{"id", "i"}, {"kind", "invoice"}, {"supplierId", "s1"}, {"total", total}, {"paid", paid}};
    // Keys in extra are written last and so replace the defaults, which is how a test moves a bill
    // to another supplier.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        r[it.key()] = it.value();
    return r;
}

TEST(PurchasingRecords, BalanceCountsRefundsAgainstCreditsAndPayments)
{
    // A refund gives back part of what was paid or credited, so it raises the balance again: 1000
    // - 300 - 200 + 50 = 550.
    const Json owing = invoice(1000, 300, Json{{"credited", 200}, {"refunded", 50}, {"dueMs", kNow - kDay}});
    // Past its due time but overpaid by 200; a bill with nothing left to pay must not count as
    // overdue.
    const Json owedBack = invoice(1000, 1200, Json{{"dueMs", kNow - kDay}});
    EXPECT_EQ(balance(owing), 550);
    EXPECT_EQ(balance(owedBack), -200);
    EXPECT_TRUE(overdue(owing, kNow));
    EXPECT_FALSE(overdue(owedBack, kNow));
    // The third bill belongs to s2 and must reach neither the debt nor the bill list of s1. The
    // overpaid bill is missing from the debt only; it still counts among the two bills of s1.
    const Records records({owing, owedBack, invoice(100, 0, Json{{"supplierId", "s2"}})});
    EXPECT_EQ(records.debtOf("s1"), 550); // the negative balance does not reduce it
    EXPECT_EQ(records.invoicesOf("s1").size(), 2u);
}

TEST(PurchasingRecords, DueTextsCountLocalCalendarDays)
{
    struct Case
    {
        qint64 dueMs;
        const char *text;
        bool overdue;
    };
    // Six hours before kNow on the same date: the overdue flag compares exact times, while the
    // text compares dates, so the two disagree on purpose.
    const qint64 earlierToday = QDateTime(QDate(2025, 3, 10), QTime(8, 0)).toMSecsSinceEpoch();
    // Only 14.5 hours before kNow, yet the text says one day, because midnight lies between them.
    // Dividing the difference by 24 hours would give 0.
    const qint64 lateYesterday = QDateTime(QDate(2025, 3, 9), QTime(23, 30)).toMSecsSinceEpoch();
    const Case cases[] = {
            {0, "", false},
            {lateYesterday, "ເກີນກຳນົດ 1 ມື້", true},
            {earlierToday, "ຄົບກຳນົດມື້ນີ້", true}, // already overdue, still "today"
            {kNow + 3 * kDay, "ຄົບກຳນົດອີກ 3 ມື້ (13/03/2025)", false},
    };
    for (const Case &c : cases) {
        // A case with dueMs 0 builds a bill without the key at all, so it checks a missing due
        // time and not a stored zero.
        const Json inv = invoice(500, 0, c.dueMs ? Json{{"dueMs", c.dueMs}} : Json::object());
        EXPECT_EQ(dueText(inv, kNow), QString::fromUtf8(c.text)) << c.dueMs;
        EXPECT_EQ(overdue(inv, kNow), c.overdue) << c.dueMs;
    }
}

TEST(PurchasingRecords, UnpaidInvoicesComeByDueTimeThoseWithoutFirst)
{
    // The bills are passed in a different order from the one expected, so the sort has to do the
    // work; the settled bill has balance 0 and drops out.
    Json late = invoice(100, 0, Json{{"dueMs", kNow + 5 * kDay}});
    late["id"] = "late";
    Json soon = invoice(100, 0, Json{{"dueMs", kNow + kDay}});
    soon["id"] = "soon";
    Json none = invoice(100, 0);
    none["id"] = "none";
    Json settled = invoice(100, 100);
    settled["id"] = "settled";
    const std::vector<Json> unpaid = Records({late, soon, settled, none}).unpaid();
    ASSERT_EQ(unpaid.size(), 3u);
    EXPECT_EQ(unpaid[0]["id"], "none");
    EXPECT_EQ(unpaid[1]["id"], "soon");
    EXPECT_EQ(unpaid[2]["id"], "late");
}

TEST(PurchasingRecords, PillsPutReversalBeforeOverdueBeforeStatus)
{
    const Records records;
    // This bill meets all three conditions at once, so its label shows which one wins. The next
    // bill drops the reversal and the overdue label takes over from the status.
    const Json reversedLate = invoice(500, 0, Json{{"dueMs", kNow - kDay}, {"reversed", true}, {"status", "unpaid"}});
    EXPECT_EQ(records.statusPill(reversedLate, kNow)->label, QStringLiteral("ຍົກເລີກແລ້ວ"));
    const auto late = records.statusPill(invoice(500, 0, Json{{"dueMs", kNow - kDay}, {"status", "unpaid"}}), kNow);
    EXPECT_EQ(late->label, QStringLiteral("ເກີນກຳນົດ"));
    EXPECT_EQ(late->tone, Tone::Red);
    const auto paid = records.statusPill(Json{{"kind", "po"}, {"status", "paid"}}, kNow);
    EXPECT_EQ(paid->label, QStringLiteral("ຈ່າຍຄົບ"));
    EXPECT_EQ(paid->tone, Tone::Green);
    // An unknown status is shown as it was stored, in grey, so a new server value stays visible
    // instead of vanishing.
    const auto odd = records.statusPill(Json{{"kind", "po"}, {"status", "weird"}}, kNow);
    EXPECT_EQ(odd->label, QStringLiteral("weird"));
    EXPECT_EQ(odd->tone, Tone::Grey);
    EXPECT_FALSE(records.statusPill(Json{{"kind", "supplier"}}, kNow));
}

TEST(PurchasingRecords, NamesKindsAndMoney)
{
    // The device is found by its deviceId and not by the record's own id, which is why the two
    // differ here.
    const Records records({Json{{"id", "w1"}, {"kind", "warehouse"}, {"name", "Main"}},
                           Json{{"id", "d"}, {"kind", "inventory_device"}, {"deviceId", "dev"}, {"warehouseId", "w1"}}});
    EXPECT_EQ(records.warehouseName("w1"), QStringLiteral("Main"));
    // A warehouse that is not loaded is shown by its id; an unknown branch below gets a fixed text
    // instead.
    EXPECT_EQ(records.warehouseName("w9"), QStringLiteral("w9"));
    EXPECT_EQ(records.deviceWarehouse("dev"), QStringLiteral("w1"));
    EXPECT_FALSE(records.deviceWarehouse("other"));
    EXPECT_TRUE(records.hasStock());
    EXPECT_EQ(branchName("main", {}), QStringLiteral("ສາຂາຫຼັກ"));
    EXPECT_EQ(branchName("b2", {Json{{"id", "b2"}, {"name", "North"}}}), QStringLiteral("North"));
    EXPECT_EQ(branchName("b3", {}), QStringLiteral("ບໍ່ພົບຊື່ສາຂາ"));
    EXPECT_EQ(kindLabel("credit"), QStringLiteral("ຜູ້ສະໜອງຫຼຸດໜີ້"));
    EXPECT_FALSE(kindLabel("inventory"));
    EXPECT_TRUE(isDocumentKind("refund_reversal"));
    EXPECT_FALSE(isDocumentKind("warehouse"));
    EXPECT_EQ(moneyText(1234567, lak), QStringLiteral("1,234,567 ₭"));
    EXPECT_EQ(moneyText(0, lak), QStringLiteral("0 ₭"));
    EXPECT_EQ(dateText(0), QString());
}

TEST(PurchasingRecords, StockSearchIsCaseBlindAndPutsTheDevicesWarehouseLast)
{
    const Records records({Json{{"id", "w1"}, {"kind", "warehouse"}, {"name", "Own"}},
                           Json{{"id", "w2"}, {"kind", "warehouse"}, {"name", "Other"}},
                           Json{{"id", "b1"}, {"kind", "balance"}, {"number", "lot-abc"}}});
    // The search text is passed in lower case already; the caller lowers it before the call.
    const auto found = records.visibleDocuments("balance", QStringLiteral("ABC").toLower(), std::nullopt);
    ASSERT_EQ(found.size(), 1u);
    // w1 is loaded first but must come back last. stockRecords lists in reverse, so the device's
    // own warehouse ends up on top there.
    const auto warehouses = records.visibleDocuments("warehouse", QString(), QStringLiteral("w1"));
    ASSERT_EQ(warehouses.size(), 2u);
    EXPECT_EQ(warehouses.back()["id"], "w1");
}

} // namespace
