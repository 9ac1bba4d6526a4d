// The print service's shift reports, table QR slips and labels on the receipt printer.

#include "base/async.h"
#include "base/log.h"
#include "base/random.h"
#include "core/common/image_png.h"
#include "core/money/shop_currency.h"
#include "core/print/bluetooth_print_service.h"
#include "core/print/fake_printing.h"
#include "core/print/pages/print_units.h"
#include "core/render/label_image.h"
#include "support/async_test.h"
#include "support/print_devices.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

namespace {

using testsupport::FakePrinting;
using testsupport::FakeUrls;
using testsupport::run;

// Stands in for the receiving end of the relay for as long as it lives, collecting the jobs a
// service hands over.
class Relay
{
public:
    explicit Relay(core::PrintRelay &relay)
        : _relay(relay)
    {
        // The writer captures this object's address, so the object must stay where it was built
        // until the destructor has withdrawn the writer.
        _token = _relay.setWriter([this](QString, base::Json job) -> QCoro::Task<> {
            jobs.push_back(std::move(job));
            co_return;
        });
    }
    ~Relay() { _relay.clearWriter(_token); }
    std::vector<base::Json> jobs;

private:
    core::PrintRelay &_relay;
    quint64 _token;
};

// Collects log lines while in scope. The sink is shared by the whole process, so the destructor
// resets it; otherwise later tests would log into a destroyed object.
class Console
{
public:
    Console()
    {
        base::setLogSink([this](const QString &line) { lines << line; });
    }
    ~Console() { base::setLogSink({}); }
    QStringList lines;
};

// Opening, expected and closing cash are equal, so the report has no cash difference to show.
core::Shift shift()
{
    core::Shift s;
    s.openTime = core::DateTime::fromQDateTime(QDateTime(QDate(2025, 3, 1), QTime(7, 0)));
    s.closeTime = core::DateTime::fromQDateTime(QDateTime(QDate(2025, 3, 1), QTime(22, 30)));
    s.startCash = base::Money::ofUnits(100000, "LAK");
    s.expectedCash = base::Money::ofUnits(100000, "LAK");
    s.endCash = base::Money::ofUnits(100000, "LAK");
    return s;
}

// The number of copies is passed on as it is, so tests can give 0 or a negative count.
core::LabelPrintData serviceLabel(const QString &name, int copies, const QString &price = "12,000")
{
    return {.name = name, .sub = "", .code = "8851234567890", .price = price, .copies = copies};
}

// Every service made here shares the fixture's preferences, fakes and relay; a test sets those up
// first and reads the outcome from them afterwards.
class ServicePrints : public testing::Test
{
protected:
    core::BluetoothPrintService service()
    {
        core::PrintContext ctx{prefs, clock, testsupport::secureRandom(), {}, printing,
                               urls, testsupport::loopbackNet(), temp.path(), nullptr, testsupport::noBluetooth(),
                               testsupport::programModules()};
        ctx.printRelay = &printRelay;
        return core::BluetoothPrintService(std::move(ctx));
    }
    // Closes the three ways out one by one: no installed printer, a print dialog that is turned
    // down, and a viewer that does not open. A print then has to end in an error.
    void nothingPrints()
    {
        printing.installed.clear();
        printing.dialogAnswer = false;
        urls.answer = false;
    }

    base::MemoryPrefs prefs;
    base::ManualClock clock;
    FakePrinting printing;
    FakeUrls urls;
    QTemporaryDir temp;
    base::SeededRandom printRelaySeed{7};
    // Built from the seed above it, so the two must keep this order.
    core::PrintRelay printRelay{printRelaySeed};
};

// Undoes the packing of a relayed job, base64 around an image. An image that cannot be decoded
// becomes an empty one of width 0, so the caller's width check fails.
QImage relayedPicture(const base::Json &job)
{
    return core::decodeUiImage(QByteArray::fromBase64(QByteArray::fromStdString(job["png"].get<std::string>())))
        .value_or(QImage());
}

} // namespace

