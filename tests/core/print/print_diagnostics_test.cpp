/*
 * Prints the diagnostic tickets and sheets through a real service and checks what arrives at a
 * printer on the loopback interface. The fixture holds the prefs, clock and fakes that each new
 * service is built on, so a test stores its settings first, prints, waits until the printer has
 * seen the connection close, and then reads the stream. Fixed tickets are compared byte for byte.
 * Longer sheets go through commands(), which turns the bytes into readable steps, and shapes(),
 * which drops picture sizes that depend on the font. The text report a sheet returns is checked
 * beside its bytes.
 */
#include "core/print/bluetooth_print_service.h"

#include "core/common/qr_image.h"
#include "core/money/lao_qr.h"
#include "core/print/escpos/escpos.h"
#include "core/print/escpos/escpos_text.h"
#include "core/print/fake_printing.h"
#include "support/async_test.h"
#include "support/loopback_printer.h"
#include "support/print_devices.h"

#include <QTemporaryDir>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

using core::escpos::LineStyle;
using core::escpos::TextBuilder;

// The payload is a row of tag, two-digit length and value, so 2904ABCD is tag 29 with the four
// characters ABCD. The closing 6304 announces a four-character checksum and is itself part of the
// checksummed text, which is why it stands in the body before the sum is appended.
QString shopEmv()
{
    const QString body = QStringLiteral("000201" "010211" "2904ABCD" "5303418" "5802LA" "6304");
    return body + core::emvCrcHex(body);
}

// The stream as a list of commands, pictures reduced to their size and whether they hold any
// dot, so a test reads the sheet's structure line by line.
QStringList commands(const QByteArray &s)
{
    QStringList out;
    QByteArray text;
    // Reads past the end give 0, so a command cut short at the end of the stream can be decoded
    // without an index check in each branch.
    auto byte = [&s](qsizetype i) { return i < s.size() ? uchar(s[i]) : 0; };
    // Text gathers byte by byte and becomes one entry when a control byte or the end of the stream
    // arrives. Two commands in a row leave no empty text entry between them.
    auto flush = [&] {
        if (!text.isEmpty())
            out << QStringLiteral("text ") + QString::fromLatin1(text);
        text.clear();
    };
    for (qsizetype i = 0; i < s.size();) {
        const uchar c = byte(i), n = byte(i + 1);
        // Bytes from 0x20 up count as text only where a command could start. Each branch below
        // must therefore step over its arguments exactly, or an argument such as 0x30 would show
        // up as the text "0".
        if (c >= 0x20) {
            text += char(c);
            ++i;
            continue;
        }
        flush();
        if (c == 0x0A) {
            out << QStringLiteral("lf");
            ++i;
        } else if (c == 0x1B && n == 0x24) {
            out << QStringLiteral("pos");
            i += 4;
        } else if (c == 0x1B && n == 0x61) {
            // The argument is an ASCII digit on the wire: 0x31 gives "align 1", the centre.
            out << QStringLiteral("align %1").arg(byte(i + 2) - 0x30);
            i += 3;
        } else if (c == 0x1B && n == 0x45) {
            out << QStringLiteral("bold %1").arg(byte(i + 2));
            i += 3;
        } else if (c == 0x1D && n == 0x21) {
            out << QStringLiteral("size %1").arg(byte(i + 2), 2, 16, QLatin1Char('0'));
            i += 3;
        } else if (c == 0x1C && n == 0x2E) {
            out << QStringLiteral("fs.");
            i += 2;
        } else if (c == 0x1B && n == 0x37) {
            // The second of three arguments is the one reported: 1B 37 07 A0 02 gives "heat 160".
            out << QStringLiteral("heat %1").arg(byte(i + 3));
            i += 5;
        } else if (c == 0x1B && n == 0x64) {
            out << QStringLiteral("feed %1").arg(byte(i + 2));
            i += 3;
        } else if (c == 0x1B && n == 0x4A) {
            out << QStringLiteral("dots %1").arg(byte(i + 2));
            i += 3;
        } else if (c == 0x1B && (n == 0x32 || n == 0x33)) {
            // ESC 2 has no argument and ESC 3 has one, hence the two lengths. The entry "spacing
            // 0" is written without looking at that argument.
            out << (n == 0x32 ? QStringLiteral("spacing") : QStringLiteral("spacing 0"));
            i += n == 0x32 ? 2 : 3;
        } else if (c == 0x1D && n == 0x56) {
            out << QStringLiteral("cut %1").arg(byte(i + 2));
            i += 3;
        } else if (c == 0x1D && n == 0x76) {
            // Both sizes are low byte first, and the width counts bytes of eight dots. Width bytes
            // 2E 00 give 46, reported as 368 dots.
            const int w = byte(i + 4) | byte(i + 5) << 8, h = byte(i + 6) | byte(i + 7) << 8;
            const QByteArray data = s.mid(i + 8, qsizetype(w) * h);
            // One byte that isn't zero is enough to count as inked, so a picture that came out
            // empty is told apart from a drawn one.
            const bool inked = data.count('\0') != data.size();
            out << QStringLiteral("raster %1x%2%3").arg(w * 8).arg(h).arg(inked ? QString() : QStringLiteral(" blank"));
            i += 8 + qsizetype(w) * h;
        } else if (c == 0x1B && n == 0x2A) {
            // The count is in columns, and a column of 24 dots takes three bytes, so the command
            // is five bytes of header and three times the count. The newline after a stripe is
            // swallowed below, so it doesn't appear as a separate "lf".
            const int w = byte(i + 3) | byte(i + 4) << 8;
            out << QStringLiteral("stripe");
            i += 5 + 3 * qsizetype(w);
            if (byte(i) == 0x0A)
                ++i; // each stripe ends its line

        } else {
            // An unknown control byte is listed in hex and skipped alone, so an unexpected command
            // makes the comparison fail visibly instead of disappearing.
            out << QStringLiteral("byte %1").arg(c, 2, 16, QLatin1Char('0'));
            ++i;
        }
    }
    flush();
    return out;
}

