/*
 * Drives the print service along the ways a job can leave it: the relay, a network printer, the
 * system printer and the dialogs that may refuse. The fixture's prefs choose the way, so a test
 * sets them before it asks for a service. Receipts are mostly observed through RelayCapture, which
 * registers as the relay's writer and keeps the jobs it is handed. The network test reads the
 * bytes at a loopback printer instead. The last tests use the relay by itself: expiry of old jobs,
 * waiting for the answer, the conditions for sending, and the job id and size rules.
 */
#include "base/async.h"
#include "base/log.h"
#include "base/random.h"
#include "core/common/image_png.h"
#include "core/money/lao_qr.h"
#include "core/money/shop_currency.h"
#include "core/money/shop_finance.h"
#include "core/print/bluetooth_print_service.h"
#include "core/print/escpos/escpos.h"
#include "core/print/fake_printing.h"
#include "support/async_test.h"
#include "support/loopback_printer.h"
#include "support/money_values.h"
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

// A shop payment payload with a correct checksum.
QString validShopEmv()
{
    const QString body = QStringLiteral("000201" "010211" "2904ABCD" "5303418" "5802LA" "6304");
    const QString payload = body + core::emvCrcHex(body);
    // A value-returning function can't use ASSERT, so a wrong checksum is reported here and the
    // payload is still returned.
    EXPECT_TRUE(core::laoQrIsValid(payload));
    return payload;
}

// Total and final amount are equal and the id is fixed, so two sales of the same amount describe
// the same receipt and their pictures can be compared.
core::Order sale(double finalAmount)
{
    core::Order o;
    o.id = QStringLiteral("INV-1734250000000");
    o.totalAmount = testmoney::money(finalAmount, "LAK");
    o.finalAmount = testmoney::money(finalAmount, "LAK");
    o.paymentMethod = QStringLiteral("Cash");
    return o;
}

// Jobs the relay would store, with the writer registered on `relay` for the capture's lifetime.
class RelayCapture
{
public:
    explicit RelayCapture(core::PrintRelay &relay)
        : _relay(relay)
    {
        // The writer holds a pointer to this object, so it must be unregistered before the object
        // goes away. The destructor does that with the token, which names this registration. The
        // relay itself has to outlive the capture.
        _token = _relay.setWriter([this](QString id, base::Json job) -> QCoro::Task<> {
            jobs.push_back({id, std::move(job)});
            co_return;
        });
    }
    ~RelayCapture() { _relay.clearWriter(_token); }
    std::vector<std::pair<QString, base::Json>> jobs;

private:
    core::PrintRelay &_relay;
    quint64 _token;
};

// Every call of service() builds a new service on the same prefs, clock and relay, so settings
// changed between two prints are in place for the second.
class PrintService : public testing::Test
{
protected:
    core::BluetoothPrintService service(const core::ShopFinance *finance = nullptr)
    {
        core::PrintContext ctx{prefs, clock, testsupport::secureRandom(), {}, printing,
                               urls, testsupport::loopbackNet(), temp.path(), nullptr, testsupport::noBluetooth(),
                               testsupport::programModules()};
        ctx.printRelay = &printRelay;
        ctx.finance = finance;
        return core::BluetoothPrintService(std::move(ctx));
    }
    void relayOn() { prefs.setBool(QStringLiteral("print_relay_send"), true); }

    base::MemoryPrefs prefs;
    base::ManualClock clock;
    FakePrinting printing;
    FakeUrls urls;
    // Members are built in the order they are declared, so the random source must stand before the
    // relay that is constructed from it. The fixed seed makes runs repeatable.
    base::SeededRandom printRelaySeed{7};
    core::PrintRelay printRelay{printRelaySeed};
    QTemporaryDir temp;
};

// The first fields set up the shop and the sale, the last two say which code is expected. Both
// false means a receipt without any code; both true never occurs, since a customer must not find
// two codes to pay.
struct QrCase
{
    const char *name;
    bool showQr;
    bool emv;
    bool validEmv;
    double amount;
    bool withQrPath;
    bool dynamic;
    bool staticPicture;
};

