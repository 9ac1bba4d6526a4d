/*
 * Checks how a picture becomes a puqu print job and how the print service sends that job. The
 * PuquProtocol tests call the packet functions directly and compare bytes: packet 0 is an 8-byte
 * header and the packets after it carry the rows. The PuquService tests push a picture through the
 * service into a recording link, then read back the bytes and their send times. Prefs, clock, link
 * and relay belong to the fixture and are shared by the service objects built during a test, so
 * the printer name and settings must be in place before the print that depends on them.
 */
#include "core/print/bluetooth_print_service.h"
#include "core/print/escpos/puqu_protocol.h"

#include "base/clock.h"
#include "base/error.h"
#include "base/prefs.h"
#include "base/random.h"
#include "core/docstore/argument_error.h"
#include "core/render/label_helpers.h"
#include "support/async_test.h"
#include "support/print_devices.h"

#include <gtest/gtest.h>

using namespace core;

namespace {

QImage white(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    // QImage leaves its pixels uninitialised, so without this fill the expected bytes would depend
    // on leftover memory.
    img.fill(Qt::white);
    return img;
}

// The first black dot of row 0 of a plain job, counted over the whole job width.
int firstDot(const QList<QByteArray> &packets)
{
    QByteArray data;
    // Starts at 1 because packet 0 is the header, whose bytes would otherwise be read as dots.
    for (qsizetype i = 1; i < packets.size(); ++i)
        data += packets[i];
    // Header byte 1 is the row width in bytes, so 96 there means a job 768 dots wide.
    const int bytesPerRow = uchar(packets[0][1]);
    // The high bit of a byte is its leftmost dot. Dot 76 is byte 9 under mask 0x08, found as 9 × 8
    // + 4. The data must be uncompressed, because byte b is taken as column b of row 0.
    for (int b = 0; b < bytesPerRow; ++b)
        for (int bit = 0; bit < 8; ++bit)
            if (uchar(data[b]) & (0x80 >> bit))
                return b * 8 + bit;
    // Row 0 is entirely white.
    return -1;
}

// A peripheral that records every write with the clock's time.
class FakeLink final : public BluetoothLink
{
public:
    explicit FakeLink(base::ManualClock &clock) : _clock(clock) {}
    QCoro::Task<QList<PairedPrinter>> pairedDevices() override { co_return QList<PairedPrinter>{}; }
    QCoro::Task<> connectTo(QString address, QString name) override
    {
        _address = address;
        _name = name;
        co_return;
    }
    // An empty address stands for "not connected", so connecting with an empty address leaves the
    // link disconnected.
    bool isConnected() const override { return !_address.isEmpty(); }
    QString connectedAddress() const override { return _address; }
    QString connectedName() const override { return _name; }
    QCoro::Task<> write(QByteArray bytes) override
    {
        // Tested before recording, so the failing packet is missing from writes. The count then
        // stays equal to failAt, and a further attempt would throw as well.
        if (failAt >= 0 && int(writes.size()) == failAt)
            throw base::Error(QStringLiteral("link lost"));
        writes.push_back({_clock.nowMs(), bytes});
        co_return;
    }

    struct Write
    {
        qint64 at;
        QByteArray bytes;
    };
    std::vector<Write> writes;
    // Number of writes that succeed before the link starts to throw; a negative value means it
    // does not fail.
    int failAt = -1;

private:
    base::ManualClock &_clock;
    QString _address;
    QString _name;
};

class PuquService : public testing::Test
{
protected:
    // Builds a new service on each call over the same fixture members. What one call leaves behind
    // for the next is therefore held in prefs, link, relay or clock, not in the service object.
    BluetoothPrintService service()
    {
        return BluetoothPrintService(PrintContext{.prefs = prefs,
                .clock = clock,
                .secure = testsupport::secureRandom(),
                .printing = testsupport::platformPrinting(),
                .urls = testsupport::platformUrls(),
                .net = testsupport::loopbackNet(),
                .bluetooth = link,
                .modules = testsupport::programModules(),
                .printRelay = &relay});
    }
    // Runs the print with the manual clock moving a millisecond at a time; when it ended.
    qint64 print(const QImage &picture, std::exception_ptr *error = nullptr)
    {
        // These locals are handed to the coroutine by reference, so they have to stay in scope
        // until it has finished.
        bool done = false;
        std::exception_ptr err;
        BluetoothPrintService svc = service();
        // The lambda captures nothing and takes what it needs as parameters, because parameters
        // are kept in the coroutine frame while captures would go away with the temporary lambda.
        // The picture is passed by value for the same reason. An exception is stored rather than
        // thrown, so that done is set on failure too.
        QCoro::Task<> task = [](BluetoothPrintService &s, QImage p, bool &d, std::exception_ptr &e) -> QCoro::Task<> {
            try {
                co_await s.printPuquImage(p);
            } catch (...) {
                e = std::current_exception();
            }
            d = true;
        }(svc, picture, done, err);
        // The task moves on only while the clock is advanced, and one-millisecond steps make the
        // returned end time exact. The limit of 200,000 steps turns a print that hangs into a
        // failed check instead of an endless loop.
        for (int i = 0; i < 200000 && !done; ++i)
            clock.advance(1);
        EXPECT_TRUE(done);
        // A caller that passes error gets the exception, or null on success, and judges it itself.
        // Otherwise it is thrown again here and fails the test.
        if (error)
            *error = err;
        else if (err)
            std::rethrow_exception(err);
        return clock.nowMs();
    }

