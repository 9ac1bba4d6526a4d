#include "core/sheet/sheet_import.h"
#include "core/sheet/workbook_reader.h"
#include "core/sheet/zip_archive.h"
#include "sheet_fixtures.h"

#include "base/error.h"

#include <gtest/gtest.h>

#include <minizip/zip.h>

#include <QFile>
#include <QTemporaryDir>

#include <functional>

using core::CellValue;
using sheet_test::RawBook;
using sheet_test::rawXlsx;
using sheet_test::stylesWith;

namespace {

// An archive streamed to a file by minizip itself, one entry filled by `fill` in pieces, so a
// huge entry never sits in memory.
QByteArray streamedArchive(const char *entry, const std::function<void(zipFile)> &fill)
{
    QTemporaryDir dir;
    const QByteArray path = dir.filePath(QStringLiteral("big.zip")).toLocal8Bit();
    zipFile z = zipOpen64(path.constData(), APPEND_STATUS_CREATE);
    auto add = [&](const char *name, const QByteArray &content) {
        zipOpenNewFileInZip64(z, name, nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 1, 1);
        zipWriteInFileInZip(z, content.constData(), unsigned(content.size()));
        zipCloseFileInZip(z);
    };
    add("xl/workbook.xml", "<workbook xmlns:r=\"r\"><sheets><sheet name=\"S\" r:id=\"rId1\"/></sheets></workbook>");
    add("xl/_rels/workbook.xml.rels",
        "<Relationships><Relationship Id=\"rId1\" Type=\"x/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
        "<Relationship Id=\"rId2\" Type=\"x/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>");
    zipOpenNewFileInZip64(z, entry, nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 1, 1);
    fill(z);
    zipCloseFileInZip(z);
    zipClose(z, nullptr);
    QFile f(QString::fromLocal8Bit(path));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void expectReadError(const QByteArray &bytes)
{
    try {
        (void)core::readWorkbook(bytes);
        FAIL() << "read succeeded";
    } catch (const base::DecodeError &e) {
        EXPECT_EQ(e.message(), core::workbookReadErrorText());
        EXPECT_FALSE(e.message().isEmpty());
    }
}

} // namespace

TEST(WorkbookReader, CellKindsAndTheirTexts)
{
    RawBook b;
    b.sharedStrings = "<sst><si><t> plain </t></si><si><r><t>ລາ</t></r><r><t>ຄາ</t></r>"
                      "<rPh><t>x</t></rPh></si></sst>";
    // cell formats: 0 General, 1 date (14), 2 date-time (22), 3 time (21), 4 custom date (164)
    b.styles = stylesWith({0, 14, 22, 21, 164}, "<numFmt numFmtId=\"164\" formatCode=\"yyyy\\-mm\\-dd\"/>");
    b.sheetData = "<sheetData><row r=\"1\">"
                  "<c r=\"A1\" t=\"s\"><v>0</v></c>"
                  "<c r=\"B1\" t=\"s\"><v>1</v></c>"
                  "<c r=\"C1\"><v>15000</v></c>"
                  "<c r=\"D1\"><v>15</v></c>"
                  "<c r=\"E1\"><v>2.5</v></c>"
                  "<c r=\"F1\"><v>1E+21</v></c>"
                  "<c r=\"G1\" t=\"b\"><v>1</v></c>"
                  "<c r=\"H1\" s=\"1\"><v>46387</v></c>"
                  "<c r=\"I1\" s=\"2\"><v>46387.5</v></c>"
                  "<c r=\"J1\" s=\"3\"><v>0.75</v></c>"
                  "<c r=\"K1\" t=\"str\"><f>A1&amp;B1</f><v>plainລາຄາ</v></c>"
                  "<c r=\"L1\"><f>C1*2</f><v>30000</v></c>"
                  "<c r=\"M1\" t=\"e\"><v>#DIV/0!</v></c>"
                  "<c r=\"N1\" t=\"inlineStr\"><is><t>inline</t></is></c>"
                  "<c r=\"O1\" s=\"4\"><v>46387</v></c>"
                  "<c r=\"P1\" t=\"s\"><v>99</v></c>"       // string index out of range
                  "<c r=\"Q1\"><v>abc</v></c>"               // text in a number cell
                  "<c r=\"R1\" t=\"b\"><v>maybe</v></c>"     // no boolean
                  "<c r=\"S1\"><v>0.0000001</v></c>"
                  "</row></sheetData>";
    const core::Workbook book = core::readWorkbook(rawXlsx(b));
    ASSERT_EQ(book.sheets.size(), 1u);
    const core::SheetRow *row = book.sheets[0].row(1);
    ASSERT_NE(row, nullptr);
    const struct
    {
        int column;
        CellValue::Kind kind;
        const char *text;
    } cases[] = {
        {0, CellValue::Kind::Text, "plain"},
        {1, CellValue::Kind::Text, "ລາຄາ"},
        {2, CellValue::Kind::Integer, "15000"},
        {3, CellValue::Kind::Integer, "15"},
        {4, CellValue::Kind::Number, "2.5"},
        {5, CellValue::Kind::Number, "1e+21"},
        {6, CellValue::Kind::Boolean, "true"},
        {7, CellValue::Kind::Date, "2026-12-31T00:00:00.000Z"},
        {8, CellValue::Kind::DateTime, "2026-12-31T12:00:00.000Z"},
        {9, CellValue::Kind::Time, "18:00:00"},
        {10, CellValue::Kind::Formula, "plainລາຄາ"},
        {11, CellValue::Kind::Formula, "30000"},
        {13, CellValue::Kind::Text, "inline"},
        {14, CellValue::Kind::Date, "2026-12-31T00:00:00.000Z"},
        {18, CellValue::Kind::Number, "1e-7"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.column);
        const CellValue *v = row->at(c.column);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->kind, c.kind);
        EXPECT_EQ(core::cellText(v), QString::fromUtf8(c.text));
    }
    for (int empty : {12, 15, 16, 17})
        EXPECT_EQ(row->at(empty), nullptr) << empty;
    EXPECT_EQ(core::cellText(nullptr), QString());
}

