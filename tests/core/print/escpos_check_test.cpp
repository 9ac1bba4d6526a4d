// The station's check of relayed raw printer bytes: what passes, what refuses the whole job,
// and that the system's own streams still pass.

#include "base/random.h"
#include "core/print/escpos/escpos_check.h"

#include "core/print/bluetooth_print_service.h"
#include "core/print/escpos/escpos.h"
#include "core/print/fake_printing.h"
#include "support/async_test.h"
#include "support/print_devices.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QImage>
#include <QTemporaryDir>

#include <random>

namespace {

using core::escpos::checkRawJob;
using core::escpos::RawJobCheck;
using core::escpos::RawJobLimits;
using core::escpos::RawOp;
using core::escpos::RawRefusal;

// Runs the check with the limits of one paper. The 80 mm default allows 576 dots across, which the
// width cases below count on.
RawJobCheck check(const QByteArray &bytes, const QString &paper = QStringLiteral("80mm"))
{
    return checkRawJob(bytes, RawJobLimits::forPaper(paper));
}

TEST(RawJobCheck, RefusesEverythingOffTheListAndSizesOutOfRange)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        RawRefusal refusal;
    };
    const QByteArray drawer = QByteArray::fromHex("1b700019fa");
    // Sizes in the headers are low byte first. Raster width counts bytes of 8 dots: 0x48 is 72
    // bytes or 576 dots and fits, 0x49 is 584 and does not, and 37 bytes at double width make 592.
    // The 40,000-row raster carries no data yet must give TooTall, not Truncated, so the size is
    // judged before the data is looked for. Bytes inside a complete image are dots whatever they
    // spell: the same 1b7000 passes as one 24-dot column, while a pulse after the column's three
    // bytes is refused.
    const Case cases[] = {
            {"nothing", {}, RawRefusal::None},
            {"text, feed and cut", "hello\n" + QByteArray::fromHex("1b4a101d5600"), RawRefusal::None},
            {"alignment, emphasis, size, spacing", QByteArray::fromHex("1b61311b45011d21111b33001b321c2e")
                            + "x\n",
                    RawRefusal::None},
            {"drawer pulse ESC p", "hi" + drawer, RawRefusal::DrawerPulse},
            {"drawer pulse DLE DC4", QByteArray::fromHex("1014010005"), RawRefusal::DrawerPulse},
            // A printer that rejects a header this far out reads what follows as commands.
            {"pulse behind a raster header of 65535 x 65535",
                    "hello\n" + QByteArray::fromHex("1d763000ffffffff") + drawer, RawRefusal::TooWide},
            {"pulse behind ESC * of 65535 columns", QByteArray::fromHex("1b2a00ffff") + drawer,
                    RawRefusal::TooWide},
            {"pulse inside an image's data is only dots",
                    QByteArray::fromHex("1b2a210100") + QByteArray::fromHex("1b7000"), RawRefusal::None},
            {"pulse right after an image's data", QByteArray::fromHex("1b2a210100000000") + drawer,
                    RawRefusal::DrawerPulse},
            {"image data cut short", QByteArray::fromHex("1d76300002000200ff"), RawRefusal::Truncated},
            {"image header cut short", QByteArray::fromHex("1b2a21"), RawRefusal::Truncated},
            {"ESC * of an unknown density", QByteArray::fromHex("1b2a050100ff"), RawRefusal::BadParameter},
            {"memory switches GS ( E", QByteArray::fromHex("1d2845030001"), RawRefusal::NotAllowed},
            {"printer deselected ESC = 0", QByteArray::fromHex("1b3d00"), RawRefusal::NotAllowed},
            {"stored logos erased FS q", QByteArray::fromHex("1c7100"), RawRefusal::NotAllowed},
            {"initialise ESC @", QByteArray::fromHex("1b40"), RawRefusal::NotAllowed},
            {"a stray control byte", QByteArray("a\x07" "b", 3), RawRefusal::NotAllowed},
            {"alignment out of range", QByteArray::fromHex("1b6103"), RawRefusal::BadParameter},
            {"character size of 9 times", QByteArray::fromHex("1d2108"), RawRefusal::BadParameter},
            {"unknown cut", QByteArray::fromHex("1d5607"), RawRefusal::BadParameter},
            {"300,000 line feeds", QByteArray(300000, '\n'), RawRefusal::FeedRun},
            {"ESC d 255", QByteArray::fromHex("1b64ff"), RawRefusal::FeedRun},
            {"576 x 40,000 as raster", QByteArray::fromHex("1d763000") + QByteArray::fromHex("4800409c"),
                    RawRefusal::TooTall},
            {"raster wider than the paper", QByteArray::fromHex("1d76300049000100") + QByteArray(73, '\0'),
                    RawRefusal::TooWide},
            {"double-width raster wider than the paper",
                    QByteArray::fromHex("1d76300125000100") + QByteArray(37, '\0'), RawRefusal::TooWide},
            {"raster of the paper's width", QByteArray::fromHex("1d76300048000100") + QByteArray(72, '\0'),
                    RawRefusal::None},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const RawJobCheck result = check(c.bytes);
        EXPECT_EQ(result.refusal, c.refusal) << result.detail.toStdString();
        // A refusal covers the whole job: even the harmless "hi" before a drawer pulse must not be
        // handed out as a command.
        if (c.refusal != RawRefusal::None)
            EXPECT_TRUE(result.commands.empty());
    }
    // The drawer pulse has a message of its own, apart from the one for a command that is not on
    // the list.
    EXPECT_EQ(check("hi" + drawer).message(), QStringLiteral("ງານພິມນີ້ມີຄຳສັ່ງເປີດລິ້ນຊັກເງິນ — ບໍ່ພິມ"));
    EXPECT_EQ(check(QByteArray::fromHex("1b3d00")).message(),
            QStringLiteral("ງານພິມນີ້ມີຄຳສັ່ງທີ່ສະຖານີພິມບໍ່ຮັບ — ບໍ່ພິມ"));
    // 58 mm paper takes 384 dots: a full 80 mm raster row is too wide there.
    EXPECT_EQ(check(QByteArray::fromHex("1d76300048000100") + QByteArray(72, '\0'), QStringLiteral("58mm")).refusal,
            RawRefusal::TooWide);
}

