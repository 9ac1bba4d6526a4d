/*
 * Checks the page that gives the receipt printer, the kitchen slip and the kitchen stations their
 * print targets. A test stores prefs and routes, opens the page, and clicks a row to bring up the
 * PrintTargetPicker; the choice made there is then read back from prefs or PrintRoutes and from
 * the row's own line. The page is popped and opened again where prefs were changed behind its
 * back. Bluetooth and the network are played by local fakes, except in the test slip case, which
 * sends to a loopback listener over a real connection.
 */
#include "core/print/transport/main_target.h"
#include "core/print/relay/print_routes.h"
#include "ui/print_set.h"
#include "ui/printing/settings/print_roles_model.h"
#include "ui/printing/settings/print_roles_screen.h"
#include "ui/kit/inputs/text_field.h"
#include "ui/printing/print_target_picker.h"
#include "ui/kit/pages/navigator.h"
#include "ui/kit/pages/root_window.h"

#include <QCheckBox>
#include <QLineEdit>

#include "printing_fixture.h"
#include "support/loopback_printer.h"
#include "support/system_services.h"

using core::PrintRoute;
using core::PrintRoutes;
using core::PrintTarget;

namespace {

// A link that can list devices but stays unconnected, so a write through it fails. `paired` and
// `fails` may be changed between two openings of the picker.
class RolesBluetooth final : public core::BluetoothLink
{
public:
    QCoro::Task<QList<core::PairedPrinter>> pairedDevices() override
    {
        // Thrown inside a coroutine, so the error reaches the caller when the task is awaited and
        // not at the call.
        if (fails)
            throw base::Error(QStringLiteral("no adapter"));
        co_return paired;
    }
    QCoro::Task<> connectTo(QString, QString) override { co_return; }
    bool isConnected() const override { return false; }
    QString connectedAddress() const override { return {}; }
    QString connectedName() const override { return {}; }
    // There is no co_return or co_await in this body, so it is a plain function and throws at the
    // call itself.
    QCoro::Task<> write(QByteArray) override { throw base::Error(QStringLiteral("not connected")); }

    QList<core::PairedPrinter> paired;
    bool fails = false;
};

// One private network whose hosts `open` answer on the printing port.
class RolesSubnet final : public core::NetConnector
{
public:
    std::unique_ptr<core::NetLink> makeLink() override { return nullptr; }
    // Both port and host must match, so an address in `open` stays silent on any port but 9100.
    QCoro::Task<bool> probe(QString host, quint16 port, int) override { co_return port == 9100 && open.contains(host); }
    std::optional<QList<QStringList>> interfaceAddresses() override
    {
        // The one local address; the hosts that the search test opens share its first three
        // numbers.
        return QList<QStringList>{{QStringLiteral("192.168.1.10")}};
    }
    QStringList open;
};

// Bar has two categories and grill has one, which the station lines show as counts. Grill has no
// name, so its row is reached by its id.
constexpr const char *kStations = R"([{"id":"bar","name":"Bar","categories":["Drink","Tea"]},{"id":"grill","categories":["Meat"]}])";

class PrintRoles : public uitest::PrintingTest
{
protected:
    void SetUp() override
    {
        PrintingTest::SetUp();
        installServices(clock, &subnet);
    }
    // The bundle keeps pointers to what is passed in, so the clock and the connector must outlive
    // the page that uses them.
    void installServices(base::Clock &c, core::NetConnector *net)
    {
        printingServices = uitest::onThisComputer({&prefs, &printing, &urls, &c, net, &bluetooth, &printRelay});
    }
    void openScreen()
    {
        root->navigator()->pushPage(ui::pages::printRoles);
        screen = qobject_cast<ui::PrintRolesScreen *>(root->navigator()->top());
        ASSERT_TRUE(screen);
        ASSERT_TRUE(testsupport::spinUntil([this] { return screen->model()->isLoaded(); }));
        // Connected after the load, so messages sent during loading are not recorded. The page is
        // the context object, which ends the connection with it; `messages` itself carries on over
        // a reopened page until a test clears it.
        QObject::connect(screen->model(), &ui::PrintRolesModel::message, screen,
                [this](const QString &text, bool) { messages << text; });
        settle();
    }
    // Starts from a default PrintRoutes rather than the stored one, so stations set by an earlier
    // call are not carried into the new object.
    void saveRoutes(PrintRoute kitchen, std::vector<std::pair<QString, PrintRoute>> stations = {})
    {
        PrintRoutes r;
        r.kitchen = std::move(kitchen);
        r.stations = std::move(stations);
        r.save(prefs);
    }
    // Null while no picker is open; tests use that to see whether a choice closed the sheet.
    ui::PrintTargetPicker *picker() const { return find<ui::PrintTargetPicker>("printTargetPicker"); }
    void openPicker(const char *row)
    {
        click(row);
        ASSERT_TRUE(picker());
        // The rows are complete only after the model has finished loading, so counting them
        // earlier could give too few.
        ASSERT_TRUE(testsupport::spinUntil([this] { return !picker()->model().loading(); }));
        settle();
    }
    QList<QAbstractButton *> rows(const char *name) const
    {
        QList<QAbstractButton *> shown;
        // Hidden buttons are still found as children of the picker, and a choice that is not on
        // offer must not be counted.
        for (QAbstractButton *b : picker()->findChildren<QAbstractButton *>(QString::fromLatin1(name)))
            if (b->isVisible())
                shown << b;
        return shown;
    }
    // A property that was not set reads as false. The row itself must exist, since the result of
    // find() is used directly.
    bool warns(const char *name) const { return find(name)->property("warn").toBool(); }

