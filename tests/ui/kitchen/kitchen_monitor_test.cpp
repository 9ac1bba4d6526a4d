// The kitchen display on a memory store: what it shows (found by object name), what it rings
// and prints, and what its controls write.

#include "base/prefs.h"
#include "core/docstore/firebase_firestore.h"
#include "core/docstore/backend/memory_fs_backend.h"
#include "ui/kitchen/kitchen_fakes.h"
#include "ui/kitchen/kitchen_monitor_screen.h"
#include "ui/kit/pages/state_view.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/ui_fixture.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QToolButton>

namespace {

using base::Json;
using testsupport::spin;

// In milliseconds, the unit of dateMs and of the test clock.
constexpr qint64 kMinute = 60000;

// Runs the screen against a memory store. The screen works through the firestore facade, while the
// tests write and read the same backend directly, so a stored value shows what a control really
// wrote.
class KitchenMonitor : public uitest::RootTest
{
protected:
    void SetUp() override
    {
        RootTest::SetUp();
        firestore.useBackend(backend);
    }
    void TearDown() override
    {
        // The screen holds pointers to the facade, the preferences and the clock, so it goes
        // first. The spin lets work it left behind finish while the backend is still attached.
        screen.reset();
        spin();
        firestore.useBackend(nullptr);
        RootTest::TearDown();
    }

    // Orders put before this call are what waits at opening; those put after it count as new. The
    // spin delivers the first result, so cards can be looked up as soon as it returns. The default
    // width of 1000 is above the 900 where two columns begin.
    void open(int width = 1000)
    {
        ui::KitchenServices s;
        s.docs = &firestore;
        s.prefs = &prefs;
        s.clock = &clock;
        // A factory, not a player: whichever player the screen makes writes to the same list, so
        // the dings add up in one place.
        s.sounds = [this] { return std::make_unique<kitchentest::RecordingPlayer>(played); };
        s.printer = printer;
        s.queue = queue;
        // The screen owns the wake lock, but the counts live in the fixture and can still be read
        // after the screen is destroyed.
        s.wake = std::make_unique<kitchentest::CountingWake>(wake);
        screen = std::make_unique<ui::KitchenMonitorScreen>(QStringLiteral("s1"), std::move(s));
        screen->resize(width, 800);
        screen->show();
        spin();
    }

    // Fills in what a test leaves out: dated now, with one Food line of quantity 2. Fields given
    // by the test win. The write replaces the whole document, so a second put under the same id
    // keeps nothing of the first.
    void putOrder(const char *id, Json data)
    {
        if (!data.contains("dateMs"))
            data["dateMs"] = clock.nowMs();
        if (!data.contains("items"))
            data["items"] = Json::array({Json{{"product", {{"name", "ເຝີ"}, {"category", "Food"}}},
                    {"quantity", 2}}});
        backend->set({"shops", "s1", "orders", id}, data, core::FsSetMode::Replace);
    }
    // The result of get is dereferenced unchecked, so the order must already be in the store.
    Json stored(const char *id) { return backend->get({"shops", "s1", "orders", id})->data; }
    // Replaces the whole shop document: a field left out here is gone from the shop.
    void putShop(Json data) { backend->set({"shops", "s1"}, data, core::FsSetMode::Replace); }

    template <typename T = QWidget> T *in(const char *name) const
    {
        return screen->findChild<T *>(QString::fromUtf8(name));
    }
    // A null parent or an absent label gives a marker text instead of a crash, so the comparison
    // fails and names the label that was not found.
    QString textOf(QWidget *parent, const char *name) const
    {
        auto *label = parent ? parent->findChild<QLabel *>(QString::fromUtf8(name)) : nullptr;
        return label ? ui::plainText(label) : QStringLiteral("<missing %1>").arg(QLatin1String(name));
    }
    // Null when the order has no card on the display, which is how the tests check that an order
    // is not shown.
    QWidget *card(const char *id) const { return in(("card:" + std::string(id)).c_str()); }

