// The documents list and the suppliers tab: groups, search, order, rows, cards and ledgers.

#include "core/purchasing/purchasing_lists.h"

#include "core/money/shop_currency.h"
#include "support/money_values.h"

#include <gtest/gtest.h>

namespace {

using base::Json;
using namespace core::purchasing;

using testmoney::lak;

// Keeps the ids in the order the list gave them, so a comparison with the result checks both which
// records were chosen and how they were sorted.
QStringList ids(const std::vector<Record> &list)
{
    QStringList out;
    for (const Record &r : list)
        out << text(r, "id");
    return out;
}

// DocumentRows picks records out of this list by position (1 the order, 2 the bill, 3 the payment,
// 4 the reversal), so a new record belongs at the end. The load order also decides the expected
// order of ties.
const Records kDocs({Json{{"kind", "supplier"}, {"id", "S"}, {"name", "Farm"}},
                     Json{{"kind", "po"}, {"id", "p1"}, {"supplierName", "Farm"}, {"createdMs", 5}},
                     Json{{"kind", "invoice"}, {"id", "i1"}, {"supplierName", "Mill"}, {"number", "BILL-2024-77"}, {"createdMs", 9}, {"total", 10}},
                     Json{{"kind", "payment"}, {"id", "pay"}, {"supplierName", "Farm"}, {"createdMs", 7}, {"amount", 300}, {"reversed", true}, {"reference", "T1"}},
                     Json{{"kind", "reversal"}, {"id", "rv"}, {"createdMs", 7}},
                     Json{{"kind", "refund_reversal"}, {"id", "rr"}},
                     Json{{"kind", "credit"}, {"id", "cr"}, {"number", "CN"}},
                     Json{{"kind", "return_reversal"}, {"id", "xr"}},
                     Json{{"kind", "transfer"}, {"id", "tr"}}});

TEST(PurchasingLists, DocumentsByGroupSearchAndNewestFirst)
{
    // Times run 9, 7, 7, 5; rr, cr and xr have no createdMs and sort after them. The supplier and
    // the transfer are left out even under "all", because neither kind is listed here.
    EXPECT_EQ(ids(listedDocuments(kDocs, "all", "")), (QStringList{"i1", "pay", "rv", "p1", "rr", "cr", "xr"})); // ties keep load order
    // A group takes in more than its own kind: undone payments and refunds are listed with the
    // payments, and credits with the returns.
    EXPECT_EQ(ids(listedDocuments(kDocs, "payment", "")), (QStringList{"pay", "rv", "rr"}));
    EXPECT_EQ(ids(listedDocuments(kDocs, "return", "")), (QStringList{"cr", "xr"}));
    EXPECT_EQ(ids(listedDocuments(kDocs, "all", "2024-7")), QStringList{"i1"});  // part of a bill number
    // The supplier record is also named "Farm" but stays out, since the kind filter applies to a
    // search as well.
    EXPECT_EQ(ids(listedDocuments(kDocs, "all", "farm")), (QStringList{"pay", "p1"})); // stored "Farm"
    EXPECT_EQ(emptyDocumentsNote("x"), QStringLiteral("ບໍ່ພົບລາຍການທີ່ຄົ້ນຫາ"));
    EXPECT_EQ(emptyDocumentsNote(""), QStringLiteral("ຍັງບໍ່ມີເອກະສານໃນກຸ່ມນີ້"));
    EXPECT_TRUE(canStartOrder(kDocs, true));
    EXPECT_FALSE(canStartOrder(Records({Json{{"kind", "po"}}}), true)); // no supplier
    EXPECT_FALSE(canStartOrder(kDocs, false));
}

TEST(PurchasingLists, DocumentRows)
{
    // The second argument decides whether the subline opens with the supplier's name; the same
    // payment is read below with false and starts at its reference.
    const DocRowLook pay = docRow(kDocs.items()[3], true, lak);
    EXPECT_TRUE(pay.struck);
    EXPECT_EQ(*pay.amount, moneyText(300, lak)); // still shows what was paid
    EXPECT_EQ(pay.subline, QStringLiteral("Farm · ອ້າງອີງ T1 · ") + dateText(7));
    EXPECT_EQ(docRow(kDocs.items()[3], false, lak).subline,
            QStringLiteral("ອ້າງອີງ T1 · ") + dateText(7));
    // Fifteen characters cover the label, a space and "BILL-2024-7", so the check does not depend
    // on what follows in the subline.
    EXPECT_EQ(docRow(kDocs.items()[2], false, lak).subline.left(15),
            QStringLiteral("ເລກ BILL-2024-7"));
    // The reversal record carries no amount, so the optional stays empty instead of showing 0.
    const DocRowLook bare = docRow(kDocs.items()[4], false, lak);
    EXPECT_FALSE(bare.amount);
    EXPECT_FALSE(bare.color); // reversals in the muted colour
    EXPECT_EQ(bare.icon, QStringLiteral("undo"));
    EXPECT_EQ(docRow(kDocs.items()[1], true, lak).color, 0xFF1565C0u);
}

TEST(PurchasingLists, SuppliersByDebtThenActiveThenName)
{
    // Ids and names sort differently on purpose: d comes first for its debt of 500, then the
    // active Cat (c) and Zed (a), and the inactive Bee (b) comes last although its name is first.
    const Records records({Json{{"kind", "supplier"}, {"id", "a"}, {"name", "Zed"}, {"active", true}, {"phone", "020 555"}},
                           Json{{"kind", "supplier"}, {"id", "b"}, {"name", "Bee"}, {"active", false}},
                           Json{{"kind", "supplier"}, {"id", "c"}, {"name", "Cat"}, {"active", true}},
                           Json{{"kind", "supplier"}, {"id", "d"}, {"name", "Dog"}, {"active", true}},
                           Json{{"kind", "invoice"}, {"supplierId", "d"}, {"total", 500}}});
    EXPECT_EQ(ids(listedSuppliers(records, "")), (QStringList{"d", "c", "a", "b"}));
    EXPECT_EQ(ids(listedSuppliers(records, "020")), QStringList{"a"});
    EXPECT_EQ(ids(listedSuppliers(records, "zed")), QStringList{"a"});
    EXPECT_EQ(emptySuppliersNote("x"), QStringLiteral("ບໍ່ພົບ \"x\""));
    EXPECT_EQ(text(*supplierById(records, QStringLiteral("b")), "name"), QStringLiteral("Bee"));
    EXPECT_FALSE(supplierById(records, QStringLiteral("gone")));
    const SupplierCardLook card = supplierCard(records, records.items()[0], 0, lak);
    EXPECT_EQ(card.subline, QStringLiteral("020 555 · ຈ່າຍພາຍໃນ 0 ມື້")); // no creditDays → 0
    EXPECT_EQ(card.debtText, QStringLiteral("ບໍ່ມີໜີ້"));
    EXPECT_EQ(supplierCard(records, records.items()[1], 0, lak).initial, QStringLiteral("B"));
}

TEST(PurchasingLists, LedgerKeepsDebtAndMoneyOwedBackApart)
{
    // Ten days after the epoch, so the bill due a day earlier still has a dueMs well above 0.
    const qint64 now = 10LL * 86'400'000;
    const Json archived{{"kind", "supplier"}, {"id", "s"}, {"name", "Old"}, {"active", false}};
    const Records owing({archived,
                         Json{{"kind", "invoice"}, {"id", "late"}, {"supplierId", "s"}, {"total", 500}, {"dueMs", now - 86'400'000}, {"createdMs", 1}},
                         Json{{"kind", "invoice"}, {"id", "over"}, {"supplierId", "s"}, {"total", 100}, {"paid", 400}, {"createdMs", 2}}});
    // The late bill leaves 500 to pay and the other was overpaid by 400 - 100 = 300. Netting them
    // would show 200 and hide both facts.
    const LedgerLook l = ledger(owing, archived, true, now, lak);
    EXPECT_EQ(l.debtText, moneyText(500, lak));
    EXPECT_EQ(*l.owedBack, QStringLiteral("ຕ້ອງຄືນເງິນໃຫ້ເຮົາ ") + moneyText(300, lak)); // never netted
    EXPECT_TRUE(l.firstBillOverdue);
    // The permission flag is true here, so it is the inactive supplier that stops new purchases;
    // an old debt can still be paid.
    EXPECT_FALSE(l.canBuy);
    EXPECT_FALSE(l.canOrder);
    EXPECT_TRUE(l.canPay);
    EXPECT_FALSE(l.canArchive);
    EXPECT_EQ(ids(l.history), (QStringList{"over", "late"}));

    // With 150 paid on 100 the balance is -50: no debt, hence no first bill and nothing to pay,
    // but 50 to get back.
    const Records overpaid({archived, Json{{"kind", "invoice"}, {"supplierId", "s"}, {"total", 100}, {"paid", 150}}});
    const LedgerLook o = ledger(overpaid, archived, true, now, lak);
    EXPECT_EQ(o.debtText, QStringLiteral("ບໍ່ມີໜີ້ຄ້າງ ✓"));
    EXPECT_EQ(*o.owedBack, QStringLiteral("ຕ້ອງຄືນເງິນໃຫ້ເຮົາ ") + moneyText(50, lak));
    EXPECT_FALSE(o.firstBill);
    EXPECT_FALSE(o.canPay);
}

} // namespace
