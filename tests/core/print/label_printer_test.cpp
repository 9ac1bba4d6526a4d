/*
 * Checks label printing from the stored paper settings up to the finished pages. Labels are
 * expanded by their copies, grouped into rows as wide as the roll, drawn as pictures in printer
 * dots and sent as one page per row to the chosen label printer, with the ordinary printer as a
 * fallback. A second path lays the same labels out as stickers on A4 sheets. Sizes are checked in
 * three units, millimetres, dots and points, and some documents are read back as PDF to confirm
 * what a printer would get.
 */
#include "core/print/pages/label_printer.h"

#include "base/prefs.h"
#include "core/common/image_png.h"
#include "core/money/shop_currency.h"
#include "core/print/fake_printing.h"
#include "core/print/pages/print_units.h"
#include "core/render/label_row.h"
#include "support/async_test.h"
#include "support/money_values.h"
#include "support/system_services.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QTemporaryDir>

#include <set>

#include <poppler-qt6.h>

using namespace core;
using testsupport::FakePrinting;
using testsupport::FakeUrls;
using testsupport::run;

namespace {

using testmoney::lak;

// Everything but the name has a default, so labels made with equal names and codes are equal in
// content; the test on shared renders relies on that.
LabelPrintData label(const QString &name, int copies = 1, const QString &code = "8851234567890")
{
    return LabelPrintData{.name = name, .sub = "1L", .code = code, .price = "12,000", .copies = copies};
}

// Reads page sizes, in points, back from the written PDF. A document that cannot be parsed gives
// an empty list, so callers also have to check how many sizes came back.
QList<QSizeF> pdfPageSizes(const QByteArray &pdf)
{
    QList<QSizeF> sizes;
    const std::unique_ptr<Poppler::Document> doc = Poppler::Document::loadFromData(pdf);
    if (!doc)
        return sizes;
    for (int i = 0; i < doc->numPages(); ++i)
        sizes << doc->page(i)->pageSizeF();
    return sizes;
}

QList<int> rowSizes(const QList<QList<LabelPrintData>> &rows)
{
    QList<int> sizes;
    for (const auto &r : rows)
        sizes << int(r.size());
    return sizes;
}

class LabelRoll : public testing::Test
{
protected:
    // Made anew for each print from the fixture's members, so changes to preferences or fakes
    // apply to the next call.
    PrintSystem sys() { return PrintSystem{prefs, printing, urls, clock, testsupport::programModules(), temp.path()}; }
    base::MemoryPrefs prefs;
    base::ManualClock clock;
    FakePrinting printing;
    FakeUrls urls;
    QTemporaryDir temp;
};

} // namespace

TEST(LabelPaper, StoredValuesDefaultsAndTexts)
{
    base::MemoryPrefs prefs;
    const LabelPaper d = LabelPaper::load(prefs);
    EXPECT_EQ(d.cols, 3);
    EXPECT_EQ(d.w, 32);
    EXPECT_EQ(d.h, 25);
    EXPECT_EQ(d.colGap, 2);
    EXPECT_EQ(d.side, 1);
    // Three labels of 32, two gaps of 2 between them and a side margin of 1 at both edges: 96 + 4
    // + 2 = 102 mm.
    EXPECT_EQ(d.rollWidth(), 102);
    EXPECT_EQ(d.mode, "tspl");
    EXPECT_EQ(d.sizeText(), "3 ດວງ · 32×25 mm (ມ້ວນ 102 mm)");
    // The stored column count is held between 1 and 4 on loading, so 7 becomes 4, and 0 and -2
    // become 1.
    for (const auto &[stored, loaded] : {std::pair{7, 4}, {0, 1}, {-2, 1}, {2, 2}}) {
        prefs.setInt("label_cols", stored);
        EXPECT_EQ(LabelPaper::load(prefs).cols, loaded) << stored;
    }
    // Fields not set here keep their defaults, which is why the size text below still shows a
    // height of 25.
    LabelPaper p;
    p.cols = 2;
    p.w = 40.5;
    p.offsetX = -1;
    p.printerName = "Xprinter";
    p.mode = "zpl";
    p.flip = true;
    p.save(prefs);
    const LabelPaper back = LabelPaper::load(prefs);
    EXPECT_EQ(back.cols, 2);
    EXPECT_EQ(back.w, 40.5);
    EXPECT_EQ(back.offsetX, -1);
    EXPECT_EQ(back.printerName, "Xprinter");
    EXPECT_EQ(back.mode, "zpl");
    EXPECT_TRUE(back.flip);
    // Two labels of 40.5, one gap of 2 and two margins of 1 give 81 + 2 + 2 = 85 mm.
    EXPECT_EQ(back.sizeText(), "2 ດວງ · 40.5×25 mm (ມ້ວນ 85 mm)");
    // At most one decimal is kept, rounded, and a zero decimal is dropped: 32.56 becomes 32.6 and
    // 32.0 becomes 32.
    for (const auto &[mm, text] : {std::pair{32.0, "32"}, {32.5, "32.5"}, {32.56, "32.6"}, {0.0, "0"}, {-1.5, "-1.5"}})
        EXPECT_EQ(LabelPaper::mm(mm), text) << mm;
}