    std::shared_ptr<core::MemoryFsBackend> backend = std::make_shared<core::MemoryFsBackend>(clock);
    base::MemoryPrefs prefs;
    QStringList played;
    kitchentest::WakeLog wake;
    // Shared with the screen, so the tests can read the recorded orders, or make printing fail,
    // while the screen uses the same object.
    std::shared_ptr<kitchentest::RecordingPrinter> printer =
            std::make_shared<kitchentest::RecordingPrinter>();
    std::shared_ptr<kitchentest::CountingQueue> queue = std::make_shared<kitchentest::CountingQueue>();
    // Declared last and so destroyed first, before the lists and logs that its player and wake
    // lock refer to.
    std::unique_ptr<ui::KitchenMonitorScreen> screen;
};

// Follows orders through the automatic path: what counts as new, one ding per batch, a queue
// number before the slip, and no second slip for an order that comes back to waiting.
TEST_F(KitchenMonitor, RingsAndPrintsNewOrdersOnceAndKeepsTheDisplayAwake)
{
    prefs.setBool(QStringLiteral("kitchen_auto_print"), true);
    putOrder("TBL-1", {{"status", "pending"}, {"kitchenStatus", "waiting"}, {"tableName", "Table 3"}});
    open();
    EXPECT_EQ(wake.taken, 1);
    // The shop has no stations, and opening still writes the empty list to the preferences.
    EXPECT_EQ(prefs.getString(QStringLiteral("kitchen_stations")), QStringLiteral("[]"));
    ASSERT_TRUE(card("TBL-1"));
    EXPECT_TRUE(played.isEmpty()) << "what waits at opening only primes the display";
    EXPECT_TRUE(printer->orders.empty());

    // Both orders are written before the loop turns, so they reach the display together. TBL-3 has
    // no kitchenStatus and still counts as waiting.
    putOrder("TBL-2", {{"status", "pending"}, {"kitchenStatus", "waiting"}});
    putOrder("TBL-3", {{"status", "pending"}, {"queueNumber", 9}});
    spin();
    EXPECT_EQ(played, QStringList{QStringLiteral("sounds/ding.mp3")}) << "one ding for two orders";
    ASSERT_TRUE(testsupport::spinUntil([&] { return printer->orders.size() == 2; }));
    // A set, because the order in which the two slips come out does not matter. TBL-2 had no
    // number and takes the first from the queue, 0 + 1 = 1; TBL-3 keeps its own 9.
    QSet<qint64> numbers;
    for (const Json &o : printer->orders)
        numbers.insert(o["queueNumber"].get<qint64>());
    EXPECT_EQ(numbers, (QSet<qint64>{1, 9})) << "numbered before printing";
    EXPECT_EQ(stored("TBL-2")["queueNumber"], 1);

    // Cooking and back: rings again, not printed again.
    backend->update({"shops", "s1", "orders", "TBL-2"}, {{"kitchenStatus", "cooking"}});
    // The display has to see "cooking" before the order goes back. Without this spin the two
    // updates could arrive as one, and the order would never seem to have left the queue.
    spin();
    backend->update({"shops", "s1", "orders", "TBL-2"}, {{"kitchenStatus", "waiting"}});
    spin();
    EXPECT_EQ(played.size(), 2);
    EXPECT_EQ(printer->orders.size(), 2u);

    // Sound off: the dings stop.
    QTest::mouseClick(in<QToolButton>("kitchenSound"), Qt::LeftButton);
    // The fallback is true, so a false result proves that the click stored the setting.
    EXPECT_FALSE(prefs.getBool(QStringLiteral("kitchen_sound"), true));
    putOrder("TBL-4", {{"status", "pending"}});
    spin();
    EXPECT_EQ(played.size(), 2);

    screen.reset();
    EXPECT_EQ(wake.released, 1);
}

// The width limit is inclusive: 900 gives two columns, 899 the single list. The two layouts also
// treat an empty group differently: a column stays with a dash in it, while a list section is left
// out.
TEST_F(KitchenMonitor, BusyUntilTheFirstResultThenTwoColumnsFrom900)
{
    putOrder("A", {{"status", "pending"}});
    open(900);
    ASSERT_TRUE(in("kitchenColumns"));
    EXPECT_FALSE(in("kitchenList"));
    EXPECT_EQ(textOf(in("waitingHeader"), "waitingTitle"), QStringLiteral("ລໍຄິວ (1)"));
    EXPECT_EQ(textOf(in("cookingHeader"), "cookingTitle"), QStringLiteral("ກຳລັງເຮັດ (0)"));
    EXPECT_EQ(textOf(in("cookingColumn"), "cookingEmpty"), QStringLiteral("—"));
    EXPECT_EQ(textOf(screen.get(), "statWaiting"), QStringLiteral("1"));

    // The same screen is resized, not opened again, so this also checks that the layout is
    // switched while orders are on display.
    screen->resize(899, 800);
    spin();
    EXPECT_FALSE(in("kitchenColumns"));
    ASSERT_TRUE(in("kitchenList"));
    EXPECT_EQ(textOf(in("waitingSection"), "waitingSectionTitle"), QStringLiteral("ລໍຄິວ  (1)"));
    EXPECT_FALSE(in("cookingSection")) << "an empty group has no header in the list";
}

// Builds the screen without open(), whose spin would already have delivered the first result.
// Sounds, printer, queue and wake lock are left unset, so the screen must also work without them.
TEST_F(KitchenMonitor, ShowsTheLoadingPaneBeforeAnyResult)
{
    ui::KitchenServices s;
    s.docs = &firestore;
    s.prefs = &prefs;
    s.clock = &clock;
    screen = std::make_unique<ui::KitchenMonitorScreen>(QStringLiteral("s1"), std::move(s));
    EXPECT_TRUE(in("kitchenLoading"));
    EXPECT_FALSE(in("kitchenStats"));
    spin();
    EXPECT_FALSE(in("kitchenLoading"));
    EXPECT_TRUE(in("kitchenEmpty"));
}

TEST_F(KitchenMonitor, EmptyStateWithTheDoneStripUnderIt)
{
    // D1 has a queue number and shows as Q4. D2 has none and gets a dash for its title. Neither
    // has a table name, and D1's tile shows the counter label in its place.
    putOrder("D1", {{"status", "pending"}, {"kitchenStatus", "done"}, {"queueNumber", 4}});
    putOrder("D2", {{"status", "pending"}, {"kitchenStatus", "done"}, {"dateMs", clock.nowMs() - kMinute}});
    open();
    ASSERT_TRUE(in<ui::kit::StateView>("kitchenEmpty"));
    EXPECT_EQ(ui::plainText(in<ui::kit::StateView>("kitchenEmpty")->messageLabel()),
            QStringLiteral("ບໍ່ມີອໍເດີ້ຄ້າງ (ວ່າງງານ)"));
    EXPECT_FALSE(in("doneStrip")) << "the strip waits for the menu";
    EXPECT_EQ(textOf(screen.get(), "statDone"), QStringLiteral("2"));

    in<QToolButton>("kitchenMenu")->menu()->findChild<QAction *>(QStringLiteral("done"))->trigger();
    ASSERT_TRUE(in("doneStrip"));
    EXPECT_TRUE(in("kitchenEmpty"));
    EXPECT_EQ(textOf(in("doneStrip"), "doneHeader"), QStringLiteral("ເສັດແລ້ວ (2) — ແຕະເພື່ອເອີ້ນຄືນ"));
    QWidget *tile = in("done:D1");
    ASSERT_TRUE(tile);
    EXPECT_EQ(textOf(tile, "doneTitle"), QStringLiteral("Q4"));
    EXPECT_EQ(textOf(tile, "doneTable"), QStringLiteral("ໜ້າຮ້ານ"));
    EXPECT_EQ(textOf(in("done:D2"), "doneTitle"), QStringLiteral("—"));

    // A tap on a done tile writes "cooking", not "waiting", so the recalled order skips the queue.
    QTest::mouseClick(tile, Qt::LeftButton);
    spin();
    EXPECT_EQ(stored("D1")["kitchenStatus"], "cooking") << "recalled";
    EXPECT_TRUE(card("D1"));
}

TEST_F(KitchenMonitor, CardsShowTypeAgeQueueAndTable)
{
    putShop({{"tableZones", Json::array({Json{{"id", "v"}, {"name", "VIP"}, {"numbers", "1-3"}}})}});
    // Read once, so that the three ages are measured from the same moment.
    const qint64 now = clock.nowMs();
    // The ages sit on the limits. 4 min 59 s is cut down to 4 minutes and is still green, exactly
    // 5 minutes is already orange, and exactly 10 minutes is red.
    putOrder("deliv", {{"status", "pending"}, {"orderType", "Delivery"}, {"dateMs", now - 4 * kMinute - 59000}});
    putOrder("dine", {{"status", "pending"}, {"orderType", "Dine-in"}, {"dateMs", now - 5 * kMinute},
            {"queueNumber", 7}, {"tableName", "Table VIP 2"}});
    putOrder("take", {{"status", "pending"}, {"orderType", "Take-away"}, {"dateMs", now - 10 * kMinute}});
    open();
    struct Case
    {
        const char *id;
        const char *badge;
        const char *minutes;
        quint32 age;
    };
    for (const Case c : {Case{"deliv", "ສົ່ງ", "4 ນາທີ", 0xFF2E7D32}, {"dine", "ກິນຢູ່ຮ້ານ", "5 ນາທີ", 0xFFEF6C00},
                 {"take", "ຫໍ່ກັບ", "10 ນາທີ", 0xFFD32F2F}}) {
        SCOPED_TRACE(c.id);
        QWidget *w = card(c.id);
        ASSERT_TRUE(w);
        EXPECT_EQ(textOf(w, "typeBadge"), QString::fromUtf8(c.badge));
        EXPECT_EQ(textOf(w, "minutesChip"), QString::fromUtf8(c.minutes));
        // The colour is taken from the widget's palette, so the edge must be coloured through its
        // Window role for this to see it.
        EXPECT_EQ(w->findChild<QWidget *>(QStringLiteral("ageEdge"))->palette().color(QPalette::Window),
                QColor::fromRgba(c.age));
    }
    EXPECT_EQ(textOf(card("dine"), "queueChip"), QStringLiteral("Q7"));
    EXPECT_EQ(textOf(card("dine"), "tableLabel"), QStringLiteral("VIP 2"));
    EXPECT_EQ(textOf(card("take"), "tableLabel"), QStringLiteral("ໜ້າຮ້ານ"));
    EXPECT_FALSE(card("take")->findChild<QLabel *>(QStringLiteral("queueChip")));

    // The refresh moves the minutes without any input.
    clock.advance(ui::KitchenMonitorModel::refreshMs);
    // The order was 299000 ms old. The text reads 5 minutes only if the refresh step is at least
    // 1000 ms and less than 61000 ms, so a change of refreshMs outside that range breaks this
    // line.
    EXPECT_EQ(textOf(card("deliv"), "minutesChip"), QStringLiteral("5 ນາທີ"));
}

// Walks one order through a station's view, from a served mark to done, then tries the two
// switches: printing is kept in the display's preferences, the other in the shop document.
TEST_F(KitchenMonitor, ControlsWriteStatusesServedMarksAndTheSwitch)
{
    putShop({{"stations", Json::array({Json{{"id", "bar"}, {"name", "ບາ"}, {"categories", Json::array({"Drink"})}}})}});
    putOrder("A", {{"status", "pending"},
                          {"items", Json::array({Json{{"product", {{"name", "ເຝີ"}, {"category", "Food"}}}},
                                            Json{{"product", {{"name", "ເບຍ"}, {"category", "Drink"}}}}})}});
    open();
    // Compared as text, so the preference must hold exactly what dumpJson gives for the shop's
    // list.
    EXPECT_EQ(prefs.getString(QStringLiteral("kitchen_stations")),
            QString::fromUtf8(base::dumpJson(Json::array(
                    {Json{{"id", "bar"}, {"name", "ບາ"}, {"categories", Json::array({"Drink"})}}}))));
    // Button names end in the station's id. The one with nothing after the colon is selected while
    // no station has been picked.
    ASSERT_TRUE(in<QAbstractButton>("station:"));
    EXPECT_TRUE(in<QAbstractButton>("station:")->property("selected").toBool());

    QTest::mouseClick(in<QAbstractButton>("station:bar"), Qt::LeftButton);
    EXPECT_EQ(prefs.getString(QStringLiteral("kitchen_station_id")), QStringLiteral("bar"));
    ASSERT_TRUE(card("A"));
    // The bar takes only Drink, so the Food line at index 0 is hidden. The drink stays "line:1"
    // because lines are named by their place in the whole order.
    EXPECT_FALSE(card("A")->findChild<QWidget *>(QStringLiteral("line:0")));
    QWidget *drink = card("A")->findChild<QWidget *>(QStringLiteral("line:1"));
    ASSERT_TRUE(drink) << "the bar's line keeps its place in the order";
    QTest::mouseClick(drink, Qt::LeftButton);
    spin();
    // The mark stores the place in the whole order. Counting only the visible lines would give 0
    // and mark the food as served.
    EXPECT_EQ(stored("A")["servedItems"], Json::array({1}));
    // The card is looked up again after each change, since a pointer kept from before could be
    // stale once the display has redrawn.
    EXPECT_TRUE(card("A")->findChild<QWidget *>(QStringLiteral("line:1"))->property("served").toBool());

    // The same button carries the order forward in two steps, to cooking and then to done; its
    // text changes with the status while its object name stays.
    QTest::mouseClick(card("A")->findChild<QAbstractButton *>(QStringLiteral("mainButton")), Qt::LeftButton);
    spin();
    EXPECT_EQ(stored("A")["kitchenStatus"], "cooking");
    ASSERT_TRUE(card("A"));
    EXPECT_EQ(card("A")->findChild<QAbstractButton *>(QStringLiteral("mainButton"))->text(),
            QStringLiteral("ເສີບແລ້ວ (ຈົບ)"));
    QTest::mouseClick(card("A")->findChild<QAbstractButton *>(QStringLiteral("mainButton")), Qt::LeftButton);
    spin();
    EXPECT_EQ(stored("A")["kitchenStatus"], "done");

    QTest::mouseClick(in<QToolButton>("kitchenAutoPrint"), Qt::LeftButton);
    EXPECT_TRUE(prefs.getBool(QStringLiteral("kitchen_auto_print")));
    EXPECT_EQ(in<QToolButton>("kitchenAutoPrint")->toolTip(), QStringLiteral("ພິມໃບຄົວອັດຕະໂນມັດ: ເປີດ"));
    EXPECT_EQ(root->messageBars()->currentText(), QStringLiteral("🖨️ ເປີດພິມໃບຄົວອັດຕະໂນມັຕິ (ອໍເດີໃໝ່)"));

    in<QToolButton>("kitchenMenu")->menu()->findChild<QAction *>(QStringLiteral("pos"))->trigger();
    spin();
    // This switch belongs to the shop, so it is read from the shop document and not from the
    // preferences.
    EXPECT_EQ(backend->get({"shops", "s1"})->data["sendPosToKitchen"], true);
    EXPECT_TRUE(in<QToolButton>("kitchenMenu")->menu()->findChild<QAction *>(QStringLiteral("pos"))->isChecked());

    // The station goes from the shop: all stations again, the preference untouched.
    putShop({{"sendPosToKitchen", true}});
    spin();
    // The shop document was replaced without its stations, so the station bar goes away.
    EXPECT_FALSE(in("kitchenStations"));
    // The stored id now names no station, so code that reads this preference has to cope with an
    // id that is not in the list.
    EXPECT_EQ(prefs.getString(QStringLiteral("kitchen_station_id")), QStringLiteral("bar"));
}

TEST_F(KitchenMonitor, AFailedManualPrintOpensThePrinterProblem)
{
    putOrder("A", {{"status", "pending"}});
    printer->failWith = QStringLiteral("ຕໍ່ເຄື່ອງພິມບໍ່ໄດ້");
    open();
    QTest::mouseClick(card("A")->findChild<QAbstractButton *>(QStringLiteral("printButton")), Qt::LeftButton);
    spin();
    // The test printer records the order before it throws, so the failed attempt is counted as
    // well.
    ASSERT_EQ(printer->orders.size(), 1u);
    EXPECT_FALSE(printer->orders[0].contains("queueNumber")) << "a manual print gives no number";
    EXPECT_EQ(root->openDialogs().size(), 1);
}

} // namespace

