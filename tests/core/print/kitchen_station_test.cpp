/*
 * Checks how a kitchen order is cut into slips, one per station plus one for the lines that no
 * station takes, and how those slips reach a printer. The first tests feed orders, station lists
 * and routes as JSON straight into the splitting code and compare the slips as short strings. The
 * fixture tests go through the whole print service: settings are written to in-memory preferences,
 * a fresh service reads them, and the result shows up as bytes on a loopback socket, as jobs
 * recorded by a fake printer, or as jobs handed to the relay. Preferences, recorded jobs and relay
 * are shared by the services a test makes, so counts of printed slips add up within one test.
 */
#include "core/print/relay/kitchen_station.h"
#include "support/money_values.h"

#include "base/log.h"
#include "base/random.h"
#include "core/common/image_png.h"
#include "core/money/shop_currency.h"
#include "core/print/bluetooth_print_service.h"
#include "core/print/fake_printing.h"
#include "core/sale/cart_item.h"
#include "support/async_test.h"
#include "support/loopback_printer.h"
#include "support/print_devices.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace {

using base::Json;
using core::KitchenPrintMode;
using core::PrintRoute;
using core::PrintTarget;
using testsupport::run;

// One order line as the order's JSON form holds it.
Json line(const char *name, const char *category, const char *addOnCat = nullptr)
{
    // The category sits inside the product, next to the name that show() reads back, so an order
    // line here is matched through the same nested JSON that a real cart item writes.
    core::CartItem item(core::Product(QString::fromUtf8(name), QString::fromUtf8(name), testmoney::kip(1000),
                                QString::fromUtf8(category), {}),
            QStringLiteral("Normal"), QStringLiteral("Normal"), {}, 1,
            base::Money::fromDouble(1000, core::ShopCurrency::kip));
    // Left unset for a plain line. When set, it is a second category that can claim the line:
    // "Lime" in drinks with the add-on category meat prints at both the bar and the grill.
    if (addOnCat)
        item.addOnCat = QString::fromUtf8(addOnCat);
    return item.toJson();
}

// The totals stay 3000 whatever lines are passed. Callers with a single line pass
// Json::array({x}), because a brace list holding one Json value may be taken as a copy of that
// value instead of an array of one; with two or more order lines the braces do give an array.
Json order(Json items)
{
    return Json{{"id", "INV-1"}, {"totalAmount", 3000}, {"finalAmount", 3000},
            {"items", std::move(items)}};
}

// Against kStations, the drink belongs to the bar, the steak to the grill and the cake to no
// station, so an order of all three gives three slips.
const Json drink = line("Coke", "drinks");
const Json steak = line("Steak", "meat");
const Json cake = line("Cake", "dessert");

// The order of this list is the order of the slips: bar first, then grill, then the main kitchen's
// remainder. The Lao name also checks that station titles survive as UTF-8.
const char *kStations = R"([{"id":"bar","name":"ບາ","categories":["drinks"]},
                            {"id":"grill","name":"Grill","categories":["meat"]}])";

// A slip as "station|route|line,line"; the route as "same", "none", "kitchen" or "lan ADDRESS".
std::string show(const core::KitchenJob &job)
{
    std::string route = PrintRoute::modeName(job.route.mode()).toStdString();
    if (job.route.target())
        route = job.route.target()->kind().toStdString() + " "
                + job.route.target()->address().toStdString();
    // A line that is no object or has no product is shown as "?", so malformed lines can be
    // followed through the split instead of making the helper throw.
    std::string lines;
    for (const Json &l : job.order["items"])
        lines += (lines.empty() ? "" : ",")
                + (l.is_object() && l.contains("product") ? l["product"]["name"].get<std::string>()
                                                          : std::string("?"));
    // An order without the key reads as an empty title, which matches the main kitchen's empty
    // station name. A mismatch changes the string, so each row of the table below also checks the
    // title.
    if (job.order.value("stationName", std::string()) != job.stationName.toStdString())
        route += " (title differs)";
    return job.stationName.toStdString() + "|" + route + "|" + lines;
}

