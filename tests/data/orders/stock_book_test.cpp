// The movements a counter sale, its void and a back-dated sale leave, read back the way the
// stock ledger reads them, and a change whose movement cannot be written.

#include "core/stock/stock_ledger.h"
#include "data/orders/booking_fixture.h"
#include "data/orders/order_corrections.h"
#include "data/store/back_dated_sale.h"
#include "data/store/stock_book.h"

#include <gtest/gtest.h>

namespace {

using namespace bookingtest;

// Checks the stock movements left by sales, voids, back-dated sales and direct StockBook changes,
// together with the stock they result in. The first test runs three bookings in a row on the same
// products, so each movement's previous stock depends on the booking before it. The second makes
// the movement insert fail to show that stock and movement are written together or not at all,
// then repeats the restock with the failure removed.
class StockBookTest : public BookingTest
{
protected:
    // Parses the stored movements with the ledger's own reader. One that does not parse fails the
    // test with its JSON and is left out, so the list can be shorter than movements().
    QList<core::StockMoveEntry> readBack()
    {
        QList<core::StockMoveEntry> out;
        for (const Json &m : movements()) {
            std::optional<core::StockMoveEntry> e = core::StockMoveEntry::fromMap(m);
            EXPECT_TRUE(e) << m.dump();
            if (e)
                out.append(*e);
        }
        return out;
    }
};

TEST_F(StockBookTest, SaleVoidAndBackDatedSaleReadBackAsTheLedgerCountsThem)
{
    shop->catalogue().saveProduct(tracked("tea", "Tea", 10));
    shop->catalogue().saveProduct(ingredient("milk", "Milk", 10));
    shop->catalogue().saveProduct(latteProduct());
    clearOutbox();

    // Tea goes from 10 to 8. Three lattes take 0.75 milk, 0.25 each, leaving 9.25.
    const data::BookedSale sale = data::SaleBooking(*shop).book(
            request({lineOf(tracked("tea", "Tea", 10), 2, 2000), lineOf(latteProduct(), 3, 75000)}),
            lak);
    data::OrderCorrections(*shop, QStringLiteral("Noy"))
            .voidStored(sale.order.id, QStringLiteral("ລູກຄ້າປ່ຽນໃຈ"), lak);
    data::BackDatedSale back;
    back.items = {lineOf(tracked("tea", "Tea", 10), 1, 1000), lineOf(latteProduct(), 1, 25000)};
    back.when = QDateTime(QDate(2025, 3, 1), QTime(9, 0));
    back.stock = data::BackDatedSale::Stock::Deduct;
    back.staffName = QStringLiteral("Keo");
    shop->backdated().saveBackdatedSale(back);

    struct Row
    {
        const char *productId;
        qint64 change;
        std::optional<qint64> previous, next;
        // Despite its name this is compared with the whole reason, not just its beginning.
        const char *reasonStart;
        core::StockMoveKind kind;
    };
    using K = core::StockMoveKind;
    // Rows follow the order of booking: sale, void, back-dated sale. Entries carry whole numbers,
    // so milk at 9.25 reads as 9. The back-dated recipe row has no stock before or after, hence
    // the two nullopt values.
    const Row expected[] = {
            {"tea", -2, 10, 8, "ຂາຍອອກ (Sale)", K::Sale},
            {"milk", 0, 10, 9, "ຂາຍອອກ (Sale): Latte", K::Sale}, // −0.75 counts as 0
            {"tea", 2, 8, 10, "ຍົກເລີກບິນ (Void): ລູກຄ້າປ່ຽນໃຈ", K::Receive},
            {"milk", 0, 9, 10, "ຍົກເລີກບິນ (Void): ລູກຄ້າປ່ຽນໃຈ: Latte", K::Receive},
            {"tea", -1, 10, 9, "ຂາຍຍ້ອນຫຼັງ", K::Sale},
            {"milk", 0, std::nullopt, std::nullopt, "ຂາຍຍ້ອນຫຼັງ (ສູດ Latte)", K::Sale},
    };
    const QList<core::StockMoveEntry> entries = readBack();
    // Must stop the test on a mismatch, because the loop indexes expected by the position in
    // entries and a longer list would run past the array.
    ASSERT_EQ(entries.size(), std::size(expected));
    for (qsizetype i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(i);
        const core::StockMoveEntry &e = entries[i];
        EXPECT_EQ(e.productId, QString::fromUtf8(expected[i].productId));
        EXPECT_EQ(e.quantityChange, expected[i].change);
        EXPECT_EQ(e.previousStock, expected[i].previous);
        EXPECT_EQ(e.newStock, expected[i].next);
        EXPECT_EQ(e.reason, QString::fromUtf8(expected[i].reasonStart));
        // The milk rows all have a change of 0, so their sign cannot tell a sale from a void; the
        // reason has to decide the kind.
        EXPECT_EQ(core::stockMoveKindOf(e.reason, e.quantityChange), expected[i].kind);
    }
    // The fraction itself is stored as it is: the ingredient report sums it.
    EXPECT_EQ(movements()[1]["quantityChange"], -0.75);
    // The type is checked separately because JSON numbers compare by value, and -2.0 would equal
    // -2.
    EXPECT_EQ(movements()[0]["quantityChange"].type(), Json::value_t::number_integer);
    EXPECT_EQ(entries[4].userId, QStringLiteral("Keo"));
    // 10 less 0.75 sold, plus 0.75 returned by the void, less 0.25 for the back-dated latte gives
    // 9.75.
    EXPECT_DOUBLE_EQ(shop->stock().storedStock(QStringLiteral("milk"))->stock, 9.75);
}

TEST_F(StockBookTest, AMovementThatCannotBeWrittenLeavesTheStockAsItWas)
{
    shop->catalogue().saveProduct(tracked("tea", "Tea", 10));
    clearOutbox();
    // Aborts every insert of a stock_movements document, while writes to other collections still
    // go through.
    exec("CREATE TRIGGER no_movements BEFORE INSERT ON docs WHEN NEW.col = 'stock_movements'"
         " BEGIN SELECT RAISE(ABORT, 'forced'); END");
    data::StockBook book(*shop, QStringLiteral("ຄັງ"));
    EXPECT_ANY_THROW(book.move(QStringLiteral("tea"), QStringLiteral("Tea"), -3,
            QStringLiteral("ຂອງເສຍ/ຊຳຮຸດ")));
    bool alongside = false;
    data::StockMovement restock(QStringLiteral("tea"), QStringLiteral("Tea"), 5, std::nullopt,
            QStringLiteral("ຮັບເຂົ້າ (Restock)"), QString());
    // The callback is reached even though record throws, so the failure comes from the movement
    // and not from record refusing the change early.
    EXPECT_ANY_THROW(book.record(restock, [&] { alongside = true; }));
    EXPECT_TRUE(alongside);
    // Neither attempt may leave a trace: a kept -3 would show 7, a kept +5 would show 15.
    EXPECT_EQ(shop->stock().storedStock(QStringLiteral("tea"))->stock, 10.0);
    EXPECT_TRUE(entries().empty());

    // Without the fault: one transaction writes the stock, the movement with its restock
    // fields and its given time.
    exec("DROP TRIGGER no_movements");
    restock.cost = core::UnitCost(4500);
    restock.supplier = QStringLiteral("ຮ້ານ ສົມໃຈ");
    restock.at = core::DateTime::parseIso(u"2025-03-01T08:00:00.000");
    book.record(restock);
    EXPECT_EQ(shop->stock().storedStock(QStringLiteral("tea"))->stock, 15.0);
    // A single movement also shows that the two failed attempts left none behind.
    ASSERT_EQ(movements().size(), 1u);
    const Json m = movements()[0];
    EXPECT_EQ(m["cost"], 4500);
    EXPECT_EQ(m["supplier"], "ຮ້ານ ສົມໃຈ");
    EXPECT_EQ(m["date"], "2025-03-01T08:00:00.000");
    // The user is the name given to the StockBook constructor, not part of the movement passed in.
    EXPECT_EQ(m["userId"], "ຄັງ");
    EXPECT_EQ(m["previousStock"], 10);
    EXPECT_EQ(m["newStock"], 15);
}

} // namespace
