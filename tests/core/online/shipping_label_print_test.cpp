// Printing parcel labels: sticker sizes, the remembered layout, the rotation rule, the A4 and
// sticker pages, the thermal widths and the three error texts, over a recording output; and the
// thermal labels as the network receipt printer receives them.

#include "core/print/pages/shipping_label_print.h"

#include "base/error.h"
#include "base/prefs.h"
#include "core/print/bluetooth_print_service.h"
#include "core/print/escpos/escpos.h"
#include "core/print/fake_printing.h"
#include "core/render/shipping_label_image.h"
#include "support/async_test.h"
#include "support/loopback_printer.h"
#include "support/print_devices.h"

#include <gtest/gtest.h>

namespace {

using base::Json;

// Takes the place of the printers and notes what printShippingLabels hands over: page counts for
// whole documents, and width and paper for each thermal picture.
class RecordingLabelOutput final : public core::LabelOutput
{
public:
    QCoro::Task<> printA4(core::PageDocument doc) override
    {
        a4Pages = int(doc.pages().size());
        co_return;
    }
    QCoro::Task<> printSticker(core::PageDocument doc) override
    {
        stickerPages = int(doc.pages().size());
        co_return;
    }
    QCoro::Task<> printPng(QByteArray png, QString paper) override
    {
        // The error is thrown before anything is noted, so a failed picture leaves no width
        // behind.
        if (!fail.isEmpty())
            throw base::Error(fail);
        // The width is read from the PNG itself, so it is the size really drawn and not the one
        // asked for.
        widths << core::labelPngSize(png).width();
        papers << paper;
        co_return;
    }
    // -1 tells a method that was not called from a document without pages.
    int a4Pages = -1;
    int stickerPages = -1;
    QList<int> widths;
    QStringList papers;
    // When not empty, this is the message printPng throws; the two document methods ignore it.
    QString fail;
};

// The labels differ only in their order number, A0, A1 and so on.
QList<core::ShippingLabel> printLabels(int n)
{
    QList<core::ShippingLabel> out;
    for (int i = 0; i < n; ++i) {
        core::ShippingLabel l;
        l.orderNo = QStringLiteral("A%1").arg(i);
        l.recipient = QStringLiteral("Kham");
        l.courierName = QStringLiteral("ອານຸສິດ");
        out << l;
    }
    return out;
}

TEST(ShippingLabelPrint, StickerSizesAndTheRememberedLayout)
{
    // Both sides must lie between 30 and 300 with the ends included: 30x30 and 300x300 pass,
    // 29x100 and 100x301 do not. The sides may be parted by x, × or *, with spaces around them. A
    // missing side gives no size.
    const struct { const char *text; std::optional<std::pair<int, int>> want; } cases[] = {
        {"100x150", std::pair{100, 150}}, {" 75 × 50 ", std::pair{75, 50}}, {"80*60", std::pair{80, 60}},
        {"300x300", std::pair{300, 300}}, {"30x30", std::pair{30, 30}}, {"29x100", std::nullopt},
        {"100x301", std::nullopt}, {"1000x100", std::nullopt}, {"100x", std::nullopt}, {"", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(core::parseStickerSize(QString::fromUtf8(c.text)), c.want) << c.text;

    base::MemoryPrefs prefs;
    // With nothing stored the layout is thermal, four labels to an A4 page, a 100 mm wide sticker,
    // and the paid box shown.
    core::LabelLayout fresh = core::lastLabelLayout(prefs);
    EXPECT_EQ(fresh.format, core::LabelFormat::Thermal);
    EXPECT_EQ(fresh.a4PerPage, 4);
    EXPECT_EQ(fresh.stickerWidthMm, 100);
    EXPECT_TRUE(fresh.showPaid);
    // Each stored value is checked by itself and replaced by its default when it is not usable.
    // Five per page is not offered, "A4" is not the stored word, which is lower case, and the
    // sticker text has no size in it.
    prefs.setValue(QStringLiteral("ship_label_a4_n"), Json(5));
    prefs.setString(QStringLiteral("ship_label_format"), QStringLiteral("A4"));
    prefs.setString(QStringLiteral("ship_label_sticker"), QStringLiteral("nonsense"));
    const core::LabelLayout odd = core::lastLabelLayout(prefs);
    EXPECT_EQ(odd.a4PerPage, 4);
    EXPECT_EQ(odd.format, core::LabelFormat::Thermal);
    EXPECT_EQ(odd.stickerHeightMm, 150);
    // In order: format, paid box, labels per A4 page, sticker width and height in millimetres.
    core::LabelLayout chosen{core::LabelFormat::Sticker, false, 6, 120, 80};
    core::rememberLabelLayout(prefs, chosen);
    const core::LabelLayout back = core::lastLabelLayout(prefs);
    EXPECT_EQ(back.format, core::LabelFormat::Sticker);
    EXPECT_FALSE(back.showPaid);
    EXPECT_EQ(back.a4PerPage, 6);
    EXPECT_EQ(back.stickerWidthMm, 120);
    // The size is kept as one text in the form parseStickerSize reads, so the two must change
    // together.
    EXPECT_EQ(prefs.getString(QStringLiteral("ship_label_sticker")), QStringLiteral("120x80"));
}

TEST(ShippingLabelPrint, RotationAndPages)
{
    // A label is turned when its picture and its space lie in different directions. The 800 by
    // 1200 picture is upright, so it stays in a space of 97 by 140.5 and is turned in one of 202
    // by 140.5.
    EXPECT_FALSE(core::shouldRotate(800, 1200, 97, 140.5));
    EXPECT_TRUE(core::shouldRotate(800, 1200, 202, 140.5));
    EXPECT_FALSE(core::shouldRotate(800, 1200, 94, 144));
    EXPECT_TRUE(core::shouldRotate(800, 1200, 144, 94));
    EXPECT_EQ(core::labelA4Grid(8), (std::pair{2, 4}));
    // A count without a grid of its own, such as 3, gets the two by two grid.
    EXPECT_EQ(core::labelA4Grid(3), (std::pair{2, 2}));
    // Five labels at four to a page need a second page for the last one.
    const core::PageDocument a4 = core::labelA4Pdf(printLabels(5), 4, true);
    ASSERT_EQ(a4.pages().size(), 2u);
    // 210 mm in points: 210 × 72 / 25.4 = 595.2756.
    EXPECT_NEAR(a4.pages()[0].sizePt.width(), 595.2756, 0.01);
    // The A4 page has no margins of its own, while each sticker page below has 3 mm, or 8.5039
    // points.
    EXPECT_EQ(a4.pages()[0].marginsPt, QMarginsF());
    const core::PageDocument sticker = core::labelStickerPdf(printLabels(3), 100, 150, true);
    ASSERT_EQ(sticker.pages().size(), 3u);
    EXPECT_NEAR(sticker.pages()[0].marginsPt.left(), 8.5039, 0.001);
    // Bytes too short to be a PNG give an invalid size instead of being read past their end.
    EXPECT_EQ(core::labelPngSize(QByteArray("short")), QSize());
}

TEST(ShippingLabelPrint, FormatsAndErrors)
{
    base::MemoryPrefs prefs;
    RecordingLabelOutput out;
    // An empty result means no error text to show. Here nothing is printed either, and the layout
    // must not be stored.
    EXPECT_FALSE(testsupport::run(core::printShippingLabels({}, core::LabelLayout{}, prefs, out)));
    EXPECT_FALSE(prefs.getStringOpt(QStringLiteral("ship_label_format"))) << "an empty list remembers nothing";

    prefs.setString(QStringLiteral("printerSize"), QStringLiteral("80mm"));
    // Thermal labels go out one picture each, so two labels leave two widths. The printer's paper
    // setting picks the width: 576 dots for 80mm and 384 for 58mm.
    EXPECT_FALSE(testsupport::run(core::printShippingLabels(printLabels(2), core::LabelLayout{}, prefs, out)));
    EXPECT_EQ(out.widths, (QList<int>{576, 576}));
    EXPECT_EQ(out.papers.first(), QStringLiteral("80mm"));
    prefs.setString(QStringLiteral("printerSize"), QStringLiteral("58mm"));
    // The recorder keeps adding to its list, so the earlier widths have to go before the next run.
    out.widths.clear();
    testsupport::run(core::printShippingLabels(printLabels(1), core::LabelLayout{}, prefs, out));
    EXPECT_EQ(out.widths, QList<int>{384});

    core::LabelLayout a4;
    a4.format = core::LabelFormat::A4;
    // For A4 all labels travel in one document, here five on two pages, and the chosen format is
    // remembered.
    testsupport::run(core::printShippingLabels(printLabels(5), a4, prefs, out));
    EXPECT_EQ(out.a4Pages, 2);
    EXPECT_EQ(prefs.getString(QStringLiteral("ship_label_format")), QStringLiteral("a4"));

    // The shown text is picked from the words of the thrown message. One that fits neither known
    // case is kept and put behind a general text, as with boom.
    const struct { const char *thrown, *shown; } errors[] = {
        {"printer not set", "ຍັງບໍ່ໄດ້ຕັ້ງເຄື່ອງພິມ — ໄປ ຕັ້ງຄ່າ › ເຄື່ອງພິມ"},
        {"Bluetooth off", "ຕໍ່ເຄື່ອງພິມບໍ່ໄດ້ — ກວດ Bluetooth ແລະ ເປີດເຄື່ອງພິມ"},
        {"boom", "ພິມບໍ່ໄດ້: boom"},
    };
    // The default layout is thermal, so each run reaches printPng, the one method that throws.
    for (const auto &e : errors) {
        out.fail = QString::fromUtf8(e.thrown);
        EXPECT_EQ(testsupport::run(core::printShippingLabels(printLabels(1), core::LabelLayout{}, prefs, out)),
                  QString::fromUtf8(e.shown));
    }
}

// The stripes of the one column picture of a receipt-class job (ESC * 33, 24 rows each, a line
// feed after each) as their widths in dots; empty when the stream is not such a job.
QList<int> labelStripeWidths(const QByteArray &s)
{
    const QByteArray head = QByteArray::fromHex("1b61311c2e1b3300");
    // The start of the picture is searched for, so other bytes may come before it.
    qsizetype at = s.indexOf(head);
    if (at < 0)
        return {};
    at += head.size();
    QList<int> widths;
    // A stripe begins with five bytes, and all five must be there before the width in the last two
    // is read.
    while (at + 5 <= s.size() && s.mid(at, 3) == QByteArray::fromHex("1b2a21")) {
        // The width is stored low byte first: 0x40 and 0x02 make 576. Without the uchar casts a
        // byte of 0x80 or more would turn negative where char is signed.
        const int w = uchar(s[at + 3]) | (uchar(s[at + 4]) << 8);
        widths << w;
        // 24 rows take three bytes a column, so a stripe of 576 columns moves on by 5 + 1728 =
        // 1733 bytes.
        at += 5 + 3 * qsizetype(w);
        // The length is tested before the byte is read, because a cut-off stream can claim more
        // columns than it holds.
        if (at >= s.size() || s[at] != '\x0A')
            return {};
        ++at;
    }
    // After the last stripe this command has to follow. At the end of the stream mid() returns
    // fewer bytes, which fails the comparison too.
    if (s.mid(at, 2) != QByteArray::fromHex("1b32"))
        return {};
    return widths;
}

TEST(ShippingLabelPrint, ThermalLabelsReachTheNetworkPrinterOneRasterJobEach)
{
    // The printer has to exist before the settings are written, since its port is only known from
    // it.
    testsupport::LoopbackPrinter printer;
    base::MemoryPrefs prefs;
    prefs.setString(QStringLiteral("net_printer_ip"), QStringLiteral("127.0.0.1"));
    prefs.setInt(QStringLiteral("net_printer_port"), printer.port());
    prefs.setString(QStringLiteral("printerSize"), QStringLiteral("80mm"));
    testsupport::FakePrinting printing; // a fallback to the system printer shows here
    core::PrintContext ctx{prefs, testsupport::systemClock(), testsupport::secureRandom(), {}, printing,
            testsupport::platformUrls(), testsupport::loopbackNet(), QDir::tempPath(), nullptr,
            testsupport::noBluetooth(), testsupport::programModules()};
    core::BluetoothPrintService receipts(ctx);
    core::PrintSystem system = ctx.system();
    // The real output is used here in place of the recorder, so the pictures pass through the
    // receipt service and a socket.
    core::SystemLabelOutput output(system, receipts);
    const QList<core::ShippingLabel> labels = printLabels(2);
    EXPECT_FALSE(testsupport::run(core::printShippingLabels(labels, core::LabelLayout{}, prefs, output)));
    // Printing can be done before the other end has read everything. Waiting for two closed
    // connections makes the streams complete, and shows that each label has its own.
    ASSERT_TRUE(testsupport::spinUntil([&] { return printer.closed >= 2; }));
    ASSERT_EQ(printer.streams.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const QList<int> stripes = labelStripeWidths(printer.streams[i]);
        // The same label is drawn again with the same width and paid box, to learn how many rows
        // the printer should have received.
        const int height = QImage::fromData(core::buildShippingLabelPng(labels[int(i)], 576, true), "PNG").height();
        // Whole stripes plus one: a picture of 250 rows gives 10 + 1 = 11.
        EXPECT_EQ(stripes.size(), height / 24 + 1) << i;
        // Every stripe must have the full width; a narrower one would mean the picture was scaled
        // or cut.
        EXPECT_EQ(stripes.count(576), stripes.size()) << i;
        EXPECT_TRUE(printer.streams[i].endsWith(core::escpos::finishJob())) << i;
    }
    // Neither a direct job nor a dialog reached the system printer, so no fallback took place.
    EXPECT_TRUE(printing.directs.empty());
    EXPECT_TRUE(printing.dialogs.empty());
}

} // namespace
