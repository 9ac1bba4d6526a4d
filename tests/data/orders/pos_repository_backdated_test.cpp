// Back-dated sales and the stock a sale line moves.

#include "core/sale/cart_item.h"
#include "support/money_values.h"
#include "data/store/back_dated_sale.h"
#include "data/store/sale_line_stock.h"

#include <QDateTime>

#include "data/repo_fixture.h"
#include "local_core/store/outbox_store.h"

namespace {

using namespace repotest;

core::Product tracked(const char *id, const char *name, qint64 stock)
{
    core::Product p(QString::fromUtf8(id), QString::fromUtf8(name), testmoney::kip(5000), QStringLiteral("Drink"),
            QString());
    p.trackStock = true;
    p.stock = stock;
    return p;
}

// The total always counts 5000 per piece, whatever the product's own price: 3 packs of 6 come to
// 90,000, and two lattes to 10,000 rather than 50,000.
core::CartItem line(core::Product p, qint64 quantity, qint64 unitQty, const char *size = "M")
{
    core::CartItem item(std::move(p), QString::fromUtf8(size), QString(), {}, quantity,
            base::Money::fromDouble(5000.0 * double(quantity * unitQty), QStringLiteral("LAK")));
    item.unitQty = unitQty;
    return item;
}

// A drink made of milk (1.5 for M, 2 for L) and syrup for size L only.
core::Product drink()
{
    core::Product p(QStringLiteral("d1"), QStringLiteral("Latte"), testmoney::kip(25000), QStringLiteral("Drink"),
            QString());
    p.recipe = {core::RecipeLine(QStringLiteral("milk"), QStringLiteral("Milk"), 1.5, 2, 0,
                        QStringLiteral("both")),
            core::RecipeLine(QStringLiteral("syrup"), QString(), 1, 0, 0, QStringLiteral("L"))};
    return p;
}

// Reads the outbox instead of the tables, because the order and number of queued jobs are part of
// what a back-dated sale promises.
class RepoBackdated : public RepoTest
{
protected:
    std::vector<Json> movements()
    {
        std::vector<Json> out;
        for (const auto &e : entries())
            if (e.op == u"doc_put" && e.payload["col"] == "stock_movements")
                out.push_back(e.payload["data"]);
        return out;
    }
    QStringList ops()
    {
        QStringList out;
        for (const auto &e : entries())
            out << e.op;
        return out;
    }
};

TEST_F(RepoBackdated, SavesAPastSaleAndDeductsEachLine)
{
    shop->catalogue().saveProduct(tracked("water", "Water", 100));
    shop->catalogue().saveProduct(tracked("milk", "Milk", 50));
    // Marks the jobs of the two product saves as done, so that ops() below lists the sale's jobs
    // only.
    for (const auto &e : entries())
        store().outbox().outboxDone(e);
    // Moves the clock on by one day, which sets the time of entry well apart from the time of sale
    // chosen below.
    clock.advance(86400000);

    const QDateTime when(QDate(2024, 12, 30), QTime(18, 30));
    data::BackDatedSale sale;
    sale.items = {line(tracked("water", "Water", 100), 3, 6), line(drink(), 2, 1, "M")};
    sale.when = when;
    sale.stock = data::BackDatedSale::Stock::Deduct;
    sale.note = QStringLiteral("paper bill 12");
    sale.paymentMethod = QStringLiteral("Cash");
    sale.staffName = QStringLiteral("Noy");
    const QString id = shop->backdated().saveBackdatedSale(sale);

    // The id is built from the time of entry, not from the chosen sale time.
    EXPECT_TRUE(id.startsWith(QStringLiteral("BKD-%1-").arg(clock.nowMs()))) << id.toStdString();
    const Json order = *shop->orders().orderDoc(id);
    EXPECT_EQ(order["dateMs"], when.toMSecsSinceEpoch()) << "the chosen time, not the entry";
    EXPECT_EQ(order["recordedMs"], clock.nowMs());
    EXPECT_EQ(order["recordedBy"], "Noy");
    EXPECT_EQ(order["backdated"], true);
    EXPECT_EQ(order["note"], "paper bill 12");
    // 90,000 for 3 packs of 6 waters and 10,000 for the two drinks, at the helper's 5000 apiece.
    EXPECT_EQ(order["finalAmount"], 90000.0 + 10000.0);
    EXPECT_EQ(order["orderType"], "Takeaway");
    EXPECT_EQ(order["queueNumber"], 0);
    EXPECT_EQ(order["cashierName"], "Noy");

    // The order comes first, then for each line the stock change followed by its movement record.
    EXPECT_EQ(ops(),
            (QStringList{QStringLiteral("order_create"), QStringLiteral("stock_delta"),
                    QStringLiteral("doc_put"), QStringLiteral("stock_delta"),
                    QStringLiteral("doc_put")}));
    const auto moves = movements();
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0]["productId"], "water");
    // 3 packs of 6 pieces make 18, so 100 becomes 82.
    EXPECT_EQ(moves[0]["quantityChange"], -18);
    EXPECT_EQ(moves[0]["previousStock"], 100);
    EXPECT_EQ(moves[0]["newStock"], 82);
    EXPECT_EQ(moves[0]["reason"], q("ຂາຍຍ້ອນຫຼັງ"));
    EXPECT_EQ(moves[0]["userId"], "Noy");
    // The movement carries the time of entry in local time, while the order above carries the
    // chosen time.
    EXPECT_EQ(moves[0]["date"], "2025-01-02T07:00:00.000");
    // Size M: milk 1.5 a cup, the syrup line is for L only.
    EXPECT_EQ(moves[1]["productId"], "milk");
    EXPECT_EQ(moves[1]["productName"], "Milk");
    // Two cups at 1.5 each take 3, leaving 47 of the 50.
    EXPECT_EQ(moves[1]["quantityChange"], -3.0);
    EXPECT_EQ(moves[1]["reason"], q("ຂາຍຍ້ອນຫຼັງ (ສູດ Latte)"));
    // Movements from a recipe carry no previous count, so code that reads them must cope with the
    // missing key.
    EXPECT_FALSE(moves[1].contains("previousStock"));
    EXPECT_EQ(shop->catalogue().productById(QStringLiteral("water"), testmoney::lak)->stock, 82);
    EXPECT_EQ(shop->catalogue().productById(QStringLiteral("milk"), testmoney::lak)->stock, 47);
}

