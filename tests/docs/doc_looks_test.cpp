/*
 * Checks what the invoice looks draw, in two ways. Most tests build a page as a recorded picture
 * and search its items for texts, colours, rectangles and images. The others make a real PDF and
 * read its words back, through Poppler or the pdftotext program, which also covers fonts and text
 * encoding. Pages before the last are made with pageView(), whose final flag decides whether parts
 * such as the totals and the payment code are drawn.
 */
#include "docs/doc_page_kit.h"
#include "docs/doc_pdf.h"
#include "docs/invoice_document.h"

#include "docs/doc_page_fixture.h"
#include "support/async_test.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <poppler-qt6.h>

using core::DocType;
using namespace doctest;

namespace {

// Gives the seller a payment code, without which the scan-to-pay part could not be tested.
const QString kLooksEmv =
        QStringLiteral("00020101021138220004BCEL0110123456789053034185802LA5904SHOP6304F698");

// Builds the page without writing a PDF, so a test can inspect the drawn items directly. The
// default seller is empty, which leaves out the parts that depend on seller details.
core::Picture looksPage(const core::InvoiceDoc &d, const core::CompanySettings &c = {})
{
    return docs::InvoiceDocument(d, c).build().picture;
}

// Has bank text, terms and a payment payload, but no logo, stamp or signature; tests that count
// images add those themselves.
core::CompanySettings looksSeller()
{
    core::CompanySettings c;
    c.shopName = QStringLiteral("ຮ້ານ ດີ");
    c.bankText = QStringLiteral("BCEL 123");
    c.termsText = QStringLiteral("Term one");
    c.paymentEmv = kLooksEmv;
    return c;
}

// Keeps the colour and sets the opacity as a byte, rounded to the nearest: 0.08 * 255 = 20.4 gives
// 20. The result is compared exactly with drawn fills, so the rounding has to match the page's.
QRgb looksTintOf(QRgb c, double a)
{
    return qRgba(qRed(c), qGreen(c), qBlue(c), int(std::lround(a * 255)));
}

// The page before the last of a 20-line document.
core::InvoiceDoc firstOfTwo(const QString &look)
{
    // Takes the first 15 of 20 lines with the last-page flag off.
    return makeDoc(DocType::invoice, look, 20).pageView(0, 15, false);
}

} // namespace

TEST(DocLooks, MinimalCommentsAndShading)
{
    core::CompanySettings c;
    c.bankText = QStringLiteral("BCEL 123");
    core::InvoiceDoc d = makeDoc(DocType::invoice, QStringLiteral("minimal"), 3);
    // With the bank and QR part switched off, the comments heading still appears for a seller with
    // bank text, but the bank text itself must not.
    d.showBankQr = false;
    QStringList texts = pageTexts(looksPage(d, c));
    EXPECT_TRUE(texts.contains(QStringLiteral("ໝາຍເຫດ / COMMENTS")));
    EXPECT_FALSE(texts.contains(QStringLiteral("BCEL 123")));
    EXPECT_FALSE(pageTexts(looksPage(d, {})).contains(QStringLiteral("ໝາຍເຫດ / COMMENTS")));

    const core::Picture p = looksPage(d, c);
    // The customer label sits on a block as wide as its text.
    const auto label = findText(p, QStringLiteral("ລູກຄ້າ / BILL TO"));
    ASSERT_TRUE(label);
    const QList<core::DrawItem> rects = itemsOf(p, core::DrawItem::Kind::Rect);
    // The width limit matters: a rectangle of the same colour across the page could also contain
    // the label's centre, so the block may be less than 17 wider than the text.
    EXPECT_TRUE(std::any_of(rects.begin(), rects.end(), [&](const core::DrawItem &r) {
        return r.color == 0xFF34405B && r.rect.contains(label->rect.center()) && r.rect.width() < label->rect.width() + 17;
    }));
    // Counts the fills of this shade under a line's text. The first line has none and the second
    // has one, so the shading alternates starting with the plain row.
    EXPECT_EQ(fillsAt(p, 0xFFF2F3F6, findText(p, QStringLiteral("L1"))->rect.center()), 0);
    EXPECT_EQ(fillsAt(p, 0xFFF2F3F6, findText(p, QStringLiteral("L2"))->rect.center()), 1);
    EXPECT_EQ(findText(p, core::docTypeTitle(DocType::invoice))->color, 0xFF34405Bu);
}

