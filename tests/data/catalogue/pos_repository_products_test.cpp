// Products, warehouse stock, stock changes and shop documents through the repository.

#include "core/catalogue/product.h"
#include "core/docstore/firebase_firestore.h"
#include "core/docstore/query/query_snapshot.h"
#include "core/money/shop_finance.h"
#include "core/stock/stock_ledger_view.h"
#include "support/money_values.h"
#include "data/audit/audit_log.h"
#include "data/docstore/repo_fs_backend.h"
#include "data/images/net_image_cache.h"
#include "data/shop/shop_config_book.h"
#include "data/stock/ingredient_book.h"
#include "data/stock/stock_ledger_reader.h"
#include "data/storefront/storefront_settings_store.h"
#include "local_core/store/catalogue_store.h"
#include "local_core/store/outbox_store.h"
#include "support/stub_server.h"

#include <httplib.h>

#include <atomic>
#include <functional>

#include <thread>

#include "data/repo_fixture.h"

namespace {

using namespace repotest;
using namespace Qt::StringLiterals;

// Builds a product priced at 15000 kip with a cost of 6000. Tests compare against these numbers:
// the baht readers, for example, must hand back 15000 in baht, the same figure with no conversion.
// An id may be empty, which the test of new products uses to have one made.
core::Product product(const char *id, const char *name, qint64 stock, bool track = true)
{
    core::Product p(QString::fromUtf8(id), QString::fromUtf8(name), testmoney::kip(15000), QStringLiteral("Drink"),
            QString());
    p.stock = stock;
    p.trackStock = track;
    p.cost = core::UnitCost(6000);
    return p;
}

// Adds warehouse helpers to the repository fixture. They write through applyRemoteDoc, which
// queues no job and asks for no push, so a test can set up warehouses and balances without
// changing what it later reads from jobs(), entries() or driver->calls.
class RepoProducts : public RepoTest
{
protected:
    // Reads the stock column straight from the table, past the warehouse balance that replaces it
    // in a managed product. The query names no shop, so the id must be unique in the whole store
    // for the answer to mean anything.
    qint64 stockColumn(const char *id)
    {
        return scalar("SELECT stock FROM products WHERE id = ?", QString::fromLatin1(id))
                .toLongLong();
    }
    // The stock_delta amounts queued, in order.
    std::vector<double> deltas()
    {
        // Product and variant changes both count here, since both are queued as stock_delta. A
        // test that must tell them apart reads the payload's variant as well.
        std::vector<double> out;
        for (const auto &e : entries())
            if (e.op == u"stock_delta")
                out.push_back(e.payload["delta"].get<double>());
        return out;
    }
    // Ties this device to a warehouse: the document's id is the device's own stock id, and the
    // warehouse is a field in it. Until such a document exists a managed product reads as 0.
    void warehouseOf(const char *warehouse)
    {
        shop->documents().applyRemoteDoc(QStringLiteral("inventory_devices"), shop->stockDeviceId(),
                {{"warehouseId", warehouse}});
    }
    // Marks a product as managed by warehouse stock. The document's id, such as ip-p1, differs
    // from the product's id, so the match has to go by the productId field.
    void managed(const char *productId)
    {
        shop->documents().applyRemoteDoc(QStringLiteral("inventory_products"),
                QStringLiteral("ip-") + QString::fromLatin1(productId), {{"productId", productId}});
    }
    // The quantity is a Json value and not a number, so that a test can also store a wrong kind,
    // such as the text "7".
    void balance(const char *id, const char *warehouse, const char *productId, Json qty)
    {
        shop->documents().applyRemoteDoc(QStringLiteral("inventory_balances"),
                QString::fromLatin1(id),
                {{"warehouseId", warehouse}, {"productId", productId}, {"quantity", qty}});
    }
};

// Follows one product's stock through sales, an edit of the price and an edit of the stock: 10 - 3
// - 0.25 = 6.75, then + 2 = 8.75. Neither editor save may put the stock back to the figure its
// screen was showing.
TEST_F(RepoProducts, SavingNeverSetsStockOnlyMovesItByTheChangeAsked)
{
    shop->catalogue().saveProduct(product("p1", "Latte", 10));
    EXPECT_EQ(deltas(), std::vector<double>{10.0}) << "a new product opens with its stock";
    EXPECT_FALSE(entries()[0].payload.contains("base")) << "a new product replaces nothing";
    // Empties the queue so that the next check sees the next step's jobs alone. It also matters
    // for what gets queued: a write to a document whose put is still waiting is folded into that
    // put.
    for (const auto &e : entries())
        store().outbox().outboxDone(e);

    // The editor opened at 10; meanwhile a sale elsewhere took 3 and a recipe took 0.25.
    store().catalogue().applyStockDeltaLocal(QStringLiteral("s1"), QStringLiteral("p1"), -3);
    shop->stock().adjustStock(QStringLiteral("p1"), -0.25);
    for (const auto &e : entries())
        store().outbox().outboxDone(e);

    // Only the price changed: the stock stays as stored, nothing of it travels.
    core::Product repriced = product("p1", "Latte", 10);
    // This copy still says 10 while the store holds 6.75. The save below passes no stock change,
    // so the 10 must be ignored: one document job, no stock_delta and no movement.
    repriced.priceM = testmoney::kip(30000);
    shop->catalogue().saveProduct(repriced);
    EXPECT_EQ(jobs(), QStringList{QStringLiteral("doc_put s1/products/p1")});
    EXPECT_EQ(shop->stock().storedStock(QStringLiteral("p1"))->stock, 6.75);
    const Json put = entries()[0].payload;
    EXPECT_FALSE(put["data"].contains("stock")) << "the product document never carries stock";
    EXPECT_EQ(put["data"]["name"], "Latte");
    EXPECT_FALSE(put.contains("mergeKeys"));
    // It names the document as held before (the old price), so the push keeps another
    // device's newer change to any other field; a new product's put has no base.
    ASSERT_TRUE(put.contains("base"));
    EXPECT_NE(put["base"]["priceM"], put["data"]["priceM"]);
    EXPECT_EQ(put["base"]["name"], "Latte");
    EXPECT_FALSE(put["base"].contains("stock"));

    // The stock field edited from the 10 shown to 12: +2 on what is stored, in one save,
    // with the movement the stock ledger counts it by.
    for (const auto &e : entries())
        store().outbox().outboxDone(e);
    // The second argument is the change, not the new level. The product says 12, yet the result is
    // 6.75 + 2 = 8.75, because the change is added to what is stored now and not to the 10 the
    // editor saw.
    shop->catalogue().saveProduct(product("p1", "Latte", 12), 2);
    ASSERT_EQ(jobs().size(), 3);
    EXPECT_EQ(jobs()[0], QStringLiteral("doc_put s1/products/p1"));
    // The delta's key has a further part after the #, and the movement's document id is made
    // during the save, so both are compared by their beginnings.
    EXPECT_TRUE(jobs()[1].startsWith(QStringLiteral("stock_delta s1/p1#")))
            << jobs()[1].toStdString();
    EXPECT_TRUE(jobs()[2].startsWith(QStringLiteral("doc_put s1/stock_movements/")))
            << jobs()[2].toStdString();
    EXPECT_EQ(deltas(), std::vector<double>{2.0});
    EXPECT_EQ(shop->stock().storedStock(QStringLiteral("p1"))->stock, 8.75);
}

// Each variant has a stock of its own, addressed by its size and colour joined as "M · Red". A
// change must name the variant with exactly that text, or it finds nothing to move.
TEST_F(RepoProducts, VariantsKeepTheirStoredStockAndMoveOnlyByTheirOwnChanges)
{
    const auto variant = [](const char *size, double stock) {
        return core::ProductVariant(
                QString::fromUtf8(size), QStringLiteral("Red"), stock, QString(), {}, {});
    };
    // Lists each queued stock change with its variant. A change to the product itself has no
    // variant key and would show up with an empty name, so it would fail the comparison instead of
    // throwing.
    const auto variantJobs = [&] {
        std::vector<std::pair<std::string, double>> out;
        for (const auto &e : entries())
            if (e.op == u"stock_delta")
                out.emplace_back(e.payload.value("variant", std::string()),
                        e.payload["delta"].get<double>());
        return out;
    };
    // Reads a variant's stock back by size alone, which is enough as all variants here are red.
    // The -999 for a missing variant cannot be mistaken for a stock these tests expect.
    const auto stockOf = [&](const char *size) {
        const core::Product p = shop->catalogue().productById(QStringLiteral("p1"), testmoney::lak).value();
        for (const core::ProductVariant &v : p.variants)
            if (v.size == QString::fromUtf8(size))
                return v.stock;
        return -999.0;
    };
    // The product is untracked with stock 0, so it queues no change of its own and the opening 5
    // of size M is the one stock job.
    core::Product shown = product("p1", "Shirt", 0, false);
    shown.variants = {variant("M", 5)};
    shop->catalogue().saveProduct(shown);
    EXPECT_EQ(variantJobs(), (std::vector<std::pair<std::string, double>>{{"M · Red", 5}}));
    for (const auto &e : entries())
        store().outbox().outboxDone(e);

    // Another counter sold one meanwhile; the editor, still showing 5, adds size L at 2 and
    // takes M from the 5 shown to 7.
    ASSERT_TRUE(store().catalogue().applyVariantStockDeltaLocal(
            QStringLiteral("s1"), QStringLiteral("p1"), QStringLiteral("M · Red"), -1));
    core::Product edited = shown;
    edited.variants = {variant("M", 7), variant("L", 2)};
    // The changes are worked out between what the editor showed and what it saved: M went from 5
    // to 7, which is +2, and L is new, which is its full 2. On the stored M, 5 - 1 = 4 after the
    // other counter's sale, that gives 6 and not the 7 typed.
    shop->catalogue().saveProduct(
            edited, 0, data::RepositoryCatalogue::variantStockChanges(shown, edited));
    EXPECT_EQ(stockOf("M"), 6.0);
    EXPECT_EQ(stockOf("L"), 2.0);
    EXPECT_EQ(variantJobs(),
            (std::vector<std::pair<std::string, double>>{{"M · Red", 2}, {"L · Red", 2}}));
    for (const auto &e : entries())
        store().outbox().outboxDone(e);

    // A sale's change is a change of its own: no product document travels with it.
    EXPECT_TRUE(
            shop->stock().adjustVariantStock(QStringLiteral("p1"), QStringLiteral("L · Red"), -1));
    // A variant the product does not have is refused with false, and nothing is queued for it: the
    // single job counted next belongs to the L sale.
    EXPECT_FALSE(
            shop->stock().adjustVariantStock(QStringLiteral("p1"), QStringLiteral("XL · Red"), -1));
    EXPECT_EQ(jobs().size(), 1);
    EXPECT_EQ(variantJobs(), (std::vector<std::pair<std::string, double>>{{"L · Red", -1}}));
    EXPECT_EQ(stockOf("L"), 1.0);
}

TEST_F(RepoProducts, AuditEntriesOfARolledBackChangeAreDropped)
{
    audit.configure([] { return QStringLiteral("http://127.0.0.1:1"); },
            [] { return QStringLiteral("s1"); }, [] { return std::optional<QString>(); });
    // The exception passes out of atomically to the caller after the change is undone. The product
    // and its audit entry must go together, otherwise the log would report a save that did not
    // last.
    EXPECT_THROW(shop->atomically([&] {
        shop->catalogue().saveProduct(product("p1", "Latte", 10));
        throw std::runtime_error("forced after the save");
    }),
            std::runtime_error);
    EXPECT_FALSE(shop->catalogue().productById(QStringLiteral("p1"), testmoney::lak));
    EXPECT_EQ(audit.pending().size(), 0u);

    // The inner exception is caught inside the outer change, so the outer one still commits. Of
    // the two saves p3 loses its audit entry and p2 keeps its own, which leaves one pending entry.
    shop->atomically([&] {
        shop->catalogue().saveProduct(product("p2", "Tea", 4));
        // An inner part that fails on its own and is caught takes only its own entries.
        try {
            shop->atomically([&] {
                shop->catalogue().saveProduct(product("p3", "Milk", 1));
                throw std::runtime_error("inner");
            });
        } catch (const std::runtime_error &) {
        }
    });
    ASSERT_EQ(audit.pending().size(), 1u);
    EXPECT_EQ(audit.pending()[0]["target_id"], "p2");
}

// A managed product's stock is this device's warehouse balance plus its changes not yet pushed,
// cut to a whole number. An unmanaged one, p2 here, keeps reading its column throughout.
TEST_F(RepoProducts, WarehouseStockReplacesTheColumnForManagedProducts)
{
    shop->catalogue().saveProduct(product("p1", "Latte", 10));
    shop->catalogue().saveProduct(product("p2", "Tea", 4));
    for (const auto &e : entries())
        store().outbox().outboxDone(e);
    managed("p1");

    // Managed, but this device has no warehouse: 0 until it has one.
    EXPECT_EQ(shop->catalogue().productById(QStringLiteral("p1"), testmoney::lak)->stock, 0);
    EXPECT_EQ(shop->catalogue().productById(QStringLiteral("p2"), testmoney::lak)->stock, 4);
    shop->catalogue().saveProduct(product("p1", "Latte", 5), 5); // shown 0, typed 5
    // The change is queued and added to the column, 10 + 5 = 15, although the product read as 0.
    // The column goes on being kept while the warehouse figure hides it.
    EXPECT_EQ(deltas(), std::vector<double>{5.0});
    EXPECT_EQ(stockColumn("p1"), 15);
    // Marks the +5 as pushed before a balance is set. Still waiting, it would count on top of the
    // balance, and the 7 expected below would read 12.
    for (const auto &e : entries())
        store().outbox().outboxDone(e);

    warehouseOf("w1");
    // 7.6 reads as 7, the fraction dropped. The 100 in w2 belongs to a warehouse this device is
    // not tied to and must not be added.
    balance("b1", "w1", "p1", 7.6);
    balance("b2", "w2", "p1", 100);
    EXPECT_EQ(shop->catalogue().productById(QStringLiteral("p1"), testmoney::lak)->stock, 7);
    shop->stock().adjustStock(QStringLiteral("p1"), -2);
    EXPECT_EQ(shop->catalogue().productById(QStringLiteral("p1"), testmoney::lak)->stock, 5)
            << "a change not yet pushed counts at once";
    // The whole list must agree with the read by id, and it mixes both kinds of stock: 7.6 - 2 =
    // 5.6 shown as 5 from the warehouse, and 4 from p2's column.
    const auto all = shop->catalogue().loadProducts(testmoney::lak);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].stock, 5);
    EXPECT_EQ(all[1].stock, 4);

    // The stock shown was 5; typing 8 sends +3.
    shop->catalogue().saveProduct(product("p1", "Latte", 8), 3);
    // The two changes stay separate entries in the order they were made; they are not summed into
    // a single +1.
    EXPECT_EQ(deltas(), (std::vector<double>{-2.0, 3.0}));
}