TEST_F(PrintService, OnePaymentQrPerReceipt)
{
    // A static QR picture on disk.
    QImage pic(64, 64, QImage::Format_RGB32);
    pic.fill(Qt::black);
    const QString qrPath = temp.filePath(QStringLiteral("qr.png"));
    ASSERT_TRUE(pic.save(qrPath));
    // The code for the amount needs the switch on, a valid payload and an amount of at least one;
    // 0.4 fails the last. When it can't be made, the stored picture takes its place if there is
    // one. With the switch off neither appears, even though both are available.
    const QrCase cases[] = {
        {"dynamic for the amount", true, true, true, 150000, true, true, false},
        {"amount below one", true, true, true, 0.4, true, false, true},
        {"invalid payload", true, true, false, 150000, true, false, true},
        {"no payload", true, false, false, 150000, true, false, true},
        {"no payload, no picture", true, false, false, 150000, false, false, false},
        {"switched off", false, true, true, 150000, true, false, false},
    };
    relayOn();
    auto receiptHeight = [](const base::Json &job) {
        const QByteArray png = QByteArray::fromBase64(QByteArray::fromStdString(job["png"].get<std::string>()));
        return core::decodeUiImage(png).value_or(QImage()).height();
    };
    // A receipt printed with the switch off gives the height without any code, the measure for the
    // cases below. The block ends its capture before the loop registers the next one.
    int plainHeight = 0;
    {
        RelayCapture relay(printRelay);
        prefs.setBool(QStringLiteral("receipt_show_qr"), false);
        run(service().printReceipt(std::nullopt, sale(150000), QStringLiteral("80mm"), std::nullopt,
                                   QStringLiteral("Shop"), std::nullopt));
        ASSERT_EQ(relay.jobs.size(), 1u);
        plainHeight = receiptHeight(relay.jobs[0].second);
    }
    for (const QrCase &c : cases) {
        RelayCapture relay(printRelay);
        prefs.setBool(QStringLiteral("receipt_show_qr"), c.showQr);
        QString emv = c.emv ? validShopEmv() : QString();
        // Replacing the last checksum digit by a different one keeps the payload's shape but makes
        // it invalid.
        if (c.emv && !c.validEmv)
            emv[emv.size() - 1] = emv.endsWith(QLatin1Char('0')) ? QLatin1Char('1') : QLatin1Char('0');
        prefs.setString(QStringLiteral("payment_emv"), emv);
        core::ReceiptOptions opts;
        if (c.withQrPath)
            opts.qrPath = qrPath;
        run(service().printReceipt(std::nullopt, sale(c.amount), QStringLiteral("80mm"), std::nullopt,
                                   QStringLiteral("Shop"), std::nullopt, opts));
        ASSERT_EQ(relay.jobs.size(), 1u) << c.name;
        const base::Json &job = relay.jobs[0].second;
        // The picture and its text travel together: a job has both or neither.
        EXPECT_EQ(job.contains("qr"), c.dynamic) << c.name;
        EXPECT_EQ(job.contains("qrData"), c.dynamic) << c.name;
        if (c.dynamic) {
            EXPECT_EQ(QString::fromStdString(job["qrData"].get<std::string>()), core::laoQrWithAmount(emv, 150000));
        }
        // The static picture makes the receipt itself longer; a dynamic code goes below it.
        if (c.staticPicture)
            EXPECT_GT(receiptHeight(job), plainHeight) << c.name;
        else if (!c.dynamic)
            EXPECT_EQ(receiptHeight(job), plainHeight) << c.name;
    }
}

TEST_F(PrintService, PayloadTooLongForAQrLeavesNoSecondCode)
{
    // A well-formed payload beyond any QR version: the image fails, so no code data either.
    QString body = QStringLiteral("000201010212");
    // Each pass adds 103 characters: tag 62, length 99 and the value. Starting from 12, it takes
    // 31 passes to reach 3205, and the checksum field brings it to 3213. The fields are well
    // formed and the sum is right, so the payload passes validation and it is the drawing of the
    // code that fails.
    while (body.size() < 3200)
        body += QStringLiteral("6299") + QString(99, QLatin1Char('a'));
    body += QStringLiteral("6304");
    const QString emv = body + core::emvCrcHex(body);
    ASSERT_TRUE(core::laoQrIsValid(emv));
    prefs.setString(QStringLiteral("payment_emv"), emv);
    relayOn();
    RelayCapture relay(printRelay);
    run(service().printReceipt(std::nullopt, sale(1000), QStringLiteral("58mm"), std::nullopt,
                               QStringLiteral("Shop"), std::nullopt));
    ASSERT_EQ(relay.jobs.size(), 1u);
    EXPECT_FALSE(relay.jobs[0].second.contains("qr"));
    EXPECT_FALSE(relay.jobs[0].second.contains("qrData"));
}