// Drops the sizes of pictures.
QStringList shapes(QStringList list)
{
    // "raster 368x368" becomes "raster", but the blank mark stays, so a Lao line that drew nothing
    // still fails the comparison.
    for (QString &c : list)
        if (c.startsWith(QLatin1String("raster ")))
            c = c.endsWith(QLatin1String(" blank")) ? QStringLiteral("raster blank") : QStringLiteral("raster");
    return list;
}

TEST(EscPosText, LinesSendOnlyTheStyleThatChangesAndRefuseTextOutsideLatin1)
{
    // The position and FS . bytes open every line here, while alignment, bold and size appear only
    // when they differ from the line before. The typographic quotes, no-break space and bullet are
    // replaced by plain characters before encoding.
    TextBuilder b;
    b.textLine(QStringLiteral("it\u2019s \u00B4x\u00BB\u00A0a\u2022b"), LineStyle{});
    EXPECT_EQ(b.bytes(), QByteArray::fromHex("1B2400001C2E") + QByteArray("it's 'x\" a.b\n"))
            << "nothing differs from the start";
    b.textLine(QStringLiteral("R"), {LineStyle::Align::Right, false, 1, 2});
    // The first line took 19 bytes: six of commands, twelve characters and the newline. Size byte
    // 01 means normal width and double height, and no bold command appears because bold is still
    // off.
    EXPECT_EQ(b.bytes().mid(19), QByteArray::fromHex("1B2400001B61321D21011C2E") + "R\n");

    const QByteArray before = b.bytes();
    EXPECT_THROW(b.textLine(QStringLiteral("ສະບາຍດີ"), LineStyle::title()), core::escpos::EncodeError);
    EXPECT_EQ(b.bytes(), before) << "a refused line adds nothing";
    // This line has to undo the right alignment and double height of "R", the last line accepted.
    // Had the refused title changed the remembered style, other commands would stand here.
    b.textLine(QStringLiteral("x"), LineStyle{});
    EXPECT_EQ(b.bytes().mid(before.size()), QByteArray::fromHex("1B2400001B61301D21001C2E") + "x\n")
            << "the refused style did not become the current one";
}

