// The category list saved on one device reaches a second device of the shop through the real
// stand-in server on loopback.

#include "base/clock.h"
#include "base/random.h"
#include "core/catalogue/category_list.h"
#include "core/docstore/firebase_firestore.h"
#include "data/audit/audit_log.h"
#include "data/docstore/repo_fs_backend.h"
#include "data/store/pos_repository.h"
#include "data/sync/sync_links.h"
#include "support/async_test.h"
#include "support/server_process.h"
#include "support/temp_dir_test.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

namespace {

using namespace Qt::StringLiterals;

class CategoryListServer : public testsupport::TempDirTest
{
protected:
    struct Device
    {
        std::unique_ptr<data::PosRepository> repo;
        data::PosRepository *shop = nullptr;
        std::shared_ptr<data::RepoFsBackend> facade;
    };

    void SetUp() override
    {
        TempDirTest::SetUp();
        data::AuditLog::reset();
        data::AuditLog::install({});
        owner = server.createShopOwner();
        open(counter, "counter", owner.token);
        open(office, "office", server.signIn(owner.email, owner.password).token);
        ASSERT_TRUE(pumpUntil([&] {
            return counter.shop->realtimeConnected() && office.shop->realtimeConnected();
        }));
    }
    void TearDown() override
    {
        core::FirebaseFirestore::useBackend(nullptr);
        for (Device *d : {&counter, &office}) {
            if (d->repo)
                d->shop->stopSync();
        }
        for (Device *d : {&counter, &office}) {
            if (!d->repo)
                continue;
            d->facade.reset();
            d->repo.reset();
        }
        data::AuditLog::reset();
        data::AuditLog::install({});
    }
    void open(Device &d, const char *name, const QString &token)
    {
        d.repo = testsupport::run(
                data::PosRepository::open({&clock, &random, nullptr, data::serverSyncLinks(clock)},
                        path(QString::fromUtf8(name) + QStringLiteral(".db"))));
        d.shop = &d.repo->forShop(owner.shopId);
        d.facade = std::make_shared<data::RepoFsBackend>(*d.repo);
        d.shop->configureSync(server.baseUrl(), token);
        d.shop->startAutoSync();
    }
    bool pumpUntil(const std::function<bool()> &done, int timeoutMs = 8000)
    {
        QElapsedTimer t;
        t.start();
        const qint64 from = clock.nowMs();
        while (!done() && t.elapsed() < timeoutMs) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            clock.setNowMs(from + t.elapsed());
        }
        return done();
    }

    testsupport::ServerProcess server;
    testsupport::ServerAccount owner;
    base::ManualClock clock;
    base::SeededRandom random{11};
    Device counter;
    Device office;
};

TEST_F(CategoryListServer, SavedListReachesTheOtherDevice)
{
    core::FirebaseFirestore::useBackend(office.facade);
    core::CategoryManagerModel model(owner.shopId);
    testsupport::run(model.load());
    model.put(core::CategoryDef(u"med_tab"_s, u"ຢາເມັດ"_s, u"pill"_s), std::nullopt);
    ASSERT_EQ(testsupport::run(model.save()), core::CategoryManagerModel::SaveOutcome::Saved);

    ASSERT_TRUE(pumpUntil([&] {
        const base::Json config = counter.shop->shopConfig();
        return config.contains("categories") && config["categories"].size() == 6;
    }));
    core::FirebaseFirestore::useBackend(counter.facade);
    core::CategoryManagerModel seen(owner.shopId);
    testsupport::run(seen.load());
    ASSERT_EQ(seen.categories().size(), 6);
    EXPECT_EQ(seen.categories().last().value(), u"med_tab"_s);
    EXPECT_EQ(seen.categories().last().icon(), u"pill"_s);
}

} // namespace