TEST_F(PrintService, CopiesInOrderAndOneForACheckBill)
{
    relayOn();
    {
        // The last option asks for a second copy, and the two pictures must differ. The inner
        // block releases the writer before the next capture takes over.
        RelayCapture relay(printRelay);
        run(service().printReceipt(std::nullopt, sale(1000), QStringLiteral("80mm"), std::nullopt,
                                   QStringLiteral("Shop"), std::nullopt, {false, std::nullopt, true}));
        ASSERT_EQ(relay.jobs.size(), 2u);
        EXPECT_NE(relay.jobs[0].second["png"], relay.jobs[1].second["png"]);
    }
    RelayCapture relay(printRelay);
    // The same request with the first flag set gives one job, so a check bill overrides the wish
    // for a second copy.
    run(service().printReceipt(std::nullopt, sale(1000), QStringLiteral("80mm"), std::nullopt,
                               QStringLiteral("Shop"), std::nullopt, {true, std::nullopt, true}));
    EXPECT_EQ(relay.jobs.size(), 1u);
}

// The receipt shows the tax of the money settings the print is given, as they are at the print.
TEST_F(PrintService, TheReceiptShowsTheTaxOfTheShopsMoneySettings)
{
    relayOn();
    // Sale, paper and shop name are the same in each call, so a difference between two pictures
    // comes from the tax settings. A lambda that returns a value can't use ASSERT, hence the check
    // for an empty list before reading the first job.
    auto receiptPng = [&](const core::ShopFinance *finance) {
        RelayCapture relay(printRelay);
        run(service(finance).printReceipt(std::nullopt, sale(110000), QStringLiteral("80mm"),
                                          std::nullopt, QStringLiteral("Shop"), std::nullopt, {}));
        EXPECT_EQ(relay.jobs.size(), 1u);
        return relay.jobs.empty() ? base::Json() : relay.jobs[0].second["png"];
    };
    const base::Json untaxed = receiptPng(nullptr);
    // One object is changed between prints rather than replaced, so an outdated copy of the
    // settings would show as a wrong picture.
    core::ShopFinance finance;
    EXPECT_EQ(receiptPng(&finance), untaxed) << "no tax until the shop sets one";
    finance.setTax(core::TaxSettings("vat", "trade", 10, "VAT-1", {}));
    const base::Json vat = receiptPng(&finance);
    EXPECT_NE(vat, untaxed);
    finance.setTax(core::TaxSettings());
    EXPECT_EQ(receiptPng(&finance), untaxed) << "the settings are read at each print";
}

using StreamPrinter = testsupport::LoopbackPrinter;

TEST_F(PrintService, NetworkPrinterGetsTheRasterStreamWithTheQr)
{
    StreamPrinter printer;
    // The spaces around the address are intended: it must be trimmed before connecting.
    prefs.setString(QStringLiteral("net_printer_ip"), QStringLiteral(" 127.0.0.1 "));
    prefs.setInt(QStringLiteral("net_printer_port"), printer.server.serverPort());
    prefs.setInt(QStringLiteral("print_density"), 2);
    prefs.setString(QStringLiteral("payment_emv"), validShopEmv());
    std::optional<bool> done;
    // The print waits on a clock that moves only when the test moves it, so it runs in the
    // background while the loop below drives it. The service and the flag are passed as arguments,
    // not captured, because the lambda object is gone after this statement while the coroutine
    // keeps its parameters.
    base::spawn([](core::BluetoothPrintService s, std::optional<bool> *d) -> QCoro::Task<> {
        co_await s.printReceipt(std::nullopt, sale(150000), QStringLiteral("80mm"), std::nullopt,
                                QStringLiteral("Shop"), std::nullopt);
        *d = true;
    }(service(), &done), QStringLiteral("print"));
    // The 400 ms settle runs on the manual clock.
    for (int i = 0; i < 200 && !done; ++i) {
        testsupport::spin();
        clock.advance(50);
    }
    ASSERT_TRUE(done.has_value());
    ASSERT_TRUE(testsupport::spinUntil([&] { return printer.closed > 0; }));
    const QByteArray s = printer.stream();
    // Heat comes first, for saved density 2, then centring and zero line spacing so that the
    // picture's stripes join. The first stripe states its width as 40 02, low byte first: 64 + 512
    // = 576 columns.
    ASSERT_TRUE(s.startsWith(QByteArray::fromHex("1b3707a002" "1b61311c2e1b3300" "1b2a214002")));
    EXPECT_TRUE(s.endsWith(QByteArray::fromHex("1b321b4ab01d5600")));
    // ESC @ would reset the printer and lose the heat set at the start of the job.
    EXPECT_FALSE(s.contains(QByteArray::fromHex("1b40")));
    // The QR as GS v 0 after the picture: whole bytes per row, square.
    const qsizetype gs = s.lastIndexOf(QByteArray::fromHex("1c2e1d763000"));
    ASSERT_GT(gs, 0);
    const int x = uchar(s[gs + 6]) | (uchar(s[gs + 7]) << 8);
    const int y = uchar(s[gs + 8]) | (uchar(s[gs + 9]) << 8);
    EXPECT_EQ(x * 8, y);
    EXPECT_LE(y, 576);
    // The eight bytes left are the ending checked above: two for line spacing, three for the feed
    // and three for the cut. Any other count would mean that the header and the rows disagree.
    EXPECT_EQ(s.size() - (gs + 10) - qsizetype(x) * y, 8); // rows, then the end of the job
    EXPECT_TRUE(printing.directs.empty());
}