// A field of the wrong kind in an inventory document must stop the read with DecodeError. Reading
// it as unmanaged or as 0 would show a wrong stock with no sign that anything failed.
TEST_F(RepoProducts, WrongKindsInInventoryDocumentsFailTheRead)
{
    shop->catalogue().saveProduct(product("p1", "Latte", 10));
    shop->documents().applyRemoteDoc(
            QStringLiteral("inventory_products"), QStringLiteral("ip"), {{"productId", 5}});
    EXPECT_THROW(shop->catalogue().loadProducts(testmoney::lak), base::DecodeError);
    // Replaces the first document under the same id with a good one, so the second failure can
    // come from the balance alone. The device also needs its warehouse here, as a balance of
    // another warehouse does not count.
    shop->documents().applyRemoteDoc(
            QStringLiteral("inventory_products"), QStringLiteral("ip"), {{"productId", "p1"}});
    warehouseOf("w1");
    balance("b1", "w1", "p1", "7");
    EXPECT_THROW(shop->catalogue().productById(QStringLiteral("p1"), testmoney::lak), base::DecodeError);
}

TEST_F(RepoProducts, ProductsReadColumnsOverTheStoredJson)
{
    core::Product latte = product("p1", "Latte", 3);
    latte.image = QStringLiteral("https://img/latte.png");
    latte.units = {core::ProductUnit(QStringLiteral("Box"), testmoney::kip(160000), 12, QString())};
    shop->catalogue().saveProduct(latte);
    core::Product sugar = product("i1", "Sugar", 900);
    sugar.isIngredient = true;
    shop->catalogue().saveProduct(sugar);
    // Changes the columns and leaves the stored JSON at stock 3, price 15000 and tracked. The
    // reads that follow can then tell the two apart: stock, price and tracking come from the
    // columns, picture and units from the JSON.
    exec("UPDATE products SET stock = 2, price_m = 17000, track_stock = 0 WHERE id = 'p1'");

    const auto products = shop->catalogue().loadProducts(testmoney::lak);
    ASSERT_EQ(products.size(), 1u);
    EXPECT_EQ(products[0].stock, 2);
    EXPECT_EQ(products[0].priceM.toDouble(), 17000);
    EXPECT_FALSE(products[0].trackStock);
    EXPECT_EQ(products[0].image, QStringLiteral("https://img/latte.png"));
    ASSERT_EQ(products[0].units.size(), 1);
    EXPECT_EQ(products[0].units[0].qty, 12);
    // Ingredients are left out of the list unless asked for, which is why the plain read above
    // finds one product and this one finds two.
    EXPECT_EQ(shop->catalogue().loadProducts(testmoney::lak, data::PosRepository::Ingredients::Include).size(), 2u);
    EXPECT_TRUE(device->forShop(QStringLiteral("s2")).catalogue().loadProducts(testmoney::lak).empty());

    // Stored JSON that does not decode: the product is built from its columns.
    exec("UPDATE products SET raw_json = '[1, 2]' WHERE id = 'p1'");
    // The stored text is valid JSON but an array, not an object. The product survives with what
    // the columns hold, such as its name, and loses what lived in the JSON alone: the picture and
    // the units.
    const auto bare = shop->catalogue().productById(QStringLiteral("p1"), testmoney::lak);
    ASSERT_TRUE(bare.has_value());
    EXPECT_EQ(bare->name, QStringLiteral("Latte"));
    EXPECT_EQ(bare->image, QString());
    EXPECT_TRUE(bare->units.isEmpty());
}

