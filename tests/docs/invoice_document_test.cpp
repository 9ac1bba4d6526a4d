/*
 * Checks how a document and the shop's settings turn into a painted page, mostly by reading the
 * display list instead of comparing images. Each page test sets up a document, builds its page and
 * looks up texts, rectangles or images by content, colour and position. Two tests also paint for
 * real: one reads the payment QR back from pixels, the other runs the table styles through an
 * image and a PDF. Several tests change one document or settings object step by step, so later
 * checks depend on what the earlier steps left set.
 */
#include "docs/doc_page_kit.h"
#include "docs/invoice_document.h"

#include "core/money/lao_qr.h"
#include "core/tables/table_qr_read.h"
#include "docs/doc_page_fixture.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>

using core::DocType;
using namespace doctest;

namespace {

// A payload the QR builder accepts, unlike the plain word tried in the payment test, so the scan
// block can appear.
const QString kPageTestEmv =
        QStringLiteral("00020101021138220004BCEL0110123456789053034185802LA5904SHOP6304F698");

docs::DocPage buildPage(const core::InvoiceDoc &d, const core::CompanySettings &c = {})
{
    return docs::InvoiceDocument(d, c).build();
}

} // namespace

TEST(DocPage, PaperHeightsAndColours)
{
    // Pages are 794 units wide whatever the paper, so the height follows the sheet's ratio: 794 x
    // 297 / 210 = 1122.94 for A4, 794 x 210 / 148 = 1126.62 for A5 and 794 x 11 / 8.5 = 1027.53
    // for Letter. An unknown name counts as A4.
    EXPECT_NEAR(docs::pageHeight(QStringLiteral("a4")), 1122.94, 0.01);
    EXPECT_NEAR(docs::pageHeight(QStringLiteral("x")), 1122.94, 0.01);
    EXPECT_NEAR(docs::pageHeight(QStringLiteral("a5")), 1126.62, 0.01);
    EXPECT_NEAR(docs::pageHeight(QStringLiteral("letter")), 1027.53, 0.01);
    EXPECT_EQ(docs::officialAccent(QStringLiteral("navy")), 0xFF1E3A5Fu);
    EXPECT_EQ(docs::officialAccent(QString()), 0xFF1A1A1Au);

    core::InvoiceDoc a5 = makeDoc(DocType::invoice, QStringLiteral("ocean"));
    a5.paper = QStringLiteral("a5");
    const docs::DocPage page = buildPage(a5);
    EXPECT_NEAR(page.picture.size().height(), 1126.62, 0.01);
    EXPECT_EQ(page.picture.size().width(), 794);
    // The content height is reported apart from the picture's height, which here is that of the
    // paper.
    EXPECT_GT(page.contentHeight, 300);
}

TEST(DocPage, UnpricedDocumentsUseTheirOwnLayoutInTheLookColour)
{
    struct Case
    {
        DocType type;
        const char *look;
        const char *title;
        QRgb color;
    };
    const Case cases[] = {
        {DocType::delivery, "minimal", "ໃບສົ່ງຂອງ", 0xFF34405B},
        {DocType::delivery, "letter", "ໃບສົ່ງຂອງ", 0xFF1B56EC},
        {DocType::warranty, "minimal", "ໃບຮັບປະກັນ", 0xFF34405B},
        {DocType::warranty, "letter", "ໃບຮັບປະກັນ", 0xFF1B56EC},
        {DocType::warranty, "official", "ໃບຮັບປະກັນ", 0xFFB01E28},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.look) + " " + c.title);
        core::CompanySettings co;
        // With payment details set, their absence from the page shows that the document type
        // leaves them out, not that there was nothing to draw.
        co.paymentEmv = kPageTestEmv;
        co.bankText = QStringLiteral("BCEL 123");
        const docs::DocPage page = buildPage(makeDoc(c.type, QString::fromLatin1(c.look)), co);
        const auto title = findText(page.picture, QString::fromUtf8(c.title));
        ASSERT_TRUE(title);
        EXPECT_EQ(title->color, c.color);
        const QStringList texts = pageTexts(page.picture);
        EXPECT_FALSE(texts.contains(QStringLiteral("ສະແກນຈ່າຍ"))); // no prices, no QR
        EXPECT_FALSE(texts.contains(QStringLiteral("BCEL 123")));
        // The first line from makeDoc costs 1,000, so a printed price would show up as this text.
        EXPECT_FALSE(texts.contains(QStringLiteral("1,000")));
    }
}

