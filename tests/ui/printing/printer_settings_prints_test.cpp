// The printer settings model's PUQU settings and test prints, on a manual clock and stand-ins
// for the Bluetooth link, the network and the system's printing.

#include "base/prefs.h"
#include "base/random.h"
#include "core/print/bluetooth_print_service.h"
#include "core/print/pages/printer_test_page.h"
#include "core/print/escpos/puqu_protocol.h"
#include "ui/print_set.h"
#include "ui/printing/settings/printer_settings_model.h"

#include "core/print/fake_printing.h"
#include "printer_fakes.h"
#include "support/async_test.h"

#include <gtest/gtest.h>

namespace {

using core::PairedPrinter;
using ui::PrinterSettingsModel;

using uitest::kTq;
using uitest::kXp;
// Expected whenever a print or a setting finds no usable printer route.
// AFailedSettingStoresNothing sees it behind the failure prefix in a message, ReceiptPrinterTest
// sees it bare in printFailed.
const QString kNotSet = QStringLiteral("ຍັງບໍ່ໄດ້ຕັ້ງເຄື່ອງພິມ — ໄປ ຕັ້ງຄ່າ > ເຄື່ອງພິມ: ເລືອກເຄື່ອງພິມ Bluetooth (BLE) "
                                       "ຫຼື ໃສ່ IP ເຄື່ອງພິມ LAN/WiFi");

class PrinterSettingsPrints : public testing::Test
{
protected:
    PrinterSettingsPrints()
        : model(uitest::onThisComputer({&prefs, &printing, &urls, &clock, &net, &bluetooth, &printRelay}), &permissions)
    {
        QObject::connect(&model, &PrinterSettingsModel::message, [this](const QString &t, bool) { messages << t; });
        QObject::connect(&model, &PrinterSettingsModel::printFailed, [this](const QString &e) { failures << e; });
        QObject::connect(&model, &PrinterSettingsModel::qrReportReady, [this](const QString &r) { reports << r; });
        // Latches, so a busy period that starts and ends inside one call can still be seen
        // afterwards, when busy() is false again.
        QObject::connect(&model, &PrinterSettingsModel::changed, [this] { everBusy = everBusy || model.busy(); });
    }
    // Pairs exactly this printer, loads the model and makes it the receipt printer. Messages and
    // everBusy are reset last so a test sees what happens after the choice; failures, reports and
    // the written bytes carry over.
    void choose(const PairedPrinter &printer)
    {
        bluetooth.paired = {printer};
        testsupport::run(model.load());
        model.setMainPrinter(printer);
        messages.clear();
        everBusy = false;
    }
    // Without this flag a PUQU setting or a Bluetooth test print ends with kNotSet, even when the
    // printer would take the bytes.
    void relayOn() { prefs.setBool(QStringLiteral("print_relay_send"), true); }
    // Starts `task` and lets it run up to its first wait on the clock.
    void start(QCoro::Task<> task)
    {
        base::spawn(std::move(task), QStringLiteral("test"));
        testsupport::spin();
    }
    // Runs `task` to its end, moving the clock straight to each wait's end.
    void drive(QCoro::Task<> task)
    {
        // The lambda captures nothing and takes the task and the flag as parameters. A coroutine
        // keeps its parameters in its own frame, while captures would die with the temporary
        // lambda at the end of this statement.
        bool done = false;
        base::spawn([](QCoro::Task<> t, bool *d) -> QCoro::Task<> {
            co_await std::move(t);
            *d = true;
        }(std::move(task), &done), QStringLiteral("test"));
        // The round limit turns a task that never ends into a failed assertion instead of a hang.
        // The max() keeps time from running backwards: with now at 500 and a timer due at 300, the
        // clock stays at 500.
        for (int i = 0; i < 20000 && !done; ++i) {
            testsupport::spin(1);
            if (!done && clock.pendingTimers() > 0)
                clock.setNowMs(std::max(clock.nowMs(), clock.nextDueMs()));
        }
        ASSERT_TRUE(done);
    }
    void advance(qint64 ms)
    {
        // Moving the clock makes timers due; the spin afterwards lets the waiting coroutine
        // resume, so checks right after this call see its effects.
        clock.advance(ms);
        testsupport::spin();
    }
    // PUQU settings are kept per printer, so the key is the prefix followed by the printer's
    // address.
    QString key(const char *prefix) const { return QString::fromLatin1(prefix) + kTq.address; }

