/*
 * Puts the stock screen on a root window with everything it reads from, so a test acts by object
 * name and checks what is shown or stored. SetUp opens the repository, builds a backend over it
 * and gives that to the firestore facade, which the watch and the category store were built on. A
 * test seeds products and rights, calls openStock, then clicks; settle after a step runs the work
 * it started.
 */
#pragma once

// The stock room on real widgets over the document facade on a fresh SQLite store of shop
// "s1", with device preferences in memory, a manual clock and the person's rights set per test.

#include "base/prefs.h"
#include "base/random.h"
#include "core/catalogue/product.h"
#include "core/docstore/firebase_firestore.h"
#include "core/money/shop_currency.h"
#include "core/staff/perms.h"
#include "data/catalogue/shop_category_store.h"
#include "data/docstore/repo_fs_backend.h"
#include "data/images/image_loader.h"
#include "data/stock/stock_room_watch.h"
#include "data/store/pos_repository.h"
#include "ui/kit/pages/navigator.h"
#include "ui/stock/stock_management_screen.h"
#include "ui/ui_fixture.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTemporaryDir>

#include <memory>

namespace uitest {

class StockRoomTest : public RootTest
{
protected:
    void SetUp() override
    {
        RootTest::SetUp();
        repo = testsupport::run(data::PosRepository::open(
                {&clock, &random}, dir.filePath(QStringLiteral("vexlo_pos.db"))));
        shop = &repo->forShop(QStringLiteral("s1"));
        backend = std::make_shared<data::RepoFsBackend>(*repo, finance);
        firestore.useBackend(backend);
        staff.perms.setRole(QStringLiteral("Admin"));
    }
    void TearDown() override
    {
        RootTest::TearDown();
        staff.perms.reset();
        // The backend was built over *repo, so the facade and the fixture both let go of it before
        // the repository is destroyed.
        firestore.useBackend(nullptr);
        backend.reset();
        repo.reset();
    }

    // A cashier holding exactly `keys` of the stock room's rights.
    void grant(std::initializer_list<const char *> keys)
    {
        staff.perms.setRole(QStringLiteral("Cashier"));
        // All five rights are first written as false, so none that the role may bring along stays
        // on; grant({"stock.manage"}) leaves the other four off.
        base::Json overrides = base::Json::object();
        for (const char *k : {"stock.manage", "stock.view", "report.profit", "product.add", "product.edit"})
            overrides[k] = false;
        for (const char *k : keys)
            overrides[k] = true;
        staff.perms.setOverrides(overrides);
    }

    void saveProduct(const core::Product &p)
    {
        testsupport::run(firestore
                                 .collection(QStringLiteral("shops/s1/products"))
                                 .doc(p.id)
                                 .set(p.toJson()));
    }

    ui::StockManagementScreen *openStock(ui::StockManagementScreen::Actions actions = {})
    {
        ui::StockManagementScreen::Services services{
                source, categories, prefs, clock, staff.perms, finance, {}, &images, &staff.cashier};
        auto *screen = new ui::StockManagementScreen(QStringLiteral("s1"), services, std::move(actions));
        // click and shown search from the root, so pop an open stock screen before pushing a
        // second one, or the first match may be in the old page.
        ui::Navigator::of(root.get())->push(screen);
        settle();
        return screen;
    }
    void settle()
    {
        testsupport::spin();
        flushDeletes();
    }
    void click(const QString &name)
    {
        auto *button = root->findChild<QAbstractButton *>(name);
        // A failed ASSERT leaves click alone; the calling test runs on.
        ASSERT_TRUE(button) << name.toStdString();
        button->click();
        settle();
    }
    bool shown(const QString &name) const
    {
        auto *w = root->findChild<QWidget *>(name);
        // False both for a missing widget and for one that is hidden.
        return w && w->isVisibleTo(root.get());
    }

    QTemporaryDir dir;
    base::SeededRandom random{7};
    base::MemoryPrefs prefs;
    std::unique_ptr<data::PosRepository> repo;
    data::PosRepository *shop = nullptr;
    std::shared_ptr<data::RepoFsBackend> backend;
    data::StockRoomWatch source{firestore};
    data::ImageLoader images{nullptr};
    data::ShopCategoryStore categories{firestore};
};

} // namespace uitest