TEST(DocPage, AccentHeaderBandOnlyForOceanAndSlate)
{
    core::CompanySettings co;
    co.shopName = QStringLiteral("ຮ້ານ ດີ");
    co.tagline = QStringLiteral("tag");
    co.logoB64 = pngB64(40, 40);
    struct Case
    {
        const char *look;
        bool band;
        QRgb accent;
    };
    // The band depends on the exact case of the name: Ocean keeps the blue accent but gets the
    // header with a thin rule.
    const Case cases[] = {{"ocean", true, 0xFF1B56EC}, {"slate", true, 0xFF0F172A},
            {"Ocean", false, 0xFF1B56EC}, {"emerald", false, 0xFF059669}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.look);
        const docs::DocPage page = buildPage(makeDoc(DocType::invoice, QString::fromLatin1(c.look)), co);
        const auto name = findText(page.picture, co.shopName);
        const auto title = findText(page.picture, core::docTypeTitle(DocType::invoice));
        ASSERT_TRUE(name && title);
        const QList<core::DrawItem> rects = itemsOf(page.picture, core::DrawItem::Kind::Rect);
        // The band is recognised by its shape: accent colour, corner radius 12 and a width above
        // 700 of the page's 794 units.
        const bool hasBand = std::any_of(rects.begin(), rects.end(), [&](const core::DrawItem &r) {
            return r.color == c.accent && r.radius == 12 && r.rect.width() > 700;
        });
        const bool hasRule = std::any_of(rects.begin(), rects.end(), [&](const core::DrawItem &r) {
            return r.color == c.accent && qFuzzyCompare(r.rect.height(), 2.5);
        });
        EXPECT_EQ(hasBand, c.band);
        EXPECT_EQ(hasRule, !c.band);
        EXPECT_EQ(name->color, c.band ? 0xFFFFFFFFu : c.accent);
        EXPECT_EQ(title->color, c.band ? 0xFFFFFFFFu : c.accent);
        EXPECT_EQ(findText(page.picture, QStringLiteral("tag"))->color, c.band ? 0xFFE5EAF5u : 0xFF6B7280u);
        EXPECT_EQ(itemsOf(page.picture, core::DrawItem::Kind::Image).size(), 1); // the logo
    }
}

TEST(DocPage, AccentBlocksFollowTheDocument)
{
    // Default terms per type, the discount line, due date line.
    const std::pair<DocType, QStringList> terms[] = {
        {DocType::quotation, {QStringLiteral("•  ໃບນີ້ມີອາຍຸ 15 ວັນ ນັບແຕ່ວັນທີອອກ."), QStringLiteral("•  ລາຄາລວມພາສີແລ້ວ (ຖ້າມີ).")}},
        {DocType::invoice, {QStringLiteral("•  ກະລຸນາຊຳລະພາຍໃນວັນທີກຳນົດ.")}},
        {DocType::receipt, {QStringLiteral("•  ໄດ້ຮັບເງິນຕາມຈຳນວນຂ້າງເທິງຄົບຖ້ວນແລ້ວ. ຂອບໃຈທີ່ໃຊ້ບໍລິການ.")}},
    };
    for (const auto &[type, want] : terms) {
        const QStringList texts = pageTexts(buildPage(makeDoc(type, QStringLiteral("classic"))).picture);
        // Only bulleted texts are kept; comparing the whole list then fixes their order and rules
        // out extra terms.
        QStringList bullets;
        for (const QString &t : texts)
            if (t.startsWith(QStringLiteral("•  ")))
                bullets << t;
        EXPECT_EQ(bullets, want);
    }

    // A document without discount or due date must not show their labels; the same document then
    // gets both values and is built again.
    core::InvoiceDoc d = makeDoc(DocType::invoice, QStringLiteral("classic"));
    QStringList texts = pageTexts(buildPage(d).picture);
    EXPECT_FALSE(texts.contains(QStringLiteral("ສ່ວນຫຼຸດ / Discount")));
    EXPECT_FALSE(texts.contains(QStringLiteral("ກຳນົດຊຳລະ:")));
    // 1,000 + 2,000 in figures, and on the next line the same sum in words.
    EXPECT_TRUE(texts.contains(QStringLiteral("3,000 ກີບ")));
    EXPECT_TRUE(texts.contains(QStringLiteral("(ສາມພັນກີບ)")));
    d.discount = 500;
    d.dueDateMs = kPageTestNow;
    texts = pageTexts(buildPage(d).picture);
    EXPECT_TRUE(texts.contains(QStringLiteral("ສ່ວນຫຼຸດ / Discount")));
    EXPECT_TRUE(texts.contains(QStringLiteral("- 500 ກີບ")));
    EXPECT_TRUE(texts.contains(QStringLiteral("ກຳນົດຊຳລະ:")));

    // Typed terms: blank lines skipped, the heading once.
    core::CompanySettings co;
    // Splits into an empty line, a line of blanks and A, so a single bullet is left.
    co.termsText = QStringLiteral("\n  \nA");
    texts = pageTexts(buildPage(d, co).picture);
    EXPECT_EQ(texts.count(QStringLiteral("ໝາຍເຫດ / ເງື່ອນໄຂ")), 1);
    EXPECT_EQ(texts.filter(QStringLiteral("•  ")), QStringList{QStringLiteral("•  A")});
}

