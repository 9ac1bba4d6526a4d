// The counter's shift between two devices of one shop, through the real stand-in server on
// loopback, and the shift report on a network printer stood in for by a TCP listener.

#include "base/log.h"
#include "base/prefs.h"
#include "core/money/shop_finance.h"
#include "core/print/bluetooth_print_service.h"
#include "core/print/fake_printing.h"
#include "core/staff/perms.h"
#include "data/two_devices_fixture.h"
#include "support/money_values.h"
#include "support/print_devices.h"
#include "ui/backoffice/shift_history_screen.h"
#include "ui/backoffice/shift_manager.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace {

// Answers without any setup: it opens with 300,000 kip and closes with exactly the expected cash,
// so the difference of a closed shift is 0. Bars are ignored, as these tests look at the stored
// and printed results.
class Prompts : public ui::ShiftPrompts
{
public:
    void showNoCloseRight() override { shown << "noRight"; }
    QCoro::Task<std::optional<ui::OpenShiftInput>> askOpenShift() override
    {
        co_return ui::OpenShiftInput{testmoney::kip(300000), {}, std::nullopt};
    }
    void showShiftAlreadyOpen() override { shown << "alreadyOpen"; }
    void showError(const QString &title, const QString &) override { shown << title; }
    QCoro::Task<std::optional<ui::CloseShiftCount>> askCloseShift(ui::CloseShiftSummary s) override
    {
        co_return ui::CloseShiftCount{s.expectedCash, {}};
    }
    void showBar(const QString &, Bar, int) override {}
    QStringList shown;
};

class ShiftServer : public testsupport::TwoDevicesTest
{
protected:
    ShiftServer()
        : TwoDevicesTest(11, 20000)
    { }
    void SetUp() override
    {
        openDevices(first, "first", second, "second");
        perms.setRole("Admin");
    }
    // Builds a counter for one device, with both devices sharing the clock, the rights and the
    // currency. The empty callbacks mean no sales or expenses from memory and no printing. The
    // prompts are passed by reference, so they are declared before the manager in each test and
    // outlive it. The caller decides whether to call watch().
    std::unique_ptr<ui::ShiftManager> managerOn(testsupport::ServerDevice &d, Prompts &p)
    {
        return std::make_unique<ui::ShiftManager>(
                ui::ShiftManager::Services{*d.shop, clock, perms, finance,
                        [] { return QStringLiteral("Noy"); }, {}, {}, {}},
                p);
    }

    core::Perms perms; // the rights of the person at the till
    core::ShopFinance finance; // the shop's base currency (kip)
    testsupport::ServerDevice first;
    testsupport::ServerDevice second;
};

TEST_F(ShiftServer, ShiftOpenedOnOneDeviceIsTheOtherOnes)
{
    Prompts onFirst, onSecond;
    auto a = managerOn(first, onFirst);
    auto b = managerOn(second, onSecond);
    a->watch();
    b->watch();
    testsupport::run(a->manageShift());
    // The opening comes back through the watch of each device, the second one by way of the
    // server, so both are waited for and not read straight after the call.
    ASSERT_TRUE(pumpUntil([&] { return a->isOpen(); }));
    ASSERT_TRUE(pumpUntil([&] { return b->isOpen(); })) << "the shift reaches the second device";
    EXPECT_EQ(b->currentShift()->id, a->currentShift()->id);
    EXPECT_EQ(b->currentShift()->startCash, testmoney::kip(300000));

    // A counter of the second device that had not seen it yet tries to open one.
    Prompts late;
    // It is never watched, so it sees no open shift and goes on to open one. The shift is already
    // in the second device's own store, which is what refuses it.
    auto unseen = managerOn(second, late);
    testsupport::run(unseen->manageShift());
    EXPECT_EQ(late.shown, QStringList{"alreadyOpen"});
    EXPECT_EQ(second.shop->documents().docs("shifts").size(), 1u);
}

TEST_F(ShiftServer, AShiftClosedOnOneDeviceShowsInTheOthersOpenHistory)
{
    // Comes before the screen is built, because the history reads through this object and has to
    // see the second device's data.
    firestore.useBackend(second.facade);
    ui::ShiftHistoryScreen history({owner.shopId, QStringLiteral("Shop"), std::nullopt, QStringLiteral("58")},
            firestore, clock, {});
    Prompts onFirst;
    auto a = managerOn(first, onFirst);
    a->watch();
    testsupport::run(a->manageShift());
    ASSERT_TRUE(pumpUntil([&] { return a->isOpen(); }));
    // An empty history proves something only once the open shift has reached the second device and
    // the screen has had a turn of the event loop to react to it.
    ASSERT_TRUE(pumpUntil([&] { return second.shop->documents().docs("shifts").size() == 1; }));
    testsupport::spin();
    EXPECT_TRUE(history.shifts().empty()) << "an open shift is not listed";

    testsupport::run(a->manageShift()); // an open shift: the close
    // The screen was built before the shift existed and is not reopened, so the row can only come
    // from a live update.
    ASSERT_TRUE(pumpUntil([&] { return history.shifts().size() == 1; })) << "the closed shift reaches the open screen";
    EXPECT_EQ(history.shifts().front().startCash, testmoney::kip(300000));
    EXPECT_EQ(history.shifts().front().cashDifference, testmoney::kip(0));
}