// The picture of 40,000 rows as the column stripes the system's own streams use: every stripe
// fits the width, and the paper it takes refuses it.
TEST(RawJobCheck, CapsThePaperOfOneJob)
{
    // At 24 rows a stripe this makes 1,667 stripes. They are all white, which shows that blank
    // stripes count towards the paper as well.
    QImage tall(576, 40000, QImage::Format_Grayscale8);
    tall.fill(255);
    const RawJobCheck stripes = check(core::escpos::columnImage(tall));
    EXPECT_EQ(stripes.refusal, RawRefusal::PaperLength);
    QByteArray feeds;
    // Sixty feeds of 255 dots come to 15,300 dots, which must be refused for the job's total
    // length.
    for (int i = 0; i < 60; ++i)
        feeds += QByteArray::fromHex("1b4aff");
    EXPECT_EQ(check(feeds).refusal, RawRefusal::PaperLength);

    // Blank lines between printed lines are no run.
    QByteArray lines;
    // Each round feeds twice, once to end the text and once for the blank line, and the next text
    // ends the run. The 400 feeds therefore pass, where a single run of 300,000 was refused.
    for (int i = 0; i < 200; ++i)
        lines += "line\n\n";
    const RawJobCheck many = check(lines);
    EXPECT_TRUE(many.accepted()) << many.detail.toStdString();
    // Every line feed counts 30 dots, the spacing in force when the job sets none, so the total is
    // 12,000.
    EXPECT_EQ(many.paperDots, 200 * 2 * 30);
}