// The stock setting is left at its default, which moves nothing. The single job proves it, and an
// unset note leaves no key in the order.
TEST_F(RepoBackdated, WithoutDeductionOnlyTheOrderIsSaved)
{
    data::BackDatedSale sale;
    sale.items = {line(tracked("water", "Water", 100), 1, 1)};
    sale.when = QDateTime(QDate(2024, 12, 30), QTime(9, 0));
    const QString id = shop->backdated().saveBackdatedSale(sale);
    EXPECT_EQ(jobs(), QStringList{QStringLiteral("order_create ") + id});
    EXPECT_FALSE(shop->orders().orderDoc(id)->contains("note"));
}

TEST_F(RepoBackdated, StockOfASaleLine)
{
    core::Product untracked = tracked("bag", "Bag", 5);
    untracked.trackStock = false;
    // Both an untracked product and a quantity of zero give an empty result, so callers need no
    // check of their own.
    EXPECT_TRUE(data::SaleLineStock::changes(line(untracked, 2, 1), -2).empty());
    EXPECT_TRUE(data::SaleLineStock::changes(line(tracked("w", "W", 5), 2, 1), 0).empty());

    // Size L: both recipe lines, the unnamed one under its id; the pack size plays no part.
    const auto large = data::SaleLineStock::changes(line(drink(), 1, 4, "L"), -2);
    ASSERT_EQ(large.size(), 2u);
    EXPECT_EQ(large[0].quantity, -4.0);
    EXPECT_EQ(large[1].productName, QStringLiteral("syrup"));
    EXPECT_EQ(large[1].quantity, -2.0);
    EXPECT_TRUE(large[1].fromRecipe);

    // Stock coming back (a voided back-dated sale) from a product the store does not hold:
    // the line's own stock is the starting point.
    shop->backdated().applyBackdatedStock(line(tracked("ghost", "Ghost", 9), 1, 12), 1,
            QStringLiteral("void"), QStringLiteral("Noy"));
    const auto moves = movements();
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0]["quantityChange"], 12);
    EXPECT_EQ(moves[0]["previousStock"], 9);
    EXPECT_EQ(moves[0]["newStock"], 21);

    shop->backdated().applyBackdatedStock(
            line(untracked, 3, 1), -3, QStringLiteral("x"), QStringLiteral("Noy"));
    // Still the one movement from before: the untracked bag added none.
    EXPECT_EQ(movements().size(), 1u);
}