TEST_F(RepoProducts, AnUnreadableProductIsSkippedNotFatal)
{
    shop->catalogue().saveProduct(product("p1", "Latte", 3));
    shop->catalogue().saveProduct(product("p2", "Tea", 3));
    shop->catalogue().saveProduct(product("p3", "Mocha", 3));
    // Puts a text where the product expects a yes-or-no value. Unlike JSON that is no object at
    // all, this does not fall back to the columns: the whole product is left out, and its
    // neighbours p1 and p3 are still read.
    exec("UPDATE products SET raw_json = json_set(raw_json, '$.isCheese', 'yes') WHERE id = 'p2'");
    // A fresh process: nothing cached yet.
    device.reset();
    device = openAt(path(QStringLiteral("vexlo_pos.db")));
    // Reopening the store leaves the fixture's shop pointer aimed at the closed one, so the rest
    // of the test goes through this reference.
    data::PosRepository &s1 = device->forShop(QStringLiteral("s1"));

    const auto products = s1.catalogue().loadProducts(testmoney::lak);
    ASSERT_EQ(products.size(), 2u);
    EXPECT_EQ(products[0].id, QStringLiteral("p1"));
    EXPECT_EQ(products[1].id, QStringLiteral("p3"));
    EXPECT_FALSE(s1.catalogue().productById(QStringLiteral("p2"), testmoney::lak).has_value());
    EXPECT_EQ(s1.catalogue().loadProducts(testmoney::lak).size(), 2u);

    // Saving a good version repairs it.
    s1.catalogue().saveProduct(product("p2", "Tea", 3));
    EXPECT_EQ(s1.catalogue().loadProducts(testmoney::lak).size(), 3u);
}