// One row of the splitting table. The slips are compared as an ordered list, so both their content
// and their sequence count.
struct RouteCase
{
    const char *name;
    const char *stations;
    // The "kitchen" entry is required, since the loop reads it with at(). "stations" may be
    // missing, and a station without an entry then follows the kitchen route.
    Json routes; // "kitchen" route json and "stations" map
    Json order;
    KitchenPrintMode mode;
    // No value prints for all stations and the main kitchen. A station id limits the job to that
    // station, while an empty string is a value of its own and puts every line on the main
    // kitchen's slip.
    std::optional<QString> only;
    std::vector<std::string> slips;
};

// Runs the split as a pure function, without service or printer. The rows cover three questions:
// which station claims a line, which route its slip takes, and how automatic printing differs from
// printing by hand.
TEST(KitchenJobs, SplitsAnOrderAmongStationsAndRoutes)
{
    const Json same = {{"mode", "same"}};
    const Json none = {{"mode", "none"}};
    const Json lan = {
            {"mode", "target"}, {"target", {{"kind", "lan"}, {"address", "10.0.0.5:9100"}}}};
    // In automatic mode a "none" route drops its slip. By hand the same slip is made with the
    // route "same", as the rows ending in "by hand" show.
    const auto M = KitchenPrintMode::Manual;
    const auto A = KitchenPrintMode::Automatic;
    // Both stations claim drinks, so a Coke is printed twice and does not also appear on the main
    // kitchen's slip.
    const char *twoBars = R"([{"id":"bar","name":"ບາ","categories":["drinks"]},
                              {"id":"juice","name":"Juice","categories":["drinks","fruit"]}])";
    // An empty string is a category like another here: this station takes lines with a blank
    // category and also lines that have no product at all.
    const char *blankCat = R"([{"id":"misc","name":"Misc","categories":[""]}])";
    // In each row {} for the station filter means no value, whereas QString() is an engaged but
    // empty filter; the two give different slips for the same order. A line claimed by a station
    // whose route is "none" is gone in automatic mode: with bar set to none, Coke, Steak and Cake
    // leave only the grill's Steak and the main kitchen's Cake.
    const RouteCase cases[] = {
            {"no items key", kStations, {{"kitchen", same}}, Json{{"id", "INV-1"}}, A, {}, {}},
            {"empty items", kStations, {{"kitchen", same}}, order(Json::array()), A, {}, {}},
            {"no stations: one slip", "[]", {{"kitchen", same}}, order({drink, steak}), A, {},
                    {"|same|Coke,Steak"}},
            {"no stations, kitchen none", "[]", {{"kitchen", none}}, order({drink, steak}), A, {},
                    {}},
            {"no stations, kitchen none, by hand", "[]", {{"kitchen", none}}, order(Json::array({drink})), M, {},
                    {"|same|Coke"}},
            {"bar, grill, then main kitchen", kStations, {{"kitchen", same}},
                    order({drink, steak, cake}), A, {},
                    {"ບາ|same|Coke", "Grill|same|Steak", "|same|Cake"}},
            {"a line in two stations", twoBars, {{"kitchen", same}}, order({drink, cake}), A, {},
                    {"ບາ|same|Coke", "Juice|same|Coke", "|same|Cake"}},
            {"a none station swallows its lines", kStations,
                    {{"kitchen", same}, {"stations", {{"bar", none}}}}, order({drink, steak, cake}),
                    A, {}, {"Grill|same|Steak", "|same|Cake"}},
            {"a none station prints by hand", kStations,
                    {{"kitchen", none}, {"stations", {{"bar", none}}}}, order({drink, cake}), M, {},
                    {"ບາ|same|Coke", "|same|Cake"}},
            {"a station without an entry follows a network kitchen route", kStations,
                    {{"kitchen", lan}, {"stations", {{"bar", same}}}}, order({drink, steak}), A, {},
                    {"ບາ|same|Coke", "Grill|lan 10.0.0.5:9100|Steak"}},
            {"a kitchen route stored as kitchen", kStations, {{"kitchen", {{"mode", "kitchen"}}}},
                    order(Json::array({cake})), A, {}, {"|kitchen|Cake"}},
            {"only one station", kStations, {{"kitchen", same}}, order({drink, steak, cake}), A,
                    QStringLiteral("grill"), {"Grill|same|Steak"}},
            {"only an unknown station", kStations, {{"kitchen", same}}, order({drink, steak}), A,
                    QStringLiteral("x"), {}},
            {"only the empty station: every line", kStations, {{"kitchen", same}},
                    order({drink, steak}), A, QString(), {"|same|Coke,Steak"}},
            {"an add-on follows its dish", kStations, {{"kitchen", same}},
                    order({steak, line("Cheese", "extras", "meat")}), A, {},
                    {"Grill|same|Steak,Cheese"}},
            {"an add-on of another station's category prints at both", kStations,
                    {{"kitchen", same}}, order(Json::array({line("Lime", "drinks", "meat")})), A, {},
                    {"ບາ|same|Lime", "Grill|same|Lime"}},
            {"a line without a category goes to the main kitchen", kStations, {{"kitchen", same}},
                    order({line("Water", ""), Json{{"quantity", 1}}}), A, {}, {"|same|Water,?"}},
            {"a station taking the blank category", blankCat, {{"kitchen", same}},
                    order({line("Water", ""), Json{{"quantity", 1}}, cake}), A, {},
                    {"Misc|same|Water,?", "|same|Cake"}},
    };
    for (const RouteCase &c : cases) {
        SCOPED_TRACE(c.name);
        core::PrintRoutes routes;
        // A brace list with a single pair can be read either as an object or as a two-element
        // array. Stopping here gives a clear failure, where at() on an array would throw.
        ASSERT_TRUE(c.routes.is_object());
        routes.kitchen = PrintRoute::fromJson(c.routes.at("kitchen"));
        // Only listed stations get an entry of their own; the absence of one is what makes a
        // station inherit the kitchen route, so no default may be filled in here.
        if (c.routes.contains("stations"))
            for (const auto &[id, r] : c.routes.at("stations").items())
                routes.setStation(QString::fromStdString(id), PrintRoute::fromJson(r));
        const auto stations = core::KitchenStation::listFrom(Json::parse(c.stations));
        std::vector<std::string> slips;
        for (const core::KitchenJob &job :
                core::kitchenJobs(c.order, stations, routes, c.mode, c.only))
            slips.push_back(show(job));
        EXPECT_EQ(slips, c.slips);
    }
}

