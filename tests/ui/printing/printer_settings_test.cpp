#include "core/print/bluetooth_print_service.h"
#include "core/print/transport/net_print_io.h"
#include "core/print/relay/print_routes.h"
#include "core/print/pages/printer_test_page.h"
#include "core/print/escpos/puqu_protocol.h"
#include "ui/print_set.h"
#include "ui/printing/printing_services.h"
#include "ui/printing/settings/printer_settings_model.h"
#include "ui/printing/settings/printer_settings_screen.h"
#include "ui/kit/widgets/line_clamp_label.h"
#include "ui/kit/dialogs/modal_dialog.h"
#include "ui/kit/pages/navigator.h"
#include "ui/kit/pages/root_window.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>

#include "printer_fakes.h"
#include "printing_fixture.h"

using core::PairedPrinter;

namespace {

// Stands for the local network during discovery. A host answers when it is listed in `open` and is
// asked on port 9100; links are null because no test here prints over the network.
class FakeSubnet final : public core::NetConnector
{
public:
    std::unique_ptr<core::NetLink> makeLink() override { return nullptr; }
    QCoro::Task<bool> probe(QString host, quint16 port, int) override { co_return port == 9100 && open.contains(host); }
    std::optional<QList<QStringList>> interfaceAddresses() override
    {
        // One interface with one address puts this computer on 192.168.1.x, where the discovery
        // test places its printer at 192.168.1.60.
        return QList<QStringList>{{QStringLiteral("192.168.1.10")}};
    }
    // Empty by default, so discovery finds nothing until a test lists a host.
    QStringList open;
};

using uitest::kTq;
using uitest::kXp;

// Adds a subnet and paired Bluetooth printers to the printing fixture, and keeps the open screen
// and its messages for the tests.
class PrinterSettings : public uitest::PrintingTest
{
protected:
    void SetUp() override
    {
        PrintingTest::SetUp();
        // Replaces the services the base SetUp has just built, which know neither the subnet nor
        // Bluetooth. It has to happen before a screen opens, because a screen is created over
        // these services.
        printingServices = uitest::onThisComputer({&prefs, &printing, &urls, &clock, &subnet, &bluetooth, &printRelay});
    }
    // The page as the registry opens it, or over `permissions`.
    void openScreen(ui::PrinterPermissions *permissions = nullptr)
    {
        if (permissions)
            root->navigator()->push(new ui::PrinterSettingsScreen(printingServices, nullptr, permissions));
        else
            root->navigator()->pushPage(ui::pages::printerSettings);
        screen = qobject_cast<ui::PrinterSettingsScreen *>(root->navigator()->top());
        ASSERT_TRUE(screen);
        // The screen is the context object, so the connection ends with it and a page opened later
        // reports through its own.
        QObject::connect(screen->model(), &ui::PrinterSettingsModel::message, screen,
                [this](const QString &text, bool) { messages << text; });
        // The relay name is waited for as well as the end of the load, so that no test looks at a
        // page that is still half filled.
        ASSERT_TRUE(testsupport::spinUntil([this] { return !screen->model()->busy() && !screen->model()->relayName().isEmpty(); }));
        settle();
    }
    void type(const char *name, const QString &text)
    {
        // Real key events are used instead of setText() so that the field's input handling and its
        // textEdited signal run as they do for a user.
        auto *field = find<QLineEdit>(name);
        ASSERT_TRUE(field) << name;
        field->clear();
        QTest::keyClicks(field, text);
    }
    ui::ModalDialog *dialog(const char *name) const { return find<ui::ModalDialog>(name); }