TEST(WorkbookReader, IsoDateCellsReadInUtc)
{
    const struct
    {
        const char *value;
        CellValue::Kind kind;
        const char *text;
    } cases[] = {
        {"2026-12-31", CellValue::Kind::Date, "2026-12-31T00:00:00.000Z"},
        // without an offset, local time (the tests run at UTC+7)
        {" 2026-03-01T10:15:30.250 ", CellValue::Kind::DateTime, "2026-03-01T03:15:30.250Z"},
        {"2026-03-01T05:00:00+07:00", CellValue::Kind::DateTime, "2026-02-28T22:00:00.000Z"},
        {"2026-03-01T23:59:59.999Z", CellValue::Kind::DateTime, "2026-03-01T23:59:59.999Z"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        RawBook b;
        b.sheetData = QByteArray("<sheetData><row r=\"1\"><c r=\"A1\" t=\"d\"><v>") + c.value
                + "</v></c><c r=\"B1\" t=\"d\"><v>2026-13-01</v></c></row></sheetData>";
        const core::Workbook book = core::readWorkbook(rawXlsx(b));
        const CellValue *v = book.sheets[0].row(1)->at(0);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->kind, c.kind);
        EXPECT_EQ(core::cellText(v), QString::fromUtf8(c.text));
        EXPECT_EQ(book.sheets[0].row(1)->at(1), nullptr); // no date reads as no value
    }
}

TEST(WorkbookReader, DateSystemOf1904AndSparseCells)
{
    RawBook b;
    b.workbookPr = "<workbookPr date1904=\"1\"/>";
    b.styles = stylesWith({0, 14});
    b.sheetData = "<sheetData><row r=\"3\"><c r=\"B3\" s=\"1\"><v>0</v></c></row>"
                  "<row r=\"1048576\"><c r=\"XFD1048576\"><v>7</v></c></row></sheetData>";
    const core::Workbook book = core::readWorkbook(rawXlsx(b));
    const core::Sheet &s = book.sheets[0];
    ASSERT_EQ(s.rows.size(), 2u);
    EXPECT_EQ(s.row(3)->at(1)->date, QDate(1904, 1, 1));
    EXPECT_EQ(s.width, 16384);
    EXPECT_EQ(s.lastRowNo, 1048576);
    ASSERT_EQ(s.rows[1].cells.size(), 1u);
    EXPECT_EQ(s.rows[1].cells[0].column, 16383);
    // No header in row 1: the sheet is passed over.
    EXPECT_FALSE(core::headerIndex(s));
}

