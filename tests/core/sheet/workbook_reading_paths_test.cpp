// The reader's faster paths against its plain ones: cells and shared strings read whole at
// once against the same read token by token, and a sheet read while a second thread still
// inflates it against the sheet inflated first. Each pair must read exactly alike and refuse
// alike.

#include "base/error.h"
#include "core/sheet/workbook_reader.h"
#include "core/sheet/xml_scan.h"
#include "core/sheet/zip_archive.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QStringDecoder>

#include <algorithm>
#include <limits>

#include "sheet_fixtures.h"

using sheet_test::RawBook;
using sheet_test::rawXlsx;
using sheet_test::stylesWith;

namespace {

// Everything a reading holds, one line a row, to compare two readings in full.
QString dump(const core::Workbook &book)
{
    QString out;
    out += QStringLiteral("date1904 %1\n").arg(book.date1904);
    for (const core::Sheet &s : book.sheets) {
        out += QStringLiteral("sheet %1 %2 width %3 last %4\n")
                       .arg(s.name, s.part)
                       .arg(s.width)
                       .arg(s.lastRowNo);
        for (const core::SheetRow &r : s.rows) {
            out += QString::number(r.rowNo) + u':';
            for (const core::SheetCell &c : r.cells) {
                const core::CellValue &v = c.value;
                out += QStringLiteral(" [%1 k%2 '%3' %4 %5 d%6 t%7 b%8 c%9 s%10/%11]")
                               .arg(c.column)
                               .arg(int(v.kind))
                               .arg(v.text)
                               .arg(v.integer)
                               .arg(v.number, 0, 'g', 17)
                               .arg(v.date.isValid() ? v.date.toJulianDay() : -1)
                               .arg(v.time.isValid() ? v.time.msecsSinceStartOfDay() : -1)
                               .arg(v.boolean)
                               .arg(v.cachedNumber)
                               .arg(v.styled)
                               .arg(v.styleIndex);
            }
            out += u'\n';
        }
    }
    return out;
}

core::SheetReading oneThread()
{
    core::SheetReading r;
    r.concurrentFromBytes = std::numeric_limits<qint64>::max();
    return r;
}

core::SheetReading concurrent(qsizetype pieceBytes, qint64 runwayBytes)
{
    core::SheetReading r;
    r.concurrentFromBytes = 0;
    r.pieceBytes = pieceBytes;
    r.runwayBytes = runwayBytes;
    r.maxWaitingBytes = 4 * pieceBytes; // the feed's thread waits for the reader now and then
    return r;
}

// The readings of `bytes` on one thread and with the sheets fed in pieces of many sizes.
void expectReadAlike(const QByteArray &bytes)
{
    const QString expected = dump(core::readWorkbook(bytes, {}, oneThread()));
    const struct
    {
        qsizetype piece;
        qint64 runway;
    } tunings[] = {{1, 1}, {7, 3}, {64, 1}, {64, 200}, {1000, 50}, {4096, 64 * 1024},
            {256 * 1024, 128 * 1024}};
    for (const auto &t : tunings) {
        SCOPED_TRACE(QStringLiteral("piece %1 runway %2").arg(t.piece).arg(t.runway).toStdString());
        EXPECT_EQ(dump(core::readWorkbook(bytes, {}, concurrent(t.piece, t.runway))), expected);
    }
}

void expectRefused(const QByteArray &bytes, const core::SheetReading &reading,
        const core::WorkbookLimits &limits = {})
{
    try {
        (void)core::readWorkbook(bytes, limits, reading);
        ADD_FAILURE() << "read succeeded";
    } catch (const base::DecodeError &e) {
        EXPECT_EQ(e.message(), core::workbookReadErrorText());
    }
}

// A workbook whose one sheet is `sheetBytes` of blanks after its opening tags (a few
// kilobytes deflated), behind `strings` shared strings.
QByteArray bombOf(int sheetBytes, int strings)
{
    core::ZipWriter bomb;
    bomb.add(QStringLiteral("xl/workbook.xml"),
            "<workbook xmlns:r=\"r\"><sheets><sheet name=\"S\" "
            "r:id=\"rId1\"/></sheets></workbook>");
    bomb.add(QStringLiteral("xl/_rels/workbook.xml.rels"),
            "<Relationships><Relationship Id=\"rId1\" Type=\"x/worksheet\" "
            "Target=\"worksheets/sheet1.xml\"/>"
            "</Relationships>");
    if (strings > 0) {
        QByteArray sst = "<sst>";
        for (int i = 0; i < strings; ++i)
            sst += "<si><t>s" + QByteArray::number(i) + "</t></si>";
        bomb.add(QStringLiteral("xl/sharedStrings.xml"), sst + "</sst>");
    }
    bomb.add(QStringLiteral("xl/worksheets/sheet1.xml"), "<worksheet><sheetData>" + QByteArray(sheetBytes, ' '));
    return bomb.finish();
}

// A sheet of every kind of cell, written as most writers write it (`plain`) or with the same
// content spelled so that no cell and no string fits the whole-at-once paths.
RawBook mixedBook(int rows, bool plain)
{
    RawBook b;
    const QByteArray close = plain ? ">" : " >";
    b.sharedStrings = "<sst>";
    for (int i = 0; i < 50; ++i) {
        const QByteArray t = "ສິນຄ້າ " + QByteArray::number(i) + (i % 7 == 0 ? "  " : "");
        b.sharedStrings += plain ? "<si><t>" + t + "</t></si>" : "<si> <t>" + t + "</t></si>";
    }
    b.sharedStrings += "<si><r><t>ລາ</t></r><r><t>ຄາ</t></r></si><si><t>a&amp;b</t></si></sst>";
    // cell formats: 0 General, 1 date (14), 2 date-time (22), 3 time (21)
    b.styles = stylesWith({0, 14, 22, 21});
    QByteArray d = "<sheetData>";
    for (int r = 1; r <= rows; ++r) {
        const QByteArray n = QByteArray::number(r);
        d += "<row r=\"" + n + "\" spans=\"1:12\">";
        const auto cell = [&](const char *col, const QByteArray &attrs, const QByteArray &inner) {
            d += "<c r=\"" + QByteArray(col) + n + "\"" + attrs
                    + (inner.isEmpty() ? QByteArray(plain ? "/>" : " />") : close + inner + "</c>");
        };
        cell("A", " t=\"s\"", "<v>" + QByteArray::number(r % 52) + "</v>");
        cell("B", "", "<v>" + QByteArray::number(1000 + r) + "</v>");
        cell("C", " s=\"0\"", "<v>" + QByteArray::number(r * 0.25) + "</v>");
        cell("D", " s=\"1\"", "<v>" + QByteArray::number(46000 + r) + "</v>");
        cell("E", " s=\"2\" t=\"n\"", "<v>" + QByteArray::number(46000.5 + r) + "</v>");
        cell("F", " t=\"b\"", r % 2 ? "<v>1</v>" : "<v>false</v>");
        cell("G", " t=\"s\"",
                "<v>" + QByteArray::number(r % 60) + "</v>"); // past the strings now and then
        cell("H", "", ""); // no value
        cell("I", " t=\"e\"", "<v>#N/A</v>");
        cell("J", " t=\"str\"", "<v> padded </v>");
        cell("K", "", "<v></v>");
        if (r % 5 == 0)
            d += "<c r=\"L" + n + "\" t=\"inlineStr\"><is><t>inline &lt;" + n + "&gt;</t></is></c>";
        if (r % 9 == 0)
            d += "<c r=\"M" + n + "\"><f>B" + n + "*2</f><v>" + QByteArray::number(2000 + 2 * r)
                    + "</v></c>";
        if (r % 11 == 0)
            d += "<!-- </row><row r=\"1\"><c r=\"A1\"><v>9</v></c> -->";
        if (r % 13 == 0)
            d += "<c r=\"N" + n + "\" s=\"3\"><v>0.75</v></c><c r=\"O" + n
                    + "\" t=\"d\"><v>2026-03-01</v></c>";
        d += "</row>\n";
    }
    // Rows out of order and one without its number, a long Lao text, a cell far right.
    d += "<row r=\"3\"><c r=\"P3\"><v>-7</v></c></row><row><c "
         "t=\"inlineStr\"><is><t><![CDATA[<raw> & text]]></t></is></c></row>"
         "<row r=\""
            + QByteArray::number(rows + 5) + "\"><c r=\"A" + QByteArray::number(rows + 5)
            + "\" t=\"inlineStr\"><is><t>" + QByteArray(3000, 'x').replace("x", "ລາຄາ")
            + "</t></is></c><c r=\"XFD" + QByteArray::number(rows + 5)
            + "\"><v>1E+21</v></c></row>";
    d += "</sheetData>";
    b.sheetData = d;
    return b;
}

// The archive with the sheet's checksum changed where the entry's header and the directory
// keep it: the entry opens, and only its end shows the fault.
QByteArray withBadSheetChecksum(QByteArray zip)
{
    const QByteArray name = "xl/worksheets/data.xml";
    const auto u16 = [&](qsizetype at) {
        return int(quint8(zip[at])) | int(quint8(zip[at + 1])) << 8;
    };
    int flipped = 0;
    for (qsizetype at = zip.indexOf("PK\x03\x04"); at >= 0; at = zip.indexOf("PK\x03\x04", at + 4))
        if (zip.mid(at + 30, u16(at + 26)) == name && ++flipped)
            zip[at + 14] = char(zip[at + 14] ^ 0x5a);
    for (qsizetype at = zip.indexOf("PK\x01\x02"); at >= 0; at = zip.indexOf("PK\x01\x02", at + 4))
        if (zip.mid(at + 46, u16(at + 28)) == name && ++flipped)
            zip[at + 16] = char(zip[at + 16] ^ 0x5a);
    EXPECT_EQ(flipped, 2);
    return zip;
}

} // namespace

