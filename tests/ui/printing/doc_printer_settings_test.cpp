/*
 * Drives the settings page for the A4 document printer by clicking its controls and comparing what
 * it shows with what reaches the preferences. Each test opens the page, waits for its model to
 * load, and then works through the picker and its dialogs. A picked printer is stored together
 * with the direct mode, and the test page then goes to the print dialog or straight to that
 * printer. The fixture's fake printing supplies the installed printers, records the jobs and
 * throws on request, so a test sets it up before the click that uses it.
 */
#include "ui/printing/settings/doc_printer_settings_model.h"
#include "ui/printing/settings/doc_printer_settings_screen.h"
#include "ui/kit/pages/navigator.h"
#include "ui/kit/pages/root_window.h"

#include <QStackedWidget>

#include "printing_fixture.h"

namespace {

class DocPrinterSettings : public uitest::PrintingTest
{
protected:
    // With push false it takes the page already on top, which lets a test look at the loading view
    // first. The model loads asynchronously, so the controls are used only after isLoaded() and
    // one more spin.
    void openScreen(bool push = true)
    {
        if (push)
            root->navigator()->pushPage(ui::pages::docPrinterSettings);
        screen = qobject_cast<ui::DocPrinterSettingsScreen *>(root->navigator()->top());
        ASSERT_TRUE(screen);
        ASSERT_TRUE(testsupport::spinUntil([this] { return screen->model()->isLoaded(); }));
        testsupport::spin();
    }
    // Read straight from the store and empty while nothing is saved, which tells an "ask" shown by
    // default from one the user chose.
    QString mode() const { return prefs.getString(QStringLiteral("doc_print_mode")); }
    QString printer() const { return prefs.getString(QStringLiteral("doc_printer_name")); }
    bool checked(const char *name) const { return button(name)->isChecked(); }
    QList<QAbstractButton *> pickerRows() const
    {
        // Hidden rows are left out, so a picker that is closed but not yet deleted does not count.
        // Callers fetch the rows again after each opening instead of keeping pointers.
        QList<QAbstractButton *> shown;
        for (QAbstractButton *b : root->findChildren<QAbstractButton *>(QStringLiteral("printer-option")))
            if (b->isVisible())
                shown << b;
        return shown;
    }
    // The order matters: the tests take row 0 as Office and row 1 as POS-80.
    void installPrinters() { printing.installed = {{QStringLiteral("Office"), true}, {QStringLiteral("POS-80"), false}}; }