// Copies of 0 and -3 count as one, so the list gives 1 + 2 + 1 + 1 + 2 = 7 labels in rows of 3, 3
// and 1. A label's copies stay together even where they run over into the next row.
TEST(LabelRows, CopiesExpandInOrderAndFillRows)
{
    const QList<LabelPrintData> seven{label("a"), label("b", 2), label("c", 0), label("d", -3), label("e", 2)};
    const auto rows = labelRows(seven, 3);
    EXPECT_EQ(rowSizes(rows), (QList<int>{3, 3, 1}));
    QStringList names;
    for (const auto &r : rows)
        for (const LabelPrintData &l : r)
            names << l.name;
    EXPECT_EQ(names, (QStringList{"a", "b", "b", "c", "d", "e", "e"}));
    EXPECT_EQ(rowSizes(labelRows({label("x", 5)}, 2)), (QList<int>{2, 2, 1}));
    // Zero columns act as one column, so two copies fill two rows.
    EXPECT_EQ(rowSizes(labelRows({label("x", 2)}, 0)), (QList<int>{1, 1}));
    EXPECT_TRUE(labelRows({}, 3).isEmpty());
}

TEST(LabelRowBitmap, CellsSitOnTheRollAndMoveWithTheOffset)
{
    LabelPaper paper;
    const QList<LabelPrintData> row{label("a"), label("b"), label("c")};
    const Picture p = labelRowPicture(row, paper, "", LabelStyle(), lak);
    // The picture is measured in dots at 8 per mm: a roll of 102 mm by a label height of 25 mm
    // gives 816 by 200.
    EXPECT_EQ(p.size(), QSizeF(816, 200));
    LabelPaper moved = paper;
    // An offset of -1 mm moves every item 8 dots to the left while the picture keeps its size.
    moved.offsetX = -1;
    const Picture q = labelRowPicture(row, moved, "", LabelStyle(), lak);
    EXPECT_EQ(q.size(), p.size());
    // Must hold before the loop, which uses one index for both lists.
    ASSERT_EQ(q.items().size(), p.items().size());
    for (qsizetype i = 0; i < p.items().size(); ++i)
        EXPECT_EQ(q.items()[i].rect, p.items()[i].rect.translated(-8, 0));
    // A short last row: one label in the first position, backing beside it.
    const Picture one = labelRowPicture({label("a")}, paper, "", LabelStyle(), lak);
    for (const DrawItem &i : one.items()) {
        // The first label starts after the side margin of 1 mm, 8 dots, and is 32 mm or 256 dots
        // wide. Anything drawn beyond that would land on the bare backing.
        EXPECT_GE(i.rect.left(), 8);
        EXPECT_LE(i.rect.right(), 8 + 256);
    }
    const LabelBitmap bitmap = renderLabelRow(row, paper, "", LabelStyle(), lak);
    EXPECT_EQ(bitmap.width, 816);
    EXPECT_EQ(bitmap.height, 200);
    EXPECT_EQ(decodeUiImage(bitmap.png).value_or(QImage()).size(), QSize(816, 200));
}

TEST(LabelCellBitmap, SizeBorderAndInset)
{
    const QImage plain = renderLabelCellImage(label("a"), LabelStyle(), "", lak);
    // The default cell is the A4 sticker, 70 by 37 mm at 12 dots per mm.
    EXPECT_EQ(plain.size(), QSize(840, 444));
    EXPECT_EQ(QColor(plain.pixel(0, 0)), QColor(Qt::white));
    const QImage framed =
            renderLabelCellImage(label("a"), LabelStyle(), "", lak, {.insetMm = 3, .border = true});
    // The border is a single dot wide and lies on the outermost pixels: grey at x = 0 and white
    // again at x = 1. The inset of 3 mm moves the content, not the border.
    EXPECT_EQ(QColor(framed.pixel(0, 200)), QColor(200, 200, 200));
    EXPECT_EQ(QColor(framed.pixel(420, 0)), QColor(200, 200, 200));
    EXPECT_EQ(QColor(framed.pixel(1, 200)), QColor(Qt::white));
    const QImage small = renderLabelCellImage(
            label("a"), LabelStyle(), "", lak, {.wMm = 32, .hMm = 25, .dpm = 8});
    EXPECT_EQ(small.size(), QSize(256, 200));
    EXPECT_EQ(decodeUiImage(renderLabelCellPng(label("a"), LabelStyle(), "", lak))
                      .value_or(QImage())
                      .size(),
            QSize(840, 444));
}

