// The counter's tables: the table-number list, rounds saved and sent from the counter, and a
// table's bill pulled into the cart and paid.

#include "ui/tables/counter_tables.h"

#include "base/async.h"
#include "core/docstore/firebase_firestore.h"
#include "core/holds/hold_form.h"
#include "core/money/shop_currency.h"
#include "core/print/fake_printing.h"
#include "core/print/relay/print_routes.h"
#include "core/sale/line_merge.h"
#include "core/tables/table_bills.h"
#include "core/tables/table_settle.h"
#include "data/docstore/repo_fs_backend.h"
#include "data/orders/hold_book.h"
#include "data/tables/table_pulls.h"
#include "data/tables/table_settlement.h"
#include "support/loopback_printer.h"
#include "support/money_values.h"
#include "ui/cart/counter_settings.h"
#include "ui/checkout/checkout_flow.h"
#include "ui/holds/counter_holds.h"
#include "ui/kit/widgets/label_text.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/pages/navigator.h"
#include "ui/kit/pages/page_registry.h"
#include "ui/tables/spot_picker.h"
#include "ui/tables/table_monitor_screen.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "counter_fixture.h"

using namespace Qt::StringLiterals;
using countertest::CounterScreenTest;

namespace {

// Commas separate entries, spaces around them and around the dash are ignored, and a rising range
// is expanded with both ends included. Text without any entry, whether empty or only commas, gives
// 1 to 40. A range that cannot be expanded stays as a single name: 5-1 because it runs backwards,
// and 1-502 because it is too long, where 1-501 is the longest range from 1 that still expands.
TEST(ParseTableNumbers, RangesWordsAndTheDefault)
{
    auto range = [](int from, int to) {
        QStringList out;
        for (int i = from; i <= to; ++i)
            out << QString::number(i);
        return out;
    };
    struct Case
    {
        QString text;
        QStringList spots;
    };
    const Case cases[] = {
            {u"1-5, 8, VIP"_s, range(1, 5) << u"8"_s << u"VIP"_s},
            {QString(), range(1, 40)},
            {u", ,"_s, range(1, 40)},
            {u"5-1"_s, {u"5-1"_s}},
            {u"1-501"_s, range(1, 501)},
            {u"1-502"_s, {u"1-502"_s}},
            {u" 2 - 4 "_s, range(2, 4)},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ui::parseTableNumbers(c.text), c.spots) << c.text.toStdString();
}

// The 100,000 received covers the carts paid in these tests, 10,000 and 15,000, so the payment is
// never short.
core::Payment cash()
{
    core::Payment p;
    p.received = testmoney::kip(100000);
    return p;
}

// A free function with plain parameters, so the coroutine frame holds all it needs. Both pointers
// must stay valid until it ends; done turns true only after onConfirm has finished.
QCoro::Task<> payInto(ui::CheckoutFlow *flow, bool *done)
{
    co_await flow->onConfirm(cash());
    *done = true;
}

// The store of the fixture, refusing every write while `refuse` is set.
class RefusingBackend : public data::RepoFsBackend
{
public:
    using RepoFsBackend::RepoFsBackend;
    void set(const QStringList &path, const base::Json &data, core::FsSetMode mode) override
    {
        // Throws before the base class is reached, so a refused write leaves the store as it was.
        if (refuse)
            throw base::Error(u"ບັນທຶກບໍ່ໄດ້"_s, u"write refused"_s);
        RepoFsBackend::set(path, data, mode);
    }
    // Off at first, so a test can seed documents and turn refusal on just before the write it
    // wants to fail.
    bool refuse = false;
};

// The id doubles as the product's name, and the last argument is the total of the line, not the
// unit price: two at 5,000 give 10,000. The category Food matters to the kitchen station test,
// which routes by it.
core::CartItem item(const char *id, qint64 qty, double unit)
{
    return core::CartItem(core::Product(QString::fromLatin1(id), QString::fromLatin1(id), testmoney::money(unit, "LAK"),
                                  u"Food"_s, QString()),
            u"Normal"_s, u"Normal"_s, {}, qty,
            base::Money::fromDouble(unit * double(qty), core::ShopCurrency::kip));
}

class CounterTablesTest : public CounterScreenTest
{
protected:
    // The base sets up first, because the backend is built on its device. Both fakes answer no, so
    // no print dialog or link is accepted during a test.
    void SetUp() override
    {
        CounterScreenTest::SetUp();
        backend = std::make_shared<RefusingBackend>(*device, finance);
        firestore.useBackend(backend);
        printing.dialogAnswer = false;
        urls.answer = false;
    }
    void TearDown() override
    {
        // A picker left open still has someone waiting for its answer. Finishing it with false and
        // spinning lets that waiter end while the screen still exists.
        if (auto *p = root->findChild<ui::SpotPicker *>())
            p->done(false);
        testsupport::spin();
        CounterScreenTest::TearDown();
        // Detached last, so the store still has a backend while the base closes the screen.
        firestore.useBackend(nullptr);
    }
    ui::CounterTables &tables() { return *screen()->tables(); }
    // The table monitor as the program registers it, over the counter's round saver.
    void registerMonitor()
    {
        // Only tests that call registerMonitor have this page; monitorsOpened then tells them that
        // the counter has opened it.
        pages.add(ui::pages::tableMonitor,
                [this](const ui::TableMonitorArgs &args, ui::PageDone<ui::TableMonitorResult> done) -> QWidget * {
                    ++monitorsOpened;
                    const ui::TablesServices services{&firestore, &ticker, {}};
                    auto *monitor = new ui::TableMonitorScreen(services, args.user.shopId, u"ໂຕະ"_s,
                            {u"1-4"_s}, {}, {}, {}, args.saveRound, clock);
                    // The monitor is also the context object, so the connection ends with it. The
                    // page's done callback is moved in and lives as long as the connection.
                    QObject::connect(monitor, &ui::TableMonitorScreen::finished, monitor, std::move(done));
                    return monitor;
                });
    }
    // Reads the stored document straight from the backend. A missing order gives a null Json,
    // which the tests use to check that a round is gone.
    base::Json order(const QString &id)
    {
        const auto d = backend->get({u"shops"_s, u"s1"_s, u"orders"_s, id});
        return d ? d->data : base::Json();
    }
    // Stores an open round without items; its table, queue number and amount are all the callers
    // need.
    void putPending(const char *id, const char *table, qint64 queue)
    {
        shop->orders().saveOrderMap({{"id", id}, {"tableName", table}, {"status", "pending"},
                {"queueNumber", queue}, {"items", base::Json::array()}, {"finalAmount", 1000},
                {"dateMs", clock.nowMs()}});
    }
    // Pays the cart in cash, running the clock on while the receipt prints.
    void pay()
    {
        // onConfirm finishes only as the clock moves on, so it is spawned and the clock is
        // advanced in steps of 50 ms. At most 400 steps, 20 seconds of test time, are allowed
        // before the payment counts as stuck.
        bool done = false;
        base::spawn(payInto(screen()->checkout(), &done), u"test: pay"_s);
        for (int i = 0; i < 400 && !done; ++i) {
            clock.advance(50);
            testsupport::spin();
        }
        ASSERT_TRUE(done);
    }
    // Gives an empty string when no bar is showing, so the text of a bar already gone cannot
    // satisfy a check.
    QString bar() const
    {
        ui::MessageBarHost *host = root->messageBars();
        return host && host->isShowing() ? host->currentText() : QString();
    }

