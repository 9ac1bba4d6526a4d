// The stock ledger read back from a real store after every kind of stock change the back
// office makes: each lands in its column, and every product closes at the stock the store
// holds for it.

#include "core/docstore/firebase_firestore.h"
#include "core/money/shop_finance.h"
#include "support/money_values.h"
#include "core/sheet/import_row.h"
#include "data/docstore/repo_fs_backend.h"
#include "data/online/online_order_recorder.h"
#include "data/orders/booking_fixture.h"
#include "data/orders/order_corrections.h"
#include "data/stock/import_saving.h"
#include "data/stock/ingredient_book.h"
#include "data/stock/stock_desk.h"
#include "data/stock/stock_ledger_reader.h"
#include "data/store/back_dated_sale.h"
#include "data/store/repository_backdated.h"

namespace {

using base::Json;

class StockLedgerWriters : public bookingtest::BookingTest
{
protected:
    void SetUp() override
    {
        BookingTest::SetUp();
        firestore.useBackend(std::make_shared<data::RepoFsBackend>(*device, finance));
    }
    void TearDown() override { firestore.useBackend(nullptr); }

    // The next write a second later, so every movement has a time of its own.
    void later() { clock.setNowMs(clock.nowMs() + 1000); }

    core::StockLedgerResult ledger()
    {
        const QDate day(2025, 1, 1);
        const core::StockLedgerRange range{core::DateTime::fromMs(QDateTime(day, QTime(0, 0)).toMSecsSinceEpoch()),
                core::DateTime::fromMs(QDateTime(day, QTime(23, 59, 59)).toMSecsSinceEpoch())};
        return testsupport::run(data::StockLedgerReader(firestore, finance).load(QStringLiteral("s1"), range, true));
    }
    static const core::StockLedgerRow *rowOf(const core::StockLedgerResult &r, const char *name)
    {
        for (const core::StockLedgerRow &row : r.rows)
            if (row.name == QString::fromUtf8(name))
                return &row;
        return nullptr;
    }

