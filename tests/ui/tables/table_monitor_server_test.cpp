// The table monitor of one device following rounds written on another, each device with its
// own store, kept in step through the real stand-in server on loopback. The document facade
// has one backend slot: the counter's writes are made with its backend installed, and the
// tablet's monitor runs with the tablet's backend installed.

#include "core/docstore/firebase_firestore.h"
#include "core/money/shop_currency.h"
#include "core/tables/seat_ticker.h"
#include "core/tables/table_settle.h"
#include "data/tables/table_rounds.h"
#include "data/tables/table_settlement.h"
#include "data/two_devices_fixture.h"
#include "ui/kit/pages/navigator.h"
#include "ui/kit/pages/root_window.h"
#include "ui/tables/table_detail_sheet.h"
#include "ui/tables/table_monitor_screen.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

class Queues : public core::QueueNumberSource
{
public:
    QCoro::Task<qint64> nextDailyQueueNo(QString) override { co_return 3; }
};

// Two stores share one facade slot, so use() decides whose data the following facade calls reach.
// The monitor stays alive across those switches, and each wait on a screen follows a switch back
// to the device that screen belongs to.
class TableMonitorServer : public testsupport::TwoDevicesTest
{
protected:
    TableMonitorServer()
        : TwoDevicesTest(11, 20000)
    { }
    void SetUp() override
    {
        openDevices(counter, "counter", tablet, "tablet");
        ui::RootWindow::Options options;
        options.home = [] { return new QWidget; };
        root = std::make_unique<ui::RootWindow>(clock, std::move(options));
        root->resize(1024, 768);
        root->show();
    }
    void TearDown() override
    {
        root.reset();
        // Lets work already queued by the closing window run before the deferred deletions are
        // flushed.
        testsupport::spin();
        // A screen deleted later still holds this fixture's ticker and facade: it goes now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TwoDevicesTest::TearDown();
    }
    void use(testsupport::ServerDevice &d) { firestore.useBackend(d.facade); }
    ui::TablesServices tables() { return {&firestore, &ticker, {}}; }
    // A missing label gives an empty text, so a wait can start before the card has been built.
    QString text(const QString &name) const
    {
        auto *l = root->findChild<QLabel *>(name);
        return l ? l->text() : QString();
    }

    testsupport::ServerDevice counter;
    testsupport::ServerDevice tablet;
    std::unique_ptr<ui::RootWindow> root;
    Queues queues;
    core::SeatTicker ticker{clock};
};

TEST_F(TableMonitorServer, ARoundSavedOnOneDeviceShowsOnTheOthersMonitorAndEditsComeBack)
{
    core::TableZone main = core::legacyZone(QStringLiteral("ໂຕະ"), QStringLiteral("1-6"));
    use(tablet);
    auto *screen = new ui::TableMonitorScreen(
            tables(), owner.shopId, QStringLiteral("ໂຕະ"), {}, {main}, {}, {}, {}, clock);
    root->navigator()->push(screen);
    // Waiting for the free state first proves that the later busy state comes from the counter's
    // round and was not there at the start.
    ASSERT_TRUE(pumpUntil([&] { return text(QStringLiteral("table-pill-2")) == u"ວ່າງ"; }));

    // The counter sends an order to table 2.
    use(counter);
    data::TableRounds rounds(firestore, owner.shopId, &queues, clock);
    const QString lak = core::ShopCurrency::kip;
    const base::Json line = {{"product",
                                     {{"id", "p1"}, {"name", "ເຝີ"}, {"priceM", 25000.0},
                                             {"category", "Food"}, {"image", ""}}},
            {"size", "Normal"}, {"ice", ""}, {"toppings", base::Json::array()}, {"quantity", 1},
            {"totalPrice", 25000}};
    // The id is kept so that the same document can be looked up on the counter after the tablet
    // has edited it.
    const QString id = testsupport::run(
            rounds.saveRound(QStringLiteral("Table 2"), {core::CartItem::fromJson(line, lak)}));
    use(tablet);
    ASSERT_TRUE(pumpUntil([&] { return text(QStringLiteral("table-pill-2")) == u"1 ບິນ"; }))
            << "the card turns busy on the other device";
    EXPECT_EQ(text(QStringLiteral("table-amount-2")), QStringLiteral("25,000 ກີບ"));

    // The tablet adds one more through the detail sheet.
    auto *card = root->findChild<QWidget *>(QStringLiteral("table-card-2"));
    ASSERT_TRUE(card);
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(20, 20));
    // In these widget names the round number starts at 1 and the line index at 0, so 1-0 is the
    // first line of the first round.
    ASSERT_TRUE(pumpUntil([&] { return text(QStringLiteral("table-qty-1-0")) == u"1"; }));
    root->findChild<QPushButton *>(QStringLiteral("table-plus-1-0"))->click();
    ASSERT_TRUE(pumpUntil([&] {
        // Read from the counter's own backend, because the tablet's is still in the shared slot
        // and would show the edit before it had travelled.
        const auto there = counter.facade->get(
                {QStringLiteral("shops"), owner.shopId, QStringLiteral("orders"), id});
        return there && there->data["items"][0]["quantity"] == 2;
    })) << "the edit reaches the first device";
    const auto there = counter.facade->get(
            {QStringLiteral("shops"), owner.shopId, QStringLiteral("orders"), id});
    // One unit at 25000 became two, so the amount follows the quantity to 50000 while the round
    // stays open as pending.
    EXPECT_DOUBLE_EQ(there->data["finalAmount"].get<double>(), 50000);
    EXPECT_EQ(there->data["status"], "pending");
}