TEST(WorkbookReader, RefusesHostileInput)
{
    // Bytes that are no archive.
    expectReadError(QByteArray("PK\x03\x04 not really", 16));
    expectReadError(QByteArray(4096, 'x'));
    expectReadError({});

    // Nested entities under a DOCTYPE.
    RawBook laughs;
    laughs.sharedStrings = "<?xml version=\"1.0\"?><!DOCTYPE sst [<!ENTITY a \"aaaaaaaaaa\">"
                           "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]>"
                           "<sst><si><t>&c;</t></si></sst>";
    expectReadError(rawXlsx(laughs));
    RawBook external;
    external.sheetData = "<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&xxe;</t></is></c></row></sheetData>";
    QByteArray bytes = rawXlsx(external);
    expectReadError(bytes);

    // A cell text past the format's limit.
    RawBook longText;
    longText.sheetData = "<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>" + QByteArray(40'000, 'a')
                         + "</t></is></c></row></sheetData>";
    expectReadError(rawXlsx(longText));

    // 1 GB of zeros in one entry.
    const QByteArray bomb = streamedArchive("xl/worksheets/sheet1.xml", [](zipFile z) {
        const QByteArray zeros(1 << 20, '\0');
        for (int i = 0; i < 1024; ++i)
            zipWriteInFileInZip(z, zeros.constData(), unsigned(zeros.size()));
    });
    EXPECT_LT(bomb.size(), 8 << 20);
    expectReadError(bomb);
    EXPECT_THROW(core::decodeExcel(bomb), base::DecodeError); // the repair's second read is bounded too

    // Ten million shared strings.
    const QByteArray strings = streamedArchive("xl/sharedStrings.xml", [](zipFile z) {
        QByteArray block = "<sst>";
        const QByteArray one = "<si><t>a</t></si>";
        QByteArray chunk;
        for (int i = 0; i < 100'000; ++i)
            chunk += one;
        zipWriteInFileInZip(z, block.constData(), unsigned(block.size()));
        for (int i = 0; i < 100; ++i)
            zipWriteInFileInZip(z, chunk.constData(), unsigned(chunk.size()));
        block = "</sst>";
        zipWriteInFileInZip(z, block.constData(), unsigned(block.size()));
    });
    expectReadError(strings);

    // Empty rows past the format's last row are refused, not piled up.
    const QByteArray rows = streamedArchive("xl/worksheets/sheet1.xml", [](zipFile z) {
        const QByteArray head = "<worksheet><sheetData>";
        zipWriteInFileInZip(z, head.constData(), unsigned(head.size()));
        QByteArray chunk;
        for (int i = 0; i < 1'100'000; ++i) {
            chunk += "<row spans=\"" + QByteArray::number(i) + "\"/>";
            if (chunk.size() > (1 << 20)) {
                zipWriteInFileInZip(z, chunk.constData(), unsigned(chunk.size()));
                chunk.clear();
            }
        }
        zipWriteInFileInZip(z, chunk.constData(), unsigned(chunk.size()));
    });
    expectReadError(rows);

    // Too many entries.
    core::ZipWriter many;
    for (int i = 0; i < 10'001; ++i)
        many.add(QStringLiteral("f%1").arg(i), "x");
    expectReadError(many.finish());
}

TEST(WorkbookReader, SanitizeRepairsBuiltInNumberFormats)
{
    RawBook b;
    b.styles = stylesWith({0, 14, 164},
                          "<numFmt numFmtId=\"14\" formatCode=\"dd/mm/yyyy\"/>"
                          "<numFmt numFmtId=\"164\" formatCode=\"0.000\"></numFmt>");
    b.sheetData = "<sheetData><row r=\"1\"><c r=\"A1\" s=\"1\"><v>46387</v></c></row></sheetData>";
    const QByteArray bytes = rawXlsx(b);
    expectReadError(bytes);

    const QByteArray repaired = core::sanitizeXlsx(bytes);
    core::ZipReader zip(repaired);
    std::vector<QString> names;
    for (const auto &e : zip.entries())
        names.push_back(e.name);
    core::ZipReader original(bytes);
    ASSERT_EQ(names.size(), original.entries().size());
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(names[i], original.entries()[i].name);
    const QString styles = QString::fromUtf8(zip.read(QStringLiteral("xl/styles.xml")));
    EXPECT_FALSE(styles.contains(u"numFmtId=\"14\""));
    EXPECT_TRUE(styles.contains(u"<numFmt numFmtId=\"164\" formatCode=\"0.000\"></numFmt>"));
    EXPECT_TRUE(styles.contains(u"<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\"/><xf numFmtId=\"0\""));

    const core::Workbook book = core::decodeExcel(bytes);
    const CellValue *v = book.sheets[0].row(1)->at(0);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->kind, CellValue::Kind::Integer); // General now, no longer a date
    EXPECT_EQ(v->integer, 46387);

    // A style sheet needing no repair stays as it was; bytes that are no archive still fail.
    RawBook clean;
    clean.styles = stylesWith({0});
    const QByteArray cleanBytes = rawXlsx(clean);
    EXPECT_EQ(core::ZipReader(core::sanitizeXlsx(cleanBytes)).read(QStringLiteral("xl/styles.xml")),
              core::ZipReader(cleanBytes).read(QStringLiteral("xl/styles.xml")));
    EXPECT_THROW(core::decodeExcel("no zip"), base::DecodeError);
}