// Seven labels in the default three columns make three pages, the last with one label. Passing no
// paper makes the function load it from the preferences, which hold the printer's name.
TEST_F(LabelRoll, OnePagePerRowOnTheNamedPrinter)
{
    printing.installed = {{"Office", true}, {"Xprinter", false}};
    prefs.setString("label_printer_name", "Xprinter");
    const QList<LabelPrintData> seven{label("a", 3), label("b", 3), label("c")};
    EXPECT_EQ(run(printLabelsOnLabelPrinter(seven, std::nullopt, sys(), lak)),
            "🏷️ ສົ່ງພິມ 7 ປ້າຍ ໄປ Xprinter ແລ້ວ");
    ASSERT_EQ(printing.directs.size(), 1u);
    const FakePrinting::Direct &job = printing.directs[0];
    EXPECT_EQ(job.printer, "Xprinter");
    EXPECT_EQ(job.job, "Vexlo_Labels");
    EXPECT_EQ(job.fit, PageDocument::Fit::PrinterPaper);
    EXPECT_EQ(job.pages, 3u);
    for (const PageDocument::Page &page : job.doc.pages()) {
        // The page is the full roll width by one label height without margins, so each page
        // matches one step of the roll.
        EXPECT_NEAR(page.sizePt.width(), 102 * core::kPtPerMm, 1e-9);
        EXPECT_NEAR(page.sizePt.height(), 25 * core::kPtPerMm, 1e-9);
        EXPECT_EQ(page.marginsPt, QMarginsF());
    }
    for (const QSizeF &size : pdfPageSizes(job.doc.toPdf())) {
        // The same 102 by 25 mm in points, at 72 / 25.4 points per mm. The tolerance allows for
        // rounding when the PDF is written.
        EXPECT_NEAR(size.width(), 289.13, 0.6);
        EXPECT_NEAR(size.height(), 70.87, 0.6);
    }
    // The loop above would pass on an empty list, so the number of pages is checked separately.
    EXPECT_EQ(pdfPageSizes(job.doc.toPdf()).size(), 3);
    EXPECT_TRUE(printing.dialogs.empty());
}