TEST(WorkbookReadingPaths, WholeCellsAndStringsReadAsTheirTokens)
{
    for (int rows : {1, 40, 400}) {
        SCOPED_TRACE(rows);
        const core::Workbook plain =
                core::readWorkbook(rawXlsx(mixedBook(rows, true)), {}, oneThread());
        const core::Workbook spelled =
                core::readWorkbook(rawXlsx(mixedBook(rows, false)), {}, oneThread());
        EXPECT_EQ(dump(plain), dump(spelled));
        ASSERT_FALSE(plain.sheets[0].rows.empty());
    }
    const core::Workbook book = core::readWorkbook(rawXlsx(mixedBook(60, true)), {}, oneThread());
    const core::SheetRow *row = book.sheets[0].row(11);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->at(0)->text, QStringLiteral("ສິນຄ້າ 11"));
    ASSERT_NE(row->at(6), nullptr);
    EXPECT_EQ(row->at(6)->text, QStringLiteral("ສິນຄ້າ 11"));
    const core::Sheet &sheet = book.sheets[0];
    EXPECT_EQ(
            sheet.row(14)->at(6)->text, QStringLiteral("ສິນຄ້າ 14  ")); // padded strings stay padded
    ASSERT_NE(sheet.row(52), nullptr);
    EXPECT_EQ(sheet.row(52)->at(6), nullptr); // past the 52 strings
    EXPECT_EQ(sheet.row(51)->at(6)->text, QStringLiteral("a&b"));
    ASSERT_NE(sheet.row(65), nullptr);
    EXPECT_EQ(sheet.row(65)->at(16383)->kind, core::CellValue::Kind::Number);
    EXPECT_EQ(row->at(1)->integer, 1011);
    EXPECT_EQ(row->at(3)->kind, core::CellValue::Kind::Date);
    EXPECT_EQ(row->at(9)->text, QStringLiteral(" padded "));
}