    RolesBluetooth bluetooth;
    RolesSubnet subnet;
    ui::PrintRolesScreen *screen = nullptr;
    QStringList messages;
};

TEST_F(PrintRoles, RowsNameTheMainPrinterAndTheKitchenRoute)
{
    openScreen();
    EXPECT_EQ(labelText("role-main-line"), QStringLiteral("ຍັງບໍ່ໄດ້ເລືອກ"));
    EXPECT_TRUE(warns("role-main"));
    EXPECT_EQ(labelText("role-kitchen-line"), QStringLiteral("ບໍ່ພິມ"));
    EXPECT_TRUE(warns("role-kitchen"));
    EXPECT_FALSE(find("roles-stations-head")) << "a shop without stations";
    EXPECT_FALSE(find("roles-stations-note"));
    EXPECT_FALSE(find("role-main-test")) << "the receipt row has no test";
    // The page is opened afresh, so that it reads the prefs written below.
    root->navigator()->pop();
    settle();

    // The blanks around the address are there on purpose: the row must show it trimmed.
    prefs.setString(QStringLiteral("net_printer_ip"), QStringLiteral(" 192.168.1.50 "));
    saveRoutes(PrintRoute::same());
    openScreen();
    EXPECT_EQ(labelText("role-main-line"), QStringLiteral("192.168.1.50 · LAN/WiFi"));
    EXPECT_FALSE(warns("role-main"));
    // A route that shares the receipt printer names that printer in brackets, and having a target
    // clears the warning.
    EXPECT_EQ(labelText("role-kitchen-line"), QStringLiteral("ເຄື່ອງດຽວກັບໃບບິນ (192.168.1.50 · LAN/WiFi)"));
    EXPECT_FALSE(warns("role-kitchen"));
}

TEST_F(PrintRoles, StationsShowTheirRouteAndCategoriesAndABadListShowsNone)
{
    prefs.setString(QStringLiteral("kitchen_stations"), QString::fromUtf8(kStations));
    // The kitchen has a printer, bar is switched off by its own entry, and grill has no entry. The
    // two station rows below must therefore read differently.
    saveRoutes(PrintRoute::to(PrintTarget(QStringLiteral("lan"), QStringLiteral("10.0.0.7:9100"), QStringLiteral("K1"))),
            {{QStringLiteral("bar"), PrintRoute::none()}});
    openScreen();
    EXPECT_TRUE(shown("roles-stations-head"));
    EXPECT_TRUE(shown("roles-stations-note"));
    EXPECT_EQ(labelText("role-station-bar-line"), QStringLiteral("ບໍ່ພິມ · 2 ໝວດ"));
    EXPECT_EQ(labelText("role-station-grill-line"), QStringLiteral("ຕາມໃບຄົວ · 1 ໝວດ")) << "no entry: along the kitchen slip";
    root->navigator()->pop();
    settle();

    // Cut off JSON: the station rows go, while the kitchen row stays usable.
    prefs.setString(QStringLiteral("kitchen_stations"), QStringLiteral("[{"));
    openScreen();
    EXPECT_FALSE(find("roles-stations-head"));
    EXPECT_TRUE(shown("role-kitchen"));
}

TEST_F(PrintRoles, EachPickerOffersItsOwnSpecialChoices)
{
    prefs.setString(QStringLiteral("kitchen_stations"), QString::fromUtf8(kStations));
    openScreen();
    struct Case
    {
        const char *row;
        bool kitchen, same, none;
    };
    // The receipt row gets no special choice, the kitchen slip gets two, and a station also gets
    // the choice to follow the kitchen.
    for (const Case &c : {Case{"role-main", false, false, false}, Case{"role-kitchen", false, true, true},
                 Case{"role-station-bar", true, true, true}}) {
        SCOPED_TRACE(c.row);
        openPicker(c.row);
        EXPECT_EQ(rows("pick-kitchen").size(), c.kitchen ? 1 : 0);
        EXPECT_EQ(rows("pick-same").size(), c.same ? 1 : 0);
        EXPECT_EQ(rows("pick-none").size(), c.none ? 1 : 0);
        EXPECT_TRUE(shown("pick-usb-empty")) << "no USB printers on the desktop";
        // Closed before the next turn, because picker() looks the sheet up by name and must find
        // the new one.
        picker()->done(false);
        settle();
    }
    EXPECT_FALSE(prefs.contains(QStringLiteral("print_route_kitchen_v2"))) << "dismissed pickers change nothing";

    openPicker("role-station-bar");
    rows("pick-kitchen").first()->click();
    settle();
    EXPECT_EQ(PrintRoutes::load(prefs).stationRoute(QStringLiteral("bar")), PrintRoute::kitchen());
}

TEST_F(PrintRoles, ABluetoothReceiptPrinterReplacesTheNetworkOne)
{
    // Both other kinds of receipt printer are stored first, so the choice of a Bluetooth device
    // has something to remove.
    prefs.setString(QStringLiteral("net_printer_ip"), QStringLiteral("10.0.0.9"));
    prefs.setString(QStringLiteral("usb_printer_name"), QStringLiteral("USB"));
    // Ghost has a name but no address and drops out. The third has an address but no name and
    // stays, so it moves up to index 1.
    bluetooth.paired = {{QStringLiteral("P58"), QStringLiteral("11:22")}, {QStringLiteral("Ghost"), QString()},
            {QString(), QStringLiteral("33:44")}};
    openScreen();
    openPicker("role-main");
    QList<QAbstractButton *> devices = rows("pick-bt");
    ASSERT_EQ(devices.size(), 2) << "devices without an address are left out";
    EXPECT_EQ(devices[1]->property("address").toString(), QStringLiteral("33:44"));
    devices[0]->click();
    settle();
    EXPECT_FALSE(prefs.contains(QStringLiteral("net_printer_ip")));
    EXPECT_FALSE(prefs.contains(QStringLiteral("usb_printer_name")));
    EXPECT_EQ(prefs.getString(QStringLiteral("printer_address")), QStringLiteral("11:22"));
    EXPECT_EQ(labelText("role-main-line"), QStringLiteral("P58 · Bluetooth"));

    // The same picker listed devices before, so an empty list now shows that it asks the link
    // again on opening and turns a failure into the empty notice.
    bluetooth.fails = true;
    openPicker("role-main");
    EXPECT_TRUE(shown("pick-bt-empty"));
    EXPECT_TRUE(rows("pick-bt").isEmpty());
}

TEST_F(PrintRoles, TypedAddressesAreCheckedBeforeTheyAreKept)
{
    prefs.setString(QStringLiteral("printer_address"), QStringLiteral("11:22"));
    openScreen();
    openPicker("role-main");
    auto *field = picker()->findChild<ui::kit::TextField *>(QStringLiteral("pick-lan-field"));
    ASSERT_TRUE(field);
    // Blanks hold no address, and 70000 lies above 65535, the highest port number.
    for (const char *bad : {"   ", "10.0.0.7:70000"}) {
        field->setText(QString::fromLatin1(bad));
        rows("pick-lan-use").first()->click();
        settle();
        ASSERT_TRUE(picker()) << bad << " keeps the sheet open";
    }
    EXPECT_FALSE(field->error().isEmpty());
    field->setText(QStringLiteral("10.0.0.7:9101"));
    rows("pick-lan-use").first()->click();
    settle();
    EXPECT_FALSE(picker());
    // The typed text is split at the colon: the host goes to one key and 9101 to another.
    EXPECT_EQ(prefs.getString(QStringLiteral("net_printer_ip")), QStringLiteral("10.0.0.7"));
    EXPECT_EQ(prefs.getInt(QStringLiteral("net_printer_port")), 9101);
    EXPECT_EQ(prefs.getString(QStringLiteral("printer_address")), QStringLiteral("11:22")) << "a network choice keeps it";
}

TEST_F(PrintRoles, TheSearchListsAnsweringHostsInOrderAndOneCanBeChosen)
{
    // As text, .20 sorts before .5, and it also comes first in this list. Finding .5 first in the
    // rows shows that hosts are ordered by number.
    subnet.open = {QStringLiteral("192.168.1.20"), QStringLiteral("192.168.1.5")};
    openScreen();
    openPicker("role-kitchen");
    click("pick-search");
    ASSERT_TRUE(testsupport::spinUntil([this] { return !picker()->model().searching(); }));
    settle();
    QList<QAbstractButton *> hosts = rows("pick-host");
    ASSERT_EQ(hosts.size(), 2);
    EXPECT_EQ(hosts[0]->property("host").toString(), QStringLiteral("192.168.1.5"));
    hosts[1]->click();
    settle();
    // The chosen host is stored together with the port on which it answered.
    EXPECT_EQ(PrintRoutes::load(prefs).kitchen,
            PrintRoute::to(PrintTarget(QStringLiteral("lan"), QStringLiteral("192.168.1.20:9100"))));
    EXPECT_EQ(labelText("role-kitchen-line"), QStringLiteral("192.168.1.20 · LAN/WiFi"));
}

TEST_F(PrintRoles, TestSlipsFollowTheirRoute)
{
    testsupport::LoopbackPrinter listener;
    installServices(testsupport::systemClock(), nullptr); // a real connection, waiting on real time
    prefs.setString(QStringLiteral("kitchen_stations"), QString::fromUtf8(kStations));
    // Grill points to the kitchen and the kitchen prints nothing, so the test has to follow two
    // steps before it finds there is no printer.
    saveRoutes(PrintRoute::none(), {{QStringLiteral("grill"), PrintRoute::kitchen()}});
    openScreen();

    click("role-station-grill-test");
    EXPECT_EQ(messages, QStringList{QStringLiteral("ຕັ້ງເປັນ \"ບໍ່ພິມ\" ຢູ່")}) << "follows the kitchen slip's 'none'";
    EXPECT_TRUE(listener.streams.empty());

    saveRoutes(PrintRoute::to(PrintTarget(QStringLiteral("lan"),
            QStringLiteral("127.0.0.1:%1").arg(listener.port()), QStringLiteral("Kitchen"))));
    // The open page still holds the earlier routes; the old message is cleared so that the counts
    // below start at zero.
    root->navigator()->pop();
    settle();
    messages.clear();
    openScreen();
    click("role-kitchen-test");
    EXPECT_TRUE(shown("role-kitchen-busy"));
    ASSERT_TRUE(testsupport::spinUntil([&] { return messages.size() == 1; }, 10000)) << messages.join(u'|').toStdString();
    EXPECT_EQ(messages[0], QStringLiteral("✅ ສົ່ງໃບທົດສອບແລ້ວ"));
    // The size is read after the connection has closed, when the whole slip has arrived.
    ASSERT_TRUE(testsupport::spinUntil([&] { return listener.closed > 0; }));
    EXPECT_GT(listener.stream().size(), 100) << "a raster slip";
    settle();
    EXPECT_FALSE(shown("role-kitchen-busy"));
    EXPECT_TRUE(shown("role-kitchen-test"));

    // Nothing listens on the port now, so the same route fails. The message is compared by its
    // beginning, as the rest depends on the error.
    listener.server.close();
    click("role-kitchen-test");
    ASSERT_TRUE(testsupport::spinUntil([&] { return messages.size() == 2; }, 10000));
    EXPECT_TRUE(messages[1].startsWith(QStringLiteral("❌ ພິມບໍ່ອອກ: "))) << messages[1].toStdString();
}

TEST_F(PrintRoles, SwitchesAreStoredAtOnce)
{
    openScreen();
    auto *remote = find<QCheckBox>("on-remote");
    ASSERT_TRUE(remote);
    EXPECT_TRUE(remote->isChecked());
    remote->click();
    settle();
    // Loaded without leaving the page, which shows that the click itself saved. The other two
    // switches must keep their values.
    const PrintRoutes stored = PrintRoutes::load(prefs);
    EXPECT_FALSE(stored.onRemote);
    EXPECT_TRUE(stored.onPay);
    EXPECT_TRUE(stored.onTable);
    EXPECT_FALSE(find<QCheckBox>("on-remote")->isChecked());
}

} // namespace