    base::MemoryPrefs prefs;
    base::ManualClock clock{1000};
    // Members are constructed in declaration order: link keeps a reference to clock, and relay is
    // built from relaySeed, so both must stay below what they use.
    FakeLink link{clock};
    base::SeededRandom relaySeed{7};
    PrintRelay relay{relaySeed};
};

} // namespace

TEST(PuquProtocol, SettingsCommand)
{
    EXPECT_EQ(puquSettingsCommand(11, 1), QByteArray::fromHex("3A5AB311211000DA"));
    // Byte 2 stops changing at the ends of the first argument's range: 15 gives the same byte as
    // 11, and -3 the same as 0.
    EXPECT_EQ(puquSettingsCommand(15, 1)[2], puquSettingsCommand(11, 1)[2]);
    EXPECT_EQ(puquSettingsCommand(-3, 1)[2], puquSettingsCommand(0, 1)[2]);
    // The second argument shows in the high half of byte 3, and it is limited too: 1 gives 0x11
    // above, while 9 gives 4 in that half, not 9.
    EXPECT_EQ(uchar(puquSettingsCommand(5, 9)[3]), 0x41);
}

TEST(PuquProtocol, PlainJobHeaderAndChunks)
{
    // 576 dots are 72 bytes a row, so 100 rows make 7,200 bytes. In chunks of 768 that is nine
    // full packets and one of 288, plus the header.
    const QList<QByteArray> packets = puquPackets(white(576, 100), PuquAlign::Center, false, 0, 0);
    ASSERT_EQ(packets.size(), 11);
    // After 3A come the row width 0x48 = 72, the row count 0x0064 = 100 and the data size 0x001C20
    // = 7,200, the last two with the low byte first. The final byte is 15 for a plain job and 05
    // for a compressed one.
    EXPECT_EQ(packets[0], QByteArray::fromHex("3A486400201C0015"));
    for (int i = 1; i <= 9; ++i)
        EXPECT_EQ(packets[i].size(), 768);
    EXPECT_EQ(packets[10].size(), 288);

    // Pairs on both sides of each step: 480 dots and up take 768 bytes, 320 to 479 take 512, 161
    // to 319 take 384, and 160 or fewer take 256.
    const struct
    {
        int width, chunk;
    } sizes[] = {{480, 768}, {479, 512}, {320, 512}, {319, 384}, {161, 384}, {160, 256}, {8, 256}};
    for (const auto &s : sizes)
        EXPECT_EQ(puquChunkSize(s.width), s.chunk) << s.width;
    // The row count has two bytes and the size three: 70000 & 0xFFFF is 4,464, or 0x1170, sent as
    // 70 11, and 0x123456 is sent as 56 34 12.
    EXPECT_EQ(puquHeader(384, 70000 & 0xFFFF, 0x123456, true),
            QByteArray::fromHex("3A3070115634"
                                "1205"));
}