// Looks at the slip's order JSON itself, which show() reduces to names: fields such as the table
// must be carried over while the items are cut down to the slip's own lines.
TEST(KitchenJobs, EachSlipKeepsTheOrderAndItsTitle)
{
    core::PrintRoutes routes;
    routes.kitchen = PrintRoute::same();
    Json o = order({drink, cake});
    o["tableName"] = "Table 4";
    const auto jobs = core::kitchenJobs(o, core::KitchenStation::listFrom(Json::parse(kStations)),
            routes, KitchenPrintMode::Automatic);
    ASSERT_EQ(jobs.size(), 2);
    EXPECT_EQ(jobs[0].order["stationName"], "ບາ");
    EXPECT_EQ(jobs[0].order["tableName"], "Table 4");
    // The key must be absent, not merely empty. show() cannot tell those two apart, so this is the
    // check that does.
    EXPECT_FALSE(jobs[1].order.contains("stationName"));
    EXPECT_EQ(jobs[1].order["items"], Json::array({cake}));
    // Items of the wrong type are an error even without stations, unlike a missing items key,
    // which the table above expects to give no slips.
    EXPECT_THROW(core::kitchenJobs(Json{{"items", "Coke"}}, {}, routes, KitchenPrintMode::Manual),
            base::DecodeError);
}

