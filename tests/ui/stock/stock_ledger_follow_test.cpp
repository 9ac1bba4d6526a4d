// The stock room as the program opens it: its ledger tab follows the stock as it moves, without
// leaving the screen.

#include "base/clock.h"
#include "core/catalogue/product.h"
#include "core/staff/shop_user.h"
#include "data/stock/stock_desk.h"
#include "ui/kit/navigator.h"
#include "ui/runtime_root_fixture.h"
#include "ui/stock/stock_ledger_screen.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace {

class StockLedgerFollow : public uitest::RuntimeRootTest
{};

TEST_F(StockLedgerFollow, ARestockAndAWriteOffShowInTheOpenLedger)
{
    // The store stamps movements on the test's clock; the ledger reads the month of the
    // program's.
    clock.setNowMs(QDateTime::currentMSecsSinceEpoch());
    data::PosRepository &shop = runtime.repoFor(u"s1"_s);
    core::Product rice(u"p1"_s, u"Rice"_s, 1000, u"Food"_s, {});
    rice.trackStock = true;
    rice.stock = 5;
    shop.catalogue().saveProduct(rice);
    core::ShopUser owner;
    owner.username = u"owner@shop.la"_s;
    owner.name = u"Owner"_s;
    owner.role = u"Admin"_s;
    owner.shopId = u"s1"_s;
    QWidget *page = pages.make(ui::pages::stock, ui::ShopArgs{owner, {}});
    root->navigator()->push(page);
    testsupport::spin();
    auto *ledger = page->findChild<ui::StockLedgerScreen *>(u"ledger-screen"_s);
    ASSERT_TRUE(ledger);
    const auto loaded = [&] { return !ledger->model().isLoading() && ledger->model().result(); };
    ASSERT_TRUE(testsupport::spinUntil(loaded, 5000));
    const qint64 received = ledger->model().result()->totalReceive();
    const qint64 wasted = ledger->model().result()->totalWaste() + ledger->model().result()->totalAdjust();

    data::StockDesk desk(shop, clock);
    desk.restock(u"p1"_s, 3, std::nullopt, 0, QString());
    EXPECT_TRUE(testsupport::spinUntil(
            [&] { return loaded() && ledger->model().result()->totalReceive() == received + 3; }, 5000))
            << "the restock shows without leaving the screen";
    desk.stockOut(u"p1"_s, 2, std::nullopt, data::StockDesk::outReasons().front());
    EXPECT_TRUE(testsupport::spinUntil([&] {
        return loaded()
                && ledger->model().result()->totalWaste() + ledger->model().result()->totalAdjust()
                != wasted;
    }, 5000)) << "and so does the write-off";
}

} // namespace