namespace {

// No order is written after opening, so the card can leave only because the refresh moves the
// start of the day.
TEST_F(KitchenMonitor, TheRefreshMovesTheDayWindowAtMidnight)
{
    // The clock starts at 07:00 local time: 16 h 59 min later it is 23:59.
    clock.advance(16 * 60 * kMinute + 59 * kMinute); // 23:59 local
    putShop({{"sendPosToKitchen", true}});
    putOrder("today", {{"status", "completed"}, {"kitchenStatus", "waiting"}});
    // Exactly 24 hours earlier, 23:59 on the day before. It is less than a day and a minute old,
    // so a window counted in hours instead of from midnight could let it in.
    putOrder("yesterday", {{"status", "completed"}, {"kitchenStatus", "waiting"},
                                  {"dateMs", clock.nowMs() - 24 * 60 * kMinute}});
    open();
    EXPECT_TRUE(card("today"));
    EXPECT_FALSE(card("yesterday")) << "the day starts at local midnight";

    // 23:59 plus two minutes is 00:01, which turns the order dated 23:59 into one of the day
    // before.
    clock.advance(2 * kMinute); // the refreshes on the way cross midnight
    spin();
    EXPECT_FALSE(card("today")) << "yesterday's orders leave the display after midnight";
    EXPECT_TRUE(in("kitchenEmpty"));
}

} // namespace