// Of five stored entries two survive: those with an empty id, without an id, or that are no object
// are skipped without an error. Unknown keys such as the colour are ignored.
TEST(KitchenStation, ReadsTheStoredList)
{
    const auto list = core::KitchenStation::listFrom(Json::parse(
            R"([{"id":"bar","name":"Bar","categories":["drinks",5],"color":"red"},
                {"id":""},{"name":"no id"},"bar",{"id":7}])"));
    ASSERT_EQ(list.size(), 2);
    // Numbers are accepted and turned into text, both in categories (5 becomes "5") and as an id
    // (7 becomes "7").
    EXPECT_EQ(list[0].categories, (QSet<QString>{QStringLiteral("drinks"), QStringLiteral("5")}));
    EXPECT_EQ(list[1].id, QStringLiteral("7"));
    EXPECT_TRUE(list[1].categories.isEmpty());
    // Something other than a list counts as no stations, but a station whose categories are text
    // throws. The service has to cope with that error, which CountsSlipsAndHandsTheOrderToTheRelay
    // checks.
    EXPECT_TRUE(core::KitchenStation::listFrom(Json::object()).isEmpty());
    EXPECT_THROW(
            core::KitchenStation::listFrom(Json::parse(R"([{"id":"bar","categories":"drinks"}])")),
            base::DecodeError);
    // A line that is no object is not matched to drinks, and a station without categories takes
    // nothing, so its lines stay with the main kitchen.
    EXPECT_FALSE(core::itemInStation(Json("Coke"), {QStringLiteral("drinks")}));
    EXPECT_FALSE(core::itemInStation(drink, {}));
}

using ListeningPrinter = testsupport::LoopbackPrinter;

// Port 0 lets the system pick a free port. The probe stops listening when it is destroyed on
// return, so a connection to that port is then refused.
quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Gives each test its own preferences, clock, fake printer and relay. Tests change these first and
// call service() afterwards, getting a new service for every print.
class KitchenPrint : public testing::Test
{
protected:
    void SetUp() override
    {
        printing.installed = {{"Office", true}};
        prefs.setString(QStringLiteral("kitchen_stations"), QString::fromUtf8(kStations));
    }
    core::BluetoothPrintService service()
    {
        core::PrintContext ctx{prefs, clock, testsupport::secureRandom(),
                {}, printing, urls, testsupport::loopbackNet(), temp.path(), nullptr, testsupport::noBluetooth(),
                testsupport::programModules()};
        // The relay belongs to the fixture, not to the service, so a writer registered once by a
        // test receives jobs from services made later.
        ctx.printRelay = &relay;
        return core::BluetoothPrintService(std::move(ctx));
    }
    // Replaces the stored routes as a whole. Stations not passed here have no entry and follow the
    // kitchen route given.
    void routeKitchen(PrintRoute kitchen, std::vector<std::pair<QString, PrintRoute>> stations = {})
    {
        core::PrintRoutes r;
        r.kitchen = std::move(kitchen);
        r.stations = std::move(stations);
        r.save(prefs);
    }
    static PrintRoute lanRoute(quint16 port)
    {
        return PrintRoute::to(PrintTarget(QStringLiteral("lan"),
                QStringLiteral("127.0.0.1:%1").arg(port), QStringLiteral("Kitchen")));
    }

    base::MemoryPrefs prefs;
    base::ManualClock clock;
    testsupport::FakePrinting printing;
    testsupport::FakeUrls urls;
    QTemporaryDir temp;
    // Must stay declared before the relay, which takes it in its constructor: members are built in
    // declaration order. The fixed seed makes runs repeatable.
    base::SeededRandom relaySeed{7};
    core::PrintRelay relay{relaySeed};
};