    core::ShopFinance finance; // kip
    core::FirebaseFirestore firestore;
};

TEST_F(StockLedgerWriters, EveryStockChangeLandsInItsColumnAndClosesAtTheStoredStock)
{
    core::Product tea = tracked("tea", "Tea", 50);
    tea.cost = core::UnitCost(1000);
    shop->catalogue().saveProduct(tea);
    core::Product milk = ingredient("milk", "Milk", 40);
    shop->catalogue().saveProduct(milk);
    core::Product latte(QStringLiteral("latte"), QStringLiteral("Latte"), testmoney::kip(25000), QStringLiteral("Drink"), QString());
    latte.recipe = {core::RecipeLine(QStringLiteral("milk"), QStringLiteral("Milk"), 1, 2, 0, QStringLiteral("both"))};
    shop->catalogue().saveProduct(latte);
    core::Product shirt(QStringLiteral("shirt"), QStringLiteral("Shirt"), testmoney::kip(90000), QStringLiteral("Wear"), QString());
    shirt.variants = {
            core::ProductVariant(QStringLiteral("M"), QStringLiteral("Red"), 5, {}, {}, {})};
    shop->catalogue().saveProduct(shirt);
    later();

    // A sale, its void, and a sale that stays: tea -3 +3 -4, milk -2 +2.
    const QString voided = data::SaleBooking(*shop).book(request({lineOf(tea, 3, 3000), lineOf(latte, 2, 50000)}), lak).order.id;
    later();
    ASSERT_TRUE(data::OrderCorrections(*shop, QStringLiteral("Noy")).voidStored(voided, QStringLiteral("wrong"), lak));
    later();
    data::SaleBooking(*shop).book(request({lineOf(tea, 4, 4000)}), lak);
    later();
    // The stock screen: a restock of 10, a write-off of 2 and a recount taking 1 off.
    data::StockDesk desk(*shop, clock, lak);
    desk.restock(QStringLiteral("tea"), 10, std::nullopt, core::UnitCost(), QString());
    later();
    desk.stockOut(QStringLiteral("tea"), 2, std::nullopt, data::StockDesk::outReasons()[0]);
    later();
    desk.stockOut(QStringLiteral("tea"), 1, std::nullopt, data::StockDesk::outReasons()[2]);
    later();
    // An online order of 2 and a back-dated sale of 1.
    data::OnlineOrderRecorder(*shop, clock)
            .record(Json{{"id", "sf-1"}, {"status", "confirmed"}, {"total", 2000}, {"payment", Json{{"method", "qr"}}},
                            {"items", Json::array({Json{{"productId", "tea"}, {"qty", 2}, {"price", 1000}}})}},
                    QStringLiteral("Noy"), lak);
    later();
    data::BackDatedSale backdated;
    backdated.items = {lineOf(tea, 1, 1000)};
    backdated.when = QDateTime(QDate(2025, 1, 1), QTime(6, 0));
    backdated.stock = data::BackDatedSale::Stock::Deduct;
    backdated.paymentMethod = QStringLiteral("Cash");
    backdated.staffName = QStringLiteral("Noy");
    shop->backdated().saveBackdatedSale(backdated);
    later();
    // Ingredients: 5 received, 1 spoilt, then counted at 30.
    data::IngredientBook ingredients(*shop, finance, QStringLiteral("Noy"));
    ingredients.receive(QStringLiteral("milk"), 5, base::Money::ofUnits(0, QStringLiteral("LAK")));
    later();
    ingredients.waste(QStringLiteral("milk"), 1, QString());
    later();
    ingredients.count(QStringLiteral("milk"), 30);
    later();
    // A spreadsheet count of tea at 60 (it held 50).
    core::ImportRow counted;
    counted.rowNo = 2;
    counted.name = QStringLiteral("Tea");
    counted.productId = QStringLiteral("tea");
    counted.current = 50;
    counted.counted = 60;
    ASSERT_EQ(data::ImportSaving(*shop).saveCounts({counted}).adjusted, 1);
    later();
    // The product editor: tea's stock field raised by 5, the shirt's variant lowered by 2.
    core::Product edited = *shop->catalogue().productById(QStringLiteral("tea"), testmoney::lak);
    const core::Product shownShirt = *shop->catalogue().productById(QStringLiteral("shirt"), testmoney::lak);
    shop->catalogue().saveProduct(edited, 5);
    later();
    core::Product editedShirt = shownShirt;
    editedShirt.variants[0].stock = 3;
    shop->catalogue().saveProduct(editedShirt, 0, data::RepositoryCatalogue::variantStockChanges(shownShirt, editedShirt));

    const core::StockLedgerResult r = ledger();
    for (const core::StockLedgerRow &row : r.rows) {
        SCOPED_TRACE(row.name.toStdString());
        const core::Product stored = *shop->catalogue().productById(
                row.name == u"Tea" ? QStringLiteral("tea") : row.name == u"Milk" ? QStringLiteral("milk") : QStringLiteral("shirt"), testmoney::lak);
        qint64 storedStock = qint64(stored.stock);
        if (!stored.variants.isEmpty()) {
            storedStock = 0;
            for (const core::ProductVariant &v : stored.variants)
                storedStock += qint64(v.stock);
        }
        EXPECT_EQ(row.computedClosing(), storedStock);
        EXPECT_FALSE(row.hasDiff());
    }
    const core::StockLedgerRow *t = rowOf(r, "Tea");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->opening, 50);
    EXPECT_EQ(t->receive, 3 + 10 + 5); // the void, the restock, the editor
    EXPECT_EQ(t->sale, 3 + 4 + 2 + 1); // two sales, the online order, the back-dated sale
    EXPECT_EQ(t->adjust, -1 + 10); // the recount, the spreadsheet count
    EXPECT_EQ(t->waste, 2);
    EXPECT_EQ(t->computedClosing(), 65);
    const core::StockLedgerRow *m = rowOf(r, "Milk");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->opening, 40);
    EXPECT_EQ(m->receive, 2 + 5);
    EXPECT_EQ(m->sale, 2);
    EXPECT_EQ(m->waste, 1);
    EXPECT_EQ(m->adjust, 30 - 44); // counted at 30 where it held 44
    EXPECT_EQ(m->computedClosing(), 30);
    const core::StockLedgerRow *s = rowOf(r, "Shirt");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->opening, 5);
    EXPECT_EQ(s->adjust, -2);
    EXPECT_EQ(s->computedClosing(), 3);
}

} // namespace