TEST(DocPage, PaymentBlocksAndQr)
{
    core::CompanySettings co;
    co.bankText = QStringLiteral("BCEL 123");
    // Not a usable payment payload: the scan block is dropped while the bank text still appears.
    co.paymentEmv = QStringLiteral("hello");
    core::InvoiceDoc d = makeDoc(DocType::invoice, QStringLiteral("ocean"));
    QStringList texts = pageTexts(buildPage(d, co).picture);
    EXPECT_FALSE(texts.contains(QStringLiteral("ສະແກນຈ່າຍ"))); // refused payload, no shop QR
    EXPECT_TRUE(texts.contains(QStringLiteral("ຊຳລະຜ່ານ")));

    co.paymentEmv = kPageTestEmv;
    const docs::DocPage page = buildPage(d, co);
    EXPECT_TRUE(pageTexts(page.picture).contains(QStringLiteral("ສະແກນຈ່າຍ")));
    // Only the size of this copy is used, for the image dimensions. The page itself is painted
    // through a painter scaled by the same factor 3, which makes the QR modules larger for the
    // reader.
    core::Picture big = page.picture;
    big.setSize(page.picture.size() * 3);
    QImage image(big.size().toSize(), QImage::Format_RGB32);
    // A new QImage has undefined pixels, so the background must be filled before the page is
    // painted.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(3, 3);
    page.picture.paint(painter);
    // Painting has to end before the image is read.
    painter.end();
    // The code carries the amount: its content equals the payload rebuilt with the document's
    // total of 3,000, and exactly one code may be found on the page.
    EXPECT_EQ(tabletest::readQrCodes(image), QStringList{*core::buildLaoQr(d.total(), kPageTestEmv)});

    // One switch hides both the QR and the bank text, while the terms block stays.
    d.showBankQr = false;
    texts = pageTexts(buildPage(d, co).picture);
    EXPECT_FALSE(texts.contains(QStringLiteral("ສະແກນຈ່າຍ")));
    EXPECT_FALSE(texts.contains(QStringLiteral("ຊຳລະຜ່ານ")));
    EXPECT_TRUE(texts.contains(QStringLiteral("ໝາຍເຫດ / ເງື່ອນໄຂ")));
}

TEST(DocPage, StripesFollowPositionsInTheWholeDocument)
{
    core::InvoiceDoc d = makeDoc(DocType::invoice, QStringLiteral("classic"), 20);
    d.tableStyle = QStringLiteral("striped");
    // The view starts at index 15, so L16 is the first row of the page but sits at an odd index in
    // the whole document. Alternating from the page's own first row would swap the two fill
    // results below. The end of the range, 30, lies past the 20 lines.
    const docs::DocPage page = buildPage(d.pageView(15, 30, true));
    const auto l16 = findText(page.picture, QStringLiteral("L16"));
    const auto l17 = findText(page.picture, QStringLiteral("L17"));
    ASSERT_TRUE(l16 && l17);
    EXPECT_FALSE(findText(page.picture, QStringLiteral("L15")));
    EXPECT_EQ(fillsAt(page.picture, 0xFFF3F5F9, l16->rect.center()), 0);
    EXPECT_EQ(fillsAt(page.picture, 0xFFF3F5F9, l17->rect.center()), 1);
}

TEST(DocPage, FloatingStampAndSignature)
{
    core::CompanySettings co;
    co.stampB64 = pngB64(100, 100, Qt::red);
    core::InvoiceDoc d = makeDoc(DocType::receipt, QStringLiteral("ocean"));
    QList<core::DrawItem> images = itemsOf(buildPage(d, co).picture, core::DrawItem::Kind::Image);
    ASSERT_EQ(images.size(), 1);
    EXPECT_DOUBLE_EQ(images[0].rotation, -0.14);
    EXPECT_DOUBLE_EQ(images[0].opacity, 0.9);
    // The stamp is placed by fractions of the page: left 0.23 x 794 = 182.62 and top 0.81 x
    // 1122.94 = 909.58.
    EXPECT_NEAR(images[0].rect.left(), 0.23 * 794, 1e-6);
    EXPECT_NEAR(images[0].rect.top(), 0.81 * docs::pageHeight(QStringLiteral("a4")), 1e-6);

    co.signatureB64 = pngB64(240, 100);
    images = itemsOf(buildPage(d, co).picture, core::DrawItem::Kind::Image);
    ASSERT_EQ(images.size(), 2);
    EXPECT_EQ(images[1].rotation, 0); // the signature lies above the stamp
    // The width is 0.18 x 794 = 142.92, and the 240 x 100 image keeps its ratio, so the height is
    // about 59.55.
    EXPECT_NEAR(images[1].rect.height(), 0.18 * 794 * 100 / 240, 1e-6);

    // The signature switch takes the stamp with it, so no image is left.
    d.showSignature = false;
    EXPECT_TRUE(itemsOf(buildPage(d, co).picture, core::DrawItem::Kind::Image).isEmpty());
    d.showSignature = true;
    EXPECT_EQ(itemsOf(buildPage(makeDoc(DocType::warranty, QStringLiteral("ocean")), co).picture,
                      core::DrawItem::Kind::Image).size(), 2);
}