TEST_F(PrintService, RefusedNetworkPrinterFallsBackToAPdfPage)
{
    quint16 closedPort = 0;
    {
        // Port 0 lets the system pick a free port. The probe closes at the end of the block, so
        // nothing listens there and the connection is refused.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        closedPort = probe.serverPort();
    }
    prefs.setString(QStringLiteral("net_printer_ip"), QStringLiteral("127.0.0.1"));
    prefs.setInt(QStringLiteral("net_printer_port"), closedPort);
    printing.installed = {{"Office", true}};
    // A refused connection isn't an error for the caller as long as an installed printer can take
    // the job. The result names the way it went.
    EXPECT_EQ(run(service().output(core::escpos::feedDots(0) + QByteArray(30, 'x'), QStringLiteral("80mm"))),
              core::OutputRoute::SystemPrinter);
    ASSERT_EQ(printing.directs.size(), 1u);
}

TEST(ReceiptPdfPage, SizedFromThePngHeader)
{
    constexpr double mm = 72.0 / 25.4;
    QImage img(576, 1152, QImage::Format_RGB32);
    img.fill(Qt::white);
    const QByteArray png = core::imageToPng(img);
    // The page takes its proportions from the picture: 576 by 1152 on a width of 72 mm is 144 mm
    // high, plus 8 mm. A QR adds 0.66 of the width and 5 mm, which makes 204.52 mm on 80 mm paper.
    // Data without a readable size is laid out as 384 by 800, so 150 mm plus 8.
    struct Case
    {
        const char *name;
        QByteArray png;
        const char *paper;
        std::optional<QString> qr;
        double width, height;
    } cases[] = {
        {"80 mm, no QR", png, "80mm", std::nullopt, 72 * mm, 144 * mm + 8 * mm},
        {"58 mm", png, "58mm", std::nullopt, 50 * mm, 100 * mm + 8 * mm},
        {"blank QR data", png, "80mm", QStringLiteral("   "), 72 * mm, 144 * mm + 8 * mm},
        {"with QR", png, "80mm", QStringLiteral("pay"), 72 * mm, 144 * mm + 0.66 * 72 * mm + 5 * mm + 8 * mm},
        {"short data", QByteArray(24, 'x'), "80mm", std::nullopt, 72 * mm, 800.0 / 384.0 * 72 * mm + 8 * mm},
    };
    for (const Case &c : cases) {
        const core::PageDocument doc = core::BluetoothPrintService::receiptPdfPage(c.png, QString::fromUtf8(c.paper), c.qr);
        ASSERT_EQ(doc.pages().size(), 1u) << c.name;
        EXPECT_NEAR(doc.pages()[0].sizePt.width(), c.width, 0.01) << c.name;
        EXPECT_NEAR(doc.pages()[0].sizePt.height(), c.height, 0.01) << c.name;
        // One drawing step is the receipt and the second is the QR. Blank QR text counts as none,
        // just as it adds no height.
        EXPECT_EQ(doc.pages()[0].ops.size(), c.qr && !c.qr->trimmed().isEmpty() ? 2u : 1u) << c.name;
    }
}