// Readers that show no price read a baht shop's products in baht, from its money settings,
// even on a store whose decoded products were last read in kip: what they decode is kept for
// the screens' next read (reading in another currency would decode the shop again), and the
// products they hand on are money in the shop's currency.
TEST_F(RepoProducts, ReadersThatShowNoPriceReadTheShopsCurrencyFromItsSettings)
{
    shop->catalogue().saveProduct(product("p1", "Latte", 3));
    core::ShopFinance finance;
    finance.setCode(QStringLiteral("THB"));
    core::FirebaseFirestore firestore;
    firestore.useBackend(std::make_shared<data::RepoFsBackend>(*device, finance));
    // Compares currency and amount together. The stored 15000 carries no currency of its own here:
    // it was saved from kip and must come back as 15000 baht.
    const auto inBaht = [](const std::vector<core::Product> &products) {
        return products.size() == 1 && products[0].priceM == testmoney::baht(15000);
    };
    // Each case runs one reader and says whether it found the product. Readers that return no
    // money, such as the ledger, cannot prove the currency themselves, so the check of the cache
    // after each case does it for them.
    const struct
    {
        const char *name;
        std::function<bool()> read; // true when it read the product (a product in baht)
    } cases[] = {
            {"the documents' backend",
                    [&] {
                        const core::QuerySnapshot docs = testsupport::run(firestore.collection(u"shops"_s)
                                        .doc(u"s1"_s)
                                        .collection(u"products"_s)
                                        .get());
                        return docs.size() == 1;
                    }},
            {"the stock ledger",
                    [&] {
                        testsupport::run(data::StockLedgerReader(firestore, finance)
                                        .load(u"s1"_s,
                                                core::pickedLedgerRange(
                                                        QDate(2025, 1, 1), QDate(2025, 1, 31)),
                                                true));
                        return true; // it hands on no product
                    }},
            {"the shop configuration's products",
                    [&] { return data::ShopConfigBook(*shop, finance).productDocs().size() == 1; }},
            {"the ingredients' page",
                    [&] {
                        const QList<core::Product> all =
                                data::IngredientBook(*shop, finance, u"Noy"_s).products();
                        return inBaht({all.begin(), all.end()});
                    }},
            {"the storefront's settings",
                    [&] {
                        return inBaht(
                                data::StorefrontSettingsStore(*shop, clock, finance.code()).products());
                    }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the cache back to kip before each reader. Without this, the baht products kept by
        // the case before would satisfy the check below even if the next reader asked for the
        // wrong currency.
        ASSERT_EQ(shop->catalogue().loadProducts(testmoney::lak).size(), 1u); // the kip read
        EXPECT_TRUE(c.read());
        // Asks for the row in baht. It comes with a cached product when one decoded in that
        // currency is held, so a reader that had decoded in kip would leave it empty here.
        const data::CatalogueRows rows = shop->catalogue().readCatalogueRows({u"p1"_s}, u"THB"_s);
        ASSERT_EQ(rows.rows.size(), 1u);
        EXPECT_TRUE(rows.rows[0].cached.has_value()) << "decoded in baht and kept";
    }
    firestore.useBackend(nullptr);
}

// A stored price is rounded to whole units, 12500.5 to 12501, in both currencies. A price too
// large for money makes its product unreadable, whether it sits in a column (p2) or in the JSON
// (p3).
TEST_F(RepoProducts, PricesAreReadAsMoneyInTheCurrencyAskedForAndOnePastMoneyIsUnreadable)
{
    shop->catalogue().saveProduct(product("p1", "Latte", 3));
    shop->catalogue().saveProduct(product("p2", "Tea", 3));
    shop->catalogue().saveProduct(product("p3", "Mocha", 3));
    exec("UPDATE products SET price_m = 12500.5 WHERE id = 'p1'");
    exec("UPDATE products SET price_m = 1e300 WHERE id = 'p2'");
    exec("UPDATE products SET raw_json = json_set(raw_json, '$.priceL', 1e20) WHERE id = 'p3'");
    // The rows were altered directly in the table, so the store is reopened to start with nothing
    // decoded. The shop pointer is not used after this point.
    device.reset();
    device = openAt(path(QStringLiteral("vexlo_pos.db")));
    data::PosRepository &s1 = device->forShop(QStringLiteral("s1"));

    // Kip comes twice, before and after baht: the third pass starts with products decoded in baht
    // in the cache and must not hand those out as kip.
    for (const QString currency : {testmoney::lak, QStringLiteral("THB"), testmoney::lak}) {
        SCOPED_TRACE(currency.toStdString());
        // Every read path of the catalogue: the whole list, by id, and by ids on and off the
        // event loop; the cache holds what the last currency decoded.
        const auto products = s1.catalogue().loadProducts(currency);
        ASSERT_EQ(products.size(), 1u);
        EXPECT_EQ(products[0].priceM, base::Money::ofUnits(12501, currency));
        EXPECT_EQ(products[0].priceM.currency(), currency);
        const auto one = s1.catalogue().productById(QStringLiteral("p1"), currency);
        ASSERT_TRUE(one.has_value());
        EXPECT_EQ(one->priceM.currency(), currency);
        EXPECT_FALSE(s1.catalogue().productById(QStringLiteral("p2"), currency).has_value());
        const QStringList ids{QStringLiteral("p1"), QStringLiteral("p2"), QStringLiteral("p3")};
        const auto updates = s1.catalogue().productsByIds(ids, currency);
        // An unreadable product still gets its update, with no product in it. A caller that
        // follows the updates can then drop it from its list, where a missing entry would leave
        // the old one standing.
        ASSERT_EQ(updates.size(), 3u);
        ASSERT_TRUE(updates[0].now.has_value());
        EXPECT_EQ(updates[0].now->product.priceM.currency(), currency);
        EXPECT_FALSE(updates[1].now.has_value());
        EXPECT_FALSE(updates[2].now.has_value());
        const auto decoded = data::decodeCatalogueRows(s1.catalogue().readCatalogueRows(ids, currency));
        ASSERT_TRUE(decoded.updates[0].now.has_value());
        EXPECT_EQ(decoded.updates[0].now->product.priceM, base::Money::ofUnits(12501, currency));
        EXPECT_EQ(decoded.updates[0].now->product.priceM.currency(), currency);
    }
    // Written back, the read money is what is stored.
    s1.catalogue().saveProduct(*s1.catalogue().productById(QStringLiteral("p1"), testmoney::lak));
    // Reading changes nothing in the table; the save does. The column held 12500.5 until the
    // rounded product was written back as 12501.
    EXPECT_EQ(scalar("SELECT price_m FROM products WHERE id = 'p1'").toDouble(), 12501.0);
}

TEST_F(RepoProducts, DecodedProductsAreCachedUntilTheCatalogueChanges)
{
    shop->catalogue().saveProduct(product("p1", "Latte", 3));
    shop->catalogue().saveProduct(product("p2", "Tea", 3));
    // This first read fills the cache. Without it the picture written directly into the JSON next
    // would be decoded and seen at once.
    ASSERT_EQ(shop->catalogue().loadProducts(testmoney::lak)[0].image, QString());
    // Written behind the repository's back: the cached JSON still stands...
    exec("UPDATE products SET raw_json = json_set(raw_json, '$.image', 'x.png') WHERE id = 'p1'");
    EXPECT_EQ(shop->catalogue().loadProducts(testmoney::lak)[0].image, QString());
    // ...and a stock change alone keeps the cache too.
    shop->stock().adjustStock(QStringLiteral("p1"), -1);
    EXPECT_EQ(shop->catalogue().loadProducts(testmoney::lak)[0].image, QString());
    // The stock is current, 3 - 1 = 2, although the rest of the product comes from the cache:
    // stock is taken from the column at each read and laid over the decoded product.
    EXPECT_EQ(shop->catalogue().loadProducts(testmoney::lak)[0].stock, 2);
    // Deleting another product drops that one alone: p1 stays decoded...
    shop->catalogue().deleteProduct(QStringLiteral("p2"));
    const auto after = shop->catalogue().loadProducts(testmoney::lak);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].image, QString());
    // ...until p1 itself changes, which reads p1 again (and the JSON written behind the
    // repository's back with it).
    shop->catalogue().saveProduct(product("p1", "Latte", 2));
    // The save has dropped p1's decoded copy and nothing has read it since, so this JSON is what
    // the next read decodes. A read placed between the two lines would cache the empty picture
    // again.
    exec("UPDATE products SET raw_json = json_set(raw_json, '$.image', 'y.png') WHERE id = 'p1'");
    EXPECT_EQ(shop->catalogue().loadProducts(testmoney::lak)[0].image, QStringLiteral("y.png"));
    // p1 is asked for twice and answered once, at the place where it first appears.
    const auto updates = shop->catalogue().productsByIds(
            {QStringLiteral("p1"), QStringLiteral("p2"), QStringLiteral("p1")}, testmoney::lak);
    ASSERT_EQ(updates.size(), 2u) << "one update per distinct id";
    ASSERT_TRUE(updates[0].now);
    EXPECT_EQ(updates[0].now->product.image, QStringLiteral("y.png"));
    EXPECT_FALSE(updates[1].now) << "a deleted product is gone from the list";
}