    FakeSubnet subnet;
    uitest::FakeBluetooth bluetooth;
    ui::PrinterSettingsScreen *screen = nullptr;
    QStringList messages;
};

TEST_F(PrinterSettings, EmptyListShowsThePairingOrThePermissionHint)
{
    openScreen();
    EXPECT_EQ(labelText("devices-empty-title"), QStringLiteral("ບໍ່ພົບເຄື່ອງພິມທີ່ຈັບຄູ່ໄວ້"));
    EXPECT_EQ(labelText("devices-empty-hint").split(u'\n').size(), 3);
    EXPECT_TRUE(shown("devices-empty-reload"));
    EXPECT_FALSE(shown("paired-count"));
    EXPECT_EQ(labelText("bt-line"), QStringLiteral("● Bluetooth: ຍັງບໍ່ໄດ້ເຊື່ອມຕໍ່"));

    // The first page has to be gone before the second opens, or finding by name could return its
    // widgets. settle() carries out the deferred deletion.
    root->navigator()->pop();
    settle();
    uitest::FakePermissions denied;
    // Changing this one answer is enough to replace the pairing hint with the permission hint.
    denied.answers[1] = ui::PrinterPermissions::Status::Denied;
    openScreen(&denied);
    EXPECT_EQ(labelText("devices-empty-title"), QStringLiteral("ບໍ່ໄດ້ຮັບສິດ Bluetooth/Location"));
    EXPECT_EQ(labelText("devices-empty-hint"), QStringLiteral("ກະລຸນາເປີດສິດໃນ ການຕັ້ງຄ່າ > ແອັບ > Vexlo POS"));
}

TEST_F(PrinterSettings, RoleChipsAndTheUnpairedStoredPrinter)
{
    // The second printer has no name. The list calls it "Unknown", while the receipt printer line
    // falls back to its address, as the last check shows.
    bluetooth.paired = {kXp, {QString(), QStringLiteral("DD:04")}};
    // This stored address belongs to no paired printer. The page then shows nothing as chosen, yet
    // loading leaves the preference as it was.
    prefs.setString(QStringLiteral("printer_address"), QStringLiteral("CC:09"));
    openScreen();
    EXPECT_EQ(labelText("main-value"), QStringLiteral("ຍັງບໍ່ໄດ້ເລືອກ"));
    EXPECT_FALSE(shown("main-proto"));
    EXPECT_EQ(prefs.getString(QStringLiteral("printer_address")), QStringLiteral("CC:09"));
    EXPECT_EQ(labelText("paired-count"), QStringLiteral("2"));
    EXPECT_EQ(labelText("device-1-name"), QStringLiteral("Unknown"));

    // One printer can hold both roles; the "both" chip shows while it does.
    click("device-0-main");
    click("device-0-kitchen");
    EXPECT_EQ(button("device-0-main")->text(), QStringLiteral("✓ ຮັບເງິນ"));
    EXPECT_EQ(button("device-0-kitchen")->text(), QStringLiteral("✓ ຄົວ"));
    EXPECT_TRUE(shown("device-0-both"));
    EXPECT_EQ(labelText("main-value"), QStringLiteral("XP-58"));
    EXPECT_TRUE(shown("main-proto"));

    // Clicking a role that is already set takes it away again, and leaves the other role alone.
    click("device-0-main");
    EXPECT_EQ(button("device-0-main")->text(), QStringLiteral("ຕັ້ງເປັນ ຮັບເງິນ"));
    EXPECT_EQ(button("device-0-kitchen")->text(), QStringLiteral("✓ ຄົວ")) << "the other role stays";
    EXPECT_FALSE(shown("device-0-both"));
    click("device-1-main");
    EXPECT_EQ(labelText("main-value"), QStringLiteral("DD:04")) << "a device without a name shows its address";
}

TEST_F(PrinterSettings, PuquReceiptPrinterAndTheProtocolSheet)
{
    bluetooth.paired = {kTq};
    openScreen();
    // The density card follows the receipt printer's protocol: shown with none chosen, hidden for
    // PUQU, and back once the same printer is switched to ESC/POS.
    EXPECT_TRUE(shown("density-card"));
    // No protocol is stored for this printer, so PUQU here is worked out from the printer itself.
    click("device-0-main");
    EXPECT_EQ(button("main-proto")->text(), QStringLiteral("PUQU ▾"));
    EXPECT_FALSE(shown("density-card"));

    click("main-proto");
    ASSERT_TRUE(dialog("proto-sheet"));
    dialog("proto-sheet")->done(false);
    settle();
    EXPECT_FALSE(prefs.contains(core::BluetoothPrintService::protoKey(kTq.address))) << "a dismissed sheet stores nothing";

    click("main-proto");
    click("proto-escpos");
    EXPECT_EQ(prefs.getString(core::BluetoothPrintService::protoKey(kTq.address)), QStringLiteral("escpos"));
    EXPECT_EQ(button("main-proto")->text(), QStringLiteral("ESC/POS ▾"));
    EXPECT_TRUE(shown("density-card"));
}

TEST_F(PrinterSettings, NetworkPrinterStatusAndReload)
{
    // Stored with blanks around it, to show that the box and the field both display the trimmed
    // address.
    prefs.setString(QStringLiteral("net_printer_ip"), QStringLiteral(" 192.168.1.7 "));
    openScreen();
    EXPECT_TRUE(shown("net-box"));
    EXPECT_TRUE(labelText("net-box").contains(QStringLiteral("(192.168.1.7)")));
    EXPECT_EQ(labelText("bt-line"), QStringLiteral("● Bluetooth: ບໍ່ໄດ້ໃຊ້ (ໃຊ້ Network ແທນ)"));
    EXPECT_TRUE(button("other-methods")->isChecked()) << "a configured panel starts open";
    EXPECT_EQ(find<QLineEdit>("net-ip")->text(), QStringLiteral("192.168.1.7"));
    // No port has been stored yet, so the field shows the default 9100.
    EXPECT_EQ(find<QLineEdit>("net-port")->text(), QStringLiteral("9100"));

    // These edits are never saved; the reload below has to discard them.
    type("net-ip", QStringLiteral("10.1.1.1"));
    type("net-port", QStringLiteral("1"));
    click("printer-reload");
    ASSERT_TRUE(testsupport::spinUntil([this] { return !screen->model()->busy(); }));
    EXPECT_EQ(find<QLineEdit>("net-ip")->text(), QStringLiteral("192.168.1.7")) << "a reload puts the stored values back";
    EXPECT_EQ(find<QLineEdit>("net-port")->text(), QStringLiteral("9100"));

    type("net-ip", QStringLiteral(" 192.168.1.50 "));
    // A grouping comma is accepted: "9,100" is stored as the number 9100.
    type("net-port", QStringLiteral("9,100"));
    click("net-save");
    EXPECT_EQ(prefs.getString(QStringLiteral("net_printer_ip")), QStringLiteral("192.168.1.50"));
    EXPECT_EQ(prefs.getInt(QStringLiteral("net_printer_port")), 9100);
    // 99999 is above 65535, the highest port, so the 9100 saved just before has to survive.
    type("net-port", QStringLiteral("99999"));
    click("net-save");
    EXPECT_EQ(prefs.getInt(QStringLiteral("net_printer_port")), 9100) << "an out-of-range port stores nothing";
    EXPECT_EQ(messages.last(), QStringLiteral("ພອດບໍ່ຖືກ — ໃສ່ເລກ 1 ຫາ 65535 (ປົກກະຕິ 9100)"));

    subnet.open = {QStringLiteral("192.168.1.60")};
    // 515 is left in the field to show that taking a discovered printer overwrites it with 9100,
    // the port on which the printer answered.
    type("net-port", QStringLiteral("515"));
    click("lan-discover");
    // Discovery runs in the background, so the row for the host is waited for.
    ASSERT_TRUE(testsupport::spinUntil([this] { return button("lan-use-192.168.1.60") != nullptr; }));
    click("lan-use-192.168.1.60");
    EXPECT_EQ(find<QLineEdit>("net-port")->text(), QStringLiteral("9100"));
    EXPECT_EQ(prefs.getString(QStringLiteral("net_printer_ip")), QStringLiteral("192.168.1.60"));
    // The printer in use has a check mark where its "use" button was, so it cannot be taken a
    // second time.
    EXPECT_TRUE(find("lan-check-192.168.1.60"));
    EXPECT_FALSE(button("lan-use-192.168.1.60"));

    // Saving a blank address removes the network printer, but the port number stays stored.
    type("net-ip", QStringLiteral("  "));
    click("net-save");
    EXPECT_FALSE(prefs.contains(QStringLiteral("net_printer_ip")));
    EXPECT_EQ(prefs.getInt(QStringLiteral("net_printer_port")), 9100);
    EXPECT_FALSE(shown("net-box"));
}

TEST_F(PrinterSettings, RelaySystemPrinterAndDensityCards)
{
    // The USB ids and the system printer name are both stored before opening, so the panel of
    // other methods starts unfolded. Going back to the default system printer later leaves the ids
    // as the remaining reason for its "configured" subtitle.
    prefs.setString(QStringLiteral("usb_printer_vid"), QStringLiteral("0416"));
    prefs.setString(QStringLiteral("usb_printer_pid"), QStringLiteral("5011"));
    prefs.setString(QStringLiteral("win_printer_name"), QStringLiteral("Office"));
    printing.installed = {{QStringLiteral("Office"), false}, {QStringLiteral("Kitchen"), false}};
    openScreen();
    EXPECT_TRUE(button("other-methods")->isChecked());
    EXPECT_EQ(labelText("win-printer-using"), QStringLiteral("ໃຊ້: Office"));

    click("win-printer-pick");
    click("win-default");
    EXPECT_EQ(prefs.getStringOpt(QStringLiteral("win_printer_name")), QString());
    EXPECT_EQ(labelText("win-printer-using"), QStringLiteral("ໃຊ້: Default ຂອງ Windows"));
    EXPECT_EQ(labelText("other-methods-subtitle"), QStringLiteral("ຕັ້ງຄ່າໄວ້ແລ້ວ — ກົດເພື່ອເບິ່ງ/ແກ້ໄຂ")) << "the USB ids remain";

    click("relay-send");
    ASSERT_TRUE(testsupport::spinUntil([this] { return find<QCheckBox>("relay-send")->isChecked(); }));
    // Sending jobs and being the print station exclude each other, so switching the station on
    // switches sending off, on screen and in the preferences.
    click("relay-station");
    ASSERT_TRUE(testsupport::spinUntil([this] { return find<QCheckBox>("relay-station")->isChecked(); }));
    EXPECT_FALSE(find<QCheckBox>("relay-send")->isChecked());
    EXPECT_FALSE(prefs.getBool(QStringLiteral("print_relay_send")));
    EXPECT_EQ(messages.last(), QStringLiteral("ເຄື່ອງນີ້ເປັນສະຖານີພິມແລ້ວ — ເປີດໜ້າຂາຍໄວ້ ເພື່ອຮັບງານ"));

    click("relay-rename");
    // A blank name is accepted as a wish for the automatic one, so the label goes back to a name
    // starting with "Windows · ".
    type("relay-name-field", QStringLiteral("   "));
    click("relay-name-save");
    ASSERT_TRUE(testsupport::spinUntil([this] { return labelText("relay-name").startsWith(QStringLiteral("ຊື່ເຄື່ອງນີ້: Windows · ")); }));
    EXPECT_EQ(prefs.getStringOpt(QStringLiteral("print_relay_device_name")), QString());

    EXPECT_FALSE(button("density-toggle")->isChecked()) << "the factory level starts closed";
    button("density-toggle")->click();
    // The same level is picked twice on purpose: the second click is not ignored, and both give a
    // confirmation.
    click("density-2");
    click("density-2");
    EXPECT_EQ(prefs.getInt(QStringLiteral("print_density")), 2);
    EXPECT_EQ(messages.filter(QStringLiteral("ຕັ້ງຄວາມເຂັ້ມແລ້ວ")).size(), 2);
    EXPECT_EQ(labelText("density-subtitle"), QStringLiteral("ຕັ້ງໄວ້: ເຂັ້ມຫຼາຍ"));

    bluetooth.paired = {kTq};
    // The printer was paired after the page had loaded, so it gets a row when the list is read
    // again.
    click("printer-reload");
    ASSERT_TRUE(testsupport::spinUntil([this] { return !screen->model()->busy(); }));
    settle();
    click("device-0-main");
    EXPECT_FALSE(shown("density-card"));
    EXPECT_EQ(prefs.getInt(QStringLiteral("print_density")), 2) << "a PUQU printer keeps the stored level";

    // Setting PRINTER_SETTINGS_SHOT to a file path saves a picture of the finished page there. It
    // plays no part in the checks.
    if (qEnvironmentVariableIsSet("PRINTER_SETTINGS_SHOT"))
        root->grab().save(qEnvironmentVariable("PRINTER_SETTINGS_SHOT"));
}

TEST_F(PrinterSettings, KitchenChipFollowsTheRoute)
{
    // The kitchen starts on a network printer, so the test can tell replacing a route from filling
    // an empty one.
    core::PrintRoutes routes;
    routes.kitchen = core::PrintRoute::to(
            core::PrintTarget(QStringLiteral("lan"), QStringLiteral("10.0.0.9:9100"), QStringLiteral("10.0.0.9")));
    routes.save(prefs);
    bluetooth.paired = {kXp};
    openScreen();
    click("device-0-kitchen");
    EXPECT_EQ(core::PrintRoutes::load(prefs).kitchen.target()->kind(), QStringLiteral("bt"));
    EXPECT_EQ(labelText("kitchen-value"), QStringLiteral("XP-58"));
    // The second click clears the kitchen route altogether; the network printer it had before does
    // not come back.
    click("device-0-kitchen");
    EXPECT_TRUE(core::PrintRoutes::load(prefs).kitchen.isNone());
    EXPECT_EQ(labelText("kitchen-value"), QStringLiteral("ຍັງບໍ່ໄດ້ເລືອກ"));
}

TEST_F(PrinterSettings, TheRefreshGestureDoesNothingDuringALoad)
{
    uitest::FakePermissions held;
    openScreen(&held);
    // Held after the page has opened, because openScreen() waits for its first load to end and
    // would time out on a held request.
    held.held = true;
    click("printer-reload");
    EXPECT_TRUE(screen->model()->busy());
    EXPECT_FALSE(button("printer-reload")->isEnabled());
    testsupport::run(screen->refreshGesture());
    // Opening asked once and the reload button asked again. A third request would mean that the
    // gesture had started a load of its own.
    EXPECT_EQ(held.requests, 2);
    // Renaming the gate makes Qt emit objectNameChanged, and the held request goes on, so the load
    // can finish.
    held.gate.setObjectName(QStringLiteral("go"));
    ASSERT_TRUE(testsupport::spinUntil([this] { return !screen->model()->busy(); }));
    EXPECT_TRUE(button("printer-reload")->isEnabled());
}

// A missing button counts as not selected, so a check for true also proves that the button is
// there.
bool selected(QAbstractButton *b) { return b && b->property("selected").toBool(); }

TEST_F(PrinterSettings, PuquPaperDarknessAndPlacement)
{
    uitest::RelayWriter relay(printRelay);
    prefs.setBool(QStringLiteral("print_relay_send"), true);
    bluetooth.writable = true;
    bluetooth.paired = {kTq};
    openScreen();
    EXPECT_FALSE(shown("puqu-pickers")) << "no receipt printer yet";
    click("device-0-main");
    ASSERT_TRUE(shown("puqu-pickers"));
    EXPECT_FALSE(shown("test-qr"));
    EXPECT_EQ(labelText("puqu-align-label-right"), QStringLiteral("ຂວາ ✓")) << "a TQ printer lies right";
    EXPECT_EQ(labelText("puqu-align-label-center"), QStringLiteral("ກາງ"));
    // With no paper stored neither choice is marked, although roll is what the next setting will
    // send.
    EXPECT_FALSE(selected(button("puqu-paper-roll")) || selected(button("puqu-paper-gap")));
    EXPECT_EQ(labelText("puqu-dark-value"), QStringLiteral("11 / 11"));
    // 11 is the highest level, so there is nothing to step up to.
    EXPECT_FALSE(button("puqu-dark-plus")->isEnabled());

    click("puqu-dark-minus");
    // The number changes with the click, before the printer has had its 300 ms; the controls stay
    // locked until then.
    EXPECT_EQ(labelText("puqu-dark-value"), QStringLiteral("10 / 11"));
    for (const char *name : {"puqu-dark-minus", "puqu-dark-plus", "puqu-paper-roll", "test-print", "printer-reload"})
        EXPECT_FALSE(button(name)->isEnabled()) << name << " while the printer takes the setting";
    clock.advance(300);
    settle();
    EXPECT_EQ(bluetooth.written, QList<QByteArray>{core::puquSettingsCommand(10, 1)});
    EXPECT_TRUE(selected(button("puqu-paper-roll"))) << "the paper it sent";
    // Nine more steps go from 10 down to 1. The wait belongs to each step: the button is disabled
    // while a setting is under way, and click() on a disabled button does nothing.
    for (int i = 0; i < 9; ++i) {
        click("puqu-dark-minus");
        clock.advance(300);
        settle();
    }
    EXPECT_EQ(labelText("puqu-dark-value"), QStringLiteral("1 / 11"));
    EXPECT_FALSE(button("puqu-dark-minus")->isEnabled());
    EXPECT_TRUE(button("puqu-dark-plus")->isEnabled());

    // From here on the printer refuses writes, so the failed paper change has to leave both the
    // mark and the stored value on roll.
    bluetooth.writable = false;
    click("puqu-paper-gap");
    clock.advance(600);
    settle();
    EXPECT_EQ(messages.last(), QStringLiteral("❌ ຕັ້ງບໍ່ໄດ້: not connected"));
    EXPECT_TRUE(selected(button("puqu-paper-roll")));
    EXPECT_FALSE(selected(button("puqu-paper-gap")));
    EXPECT_EQ(prefs.getInt(QStringLiteral("puqu_paper_") + kTq.address), 1);

    // Taken now so that the last two checks cover the placement clicks alone. Writes are still
    // refused, so an attempt to send would leave another failure message.
    const qsizetype writes = bluetooth.written.size();
    const qsizetype shownMessages = messages.size();
    // One click more than the 30 steps to the limit: the offset stops at +30.
    for (int i = 0; i < 31; ++i)
        click("puqu-offset-plus");
    EXPECT_EQ(labelText("puqu-offset-value"), QStringLiteral("+30 mm"));
    click("puqu-align-right");
    EXPECT_EQ(labelText("puqu-offset-value"), QStringLiteral("0 mm")) << "the current side resets the offset";
    click("puqu-align-left");
    // Starting from 0, the last three of the 33 clicks change nothing, as the offset stops at -30.
    for (int i = 0; i < 33; ++i)
        click("puqu-offset-minus");
    EXPECT_EQ(labelText("puqu-offset-value"), QStringLiteral("-30 mm"));
    EXPECT_EQ(labelText("puqu-align-label-left"), QStringLiteral("ຊ້າຍ ✓"));
    EXPECT_EQ(prefs.getString(core::BluetoothPrintService::puquAlignKey(kTq.address)), QStringLiteral("left"));
    EXPECT_EQ(prefs.getDouble(core::BluetoothPrintService::puquOffsetKey(kTq.address)), -30);
    EXPECT_EQ(bluetooth.written.size(), writes) << "placement is never sent";
    EXPECT_EQ(messages.size(), shownMessages);
}

TEST_F(PrinterSettings, ReceiptAndQrTestPrints)
{
    uitest::RelayWriter relay(printRelay);
    bluetooth.paired = {kXp, kTq};
    openScreen();
    bool everBusy = false;
    // The handler refers to a local variable, so the connection is cut at the end of the test,
    // before that variable goes and while the screen still lives.
    const QMetaObject::Connection watch = QObject::connect(screen->model(), &ui::PrinterSettingsModel::changed,
            screen, [this, &everBusy] { everBusy = everBusy || screen->model()->busy(); });
    click("test-print");
    EXPECT_EQ(messages.last(), QStringLiteral("ກະລຸນາເລືອກເຄື່ອງພິມຮັບເງິນກ່ອນ"));
    EXPECT_FALSE(everBusy);

    click("device-0-main");
    // A printer is chosen but relaying is still off, so this attempt gets as far as turning busy
    // and then fails with the dialog.
    click("test-print");
    ASSERT_TRUE(testsupport::spinUntil([this] { return find("actionDialog") != nullptr; }));
    EXPECT_EQ(labelText("actionTitle"), QStringLiteral("ພິມບໍ່ໄດ້"));
    ASSERT_TRUE(find<ui::LineClampLabel>("actionDetail"));
    EXPECT_EQ(find<ui::LineClampLabel>("actionDetail")->text(),
            QStringLiteral("ຍັງບໍ່ໄດ້ຕັ້ງເຄື່ອງພິມ — ໄປ ຕັ້ງຄ່າ > ເຄື່ອງພິມ: ເລືອກເຄື່ອງພິມ Bluetooth (BLE) ຫຼື ໃສ່ IP ເຄື່ອງພິມ LAN/WiFi"));
    EXPECT_TRUE(everBusy);
    find<ui::ModalDialog>("actionDialog")->done(false);
    settle();
    EXPECT_TRUE(button("test-print")->isEnabled()) << "busy was cleared";

    // Stored while the page is open, without a reload: the payload is read when the button is
    // pressed.
    prefs.setString(QStringLiteral("payment_emv"), QStringLiteral("x"));
    click("test-qr");
    ASSERT_TRUE(testsupport::spinUntil([this] { return dialog("qr-report-dialog") != nullptr; }));
    EXPECT_TRUE(labelText("qr-report-text").startsWith(QStringLiteral("ຜິດພາດ: "))) << "nothing took the sheet";
    click("qr-report-close");
    EXPECT_FALSE(dialog("qr-report-dialog"));

    prefs.setBool(QStringLiteral("print_relay_send"), true);
    bluetooth.writable = true;
    click("device-1-main");
    // Made before the clock moves, so that it carries the stamp of the click. No printer size is
    // stored here, and the picture is 576 wide, against 384 for 58mm.
    const QImage picture = core::puquTestImage(core::printTestStamp(clock), 576);
    click("test-print");
    // Steps the clock through the waits of the print. The limit of 2000 steps of 50 ms, 100
    // seconds of clock time, stops a stuck print from hanging the test.
    for (int i = 0; i < 2000 && screen->model()->busy(); ++i) {
        clock.advance(50);
        settle();
    }
    ASSERT_FALSE(bluetooth.written.isEmpty());
    // The whole write list is compared, so this also shows that the failed attempts before it
    // wrote nothing.
    EXPECT_EQ(bluetooth.written, core::puquPackets(picture, core::PuquAlign::Center, false, 0, 0));
    EXPECT_EQ(messages.last(), QStringLiteral("✅ ສັ່ງພິມທົດສອບ (PUQU) ສຳເລັດ"));
    QObject::disconnect(watch);
}

} // namespace