    // Shared with firestore; the test keeps its own pointer to switch refusal on and to read
    // orders back.
    std::shared_ptr<RefusingBackend> backend;
    testsupport::FakePrinting printing;
    testsupport::FakeUrls urls;
    int monitorsOpened = 0;
};

TEST_F(CounterTablesTest, ARoundTakesTheTablesSmallestQueueElseTheDaysNext)
{
    open();
    // The larger number is stored first, so taking 4 shows that the smallest queue number wins,
    // not the first round found.
    putPending("TBL-1", "Table 2", 7);
    putPending("TBL-2", "Table 2", 4);
    const QString first =
            testsupport::run(tables().saveTableRound(u"Table 2"_s, {item("p1", 1, 9000)}, true));
    EXPECT_EQ(order(first)["queueNumber"], 4);
    EXPECT_EQ(order(first)["cashierName"], "Noy");
    EXPECT_EQ(order(first)["status"], "pending");

    // Peeked before the save, because saving the round takes this number.
    const qint64 next = shop->orders().peekQueueNo();
    const QString other =
            testsupport::run(tables().saveTableRound(u"Table 5"_s, {item("p1", 1, 9000)}, true));
    EXPECT_EQ(order(other)["queueNumber"], next) << "a table without rounds takes the day's next";
}

TEST_F(CounterTablesTest, SendingForATableReportsTheCountAndReopensTheMonitor)
{
    registerMonitor();
    open();
    // With a table set, the cart's main action sends the round to it instead of taking payment.
    counter().setOrderFor(u"Table 3"_s);
    counter().addToCart(item("p1", 2, 5000));
    counter().addToCart(item("p2", 1, 3000));
    counter().addToCart(item("p3", 1, 4000));
    ASSERT_EQ(counter().lineCount(), 3);
    counter().requestMainAction();
    ASSERT_TRUE(testsupport::spinUntil([&] { return monitorsOpened == 1; }));
    // The message counts pieces, 2 + 1 + 1 = 4, while the stored round below has three lines.
    EXPECT_EQ(bar(), u"✅ ສົ່ງເຂົ້າຄົວແລ້ວ · ໂຕະ 3 (4 ລາຍການ)"_s);
    EXPECT_EQ(counter().lineCount(), 0);
    EXPECT_FALSE(counter().orderFor());
    const std::vector<base::Json> pending = shop->orders().pendingOrderDocs();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0]["tableName"], "Table 3");
    EXPECT_EQ(pending[0]["items"].size(), 3u);
}