// The rows read on the store's thread, decoded on another, and taken back: the same updates as
// productsByIds, the decoded products kept in the cache, except those written over while the
// worker decoded them.
TEST_F(RepoProducts, RowsDecodedOnAWorkerThreadComeBackAsUpdatesAndFillTheCache)
{
    shop->catalogue().saveProduct(product("p1", "Latte", 3));
    shop->catalogue().saveProduct(product("p2", "Tea", 4));
    core::Product flour = product("i1", "Flour", 9);
    flour.isIngredient = true;
    shop->catalogue().saveProduct(flour);
    // Covers the cases an update must tell apart: two products, an ingredient, an id that does not
    // exist, and a repeated id.
    const QStringList ids{u"p1"_s, u"p2"_s, u"i1"_s, u"gone"_s, u"p1"_s};
    // The rows are moved into the worker, which decodes them without touching the store. The join
    // comes before the result is read, so no lock is needed around it.
    const auto onWorker = [](data::CatalogueRows rows) {
        data::DecodedCatalogue decoded;
        std::thread worker([&] { decoded = data::decodeCatalogueRows(std::move(rows)); });
        worker.join();
        return decoded;
    };
    // Writes each update as id:name:stock, or id:- when there is no product, so that contents and
    // order are compared in one go.
    const auto names = [](const std::vector<data::CatalogueUpdate> &updates) {
        QStringList out;
        for (const data::CatalogueUpdate &u : updates)
            out << (u.now ? u.id + u':' + u.now->product.name + u':' + QString::number(u.now->product.stock)
                          : u.id + u":-"_s);
        return out;
    };
    const QStringList expected{u"p1:Latte:3"_s, u"p2:Tea:4"_s, u"i1:-"_s, u"gone:-"_s};
    // The path has three steps: rows are read on the store's thread, decoded on the worker, and
    // handed back on the store's thread, where keepDecoded fills the cache and makes the updates.
    const std::vector<data::CatalogueUpdate> threaded =
            shop->catalogue().keepDecoded(onWorker(shop->catalogue().readCatalogueRows(ids, testmoney::lak)));
    EXPECT_EQ(names(threaded), expected) << "one update per distinct id; an ingredient and a missing product are gone";
    EXPECT_EQ(names(shop->catalogue().productsByIds(ids, testmoney::lak)), expected);

    // Kept: the next read hands the cached products over, which JSON written behind the
    // repository's back does not change.
    exec("UPDATE products SET raw_json = json_set(raw_json, '$.image', 'x.png') WHERE id = 'p1'");
    // The row now carries the product decoded before, so the worker passes it through, and the
    // picture stays empty although the JSON says x.png.
    data::CatalogueRows again = shop->catalogue().readCatalogueRows({u"p1"_s}, testmoney::lak);
    ASSERT_EQ(again.rows.size(), 1u);
    EXPECT_TRUE(again.rows[0].cached.has_value());
    EXPECT_EQ(shop->catalogue().keepDecoded(onWorker(std::move(again)))[0].now->product.image,
            QString());

    // Written over while on the worker: the update is what was read, and it is not kept (the
    // picture lives in the stored JSON, not in a column, so only a fresh decode shows the new).
    core::Product tea = product("p2", "Tea", 4);
    tea.image = u"green.png"_s;
    shop->catalogue().saveProduct(tea);
    data::CatalogueRows stale = shop->catalogue().readCatalogueRows({u"p2"_s}, testmoney::lak);
    // The save dropped p2 from the cache, so the worker really has to decode this row. With a
    // cached product the rest of the test would prove nothing about late results.
    ASSERT_FALSE(stale.rows[0].cached.has_value());
    tea.image = u"black.png"_s;
    shop->catalogue().saveProduct(tea);
    // The late result still reports green.png, as read. Had it been kept as well, the next read
    // would serve it from the cache and hide black.png until p2 changed again.
    EXPECT_EQ(shop->catalogue().keepDecoded(onWorker(std::move(stale)))[0].now->product.image,
            u"green.png"_s);
    EXPECT_EQ(shop->catalogue().productsByIds({u"p2"_s}, testmoney::lak)[0].now->product.image, u"black.png"_s);
}