    base::MemoryPrefs prefs;
    base::ManualClock clock;
    testsupport::FakePrinting printing;
    testsupport::FakeUrls urls;
    testsupport::FakeNet net;
    uitest::FakeBluetooth bluetooth;
    uitest::FakePermissions permissions;
    // A fixed seed makes the relay's random values the same in each run.
    base::SeededRandom printRelaySeed{7};
    core::PrintRelay printRelay{printRelaySeed};
    uitest::RelayWriter relay{printRelay};
    PrinterSettingsModel model;
    QStringList messages;
    QStringList failures;
    QStringList reports;
    bool everBusy = false;
};

TEST_F(PrinterSettingsPrints, DarknessAndPaperAreSentThenStoredOnceThePrinterTookThem)
{
    relayOn();
    bluetooth.writable = true;
    choose(kTq);
    // No stored paper is a state of its own, different from roll (1), although roll is what gets
    // sent for it.
    ASSERT_FALSE(model.puquPaper());
    ASSERT_EQ(model.puquDarkness(), 11);

    start(model.setPuquDarkness(7));
    EXPECT_TRUE(model.busy());
    EXPECT_EQ(model.puquDarkness(), 7) << "the new value shows at once";
    EXPECT_EQ(bluetooth.written, QList<QByteArray>{core::puquSettingsCommand(7, 1)}) << "no stored paper sends roll";
    // 299 ms and then 1 ms pin the moment of storing: nothing is kept before the full 300 ms after
    // the write have passed.
    advance(299);
    EXPECT_FALSE(prefs.contains(key("puqu_darkness_")));
    advance(1);
    EXPECT_EQ(prefs.getInt(key("puqu_darkness_")), 7);
    // The paper that went out with the darkness is stored too, so the preferences match what the
    // printer was told.
    EXPECT_EQ(prefs.getInt(key("puqu_paper_")), 1);
    EXPECT_EQ(model.puquPaper(), 1);
    EXPECT_FALSE(model.busy());
    EXPECT_EQ(messages.last(), QStringLiteral("✅ ຄວາມເຂັ້ມ 7 — ກົດ “ພິມທົດສອບ” ເບິ່ງ ແລ້ວລອງສະແກນ QR"));

    start(model.setPuquPaper(2));
    EXPECT_EQ(bluetooth.written.last(), core::puquSettingsCommand(7, 2)) << "with the current darkness";
    // Paper waits 600 ms, twice as long as darkness, and the old value 1 stays stored until then.
    advance(599);
    EXPECT_EQ(prefs.getInt(key("puqu_paper_")), 1);
    advance(1);
    EXPECT_EQ(prefs.getInt(key("puqu_paper_")), 2);
    EXPECT_EQ(model.puquPaper(), 2);
    EXPECT_EQ(messages.last(), QStringLiteral("✅ ຕັ້ງເປັນສະຕິກເກີມີຊ່ອງແລ້ວ"));

    // 40 is above the top level, so 11 is both what is sent and what is stored.
    start(model.setPuquDarkness(40));
    advance(300);
    EXPECT_EQ(bluetooth.written.last(), core::puquSettingsCommand(11, 2)) << "held at 11";
    EXPECT_EQ(prefs.getInt(key("puqu_darkness_")), 11);
}

TEST_F(PrinterSettingsPrints, AFailedSettingStoresNothing)
{
    struct Case
    {
        const char *name;
        bool relay;
        QString reason;
    };
    const Case cases[] = {{"not relaying", false, kNotSet}, {"write refused", true, QStringLiteral("not connected")}};
    choose(kTq);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The flag changes after choose() has loaded the model, so it has to be looked up at each
        // attempt and not remembered from the load.
        prefs.setBool(QStringLiteral("print_relay_send"), c.relay);
        start(model.setPuquDarkness(4));
        advance(300);
        EXPECT_EQ(messages.last(), QStringLiteral("❌ ຕັ້ງບໍ່ໄດ້: ") + c.reason);
        // Darkness shows the new number before the printer answers and keeps it on failure,
        // whereas paper below stays unset until a write succeeds. In the second round 4 is already
        // showing, and setting it again still tries to send.
        EXPECT_EQ(model.puquDarkness(), 4) << "the screen keeps the new number";
        EXPECT_FALSE(prefs.contains(key("puqu_darkness_")));
        start(model.setPuquPaper(2));
        advance(600);
        EXPECT_FALSE(model.puquPaper());
        EXPECT_FALSE(prefs.contains(key("puqu_paper_")));
        EXPECT_FALSE(model.busy());
    }
}

