#include "ui/cart/counter_lists.h"
#include "support/money_values.h"

#include "core/catalogue/product.h"
#include "core/money/shop_finance.h"
#include "data/repo_fixture.h"
#include "local_core/local_db.h"
#include "local_core/store/catalogue_store.h"
#include "local_core/store/pulls_store.h"
#include "support/async_test.h"

#include <QCoreApplication>
#include <QTimer>

using namespace repotest;
using namespace Qt::StringLiterals;

namespace {

class CounterListsTest : public RepoTest
{
protected:
    static core::Product item(const QString &id, const QString &name, bool ingredient = false)
    {
        core::Product p(id, name, testmoney::kip(1000), u"Food"_s, {});
        p.isIngredient = ingredient;
        p.trackStock = true;
        p.stock = 5;
        return p;
    }
    QStringList names() const
    {
        QStringList out;
        for (const core::Product &p : lists->products())
            out << p.name;
        return out;
    }
    void watchLoaded()
    {
        lists = std::make_unique<ui::CounterLists>(*shop, clock, u"s1"_s, finance);
        QObject::connect(lists.get(), &ui::CounterLists::productsChanged, lists.get(),
                [this] { ++updates; });
        lists->watch();
        lists->applyPendingNow();
        updates = 0;
    }

    core::ShopFinance finance; // kip
    std::unique_ptr<ui::CounterLists> lists;
    int updates = 0;
};

TEST_F(CounterListsTest, APulledPageIsMergedInTheStoresOrderWithoutReadingTheCatalogue)
{
    local_core::LocalDb &db = store();
    // As pulled before (no local change waits, so the server's next versions apply).
    for (const char *n : {"Banana", "Durian"}) {
        const QString id = QString::fromLatin1(n).toLower();
        db.pulls().applyRemoteProduct(u"s1"_s, id, item(id, QString::fromLatin1(n)).toJson());
    }
    db.pulls().applyRemoteProduct(u"s1"_s, u"milk"_s, item(u"milk"_s, u"Milk"_s, true).toJson());
    deliver();
    watchLoaded();
    ASSERT_EQ(names(), (QStringList{u"Banana"_s, u"Durian"_s}));
    const quint64 reads = shop->catalogue().catalogueReads();

    // One page: two new products, one renamed (it moves), one deleted, an ingredient.
    db.atomically([&] {
        db.pulls().applyRemoteProduct(u"s1"_s, u"cherry"_s, item(u"cherry"_s, u"Cherry"_s).toJson());
        db.pulls().applyRemoteProduct(u"s1"_s, u"apple"_s, item(u"apple"_s, u"Apple"_s).toJson());
        db.pulls().applyRemoteProduct(u"s1"_s, u"durian"_s, item(u"durian"_s, u"Avocado"_s).toJson());
        db.pulls().applyRemoteProductDelete(u"s1"_s, u"banana"_s);
        db.catalogue().applyStockDeltaLocal(u"s1"_s, u"milk"_s, -1);
    });
    shop->stock().adjustStock(u"cherry"_s, -2); // a second event of the same burst
    deliver();
    lists->applyPendingNow();
    EXPECT_EQ(names(), (QStringList{u"Apple"_s, u"Avocado"_s, u"Cherry"_s}));
    EXPECT_EQ(lists->products().at(2).stock, -2) << "new here at 0, then 2 sold";
    EXPECT_EQ(updates, 1) << "the burst is one update";
    EXPECT_EQ(lists->lastChangedIds(), (QSet<QString>{u"cherry"_s, u"apple"_s, u"durian"_s,
                                               u"banana"_s, u"milk"_s}));

    // A sale's stock change shows at the next turn of the event loop, in place.
    shop->stock().adjustStock(u"apple"_s, -1);
    ASSERT_TRUE(testsupport::spinUntil([&] { return lists->products().at(0).stock == -1; }));
    EXPECT_EQ(updates, 2);
    EXPECT_EQ(names(), (QStringList{u"Apple"_s, u"Avocado"_s, u"Cherry"_s}));
    EXPECT_EQ(shop->catalogue().catalogueReads(), reads) << "only the products named were read";
}

TEST_F(CounterListsTest, TheFirstScreenfulShowsBeforeTheRestIsDecoded)
{
    constexpr int kProducts = ui::CounterLists::kFirstScreen + 200;
    local_core::LocalDb &db = store();
    db.atomically([&] {
        for (int i = 0; i < kProducts; ++i) {
            const QString id = u"p%1"_s.arg(i, 4, 10, QLatin1Char('0'));
            db.pulls().applyRemoteProduct(u"s1"_s, id, item(id, u"Item "_s + id).toJson());
        }
    });
    deliver();
    lists = std::make_unique<ui::CounterLists>(*shop, clock, u"s1"_s, finance);
    lists->watch();
    EXPECT_FALSE(lists->loadingProducts());
    EXPECT_EQ(lists->products().size(), ui::CounterLists::kFirstScreen);
    ASSERT_TRUE(testsupport::spinUntil([&] { return lists->products().size() == kProducts; }));
    const std::vector<core::Product> stored = shop->catalogue().loadProducts(testmoney::lak);
    for (int i = 0; i < kProducts; ++i)
        ASSERT_EQ(lists->products().at(i).id, stored[size_t(i)].id) << i;
}

// The rest of a load is decoded on the worker while the loop goes on: products written
// meanwhile, a reload and the counter's end in the middle of a batch leave no stale or lost row.
TEST_F(CounterListsTest, WritesAReloadAndTheEndWhileTheWorkerDecodesLeaveTheStoresList)
{
    constexpr int kProducts = ui::CounterLists::kFirstScreen + 3000;
    local_core::LocalDb &db = store();
    const auto idOf = [](int i) { return u"p%1"_s.arg(i, 5, 10, QLatin1Char('0')); };
    db.atomically([&] {
        for (int i = 0; i < kProducts; ++i)
            db.pulls().applyRemoteProduct(u"s1"_s, idOf(i), item(idOf(i), u"Item "_s + idOf(i)).toJson());
    });
    deliver();
    const auto matchesStore = [&] {
        const std::vector<core::Product> stored = shop->catalogue().loadProducts(testmoney::lak);
        if (lists->products().size() != qsizetype(stored.size()))
            return false;
        for (size_t i = 0; i < stored.size(); ++i)
            if (lists->products().at(qsizetype(i)).name != stored[i].name)
                return false;
        return true;
    };
    for (const char *when : {"written while loading", "reloaded while loading"}) {
        SCOPED_TRACE(when);
        lists = std::make_unique<ui::CounterLists>(*shop, clock, u"s1"_s, finance);
        lists->watch();
        ASSERT_EQ(lists->products().size(), ui::CounterLists::kFirstScreen);
        QCoreApplication::processEvents(); // a batch goes to the worker
        // Renamed: one shown already, one on its way, one still queued.
        for (int i : {3, ui::CounterLists::kFirstScreen + 1, kProducts - 1})
            shop->catalogue().saveProduct(
                    item(idOf(i), u"Renamed "_s + idOf(i) + QString::fromLatin1(when)));
        if (QLatin1String(when) == QLatin1String("reloaded while loading"))
            lists->reloadProducts();
        ASSERT_TRUE(testsupport::spinUntil(matchesStore, 120000)); // a sanitized run on a loaded machine
        lists->reloadProducts();
        QCoreApplication::processEvents();
        lists.reset(); // a batch on the worker: its result goes nowhere
    }
}

// A page that renames listed products: those still between their neighbours keep their rows,
// the others move, and the list ends in the store's order either way.
TEST_F(CounterListsTest, RenamedProductsEndInTheStoresOrder)
{
    struct RenameCase
    {
        const char *name;
        std::vector<std::pair<const char *, const char *>> renames; // id, new name
    };
    const RenameCase cases[] = {
            {"between its neighbours still", {{"banana", "Blueberry"}}},
            {"past its neighbour", {{"banana", "Date"}}},
            {"to the front", {{"durian", "Aardvark"}}},
            {"two neighbours trading places", {{"banana", "Coconut"}, {"cherry", "Blackberry"}}},
            {"all of them, order kept", {{"apple", "Apricot"}, {"banana", "Bilberry"},
                                                {"cherry", "Citron"}, {"durian", "Dragonfruit"}}},
    };
    local_core::LocalDb &db = store();
    for (const RenameCase &c : cases) {
        SCOPED_TRACE(c.name);
        for (const char *n : {"Apple", "Banana", "Cherry", "Durian"}) {
            const QString id = QString::fromLatin1(n).toLower();
            db.pulls().applyRemoteProduct(u"s1"_s, id, item(id, QString::fromLatin1(n)).toJson());
        }
        deliver();
        watchLoaded();
        ASSERT_EQ(names(), (QStringList{u"Apple"_s, u"Banana"_s, u"Cherry"_s, u"Durian"_s}));
        db.atomically([&] {
            for (const auto &[id, name] : c.renames)
                db.pulls().applyRemoteProduct(u"s1"_s, QString::fromLatin1(id),
                        item(QString::fromLatin1(id), QString::fromLatin1(name)).toJson());
        });
        deliver();
        lists->applyPendingNow();
        QStringList stored;
        for (const core::Product &p : shop->catalogue().loadProducts(testmoney::lak))
            stored << p.name;
        EXPECT_EQ(names(), stored);
        EXPECT_EQ(updates, 1);
    }
}

// The pages of a first pull come faster than the worker decodes them: the list takes what is
// decoded at most once a quarter second of the counter's clock, not page by page, and reads
// only the products the pages name.
TEST_F(CounterListsTest, ABurstOfPagesJoinsTheListAtMostOnceAQuarterSecond)
{
    constexpr int kPages = 5;
    constexpr int kPage = 1000; // more products than the batches on their way hold at once
    static_assert(kPages * kPage > ui::CounterLists::kBatchesInFlight * ui::CounterLists::kMaxBatch);
    const auto idOf = [](int i) { return u"p%1"_s.arg(i, 5, 10, QLatin1Char('0')); };
    struct BurstCase
    {
        const char *name;
        qint64 msPerTurn; // the clock moves by this at every turn of the event loop
        bool mergesDuringBurst;
    };
    const BurstCase cases[] = {
            {"the clock stands still", 0, false},
            {"a quarter second a turn", ui::CounterLists::kMergeEveryMs, true},
    };
    local_core::LocalDb &db = store();
    int written = 0;
    for (const BurstCase &c : cases) {
        SCOPED_TRACE(c.name);
        watchLoaded();
        const qsizetype before = lists->products().size();
        ASSERT_EQ(before, written);
        const quint64 reads = shop->catalogue().catalogueReads();
        const qint64 start = clock.nowMs();
        std::vector<qint64> updatedAt;
        QObject::connect(lists.get(), &ui::CounterLists::productsChanged, lists.get(),
                [&] { updatedAt.push_back(clock.nowMs()); });
        for (int page = 0; page < kPages; ++page) {
            db.atomically([&] {
                for (int k = 0; k < kPage; ++k, ++written)
                    db.pulls().applyRemoteProduct(u"s1"_s, idOf(written),
                            item(idOf(written), u"Item "_s + idOf(written)).toJson());
            });
        }
        QTimer turn;
        turn.setInterval(0);
        QObject::connect(&turn, &QTimer::timeout, &turn, [&] { clock.advance(c.msPerTurn); });
        turn.start();
        ASSERT_TRUE(testsupport::spinUntil(
                [&] { return lists->products().size() == before + kPages * kPage; }, 60000));
        turn.stop();

        ASSERT_FALSE(updatedAt.empty());
        if (c.mergesDuringBurst)
            EXPECT_GE(updatedAt.size(), 2u) << "products joined while the pages kept coming";
        else
            EXPECT_EQ(updatedAt.size(), 1u) << "five pages, one update";
        // Every update but the one at the burst's end waited its quarter second.
        qint64 last = start;
        for (size_t i = 0; i + 1 < updatedAt.size(); ++i) {
            EXPECT_GE(updatedAt[i] - last, ui::CounterLists::kMergeEveryMs) << i;
            last = updatedAt[i];
        }
        EXPECT_EQ(shop->catalogue().catalogueReads(), reads) << "no whole reload";
        const std::vector<core::Product> stored = shop->catalogue().loadProducts(testmoney::lak);
        ASSERT_EQ(lists->products().size(), qsizetype(stored.size()));
        for (size_t i = 0; i < stored.size(); ++i)
            ASSERT_EQ(lists->products().at(qsizetype(i)).id, stored[i].id) << i;
    }
}

// While a first pull's pages come in, the merges run on the worker from the list as it was.
// A change the loop makes to the list meanwhile (here a product renamed in memory at every
// turn) must not be undone by a merge made before it: the merge is taken in first.
TEST_F(CounterListsTest, AMergeMadeOnTheWorkerNeverUndoesAChangeTheLoopMadeMeanwhile)
{
    constexpr int kPages = 5;
    constexpr int kPage = 1000;
    const auto idOf = [](int i) { return u"p%1"_s.arg(i, 5, 10, QLatin1Char('0')); };
    local_core::LocalDb &db = store();
    db.pulls().applyRemoteProduct(u"s1"_s, u"kept"_s, item(u"kept"_s, u"A kept item"_s).toJson());
    deliver();
    watchLoaded();
    for (int page = 0; page < kPages; ++page)
        db.atomically([&] {
            for (int k = 0; k < kPage; ++k) {
                const int i = page * kPage + k;
                db.pulls().applyRemoteProduct(u"s1"_s, idOf(i), item(idOf(i), u"Item "_s + idOf(i)).toJson());
            }
        });
    int renames = 0;
    double lastSet = 0; // the price the loop set last
    double setting = 0; // the price being set now
    int undone = 0; // lists shown with another price
    QObject::connect(lists.get(), &ui::CounterLists::productsChanged, lists.get(), [&] {
        const core::Product &first = lists->products().front();
        if (lastSet > 0
                && (first.id != u"kept"_s || (first.priceM.toDouble() != lastSet && first.priceM.toDouble() != setting)))
            ++undone;
    });
    QTimer turn;
    turn.setInterval(0);
    QObject::connect(&turn, &QTimer::timeout, &turn, [&] {
        clock.advance(ui::CounterLists::kMergeEveryMs);
        setting = 1000 + ++renames;
        data::CatalogueUpdate u{u"kept"_s, data::CatalogueEntry{item(u"kept"_s, u"A kept item"_s), 0}};
        u.now->product.priceM = testmoney::money(setting, "LAK");
        lists->applyProductUpdates({u});
        lastSet = std::exchange(setting, 0);
    });
    turn.start();
    ASSERT_TRUE(testsupport::spinUntil(
            [&] { return lists->products().size() == 1 + kPages * kPage; }, 60000));
    turn.stop();
    lists->applyPendingNow();

    EXPECT_GT(updates, renames + 1); // merges came in while the loop renamed
    EXPECT_EQ(undone, 0);
    ASSERT_FALSE(lists->products().isEmpty());
    EXPECT_EQ(lists->products().front().id, u"kept"_s);
    EXPECT_EQ(lists->products().front().priceM.toDouble(), lastSet) << "the last change stands";
    const std::vector<core::Product> stored = shop->catalogue().loadProducts(testmoney::lak);
    ASSERT_EQ(lists->products().size(), qsizetype(stored.size()));
    for (size_t i = 0; i < stored.size(); ++i)
        ASSERT_EQ(lists->products().at(qsizetype(i)).id, stored[i].id) << i;
}

} // namespace