TEST_F(PrintService, EveryWayFailingReachesTheCaller)
{
    // With no printer set and the relay off, the dialog and the opened page are what remains, and
    // both are made to fail.
    printing.dialogAnswer = false;
    urls.answer = false;
    QStringList log;
    base::setLogSink([&](const QString &l) { log << l; });
    EXPECT_ANY_THROW(run(service().printReceipt(std::nullopt, sale(1000), QStringLiteral("80mm"), std::nullopt,
                                                QStringLiteral("Shop"), std::nullopt)));
    // The sink refers to the local list, so it must be removed before the list goes away.
    base::setLogSink({});
    EXPECT_TRUE(std::any_of(log.begin(), log.end(),
                            [](const QString &l) { return l.startsWith(QStringLiteral("❌ Error Printing: ")); }));
    EXPECT_ANY_THROW(run(service().printPng(QByteArray(30, 'x'), QStringLiteral("58mm"))));
}

TEST_F(PrintService, RawBytesSayWhereTheyWent)
{
    // Finding no printer is an ordinary result here and not an exception, unlike the receipt and
    // picture prints that throw when no way is left.
    EXPECT_EQ(run(service().sendBytes("x", QStringLiteral("80mm"))), core::SendOutcome::NoPrinter);
    relayOn();
    RelayCapture relay(printRelay);
    EXPECT_EQ(run(service().sendBytes("xyz", QStringLiteral("58mm"))), core::SendOutcome::Relayed);
    ASSERT_EQ(relay.jobs.size(), 1u);
    EXPECT_EQ(relay.jobs[0].second["kind"], "raw");
    // Raw bytes travel as base64 inside the JSON job: "xyz" becomes "eHl6".
    EXPECT_EQ(relay.jobs[0].second["bytes"], "eHl6");
}

TEST_F(PrintService, LogosFromDataUrlsFilesAndTheWeb)
{
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Qt::red);
    const QByteArray png = core::encodePng(img);
    const QString file = temp.filePath(QStringLiteral("logo.png"));
    ASSERT_TRUE(img.save(file));
    // This test builds its own context because it needs an image loader, which must be in place
    // before the service is made from it.
    core::PrintContext ctx{prefs, clock, testsupport::secureRandom(), {}, printing, urls, testsupport::loopbackNet(),
            temp.path(), nullptr, testsupport::noBluetooth(), testsupport::programModules()};
    // The loader answers for a single address and gives nothing for others, so the missing web
    // logo tests a failed fetch without any network.
    ctx.loadImageBytes = [png](QString ref) -> QCoro::Task<std::optional<QByteArray>> {
        if (ref == QLatin1String("https://shop.example/logo.png"))
            co_return png;
        co_return std::nullopt;
    };
    core::BluetoothPrintService s(ctx);
    EXPECT_TRUE(run(s.loadLogo(QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64()))));
    EXPECT_TRUE(run(s.loadLogo(file)));
    EXPECT_TRUE(run(s.loadLogo(QStringLiteral("https://shop.example/logo.png"))));
    // A logo that can't be had gives an empty result, not an exception. The base64 text AAAA is
    // valid but decodes to three zero bytes, which aren't a picture.
    EXPECT_FALSE(run(s.loadLogo(QStringLiteral("https://shop.example/missing.png"))));
    EXPECT_FALSE(run(s.loadLogo(temp.filePath(QStringLiteral("none.png")))));
    EXPECT_FALSE(run(s.loadLogo(QStringLiteral("data:image/png;base64,AAAA"))));
    EXPECT_FALSE(run(s.loadLogo(std::nullopt)));
    EXPECT_FALSE(run(s.loadLogo(QString())));
}

