/*
 * Pins down how document values are formatted, calculated, stored and paged, and how embedded
 * images are converted. Small helpers build invoices and real PNG bytes in memory, and the time is
 * passed in as a constant, so results do not depend on the clock. A stored map is read leniently,
 * with defaults in place of missing or unusable values, and writing it out again must give the
 * same map. Paging and duplication work on copies, which lets the tests compare them with the
 * source document.
 */
#include "base/random.h"
#include "core/documents/doc_format.h"
#include "core/documents/doc_image_util.h"
#include "core/documents/doc_models.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

using core::DocStatus;
using core::DocType;
using core::InvoiceDoc;
using core::LineItem;

namespace {

constexpr qint64 kDocTestNow = 1741132800000; // 2025-03-05 07:00 in Vientiane

// Takes lines as {price, qty} pairs, so the total is the sum of price times qty less the discount.
// For example {{1500, 2}} with a discount of 100 gives 2900.
InvoiceDoc docOf(std::initializer_list<std::pair<qint64, qint64>> lines, qint64 discount = 0)
{
    InvoiceDoc d(QStringLiteral("d1"), QStringLiteral("ocean"), QStringLiteral("phetsarath"), {}, kDocTestNow);
    for (const auto &[price, qty] : lines) {
        LineItem l;
        l.desc = QStringLiteral("x");
        l.price = price;
        l.qty = qty;
        d.items.append(l);
    }
    d.discount = discount;
    return d;
}

// Encodes a real image, because the code under test decodes the bytes and a fake header would not
// do.
QByteArray pngOf(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

TEST(DocFormat, LaoWordsGroupsAndDates)
{
    const QString kip = QStringLiteral("ກີບ");
    // The final one is a special case: 11, 21 and 101 end in ເອັດ, but 1000001 ends in ໜຶ່ງ.
    // Twenty has its own word, ຊາວ, and a million millions repeats ລ້ານ instead of using a larger
    // unit.
    const std::pair<qint64, const char *> words[] = {
        {11, "ສິບເອັດກີບ"},
        {21, "ຊາວເອັດກີບ"},
        {101, "ໜຶ່ງຮ້ອຍເອັດກີບ"},
        {1500, "ໜຶ່ງພັນຫ້າຮ້ອຍກີບ"},
        {25000, "ສອງໝື່ນຫ້າພັນກີບ"},
        {2500000, "ສອງລ້ານຫ້າແສນກີບ"},
        {1000001, "ໜຶ່ງລ້ານໜຶ່ງກີບ"},
        {-5, "ລົບຫ້າກີບ"},
        {1000000000000, "ໜຶ່ງລ້ານລ້ານກີບ"},
    };
    for (const auto &[n, want] : words)
        EXPECT_EQ(core::laoWords(n, kip), QString::fromUtf8(want)) << n;
    EXPECT_EQ(core::laoWords(0, core::curName(QStringLiteral("THB"))), QStringLiteral("ສູນບາດ"));
    // An unknown currency code falls back to the name of the kip.
    EXPECT_EQ(core::curName(QStringLiteral("EUR")), kip);
    EXPECT_EQ(core::groupThousands(-1500), QStringLiteral("-1,500"));
    EXPECT_EQ(core::groupThousands(0), QStringLiteral("0"));
    EXPECT_EQ(core::shortDate(QDate(2025, 3, 5)), QStringLiteral("05/03/2025"));
}

TEST(DocModel, Totals)
{
    // One row per rule: inputs are the document, its status and the amount paid; total and
    // outstanding are the expected results.
    struct Case
    {
        const char *name;
        InvoiceDoc doc;
        DocStatus status;
        qint64 paid;
        qint64 total;
        qint64 outstanding;
    };
    // The total may go below zero, but outstanding may not: paying 1200 of 1000 leaves 0, not
    // -200. A paid status settles the document even with paidAmount 0, while a sent one with 300
    // of 1000 paid still owes 700.
    const Case cases[] = {
        {"no lines, discount 500", docOf({}, 500), DocStatus::draft, 0, -500, 0},
        {"paid document", docOf({{1000, 1}}), DocStatus::paid, 0, 1000, 0},
        {"overpaid", docOf({{1000, 1}}), DocStatus::sent, 1200, 1000, 0},
        {"part paid", docOf({{500, 2}}), DocStatus::sent, 300, 1000, 700},
    };
    // Copied, because the table is const and the status and paid amount are filled in here.
    for (Case c : cases) {
        SCOPED_TRACE(c.name);
        c.doc.status = c.status;
        c.doc.paidAmount = c.paid;
        EXPECT_EQ(c.doc.total(), c.total);
        EXPECT_EQ(c.doc.outstanding(), c.outstanding);
    }

    InvoiceDoc inv = docOf({{1000, 1}});
    inv.type = DocType::invoice;
    EXPECT_FALSE(inv.isOverdue(kDocTestNow)); // no due date
    // One millisecond past due is enough for an unpaid invoice.
    inv.dueDateMs = kDocTestNow - 1;
    EXPECT_TRUE(inv.isOverdue(kDocTestNow));
    inv.status = DocStatus::paid;
    EXPECT_FALSE(inv.isOverdue(kDocTestNow));
    // Takes the paid status away again, so that only the quotation type can explain the result
    // below.
    inv.status = DocStatus::draft;
    inv.type = DocType::quotation;
    EXPECT_FALSE(inv.isOverdue(kDocTestNow));
}

TEST(DocModel, ReadsStoredMapsLeniently)
{
    // With no keys at all, fields fall back to defaults and the date to the time passed in. The
    // due date has no default and stays unset.
    const InvoiceDoc empty = InvoiceDoc::fromMap(QStringLiteral("e"), base::Json::object(), kDocTestNow);
    EXPECT_EQ(empty.type, DocType::quotation);
    EXPECT_EQ(empty.status, DocStatus::draft);
    EXPECT_EQ(empty.number, QString());
    EXPECT_EQ(empty.dateMs, kDocTestNow);
    EXPECT_FALSE(empty.dueDateMs);
    EXPECT_TRUE(empty.items.isEmpty());
    EXPECT_EQ(empty.templateKey, QStringLiteral("ocean"));
    EXPECT_EQ(empty.paper, QStringLiteral("a4"));
    EXPECT_EQ(empty.font, QStringLiteral("phetsarath"));
    EXPECT_EQ(empty.currency, QStringLiteral("LAK"));
    EXPECT_TRUE(empty.showTotals && empty.showBankQr && empty.showSignature && empty.showItemImages);
    EXPECT_DOUBLE_EQ(empty.sigX, 0.1);
    EXPECT_DOUBLE_EQ(empty.sigY, 0.83);
    EXPECT_DOUBLE_EQ(empty.sigScale, 0.18);
    EXPECT_DOUBLE_EQ(empty.stampX, 0.23);
    EXPECT_DOUBLE_EQ(empty.stampY, 0.81);
    EXPECT_DOUBLE_EQ(empty.stampScale, 0.13);

    // Mixes unusable values into one map. The unknown type and status become quotation and draft,
    // 12.7 is cut to 12, the price "x" reads as 0, a missing qty counts as 1, the item 7 is
    // dropped because it is not an object, and the tag 3 turns into text.
    const base::Json stored = base::parseJson(R"({"type":"bill","status":"void","discount":12.7,
        "dueDate":null,"items":[{"desc":"a","qty":2.0,"price":"x"},{"desc":"b"},7],"tags":["t",3]})");
    const InvoiceDoc d = InvoiceDoc::fromMap(QStringLiteral("x"), stored, kDocTestNow);
    EXPECT_EQ(d.type, DocType::quotation);
    EXPECT_EQ(d.status, DocStatus::draft);
    EXPECT_EQ(d.discount, 12);
    EXPECT_FALSE(d.dueDateMs);
    ASSERT_EQ(d.items.size(), 2);
    EXPECT_EQ(d.items[0].qty, 2);
    EXPECT_EQ(d.items[0].price, 0);
    EXPECT_EQ(d.items[1].qty, 1);
    EXPECT_EQ(d.tags, (QStringList{QStringLiteral("t"), QStringLiteral("3")}));
    // A known name does resolve, so quotation above is a fallback and not the answer to
    // everything.
    EXPECT_EQ(core::docTypeByName(QStringLiteral("po")), DocType::po);
}

TEST(DocModel, StoredMapRoundTrips)
{
    InvoiceDoc d = docOf({{1500, 2}}, 100);
    d.type = DocType::invoice;
    d.number = QStringLiteral("INV-0003");
    d.dueDateMs = kDocTestNow + 5;
    d.status = DocStatus::sent;
    d.paidAmount = 800;
    d.customerName = QStringLiteral("ນາງ ແກ້ວ");
    d.items[0].serial = QStringLiteral("IMEI1");
    d.showBankQr = false;
    d.sigX = 0.4;
    d.tags = {QStringLiteral("ບິນ 1")};
    d.sourceOrderId = QStringLiteral("INV-1");
    d.createdAtMs = kDocTestNow - 1000;

    // The time passed in becomes updatedAt. The id is not part of the map, which is why fromMap
    // takes it as a separate argument.
    const base::Json m = d.toMap(kDocTestNow + 99);
    EXPECT_FALSE(m.contains("id"));
    // Stored as a calculated value: 1500 times 2 less the discount of 100.
    EXPECT_EQ(m["total"], 2900);
    EXPECT_EQ(m["updatedAt"], kDocTestNow + 99);
    const InvoiceDoc back = InvoiceDoc::fromMap(d.id, m, kDocTestNow);
    // Comparing the maps covers the stored fields in one step; a field that is written but not
    // read back would show up here if it had been set to something other than its default.
    EXPECT_EQ(back.toMap(kDocTestNow + 99), m);
    EXPECT_EQ(back.updatedAtMs, kDocTestNow + 99);

    // Without a due date the key is still there, as null; empty line texts are left out.
    const base::Json plain = docOf({{1, 1}}).toMap(kDocTestNow);
    EXPECT_TRUE(plain["dueDate"].is_null());
    EXPECT_FALSE(plain.contains("sourceOrderId"));
    // docOf fills three fields of a line, and just three keys come out.
    EXPECT_EQ(plain["items"][0].size(), 3u);
}

TEST(DocModel, DuplicateAndPageWindow)
{
    // Twenty lines of 10 each, described by their index, so a page can be checked by the text of
    // its first line.
    InvoiceDoc d = docOf({});
    for (int i = 0; i < 20; ++i)
        d.items.append(LineItem::of(QString::number(i), 10, 1));
    d.number = QStringLiteral("QUO-0001");
    d.status = DocStatus::paid;
    d.sourceOrderId = QStringLiteral("o1");

    // A fixed seed makes the new id repeatable.
    base::SeededRandom random(4);
    // A copy starts life as a new draft: it keeps the lines but not the number, the paid status or
    // the link to the order, which belong to the source alone.
    const InvoiceDoc copy = d.duplicate(kDocTestNow, random);
    EXPECT_NE(copy.id, d.id);
    EXPECT_TRUE(copy.number.isEmpty());
    EXPECT_EQ(copy.status, DocStatus::draft);
    EXPECT_TRUE(copy.sourceOrderId.isEmpty());
    EXPECT_EQ(copy.items, d.items);

    const InvoiceDoc mid = d.pageView(15, 30, false);
    EXPECT_EQ(mid.winEnd(), 20);
    EXPECT_EQ(mid.pageItems().size(), 5);
    EXPECT_EQ(mid.pageItems().first().desc, QStringLiteral("15"));
    EXPECT_FALSE(mid.showTotals || mid.showBankQr || mid.showSignature);
    EXPECT_TRUE(mid.showItemImages);
    EXPECT_EQ(mid.total(), 200); // every line counts
    EXPECT_TRUE(mid.sourceOrderId.isEmpty());
    // Without an end the window runs to the last line: 20 - 3 = 17.
    EXPECT_EQ(d.pageView(3, std::nullopt, true).pageItems().size(), 17);
    EXPECT_TRUE(d.pageView(3, std::nullopt, true).showTotals);
}

TEST(DocImages, DecodeAndEncode)
{
    EXPECT_FALSE(core::decodeImageB64(QString()));
    EXPECT_FALSE(core::decodeImageB64(QStringLiteral("not base64 at all!")));
    const QByteArray png = pngOf(4, 4);
    // The data URL prefix is removed before decoding, and the bytes come back unchanged.
    EXPECT_EQ(core::decodeImageB64(QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64())), png);
    EXPECT_FALSE(core::encodeImageB64(QByteArray("nope"), 600));

    // Each row is width, height and the expected size for a limit of 600 on the longer side.
    // 1200x800 is halved, 300x900 shrinks by its height to 200x600, and 400x300 already fits and
    // is not enlarged.
    const std::tuple<int, int, int, int> sizes[] = {{1200, 800, 600, 400}, {300, 900, 200, 600}, {400, 300, 400, 300}};
    for (const auto &[w, h, ww, wh] : sizes) {
        const auto text = core::encodeImageB64(pngOf(w, h), 600);
        ASSERT_TRUE(text);
        QImage back;
        ASSERT_TRUE(back.loadFromData(QByteArray::fromBase64(text->toLatin1()), "PNG"));
        EXPECT_EQ(back.size(), QSize(ww, wh));
    }
}