// In each case the labels still go out through ordinary printing, and the returned message tells
// why the label printer was not used. Four copies in three columns need two pages.
TEST_F(LabelRoll, MessagesWhenThePrinterIsMissingOrNotChosen)
{
    printing.installed = {{"Office", true}};
    struct Case
    {
        const char *name;
        const char *printer;
        bool refuses;
        const char *message;
    };
    const Case cases[] = {
            {"not listed", "Xprinter", false, "ພິມໄປ Xprinter ບໍ່ໄດ້ — ກວດສາຍ/ໄດເວີ"},
            {"refuses", "Office", true, "ພິມໄປ Office ບໍ່ໄດ້ — ກວດສາຍ/ໄດເວີ"},
            {"none chosen", "", false, "ຍັງບໍ່ໄດ້ເລືອກເຄື່ອງພິມບາໂຄດ — ຕັ້ງໄດ້ທີ່ ⚙️ ຕັ້ງຄ່າເຄື່ອງພິມບາໂຄດ"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        printing.directs.clear();
        printing.dialogs.clear();
        // The refusal holds for every direct print, including the fallback on the same printer,
        // which is why only this case ends in a dialog.
        printing.directAnswer = !c.refuses;
        LabelPaper paper;
        paper.printerName = c.printer;
        EXPECT_EQ(run(printLabelsOnLabelPrinter({label("a", 4)}, paper, sys(), lak)),
                QString::fromUtf8(c.message));
        // The receipt-class printing took the same two pages.
        ASSERT_FALSE(printing.directs.empty());
        // The last job is the fallback. In the refusing case the attempt on the label printer has
        // been recorded before it.
        const FakePrinting::Direct &fallback = printing.directs.back();
        EXPECT_EQ(fallback.printer, "Office");
        EXPECT_EQ(fallback.job, "Document");
        EXPECT_EQ(fallback.pages, 2u);
        EXPECT_EQ(printing.dialogs.size(), c.refuses ? 1u : 0u);
    }
    printing.directs.clear();
    printing.dialogs.clear();
    // Without labels the check comes before any printer is looked at: only a message comes back,
    // even though this paper names no printer either.
    EXPECT_EQ(run(printLabelsOnLabelPrinter({}, LabelPaper(), sys(), lak)), "ບໍ່ມີປ້າຍໃຫ້ພິມ");
    EXPECT_TRUE(printing.directs.empty());
    EXPECT_TRUE(printing.dialogs.empty());
    EXPECT_TRUE(urls.opened.empty());
}

// A sheet holds 3 columns by 8 rows, so 25 labels fill one page of 24 and leave one sticker for a
// second page.
TEST(LabelSheet, TwentyFourStickersPerA4Page)
{
    base::MemoryPrefs prefs;
    QList<LabelPrintData> records;
    for (int i = 0; i < 25; ++i)
        records << label(QString("p%1").arg(i), 1, QString("C%1").arg(i));
    const PageDocument doc = buildLabelsA4Pdf(records, prefs, lak);
    ASSERT_EQ(doc.pages().size(), 2u);
    // Each sticker is one drawing operation, so the number of operations is the number of stickers
    // on the page.
    EXPECT_EQ(doc.pages()[0].ops.size(), 24u);
    EXPECT_EQ(doc.pages()[1].ops.size(), 1u);
    for (const PageDocument::Page &page : doc.pages()) {
        EXPECT_NEAR(page.sizePt.width(), 210 * core::kPtPerMm, 1e-9);
        EXPECT_NEAR(page.sizePt.height(), 297 * core::kPtPerMm, 1e-9);
        EXPECT_EQ(page.marginsPt, QMarginsF());
    }
    EXPECT_EQ(pdfPageSizes(doc.toPdf()).size(), 2);
    // At 12 dots per mm a sticker is its own 840 × 444 image: the first page's last sticker
    // sits in column 3, row 8, ending at the page's right edge and 0.5 mm above its bottom; the
    // second page holds the top-left sticker alone.
    const auto atTwelveDots = [&](const PageDocument::Page &page) {
        // A4 at 12 dots per mm: 210 × 12 = 2520 and 297 × 12 = 3564.
        QImage image(2520, 3564, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        // The operations draw in points; this scale turns points into dots, so the stickers'
        // one-dot borders fall on exact pixels.
        painter.scale(12 / core::kPtPerMm, 12 / core::kPtPerMm);
        for (const auto &op : page.ops)
            op(painter);
        return image;
    };
    const QColor grey(200, 200, 200);
    const QImage first = atTwelveDots(doc.pages()[0]);
    EXPECT_EQ(QColor(first.pixel(2519, 3400)), grey);
    // Eight rows of 444 dots take 3552 of 3564, leaving 6 above and 6 below. The last row
    // therefore covers 3114 to 3557, with its border at 3557 and white paper at 3559.
    EXPECT_EQ(QColor(first.pixel(2000, 3557)), grey);
    EXPECT_EQ(QColor(first.pixel(2000, 3559)), QColor(Qt::white));
    const QImage second = atTwelveDots(doc.pages()[1]);
    EXPECT_EQ(QColor(second.pixel(0, 100)), grey);
    EXPECT_EQ(QColor(second.pixel(100, 6)), grey);
    EXPECT_EQ(QColor(second.pixel(100, 4)), QColor(Qt::white));
    // The only sticker ends at x = 839 and y = 449, so these two points lie where the next column
    // and the next row would begin.
    EXPECT_EQ(QColor(second.pixel(900, 100)), QColor(Qt::white));
    EXPECT_EQ(QColor(second.pixel(100, 500)), QColor(Qt::white));
}

// Copies of a QImage share its cache key, so counting distinct keys counts how many renders were
// made.
TEST(LabelSheet, EqualLabelsAreRenderedOnce)
{
    const QList<LabelPrintData> records{label("a", 3), label("a", 2), label("b"), label("a")};
    const QList<QImage> images = a4LabelImages(records, LabelStyle(), "", lak);
    ASSERT_EQ(images.size(), 7);
    std::set<qint64> renders;
    for (const QImage &i : images)
        renders.insert(i.cacheKey());
    // Seven images come from two renders. The number of copies is not part of what makes labels
    // equal: the entries for "a" with 3, 2 and 1 copies share one image, even with "b" in between.
    EXPECT_EQ(renders.size(), 2u);
    EXPECT_EQ(images[0].cacheKey(), images[6].cacheKey());
    EXPECT_NE(images[5].cacheKey(), images[0].cacheKey());
    EXPECT_EQ(images[0].size(), QSize(840, 444));
    // The price text is part of what makes a label: another price is another render.
    LabelPrintData cheaper = label("a");
    cheaper.price = "9,000";
    EXPECT_EQ(a4LabelImages({label("a"), cheaper}, LabelStyle(), "", lak).size(), 2);
    const QList<QImage> two = a4LabelImages({label("a"), cheaper}, LabelStyle(), "", lak);
    EXPECT_NE(two[0].cacheKey(), two[1].cacheKey());
}