class PrintDiagnostics : public testing::Test
{
protected:
    core::BluetoothPrintService service(core::NetConnector &net = testsupport::loopbackNet())
    {
        return core::BluetoothPrintService(
                core::PrintContext{prefs, clock, testsupport::secureRandom(), {}, printing, urls, net, temp.path(),
                        nullptr, testsupport::noBluetooth(), testsupport::programModules()});
    }
    // The sheets find their printer through these stored keys, so this must run before a sheet
    // that is meant to arrive. The port is read from the running loopback printer.
    void useLoopback()
    {
        prefs.setString(QStringLiteral("net_printer_ip"), QStringLiteral("127.0.0.1"));
        prefs.setInt(QStringLiteral("net_printer_port"), printer.port());
    }
    QString density(const QString &paper = QStringLiteral("80mm"))
    {
        return testsupport::runOnClock(service().printDensityDiagnostic(paper), clock);
    }
    QString qrSheet(const QString &emv, const QString &paper = QStringLiteral("80mm"))
    {
        return testsupport::runOnClock(service().printQrDiagnostic(emv, paper), clock);
    }

    base::MemoryPrefs prefs;
    base::ManualClock clock;
    testsupport::FakePrinting printing;
    testsupport::FakeUrls urls;
    QTemporaryDir temp;
    testsupport::LoopbackPrinter printer;
};

TEST_F(PrintDiagnostics, NetworkTicketIsTheSameOnBothPapersAndNeverRelayed)
{
    // The relay switch is on, yet the ticket must still arrive at the host and port passed in.
    prefs.setBool(QStringLiteral("print_relay_send"), true);
    for (const char *paper : {"58mm", "80mm"}) {
        SCOPED_TRACE(paper);
        // A new printer for each paper starts with no closed connections and an empty stream, so
        // the checks below see one ticket alone.
        testsupport::LoopbackPrinter at;
        EXPECT_TRUE(testsupport::runOnClock(
                service().testNetworkPrint(QStringLiteral("127.0.0.1"), at.port(), QString::fromLatin1(paper)), clock));
        ASSERT_TRUE(testsupport::spinUntil([&at] { return at.closed == 1; }));
        // The title switches centring, bold and double size on. The second line resets bold and
        // size but stays centred, and the address line needs no style change at all. The paper
        // width changes nothing, since one expected value serves both.
        EXPECT_EQ(at.stream(),
                QByteArray::fromHex("1B2400001B61311B45011D21111C2E") + "VEXLO PLONDI\n"
                        + QByteArray::fromHex("1B2400001B45001D21001C2E") + "Network printer OK\n"
                        + QByteArray::fromHex("1B2400001C2E")
                        + "127.0.0.1:" + QByteArray::number(at.port()) + "\n"
                        + QByteArray::fromHex("1B6402") + QByteArray::fromHex("0A0A0A0A0A1D5630"));
    }

    testsupport::FakeNet net;
    EXPECT_FALSE(testsupport::runOnClock(
            service(net).testNetworkPrint(QStringLiteral("ເຄື່ອງພິມ"), 9100, QStringLiteral("80mm")), clock));
    EXPECT_TRUE(net.streams.empty()) << "a host outside Latin-1 is never connected to";
}