// The stored paper size is 80mm on purpose, to show that this slip ignores it. Relaying is
// switched on so that the paper and the picture can be read from the job.
TEST_F(ServicePrints, TableQrSlipIsAlwaysFiftyEightMillimetres)
{
    prefs.setString("printerSize", "80mm");
    prefs.setBool("print_relay_send", true);
    Relay relay(printRelay);
    run(service().printTableQr("https://shop.example/t/5", "ໂຕະ 5"));
    ASSERT_EQ(relay.jobs.size(), 1u);
    EXPECT_EQ(relay.jobs[0]["paper"], "58mm");
    EXPECT_EQ(relayedPicture(relay.jobs[0]).width(), 384);
    // A payload too long for any QR prints nothing.
    run(service().printTableQr(QString(8000, u'x'), "ໂຕະ 5"));
    // Still the one job from before: the over-long payload was dropped without an error and
    // without an empty slip.
    EXPECT_EQ(relay.jobs.size(), 1u);
    EXPECT_TRUE(service().connectMainPrinter());
}

// The error that a print without any way out would raise ends as a console line; the shift report
// under the same conditions passes it on to its caller.
TEST_F(ServicePrints, TableQrSlipNeverFails)
{
    nothingPrints();
    Console console;
    EXPECT_NO_THROW(run(service().printTableQr("https://shop.example/t/5", "ໂຕະ 5")));
    // Has to stop the test when nothing was logged, because last() needs a list that is not empty.
    ASSERT_FALSE(console.lines.isEmpty());
    EXPECT_TRUE(console.lines.last().startsWith("❌ Print QR slip error: ")) << console.lines.last().toStdString();
}

// Plays the network printer with a local server and runs the report as a background task, since
// the task, the sockets and the manual clock all have to advance in turn.
TEST_F(ServicePrints, ShiftReportReachesTheNetworkPrinterAsRaster)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    QByteArray stream;
    bool closed = false;
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&] {
        QTcpSocket *s = server.nextPendingConnection();
        QObject::connect(s, &QTcpSocket::readyRead, s, [&, s] { stream += s->readAll(); });
        QObject::connect(s, &QTcpSocket::disconnected, s, [&, s] {
            // Picks up bytes that came in together with the disconnect, before the flag tells the
            // test that the stream is complete.
            stream += s->readAll();
            closed = true;
            // Deleted later, not at once, because this code runs inside one of the socket's own
            // signals.
            s->deleteLater();
        });
    });
    prefs.setString("net_printer_ip", "127.0.0.1");
    prefs.setInt("net_printer_port", server.serverPort());
    Console console;
    std::optional<bool> done;
    // The lambda captures nothing and gets the service and the result pointer as parameters:
    // parameters are copied into the coroutine, while captures would vanish with the temporary
    // lambda at its first suspension.
    base::spawn([](core::BluetoothPrintService s, std::optional<bool> *d) -> QCoro::Task<> {
        co_await s.printShiftReport(std::nullopt, QStringLiteral("58mm"), shift(), QStringLiteral("ຮ້ານ"));
        *d = true;
    }(service(), &done), QStringLiteral("print"));
    // Each round lets pending events run and then moves the clock by 50, so waits on the clock end
    // without real time passing. After 200 rounds the loop gives up and the next check reports it.
    for (int i = 0; i < 200 && !done; ++i) {
        testsupport::spin();
        clock.advance(50);
    }
    ASSERT_TRUE(done.has_value());
    ASSERT_TRUE(testsupport::spinUntil([&] { return closed; }));
    // Stripes of 24 dots, each ESC * 33 with the width of 384 dots.
    EXPECT_TRUE(stream.contains(QByteArray::fromHex("1b2a21" "8001")));
    // The width is sent low byte first: 384 is 0x0180, hence 8001 above, and 576 is 0x0240, hence
    // 4002. The wide form must not appear on 58mm paper.
    EXPECT_FALSE(stream.contains(QByteArray::fromHex("1b2a21" "4002")));
    EXPECT_TRUE(printing.directs.empty());
    EXPECT_TRUE(console.lines.contains("✅ ພິມໃບສະຫຼຸບກະສຳເລັດ!"));
}

