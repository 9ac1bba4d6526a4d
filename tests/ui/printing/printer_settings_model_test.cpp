/*
 * Tests the printer settings model without a page: methods are called directly, their tasks are
 * run to the end, and the outcome is read from the getters, from prefs and from the recorded
 * messages. Setters store their value at once, whereas prefs written by hand reach the model's
 * fields through load(). Bluetooth, permissions and system printers are fakes whose answers a test
 * changes between two loads.
 */
#include "base/prefs.h"
#include "core/print/bluetooth_print_service.h"
#include "core/print/relay/print_routes.h"
#include "ui/print_set.h"
#include "ui/printing/settings/printer_settings_model.h"

#include "support/async_test.h"
#include "core/print/fake_printing.h"
#include "printer_fakes.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using core::PairedPrinter;
using core::PrintRoute;
using core::PrintRoutes;
using core::PrintTarget;
using ui::PrinterPermissions;
using uitest::FakeBluetooth;
using uitest::FakePermissions;
using ui::PrinterSettingsModel;

namespace {

using uitest::kTq;
using uitest::kXp;

// The model is declared after the fakes it points to, so it is built after them and destroyed
// before them. Moving it up would hand it pointers to members that do not exist yet.
class PrinterSettingsModelTest : public testing::Test
{
protected:
    PrinterSettingsModelTest()
        : model(uitest::onThisComputer({&prefs, &printing, nullptr, nullptr, nullptr, &bluetooth}), &permissions)
    {
        QObject::connect(&model, &PrinterSettingsModel::message, [this](const QString &t, bool) { messages << t; });
    }
    // Runs the task to its end. A test that needs a load still in progress has to call
    // model.load() itself.
    void load() { testsupport::run(model.load()); }