TEST_F(PrinterSettingsPrints, PlacementIsStoredWithinThirtyMillimetresAndNeverSent)
{
    // Sending is made possible on purpose: the empty write list at the end then shows that
    // placement does not send, not that it could not.
    relayOn();
    bluetooth.writable = true;
    choose(kTq);
    EXPECT_EQ(model.puquAlign(), core::PuquAlign::Right) << "a TQ printer without a stored side";
    // 31 is cut to 30 and -45 to -30, in the model and in the preferences alike.
    for (double mm : {31.0, -45.0}) {
        model.setPuquPlace(core::PuquAlign::Left, mm);
        EXPECT_EQ(model.puquOffsetMm(), mm > 0 ? 30 : -30);
        EXPECT_EQ(prefs.getDouble(key("puqu_offset_mm_")), mm > 0 ? 30 : -30);
    }
    EXPECT_EQ(prefs.getString(key("puqu_align_")), QStringLiteral("left"));
    EXPECT_TRUE(bluetooth.written.isEmpty());
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_FALSE(everBusy);
}

TEST_F(PrinterSettingsPrints, ReceiptPrinterTest)
{
    // With no receipt printer chosen the model answers with a plain message and never turns busy,
    // so printFailed is not involved.
    testsupport::run(model.testPrint());
    EXPECT_EQ(messages, QStringList{QStringLiteral("ກະລຸນາເລືອກເຄື່ອງພິມຮັບເງິນກ່ອນ")});
    EXPECT_FALSE(everBusy);

    choose(kXp);
    testsupport::run(model.testPrint());
    EXPECT_EQ(failures, QStringList{kNotSet}) << "not relaying: the guard's message";
    EXPECT_TRUE(everBusy);
    EXPECT_FALSE(model.busy());

    relayOn();
    bluetooth.writable = true;
    testsupport::run(model.testPrint());
    // The writes are joined before searching because a line of text may be split between two of
    // them.
    const QByteArray all = bluetooth.written.join();
    for (const char *line : {"Vexlo Plondi POS\n", "==== TEST PRINT ====\n", "Printer connected OK\n"})
        EXPECT_TRUE(all.contains(line)) << line;
    EXPECT_TRUE(all.contains(core::printTestStamp(clock).toLatin1()));
    EXPECT_EQ(messages.last(), QStringLiteral("✅ ສັ່ງພິມທົດສອບສຳເລັດ"));

    bluetooth.written.clear();
    prefs.setString(QStringLiteral("printerSize"), QStringLiteral("58mm"));
    choose(kTq);
    // The expected picture is made before printing because drive() moves the clock, and a later
    // stamp could differ. The width 384 goes with the 58mm size stored above.
    const QImage picture = core::puquTestImage(core::printTestStamp(clock), 384);
    drive(model.testPrint());
    // The test page is expected centred with no offset, although an untouched TQ printer reports
    // Right as its side.
    EXPECT_EQ(bluetooth.written, core::puquPackets(picture, core::PuquAlign::Center, false, 0, 0));
    EXPECT_EQ(messages.last(), QStringLiteral("✅ ສັ່ງພິມທົດສອບ (PUQU) ສຳເລັດ"));
    EXPECT_FALSE(model.busy());
}