TEST_F(CounterTablesTest, AFailedSendKeepsTheCart)
{
    open();
    counter().setOrderFor(u"Table 3"_s);
    counter().addToCart(item("p1", 2, 5000));
    // Turned on only after the cart is filled, so the send is the write that fails.
    backend->refuse = true;
    counter().requestMainAction();
    // Waits for the error dialog by its title. Its appearance shows that the failed send has been
    // handled, so the cart can be checked.
    ASSERT_TRUE(testsupport::spinUntil([&] {
        auto *title = root->findChild<QLabel *>(u"actionTitle"_s);
        return title && ui::plainText(title) == u"ສົ່ງບໍ່ໄດ້";
    }));
    // Cart and table both stay, so the cashier can send again without entering anything twice.
    EXPECT_EQ(counter().lineCount(), 1);
    EXPECT_EQ(counter().orderFor(), u"Table 3"_s);
}

TEST_F(CounterTablesTest, APickedSpotEmptiesTheCartAndKeepsTheBillOpen)
{
    open();
    putPending("TBL-1", "Table 2", 3);
    counter().addToCart(item("p1", 1, 5000));
    counter().requestSendToTable();
    ASSERT_TRUE(testsupport::spinUntil([&] { return root->findChild<ui::SpotPicker *>(); }));
    auto *picker = root->findChild<ui::SpotPicker *>();
    // One table, Table 2, has an open bill, and the picker's header must count it.
    EXPECT_TRUE(picker->model().headerLine().contains(u"ມີບິນ 1"_s))
            << "the tables' pending totals: " << picker->model().headerLine().toStdString();
    picker->findChild<QPushButton *>(u"spot-tile-4"_s)->click();
    ASSERT_TRUE(testsupport::spinUntil([&] { return counter().lineCount() == 0; }));
    EXPECT_EQ(bar(), u"✅ ສົ່ງເຂົ້າ ໂຕະ 4 ແລ້ວ (ເປີດບິນຄ້າງ)"_s);
    bool found = false;
    // Table 2's round is still pending too, so the new one is searched for by table name instead
    // of by position.
    for (const base::Json &o : shop->orders().pendingOrderDocs())
        found = found || o["tableName"] == "Table 4";
    EXPECT_TRUE(found);
}

TEST_F(CounterTablesTest, APulledBillMergesAndCountsItsLinesAsSentToTheKitchen)
{
    open();
    counter().addToCart(item("p1", 1, 5000));
    ui::TableMonitorResult pulled;
    pulled.kind = ui::TableMonitorResult::Kind::Pull;
    pulled.items = {item("p1", 2, 5000), item("p2", 1, 3000)};
    pulled.queue = 12;
    pulled.tableName = u"Table 6"_s;
    // Hands the result over directly, as the monitor would on closing, so no page has to be
    // opened.
    tables().applyResult(pulled);
    // Here the message counts pulled lines, two, and not their three pieces.
    EXPECT_EQ(bar(), u"✅ ດຶງ 2 ລາຍການ ລົງກະຕ່າຮຽບຮ້ອຍ!"_s);
    ASSERT_EQ(counter().lineCount(), 2);
    // One in the cart plus two pulled make three, and p2 becomes the second line.
    EXPECT_EQ(counter().cart().lines()[0].quantity, 3) << "the cart's equal line merges";
    const ui::CartModel &cart = counter().cartModel();
    EXPECT_EQ(cart.reservedQueueNo(), 12);
    EXPECT_EQ(cart.roundTable(), u"Table 6"_s);

    // What the kitchen gets at payment: only what was not sent with the table's rounds.
    counter().addToCart(item("p1", 1, 5000));
    counter().addToCart(item("p9", 1, 2000));
    // The cart now holds four p1, one p2 and one p9, and the table's rounds had sent two p1 and
    // one p2. Subtracting leaves two p1 and one p9; p2 comes to zero and drops out.
    const QList<core::CartItem> unsent = core::unsentLines(counter().cart().lines(), cart.roundSent());
    ASSERT_EQ(unsent.size(), 2);
    EXPECT_EQ(unsent[0].product.id, u"p1"_s);
    EXPECT_EQ(unsent[0].quantity, 2) << "the cart's own line and the one added later";
    EXPECT_EQ(unsent[1].product.id, u"p9"_s);
}

