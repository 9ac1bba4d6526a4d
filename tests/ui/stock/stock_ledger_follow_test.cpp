// The stock room as the program opens it: its ledger tab follows the stock as it moves, without
// leaving the screen, and the list and the ledger name a category by its label.

#include "base/clock.h"
#include "support/money_values.h"
#include "core/catalogue/product.h"
#include "core/staff/shop_user.h"
#include "data/stock/stock_desk.h"
#include "ui/kit/pages/navigator.h"
#include "ui/runtime_root_fixture.h"
#include "ui/stock/stock_ledger_screen.h"

#include <QDateTime>
#include <QLabel>
#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace {

// Opens the stock room through the program's page registry and checks that its ledger and list
// keep up with the store. Each test sets the clock to the present, writes products through the
// shop's repository, then opens the page and finds the ledger inside it. Later stock changes go
// through a separate StockDesk, so the screen has to learn of them from the store. Loads finish
// asynchronously, so the tests spin the event loop until a condition holds or five seconds pass.
class StockLedgerFollow : public uitest::RuntimeRootTest
{
protected:
    QWidget *openStockRoom()
    {
        core::ShopUser owner;
        owner.username = u"owner@shop.la"_s;
        owner.name = u"Owner"_s;
        owner.role = u"Admin"_s;
        owner.shopId = u"s1"_s;
        // The page is built for a signed-in Admin of shop s1, the same shop whose repository the
        // tests fill. Another shop id here would open a room without their products.
        QWidget *page = pages.make(ui::pages::stock, ui::ShopArgs{owner, {}});
        root->navigator()->push(page);
        testsupport::spin();
        return page;
    }
};

TEST_F(StockLedgerFollow, ARestockAndAWriteOffShowInTheOpenLedger)
{
    // The store stamps movements on the test's clock; the ledger reads the month of the
    // program's.
    clock.setNowMs(QDateTime::currentMSecsSinceEpoch());
    data::PosRepository &shop = runtime.repoFor(u"s1"_s);
    core::Product rice(u"p1"_s, u"Rice"_s, testmoney::kip(1000), u"Food"_s, {});
    rice.trackStock = true;
    rice.stock = 5;
    shop.catalogue().saveProduct(rice);
    QWidget *page = openStockRoom();
    auto *ledger = page->findChild<ui::StockLedgerScreen *>(u"ledger-screen"_s);
    ASSERT_TRUE(ledger);
    // Both parts are needed: no load may be running, and a result must exist, because the totals
    // below are read straight through it.
    const auto loaded = [&] { return !ledger->model().isLoading() && ledger->model().result(); };
    ASSERT_TRUE(testsupport::spinUntil(loaded, 5000));
    // The totals are taken as a baseline once the first load has finished, so the later checks
    // compare differences and do not depend on what the opening stock contributed.
    const qint64 received = ledger->model().result()->totalReceive();
    // Waste and adjustment are added together so the test does not depend on which of the two the
    // first write-off reason is counted under.
    const qint64 wasted = ledger->model().result()->totalWaste() + ledger->model().result()->totalAdjust();

    data::StockDesk desk(shop, clock, testmoney::lak);
    desk.restock(u"p1"_s, 3, std::nullopt, core::UnitCost(), QString());
    EXPECT_TRUE(testsupport::spinUntil(
            [&] { return loaded() && ledger->model().result()->totalReceive() == received + 3; }, 5000))
            << "the restock shows without leaving the screen";
    desk.stockOut(u"p1"_s, 2, std::nullopt, data::StockDesk::outReasons().front());
    EXPECT_TRUE(testsupport::spinUntil([&] {
        // Any change from the baseline ends the wait, so neither the sign nor the size of the
        // write-off is fixed here.
        return loaded()
                && ledger->model().result()->totalWaste() + ledger->model().result()->totalAdjust()
                != wasted;
    }, 5000)) << "and so does the write-off";
}