TEST_F(RepoProducts, NewProductsGetAnIdAndDeletesTravel)
{
    core::Product p = product("", "Water", 0, false);
    // An empty id gets a made one starting with POS-, and the caller learns it from the return
    // value. A product that brings an id, like p7 below, keeps it.
    const QString id = shop->catalogue().saveNewProduct(p);
    EXPECT_TRUE(id.startsWith(QStringLiteral("POS-"))) << id.toStdString();
    EXPECT_EQ(shop->catalogue().productById(id, testmoney::lak)->name, QStringLiteral("Water"));
    EXPECT_EQ(jobs(), QStringList{QStringLiteral("doc_put s1/products/") + id});
    EXPECT_EQ(shop->catalogue().saveNewProduct(product("p7", "Soda", 0)), QStringLiteral("p7"));

    shop->catalogue().deleteProduct(id);
    EXPECT_FALSE(shop->catalogue().productById(id, testmoney::lak).has_value());
    // The put of the deleted product was still waiting and has gone from the queue. The delete is
    // queued after p7's put, so the shop's other devices still hear of it.
    EXPECT_EQ(jobs(),
            (QStringList{QStringLiteral("doc_put s1/products/p7"),
                    QStringLiteral("doc_delete s1/products/") + id}));
}

TEST_F(RepoProducts, StockAdjustmentsAndLedgerEntries)
{
    shop->catalogue().saveProduct(product("p1", "Latte", 0));
    driver->calls = 0;
    for (const auto &e : entries())
        store().outbox().outboxDone(e);

    // A change of 0 and an empty product id are both ignored early: no job is queued and no push
    // is asked for.
    shop->stock().adjustStock(QStringLiteral("p1"), 0);
    shop->stock().adjustStock(QString(), 5);
    EXPECT_TRUE(jobs().isEmpty());
    EXPECT_EQ(driver->calls, 0) << "not even a push";

    shop->stock().adjustStock(QStringLiteral("p1"), 4);
    EXPECT_EQ(stockColumn("p1"), 4);
    EXPECT_EQ(deltas(), std::vector<double>{4.0});
    EXPECT_EQ(entries()[0].payload["device"], shop->stockDeviceId().toStdString());
    EXPECT_EQ(driver->calls, 1);

    shop->stock().logStockMove({4, QStringLiteral("Noy"), QStringLiteral("p1"),
            QStringLiteral("Latte"), 4, QStringLiteral("restock"), QStringLiteral("in")});
    // This call passes 0 as its fifth value and leaves no trace. The push count of 2 comes from
    // the adjustment and the first entry, and the list holds one move.
    shop->stock().logStockMove({4, QStringLiteral("Noy"), QStringLiteral("p1"),
            QStringLiteral("Latte"), 0, QStringLiteral("none"), QStringLiteral("in")});
    EXPECT_EQ(driver->calls, 2);
    const auto moves = shop->documents().docs(QStringLiteral("stock_moves"));
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0]["qty"], 4);
    EXPECT_EQ(moves[0]["balanceAfter"], 4);
    EXPECT_EQ(moves[0]["byUser"], "Noy");
    EXPECT_EQ(moves[0]["dateMs"], clock.nowMs());
    EXPECT_EQ(jobs().last(),
            QStringLiteral("doc_put s1/stock_moves/")
                    + QString::fromStdString(moves[0]["id"].get<std::string>()));
}