TEST(DocLooks, BusinessColumnsAndPagesBeforeTheLast)
{
    core::CompanySettings c = looksSeller();
    // The terms are split at line breaks, and A and B must each be a text of its own despite the
    // empty line between them.
    c.termsText = QStringLiteral("A\n\nB");
    QStringList texts = pageTexts(looksPage(makeDoc(DocType::invoice, QStringLiteral("business")), c));
    EXPECT_TRUE(texts.contains(QStringLiteral("A")));
    EXPECT_TRUE(texts.contains(QStringLiteral("B")));
    EXPECT_TRUE(texts.contains(QStringLiteral("ສະແກນຈ່າຍ")));
    EXPECT_TRUE(texts.contains(QStringLiteral("ລວມທັງໝົດ")));

    // A page before the last drops the payment code, the bank details and the subtotal, but keeps
    // the terms, the signature label and the footer.
    texts = pageTexts(looksPage(firstOfTwo(QStringLiteral("business")), c));
    for (const char *gone : {"ສະແກນຈ່າຍ", "ຂໍ້ມູນບັນຊີ", "ມູນຄ່າລວມ"})
        EXPECT_FALSE(texts.contains(QString::fromUtf8(gone))) << gone;
    for (const char *kept : {"ຂໍ້ມູນເພີ່ມ", "A", "ຜູ້ມີສິດເຊັນ / Authorized", "Powered by Drelk"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(kept))) << kept;
}

TEST(DocLooks, CorporateReferenceLines)
{
    core::InvoiceDoc d = makeDoc(DocType::invoice, QStringLiteral("corporate"));
    // The line for the due date must be missing altogether, not drawn with an empty date. filter()
    // looks for the label inside longer texts, so any date after it would be found.
    EXPECT_TRUE(pageTexts(looksPage(d)).filter(QStringLiteral("Due : ")).isEmpty());
    // The due date is set to the fixture's own moment, so it prints the same day as the document
    // date.
    d.dueDateMs = kPageTestNow;
    const QStringList texts = pageTexts(looksPage(d));
    EXPECT_TRUE(texts.contains(QStringLiteral("Invoice No : INV-0007")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Date : 05/03/2025")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Due : 05/03/2025")));
}

TEST(DocLooks, ModernShadingAndPagesBeforeTheLast)
{
    // Modern shades its rows with a see-through tint of its main colour, so the expected colour
    // includes the opacity.
    const QRgb shade = looksTintOf(0xFF2D6CDF, 0.08);
    core::InvoiceDoc d = makeDoc(DocType::invoice, QStringLiteral("modern"), 20);
    core::Picture p = looksPage(d.pageView(0, 15, false), looksSeller());
    EXPECT_EQ(fillsAt(p, shade, findText(p, QStringLiteral("L1"))->rect.center()), 0);
    EXPECT_EQ(fillsAt(p, shade, findText(p, QStringLiteral("L2"))->rect.center()), 1);
    QStringList texts = pageTexts(p);
    for (const char *gone : {"ສະແກນຈ່າຍ", "ຊຳລະຜ່ານ / PAYMENT", "ມູນຄ່າລວມ / Subtotal"})
        EXPECT_FALSE(texts.contains(QString::fromUtf8(gone))) << gone;
    for (const char *kept : {"ຂອບໃຈທີ່ໃຊ້ບໍລິການ!", "•  Term one", "ຜູ້ມີສິດ / Authorized"})
        EXPECT_TRUE(texts.contains(QString::fromUtf8(kept))) << kept;

    // L16 is the first row of this page and is still shaded: the pattern follows the line's number
    // in the document, not its row on the page. The range may end past the 20 lines there are.
    p = looksPage(d.pageView(15, 30, true), looksSeller());
    EXPECT_EQ(fillsAt(p, shade, findText(p, QStringLiteral("L16"))->rect.center()), 1);
    // The payment code missing from the first page appears here, on the last.
    EXPECT_TRUE(pageTexts(p).contains(QStringLiteral("ສະແກນຈ່າຍ")));
}

