// The label print sheet offscreen: its title, the A4 summary and previews, the paid switch,
// the custom sticker size and its check, and the remembered size.

#include "ui/online/label_print_sheet.h"

#include "base/clock.h"
#include "base/prefs.h"
#include "core/render/shipping_label_image.h"
#include "support/async_test.h"
#include "ui/kit/pages/root_window.h"
#include "ui/kit/widgets/sheet_cell.h"
#include "ui/kit/inputs/text_field.h"

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Completes every job at once without printing, so a sheet can run through to its finished state
// with no printer.
class NullLabelOutput final : public core::LabelOutput
{
public:
    QCoro::Task<> printA4(core::PageDocument) override { co_return; }
    QCoro::Task<> printSticker(core::PageDocument) override { co_return; }
    QCoro::Task<> printPng(QByteArray, QString) override { co_return; }
};

// Renders one label and repeats it. The entries share their bytes, so a longer list costs next to
// nothing.
QList<QByteArray> sheetPngs(int n)
{
    core::ShippingLabel l;
    l.recipient = QStringLiteral("Kham");
    QList<QByteArray> out;
    const QByteArray png = core::buildShippingLabelPng(l, 576);
    for (int i = 0; i < n; ++i)
        out << png;
    return out;
}

// Each test gets a root window tall enough for the sheets. The clock is declared before the window
// that is built from it, so it is destroyed after it.
class LabelSheetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        _root = std::make_unique<ui::RootWindow>(_clock, ui::RootWindow::Options{[] { return new QWidget; }});
        _root->resize(900, 1400);
        _root->show();
        testsupport::spin();
    }
    void TearDown() override
    {
        _root.reset();
        testsupport::spin();
        // Delivers pending deleteLater() requests for all objects, so that none of them is carried
        // over into the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // `count` is the number of labels and `previews` the number of rendered images, which may be
    // fewer. With `unpaid` false the second list is missing altogether, and that is what removes
    // the paid switch.
    ui::LabelPrintSheet *open(int count, int previews, core::LabelLayout layout, bool unpaid = true)
    {
        auto *sheet = new ui::LabelPrintSheet(count, sheetPngs(previews),
                unpaid ? std::optional<QList<QByteArray>>(sheetPngs(previews)) : std::nullopt, layout, {});
        sheet->open(_root.get());
        testsupport::spin();
        return sheet;
    }
    base::ManualClock _clock;
    std::unique_ptr<ui::RootWindow> _root;
};

TEST_F(LabelSheetTest, TitleSummaryAndPreviews)
{
    EXPECT_EQ(open(1, 1, {})->findChild<QLabel *>(QStringLiteral("label-title"))->text(), QStringLiteral("🏷️ ພິມໃບຕິດພັດສະດຸ"));
    core::LabelLayout a4;
    a4.format = core::LabelFormat::A4;
    // Nine labels at four to a page need three pages, 9 / 4 rounded up. Eight previews are
    // supplied, but only the four of the first page are shown. Earlier sheets are not closed, so
    // lookups start from the returned sheet and not from the window.
    ui::LabelPrintSheet *nine = open(9, 8, a4);
    EXPECT_EQ(nine->findChild<QLabel *>(QStringLiteral("label-summary"))->text(), QStringLiteral("9 ໃບ = 3 ໜ້າ A4 (ສະແດງໜ້າ 1)"));
    EXPECT_EQ(nine->findChild<QPushButton *>(QStringLiteral("label-print"))->text(), QStringLiteral("ພິມ 3 ໜ້າ"));
    EXPECT_EQ(nine->findChildren<QLabel *>(QStringLiteral("label-preview-image")).size(), 4);
    // At eight to a page two labels fit on one, and the summary then drops its note about which
    // page is shown.
    a4.a4PerPage = 8;
    ui::LabelPrintSheet *two = open(2, 2, a4);
    EXPECT_EQ(two->findChild<QLabel *>(QStringLiteral("label-summary"))->text(), QStringLiteral("2 ໃບ = 1 ໜ້າ A4"));
    EXPECT_EQ(two->findChildren<QLabel *>(QStringLiteral("label-preview-image")).size(), 2) << "six cells stay empty";
    EXPECT_TRUE(two->findChild<QCheckBox *>(QStringLiteral("label-paid")));
    EXPECT_FALSE(open(2, 2, a4, false)->findChild<QCheckBox *>(QStringLiteral("label-paid"))) << "all cash on delivery";
}