TEST_F(RepoProducts, DocumentWritesQueueTheirJobs)
{
    const QString members = QStringLiteral("members");
    shop->documents().setDoc(members, QStringLiteral("m1"),
            {{"name", "Noy"}, {"points", 10}, {"joined", {{"__ts", 1735689600000}}}});
    shop->documents().setDoc(
            members, QStringLiteral("m1"), {{"phone", "020"}}, data::PosRepository::Merge::Yes);
    // The merge changed the phone and kept the other fields, among them the time, stored as an
    // object with a __ts key, and the id that the store adds to each document it hands out.
    const Json m1 = *shop->documents().doc(members, QStringLiteral("m1"));
    EXPECT_EQ(m1["id"], "m1");
    EXPECT_EQ(m1["name"], "Noy");
    EXPECT_EQ(m1["phone"], "020");
    EXPECT_EQ(m1["joined"], (Json{{"__ts", 1735689600000}}));
    // Two writes, one job: the merge joined the put already waiting. The result is the whole
    // document, so it must not carry mergeKeys.
    ASSERT_EQ(jobs(), QStringList{QStringLiteral("doc_put s1/members/m1")});
    EXPECT_FALSE(entries()[0].payload.contains("mergeKeys"))
            << "folded into a waiting whole-document put";
    for (const auto &e : entries())
        store().outbox().outboxDone(e);
    shop->documents().setDoc(
            members, QStringLiteral("m1"), {{"phone", "021"}}, data::PosRepository::Merge::Yes);
    // With nothing waiting, the same kind of write queues a put of its own that lists the fields
    // it touches, here phone alone.
    EXPECT_EQ(entries()[0].payload["mergeKeys"], Json::array({"phone"}));

    shop->documents().incField(members, QStringLiteral("m1"), QStringLiteral("points"), 5);
    EXPECT_EQ((*shop->documents().doc(members, QStringLiteral("m1")))["points"], 15);
    const int before = driver->calls;
    const int jobCount = int(jobs().size());
    shop->documents().incField(members, QStringLiteral("m1"), QStringLiteral("points"), 0);
    EXPECT_EQ(int(jobs().size()), jobCount);
    EXPECT_EQ(driver->calls, before + 1) << "an increment of 0 still asks for a push";

    const QString added = shop->documents().addDoc(QStringLiteral("shifts"), {{"open", true}});
    EXPECT_TRUE(added.startsWith(QStringLiteral("POS-")));
    shop->documents().deleteDoc(members, QStringLiteral("m1"));
    EXPECT_FALSE(shop->documents().doc(members, QStringLiteral("m1")).has_value());
    // No put is left for m1, although the merge had queued one before the delete. The increment
    // stays, under a key that ends in the clock's time, and the increment of 0 added nothing.
    EXPECT_EQ(jobs(),
            (QStringList{QStringLiteral("doc_inc s1/members/m1#%1").arg(clock.nowMs()),
                    QStringLiteral("doc_put s1/shifts/") + added,
                    QStringLiteral("doc_delete s1/members/m1")}));
    EXPECT_EQ(shop->documents().docs(QStringLiteral("shifts")).size(), 1u);
    EXPECT_TRUE(device->forShop(QStringLiteral("s2"))
                        .documents()
                        .docs(QStringLiteral("shifts"))
                        .empty());
}