// The streams this system sends as raw jobs: the receipt stream and the two test sheets, on
// both papers, exactly as the relay would carry them.
TEST(RawJobCheck, PassesTheSystemsOwnStreams)
{
    QImage receipt(576, 2000, QImage::Format_Grayscale8);
    receipt.fill(255);
    // Puts one black dot in every seventh row, moving right as it goes down, so the stripes carry
    // varied data and not only blank paper.
    for (int y = 0; y < receipt.height(); y += 7)
        receipt.setPixel(y % 576, y, 0);
    QImage qr(384, 384, QImage::Format_Grayscale8);
    qr.fill(0);
    const RawJobCheck own = check(core::escpos::receiptJob(2, receipt, qr));
    // A refused job has no commands, so this must stop the test before `front()` and `back()` are
    // called on an empty list.
    ASSERT_TRUE(own.accepted()) << own.detail.toStdString();
    EXPECT_EQ(own.commands.front().op, RawOp::Density);
    EXPECT_EQ(own.commands.back().op, RawOp::Cut);

    base::MemoryPrefs prefs;
    prefs.setBool(QStringLiteral("print_relay_send"), true);
    base::ManualClock clock;
    testsupport::FakePrinting printing;
    testsupport::FakeUrls urls;
    testsupport::FakeNet net;
    QTemporaryDir temp;
    std::vector<base::Json> relayed;
    base::SeededRandom relaySeed{7};
    core::PrintRelay relay{relaySeed};
    // The writer stands in for the connection to the station: it keeps each job that the relay
    // would send. It holds a reference to `relayed`, which is declared before the relay and so
    // outlives it.
    const quint64 token = relay.setWriter([&relayed](QString, base::Json job) -> QCoro::Task<> {
        relayed.push_back(std::move(job));
        co_return;
    });
    core::PrintContext ctx{prefs, clock, testsupport::secureRandom(), {}, printing, urls, net, temp.path(), nullptr,
            testsupport::noBluetooth(), testsupport::programModules()};
    // The relay has to be set before the context is moved into the service on the next line.
    ctx.printRelay = &relay;
    core::BluetoothPrintService service(std::move(ctx));
    for (const QString paper : {QStringLiteral("80mm"), QStringLiteral("58mm")}) {
        // The service may wait on the manual clock, which stands still by itself; this helper
        // moves it on with real time until the sheet is done.
        testsupport::runOnClock(service.printDensityDiagnostic(paper), clock);
        testsupport::runOnClock(service.printQrDiagnostic(QStringLiteral("VEXLO-QR-SHEET"), paper), clock);
    }
    relay.clearWriter(token);
    // Two sheets on each of two papers. A smaller count would mean that a sheet took another
    // route, and the loop below would then check too little.
    ASSERT_EQ(relayed.size(), 4u);
    for (const base::Json &job : relayed) {
        const QString paper = QString::fromStdString(job["paper"].get<std::string>());
        const QByteArray bytes = QByteArray::fromBase64(QByteArray::fromStdString(job["bytes"].get<std::string>()));
        // The job's own paper sets the limits: a sheet drawn 576 dots wide would pass as 80 mm but
        // must fail if it is labelled 58 mm.
        const RawJobCheck sheet = check(bytes, paper);
        EXPECT_TRUE(sheet.accepted()) << paper.toStdString() << ": " << sheet.detail.toStdString();
    }
}

// Every command of an accepted job, cut out on its own, reads back as exactly that command,
// and the commands cover the job byte for byte.
void expectReadsBack(const QByteArray &bytes, const RawJobCheck &result, RawJobLimits limits)
{
    // Alone, a command has no line before it: only what it is counts, not the paper it takes.
    limits.maxFeedRun = 1 << 20;
    // The limits are a copy, so raising them here leaves the caller's as they were. The width and
    // height limits stay in force.
    limits.maxPaperDots = qint64(1) << 40;
    qsizetype next = 0;
    for (const core::escpos::RawCommand &c : result.commands) {
        // Commands must follow one another without gap or overlap: for 1b6101 1b4501 the offsets
        // are 0 and 3. A skipped byte would reach the printer without having been checked.
        ASSERT_EQ(c.offset, next);
        next += c.size;
        const QByteArray one = bytes.mid(c.offset, c.size);
        const RawJobCheck again = checkRawJob(one, limits);
        // A failed ASSERT leaves only this function, so the caller has to look for failures
        // itself.
        ASSERT_TRUE(again.accepted()) << again.detail.toStdString();
        ASSERT_EQ(again.commands.size(), 1u);
        EXPECT_EQ(again.commands[0].op, c.op);
    }
    // Catches bytes left over after the last command, which the offset check in the loop cannot
    // see.
    EXPECT_EQ(next, bytes.size());
}