TEST(WorkbookReadingPaths, WholeCellPathLeavesMalformedCellsToTheTokens)
{
    // Each looks like a plainly written cell or string up to where it breaks.
    const struct
    {
        const char *sheetData;
        const char *strings;
    } cases[] = {
            {"<c r=\"A1\" r=\"B1\"><v>1</v></c>", nullptr},
            {"<c r=\"A1><v>1</v></c>", nullptr},
            {"<c r=\"A1\"><v>1</v></d>", nullptr},
            {"<c r=\"A1\"><v>1&bogus;</v></c>", nullptr},
            {"<c r=\"A1\"><v>1\x01</v></c>", nullptr},
            {"<c r=\"A1\" s=\"1\" t=\"s\"><v>0</v></c", nullptr},
            {"<c r=\"A1\" t=\"s\"><v>0</v></c>", "<sst><si><t>a&bogus;</t></si></sst>"},
            {"<c r=\"A1\" t=\"s\"><v>0</v></c>", "<sst><si><t>a</t></sj></sst>"},
            {"<c r=\"A1\" t=\"s\"><v>0</v></c>", "<sst><si><t>a</t></si>"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sheetData);
        RawBook b;
        b.sheetData = QByteArray("<sheetData><row r=\"1\">") + c.sheetData + "</row></sheetData>";
        if (c.strings)
            b.sharedStrings = c.strings;
        expectRefused(rawXlsx(b), oneThread());
        expectRefused(rawXlsx(b), concurrent(5, 2));
    }
    // A cell text past the cap on the whole-cell path, and one just within it.
    RawBook longValue;
    longValue.sheetData = "<sheetData><row r=\"1\"><c r=\"A1\" t=\"str\"><v>"
            + QByteArray(32'768, 'a') + "</v></c></row></sheetData>";
    expectRefused(rawXlsx(longValue), oneThread());
    longValue.sheetData.replace(QByteArray(32'768, 'a'), QByteArray(32'767, 'a'));
    EXPECT_EQ(core::readWorkbook(rawXlsx(longValue), {}, oneThread())
                      .sheets[0]
                      .row(1)
                      ->at(0)
                      ->text.size(),
            32'767);
}

TEST(WorkbookReadingPaths, SheetsReadWhileTheyInflateReadAsInflatedFirst)
{
    expectReadAlike(rawXlsx(mixedBook(300, true)));
    expectReadAlike(rawXlsx(mixedBook(30, false)));

    // Two sheets, the second one a sheet part in UTF-16 that the reader takes whole.
    const QString text = QStringLiteral(
            "<worksheet><sheetData><row r=\"2\"><c r=\"B2\" t=\"inlineStr\"><is><t>ລາຄາ</t>"
            "</is></c><c r=\"C2\"><v>5</v></c></row></sheetData></worksheet>");
    QByteArray utf16("\xFF\xFE", 2);
    for (const QChar c : text) {
        utf16 += char(c.unicode() & 0xff);
        utf16 += char(c.unicode() >> 8);
    }
    core::ZipWriter zip;
    zip.add(QStringLiteral("xl/workbook.xml"),
            "<workbook xmlns:r=\"r\"><sheets><sheet name=\"A\" r:id=\"rId1\"/><sheet name=\"B\" "
            "r:id=\"rId2\"/>"
            "</sheets></workbook>");
    zip.add(QStringLiteral("xl/_rels/workbook.xml.rels"),
            "<Relationships><Relationship Id=\"rId1\" Type=\"x/worksheet\" "
            "Target=\"worksheets/a.xml\"/>"
            "<Relationship Id=\"rId2\" Type=\"x/worksheet\" "
            "Target=\"worksheets/b.xml\"/></Relationships>");
    zip.add(QStringLiteral("xl/worksheets/a.xml"),
            "<worksheet>" + mixedBook(20, true).sheetData.replace("t=\"s\"", "")
                    + "<mergeCells/></worksheet><!-- after -->");
    zip.add(QStringLiteral("xl/worksheets/b.xml"), utf16);
    const QByteArray two = zip.finish();
    expectReadAlike(two);
    const core::Workbook book = core::readWorkbook(two, {}, concurrent(3, 1));
    ASSERT_EQ(book.sheets.size(), 2u);
    EXPECT_EQ(book.sheets[1].row(2)->at(1)->text, QStringLiteral("ລາຄາ"));
}

TEST(WorkbookReadingPaths, RefusalsOnEitherThreadEndTheReading)
{
    const QByteArray good = rawXlsx(mixedBook(300, true));

    // The sheet's checksum, found wrong only after its rows were read.
    expectRefused(withBadSheetChecksum(good), oneThread());
    expectRefused(withBadSheetChecksum(good), concurrent(64, 16));

    // Shared strings refused on this thread while the sheet inflates on the other.
    RawBook laughs = mixedBook(300, true);
    laughs.sharedStrings = "<?xml version=\"1.0\"?><!DOCTYPE sst [<!ENTITY a "
                           "\"aaaa\">]><sst><si><t>&a;</t></si></sst>";
    expectRefused(rawXlsx(laughs), concurrent(64, 16));

    // A sheet that breaks near its end, read while it arrives.
    RawBook broken = mixedBook(300, true);
    broken.sheetData.replace(
            "</sheetData>", "<row r=\"9999\"><c r=\"A9999\"><v>1</v></x></row></sheetData>");
    expectRefused(rawXlsx(broken), concurrent(64, 16));
    expectRefused(rawXlsx(broken), concurrent(1, 1));

    // A sheet without rows whose root ends early, stray text after it in later pieces.
    core::ZipWriter stray;
    stray.add(QStringLiteral("xl/workbook.xml"),
            "<workbook xmlns:r=\"r\"><sheets><sheet name=\"S\" "
            "r:id=\"rId1\"/></sheets></workbook>");
    stray.add(QStringLiteral("xl/_rels/workbook.xml.rels"),
            "<Relationships><Relationship Id=\"rId1\" Type=\"x/worksheet\" "
            "Target=\"worksheets/sheet1.xml\"/>"
            "</Relationships>");
    stray.add(QStringLiteral("xl/worksheets/sheet1.xml"),
            "<worksheet><cols/></worksheet>" + QByteArray(4000, ' ') + "stray");
    const QByteArray strayBytes = stray.finish();
    expectRefused(strayBytes, oneThread());
    expectRefused(strayBytes, concurrent(16, 1));

    // What both threads inflate counts toward one total: each part alone is within it.
    core::WorkbookLimits small;
    const qint64 sheetBytes =
            core::ZipReader(good).read(QStringLiteral("xl/worksheets/data.xml")).size();
    small.zip.maxTotalBytes = sheetBytes + 1000;
    expectRefused(good, concurrent(64, 16), small);
    expectRefused(good, oneThread(), small);
    small.zip.maxTotalBytes = sheetBytes * 2;
    EXPECT_EQ(dump(core::readWorkbook(good, small, concurrent(64, 16))),
            dump(core::readWorkbook(good, {}, oneThread())));

    // A zip bomb as the sheet, behind shared strings this thread reads meanwhile.
    const QByteArray bombBytes = bombOf(64 << 20, 20'000);
    core::WorkbookLimits tight;
    tight.zip.maxEntryBytes = 16 << 20;
    expectRefused(bombBytes, core::SheetReading::forThisMachine(), tight);

    // What a refusal costs is bounded by the cap, not by what the bomb would inflate to: past
    // a 1 MB cap, the 64 MB bomb is refused at about the cost of a 2 MB one (inflating it all
    // would cost some thirty times as much). Timed against each other in this test, the
    // fastest of a few turns each, so a slow or busy machine changes both alike.
    const QByteArray smallBomb = bombOf(2 << 20, 0);
    const QByteArray bigBomb = bombOf(64 << 20, 0);
    core::WorkbookLimits capped;
    capped.zip.maxEntryBytes = 1 << 20;
    const auto refusalNs = [&](const QByteArray &bytes) {
        QElapsedTimer t;
        t.start();
        expectRefused(bytes, core::SheetReading::forThisMachine(), capped);
        return t.nsecsElapsed();
    };
    qint64 smallNs = std::numeric_limits<qint64>::max(), bigNs = smallNs;
    for (int turn = 0; turn < 3; ++turn) {
        smallNs = std::min(smallNs, refusalNs(smallBomb));
        bigNs = std::min(bigNs, refusalNs(bigBomb));
    }
    EXPECT_LT(bigNs, 8 * smallNs) << "2 MB bomb: " << smallNs / 1000 << " us, 64 MB bomb: " << bigNs / 1000
                                  << " us";
}

TEST(WorkbookReadingPaths, DamagedSheetsReadOrFailAlikeWhileTheyArrive)
{
    // Bytes changed, dropped or doubled anywhere in the sheet: read in pieces as it arrives,
    // each still reads as it does inflated first, or fails as it does.
    const RawBook book = mixedBook(12, true);
    const QByteArray sheet = book.sheetData;
    const auto reading = [](const QByteArray &bytes, const core::SheetReading &r) {
        try {
            return dump(core::readWorkbook(bytes, {}, r));
        } catch (const base::DecodeError &e) {
            return QStringLiteral("refused: ") + e.message();
        }
    };
    quint32 seed = 79;
    const auto next = [&seed] {
        return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xffffff;
    };
    const char damage[] = "<>/\"= \n&;x1";
    int refused = 0;
    for (int i = 0; i < 120; ++i) {
        RawBook b = book;
        const qsizetype at = qsizetype(next() % quint32(sheet.size()));
        switch (next() % 3) {
        case 0:
            b.sheetData[at] = damage[next() % (sizeof damage - 1)];
            break;
        case 1:
            b.sheetData.remove(at, 1 + next() % 8);
            break;
        default:
            b.sheetData.insert(at, sheet.mid(next() % quint32(sheet.size()), 1 + next() % 40));
        }
        const QByteArray bytes = rawXlsx(b);
        const QString expected = reading(bytes, oneThread());
        refused += expected.startsWith(u"refused");
        SCOPED_TRACE(i);
        EXPECT_EQ(reading(bytes, concurrent(16, 1)), expected);
        EXPECT_EQ(reading(bytes, concurrent(50, 20)), expected);
    }
    EXPECT_GT(refused, 15); // the damage reaches both kinds of outcome
    EXPECT_LT(refused, 105);
}

TEST(XmlScan, FirstBytesSettleTheEncodingOnlyWhenNoMoreCanChangeIt)
{
    const struct
    {
        QByteArray head;
        bool settled;
    } cases[] = {
            {"", false},
            {"<?x", false},
            {"\xEF\xBB", false},
            {"\xFF", false},
            {"\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-16\"?>", true}, // the mark decides
            {"\xFF\xFE<\0", false},
            {"<?xml version=\"1.0\"", false},
            {"<?xml version=\"1.0\"?><worksheet>", true},
            {"<?xml version=\"1.0\" encoding=\"utf-8\"?>", true},
            {"<?xml version=\"1.0\" encoding=\"windows-1252\"?>", false},
            {"<worksheet>", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.head.toStdString());
        EXPECT_EQ(core::XmlScan::settledBy(c.head), c.settled);
    }
}