    ui::DocPrinterSettingsScreen *screen = nullptr;
};

TEST_F(DocPrinterSettings, NoPreferencesShowAskWithoutPrinterAndTwoTicketsPerSheet)
{
    // Pushed here without a spin, so the load has not finished and the loading view can still be
    // seen.
    root->navigator()->pushPage(ui::pages::docPrinterSettings);
    auto *stack = root->navigator()->top()->findChild<QStackedWidget *>();
    EXPECT_EQ(stack->currentWidget()->objectName(), QStringLiteral("doc-settings-loading"));
    openScreen(false);
    EXPECT_EQ(stack->currentWidget()->objectName(), QStringLiteral("doc-settings-content"));
    EXPECT_TRUE(checked("doc-mode-ask"));
    EXPECT_FALSE(checked("doc-mode-direct"));
    EXPECT_EQ(labelText("doc-mode-direct-subtitle"), QStringLiteral("ຍັງບໍ່ໄດ້ເລືອກເຄື່ອງພິມ"));
    EXPECT_EQ(button("doc-pick")->text(), QStringLiteral("ເລືອກເຄື່ອງພິມ A4"));
    EXPECT_TRUE(checked("doc-paper-a4x2"));
    EXPECT_FALSE(checked("doc-paper-a4"));

    click("doc-paper-a5");
    EXPECT_EQ(prefs.getString(QStringLiteral("hold_a5_paper")), QStringLiteral("a5"));
    EXPECT_TRUE(checked("doc-paper-a5"));
    EXPECT_FALSE(checked("doc-paper-a4x2"));
}

TEST_F(DocPrinterSettings, DirectWithoutPrinterOpensThePickerAndPickingSwitchesToDirect)
{
    installPrinters();
    openScreen();
    click("doc-mode-direct");
    ASSERT_EQ(pickerRows().size(), 2);
    EXPECT_TRUE(checked("doc-mode-ask")) << "nothing changes until a printer is picked";
    // Closing the picker without a choice must write nothing: the mode stays unset, not saved as
    // "ask".
    find<ui::ModalDialog>("printerPickerDialog")->done(false);
    settle();
    EXPECT_TRUE(checked("doc-mode-ask"));
    EXPECT_TRUE(mode().isEmpty());

    // Started from the pick button this time, and picking still writes both the name and the
    // direct mode.
    click("doc-pick");
    pickerRows()[1]->click();
    settle();
    EXPECT_EQ(printer(), QStringLiteral("POS-80"));
    EXPECT_EQ(mode(), QStringLiteral("direct"));
    EXPECT_TRUE(checked("doc-mode-direct"));
    EXPECT_EQ(labelText("doc-mode-direct-subtitle"), QStringLiteral("POS-80"));
    EXPECT_EQ(button("doc-pick")->text(), QStringLiteral("ປ່ຽນເຄື່ອງພິມ"));

    // Going back to "ask" keeps the printer's name, which is why the next click on direct can take
    // effect without the picker.
    click("doc-mode-ask");
    EXPECT_EQ(mode(), QStringLiteral("ask"));
    click("doc-mode-direct");
    EXPECT_EQ(mode(), QStringLiteral("direct")) << "with a printer, no picker";
    EXPECT_TRUE(pickerRows().isEmpty());
}

TEST_F(DocPrinterSettings, ReceiptPrinterIsPickedOnlyAfterConfirming)
{
    installPrinters();
    // This key names the receipt printer. The picker compares its rows with it, so POS-80 gets the
    // second line of text and Office stays plain.
    prefs.setString(QStringLiteral("win_printer_name"), QStringLiteral("POS-80"));
    openScreen();
    click("doc-pick");
    ASSERT_EQ(pickerRows().size(), 2);
    EXPECT_EQ(pickerRows()[1]->text(), QStringLiteral("POS-80\nນີ້ແມ່ນເຄື່ອງພິມບິນ (ຄວາມຮ້ອນ)"));
    EXPECT_EQ(pickerRows()[0]->text(), QStringLiteral("Office"));

    pickerRows()[1]->click();
    settle();
    EXPECT_EQ(labelText("actionTitle"), QStringLiteral("ເລືອກເຄື່ອງພິມບິນ?"));
    click("action-close"); // "ບໍ່"
    // Refusing leaves both keys untouched, so no half-made choice such as a direct mode without a
    // printer remains.
    EXPECT_TRUE(printer().isEmpty());
    EXPECT_TRUE(mode().isEmpty());

    click("doc-pick");
    pickerRows()[1]->click();
    settle();
    click("action-primary"); // "ເລືອກ"
    EXPECT_EQ(printer(), QStringLiteral("POS-80"));
    EXPECT_EQ(mode(), QStringLiteral("direct"));

    // The current printer carries the check.
    click("doc-pick");
    ASSERT_EQ(pickerRows().size(), 2);
    EXPECT_TRUE(pickerRows()[1]->findChild<QWidget *>(QStringLiteral("printer-option-check")));
    EXPECT_FALSE(pickerRows()[0]->findChild<QWidget *>(QStringLiteral("printer-option-check")));
}

// The counterpart of the test above: the same POS-80 is picked, but with no receipt printer saved
// it is an ordinary choice and is stored without a question.
TEST_F(DocPrinterSettings, WithoutReceiptPrinterNothingIsMarkedOrAsked)
{
    installPrinters();
    openScreen();
    click("doc-pick");
    for (QAbstractButton *row : pickerRows())
        EXPECT_FALSE(row->text().contains(QStringLiteral("ນີ້ແມ່ນເຄື່ອງພິມບິນ")));
    pickerRows()[1]->click();
    settle();
    EXPECT_FALSE(find("actionDialog"));
    EXPECT_EQ(printer(), QStringLiteral("POS-80"));
}

TEST_F(DocPrinterSettings, NoPrintersShowTheirDialog)
{
    openScreen();
    click("doc-pick");
    EXPECT_EQ(labelText("actionTitle"), QStringLiteral("ບໍ່ພົບເຄື່ອງພິມໃນເຄື່ອງນີ້"));
    EXPECT_TRUE(pickerRows().isEmpty());
    click("action-close");
    // The first dialog came from an empty list; now the listing itself throws and has to end in
    // the same dialog.
    printing.listThrows = true;
    click("doc-pick");
    EXPECT_EQ(labelText("actionTitle"), QStringLiteral("ບໍ່ພົບເຄື່ອງພິມໃນເຄື່ອງນີ້")) << "a failed listing is no printer";
}

TEST_F(DocPrinterSettings, TestPageFollowsTheModeAndAFailureShowsItsDialog)
{
    // Nothing is saved yet, so the page is in "ask" mode and the job must land in dialogs, not in
    // directs.
    openScreen();
    click("doc-test-print");
    ASSERT_TRUE(testsupport::spinUntil([this] { return !printing.dialogs.empty(); }));
    EXPECT_EQ(printing.dialogs[0].job, QStringLiteral("Vexlo_Test_A4"));
    EXPECT_TRUE(printing.directs.empty()) << "ask: the print dialog";

    printing.dialogThrows = true;
    click("doc-test-print");
    ASSERT_TRUE(testsupport::spinUntil([this] { return find("actionDialog") != nullptr; }));
    EXPECT_EQ(labelText("actionTitle"), QStringLiteral("ພິມບໍ່ໄດ້"));
    EXPECT_TRUE(find("actionDetailBox")) << "the error's text as detail";
    click("action-close");

    // The failure is switched off and a printer picked, which also turns the mode to direct. The
    // same button now sends the same job to directs, with Office as its printer.
    printing.dialogThrows = false;
    installPrinters();
    click("doc-pick");
    pickerRows()[0]->click();
    settle();
    click("doc-test-print");
    ASSERT_TRUE(testsupport::spinUntil([this] { return !printing.directs.empty(); }));
    EXPECT_EQ(printing.directs[0].printer, QStringLiteral("Office"));
    EXPECT_EQ(printing.directs[0].job, QStringLiteral("Vexlo_Test_A4"));
}

} // namespace