TEST_F(PrintDiagnostics, DensitySheetHeatsEachLevelAndEndsOnTheSavedOne)
{
    useLoopback();
    for (int saved : {0, 2}) {
        SCOPED_TRACE(saved);
        prefs.setInt(QStringLiteral("print_density"), saved);
        // One printer serves both rounds, so its earlier streams are counted first and the wait is
        // for one more closed connection.
        const size_t before = printer.streams.size();
        const QString report = density(saved == 0 ? QStringLiteral("58mm") : QStringLiteral("80mm"));
        EXPECT_EQ(report, QStringLiteral("0 ໂຮງງານ: ບໍ່ສົ່ງຄຳສັ່ງ\n1 ເຂັ້ມ: heat=120\n2 ເຂັ້ມຫຼາຍ: heat=160\n3 ເຂັ້ມສຸດ: heat=200\n"));
        ASSERT_TRUE(testsupport::spinUntil([&] { return printer.closed == before + 1; }));
        const QByteArray bytes = printer.streams.back();
        EXPECT_TRUE(bytes.startsWith(
                QByteArray::fromHex("1B2400001B61311B45011C2E") + "DENSITY TEST\n"));

        QStringList expected{"pos", "align 1", "bold 1", "fs.", "text DENSITY TEST", "lf"};
        for (int level = 0; level < 4; ++level) {
            // Level 0 sends no heat command; levels 1 to 3 give 120, 160 and 200, the same values
            // the report lists.
            if (level > 0)
                expected << QStringLiteral("heat %1").arg(80 + 40 * level);
            // The sheet title leaves bold on, so the first heading needs no bold command. Later
            // headings follow a sample printed with bold off and must switch it on again.
            expected << "pos";
            if (level > 0)
                expected << "bold 1";
            expected << "fs." << "raster"; // the Lao heading, drawn
            expected << "pos" << "bold 0" << "fs." << "text abcdefghij 0123456789 ./-:" << "lf";
            expected << "pos" << "fs." << "raster"; // the Lao sample line, drawn
            expected << "feed 1";
        }
        // The last sample leaves the printer at 200, so a saved level 2 sends 160 again before the
        // end. A saved level 0 has no value to send.
        if (saved == 2)
            expected << "heat 160";
        expected << "spacing" << "dots 176" << "cut 0";
        const QStringList got = commands(bytes);
        EXPECT_EQ(shapes(got), expected);
        EXPECT_TRUE(bytes.endsWith(saved == 2 ? QByteArray::fromHex("1B3707A0021B321B4AB01D5600")
                                              : QByteArray::fromHex("1B64011B321B4AB01D5600")));
        // The drawn lines have the printer font's height and whole bytes per row.
        for (const QString &c : got.filter(QStringLiteral("raster"))) {
            // Cutting seven characters removes "raster ", leaving a text like "576x48" to split.
            // Upper-case headings can't slip in, because the filter is case-sensitive.
            const QStringList size = c.mid(7).split(u'x');
            EXPECT_EQ(size[0].toInt() % 8, 0) << c.toStdString();
            EXPECT_GE(size[1].toInt(), 24) << c.toStdString();
            EXPECT_LE(size[1].toInt(), 48) << c.toStdString();
        }
    }
}