TEST(DocLooks, BoldPartiesAndNoSignatureLine)
{
    core::CompanySettings c = looksSeller();
    // The line break at the end must not add anything: the bank text is drawn as a single X.
    c.bankText = QStringLiteral("X\n");
    c.signatureB64 = pngB64(240, 100);
    c.stampB64 = pngB64(100, 100, Qt::red);
    c.logoB64 = pngB64(60, 40);
    const core::Picture last = looksPage(makeDoc(DocType::invoice, QStringLiteral("bold")), c);
    // The document number has to stay on one line even with a logo beside it.
    EXPECT_EQ(findText(last, QStringLiteral("INV-0007"))->text.lineCount(), 1); // the logo leaves room
    QStringList texts = pageTexts(last);
    EXPECT_TRUE(texts.contains(QStringLiteral("ຊຳລະ / PAYMENT")));
    EXPECT_EQ(texts.count(QStringLiteral("X")), 1);
    EXPECT_EQ(findText(last, core::docTypeTitle(DocType::invoice))->text.style().pixelSize, 40);
    const QList<core::DrawItem> rects = itemsOf(last, core::DrawItem::Kind::Rect);
    // Looks for a rectangle 180 wide and 1 high, the shape of a signature line, which this look
    // does not draw even with a signature and a stamp.
    EXPECT_FALSE(std::any_of(rects.begin(), rects.end(), [](const core::DrawItem &r) {
        return qFuzzyCompare(r.rect.width(), 180) && qFuzzyCompare(r.rect.height(), 1);
    }));
    EXPECT_EQ(itemsOf(last, core::DrawItem::Kind::Image).size(), 3); // logo; stamp and signature float

    // The same seller on a page before the last: both parties, the terms heading and the thanks
    // remain, while the payment and subtotal parts are gone.
    texts = pageTexts(looksPage(firstOfTwo(QStringLiteral("bold")), c));
    EXPECT_TRUE(texts.contains(QStringLiteral("ຜູ້ຂາຍ / SELLER")));
    EXPECT_TRUE(texts.contains(QStringLiteral("ລູກຄ້າ / BILL TO")));
    EXPECT_FALSE(texts.contains(QStringLiteral("ຊຳລະ / PAYMENT")));
    EXPECT_FALSE(texts.contains(QStringLiteral("ສະແກນຈ່າຍ")));
    EXPECT_FALSE(texts.contains(QStringLiteral("ມູນຄ່າລວມ / Subtotal")));
    EXPECT_TRUE(texts.contains(QStringLiteral("ໝາຍເຫດ / ເງື່ອນໄຂ")));
    EXPECT_TRUE(texts.contains(QStringLiteral("ຂອບໃຈທີ່ໃຊ້ບໍລິການ · THANK YOU")));
}

TEST(DocLooks, EachLookReadsBackFromItsPdf)
{
    // Pairs each look with a phrase from its own page, so a PDF drawn in some other look would be
    // noticed.
    const std::pair<const char *, const char *> looks[] = {
        {"minimal", "ຂອບໃຈທີ່ໃຊ້ບໍລິການ · Thank You For Your Business!"},
        {"business", "Powered by Drelk"},
        {"corporate", "Invoice No : INV-0007"},
        {"modern", "ຂອບໃຈທີ່ໃຊ້ບໍລິການ!"},
        {"bold", "ຂອບໃຈທີ່ໃຊ້ບໍລິການ · THANK YOU"},
    };
    for (const auto &[look, key] : looks) {
        SCOPED_TRACE(look);
        // Goes through the whole PDF writer, unlike the picture tests, so the words must survive
        // font embedding and text extraction.
        const QByteArray bytes = testsupport::run(
                docs::buildInvoicePdf(makeDoc(DocType::invoice, QString::fromLatin1(look)), looksSeller()));
        auto pdf = Poppler::Document::loadFromData(bytes);
        ASSERT_TRUE(pdf);
        // The exact words, marks and all: only runs of white space count as one.
        const QString text = pdf->page(0)->text(QRectF()).simplified();
        EXPECT_TRUE(text.contains(QString::fromUtf8(key))) << text.toStdString();
        EXPECT_TRUE(text.contains(core::docTypeTitle(DocType::invoice))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("3,000")));
    }
}