// The bar's route is "kitchen" and the grill has no entry, so both resolve to the main kitchen's
// network target and all three slips arrive at one listener.
TEST_F(KitchenPrint, SlipsOnANetworkTargetArriveAsRasterWithoutQr)
{
    ListeningPrinter printer;
    prefs.setInt(QStringLiteral("print_density"), 3);
    routeKitchen(lanRoute(printer.server.serverPort()),
            {{QStringLiteral("bar"), PrintRoute::kitchen()}});
    const int printed = testsupport::runOnClock(
            service().printKitchenRouted(order({drink, steak, cake})), clock);
    EXPECT_EQ(printed, 3);
    // The streams are examined only after three connections have closed, because until then a
    // slip's last bytes may still be on their way.
    ASSERT_TRUE(testsupport::spinUntil([&] { return printer.closed == 3; }));
    for (const QByteArray &s : printer.streams) {
        // Density, the slip as 24-dot column stripes 576 dots wide, the end of the job; no
        // raster (GS v 0) part, which is where a QR would go.
        EXPECT_TRUE(s.startsWith(QByteArray::fromHex("1b3707c802"
                                                     "1b61311c2e1b3300"
                                                     "1b2a214002")));
        EXPECT_TRUE(s.endsWith(QByteArray::fromHex("1b321b4ab01d5600")));
        EXPECT_FALSE(s.contains(QByteArray::fromHex("1d7630")));
    }
    // The slips went out over the network alone; nothing was also sent to the installed printer.
    EXPECT_TRUE(printing.directs.empty());
}

// The same unreachable target is tried in both modes. Automatic printing logs each refused slip
// and returns the number that did print; printing by hand raises the error to the caller.
TEST_F(KitchenPrint, ARefusedSlipIsLeftOutOrRaisedByHand)
{
    const quint16 port = closedPort();
    routeKitchen(lanRoute(port), {{QStringLiteral("bar"), PrintRoute::same()}});
    QStringList log;
    // The sink writes into a local list, so it has to be taken out again before that list goes out
    // of scope.
    base::setLogSink([&](const QString &l) { log << l; });
    EXPECT_EQ(testsupport::runOnClock(
                      service().printKitchenRouted(order({drink, steak, cake})), clock),
            1);
    base::setLogSink({});
    EXPECT_EQ(printing.directs.size(), 1u); // the bar's slip on the main printer
    const QString message =
            QStringLiteral("ຕໍ່ 127.0.0.1:%1 ບໍ່ໄດ້ — ເຊັກ IP + ຢູ່ WiFi ວົງດຽວກັນ").arg(port);
    // Each refused slip is logged once under its station's name, with "main" standing for the slip
    // that has no station. The count of 1 would catch both a missing line and a repeated one.
    EXPECT_EQ(log.count(QStringLiteral("❌ Kitchen (Grill) print error: ") + message), 1);
    EXPECT_EQ(log.count(QStringLiteral("❌ Kitchen (main) print error: ") + message), 1);
    try {
        testsupport::runOnClock(
                service().printKitchenRouted(order({drink, steak}), KitchenPrintMode::Manual),
                clock);
        FAIL() << "the failed slip was not raised";
    } catch (const base::Error &e) {
        // The caller gets the bare connection message, without the prefix that the log line
        // carries.
        EXPECT_EQ(e.message(), message);
    }
    // One job is left from the automatic run and one is the bar's slip of this run.
    EXPECT_EQ(printing.directs.size(), 2u) << "every slip is tried before the error is raised";
}