// The failure is both logged and thrown, so the caller can show it to the user.
TEST_F(ServicePrints, ShiftReportFailureReachesTheCallerAfterItsConsoleLine)
{
    nothingPrints();
    Console console;
    EXPECT_THROW(run(service().printShiftReport(std::nullopt, "80mm", shift(), "ຮ້ານ")), base::Error);
    ASSERT_FALSE(console.lines.isEmpty());
    EXPECT_TRUE(console.lines.last().startsWith("❌ Shift Report Print Error: ")) << console.lines.last().toStdString();
}

// Five labels with two copies each must come out as one job of 10 pages, not as ten jobs.
TEST_F(ServicePrints, LabelsAreOnePdfPagePerCopyInOneDocument)
{
    printing.installed = {{"Office", true}};
    QList<core::LabelPrintData> five;
    for (int i = 0; i < 5; ++i)
        five << serviceLabel(QString("p%1").arg(i), 2);
    run(service().printLabels(five, "80mm"));
    ASSERT_EQ(printing.directs.size(), 1u);
    EXPECT_EQ(printing.directs[0].pages, 10u);
    // Rendered only for its proportions, from which the page height is worked out below. The other
    // labels differ just in the digit of their name.
    const QImage strip = core::decodeUiImage(
            core::buildLabelPng("8851234567890", "p0", "", core::LabelStyle(), "", true,
                    base::Money::ofUnits(12000, core::ShopCurrency::kip)))
                                 .value();
    for (const core::PageDocument::Page &page : printing.directs[0].doc.pages()) {
        EXPECT_NEAR(page.sizePt.width(), 72 * core::kPtPerMm, 1e-9);
        // A margin of 4 pt on each side takes 8 pt off the width. The label fills the rest, its
        // height follows from its proportions, and the upper and lower margins add 8 pt again.
        EXPECT_NEAR(page.sizePt.height(), 8 + (72 * core::kPtPerMm - 8) * strip.height() / strip.width(), 1e-6);
        EXPECT_EQ(page.marginsPt, QMarginsF(4, 4, 4, 4));
    }

    printing.directs.clear();
    // Copies of 0 and -3 both count as one, which gives two pages.
    run(service().printLabels({serviceLabel("a", 0), serviceLabel("b", -3)}, "58mm"));
    ASSERT_EQ(printing.directs.size(), 1u);
    EXPECT_EQ(printing.directs[0].pages, 2u);
    EXPECT_NEAR(printing.directs[0].doc.pages()[0].sizePt.width(), 50 * core::kPtPerMm, 1e-9);

    printing.directs.clear();
    // An empty list makes no job at all, so neither a blank page nor a dialog appears.
    run(service().printLabels({}, "80mm"));
    EXPECT_TRUE(printing.directs.empty());
    EXPECT_TRUE(printing.dialogs.empty());
}

// The comma is a thousands separator, and text that is no number gives 0 units instead of an
// error. The currency decides the rounding: 12.5 becomes 13 units in LAK, but 1250 in USD, which
// counts in cents.
TEST(LabelPrice, ThousandsCommasAndNonNumbers)
{
    struct Case
    {
        const char *text;
        const char *currency;
        qint64 units;
    };
    // Read as money in the shop's currency, rounded once: half a kip up, cents kept.
    for (const Case &c : {Case{"1,500", "LAK", 1500}, {"abc", "LAK", 0}, {"", "LAK", 0},
                 {"12.5", "LAK", 13}, {"12.5", "USD", 1250}, {"1,234,567", "LAK", 1234567}}) {
        const base::Money price = core::labelPriceOf(c.text, c.currency);
        EXPECT_EQ(price.units(), c.units) << c.text;
        EXPECT_EQ(price.currency(), c.currency);
    }
}