// Changes go both ways here: the counter moves a round that the tablet is showing, then the tablet
// settles one that the counter is showing. Each side has its own monitor, so both ends can be
// observed.
TEST_F(TableMonitorServer, APullFreesTheCardAndAMoveRelabelsTheRoundsOnTheOtherDevice)
{
    core::TableZone main = core::legacyZone(QStringLiteral("ໂຕະ"), QStringLiteral("1-6"));
    const QString lak = core::ShopCurrency::kip;
    const base::Json line = {{"product",
                                     {{"id", "p1"}, {"name", "ເຝີ"}, {"priceM", 25000.0},
                                             {"category", "Food"}, {"image", ""}}},
            {"size", "Normal"}, {"ice", ""}, {"toppings", base::Json::array()}, {"quantity", 1},
            {"totalPrice", 25000}};
    use(counter);
    data::TableRounds rounds(firestore, owner.shopId, &queues, clock);
    testsupport::run(
            rounds.saveRound(QStringLiteral("Table 2"), {core::CartItem::fromJson(line, lak)}));
    // Only this id is kept, since the move names its rounds by id.
    const QString moving = testsupport::run(
            rounds.saveRound(QStringLiteral("Table 3"), {core::CartItem::fromJson(line, lak)}));
    // The counter's own monitor, beside the tablet's.
    auto counterMonitor = std::make_unique<ui::TableMonitorScreen>(tables(),
            owner.shopId, QStringLiteral("ໂຕະ"), QStringList{}, QList<core::TableZone>{main},
            QList<core::Product>{}, ui::KindOf{}, ui::SaveRound{}, clock);
    counterMonitor->resize(900, 700);
    counterMonitor->show();
    // Searches the counter's monitor alone; both monitors use the same widget names, and this
    // keeps them apart.
    auto counterPill = [&](const char *key) {
        auto *l = counterMonitor->findChild<QLabel *>(
                QStringLiteral("table-pill-") + QString::fromLatin1(key));
        return l ? l->text() : QString();
    };
    ASSERT_TRUE(pumpUntil([&] { return counterPill("2") == u"1 ບິນ"; }));

    use(tablet);
    QList<ui::TableMonitorResult> results;
    // The save callback is left empty, as this test never adds a round from the monitor.
    auto *screen = new ui::TableMonitorScreen(
            tables(), owner.shopId, QStringLiteral("ໂຕະ"), {}, {main}, {}, {}, {}, clock);
    QObject::connect(screen, &ui::TableMonitorScreen::finished, screen,
            [&](const ui::TableMonitorResult &r) { results << r; });
    root->navigator()->push(screen);
    ASSERT_TRUE(pumpUntil([&] { return text(QStringLiteral("table-pill-2")) == u"1 ບິນ"; }));
    // Table 3 must be seen busy before the move, or finding it free afterwards would prove
    // nothing.
    ASSERT_TRUE(pumpUntil([&] { return text(QStringLiteral("table-pill-3")) == u"1 ບິນ"; }));
    // The counter moves table 3 to table 5; the tablet sees the round there.
    use(counter);
    // Moves the round to table 5 and names the spot it leaves by its bare key, 3, while the new
    // table is given by its full name.
    testsupport::run(data::TableSettlement(firestore, owner.shopId)
                             .relocate({moving}, QStringLiteral("Table 5"), QStringLiteral("3"), {}));
    use(tablet);
    ASSERT_TRUE(pumpUntil([&] { return text(QStringLiteral("table-pill-5")) == u"1 ບິນ"; }))
            << "the moved round shows under the new table";
    // Checked without a further wait: by the time table 5 shows the round, table 3 must already
    // have let it go.
    EXPECT_EQ(text(QStringLiteral("table-pill-3")), QStringLiteral("ວ່າງ"));

    // The tablet settles table 2; the counter's card turns free.
    ui::TableDetailSheet *sheet = screen->openTableDetail(QStringLiteral("Table 2"));
    // The rounds are unset until the first load, so the test checks that they exist before asking
    // for their size. Pulling earlier would have nothing to settle.
    ASSERT_TRUE(pumpUntil([&] { return sheet->rounds() && sheet->rounds()->size() == 1; }));
    root->findChild<QPushButton *>(QStringLiteral("table-pull"))->click();
    ASSERT_TRUE(pumpUntil([&] { return !results.isEmpty(); }));
    // The single line of table 2 comes out with the result; the round moved to table 5 is not part
    // of it.
    EXPECT_EQ(results.first().items.size(), 1);
    use(counter);
    // The pull was written to the tablet's store, so this passes only after the change has reached
    // the counter.
    ASSERT_TRUE(pumpUntil([&] { return counterPill("2") == u"ວ່າງ"; }))
            << "the pull frees the card on the other device";
    // Destroyed before TearDown, while the ticker and the counter's backend it was built with are
    // still there.
    counterMonitor.reset();
}

} // namespace