// The sender expires its own old jobs as it sends, and waits for its job's answer.
TEST(PrintRelay, TheSenderExpiresItsOwnJobsAndWaitsForTheAnswer)
{
    base::MemoryPrefs prefs;
    // The stored device id marks which jobs belong to this sender; it matches the fromId of three
    // of the four jobs below.
    prefs.setString(QStringLiteral("print_relay_device_id"), QStringLiteral("counter001"));
    base::ManualClock clock;
    const qint64 now = clock.nowMs();
    // The first job is one millisecond past the limit. An own job without a time counts as
    // expired, while the hour-old job of another device must be left to its owner.
    std::vector<base::Json> jobs = {
            {{"id", "old own"}, {"fromId", "counter001"}, {"ms", now - core::PrintRelay::kExpireMs - 1}},
            {{"id", "recent own"}, {"fromId", "counter001"}, {"ms", now - 1000}},
            {{"id", "old other"}, {"fromId", "counter002"}, {"ms", now - 3600000}},
            {{"id", "own without time"}, {"fromId", "counter001"}},
    };
    QStringList removed;
    core::PrintRelay::Watch watch;
    // The list is returned as a copy, so removing a job while the relay walks through it can't
    // disturb the walk.
    watch.list = [&jobs] { return jobs; };
    watch.remove = [&](QString id) {
        removed << id;
        std::erase_if(jobs, [&](const base::Json &j) { return j["id"] == id.toStdString(); });
    };
    watch.read = [&jobs](QString id) -> std::optional<base::Json> {
        for (const base::Json &j : jobs)
            if (j["id"] == id.toStdString())
                return j;
        return std::nullopt;
    };
    base::SeededRandom relaySeed{7};
    core::PrintRelay relay{relaySeed};
    // The writer stores the job already marked as failed, as if a print station had answered at
    // once. The relay finds that answer through watch.read.
    const quint64 token = relay.setWriter(
            [&jobs](QString id, base::Json job) -> QCoro::Task<> {
                job["id"] = id.toStdString();
                job["status"] = "error";
                job["error"] = "ກະດາດໝົດ";
                jobs.push_back(std::move(job));
                co_return;
            },
            watch);
    // Storing the job isn't success: the station's error must come back as an exception whose
    // message carries the station's own reason.
    try {
        testsupport::runOnClock(relay.sendRaw(core::RelayContext{prefs, clock, testsupport::secureRandom()}, "x", QStringLiteral("80mm")),
                clock);
        ADD_FAILURE() << "a failed job counted as printed";
    } catch (const base::Error &e) {
        EXPECT_EQ(e.message(), QStringLiteral("ສະຖານີພິມພິມບໍ່ອອກ: ກະດາດໝົດ"));
    }
    // Writer and watch refer to local variables, so they are unregistered before the test ends.
    relay.clearWriter(token);
    // Old jobs are removed before the new one is answered, so they come first in the list. The
    // third removal is the failed job, whose id is made by the relay and isn't compared.
    EXPECT_EQ(removed.mid(0, 2), (QStringList{"old own", "own without time"}));
    ASSERT_EQ(removed.size(), 3) << "the failed job is removed too";
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(jobs[0]["id"], "recent own");
    EXPECT_EQ(jobs[1]["id"], "old other");
}

TEST(PrintRelay, SendingNeedsAWriterAndTheSwitch)
{
    base::MemoryPrefs prefs;
    prefs.setBool(QStringLiteral("print_relay_send"), true);
    base::SeededRandom relaySeed{7};
    core::PrintRelay relay{relaySeed};
    EXPECT_FALSE(relay.sending(prefs));
    {
        RelayCapture capture(relay);
        EXPECT_TRUE(relay.sending(prefs));
        prefs.setBool(QStringLiteral("print_relay_send"), false);
        EXPECT_FALSE(relay.sending(prefs));
        // The switch goes back on, so the last check can fail to send for one reason alone: the
        // missing writer.
        prefs.setBool(QStringLiteral("print_relay_send"), true);
    }
    EXPECT_FALSE(relay.sending(prefs)) << "the writer went with its capture";
}

TEST(PrintRelay, JobIdsAndSizeLimit)
{
    // An id joins the time, the first six characters of the device id and the number in base 36.
    // 1295 is 35 x 36 + 35, so "zz". A shorter device id is used whole, and 1048575 becomes
    // "mh33".
    EXPECT_EQ(core::PrintRelay::jobId(1700000000000, QStringLiteral("k7qm2xa1b2"), 1295),
              QStringLiteral("pj_1700000000000_k7qm2xzz"));
    EXPECT_EQ(core::PrintRelay::jobId(1, QStringLiteral("abc"), 1048575), QStringLiteral("pj_1_abcmh33"));
    // Three bytes become four characters, so 1,350,000 bytes give exactly the 1,800,000 still
    // accepted. One byte more is refused, and the message counts the bytes before encoding:
    // 1350001 / 1024 is 1318 KB, rounded down.
    EXPECT_EQ(core::PrintRelay::b64(QByteArray(1350000, 'x')).size(), 1800000);
    try {
        core::PrintRelay::b64(QByteArray(1350001, 'x'));
        FAIL() << "no size message";
    } catch (const base::Error &e) {
        EXPECT_EQ(e.message(), QStringLiteral("ໃບນີ້ຍາວເກີນ ສົ່ງໄປສະຖານີພິມບໍ່ໄດ້ (1318 KB)"));
    }
}

} // namespace