// A shop without configuration reads as an empty object, not as a missing one. Each save merges:
// the VAT rate is added beside the name, and both travel in one waiting put.
TEST_F(RepoProducts, ShopConfigurationMergesAndRemoteDocumentsQueueNothing)
{
    EXPECT_EQ(shop->documents().shopConfig(), Json::object());
    shop->documents().saveShopConfig({{"shopName", "Cafe"}});
    shop->documents().saveShopConfig({{"vatRate", 10}});
    const Json config = shop->documents().shopConfig();
    EXPECT_EQ(config["shopName"], "Cafe");
    EXPECT_EQ(config["vatRate"], 10);
    EXPECT_EQ(jobs(), QStringList{QStringLiteral("doc_put s1/config/main")});

    for (const auto &e : entries())
        store().outbox().outboxDone(e);
    // The configuration saves above asked for pushes, so the count restarts here. What arrives
    // from the server must be stored without being queued, or it would be sent straight back.
    driver->calls = 0;
    device->documents().applyRemoteDoc(
            QStringLiteral("root:users"), QStringLiteral("u1"), {{"name", "Noy"}});
    EXPECT_EQ(
            (*device->documents().doc(QStringLiteral("root:users"), QStringLiteral("u1")))["name"],
            "Noy");
    // The delete is given the document's id alone, without its collection.
    device->documents().applyRemoteDocDelete(QStringLiteral("u1"));
    EXPECT_FALSE(device->documents()
                         .doc(QStringLiteral("root:users"), QStringLiteral("u1"))
                         .has_value());
    EXPECT_TRUE(jobs().isEmpty());
    EXPECT_EQ(driver->calls, 0);
}

TEST_F(RepoProducts, PrefetchLoadsTheShopsNetworkPictures)
{
    EXPECT_EQ(testsupport::run(shop->catalogue().prefetchImages(testmoney::lak)), 0)
            << "no image cache: nothing to do";

    testsupport::StubServer server;
    // The count is raised on the server's own threads while the test reads it here, hence the
    // atomic.
    std::atomic<int> hits{0};
    const auto picture = [&](const httplib::Request &, httplib::Response &res) {
        ++hits;
        res.set_header("Connection", "close");
        res.set_content("PNG", "image/png");
    };
    server.get("/api/files/.*", picture);
    server.get("/p.png", picture);
    server.start();
    const QString base = QString::fromStdString(server.baseUrl());

    data::NetImageCache images(path(QStringLiteral("img_cache")));
    const core::ShopFinance finance;
    data::PosRepository::Services services{&clock, &random, &images};
    services.finance = &finance;
    // The old store is closed before the same file is opened again, this time with an image cache.
    // The new one borrows the images and the money settings by pointer, so it must be closed
    // before they go.
    device.reset();
    device = testsupport::run(
            data::PosRepository::open(std::move(services), path(QStringLiteral("vexlo_pos.db"))));
    // The pointer belonged to the store just closed and has to be taken anew.
    shop = &device->forShop(QStringLiteral("s1"));

    core::Product photo = product("p1", "Latte", 0);
    photo.image = base + QStringLiteral("/p.png");
    core::Product bundled = product("p2", "Tea", 0);
    bundled.image = QStringLiteral("assets/tea.png");
    core::Product sugar = product("i1", "Sugar", 0);
    sugar.isIngredient = true;
    sugar.image = base + QStringLiteral("/api/files/sugar.png");
    for (const core::Product &p : {photo, bundled, sugar})
        shop->catalogue().saveProduct(p);
    shop->documents().saveShopConfig(
            {{"logo", (base + QStringLiteral("/api/files/logo.png")).toStdString()}});
    shop->documents().setDoc(QStringLiteral("promotions"), QStringLiteral("pr1"),
            {{"banners",
                    Json::array({(base + QStringLiteral("/api/files/b.png")).toStdString(),
                            (base + QStringLiteral("/api/files/b.png")).toStdString()})}});
    shop->documents().setDoc(QStringLiteral("promotions"), QStringLiteral("pr2"),
            {{"banner", (base + QStringLiteral("/api/files/old.png")).toStdString()}});
    shop->documents().deleteDoc(QStringLiteral("promotions"), QStringLiteral("pr2"));

    // The four are the photo, the ingredient's picture, the logo and b.png, which is listed twice
    // but fetched once. The bundled picture has no network address, and old.png went with its
    // deleted promotion.
    EXPECT_EQ(testsupport::run(shop->catalogue().prefetchImages(testmoney::lak)), 4);
    EXPECT_EQ(hits.load(), 4);

    // After a pull, only the products it wrote are looked up: their network pictures, the
    // ingredients' too, none for a product gone or a bundled picture.
    EXPECT_EQ(shop->catalogue().productImageUrls(
                      {QStringLiteral("i1"), QStringLiteral("p2"), QStringLiteral("gone")}, testmoney::lak),
            QStringList{sugar.image});
    EXPECT_TRUE(shop->catalogue().shopImageUrls().contains(base + QStringLiteral("/api/files/logo.png")));
    device.reset(); // before the image cache and the money settings it borrows
}

TEST_F(RepoProducts, ChangeStreamNamesTheCollection)
{
    QObject context;
    QStringList all, onlyMembers;
    shop->documents().changes(&context, [&](const QString &c) { all << c; });
    shop->documents().changes(
            &context, [&](const QString &c) { onlyMembers << c; }, QStringLiteral("members"));
    shop->documents().setDoc(QStringLiteral("members"), QStringLiteral("m1"), {{"name", "Noy"}});
    shop->catalogue().saveProduct(product("p1", "Latte", 0));
    device->forShop(QStringLiteral("s2"))
            .documents()
            .setDoc(QStringLiteral("members"), QStringLiteral("m2"), {{"name", "Bee"}});
    deliver();
    // Names arrive in the order of the writes. The last one was made in shop s2, though the
    // listener was registered through s1: the stream covers the whole store and does not say which
    // shop changed.
    EXPECT_EQ(all,
            (QStringList{QStringLiteral("members"), QStringLiteral("products"),
                    QStringLiteral("members")}));
    EXPECT_EQ(onlyMembers, (QStringList{QStringLiteral("members"), QStringLiteral("members")}));
}

} // namespace
