/*
 * Works the label printer settings page as a user would, with clicks and key strokes on widgets
 * found by object name, and compares what the page shows with what was saved. Input passes through
 * the page to its model, and stored() then reads the LabelPaper back from prefs, while the text
 * lines and the preview show the same roll on screen. openScreen() has to come before any input,
 * because it sets `screen` and waits until the model has loaded.
 */
#include "core/render/label_paper.h"
#include "core/render/label_style.h"
#include "ui/printing/labels/label_preview_box.h"
#include "ui/printing/settings/label_printer_settings_model.h"
#include "ui/printing/settings/label_printer_settings_screen.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/pages/navigator.h"
#include "ui/kit/pages/root_window.h"

#include <QLineEdit>
#include <QStackedWidget>
#include <QTest>

#include "printing_fixture.h"

namespace {

using Length = ui::LabelPrinterSettingsModel::Length;

class LabelPrinterSettings : public uitest::PrintingTest
{
protected:
    // With `push` false it takes the page that is already on top, so a test can look at the
    // loading state before the wait here ends it.
    void openScreen(bool push = true)
    {
        if (push)
            root->navigator()->pushPage(ui::pages::labelPrinterSettings);
        screen = qobject_cast<ui::LabelPrinterSettingsScreen *>(root->navigator()->top());
        ASSERT_TRUE(screen);
        ASSERT_TRUE(testsupport::spinUntil([this] { return screen->model()->isLoaded(); }));
        testsupport::spin();
    }
    QLineEdit *field(const char *key) const { return find<QLineEdit>(key); }
    QStringList fieldTexts() const
    {
        // The expected lists in the tests are written in the order of these keys.
        QStringList texts;
        for (const char *key : {"w", "h", "colGap", "rowGap", "side", "offsetX"})
            texts << field(key)->text();
        return texts;
    }
    void type(const char *key, const QString &text)
    {
        QLineEdit *edit = field(key);
        // Emptying the field and sending single keys lets the field accept or refuse characters as
        // they come. It also passes through an empty text, which must not overwrite the stored
        // length.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
        testsupport::spin();
    }
    QList<int> selectedChips() const
    {
        // A list and not one index, so a test notices both no chip and two chips at once.
        QList<int> on;
        for (int i = 0; i < 8; ++i)
            if (button(("label-paper-" + std::to_string(i)).c_str())->isChecked())
                on << i;
        return on;
    }
    // Loaded from prefs again on each call, so the tests compare what was saved and not what the
    // model holds.
    core::LabelPaper stored() const { return core::LabelPaper::load(prefs); }

    ui::LabelPrinterSettingsScreen *screen = nullptr;
};

TEST_F(LabelPrinterSettings, FreshDeviceShowsTheDefaultRoll)
{
    // Pushed by hand, because openScreen() returns after the loading page has already gone.
    root->navigator()->pushPage(ui::pages::labelPrinterSettings);
    auto *stack = root->navigator()->top()->findChild<QStackedWidget *>();
    ASSERT_TRUE(stack);
    EXPECT_EQ(stack->currentWidget()->objectName(), QStringLiteral("label-settings-loading"));
    openScreen(false);
    EXPECT_EQ(stack->currentWidget()->objectName(), QStringLiteral("label-settings-content"));
    EXPECT_EQ(fieldTexts(), QStringList({"32", "25", "2", "2", "1", "0"}));
    EXPECT_EQ(selectedChips(), QList<int>{0});
    EXPECT_TRUE(button("label-cols-3")->isChecked());
    EXPECT_EQ(labelText("label-printer-title"), QStringLiteral("ຍັງບໍ່ໄດ້ເລືອກ (ຈະຖາມທຸກເທື່ອ)"));
    // The roll width adds up as 3 × 32 for the labels, 2 × 2 for the gaps between them and 2 × 1
    // for the sides: 102 mm.
    EXPECT_EQ(labelText("label-size-line"), QStringLiteral("ຕົວຢ່າງ 1 ແຖວ · 3 ດວງ · 32×25 mm (ມ້ວນ 102 mm)"));
    EXPECT_EQ(labelText("label-hint"),
            QStringLiteral("💡 ຄັ້ງທຳອິດ: ເປີດ Windows → Printers → ເຄື່ອງພິມບາໂຄດ → Printing preferences\n"
                           "ຕັ້ງຂະໜາດເຈ້ຍ (Paper/Stock) = 102 × 25 mm · ຊ່ອງຫວ່າງ (Gap) 2 mm\n"
                           "ຖ້າພິມອອກມາບໍ່ກົງດວງ: ປັບ \"ເລື່ອນ ຊ້າຍ−/ຂວາ+\" ເທື່ອລະ 1 mm"));
    auto *preview = find<ui::LabelPreviewBox>("label-row-preview");
    ASSERT_TRUE(preview->hasImage());
    EXPECT_EQ(preview->image().size(), QSize(816, 200)) << "102 × 25 mm at 8 dots per mm";
    EXPECT_EQ(screen->model()->previewLabels(), 3);
}

TEST_F(LabelPrinterSettings, ChipSetsTheLabelsAndKeepsTheRollsOtherLengths)
{
    openScreen();
    // These differ from the defaults 2, 1 and 0, so a chip that keeps them can be told from one
    // that resets them.
    type("rowGap", QStringLiteral("3"));
    type("side", QStringLiteral("1.5"));
    type("offsetX", QStringLiteral("-2"));
    click("label-paper-7"); // 1 × 60 × 40
    // The column gap drops to 0 with one label per row, while the last three lengths stay as
    // typed.
    EXPECT_EQ(fieldTexts(), QStringList({"60", "40", "0", "3", "1.5", "-2"}));
    EXPECT_EQ(selectedChips(), QList<int>{7});
    EXPECT_TRUE(button("label-cols-1")->isChecked());
    const core::LabelPaper p = stored();
    EXPECT_EQ(std::tuple(p.cols, p.w, p.h, p.colGap, p.rowGap, p.side, p.offsetX),
            std::tuple(1, 60.0, 40.0, 0.0, 3.0, 1.5, -2.0));
    // 60 + 2 × 1.5 gives 63 mm; the gap between rows has no part in the width.
    EXPECT_EQ(labelText("label-size-line"), QStringLiteral("ຕົວຢ່າງ 1 ແຖວ · 1 ດວງ · 60×40 mm (ມ້ວນ 63 mm)"));
}

TEST_F(LabelPrinterSettings, TypedLengthsAreSavedOnlyWhenTheyAreNumbers)
{
    openScreen();
    // The cases run in turn on one page, so a row's stored values include what earlier rows typed:
    // the 32.5 in the second row comes from the first.
    const struct
    {
        const char *key;
        const char *typed;
        const char *shows;
        double w, offsetX, h;
    } cases[] = {
            {"w", "32.5", "32.5", 32.5, 0, 25},
            {"offsetX", "-1", "-1", 32.5, -1, 25},
            {"w", "-1", "1", 1, -1, 25}, // the sign is refused as it is typed
            {"w", "1000", "1,000", 1000, -1, 25},
            {"h", "abc", "", 1000, -1, 25}, // no number: the roll stays
            {"offsetX", "-", "-", 1000, -1, 25},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.typed);
        type(c.key, QString::fromUtf8(c.typed));
        EXPECT_EQ(field(c.key)->text(), QString::fromUtf8(c.shows));
        const core::LabelPaper p = stored();
        EXPECT_EQ(p.w, c.w);
        EXPECT_EQ(p.offsetX, c.offsetX);
        EXPECT_EQ(p.h, c.h);
    }
    EXPECT_EQ(prefs.value(QStringLiteral("label_w_mm")), base::Json(1000.0));
    EXPECT_TRUE(selectedChips().isEmpty());
}