TEST_F(PrintDiagnostics, SheetsThatReachNoPrinterReportTheFailure)
{
    testsupport::FakeNet refusing;
    refusing.refused = {QStringLiteral("10.9.9.9")};
    struct Case
    {
        const char *name;
        const char *host;
        const char *reason;
    };
    // An empty host stands for no printer set, the other for one that refuses the connection.
    // Neither case throws: the reason becomes the first line and the complete report follows it.
    const Case cases[] = {
        {"no printer", "", "ຜິດພາດ: ບໍ່ໄດ້ສົ່ງ — ບໍ່ມີເຄື່ອງພິມ network ຫຼື ສະຖານີພິມ\n"},
        {"refused", "10.9.9.9", "ຜິດພາດ: ສົ່ງໄປເຄື່ອງພິມ network ບໍ່ໄດ້\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        prefs.setString(QStringLiteral("net_printer_ip"), QString::fromLatin1(c.host));
        const QString reason = QString::fromUtf8(c.reason);
        const QString sheet = testsupport::runOnClock(service(refusing).printDensityDiagnostic(QStringLiteral("80mm")), clock);
        EXPECT_TRUE(sheet.startsWith(reason)) << sheet.toStdString();
        EXPECT_TRUE(sheet.endsWith(QStringLiteral("3 ເຂັ້ມສຸດ: heat=200\n"))) << "the whole report follows";
        const QString qr = testsupport::runOnClock(
                service(refusing).printQrDiagnostic(QStringLiteral("x"), QStringLiteral("80mm")), clock);
        EXPECT_TRUE(qr.startsWith(reason + QStringLiteral("EMV len=1 · payload len=1\n"))) << qr.toStdString();
    }
}

TEST_F(PrintDiagnostics, QrSheetBlocksAndTheirReport)
{
    useLoopback();
    const QString emv = shopEmv();
    ASSERT_TRUE(core::laoQrIsValid(emv));
    QString invalid = emv;
    // The last checksum digit is swapped for a different one, which leaves the length alone but
    // breaks the sum. An invalid payload is printed as given, while a valid one gets the amount
    // 1000 added.
    invalid[invalid.size() - 1] = invalid.endsWith(u'0') ? u'1' : u'0';
    struct Case
    {
        const char *name;
        QString emv;
        QString payload;
        const char *paper;
        const char *first;
    };
    const Case cases[] = {
        {"valid at 80 mm", emv, core::laoQrWithAmount(emv, 1000), "80mm", "1 SHORT: 368x368 (ຫານ8=ໄດ້)"},
        {"invalid at 58 mm", invalid, invalid, "58mm", "1 SHORT: 280x280 (ຫານ8=ໄດ້)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = printer.streams.size();
        const QString report = qrSheet(c.emv, QString::fromLatin1(c.paper));
        const QStringList lines = report.split(u'\n');
        // Five report lines each end in a newline, so the split gives a sixth, empty part.
        ASSERT_EQ(lines.size(), 6) << report.toStdString();
        EXPECT_EQ(lines[0], QStringLiteral("EMV len=%1 · payload len=%2").arg(c.emv.size()).arg(c.payload.size()));
        EXPECT_EQ(lines[1], QString::fromUtf8(c.first));
        EXPECT_TRUE(lines[2].startsWith(QStringLiteral("2 EMV RASTER: ")));
        EXPECT_TRUE(lines[3].startsWith(QStringLiteral("3 EMV COLUMN: ")));
        EXPECT_TRUE(lines[4].startsWith(QStringLiteral("4 EMV BIG: ")));
        EXPECT_EQ(lines[5], QString());

        ASSERT_TRUE(testsupport::spinUntil([&] { return printer.closed == before + 1; }));
        const QByteArray bytes = printer.streams.back();
        const bool wide = QLatin1String(c.paper) == QLatin1String("80mm");
        // Blocks 2 to 4 carry the payload, as raster, column and larger raster.
        EXPECT_TRUE(bytes.contains(core::escpos::rasterImage(*core::crispQr(c.payload, wide ? 540 : 360))));
        EXPECT_TRUE(bytes.contains(core::escpos::columnStripes(*core::crispQr(c.payload, wide ? 540 : 360))));
        EXPECT_TRUE(bytes.contains(core::escpos::rasterImage(*core::crispQr(c.payload, wide ? 570 : 380))));
        QStringList got = commands(bytes);
        // Pictures are removed here because blocks 2 to 4 were compared byte for byte above,
        // leaving the text and commands around them to check.
        got.erase(std::remove_if(got.begin(), got.end(), [](const QString &s) { return s.startsWith(u"raster") || s == u"stripe"; }),
                got.end());
        // Block 1 inherits bold from the title, so its heading has no "bold 1". The column block
        // sets line spacing to 0 so that its stripes join without gaps, then restores it. "cut 48"
        // is the argument 0x30 in decimal.
        EXPECT_EQ(got.join(u'|'),
                QStringLiteral("pos|align 1|bold 1|fs.|text QR TEST - scan each one|lf|"
                               "pos|fs.|text 1 SHORT|lf|bold 0|fs.|feed 1|"
                               "pos|bold 1|fs.|text 2 EMV RASTER|lf|bold 0|fs.|feed 1|"
                               "pos|bold 1|fs.|text 3 EMV COLUMN|lf|bold 0|fs.|spacing 0|spacing|feed 1|"
                               "pos|bold 1|fs.|text 4 EMV BIG|lf|bold 0|fs.|feed 1|"
                               "feed 4|lf|lf|lf|lf|lf|cut 48"));
    }
}

TEST_F(PrintDiagnostics, PayloadTooLongForQrPrintsOnlyTheShortBlock)
{
    useLoopback();
    // Lower-case letters take the byte mode, whose largest code holds 2,953.
    const QString report = qrSheet(QString(3500, u'a'));
    EXPECT_EQ(report, QStringLiteral("EMV len=3500 · payload len=3500\n1 SHORT: 368x368 (ຫານ8=ໄດ້)\n"
                                     "2 EMV RASTER: ສ້າງ QR ບໍ່ໄດ້\n3 EMV COLUMN: ສ້າງ QR ບໍ່ໄດ້\n4 EMV BIG: ສ້າງ QR ບໍ່ໄດ້\n"));
    ASSERT_TRUE(testsupport::spinUntil([this] { return printer.closed == 1; }));
    // One square picture in the stream shows that the failed blocks sent no raster, while the
    // short block still printed.
    EXPECT_EQ(commands(printer.stream()).filter(QStringLiteral("raster")), QStringList{QStringLiteral("raster 368x368")});
}

} // namespace