TEST_F(StockLedgerFollow, TheListTheLedgerAndItsStockCardNameACategoryByItsLabel)
{
    clock.setNowMs(QDateTime::currentMSecsSinceEpoch());
    // The categories are stored before the page opens. "fresh" differs from its label in every
    // letter, so a place that still prints the stored value is easy to tell apart.
    testsupport::run(firestore.collection(u"shops"_s).doc(u"s1"_s).set(base::Json{{"shopName", "x"},
            {"categories", base::Json::array({base::Json{{"value", "fresh"}, {"label", "ອາຫານສົດ"}},
                                   base::Json{{"value", "Drink"}, {"label", "ເຄື່ອງດື່ມ"}}})}}));
    data::PosRepository &shop = runtime.repoFor(u"s1"_s);
    core::Product fish(u"p1"_s, u"Fish"_s, testmoney::kip(1000), u"fresh"_s, {});
    fish.trackStock = true;
    fish.stock = 4;
    fish.unit = u"kg"_s;
    shop.catalogue().saveProduct(fish);
    core::Product water(u"p2"_s, u"Water"_s, testmoney::kip(1000), u"Drink"_s, {});
    water.trackStock = true;
    water.stock = 9;
    shop.catalogue().saveProduct(water);
    core::Product old(u"p3"_s, u"Old"_s, testmoney::kip(1000), u"gone"_s, {}); // a category no longer listed
    old.trackStock = true;
    old.stock = 1;
    shop.catalogue().saveProduct(old);
    // Gives the fish a movement of its own, taking it from 4 to 6, while the other two products
    // have just their saved stock.
    data::StockDesk(shop, clock, testmoney::lak).restock(u"p1"_s, 2, std::nullopt, core::UnitCost(), QString());

    QWidget *page = openStockRoom();
    const auto rowCategory = [&](const char *id) {
        QWidget *row = page->findChild<QWidget *>(u"stock-row-"_s + QLatin1String(id));
        auto *label = row ? row->findChild<QLabel *>(u"stock-row-category"_s) : nullptr;
        return label ? label->text() : u"<none>"_s;
    };
    // The labels may arrive after the rows, so this first check waits. Once the fish shows its
    // label, the other two rows are read without waiting.
    EXPECT_TRUE(testsupport::spinUntil([&] { return rowCategory("p1") == u"ໝວດໝູ່: ອາຫານສົດ"_s; }, 5000))
            << rowCategory("p1").toStdString();
    EXPECT_EQ(rowCategory("p2"), u"ໝວດໝູ່: ເຄື່ອງດື່ມ"_s);
    // A category value missing from the shop's list is shown as it is stored, so the product does
    // not lose its category text.
    EXPECT_EQ(rowCategory("p3"), u"ໝວດໝູ່: gone"_s);

    auto *ledger = page->findChild<ui::StockLedgerScreen *>(u"ledger-screen"_s);
    ASSERT_TRUE(ledger);
    ASSERT_TRUE(testsupport::spinUntil([&] { return !ledger->model().isLoading() && ledger->model().result(); }, 5000));
    const auto ledgerCategories = [&] {
        QStringList out; // the cards of the last rebuild: those before it are hidden until deleted
        for (QLabel *label : ledger->findChildren<QLabel *>(u"ledger-row-category"_s))
            if (!label->parentWidget()->isHidden())
                out << label->text();
        return out;
    };
    // The unit follows the label after a dot when the product has one. Fish is sold by kg and
    // shows it; the other two have no unit set and show the category alone.
    EXPECT_TRUE(testsupport::spinUntil([&] { return ledgerCategories().contains(u"ອາຫານສົດ · kg"_s); }, 5000))
            << ledgerCategories().join(u'|').toStdString();
    EXPECT_TRUE(ledgerCategories().contains(u"ເຄື່ອງດື່ມ"_s));
    EXPECT_TRUE(ledgerCategories().contains(u"gone"_s));

    // The search finds a row by the label it shows, and still by the stored value.
    auto *search = ledger->findChild<QLineEdit *>(u"ledger-search"_s);
    ASSERT_TRUE(search);
    // The first query is the end of the fish's label and the second its stored value. Each has to
    // leave the fish as the sole row.
    for (const QString &query : {u"ສົດ"_s, u"fresh"_s}) {
        search->setText(query);
        testsupport::spin();
        EXPECT_EQ(ledgerCategories(), QStringList{u"ອາຫານສົດ · kg"_s}) << query.toStdString();
    }
    // The search still holds "fresh" from the loop's last round, so the first visible row is the
    // fish and its card is the one opened.
    ledger->showStockCard(ledger->model().visible().front());
    testsupport::spin();
    auto *card = root->findChild<QLabel *>(u"stock-card-category"_s);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->text(), u"ອາຫານສົດ · kg"_s);
}

} // namespace