TEST(PuquProtocol, WidthRoundingPlacementAndOffset)
{
    // 570 black dots make a 576-dot job whose last six dots stay white, wherever it is placed.
    QImage black(570, 1, QImage::Format_RGB32);
    black.fill(Qt::black);
    for (PuquAlign align : {PuquAlign::Left, PuquAlign::Right}) {
        // A paper width of 0 means there is nothing to place the picture on, so neither the
        // alignment nor the offset of 30 moves the dots.
        const QList<QByteArray> p = puquPackets(black, align, false, 30, 0);
        EXPECT_EQ(uchar(p[0][1]), 72);
        EXPECT_EQ(uchar(p[1][0]), 0xFF);
        // Byte 71 holds dots 568 to 575. Only 568 and 569 lie inside the picture, which leaves the
        // top two bits, 0xC0.
        EXPECT_EQ(uchar(p[1][71]), 0xC0);
    }

    QImage dot = white(576, 1);
    dot.setPixel(0, 0, qRgb(0, 0, 0));
    // A 576-dot picture on 768-dot paper has 192 dots to spare: left starts at 0, centre at 96,
    // right at 192. The offset is added and the result kept within 0 to 192, so right + 24 stays
    // at 192, left - 5 stays at 0 and centre - 20 gives 76.
    const struct
    {
        PuquAlign align;
        int offset;
        int at;
    } cases[] = {{PuquAlign::Left, 0, 0}, {PuquAlign::Center, 0, 96}, {PuquAlign::Right, 0, 192},
            {PuquAlign::Right, 24, 192}, {PuquAlign::Center, -20, 76}, {PuquAlign::Left, -5, 0}};
    for (const auto &c : cases) {
        const QList<QByteArray> p = puquPackets(dot, c.align, false, c.offset, 768);
        EXPECT_EQ(uchar(p[0][1]), 96);
        EXPECT_EQ(firstDot(p), c.at) << int(c.align) << " " << c.offset;
    }
}

TEST(PuquProtocol, CompressedRowsAndRefusals)
{
    const QList<QByteArray> blank = puquPackets(white(384, 300), PuquAlign::Center, true, 0, 0);
    ASSERT_EQ(blank.size(), 2);
    EXPECT_EQ(blank[0], QByteArray::fromHex("3A302C0105000005"));
    // One block covers the 300 equal rows: 3C, the repeat count 0x012C with the low byte first,
    // then the row itself, where 00 30 stands for 48 white bytes. These five bytes are the size
    // given in the header.
    EXPECT_EQ(blank[1], QByteArray::fromHex("3C2C010030"));

    QImage dot = white(384, 2);
    dot.setPixel(0, 0, qRgb(0, 0, 0));
    const QByteArray block = puquPackets(dot, PuquAlign::Center, true, 0, 0)[1];
    // The two rows differ, so each gets its own block with a count of 1. In the first, 00 2F for
    // 47 white bytes comes ahead of 80, although the dot is in the row's leftmost byte.
    EXPECT_EQ(block,
            QByteArray::fromHex("3C010000"
                                "2F80"
                                "3C010000"
                                "30"));
    // A long run is split at 65,535 rows.
    const QByteArray rows(70000 * 1, '\0');
    // The repeat count has two bytes, so 70,000 equal rows become 65,535 (FFFF) and 4,465
    // (0x1171).
    EXPECT_EQ(puquCompressRows(rows, 1, 70000),
            QByteArray::fromHex("3CFFFF0001"
                                "3C71110001"));

    // Returns the refusal's text, or a marker if nothing was thrown, so a missing refusal shows up
    // as a text mismatch.
    const auto message = [](const std::function<void()> &fn) {
        try {
            fn();
        } catch (const ArgumentError &e) {
            return e.message();
        }
        return QStringLiteral("<no error>");
    };
    EXPECT_EQ(message([] { puquPackets(QImage(), PuquAlign::Left, false, 0, 0); }), "ຮູບສູງເກີນ (0 ແຖວ)");
    EXPECT_EQ(message([] { puquPackets(white(1, 65536), PuquAlign::Left, false, 0, 0); }), "ຮູບສູງເກີນ (65536 ແຖວ)");
    // 2,041 dots round up to 2,048, which is 256 bytes a row and no longer fits the header's
    // one-byte width. 2,040 dots make 255 bytes, the widest row that fits.
    EXPECT_EQ(message([] { puquPackets(white(2041, 1), PuquAlign::Left, true, 0, 0); }), "ຮູບກວ້າງເກີນ BLE (2048 ຈຸດ)");
    EXPECT_EQ(puquPackets(white(2040, 1), PuquAlign::Left, true, 0, 0).size(), 2);
}

TEST(PuquProtocol, BlackTest)
{
    // A dot prints when its alpha is at least 128 and its luma is below 120.
    EXPECT_TRUE(puquIsBlack(0, 0, 0, 255));
    EXPECT_FALSE(puquIsBlack(0, 0, 0, 127));
    EXPECT_TRUE(puquIsBlack(0, 0, 0, 128));
    EXPECT_TRUE(puquIsBlack(119, 119, 119, 255));
    EXPECT_FALSE(puquIsBlack(120, 120, 120, 255));
    EXPECT_TRUE(puquIsBlack(255, 0, 0, 255)); // luma 76
    EXPECT_FALSE(puquIsBlack(0, 255, 0, 255)); // luma 150
}