TEST(RawJobCheck, RandomAndMutatedReceiptsOnlyEverPassListedCommands)
{
    // The fixed seed gives the same jobs on every run, so a failing case number can be run again.
    std::mt19937 rng(75);
    const RawJobLimits limits = RawJobLimits::forPaper(QStringLiteral("80mm"));
    // Gives 0 to n - 1. `n` must be above zero, since the remainder by zero is undefined.
    const auto below = [&rng](int n) { return int(rng() % unsigned(n)); };
    // A receipt of a few listed commands with plausible parameters.
    const auto receipt = [&]() {
        QByteArray out;
        // At least one part, and every part adds bytes, so the job is never empty when a position
        // in it is drawn below.
        const int parts = 1 + below(30);
        for (int p = 0; p < parts; ++p) {
            switch (below(9)) {
            case 0: out += "Item " + QByteArray::number(below(1000)) + " x " + QByteArray::number(below(9)) + "\n"; break;
            case 1: out += QByteArray("\x1b\x61") + char(below(3)); break;
            case 2: out += QByteArray("\x1b\x45") + char(below(2)); break;
            case 3: out += QByteArray("\x1d\x21") + char(below(2) * 0x11); break;
            case 4: {
                const int cols = 1 + below(64);
                // This density takes three bytes a column, so the data length must follow `cols`;
                // otherwise even an unchanged receipt would be cut short or read its own dots as
                // commands.
                out += QByteArray("\x1b\x2a\x21", 3) + char(cols) + char(0) + QByteArray(3 * cols, char(below(256))) + "\n";
                break;
            }
            case 5: {
                const int w = 1 + below(8), h = 1 + below(16);
                // The length is given because the literal holds a zero byte, where a plain C
                // string would end. Up to 8 bytes across is 64 dots, well within the paper.
                out += QByteArray("\x1d\x76\x30\x00", 4) + char(w) + char(0) + char(h) + char(0)
                        + QByteArray(w * h, char(below(256)));
                break;
            }
            case 6: out += QByteArray("\x1b\x4a") + char(below(256)); break;
            case 7: out += QByteArray("\x1b\x33") + char(below(60)); break;
            default: out += QByteArray("\x1d\x56\x00", 3); break;
            }
        }
        return out;
    };
    int accepted = 0;
    for (int i = 0; i < 10000; ++i) {
        QByteArray bytes = receipt();
        switch (i % 4) {
        case 0: break; // as built
        case 1: // flip bytes
            // `n` is drawn once, before the loop; drawing it in the condition would change the
            // limit on each pass.
            for (int k = 0, n = 1 + below(4); k < n; ++k)
                bytes[below(int(bytes.size()))] = char(below(256));
            break;
        case 2: // splice in random bytes
            // The + 1 lets the bytes also land after the last one.
            bytes.insert(below(int(bytes.size()) + 1), QByteArray(1 + below(6), char(below(256))));
            break;
        default: // cut the job short
            // The new length runs from 0 to the full size. An empty job is accepted with no
            // commands, and the read-back then compares 0 with 0.
            bytes.truncate(below(int(bytes.size()) + 1));
            break;
        }
        const RawJobCheck result = checkRawJob(bytes, limits);
        if (!result.accepted()) {
            EXPECT_TRUE(result.commands.empty());
            continue;
        }
        ++accepted;
        expectReadsBack(bytes, result, limits);
        // Stops at the first bad job and prints its bytes in hex, so that one fault does not fill
        // the log with thousands of failures.
        if (testing::Test::HasFailure()) {
            ADD_FAILURE() << "case " << i << ": " << bytes.toHex().toStdString();
            return;
        }
    }
    // The generator must exercise both sides.
    EXPECT_GT(accepted, 2500);
    // A quarter of the 10,000 jobs, 2,500, stay as built, so passing the lower bound takes
    // accepted mutants too; this upper bound asks for at least 501 refusals.
    EXPECT_LT(accepted, 9500);
}

} // namespace
