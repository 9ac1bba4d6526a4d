// The documents of a pull paged by bytes as well as by count: products that carry their
// pictures inline come in smaller pages, every one of them once and in order. A stream read
// from its beginning asks for a small page first.

#include "sync_fixture.h"
#include "local_core/store/catalogue_store.h"

#include <vector>

using namespace storetest;

namespace {

// The in-memory server, noting the page size each documents page was asked for with.
class PageNotingTarget : public InMemoryTarget
{
public:
    QCoro::Task<std::vector<local_core::RemoteDoc>> fetchDocsSince(
            std::optional<QString> cursor, int pageSize, QString shopId) override
    {
        asked.push_back(pageSize);
        return InMemoryTarget::fetchDocsSince(std::move(cursor), pageSize, std::move(shopId));
    }
    std::vector<int> asked;
};

class PullPageBytes : public StoreTest
{
};

TEST_F(PullPageBytes, PicturesInlineMakeSmallerPagesAndEveryProductArrives)
{
    const struct
    {
        const char *name;
        const char *shop;
        int pictureBytes;
        int laterPages; // the size asked for after the first page
    } cases[] = {{"plain products", "s1", 0, 50}, {"20 kB pictures", "s2", 20000, 24}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString shop = QString::fromLatin1(c.shop);
        PageNotingTarget target;
        // Pages of at most 50 and about 500 kB.
        local_core::SyncEngine engine(*db, target, local_core::SyncEngine::kMaxTries,
                local_core::SyncEngine::kBatchSize, local_core::PullPaging{50, 20, 500000});
        constexpr int kProducts = 120;
        for (int i = 0; i < kProducts; ++i)
            target.serverPutDoc(shop, QStringLiteral("products"),
                    QStringLiteral("p%1").arg(i, 3, 10, QLatin1Char('0')),
                    base::Json{{"name", "Item"}, {"priceM", 1000},
                            {"image", std::string(size_t(c.pictureBytes), 'A')}});
        for (int call = 0; call < 10; ++call)
            if (!testsupport::run(engine.pull(shop)).more)
                break;
        ASSERT_GE(target.asked.size(), 2u);
        EXPECT_EQ(target.asked.front(), 50);
        for (size_t i = 1; i < target.asked.size(); ++i)
            EXPECT_EQ(target.asked[i], c.laterPages) << "page " << i;
        const QStringList ids = db->catalogue().productIds(shop, local_core::LocalDb::Ingredients::Include);
        ASSERT_EQ(ids.size(), kProducts);
        for (int i = 0; i < kProducts; ++i)
            EXPECT_TRUE(ids.contains(QStringLiteral("p%1").arg(i, 3, 10, QLatin1Char('0')))) << i;
    }
}

TEST_F(PullPageBytes, AFirstPullAsksForASmallPageFirstAndALaterPullForFullPages)
{
    const struct
    {
        const char *name;
        const char *shop;
        int firstPageSize;
        int firstAsked;
    } cases[] = {{"small first page", "s1", 10, 10}, {"first page above the page size", "s2", 500, 50}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString shop = QString::fromLatin1(c.shop);
        PageNotingTarget target;
        local_core::SyncEngine engine(*db, target, local_core::SyncEngine::kMaxTries,
                local_core::SyncEngine::kBatchSize,
                local_core::PullPaging{50, 20, local_core::PullPaging{}.pageBytes, c.firstPageSize});
        const auto put = [&](int i) {
            target.serverPutDoc(shop, QStringLiteral("products"),
                    QStringLiteral("p%1").arg(i, 3, 10, QLatin1Char('0')),
                    base::Json{{"name", "Item"}, {"priceM", 1000}});
        };
        constexpr int kProducts = 120;
        for (int i = 0; i < kProducts; ++i)
            put(i);
        const auto first = testsupport::run(engine.pull(shop));
        ASSERT_FALSE(first.message);
        ASSERT_FALSE(first.more);
        ASSERT_GE(target.asked.size(), 3u);
        EXPECT_EQ(target.asked.front(), c.firstAsked);
        for (size_t i = 1; i < target.asked.size(); ++i)
            EXPECT_EQ(target.asked[i], 50) << "page " << i;
        EXPECT_EQ(db->catalogue().productIds(shop, local_core::LocalDb::Ingredients::Include).size(), kProducts);

        // From the stored cursor on, full pages at once.
        put(kProducts);
        target.asked.clear();
        ASSERT_FALSE(testsupport::run(engine.pull(shop)).message);
        ASSERT_FALSE(target.asked.empty());
        EXPECT_EQ(target.asked.front(), 50);
        EXPECT_EQ(db->catalogue().productIds(shop, local_core::LocalDb::Ingredients::Include).size(), kProducts + 1);
    }
}

} // namespace