TEST(PuquProtocol, NamesAndPlacement)
{
    // Case, outer spaces and a "(BLE)" ending are ignored, and six or seven digits pass. Five
    // digits, a missing hyphen, BLE without brackets or another prefix do not.
    for (const char *yes : {"TQ-123456", " tq-1234567 (ble) ", "U20-000001(BLE)", "Q1-999999", "aq-1234567"})
        EXPECT_TRUE(looksLikePuqu(QString::fromUtf8(yes))) << yes;
    for (const char *no : {"PQ-12345", "TQ 123456", "TQ-123456 BLE", "XP-123456", ""})
        EXPECT_FALSE(looksLikePuqu(QString::fromUtf8(no))) << no;
    EXPECT_FALSE(looksLikePuqu(std::nullopt));

    EXPECT_EQ(puquPaperDots(QStringLiteral(" tq-1234567")), 768);
    EXPECT_EQ(puquPaperDots(QStringLiteral("PQ-1234567")), 0);
    EXPECT_EQ(puquPaperDots(std::nullopt), 0);

    // A stored "left" or "right" wins over the name. With another word or none, a TQ name gives
    // right and the rest here give centre; the word is matched by case, so "Left" does not count.
    EXPECT_EQ(puquAlignOf(QStringLiteral("right"), QStringLiteral("PQ-1234567")), PuquAlign::Right);
    EXPECT_EQ(puquAlignOf(QStringLiteral("left"), QStringLiteral("TQ-1234567")), PuquAlign::Left);
    EXPECT_EQ(puquAlignOf(QStringLiteral("middle"), QStringLiteral("TQ-1234567")), PuquAlign::Right);
    EXPECT_EQ(puquAlignOf(std::nullopt, QStringLiteral("PQ-1234567")), PuquAlign::Center);
    EXPECT_EQ(puquAlignOf(QStringLiteral("Left"), std::nullopt), PuquAlign::Center);

    base::MemoryPrefs prefs;
    const QString a = QStringLiteral("AA:BB:CC:00:11:22");
    EXPECT_EQ(BluetoothPrintService::protoKey(a), "bt_proto_AA:BB:CC:00:11:22");
    EXPECT_EQ(BluetoothPrintService::puquAlignKey(a), "puqu_align_AA:BB:CC:00:11:22");
    EXPECT_EQ(BluetoothPrintService::puquOffsetKey(a), "puqu_offset_mm_AA:BB:CC:00:11:22");
    EXPECT_TRUE(BluetoothPrintService::isPuquPrinter(prefs, a, QStringLiteral("TQ-123456")));
    EXPECT_FALSE(BluetoothPrintService::isPuquPrinter(prefs, a, QStringLiteral("POS-80")));
    // A stored protocol overrides the name in both directions. "PUQU" is not the exact word
    // "puqu", and being stored it also stops the name from deciding.
    prefs.setString(BluetoothPrintService::protoKey(a), "escpos");
    EXPECT_FALSE(BluetoothPrintService::isPuquPrinter(prefs, a, QStringLiteral("TQ-123456")));
    prefs.setString(BluetoothPrintService::protoKey(a), "puqu");
    EXPECT_TRUE(BluetoothPrintService::isPuquPrinter(prefs, a, QStringLiteral("POS-80")));
    prefs.setString(BluetoothPrintService::protoKey(a), "PUQU");
    EXPECT_FALSE(BluetoothPrintService::isPuquPrinter(prefs, a, QStringLiteral("TQ-123456")));
}

TEST(PuquProtocol, TestPictureCarriesItsQr)
{
    const QString caption = QStringLiteral("2026-12-15 21:05:09");
    for (int width : {384, 576}) {
        const QImage img = puquTestImage(caption, width);
        EXPECT_EQ(img.width(), width);
        EXPECT_GT(img.height(), 260);
        // The code is decoded from the finished picture, which proves it readable at both widths.
        // The 120 digits at the end make the content long.
        EXPECT_EQ(rendertest::readBack(img, ZXing::BarcodeFormat::QRCode),
                ("VEXLO POS TEST " + caption + " " + QStringLiteral("0123456789").repeated(12)).toStdString());
        // The frame's corner is black, the page outside it white.
        EXPECT_EQ(img.pixel(5, 5), qRgb(0, 0, 0));
        EXPECT_EQ(img.pixel(1, 1), qRgb(255, 255, 255));
    }
}