TEST_F(RepoBackdated, OneTransactionAndVariantsMoveTheirOwnStock)
{
    shop->catalogue().saveProduct(tracked("water", "Water", 100));
    core::Product shirt = tracked("sh", "Shirt", 0);
    shirt.variants = {
            core::ProductVariant(QStringLiteral("M"), QStringLiteral("Red"), 5, {}, {}, {})};
    // The parent's own count is 0 while the variant has 5, so stock taken from the wrong place
    // would show at once.
    shop->catalogue().saveProduct(shirt);
    core::CartItem red = line(shirt, 2, 1);
    red.variantLabel = shirt.variants[0].label();

    data::BackDatedSale sale;
    sale.items = {line(tracked("water", "Water", 100), 1, 1), red};
    sale.when = QDateTime(QDate(2024, 12, 30), QTime(9, 0));
    sale.stock = data::BackDatedSale::Stock::Deduct;
    sale.staffName = QStringLiteral("Noy");

    // The second stock line fails: neither the order nor the first line stays.
    const auto count = [this] { return scalar("SELECT count(*) FROM orders"); };
    const QString ordersBefore = count();
    // Water is the first line and its update succeeds; only the shirt's update is stopped. Without
    // a shared transaction the water would stay at 99 with no bill to explain it.
    exec("CREATE TRIGGER fail BEFORE UPDATE ON products WHEN NEW.id = 'sh'"
         " BEGIN SELECT RAISE(ABORT, 'disk said no'); END");
    EXPECT_ANY_THROW(shop->backdated().saveBackdatedSale(sale));
    EXPECT_EQ(count(), ordersBefore);
    EXPECT_EQ(shop->catalogue().productById(QStringLiteral("water"), testmoney::lak)->stock, 100);

    exec("DROP TRIGGER fail");
    // The same sale object is booked again unchanged, which shows that the failed try left nothing
    // in the way.
    const QString id = shop->backdated().saveBackdatedSale(sale);
    EXPECT_EQ(shop->catalogue().productById(QStringLiteral("water"), testmoney::lak)->stock, 99);
    const core::Product after = *shop->catalogue().productById(QStringLiteral("sh"), testmoney::lak);
    EXPECT_EQ(after.variants[0].stock, 3);
    EXPECT_EQ(after.stock, 0) << "the parent keeps its own stock";

    // Its void puts each line back where it was taken from, once.
    EXPECT_TRUE(shop->backdated().voidBackdatedSale(id, sale.items, true, QStringLiteral("Noy")));
    // The second void returns false and must move nothing, otherwise the counts below would read 7
    // and 101.
    EXPECT_FALSE(shop->backdated().voidBackdatedSale(id, sale.items, true, QStringLiteral("Noy")));
    const core::Product back = *shop->catalogue().productById(QStringLiteral("sh"), testmoney::lak);
    EXPECT_EQ(back.variants[0].stock, 5);
    EXPECT_EQ(back.stock, 0);
    EXPECT_EQ(shop->catalogue().productById(QStringLiteral("water"), testmoney::lak)->stock, 100);
    EXPECT_EQ((*shop->orders().orderDoc(id))["status"], "voided");
}

} // namespace