TEST(DocLooks, OfficialAndLetterHeads)
{
    core::InvoiceDoc off = makeDoc(DocType::invoice, QStringLiteral("official"), 1);
    // Without a number the page shows a dotted space to be filled in by hand.
    off.number.clear();
    off.items[0].qty = 0;
    core::Picture p = looksPage(off);
    QStringList texts = pageTexts(p);
    EXPECT_TRUE(texts.contains(QStringLiteral("ເລກທີ / No: ...........")));
    EXPECT_TRUE(texts.contains(QStringLiteral("0"))); // the official table shows a quantity of 0
    EXPECT_EQ(findText(p, core::docTypeTitle(DocType::invoice))->color, 0xFF1A1A1Au); // empty accent: black
    // The title follows the accent, so the same document changes from black to navy.
    off.accent = QStringLiteral("navy");
    EXPECT_EQ(findText(looksPage(off), core::docTypeTitle(DocType::invoice))->color, 0xFF1E3A5Fu);

    core::CompanySettings c;
    c.logoB64 = pngB64(40, 40);
    core::InvoiceDoc letter = makeDoc(DocType::quotation, QStringLiteral("letter"), 1);
    letter.number.clear();
    // Price and quantity of 0 make the total 0. The letter then leaves out its total line and
    // draws no "0" at all, where the official table does show a zero quantity.
    letter.items[0].price = 0;
    letter.items[0].qty = 0;
    letter.letterStyle = QStringLiteral("band");
    p = looksPage(letter, c);
    texts = pageTexts(p);
    EXPECT_TRUE(texts.contains(QStringLiteral("ເລກທີ: ........./ບຫ")));
    EXPECT_TRUE(texts.contains(QStringLiteral("ນະຄອນຫຼວງວຽງຈັນ, ວັນທີ 05/03/2025")));
    EXPECT_TRUE(texts.filter(QStringLiteral("ລວມມູນຄ່າ:")).isEmpty()); // total 0
    EXPECT_FALSE(texts.contains(QStringLiteral("0")));
    EXPECT_EQ(itemsOf(p, core::DrawItem::Kind::Image).size(), 1); // the emblem, no logo
    // The picture count tells the styles apart: 1 emblem + 9 stars + 1 logo = 11 here, against the
    // lone emblem of "band" with the same seller.
    letter.letterStyle = QStringLiteral("head");
    EXPECT_EQ(itemsOf(looksPage(letter, c), core::DrawItem::Kind::Image).size(), 11); // emblem, 9 stars, logo
    // 5 * 2 = 10, so the total line comes back once there is something to add up.
    letter.items[0].price = 5;
    letter.items[0].qty = 2;
    EXPECT_TRUE(pageTexts(looksPage(letter, c)).contains(QStringLiteral("ລວມມູນຄ່າ: 10 ກີບ")));

    letter.letterStyle = QStringLiteral("framed");
    letter.accent = QStringLiteral("red");
    // No seller is passed, so there is no logo to count: 1 emblem + 9 stars = 10.
    p = looksPage(letter);
    EXPECT_EQ(itemsOf(p, core::DrawItem::Kind::Image).size(), 10); // emblem and the nine stars
    const QList<core::DrawItem> rects = itemsOf(p, core::DrawItem::Kind::Rect);
    // The frame is drawn as four thin rectangles. A side is recognised by the accent's red and by
    // being 1.6 thick in one direction, whether it runs across or down.
    const auto frameSides = std::count_if(rects.begin(), rects.end(), [](const core::DrawItem &r) {
        return r.color == 0xFFB01E28 && (qFuzzyCompare(r.rect.width(), 1.6) || qFuzzyCompare(r.rect.height(), 1.6));
    });
    EXPECT_EQ(frameSides, 4);
    const auto state = findText(p, QStringLiteral("ສາທາລະນະລັດ ປະຊາທິປະໄຕ ປະຊາຊົນລາວ"));
    ASSERT_TRUE(state);
    EXPECT_GT(state->rect.top(), 20 + 26); // inside the frame
}