// The bill of a table pulled into the cart stays on the store until something takes its lines
// over: cleared, it is back on the table; sent back to a table, the new round replaces it in
// one write; paid, the sale ends it.
TEST_F(CounterTablesTest, APulledBillStaysStoredUntilPaidAndComesBackWhenTheCartIsCleared)
{
    open();
    auto putRound = [&](const char *id) {
        shop->orders().saveOrderMap({{"id", id}, {"tableName", "Table 6"}, {"status", "pending"},
                {"queueNumber", 12}, {"items", base::Json::array({item("p1", 2, 5000).toJson()})},
                {"totalAmount", 10000}, {"finalAmount", 10000}, {"dateMs", clock.nowMs()}});
    };
    int pulls = 0;
    // Does what a pull from the monitor does: marks the rounds in the store first, then puts their
    // lines in the cart. Each call numbers its mark anew, so two pulls of the same bill can be
    // told apart. The two pieces per round match what putRound stores.
    auto pull = [&](QStringList ids) {
        const QString mark =
                data::TablePulls(*shop).owner() + u":"_s + QString::number(++pulls);
        ui::TableMonitorResult pulled;
        pulled.kind = ui::TableMonitorResult::Kind::Pull;
        pulled.pulled = testsupport::run(
                data::TableSettlement(firestore, u"s1"_s).markPulled(ids, u"6"_s, false, mark));
        pulled.items = {item("p1", 2 * ids.size(), 5000)};
        pulled.queue = 12;
        pulled.tableName = u"Table 6"_s;
        tables().applyResult(pulled);
        return mark;
    };
    // Empty when the round exists but carries no mark. The round must exist, because value()
    // throws on a null Json.
    auto pulledBy = [&](const char *id) {
        return QString::fromStdString(order(QString::fromLatin1(id)).value("pulledBy", ""));
    };

    putRound("TBL-1");
    const QString first = pull({u"TBL-1"_s});
    EXPECT_EQ(pulledBy("TBL-1"), first);
    // A pulled round no longer counts towards its table's amount, though it is still stored as
    // pending.
    EXPECT_TRUE(core::pendingAmounts(shop->orders().pendingOrderDocs(), u"LAK"_s).isEmpty())
            << "the spot picker counts the table free";
    // Clearing the cart removes the mark, and the table's 10,000 counts again under its key 6.
    counter().clearCart();
    EXPECT_FALSE(core::isPulled(order(u"TBL-1"_s))) << "cleared: the bill is on its table again";
    EXPECT_EQ(core::pendingAmounts(shop->orders().pendingOrderDocs(), u"LAK"_s).value(u"6"_s),
            base::Money::ofUnits(10000, u"LAK"_s));

    // A held bill loaded in the cart's place: the table gets its bill back too.
    pull({u"TBL-1"_s});
    core::HoldForm::Inputs in;
    in.cart = {item("p5", 1, 4000)};
    in.total = testmoney::kip(4000);
    in.staffName = u"Noy"_s;
    core::HoldForm form(in);
    form.name = u"Keo"_s;
    const core::HoldTicket ticket = data::HoldBook(*shop, random).save(form, finance.code());
    // Spawned instead of run to its end: the cart is not empty, so loading waits for a dialog, and
    // the button that answers it is clicked below.
    base::spawn(screen()->holds()->loadTicket(ticket), u"test: load a held bill"_s);
    ASSERT_TRUE(testsupport::spinUntil(
            [&] { return root->findChild<QPushButton *>(u"action-primary"_s) != nullptr; }));
    root->findChild<QPushButton *>(u"action-primary"_s)->click(); // "ດຶງລົງ"
    ASSERT_TRUE(testsupport::spinUntil([&] { return counter().cartModel().activeHold().has_value(); }));
    // The held bill replaced the pulled lines in the cart, so the pulled round has to be released
    // just as when the cart is cleared.
    EXPECT_FALSE(core::isPulled(order(u"TBL-1"_s)));
    counter().clearCart();

    // Sent back to the table: the cart's round replaces the pulled one.
    pull({u"TBL-1"_s});
    counter().addToCart(item("p2", 1, 3000));
    counter().setOrderFor(u"Table 6"_s);
    counter().requestMainAction();
    ASSERT_TRUE(testsupport::spinUntil([&] { return counter().lineCount() == 0; }));
    // The old round must be gone once the new one is stored, or the table would be billed twice
    // for the same lines.
    EXPECT_TRUE(order(u"TBL-1"_s).is_null());
    std::vector<base::Json> pending = shop->orders().pendingOrderDocs();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0]["items"].size(), 2u) << "the pulled lines and the one added";
    // The new round keeps queue number 12, which came with the pull.
    EXPECT_EQ(pending[0]["queueNumber"], 12);
    EXPECT_FALSE(core::isPulled(pending[0]));

    // Paid: the sale ends the round it took.
    const QString round = QString::fromStdString(pending[0]["id"].get<std::string>());
    pull({round});
    pay();
    EXPECT_EQ(counter().lineCount(), 0);
    EXPECT_TRUE(order(round).is_null());
    EXPECT_TRUE(shop->orders().pendingOrderDocs().empty());
    bool sold = false;
    // The sale is found by its status and table among all orders, which shows that the table name
    // went from the pulled bill into the sale.
    for (const base::Json &o : shop->orders().orderDocs())
        sold = sold || (o["status"] == "completed" && o["tableName"] == "Table 6");
    EXPECT_TRUE(sold);
}

