// The stock room's reconcile against the stand-in server on loopback: a device that holds a
// stock the server's movements do not add up to is corrected, shown, and the list follows.

#include "base/prefs.h"
#include "support/money_values.h"
#include "base/sqlite.h"
#include "core/money/shop_finance.h"
#include "core/staff/perms.h"
#include "data/catalogue/shop_category_store.h"
#include "data/stock/stock_room_watch.h"
#include "data/two_devices_fixture.h"
#include "local_core/store/outbox_store.h"
#include "ui/kit/pages/navigator.h"
#include "ui/kit/pages/root_window.h"
#include "ui/pos/fake_product_forms.h"
#include "ui/stock/stock_room_tools.h"

#include <QAbstractButton>
#include <QLabel>

using namespace Qt::StringLiterals;

namespace {

class StockReconcileServer : public testsupport::TwoDevicesTest
{
protected:
    StockReconcileServer()
        : TwoDevicesTest(84, 20000)
    { }
    void SetUp() override
    {
        openDevices(counter, "counter", kitchen, "kitchen");
        firestore.useBackend(counter.facade);
        perms.setRole(u"Admin"_s);
        ui::RootWindow::Options options;
        options.home = [] { return new QWidget; };
        options.perms = &perms;
        root = std::make_unique<ui::RootWindow>(clock, std::move(options));
        root->resize(1024, 768);
        root->show();
    }
    void TearDown() override
    {
        root.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TwoDevicesTest::TearDown();
    }
    template <typename T = QWidget> T *find(const QString &name) { return root->findChild<T *>(name); }
    QString text(const QString &name)
    {
        auto *label = find<QLabel>(name);
        return label ? label->text() : u"<missing>"_s;
    }
    // Presses the button once it is on the screen (a dialog opens a moment after the press
    // that asks for it), then lets what the press started run.
    void press(const QString &name)
    {
        ASSERT_TRUE(pumpUntil([&] { return find<QAbstractButton>(name) != nullptr; })) << name.toStdString();
        find<QAbstractButton>(name)->click();
        testsupport::spin();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QString shownStock()
    {
        auto *row = find(u"stock-row-tea"_s);
        auto *label = row ? row->findChild<QLabel *>(u"stock-row-stock"_s) : nullptr;
        return label ? label->text() : u"<none>"_s;
    }

    testsupport::ServerDevice counter, kitchen;
    core::Perms perms; // the rights of the person at the till
    core::ShopFinance finance; // the shop's base currency, kip
    std::unique_ptr<ui::RootWindow> root;
    base::MemoryPrefs prefs;
    data::StockRoomWatch source{firestore};
    data::ShopCategoryStore categories{firestore};
    countertest::FakeProductForms forms;
};

} // namespace

TEST_F(StockReconcileServer, AStockTheServerDoesNotHoldIsCorrectedAndShown)
{
    core::Product tea(u"tea"_s, u"Tea"_s, testmoney::kip(15000), u"Drink"_s, {});
    tea.trackStock = true;
    tea.stock = 1200;
    counter.shop->catalogue().saveProduct(tea);
    counter.shop->stock().adjustStock(u"tea"_s, -1200);
    // Every job pushed, the stock's two movements with them (the pending count is of sales only).
    ASSERT_TRUE(pumpUntil([&] { return counter.repo->localDb().outbox().outboxCount() == 0; }));
    ASSERT_TRUE(pumpUntilFirstReconcile(counter));
    // The device's figure went wrong (a restored backup): the server's movements add up to 0.
    base::Statement wrong(counter.repo->localDb().database().handle(),
            "UPDATE products SET stock = 1200 WHERE id = 'tea'");
    wrong.run();

    auto tools = std::make_shared<ui::StockRoomTools>(*counter.shop, forms, perms, ui::StockRoomTools::ExportFn{});
    ui::StockManagementScreen::Actions actions;
    ui::StockRoomTools::install(tools, actions);
    ui::StockManagementScreen::Services services{
            source, categories, prefs, clock, perms, finance, {}, nullptr};
    ui::Navigator::of(root.get())->push(new ui::StockManagementScreen(owner.shopId, services, std::move(actions)));
    ASSERT_TRUE(pumpUntil([&] { return shownStock() != u"<none>"_s; }));

    press(u"stock-action-reconcile"_s);
    press(u"action-primary"_s);
    ASSERT_TRUE(pumpUntil([&] { return find(u"reconcile-result-dialog"_s) != nullptr; }));
    EXPECT_EQ(text(u"reconcile-result-title"_s), u"📦 ປັບສະຕັອກໃຫ້ກົງເຊີເວີ 1 ລາຍການ"_s);
    auto *row = find(u"reconcile-row-0"_s);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->findChild<QLabel *>(u"reconcile-row-figures"_s)->text(), u"1,200 → 0"_s);
    EXPECT_TRUE(pumpUntil([&] { return shownStock() == u"ສະຕ໊ອກ: 0"_s; })) << shownStock().toStdString();
    press(u"reconcile-result-ok"_s);

    press(u"stock-action-reconcile"_s);
    press(u"action-primary"_s);
    ASSERT_TRUE(pumpUntil([&] { return find(u"reconcile-result-dialog"_s) != nullptr; }));
    EXPECT_EQ(text(u"reconcile-result-title"_s), u"✅ ສະຕັອກກົງກັບເຊີເວີແລ້ວ"_s);
}