TEST_F(PuquService, ConnectionNeedsTheRelay)
{
    std::exception_ptr err;
    try {
        testsupport::run(service().ensureBtConnected(QStringLiteral("AA")));
    } catch (const base::Error &e) {
        EXPECT_TRUE(e.message().startsWith("ຍັງບໍ່ໄດ້ຕັ້ງເຄື່ອງພິມ — ໄປ ຕັ້ງຄ່າ > ເຄື່ອງພິມ")) << e.message().toStdString();
        // Kept so that a call that returns without throwing fails the check below.
        err = std::current_exception();
    }
    EXPECT_TRUE(err);

    // The same call now succeeds: sending through the relay is switched on and a writer is
    // registered, though the link itself was not connected by the test.
    prefs.setBool(QStringLiteral("print_relay_send"), true);
    const quint64 token = relay.setWriter([](QString, base::Json) -> QCoro::Task<> { co_return; });
    testsupport::run(service().ensureBtConnected(QStringLiteral("AA")));
    testsupport::run(service().writePuquCommand(puquSettingsCommand(6, 2)));
    testsupport::run(service().writePuquCommand(puquSettingsCommand(7, 1)));
    relay.clearWriter(token);
    ASSERT_EQ(link.writes.size(), 2u);
    EXPECT_EQ(link.writes[0].bytes, puquSettingsCommand(6, 2));
    EXPECT_EQ(link.writes[1].bytes, puquSettingsCommand(7, 1));
}

TEST_F(PuquService, JobIsPacedAndPlacedByThePrintersSettings)
{
    testsupport::run(link.connectTo(QStringLiteral("AA"), QStringLiteral("PQ-1234567")));
    const qint64 start = clock.nowMs();
    const qint64 end = print(white(576, 100));
    ASSERT_EQ(link.writes.size(), 11u);
    // The header goes out at once, the first data packet 40 ms later and the rest 15 ms apart.
    EXPECT_EQ(link.writes[0].at, start);
    EXPECT_EQ(link.writes[1].at, start + 40);
    EXPECT_EQ(link.writes[10].at, start + 40 + 9 * 15);
    // 7,208 bytes at 12,000 a second, plus 400 ms.
    EXPECT_EQ(end, link.writes[10].at + 15 + 600 + 400);

    // A TQ printer's offset in millimetres, to the nearest dot (halves away from zero).
    link.writes.clear();
    testsupport::run(link.connectTo(QStringLiteral("BB"), QStringLiteral("TQ-1234567")));
    prefs.setString(BluetoothPrintService::puquAlignKey("BB"), "left");
    // At 8 dots a millimetre, 0.0625 mm is half a dot, which rounds to 1. Both settings are stored
    // under the printer's address, so they apply to BB and not to AA.
    prefs.setDouble(BluetoothPrintService::puquOffsetKey("BB"), 0.0625);
    QImage dot = white(576, 1);
    dot.setPixel(0, 0, qRgb(0, 0, 0));
    print(dot);
    QList<QByteArray> sent;
    for (const auto &w : link.writes)
        sent << w.bytes;
    EXPECT_EQ(uchar(sent[0][1]), 96);
    EXPECT_EQ(firstDot(sent), 1);
}

TEST_F(PuquService, TallPicturesGoAsBandsAndAFailedWriteStops)
{
    testsupport::run(link.connectTo(QStringLiteral("AA"), QStringLiteral("PQ-1234567")));
    print(white(8, 130000));
    QList<int> heights;
    QList<qint64> gaps; // from the last packet of a band to the next header
    for (size_t i = 0; i < link.writes.size(); ++i) {
        const QByteArray &b = link.writes[i].bytes;
        // A header is told apart by its length of 8 and its first byte. White data cannot be
        // mistaken for one, since its bytes are 0.
        if (b.size() == 8 && uchar(b[0]) == 0x3A) {
            heights << (uchar(b[2]) | uchar(b[3]) << 8);
            if (i > 0)
                gaps << link.writes[i].at - link.writes[i - 1].at;
        }
    }
    EXPECT_EQ(heights, (QList<int>{60000, 60000, 10000}));
    // After the usual 15 ms the next band waits 5,000 ms, which is the time 60,008 bytes take at
    // 12,000 a second. The 400 ms that close a job are not part of this gap.
    EXPECT_EQ(gaps, (QList<qint64>{15 + 5000, 15 + 5000}));

    link.writes.clear();
    // The header and two data packets get through and the fourth write throws.
    link.failAt = 3;
    std::exception_ptr err;
    print(white(576, 100), &err);
    EXPECT_TRUE(err);
    EXPECT_EQ(link.writes.size(), 3u) << "nothing after the failed write";
}