// The pulled lines are Food, which the grill station takes, so sending them again would show up on
// the grill's printer. The added drink belongs to no station and goes to the main kitchen.
TEST_F(CounterTablesTest, PayingAPulledBillPrintsOnlyTheLinesAddedSinceOnTheKitchenRoute)
{
    // The receipt, the main kitchen and a grill station taking the pulled lines' category,
    // each on a printer of its own.
    testsupport::LoopbackPrinter receipt, kitchen, grill;
    // The preferences and routes are all stored before open(), so the screen finds them in place
    // from the start.
    prefs.setString(u"net_printer_ip"_s, u"127.0.0.1"_s);
    prefs.setInt(u"net_printer_port"_s, receipt.port());
    prefs.setBool(u"autoPrint"_s, true);
    prefs.setString(u"kitchen_stations"_s,
            uR"([{"id":"grill","name":"Grill","categories":["Food"]}])"_s);
    // Points a route at a loopback printer's port on this machine, so each route's output can be
    // told apart by the printer that received it.
    auto lan = [](quint16 port) {
        return core::PrintRoute::to(
                core::PrintTarget(u"lan"_s, u"127.0.0.1:%1"_s.arg(port), u"Kitchen"_s));
    };
    core::PrintRoutes routes;
    routes.kitchen = lan(kitchen.port());
    routes.stations = {{u"grill"_s, lan(grill.port())}};
    routes.save(prefs);
    open();

    ui::TableMonitorResult pulled;
    pulled.kind = ui::TableMonitorResult::Kind::Pull;
    pulled.items = {item("p1", 2, 5000), item("p2", 1, 3000)};
    pulled.queue = 12;
    pulled.tableName = u"Table 6"_s;
    tables().applyResult(pulled);
    core::CartItem drink = item("d1", 1, 2000);
    drink.product.category = u"Drinks"_s;
    counter().addToCart(drink);
    ASSERT_EQ(counter().lineCount(), 3);

    pay();
    ASSERT_TRUE(testsupport::spinUntil([&] { return kitchen.closed > 0; }));
    // Spins on after the first slip, so a second kitchen slip or a stray grill slip has time to
    // arrive before the counts are checked.
    testsupport::spin(10);
    EXPECT_GT(receipt.closed, 0u) << "the receipt printed first";
    EXPECT_EQ(kitchen.streams.size(), 1u) << "one slip, for the line added after the pull";
    EXPECT_FALSE(kitchen.stream().isEmpty());
    EXPECT_TRUE(grill.streams.empty()) << "the pulled lines went out with the table's rounds";
    EXPECT_EQ(counter().lineCount(), 0);
}

} // namespace