TEST_F(PrinterSettingsPrints, SheetsSayWhenNothingWasPrinted)
{
    testsupport::run(model.testQr());
    EXPECT_EQ(messages, QStringList{QStringLiteral("ຍັງບໍ່ໄດ້ຕັ້ງ QR ຮັບເງິນ (ໄປ ຕັ້ງຄ່າຮ້ານ)")});
    EXPECT_TRUE(reports.isEmpty());
    EXPECT_FALSE(model.busy());

    // A stored payload gets past the check above, so the run now ends in a report and not in a
    // message.
    prefs.setString(QStringLiteral("payment_emv"), QStringLiteral("not a payload"));
    testsupport::run(model.testQr());
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(reports[0].startsWith(QStringLiteral("ຜິດພາດ: "))) << "no printer took the sheet";
    EXPECT_FALSE(model.busy());

    messages.clear();
    everBusy = false;
    // The density sheet announces itself first and then reports the error, both as messages, and
    // does not turn the model busy.
    testsupport::run(model.printDensityTest());
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0], QStringLiteral("ກຳລັງພິມໃບທຽບ..."));
    EXPECT_TRUE(messages[1].startsWith(QStringLiteral("ຜິດພາດ: ")));
    EXPECT_FALSE(everBusy);

    prefs.setString(QStringLiteral("net_printer_ip"), QStringLiteral("10.0.0.7"));
    // No port is stored, so the sheet goes to 9100, over a single connection.
    drive(model.printDensityTest());
    EXPECT_EQ(messages.last(), QStringLiteral("ພິມແລ້ວ — ເລືອກລະດັບທີ່ອ່ານງ່າຍສຸດ"));
    ASSERT_EQ(net.streams.size(), 1u);
    EXPECT_EQ(net.streams[0].to, QStringLiteral("10.0.0.7:9100"));
}

TEST_F(PrinterSettingsPrints, NetworkTestSavesTheFieldsFirst)
{
    // Blanks count as no address, and the refusal comes before anything is stored.
    model.setIpText(QStringLiteral("   "));
    testsupport::run(model.testNet());
    EXPECT_EQ(messages, QStringList{QStringLiteral("ໃສ່ IP ເຄື່ອງພິມກ່ອນ")});
    EXPECT_FALSE(prefs.contains(QStringLiteral("net_printer_ip")));

    net.refused = {QStringLiteral("10.9.9.9")};
    struct Case
    {
        const char *ip;
        const char *port;
        bool ok;
        const char *message;
    };
    // The first row also covers clean-up of typed text: the blanks around the address go, and
    // "9,101" is read as port 9101.
    const Case cases[] = {
        {" 10.0.0.7 ", "9,101", true, "✅ ພິມທົດສອບ network ສຳເລັດ"},
        {"10.9.9.9", "9100", false, "❌ ຕໍ່ 10.9.9.9:9100 ບໍ່ໄດ້ — ເຊັກ IP + ຢູ່ WiFi ວົງດຽວກັນ"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ip);
        model.setIpText(QString::fromLatin1(c.ip));
        model.setPortText(QString::fromLatin1(c.port));
        drive(model.testNet());
        EXPECT_EQ(prefs.getString(QStringLiteral("net_printer_ip")), QString::fromLatin1(c.ip).trimmed())
                << "stored before it prints, and kept";
        EXPECT_EQ(messages.last(), QString::fromUtf8(c.message));
        EXPECT_FALSE(model.busy());
    }
    // Two tests ran but one stream exists, since the refused address never got a connection.
    ASSERT_EQ(net.streams.size(), 1u);
    EXPECT_EQ(net.streams[0].to, QStringLiteral("10.0.0.7:9101"));
}

TEST_F(PrinterSettingsPrints, SystemPrinterPageIsReceiptWideAndEachTapPrintsOne)
{
    printing.installed = {{QStringLiteral("Office"), true}};
    // The second tap comes without waiting for anything. As this print does not turn the model
    // busy, both taps go through and each gives its own page and message.
    start(model.testWinPrint());
    start(model.testWinPrint());
    ASSERT_EQ(printing.directs.size(), 2u);
    const core::PageDocument::Page &page = printing.directs[0].doc.pages().at(0);
    // The page is 72 mm wide: 72 * 72 / 25.4 is about 204.09 points.
    EXPECT_NEAR(page.sizePt.width(), 72 * 72 / 25.4, 0.01);
    EXPECT_EQ(messages.filter(QStringLiteral("✅ ສັ່ງພິມທົດສອບແລ້ວ")).size(), 2);
    EXPECT_FALSE(everBusy);

    // Direct printing, the dialog and the URL opener all answer no, and the result is a single
    // printFailed, not one for each way tried.
    printing.directAnswer = false;
    printing.dialogAnswer = false;
    urls.answer = false;
    testsupport::run(model.testWinPrint());
    EXPECT_EQ(failures.size(), 1) << "no way printed it: the failure dialog";
}

} // namespace