TEST_F(LabelSheetTest, A4PreviewCellsKeepAHalfPixelGreyBorder)
{
    core::LabelLayout a4;
    a4.format = core::LabelFormat::A4;
    a4.a4PerPage = 8;
    const QList<ui::kit::SheetCell *> cells = open(2, 2, a4)->findChildren<ui::kit::SheetCell *>();
    ASSERT_EQ(cells.size(), 8);
    int empty = 0;
    for (ui::kit::SheetCell *cell : cells) {
        // Counts the cells without content: eight on the page less two labels leaves six.
        empty += cell->content() ? 0 : 1;
        EXPECT_EQ(cell->borderColor(), QColor(0xBD, 0xBD, 0xBD));
    }
    EXPECT_EQ(empty, 6);
    // Painted on white paper: the edge pixels are half covered by the rule (lighter than it, not
    // white), the inside white.
    ui::kit::SheetCell *blank = cells.back();
    // Labels fill the page from the front, so the last cell is a blank one.
    ASSERT_FALSE(blank->content());
    QImage paper(blank->size(), QImage::Format_RGB32);
    paper.fill(Qt::white);
    // DrawChildren alone leaves out the widget's own background, so the white paper shows through
    // wherever the cell paints nothing.
    blank->render(&paper, QPoint(), QRegion(), QWidget::DrawChildren);
    const int mid = paper.height() / 2;
    for (const QPoint edge : {QPoint(0, mid), QPoint(paper.width() - 1, mid), QPoint(paper.width() / 2, 0)}) {
        const QColor c = paper.pixelColor(edge);
        // Grey 0xBD covering half of a white pixel gives about 0xDE, between the two bounds. Equal
        // channels rule out a colour tint.
        EXPECT_TRUE(c.red() == c.green() && c.green() == c.blue() && c.red() > 0xBD && c.red() < 0xFF)
            << edge.x() << "," << edge.y() << " " << c.name().toStdString();
    }
    EXPECT_EQ(paper.pixelColor(paper.width() / 2, mid), QColor(Qt::white));
    // One pixel further in the paper is untouched, so the rule is no wider than the edge pixel.
    EXPECT_EQ(paper.pixelColor(1, mid), QColor(Qt::white));
}

TEST_F(LabelSheetTest, CustomStickerSize)
{
    core::LabelLayout remembered;
    remembered.format = core::LabelFormat::Sticker;
    remembered.stickerWidthMm = 120;
    remembered.stickerHeightMm = 80;
    ui::LabelPrintSheet *sheet = open(3, 3, remembered);
    EXPECT_TRUE(sheet->custom()) << "a remembered 120 × 80 opens on the custom size";
    EXPECT_TRUE(sheet->findChild<QPushButton *>(QStringLiteral("label-sticker-custom"))->property("selected").toBool());
    // The preview keeps the sticker's proportions: at a width of 220 the height is 220 * 80 / 120
    // = 146.67.
    const QSizeF preview = ui::stickerPreviewSize(120, 80);
    EXPECT_NEAR(preview.width(), 220, 0.01);
    EXPECT_NEAR(preview.height(), 146.67, 0.01);
    auto *width = sheet->findChild<ui::kit::TextField *>(QStringLiteral("label-width"))->edit();
    width->setText(QStringLiteral("25"));
    // setText() does not emit textEdited, which Qt reserves for typing, so the signal is sent by
    // hand. The 25 lies below the lower limit of 30.
    Q_EMIT width->textEdited(width->text());
    testsupport::spin();
    EXPECT_EQ(sheet->sizeError(), QStringLiteral("ຂະໜາດ 30–300 mm"));
    EXPECT_FALSE(sheet->findChild<QPushButton *>(QStringLiteral("label-print"))->isEnabled());
    // A refused size blocks printing but does not reach the layout, which keeps 120.
    EXPECT_EQ(sheet->layout().stickerWidthMm, 120) << "the last valid size stays";
    // Choosing a preset clears the error and enables printing again.
    sheet->findChild<QPushButton *>(QStringLiteral("label-sticker-100x150"))->click();
    testsupport::spin();
    EXPECT_FALSE(sheet->sizeError());
    EXPECT_TRUE(sheet->findChild<QPushButton *>(QStringLiteral("label-print"))->isEnabled());
    // Stickers take one sheet per label, so three labels make three.
    EXPECT_EQ(sheet->findChild<QLabel *>(QStringLiteral("label-summary"))->text(), QStringLiteral("3 ໃບ = 3 ແຜ່ນ (100×150 mm)"));
}

TEST_F(LabelSheetTest, OpensFromTheLabelsAndPrints)
{
    base::MemoryPrefs prefs;
    NullLabelOutput output;
    core::ShippingLabel cod;
    cod.isCod = true;
    // Both labels are cash on delivery, so there is no separate unpaid selection to offer and the
    // paid switch is absent.
    ui::showLabelPrintDialog(_root.get(), {cod, cod}, prefs, output);
    testsupport::spin();
    auto *sheet = _root->findChild<ui::LabelPrintSheet *>();
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(sheet->findChild<QCheckBox *>(QStringLiteral("label-paid"))) << "the first labels are all cash on delivery";
    sheet->findChild<QPushButton *>(QStringLiteral("label-print"))->click();
    // Printing runs asynchronously, so the sheet is given time to finish before the remembered
    // format is read.
    testsupport::spinUntil([&] { return sheet->isFinished(); });
    // The preferences started empty and no format was picked, so this is the default, stored by
    // printing.
    EXPECT_EQ(prefs.getString(QStringLiteral("ship_label_format")), QStringLiteral("thermal"));
}

} // namespace