// The two looks are checked by different words: the letter by its subject line, the official one
// by an amount from its table.
TEST(DocLooks, OfficialAndLetterReadBackFromTheirPdf)
{
    for (const char *look : {"official", "letter"}) {
        SCOPED_TRACE(look);
        core::InvoiceDoc d = makeDoc(DocType::quotation, QString::fromLatin1(look));
        d.subject = QStringLiteral("Desk chairs");
        const QByteArray bytes = testsupport::run(docs::buildInvoicePdf(d, looksSeller()));
        auto pdf = Poppler::Document::loadFromData(bytes);
        ASSERT_TRUE(pdf);
        const QString text = pdf->page(0)->text(QRectF()).simplified();
        EXPECT_TRUE(text.contains(QStringLiteral("ສາທາລະນະລັດ ປະຊາທິປະໄຕ ປະຊາຊົນລາວ"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("INV-0007")));
        EXPECT_TRUE(text.contains(std::string(look) == "letter" ? QStringLiteral("Desk chairs") : QStringLiteral("3,000"))) << text.toStdString();
    }
}

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// What pdftotext reads from `pdf`, white space runs as one blank.
QString looksPdfToText(const QByteArray &pdf)
{
    // The directory and the file in it are removed when this goes out of scope, so the program's
    // output must be read before the function returns.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("q.pdf"));
    QFile out(file);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(pdf);
    // Closing writes out what is still buffered; without it the other program could read an
    // incomplete file.
    out.close();
    QProcess p;
    // The dash makes pdftotext write to standard output instead of a file. The program must be
    // found on the search path, otherwise the check below fails and the text comes back empty.
    p.start(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
    EXPECT_TRUE(p.waitForFinished(20000));
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

} // namespace

// Searching and copying a PDF gives the words it shows: marks in their place, nothing split,
// whichever font draws it (the bundled family, or the system's Lao font where there is one).
TEST(DocLooks, AQuotationsLaoWordsReadBackWhole)
{
    // Two fonts times three looks makes six PDFs, each named in the trace so that a failure shows
    // which pair broke.
    for (const char *font : {"noto", "phetsarath"}) {
        for (const char *look : {"ocean", "business", "official"}) {
            SCOPED_TRACE(std::string(font) + " " + look);
            // Starts with no lines, so the table holds just the two Lao items added below.
            core::InvoiceDoc d = makeDoc(DocType::quotation, QString::fromLatin1(look), 0);
            d.font = QString::fromLatin1(font);
            d.items.append(core::LineItem::of(QStringLiteral("ເຂົ້າຜັດໄກ່"), 35000, 2));
            d.items.append(core::LineItem::of(QStringLiteral("ນ້ຳໝາກພ້າວ ຄຳ"), 15000, 1));
            const QString text = looksPdfToText(testsupport::run(docs::buildInvoicePdf(d, looksSeller())));
            // The last entry is the first item's line total, 35000 * 2, with its thousands
            // separator.
            for (const char *word : {"ເຂົ້າຜັດໄກ່", "ນ້ຳໝາກພ້າວ ຄຳ", "ສະແກນຈ່າຍ", "ທ້າວ ສົມໃຈ", "INV-0007", "70,000"})
                EXPECT_TRUE(text.contains(QString::fromUtf8(word))) << word << " in " << text.toStdString();
            // A blank before this tone mark would mean it was cut off from the letter it belongs
            // to, which the word list alone would not catch elsewhere on the page.
            EXPECT_FALSE(text.contains(QStringLiteral(" \u0EC9"))) << "no lone tone mark";
        }
    }
}