// The recorded jobs are never cleared, so the expected size is a running total: 3 slips, then 1,
// then the test slip make 5, and relaying must leave it at 5.
TEST_F(KitchenPrint, CountsSlipsAndHandsTheOrderToTheRelay)
{
    routeKitchen(PrintRoute::same());
    EXPECT_EQ(run(service().printKitchenRouted(order(Json::array()))), 0);
    EXPECT_EQ(run(service().printKitchenRouted(order({drink, steak, cake}))), 3);
    // Stations whose categories are text: every line on the main kitchen's one slip.
    prefs.setString(QStringLiteral("kitchen_stations"),
            QStringLiteral(R"([{"id":"bar","categories":"drinks"}])"));
    // The unreadable station list is treated as having no stations, so the order still prints, on
    // one slip instead of three.
    EXPECT_EQ(run(service().printKitchenRouted(order({drink, steak, cake}))), 1);
    EXPECT_EQ(printing.directs.size(), 4u);
    // Unreadable items, in contrast to an unreadable station list, do stop the print, because
    // there is nothing to put on a slip.
    EXPECT_THROW(run(service().printKitchenRouted(Json{{"items", 3}})), base::DecodeError);

    // USB and Bluetooth targets fail with their own messages.
    const std::pair<PrintTarget, QString> unsent[] = {
            {PrintTarget(QStringLiteral("usb"), QStringLiteral("0483:5743"), QStringLiteral("XP")),
                    QStringLiteral("USB (XP): ເສີຍບ USB ໃໝ່ + ອະນຸຍາດ USB ຕອນຖາມ")},
            {PrintTarget(QStringLiteral("bt"), QStringLiteral("AA:BB")),
                    QStringLiteral("ຍັງບໍ່ໄດ້ຕັ້ງເຄື່ອງພິມ — ໄປ ຕັ້ງຄ່າ > ເຄື່ອງພິມ: ເລືອກເຄື່ອງພິມ Bluetooth (BLE) ຫຼື "
                                   "ໃສ່ IP ເຄື່ອງພິມ LAN/WiFi")},
    };
    for (const auto &[target, message] : unsent) {
        try {
            run(service().testRoute(PrintRoute::to(target), QStringLiteral("Bar")));
            // Records a failure without leaving the test, so the remaining target is still tried.
            ADD_FAILURE() << "printed on " << target.kind().toStdString();
        } catch (const base::Error &e) {
            EXPECT_EQ(e.message(), message);
        }
    }
    // An unreadable picture prints nothing on a target, without an error.
    run(service().outputTo(PrintTarget(QStringLiteral("bt"), QStringLiteral("AA")), "not a png",
            QStringLiteral("80mm")));
    run(service().testRoute(PrintRoute::same(), QStringLiteral("Bar")));
    EXPECT_EQ(printing.directs.size(), 5u);

    // From here on printKitchenRouted passes the order to the relay's writer instead of printing
    // it on this machine.
    prefs.setBool(QStringLiteral("print_relay_send"), true);
    std::vector<Json> relayed;
    // The token is what later removes this writer. The job is moved into a local vector that the
    // writer holds by reference.
    const quint64 token =
            relay.setWriter([&relayed](QString, Json job) -> QCoro::Task<> {
                relayed.push_back(std::move(job));
                co_return;
            });
    // A relayed order counts as 1, though no slip was printed here.
    EXPECT_EQ(run(service().printKitchenRouted(order({drink, steak, cake}),
                      KitchenPrintMode::Manual, QStringLiteral("grill"))),
            1);
    // The relay outlives this function's locals, so the writer must go before the vector it refers
    // to does.
    relay.clearWriter(token);
    ASSERT_EQ(relayed.size(), 1u);
    EXPECT_EQ(relayed[0]["kind"], "kitchen");
    EXPECT_EQ(relayed[0]["onlyStation"], "grill");
    // All three lines travel although only the grill is wanted: the order is sent whole with the
    // station's id beside it, and has not been split yet.
    EXPECT_EQ(relayed[0]["order"]["items"].size(), 3u);
    EXPECT_EQ(printing.directs.size(), 5u);
}