TEST_F(LabelPrinterSettings, FewerLabelsPerRowRedrawTheRow)
{
    openScreen();
    click("label-cols-2");
    EXPECT_EQ(screen->model()->previewLabels(), 2);
    EXPECT_EQ(find<ui::LabelPreviewBox>("label-row-preview")->image().width(), 68 * 8) << "1 + 32 + 2 + 32 + 1 mm";
    EXPECT_EQ(stored().cols, 2);
    EXPECT_TRUE(selectedChips().isEmpty()) << "no common roll has 2 × 32 × 25";
}

TEST_F(LabelPrinterSettings, PrinterIsChosenAmongTheSystemsPrinters)
{
    openScreen();
    // No printers are set up yet, so the click brings a notice instead of a list. It has to be
    // closed before the second pick.
    click("label-printer-pick");
    EXPECT_EQ(labelText("actionTitle"), QStringLiteral("ບໍ່ພົບເຄື່ອງພິມໃນ Windows"));
    click("action-close");
    EXPECT_TRUE(stored().printerName.isEmpty());

    // Filled in while the page is open: the next click must ask for the printers again.
    printing.installed = {{QStringLiteral("Office"), true}, {QStringLiteral("Xprinter XP-365B"), false}};
    click("label-printer-pick");
    QList<QAbstractButton *> rows = root->findChildren<QAbstractButton *>(QStringLiteral("printer-option"));
    ASSERT_EQ(rows.size(), 2);
    // The second entry, so that merely taking the first one would fail the test.
    rows[1]->click();
    testsupport::spin();
    EXPECT_EQ(stored().printerName, QStringLiteral("Xprinter XP-365B"));
    EXPECT_EQ(labelText("label-printer-title"), QStringLiteral("Xprinter XP-365B"));
    EXPECT_TRUE(labelText("label-hint").contains(QStringLiteral("Printers → Xprinter XP-365B → Printing")));
}

TEST_F(LabelPrinterSettings, TestRowPrintsOneFullRowAndShowsTheMessage)
{
    // Saved before the page opens, since the model reads the paper while it loads. The lengths
    // keep their defaults, hence three labels in the row.
    core::LabelPaper paper;
    paper.printerName = QStringLiteral("Label");
    paper.save(prefs);
    printing.installed = {{QStringLiteral("Label"), false}};
    openScreen();
    click("label-test-print");
    ASSERT_TRUE(testsupport::spinUntil([this] { return root->messageBars()->isShowing(); }));
    ASSERT_EQ(printing.directs.size(), 1u);
    EXPECT_EQ(printing.directs[0].printer, QStringLiteral("Label"));
    // One page holds the whole row, so three labels make a single page.
    EXPECT_EQ(printing.directs[0].pages, 1u);
    EXPECT_EQ(root->messageBars()->currentText(), QStringLiteral("🏷️ ສົ່ງພິມ 3 ປ້າຍ ໄປ Label ແລ້ວ"));
}

} // namespace