TEST(DocPage, DeliveryAndWarrantyCells)
{
    core::InvoiceDoc dn = makeDoc(DocType::delivery, QStringLiteral("ocean"), 0);
    // Price 5 and quantity 0: the zero must not be printed as a cell text, while the unit set
    // below still is.
    core::LineItem box = core::LineItem::of(QStringLiteral("Box"), 5, 0);
    box.unit = QStringLiteral("ກ່ອງ");
    dn.items.append(box);
    core::CompanySettings co;
    QStringList texts = pageTexts(buildPage(dn, co).picture);
    EXPECT_TRUE(texts.contains(QStringLiteral("ກ່ອງ")));
    EXPECT_FALSE(texts.contains(QStringLiteral("0")));
    // A delivery note has no default terms, so bullets appear only once terms are typed.
    EXPECT_TRUE(texts.filter(QStringLiteral("•  ")).isEmpty());
    co.termsText = QStringLiteral("keep dry\n\n");
    EXPECT_EQ(pageTexts(buildPage(dn, co).picture).filter(QStringLiteral("•  ")), QStringList{QStringLiteral("•  keep dry")});

    core::InvoiceDoc wr = makeDoc(DocType::warranty, QStringLiteral("ocean"), 1);
    // Cleared so that the built-in warranty terms appear; typed text would replace them.
    co.termsText.clear();
    texts = pageTexts(buildPage(wr, co).picture);
    // The single line carries no more than a name, price and quantity, and prints exactly two
    // dashes.
    EXPECT_EQ(texts.count(QStringLiteral("-")), 2);
    EXPECT_TRUE(texts.contains(QStringLiteral("1.  ຮັບປະກັນສະເພາະຄວາມເສຍຫາຍຈາກໂຮງງານ.")));
    EXPECT_TRUE(texts.contains(QStringLiteral("3.  ຕ້ອງນຳໃບຮັບປະກັນນີ້ມາທຸກຄັ້ງທີ່ຮັບບໍລິການ.")));
    // The blank line is dropped before numbering, so B becomes 2 and not 3.
    co.termsText = QStringLiteral("A\n \nB");
    texts = pageTexts(buildPage(wr, co).picture);
    EXPECT_TRUE(texts.contains(QStringLiteral("1.  A")));
    EXPECT_TRUE(texts.contains(QStringLiteral("2.  B")));
    EXPECT_FALSE(texts.contains(QStringLiteral("3.  ")));
}

TEST(DocPage, EveryTableStylePaintsOnImageAndPdf)
{
    core::CompanySettings co;
    co.paymentEmv = kPageTestEmv;
    co.logoB64 = pngB64(30, 20);
    for (const char *style : {"filled", "grid", "striped", "minimal", "lines", "other"}) {
        SCOPED_TRACE(style);
        core::InvoiceDoc d = makeDoc(DocType::quotation, QStringLiteral("emerald"), 3);
        d.tableStyle = QString::fromLatin1(style);
        // The item image gets a data URL prefix, while the logo above is bare Base64.
        d.items[0].image = QStringLiteral("data:image/png;base64,") + pngB64(50, 80);
        const docs::DocPage page = buildPage(d, co);
        const QImage image = page.picture.toImage();
        EXPECT_EQ(image.width(), 794);
        QByteArray pdf;
        QBuffer buffer(&pdf);
        buffer.open(QIODevice::WriteOnly);
        {
            // Leaving this scope destroys the painter first and the writer second, so the PDF is
            // complete before its bytes are checked.
            QPdfWriter writer(&buffer);
            QPainter painter(&writer);
            ASSERT_TRUE(painter.isActive());
            // Maps the page's 794 units onto the writer's width in its own pixels; one factor for
            // both axes keeps the proportions.
            painter.scale(writer.width() / 794.0, writer.width() / 794.0);
            page.picture.paint(painter);
        }
        EXPECT_TRUE(pdf.startsWith("%PDF"));
    }
}