// A relayed order far longer than any kitchen reads fails before anything is drawn; a long
// slip within the caps is drawn while the event loop goes on; a relayed job the station cannot
// print opens no dialog and fails with a reason.
TEST_F(KitchenPrint, ARelayedOrderIsCappedDrawnOffTheLoopAndNeverOpensADialog)
{
    routeKitchen(PrintRoute::same());
    Json many = Json::array();
    for (int i = 0; i < 3000; ++i)
        many.push_back(steak);
    const Json relayed{{"kind", "kitchen"}, {"order", order(many)}};
    // Refused by counting, before drawing: it costs less than drawing five slips of 150 lines
    // as below would (drawing its 3000 lines would cost twenty). The fastest of a few
    // refusals, timed against that drawing in this test, so a slow or busy machine changes
    // both alike.
    qint64 refusalNs = std::numeric_limits<qint64>::max();
    // Keeping the smallest of three timings leaves out a turn slowed by other work on the machine.
    for (int turn = 0; turn < 3; ++turn) {
        QElapsedTimer took;
        took.start();
        try {
            testsupport::runOnClock(service().printRelayedJob(relayed), clock);
            FAIL() << "a slip of 3000 lines printed";
        } catch (const base::Error &e) {
            EXPECT_EQ(e.message(), QStringLiteral("ໃບຄົວຍາວເກີນ (3000 ລາຍການ) — ບໍ່ພິມ"));
        }
        // Reached only after a refusal, because FAIL() returns from the test; a slip that printed
        // never counts as a timing.
        refusalNs = std::min(refusalNs, took.nsecsElapsed());
    }
    EXPECT_TRUE(printing.directs.empty());

    Json long_ = Json::array();
    for (int i = 0; i < 150; ++i)
        long_.push_back(steak);
    int ticks = 0;
    // A timer with interval 0 fires on each pass of the event loop, so its ticks show whether the
    // loop kept running during the drawing.
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(0);
    QElapsedTimer drawing;
    drawing.start();
    const QByteArray png = run(service().drawKitchenSlip(order(long_), QStringLiteral("80mm"), QString()));
    const qint64 drawNs = drawing.nsecsElapsed();
    ticker.stop();
    EXPECT_FALSE(png.isEmpty());
    // Drawing 3000 lines would take about 20 times the 150-line slip. A limit of 5 leaves a factor
    // of four between a real refusal and one that draws first.
    EXPECT_LT(refusalNs, 5 * drawNs) << "refusing 3000 lines: " << refusalNs / 1000 << " us, drawing 150: "
                                 << drawNs / 1000 << " us";
    EXPECT_GT(ticks, 0) << "the loop stood still while the slip was drawn";

    // No printer takes it: the station neither asks in a dialog nor opens a viewer.
    printing.directAnswer = false;
    try {
        // Relayed jobs are printed unattended, so a printer's refusal has to come back as an error
        // with a reason instead of a question on the screen.
        testsupport::runOnClock(service().printRelayedJob(Json{{"kind", "kitchen"}, {"order", order(Json::array({steak}))}}), clock);
        FAIL() << "an unprinted slip counted as printed";
    } catch (const base::Error &e) {
        EXPECT_EQ(e.message(), QStringLiteral("ພິມບໍ່ອອກ: ບໍ່ມີເຄື່ອງພິມໃດຮັບງານ"));
    }
    // The fake records the attempt even though it answers no, so one job here means one try, not
    // one printed slip.
    EXPECT_EQ(printing.directs.size(), 1u);
    EXPECT_TRUE(printing.dialogs.empty());
    EXPECT_TRUE(urls.opened.empty());
    // The same slip printed by hand here still offers the dialog.
    printing.dialogAnswer = true;
    testsupport::runOnClock(service().printKitchenRouted(order(Json::array({steak})), KitchenPrintMode::Manual), clock);
    EXPECT_EQ(printing.dialogs.size(), 1u);
}

} // namespace