    base::MemoryPrefs prefs;
    testsupport::FakePrinting printing;
    FakeBluetooth bluetooth;
    FakePermissions permissions;
    PrinterSettingsModel model;
    QStringList messages;
};

TEST_F(PrinterSettingsModelTest, LoadReadsDevicesPermissionsAndStoredFields)
{
    load();
    EXPECT_TRUE(model.devices().isEmpty());
    EXPECT_FALSE(model.permDenied());
    EXPECT_FALSE(model.busy());
    EXPECT_EQ(model.portText(), QStringLiteral("9100")) << "no stored port reads 9100";

    // One refused answer among the four is enough to count as denied.
    permissions.answers[3] = PrinterPermissions::Status::PermanentlyDenied;
    bluetooth.paired = {kXp, kTq};
    bluetooth.connected = true;
    prefs.setString(QStringLiteral("printer_address"), QStringLiteral("CC:09")); // not paired
    prefs.setString(QStringLiteral("kitchen_printer_address"), kTq.address);
    prefs.setString(QStringLiteral("net_printer_ip"), QStringLiteral(" 10.0.0.5 "));
    prefs.setInt(QStringLiteral("net_printer_port"), 9101);
    prefs.setString(QStringLiteral("win_printer_name"), QStringLiteral("Office"));
    prefs.setInt(QStringLiteral("print_density"), 2);
    // Typed text that was not saved must give way to the stored values on the next load.
    model.setIpText(QStringLiteral("typed but not saved"));
    model.setPortText(QStringLiteral("1"));
    load();
    EXPECT_TRUE(model.permDenied());
    EXPECT_TRUE(model.btConnected());
    EXPECT_EQ(model.devices().size(), 2);
    EXPECT_FALSE(model.mainDevice()) << "a stored address that is not paired is no device";
    EXPECT_EQ(prefs.getString(QStringLiteral("printer_address")), QStringLiteral("CC:09")) << "and stays stored";
    ASSERT_TRUE(model.kitchenDevice());
    EXPECT_EQ(*model.kitchenDevice(), kTq);
    // The blanks around the stored address are gone from the field.
    EXPECT_EQ(model.ipText(), QStringLiteral("10.0.0.5"));
    EXPECT_EQ(model.portText(), QStringLiteral("9101"));
    EXPECT_TRUE(model.netActive());
    EXPECT_EQ(model.winPrinterName(), QStringLiteral("Office"));
    EXPECT_EQ(model.density(), 2);

    // `connected` is still true in the fake, so the lost connection below comes from the failed
    // listing.
    bluetooth.fails = true;
    load();
    EXPECT_TRUE(model.devices().isEmpty()) << "a failing link gives an empty list";
    EXPECT_FALSE(model.btConnected());
    EXPECT_FALSE(model.busy());
}

TEST_F(PrinterSettingsModelTest, OneLoadAtATime)
{
    // The permission answer is held back, which stops the first load halfway and keeps the model
    // busy.
    permissions.held = true;
    bluetooth.paired = {kXp};
    // The task is kept in a variable while it waits at the gate, and the second load starts beside
    // it.
    QCoro::Task<> first = model.load();
    testsupport::spin();
    EXPECT_TRUE(model.busy());
    // It has to return without asking for permissions, since a request would wait at the closed
    // gate too. The count of 1 confirms it.
    testsupport::run(model.load()); // ends at once
    EXPECT_EQ(permissions.requests, 1);
    // Qt signals a name change when the name differs from the current one, and that signal opens
    // the gate.
    permissions.gate.setObjectName(QStringLiteral("go"));
    ASSERT_TRUE(testsupport::spinUntil([this] { return !model.busy(); }));
    EXPECT_EQ(model.devices().size(), 1);
}

TEST_F(PrinterSettingsModelTest, RolesAreStoredByAddressAndTheKitchenRouteFollows)
{
    bluetooth.paired = {kXp, kTq};
    PrintRoutes routes;
    // A network route to start with, so the Bluetooth choice below has something to replace.
    routes.kitchen = PrintRoute::to(PrintTarget(QStringLiteral("lan"), QStringLiteral("10.0.0.9:9100"), QStringLiteral("10.0.0.9")));
    routes.save(prefs);
    load();

    model.setMainPrinter(kXp);
    // One printer may hold both roles, and each role has its own key in prefs.
    model.setKitchenPrinter(kXp);
    EXPECT_TRUE(model.isMain(kXp) && model.isKitchen(kXp));
    EXPECT_EQ(prefs.getString(QStringLiteral("printer_address")), kXp.address);
    EXPECT_EQ(prefs.getString(QStringLiteral("kitchen_printer_address")), kXp.address);
    EXPECT_EQ(PrintRoutes::load(prefs).kitchen, PrintRoute::to(PrintTarget(QStringLiteral("bt"), kXp.address, kXp.name)))
            << "the Bluetooth target replaces the network route";
    EXPECT_EQ(messages, (QStringList{QStringLiteral("ຕັ້ງເຄື່ອງພິມຮັບເງິນ: XP-58"), QStringLiteral("ຕັ້ງເຄື່ອງພິມເຂົ້າຄົວ: XP-58")}));

    // The route now points to the Bluetooth printer, so clearing the role also turns the route to
    // none.
    model.clearKitchenPrinter();
    EXPECT_TRUE(PrintRoutes::load(prefs).kitchen.isNone());
    EXPECT_FALSE(prefs.contains(QStringLiteral("kitchen_printer_address")));
    EXPECT_TRUE(model.isMain(kXp)) << "clearing one role leaves the other";

    routes.save(prefs); // a network kitchen route again
    model.setKitchenPrinter(kTq);
    // Writing the network route over the Bluetooth one leaves the kitchen address behind, so
    // address and route disagree. Clearing must then drop the address and leave the route alone.
    routes.save(prefs);
    model.clearKitchenPrinter();
    EXPECT_FALSE(prefs.contains(QStringLiteral("kitchen_printer_address")));
    EXPECT_EQ(PrintRoutes::load(prefs).kitchen, routes.kitchen) << "a network route is not the Bluetooth role's";

    model.clearMainPrinter();
    EXPECT_FALSE(prefs.contains(QStringLiteral("printer_address")));
    EXPECT_FALSE(model.mainDevice());
}

TEST_F(PrinterSettingsModelTest, ProtocolOfTheReceiptPrinter)
{
    bluetooth.paired = {kXp, kTq};
    load();
    // With no receipt printer there is no address to build the key from, so nothing may be
    // written, not even under an empty address.
    model.setMainProto(true);
    EXPECT_FALSE(prefs.contains(core::BluetoothPrintService::protoKey(QString()))) << "no receipt printer, nothing stored";

    model.setMainPrinter(kTq);
    EXPECT_TRUE(model.mainIsPuqu()) << "guessed by the name";
    // Nothing is stored for this printer yet, so Right and 11 are the model's defaults.
    EXPECT_EQ(model.puquAlign(), core::PuquAlign::Right);
    EXPECT_EQ(model.puquDarkness(), 11);
    // The choice is stored as a value and not by removing the key; without it the name would
    // decide again.
    model.setMainProto(false);
    EXPECT_FALSE(model.mainIsPuqu());
    EXPECT_EQ(prefs.getString(core::BluetoothPrintService::protoKey(kTq.address)), QStringLiteral("escpos"));

    // The settings are kept per address. This printer's name alone does not mark it as PUQU, so
    // the stored value has to be what decides.
    prefs.setString(core::BluetoothPrintService::protoKey(kXp.address), QStringLiteral("puqu"));
    prefs.setInt(QStringLiteral("puqu_darkness_") + kXp.address, 6);
    prefs.setInt(QStringLiteral("puqu_paper_") + kXp.address, 2);
    prefs.setString(QStringLiteral("printer_address"), kXp.address);
    load();
    EXPECT_TRUE(model.mainIsPuqu()) << "the stored choice wins over the name";
    EXPECT_EQ(model.puquDarkness(), 6);
    EXPECT_EQ(model.puquPaper(), 2);
}

TEST_F(PrinterSettingsModelTest, SavingTheNetworkPrinter)
{
    struct Case
    {
        // `port` is a text as typed, while `storedPort` is the number expected in prefs after the
        // attempt.
        QString ip, port;
        bool saved;
        QString storedIp; // "" for removed
        qint64 storedPort;
    };
    // A grouping comma and outer blanks are accepted in the port. 70000, 0, letters and an empty
    // text are refused and leave both old values. A blank address removes the stored one and
    // leaves port 9200, although 1 was typed.
    const Case cases[] = {
        {QStringLiteral(" 192.168.1.50 "), QStringLiteral("9,100"), true, QStringLiteral("192.168.1.50"), 9100},
        {QStringLiteral("192.168.1.51"), QStringLiteral(" 9101 "), true, QStringLiteral("192.168.1.51"), 9101},
        {QStringLiteral("192.168.1.52"), QStringLiteral("70000"), false, QStringLiteral("192.168.1.7"), 9200},
        {QStringLiteral("192.168.1.52"), QStringLiteral("0"), false, QStringLiteral("192.168.1.7"), 9200},
        {QStringLiteral("192.168.1.52"), QStringLiteral("abc"), false, QStringLiteral("192.168.1.7"), 9200},
        {QStringLiteral("192.168.1.52"), QStringLiteral(""), false, QStringLiteral("192.168.1.7"), 9200},
        {QStringLiteral("  "), QStringLiteral("1"), true, QString(), 9200},
    };
    for (const Case &c : cases) {
        // Put back before each case, so a refused save can be told by the old address and port
        // still being there.
        prefs.setString(QStringLiteral("net_printer_ip"), QStringLiteral("192.168.1.7"));
        prefs.setInt(QStringLiteral("net_printer_port"), 9200);
        model.setIpText(c.ip);
        model.setPortText(c.port);
        messages.clear();
        EXPECT_EQ(model.saveNetPrinter(), c.saved) << c.ip.toStdString() << " " << c.port.toStdString();
        EXPECT_EQ(prefs.getString(QStringLiteral("net_printer_ip")), c.storedIp) << c.port.toStdString();
        EXPECT_EQ(prefs.getInt(QStringLiteral("net_printer_port")), c.storedPort) << c.port.toStdString();
        // A refusal gives a message as well, exactly one like a save.
        EXPECT_EQ(messages.size(), 1);
        // After a refusal the model has not read the prefs written by hand above, so netActive()
        // is compared after a save alone.
        if (c.saved)
            EXPECT_EQ(model.netActive(), !c.storedIp.isEmpty()) << c.port.toStdString();
    }
    model.setIpText(QStringLiteral(" 192.168.1.50 "));
    model.setPortText(QStringLiteral("9,100"));
    messages.clear();
    model.saveNetPrinter();
    EXPECT_EQ(messages, QStringList{QStringLiteral("ບັນທຶກເຄື່ອງພິມ network: 192.168.1.50:9100")});

    // A different port is typed first, to show that useLan() replaces it in the field and stores
    // 9100 with the new address.
    model.setPortText(QStringLiteral("515"));
    EXPECT_TRUE(model.useLan(QStringLiteral("192.168.1.60")));
    EXPECT_EQ(model.portText(), QStringLiteral("9100")) << "a found host takes the printing port";
    EXPECT_EQ(prefs.getString(QStringLiteral("net_printer_ip")), QStringLiteral("192.168.1.60"));
    EXPECT_EQ(prefs.getInt(QStringLiteral("net_printer_port")), 9100);
}

TEST_F(PrinterSettingsModelTest, RelayRolesExcludeEachOtherAndTheNameFallsBack)
{
    // The first argument is the sending role and the second the station role; nullopt means that
    // the caller does not ask for a change of that role.
    testsupport::run(model.setRelay(true, std::nullopt));
    EXPECT_TRUE(model.relaySend());
    messages.clear();
    // Sending was on and is not mentioned here, yet it must go off, because becoming a station
    // excludes it.
    testsupport::run(model.setRelay(std::nullopt, true));
    EXPECT_TRUE(model.relayStation());
    EXPECT_FALSE(model.relaySend());
    EXPECT_FALSE(prefs.getBool(QStringLiteral("print_relay_send")));
    EXPECT_EQ(messages, QStringList{QStringLiteral("ເຄື່ອງນີ້ເປັນສະຖານີພິມແລ້ວ — ເປີດໜ້າຂາຍໄວ້ ເພື່ອຮັບງານ")});
    messages.clear();
    // Leaving the station role does not bring the earlier sending role back.
    testsupport::run(model.setRelay(std::nullopt, false));
    EXPECT_FALSE(model.relayStation());
    EXPECT_FALSE(model.relaySend());
    EXPECT_TRUE(messages.isEmpty()) << "turning a role off says nothing";

    testsupport::run(model.renameRelay(QStringLiteral("  ")));
    // An optional without a value would not equal QString(), so this also checks that the key
    // exists and holds an empty name. relayName() then falls back to the platform and four
    // characters.
    EXPECT_EQ(prefs.getStringOpt(QStringLiteral("print_relay_device_name")), QString());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Windows · [0-9A-Z]{4}$")).match(model.relayName()).hasMatch())
            << model.relayName().toStdString();
}

TEST_F(PrinterSettingsModelTest, DensityAndTheOtherMethods)
{
    model.setDensity(2);
    // The same level again on purpose: it must not be skipped as unchanged.
    model.setDensity(2);
    EXPECT_EQ(prefs.getInt(QStringLiteral("print_density")), 2);
    EXPECT_EQ(messages.size(), 2) << "the selected level stores and says so again";
    model.setDensity(0);
    EXPECT_EQ(messages.last(), QStringLiteral("ໃຊ້ຄ່າໂຮງງານຂອງເຄື່ອງພິມ"));

    EXPECT_FALSE(model.otherMethodsConfigured());
    // The vendor id alone, to show that half a USB setting does not count as configured.
    prefs.setString(QStringLiteral("usb_printer_vid"), QStringLiteral("0416"));
    load();
    EXPECT_FALSE(model.otherMethodsConfigured()) << "both ids are needed";
    prefs.setString(QStringLiteral("usb_printer_pid"), QStringLiteral("5011"));
    load();
    EXPECT_TRUE(model.otherMethodsConfigured());

    printing.installed = {{QStringLiteral("Office"), false}};
    // Read without a load() after the list was filled, so the names are fetched on the call.
    EXPECT_EQ(model.systemPrinters(), QStringList{QStringLiteral("Office")});
    model.setWinPrinter(QString());
    // The default printer is stored as an empty name under the key, not by removing the key.
    EXPECT_EQ(prefs.getStringOpt(QStringLiteral("win_printer_name")), QString());
    EXPECT_EQ(messages.last(), QStringLiteral("ໃຊ້ເຄຣື່ອງພິມພ໌ Default"));
}

} // namespace
