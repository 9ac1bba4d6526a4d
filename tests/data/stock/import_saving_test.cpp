// Saving import rows on a real store: all rows or none, updates that keep what the sheet left
// empty, and shelf counts moved from the stored stock under one date.

#include "core/sheet/import_rows.h"
#include "support/money_values.h"
#include "data/orders/booking_fixture.h"
#include "data/stock/import_saving.h"

#include <gtest/gtest.h>

namespace {

using namespace bookingtest;
using Policy = data::ImportSaving::DuplicatePolicy;

class ImportSavingTest : public BookingTest
{
protected:
    QList<core::ImportRow> productRows(QList<QStringList> body)
    {
        body.prepend({QStringLiteral("Name"), QStringLiteral("Price"), QStringLiteral("Category"),
                QStringLiteral("Track"), QStringLiteral("Stock"), QStringLiteral("Barcode")});
        data::ImportSaving saving(*shop);
        return core::parseProductRows(
                {{QStringLiteral("S"), body}}, saving.lookup(), {}, QStringLiteral("LAK"));
    }
    QList<core::ImportRow> countRows(QList<QStringList> body)
    {
        body.prepend({QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("current"),
                QStringLiteral("counted")});
        return core::parseStockRows(
                {{QStringLiteral("S"), body}}, data::ImportSaving(*shop).storedById(testmoney::lak));
    }
    qint64 productCount() { return scalar("SELECT count(*) FROM products").toLongLong(); }
};

// The lookup read from the store's columns matches rows as the decoded catalogue did: Lao and
// accented names letter case aside, blanks around names and barcodes, a name two products
// share (the later in the catalogue's order wins), ingredients, products without a barcode.
TEST_F(ImportSavingTest, ColumnLookupMatchesTheDecodedCatalogue)
{
    const char *names[][3] = {{"p1", "Coffee", "885"}, {"p2", "  coffee ", ""}, {"p3", "ກາເຟເຢັນ", " 12 34 "},
            {"p4", "ÉCLAIR", "A-1"}, {"p5", "éclair", ""}, {"p6", "Sugar", "990"}, {"p7", "ນ້ຳຕານ", ""}};
    int i = 0;
    for (const auto &n : names) {
        core::Product p = tracked(n[0], n[1], 3);
        p.barcode = QString::fromUtf8(n[2]);
        p.isIngredient = ++i >= 6;
        shop->catalogue().saveProduct(p);
    }
    data::ImportSaving saving(*shop);
    const core::ImportLookup decoded = core::ImportLookup::of(saving.storedProducts(testmoney::lak));
    const core::ImportLookup columns = saving.lookup();
    EXPECT_EQ(columns.idByName, decoded.idByName);
    EXPECT_EQ(columns.idByBarcode, decoded.idByBarcode);
    EXPECT_EQ(columns.idByName.size(), 5);
    EXPECT_TRUE(columns.idByName.contains(QStringLiteral("ນ້ຳຕານ")));
    EXPECT_EQ(columns.idByBarcode.value(QStringLiteral("12 34")), QStringLiteral("p3"));
}

TEST_F(ImportSavingTest, ProductsAreAddedUpdatedOrSkippedAllOrNone)
{
    core::Product coffee = tracked("p1", "Coffee", 7);
    coffee.barcode = QStringLiteral("885");
    shop->catalogue().saveProduct(coffee);
    const data::ImportSaving::Rights all{true, true};

    // "update" keeps the stored barcode and stock where the sheet's cells are empty.
    auto r = data::ImportSaving(*shop).saveProducts(
            productRows({{QStringLiteral("coffee"), QStringLiteral("2,500"), QStringLiteral("Drink")}}),
            Policy::Update, all);
    EXPECT_EQ(r.updated, 1);
    std::optional<core::Product> p = shop->catalogue().productById(QStringLiteral("p1"), testmoney::lak);
    EXPECT_EQ(p->name, QStringLiteral("coffee"));
    EXPECT_EQ(p->priceM.toDouble(), 2500);
    EXPECT_EQ(p->barcode, QStringLiteral("885"));
    EXPECT_EQ(p->stock, 7);
    EXPECT_TRUE(p->trackStock);

    // Without the edit right "update" becomes "skip"; "add" makes a second product.
    const auto again = productRows({{QStringLiteral("Coffee"), QStringLiteral("1"), QStringLiteral("Drink")}});
    r = data::ImportSaving(*shop).saveProducts(again, Policy::Update, {true, false});
    EXPECT_EQ(r.policy, Policy::Skip);
    EXPECT_EQ(r.skipped, 1);
    EXPECT_TRUE(data::ImportSaving(*shop).saveProducts(again, Policy::Add, {false, true}).refused);
    r = data::ImportSaving(*shop).saveProducts(again, Policy::Add, all);
    EXPECT_EQ(r.added, 1);
    EXPECT_EQ(productCount(), 2);

    // 401 ready rows, tracked at 24: all of them, each opening with its stock.
    QList<QStringList> many;
    for (int i = 0; i < 401; ++i)
        many.append({QStringLiteral("Item %1").arg(i), QStringLiteral("1000"), QStringLiteral("Food"),
                QStringLiteral("ແມ່ນ"), QStringLiteral("24")});
    r = data::ImportSaving(*shop).saveProducts(productRows(many), Policy::Skip, all);
    EXPECT_EQ(r.added, 401);
    EXPECT_EQ(productCount(), 403);
    EXPECT_EQ(scalar("SELECT stock FROM products WHERE name = 'Item 400'"), QStringLiteral("24"));

    // A row failing half-way (its barcode taken by another row) writes nothing at all.
    QList<QStringList> clash;
    for (int i = 0; i < 300; ++i)
        clash.append({QStringLiteral("Batch %1").arg(i), QStringLiteral("1"), QStringLiteral("Food"),
                QString(), QString(), i == 299 ? QStringLiteral("B-1") : QStringLiteral("B-%1").arg(i)});
    try {
        data::ImportSaving(*shop).saveProducts(productRows(clash), Policy::Skip, all);
        ADD_FAILURE() << "the 300th row fails";
    } catch (const data::ImportSaveError &e) {
        EXPECT_EQ(e.rowNo(), 301);
    }
    EXPECT_EQ(productCount(), 403);
    clash.last()[5] = QStringLiteral("B-299");
    EXPECT_EQ(data::ImportSaving(*shop).saveProducts(productRows(clash), Policy::Skip, all).added, 300);
    EXPECT_EQ(productCount(), 703);
}

TEST_F(ImportSavingTest, CountsMoveStockFromTheStoredFigureUnderOneDate)
{
    shop->catalogue().saveProduct(tracked("tea", "Tea", 12));
    shop->catalogue().saveProduct(tracked("milk", "Milk", 12));
    shop->stock().adjustStock(QStringLiteral("milk"), -1); // a sale since the sheet was taken
    clearOutbox();

    const auto rows = countRows({{QStringLiteral("tea"), QStringLiteral("Tea"), QStringLiteral("12"),
                                         QStringLiteral("9")},
            {QStringLiteral("milk"), QStringLiteral("Milk"), QStringLiteral("12"), QStringLiteral("9")}});
    auto ticked = rows;
    const auto r = data::ImportSaving(*shop).saveCounts(ticked);
    EXPECT_EQ(r.adjusted, 2);
    EXPECT_EQ(shop->stock().storedStock(QStringLiteral("tea"))->stock, 9);
    EXPECT_EQ(shop->stock().storedStock(QStringLiteral("milk"))->stock, 9);
    const std::vector<Json> moves = movements();
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0]["quantityChange"], -3);
    EXPECT_EQ(moves[0]["previousStock"], 12);
    EXPECT_EQ(moves[1]["quantityChange"], -2);
    EXPECT_EQ(moves[1]["previousStock"], 11);
    EXPECT_EQ(moves[1]["newStock"], 9);
    EXPECT_EQ(moves[1]["userId"], "Excel");
    EXPECT_EQ(moves[1]["reason"], "ນັບສະຕັອກຈິງ (ປັບ) — ນຳເຂົ້າ Excel");

    // Equal to the sheet: skipped even when ticked by hand.
    auto same = countRows({{QStringLiteral("tea"), QStringLiteral("Tea"), QStringLiteral("9"),
            QStringLiteral("9")}});
    same[0].selected = true;
    EXPECT_EQ(data::ImportSaving(*shop).saveCounts(same).skipped, 1);

    // 201 changed rows: 201 movements of one date; a product deleted meanwhile stops the
    // whole save.
    QList<QStringList> body;
    for (int i = 0; i < 201; ++i) {
        const QString id = QStringLiteral("c%1").arg(i);
        shop->catalogue().saveProduct(tracked(id.toLatin1().constData(), "C", 1));
        body.append({id, QStringLiteral("C"), QStringLiteral("1"), QStringLiteral("5")});
    }
    const auto big = countRows(body);
    shop->catalogue().deleteProduct(QStringLiteral("c150"));
    clearOutbox();
    EXPECT_THROW(data::ImportSaving(*shop).saveCounts(big), data::ImportSaveError);
    EXPECT_TRUE(movements().empty());
    EXPECT_EQ(shop->stock().storedStock(QStringLiteral("c0"))->stock, 1);
    shop->catalogue().saveProduct(tracked("c150", "C", 1));
    clearOutbox();
    EXPECT_EQ(data::ImportSaving(*shop).saveCounts(big).adjusted, 201);
    std::set<std::string> dates;
    for (const Json &m : movements())
        dates.insert(m["date"].get<std::string>());
    EXPECT_EQ(movements().size(), 201u);
    EXPECT_EQ(dates.size(), 1u);
}

} // namespace