// --- The shift report on the network printer ------------------------------------------------

class ShiftReportPrint : public testsupport::TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        // The database lies in the temporary folder, so the base SetUp must have made that folder
        // first.
        device = testsupport::run(data::PosRepository::open({&clock, &random}, path("pos.db")));
        shop = &device->forShop("s1");
        perms.setRole("Admin");
        base::setLogSink([this](const QString &line) { log << line; });
        // Has to listen before the preferences are filled, since the system picks the port and it
        // is read from the listener below.
        ASSERT_TRUE(listener.listen(QHostAddress::LocalHost));
        QObject::connect(&listener, &QTcpServer::newConnection, &listener, [this] {
            // One signal may stand for several waiting connections, so the queue is emptied each
            // time.
            while (QTcpSocket *s = listener.nextPendingConnection()) {
                // TCP delivers the report in pieces of any size, so they are joined as they
                // arrive.
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] { received += s->readAll(); });
                QObject::connect(s, &QTcpSocket::disconnected, s, [this, s] {
                    // Takes what is still buffered before the connection is counted as closed, so
                    // a test that sees closed > 0 has all the bytes. The socket is deleted later
                    // because this code runs inside its own signal.
                    received += s->readAll();
                    ++closed;
                    s->deleteLater();
                });
            }
        });
        prefs.setString("net_printer_ip", "127.0.0.1");
        prefs.setInt("net_printer_port", listener.serverPort());
        printing.dialogAnswer = false; // no system printer takes the fallback page
        urls.answer = false;
        manager = std::make_unique<ui::ShiftManager>(
                ui::ShiftManager::Services{*shop, clock, perms, finance,
                        [] { return QStringLiteral("Noy"); }, {}, {},
                        [this](core::Shift s) { return print(std::move(s)); }},
                prompts);
        manager->watch();
    }
    void TearDown() override
    {
        // The manager works on the shop inside device, so it goes before the device does.
        manager.reset();
        base::setLogSink({});
        device.reset();
    }
    QCoro::Task<> print(core::Shift s)
    {
        // The service lives in the coroutine's frame and stays valid until the awaited print has
        // ended.
        core::BluetoothPrintService service(core::PrintContext{prefs, testsupport::systemClock(),
                testsupport::secureRandom(), {}, printing, urls, testsupport::loopbackNet(), path("tmp"), nullptr,
                    testsupport::noBluetooth(), testsupport::programModules()});
        // From here the local task hides the fixture's member of the same name, which the context
        // above has already taken.
        QCoro::Task<> printing = service.printShiftReport(std::nullopt, "80mm", std::move(s), "Vexlo Plondi");
        co_await std::move(printing);
    }
    // Opens a shift and closes it again with the same call. The turn of the event loop in between
    // is needed, or the second call would not know of the open shift. The id is saved before the
    // close, which clears the current shift.
    void openAndClose()
    {
        testsupport::run(manager->manageShift());
        testsupport::spin(); // the watch hears of the new shift
        ASSERT_TRUE(manager->isOpen());
        id = *manager->currentShift()->id;
        testsupport::run(manager->manageShift());
        testsupport::spin();
    }

    base::ManualClock clock{1735689600000};
    base::SeededRandom random{3};
    std::unique_ptr<data::PosRepository> device;
    // Points into device, which owns the shop.
    data::PosRepository *shop = nullptr;
    base::MemoryPrefs prefs;
    testsupport::FakePrinting printing;
    testsupport::FakeUrls urls;
    QTcpServer listener;
    QByteArray received;
    int closed = 0;
    core::Perms perms; // the rights of the person at the till
    core::ShopFinance finance; // the shop's base currency (kip)
    Prompts prompts;
    std::unique_ptr<ui::ShiftManager> manager;
    QString id;
    QStringList log;
};

TEST_F(ShiftReportPrint, ReachesTheNetworkPrinter)
{
    openAndClose();
    ASSERT_TRUE(testsupport::spinUntil([&] { return closed > 0; }, 10000));
    // Only the size is checked: a report of this length is more than a bare connection or a few
    // control bytes. The layout is not compared.
    EXPECT_GT(received.size(), 1000);
    EXPECT_EQ((*shop->documents().doc("shifts", id))["isOpen"], false);
    // No system dialog was asked for, so the report took the network route and not the fallback.
    EXPECT_TRUE(printing.dialogs.empty());
}

TEST_F(ShiftReportPrint, ClosedListenerStillClosesTheShift)
{
    // The port is already in the preferences, so the print service still tries it and finds nobody
    // listening. As the fallbacks refuse too, the whole print fails.
    listener.close();
    openAndClose();
    EXPECT_EQ((*shop->documents().doc("shifts", id))["isOpen"], false);
    EXPECT_FALSE(manager->isOpen());
    // The failure ends as a single log line, after the closing has been stored. A print error must
    // not undo a closed shift.
    EXPECT_EQ(log.filter("Z-Report print skipped: ").size(), 1) << log.join('\n').toStdString();
    EXPECT_TRUE(received.isEmpty());
}

} // namespace
