/*
 * Checks the texts, results, stacking and owning window of the shared dialogs and message bars.
 * Most tests open a dialog on the fixture's root window, find its parts by object name and close
 * it by a button, a key or done(). Where the answer matters, dialogResult() is taken while the
 * dialog is still open, the closing input follows, and run() then yields true or false. Dialogs
 * hang on a root window rather than on the page that asked, and several tests rest on this: pages
 * may go while their dialogs stay.
 */
#include "base/prefs.h"
#include "ui/kit/dialogs/action_dialog.h"
#include "ui/kit/pages/keyboard_dismiss.h"
#include "ui/kit/widgets/line_clamp_label.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/pages/navigator.h"
#include "ui/print_set.h"
#include "ui/printing/settings/printer_settings_screen.h"
#include "ui/printing/printing_services.h"
#include "ui/kit/dialogs/shared_dialogs.h"
#include "ui/kit/dialogs/styled_dialog.h"

#include <QKeyEvent>
#include <QPointer>
#include <QTest>
#include <QToolButton>

#include <stdexcept>

#include "core/print/fake_printing.h"
#include "ui_fixture.h"

namespace {

using uitest::RootTest;

// At most one leading "Exception:" or "Error:" is removed, in exactly that case, and blanks at
// both ends are trimmed. "Exception: Exception: twice" therefore keeps its second prefix, and "Bad
// state:" is left alone.
TEST(ErrorText, RemovesOneLeadingExceptionOrErrorWord)
{
    struct Case
    {
        const char *in;
        const char *out;
    };
    const Case cases[] = {
            {"Exception: printer offline", "printer offline"},
            {"Error:   timeout  ", "timeout"},
            {"Exception: Exception: twice", "Exception: twice"},
            {"Bad state: closed", "Bad state: closed"},
            {"exception: lower case stays", "exception: lower case stays"},
            {"  padded  ", "padded"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(ui::errorText(QString::fromUtf8(c.in)), QString::fromUtf8(c.out));
    }
    // An exception object is reduced by the same rule, applied to its what() text.
    EXPECT_EQ(ui::errorText(std::runtime_error("Error: from std")), QStringLiteral("from std"));
}

// Adds nothing to RootTest; it gives the tests below a suite name of their own.
class ActionDialogTest : public RootTest
{ };

// With no action label there is no primary button at all. The help text exists from the start but
// is hidden, and its button disappears once it has been used.
TEST_F(ActionDialogTest, HelpWithoutActionShowsHelpThenHidesItsButton)
{
    ui::ActionDialogOptions o;
    o.help = QStringLiteral("ຄຳອະທິບາຍ");
    o.detail = QStringLiteral("   \n  ");
    auto *dialog = ui::showActionDialog(
            root.get(), QStringLiteral("info"), QStringLiteral("ຂໍ້ຄວາມ"), QStringLiteral("ຫົວຂໍ້"), o);
    ASSERT_TRUE(dialog);
    testsupport::spin();
    EXPECT_FALSE(find("action-primary"));
    EXPECT_FALSE(find("actionDetailBox")) << "a detail of blanks shows no box";
    auto *help = find<QPushButton>("action-help");
    auto *close = find<QPushButton>("action-close");
    ASSERT_TRUE(help && close);
    EXPECT_EQ(help->text(), QStringLiteral("ແມ່ນຫຍັງ?"));
    EXPECT_EQ(close->text(), QStringLiteral("ປິດ"));
    EXPECT_FALSE(find("action-help-text")->isVisible());

    QTest::mouseClick(help, Qt::LeftButton);
    EXPECT_TRUE(dialog->isHelpShown());
    EXPECT_TRUE(find("action-help-text")->isVisible());
    EXPECT_FALSE(help->isVisible());
    EXPECT_EQ(labelText("action-help-text"), QStringLiteral("ຄຳອະທິບາຍ"));

    // The result is asked for before the click that ends the dialog, so the answer has something
    // waiting for it.
    auto result = ui::dialogResult(dialog);
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_FALSE(testsupport::run(std::move(result)));
}

TEST_F(ActionDialogTest, PrimaryGivesTrueAndEveryOtherWayOutGivesFalse)
{
    ui::ActionDialogOptions o;
    o.actionLabel = QStringLiteral("ຕົກລົງ");
    // Asks from the top page instead of the root, and reads `o` by reference, so each call opens
    // the same dialog afresh.
    auto open = [&] {
        return ui::showActionDialog(root->navigator()->top(), QStringLiteral("info"),
                QStringLiteral("m"), QStringLiteral("t"), o);
    };

    auto *dialog = open();
    auto yes = ui::dialogResult(dialog);
    auto *primary = find<QPushButton>("action-primary");
    ASSERT_TRUE(primary);
    EXPECT_EQ(primary->text(), QStringLiteral("ຕົກລົງ"));
    QTest::mouseClick(primary, Qt::LeftButton);
    EXPECT_TRUE(testsupport::run(std::move(yes)));

    // A tap on the dim layer outside the card.
    dialog = open();
    auto outside = ui::dialogResult(dialog);
    // The dialog widget itself is the dim layer around the card. A point 3 pixels from its corner
    // lies outside the card, so the click lands on the layer.
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_FALSE(testsupport::run(std::move(outside)));

    // The back key.
    dialog = open();
    auto escape = ui::dialogResult(dialog);
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_FALSE(testsupport::run(std::move(escape)));
    testsupport::spin();
    EXPECT_TRUE(root->openDialogs().isEmpty());
}

// The pages are blocked by disabling the layer that holds them, and each further dialog disables
// the one beneath it. Closing must undo this in reverse: first the lower dialog, then the pages.
TEST_F(ActionDialogTest, DisablesThePagesWhileOpenAndKeepsMessageBarsAbove)
{
    auto *dialog = ui::showActionDialog(
            root.get(), QStringLiteral("info"), QStringLiteral("m"), QStringLiteral("t"));
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(root->keyboardLayer()->isEnabled());
    ui::showMessageBar(root.get(), QStringLiteral("ບັນທຶກແລ້ວ"));
    const QObjectList stack = root->children();
    // Sibling widgets are stacked in the order of their parent's children, later ones on top. The
    // higher index therefore means the message bar is drawn above the dialog.
    EXPECT_GT(stack.indexOf(static_cast<QObject *>(root->messageBars())),
            stack.indexOf(static_cast<QObject *>(dialog)));

    // A second dialog over the first takes the input from it.
    auto *second = ui::showActionDialog(
            root.get(), QStringLiteral("info"), QStringLiteral("m2"), QStringLiteral("t2"));
    EXPECT_FALSE(dialog->isEnabled());
    EXPECT_TRUE(second->isEnabled());
    second->done(false);
    // Closing the upper dialog frees only the one below it; the pages wait until that one is
    // closed as well.
    EXPECT_TRUE(dialog->isEnabled());
    dialog->done(false);
    EXPECT_TRUE(root->keyboardLayer()->isEnabled());
}

TEST_F(ActionDialogTest, LongDetailIsCutToSixLines)
{
    ui::ActionDialogOptions o;
    QString detail;
    // Forty repeats of a long sentence need far more than six lines at a width of 300, so the
    // limit has to act.
    for (int i = 0; i < 40; ++i)
        detail += QStringLiteral("SocketException: connection refused (%1) ").arg(i);
    o.detail = detail;
    ui::showActionDialog(
            root.get(), QStringLiteral("info"), QStringLiteral("m"), QStringLiteral("t"), o);
    auto *label = find<ui::LineClampLabel>("actionDetail");
    ASSERT_TRUE(label);
    EXPECT_TRUE(label->isClampedAt(300));
    // The height is taken from the label's own font, so the check holds whatever font the machine
    // provides.
    EXPECT_EQ(label->heightForWidth(300), 6 * label->fontMetrics().lineSpacing());
}

// The caller gives only a title and an exception: the message is the default one, and the detail
// is the exception's text without its prefix, so "Exception: disk full" shows as "disk full".
TEST_F(ActionDialogTest, ErrorDialogShowsTitleDefaultMessageAndCleanedDetail)
{
    auto *dialog = ui::showErrorDialog(
            root.get(), QStringLiteral("ເກີດຂໍ້ຜິດພາດ"), std::runtime_error("Exception: disk full"));
    ASSERT_TRUE(dialog);
    EXPECT_EQ(labelText("actionTitle"), QStringLiteral("ເກີດຂໍ້ຜິດພາດ"));
    EXPECT_EQ(
            labelText("actionMessage"), QStringLiteral("ລອງໃໝ່ອີກຄັ້ງ — ຖ້າຍັງບໍ່ໄດ້ ແຄັບໜ້າຈໍນີ້ສົ່ງໃຫ້ທີມ Vexlo"));
    EXPECT_EQ(find<ui::LineClampLabel>("actionDetail")->text(), QStringLiteral("disk full"));
    EXPECT_EQ(find<QLabel>("actionIcon")->property("iconName").toString(),
            QStringLiteral("error_outline"));
    EXPECT_EQ(dialog->accent(), QColor::fromRgba(0xFFC62828));
    EXPECT_EQ(find<QPushButton>("action-close")->text(), QStringLiteral("ປິດ"));
    EXPECT_FALSE(find("action-primary"));
}

// The action is appended to a fixed beginning, so "ປິດກະ" gives the title "ບໍ່ມີສິດປິດກະ". The
// caller passes just the action, not a full sentence.
TEST_F(ActionDialogTest, NoPermissionJoinsTheActionToTheTitle)
{
    auto *dialog = ui::showNoPermission(root.get(), QStringLiteral("ປິດກະ"));
    ASSERT_TRUE(dialog);
    EXPECT_EQ(labelText("actionTitle"), QStringLiteral("ບໍ່ມີສິດປິດກະ"));
    EXPECT_EQ(labelText("actionMessage"), QStringLiteral("ໃຫ້ເຈົ້າຂອງຮ້ານ ຫຼື ຫົວໜ້າ ເຮັດໃຫ້"));
    EXPECT_EQ(labelText("action-help-text"),
            QStringLiteral("ເຈົ້າຂອງຮ້ານເປີດສິດໃຫ້ແຕ່ລະຄົນໄດ້ທີ່ ເມນູ ☰ → ພະນັກງານ → ແຕະຊື່ → ສິດ"));
    EXPECT_EQ(find<QPushButton>("action-close")->text(), QStringLiteral("ເຂົ້າໃຈແລ້ວ"));
    EXPECT_EQ(find<QLabel>("actionIcon")->property("iconName").toString(),
            QStringLiteral("lock_outline"));
    EXPECT_EQ(dialog->accent(), QColor::fromRgba(0xFF757575));
}

// Two independent conditions make the four cases. Whether a printer is set decides the title and
// the accent; the right to set one up decides whether the button is there, and both together
// choose the message.
TEST_F(ActionDialogTest, PrinterProblemTitlesAndMessagesFollowSetupRight)
{
    struct Case
    {
        bool notSet;
        bool maySetUp;
        const char *title;
        const char *message;
        QRgb accent;
    };
    const Case cases[] = {
            {true, true, "ຍັງບໍ່ໄດ້ຕັ້ງເຄື່ອງພິມ", "ເລືອກເຄື່ອງພິມ ກ່ອນ ຈຶ່ງພິມໃບບິນໄດ້", 0xFFF57C00},
            {true, false, "ຍັງບໍ່ໄດ້ຕັ້ງເຄື່ອງພິມ", "ແຈ້ງຫົວໜ້າຮ້ານ ໃຫ້ຕັ້ງເຄື່ອງພິມໃຫ້ກ່ອນ", 0xFFF57C00},
            {false, true, "ພິມໃບບິນບໍ່ໄດ້", "ກວດວ່າເຄື່ອງພິມເປີດຢູ່ ແລະ ເຊື່ອມຕໍ່ແລ້ວ — ຫຼື ເລືອກເຄື່ອງພິມໃໝ່", 0xFFC62828},
            {false, false, "ພິມໃບບິນບໍ່ໄດ້", "ກວດວ່າເຄື່ອງພິມເປີດຢູ່ — ຖ້າຍັງພິມບໍ່ໄດ້ ແຈ້ງຫົວໜ້າຮ້ານ", 0xFFC62828},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        // A cashier may set up printers by default; this shop took the right away.
        staff.perms.setRole(QStringLiteral("Cashier"));
        // Written on every turn, true as well as false, because the permissions are shared by all
        // turns and would otherwise carry over.
        staff.perms.setOverrides(
                core::PermOverrides{{QStringLiteral("printer.setup"), c.maySetUp}});
        ui::PrinterProblem problem;
        problem.notSet = c.notSet;
        auto *dialog = ui::showPrinterProblem(root.get(), problem);
        ASSERT_TRUE(dialog);
        EXPECT_EQ(labelText("actionTitle"), QString::fromUtf8(c.title));
        EXPECT_EQ(labelText("actionMessage"), QString::fromUtf8(c.message));
        EXPECT_EQ(dialog->accent(), QColor::fromRgba(c.accent));
        auto *primary = find<QPushButton>("action-primary");
        EXPECT_EQ(primary != nullptr, c.maySetUp) << "only those allowed are offered the settings";
        if (primary)
            EXPECT_EQ(primary->text(), QStringLiteral("ຕັ້ງຄ່າເຄື່ອງພິມ"));
        // The dialog is deleted before the next turn; otherwise the lookups by name could read the
        // previous case's title or button.
        dialog->done(false);
        testsupport::spin();
        uitest::flushDeletes();
    }
}

// Presses the same button twice: once with the asking page in place, once after it was popped. The
// first opens the settings, the second must leave the navigator alone.
TEST_F(ActionDialogTest, PrinterSettingsOpenOnlyWhileTheAskingPageIsShown)
{
    staff.perms.setRole(QStringLiteral("Admin"));
    base::MemoryPrefs prefs;
    testsupport::FakePrinting printing;
    testsupport::FakeUrls urls;
    // The services are in place before the button is pressed, since that press opens the printer
    // settings.
    printingServices = uitest::onThisComputer({&prefs, &printing, &urls, &clock, nullptr, nullptr, &printRelay});
    ui::PrinterProblem problem;
    problem.error = QStringLiteral("Exception: connection refused");
    // Names what was being printed and takes the place of the receipt in the title:
    // "ພິມປ້າຍບໍ່ໄດ້" instead of "ພິມໃບບິນບໍ່ໄດ້".
    problem.what = QStringLiteral("ປ້າຍ");

    ASSERT_TRUE(ui::showPrinterProblem(root->navigator()->top(), problem));
    EXPECT_EQ(labelText("actionTitle"), QStringLiteral("ພິມປ້າຍບໍ່ໄດ້"));
    EXPECT_EQ(
            find<ui::LineClampLabel>("actionDetail")->text(), QStringLiteral("connection refused"));
    QTest::mouseClick(find<QPushButton>("action-primary"), Qt::LeftButton);
    testsupport::spin();
    // The first page and the settings over it.
    ASSERT_EQ(root->navigator()->depth(), 2);
    EXPECT_TRUE(qobject_cast<ui::PrinterSettingsScreen *>(root->navigator()->top()));

    // Back to the first page; then ask from a page that goes away before the answer.
    QTest::mouseClick(find<QToolButton>("printerSettingsBack"), Qt::LeftButton);
    testsupport::spin();
    ASSERT_EQ(root->navigator()->depth(), 1);
    auto *page = new QWidget;
    root->navigator()->push(page);
    ui::showPrinterProblem(page, problem);
    // The page goes while its dialog is still open. The dialog stays on the root, so its button
    // can still be pressed.
    root->navigator()->pop();
    QTest::mouseClick(find<QPushButton>("action-primary"), Qt::LeftButton);
    testsupport::spin();
    // A depth of 2 here would mean the settings had opened over a page that never asked for them.
    EXPECT_EQ(root->navigator()->depth(), 1);
}

// The dialog belongs to the root window, not to the page it was opened from, so deleting the page
// does not take the message with it.
TEST_F(ActionDialogTest, DialogOfAPageStaysOverTheRootWhenThePageGoes)
{
    auto *page = new QWidget;
    root->navigator()->push(page);
    auto *dialog = ui::showErrorDialog(page, QStringLiteral("ບັນທຶກບໍ່ໄດ້"), QStringLiteral("x"));
    ASSERT_TRUE(dialog);
    root->navigator()->pop();
    // Popping may only schedule the deletion. Flushing it makes sure the page is really gone when
    // the dialog is checked.
    uitest::flushDeletes();
    EXPECT_EQ(dialog->parentWidget(), root.get());
    EXPECT_TRUE(dialog->isVisible());
    // A QPointer turns null when its object is deleted, so the call below receives a null context,
    // as work that finishes after its screen has closed would pass.
    QPointer<QWidget> gone(new QWidget);
    delete gone.data();
    auto *late = ui::showErrorDialog(gone, QStringLiteral("ບັນທຶກບໍ່ໄດ້"), QStringLiteral("x"));
    ASSERT_TRUE(late) << "work that outlived its screen still tells the program's window";
    EXPECT_EQ(late->parentWidget(), root.get());
}

// A widget in no root window (a screen still being built, or none at all) shows its dialogs
// and bars on the program's window.
TEST_F(ActionDialogTest, OutsideARootWindowTheProgramsWindowShowsIt)
{
    QWidget loose; // shown in no root window
    // Covers both ways of having no root window: no widget at all, and a widget without one among
    // its parents.
    for (QWidget *context : {static_cast<QWidget *>(nullptr), &loose}) {
        auto *dialog = ui::showActionDialog(
                context, QStringLiteral("info"), QStringLiteral("m"), QStringLiteral("t"));
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->parentWidget(), root.get());
        // Closed before the next turn, so each context opens its dialog on a window with no other
        // one in front.
        dialog->done(false);
        EXPECT_TRUE(ui::showMessageBar(context, QStringLiteral("x")));
        EXPECT_EQ(root->messageBars()->currentText(), QStringLiteral("x"));
    }
}

// Where two windows exist, the context widget decides which of them shows a dialog or bar. Each
// keeps its own list of dialogs and its own message bar.
TEST_F(ActionDialogTest, EachRootWindowShowsTheDialogsAndBarsOfItsOwnWidgets)
{
    // The second window has a navigator of its own but is given the same `pages` object of the
    // fixture.
    ui::RootWindow second(clock, {.home = [] { return new QWidget; }, .pages = &pages});
    QWidget *here = root->navigator()->top();
    QWidget *there = second.navigator()->top();
    EXPECT_EQ(ui::RootWindow::of(there), &second);
    auto *dialog = ui::showActionDialog(there, QStringLiteral("info"), QStringLiteral("m"), QStringLiteral("t"));
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->parentWidget(), &second);
    EXPECT_EQ(second.openDialogs(), QList<ui::ModalDialog *>{dialog});
    EXPECT_TRUE(root->openDialogs().isEmpty()) << "a second window takes no dialog of the first";
    // A widget of a dialog finds the window the dialog is in.
    EXPECT_TRUE(ui::showMessageBar(dialog->card(), QStringLiteral("ທີ່ນັ້ນ")));
    EXPECT_TRUE(ui::showMessageBar(here, QStringLiteral("ທີ່ນີ້")));
    // Both bars are read after both were shown, so a bar shared by the windows would be caught
    // holding the later text.
    EXPECT_EQ(second.messageBars()->currentText(), QStringLiteral("ທີ່ນັ້ນ"));
    EXPECT_EQ(root->messageBars()->currentText(), QStringLiteral("ທີ່ນີ້"));
}

// The caller builds the content and the buttons, and styledDialog() frames them with a title band
// and a close button. Closing by that button must give false and must not run the save handler.
TEST_F(ActionDialogTest, StyledDialogHasBandContentAndButtons)
{
    auto *content = new QLabel(QStringLiteral("ເນື້ອໃນ"));
    auto *save = new QPushButton(QStringLiteral("ບັນທຶກ"));
    auto *cancel = new QPushButton(QStringLiteral("ຍົກເລີກ"));
    auto *dialog = ui::styledDialog(
            content, QStringLiteral("inventory_2"), save, QStringLiteral("ເພີ່ມສະຕັອກ"), cancel);
    bool saved = false;
    // Tied to the dialog as context, so the connection ends with it. The handler itself finishes
    // the dialog with true.
    QObject::connect(save, &QPushButton::clicked, dialog, [&] {
        saved = true;
        dialog->done(true);
    });
    ASSERT_TRUE(dialog->open(root.get()));
    testsupport::spin();
    EXPECT_EQ(find<QLabel>("styledDialogTitle")->text(), QStringLiteral("ເພີ່ມສະຕັອກ"));
    EXPECT_LE(dialog->card()->width(), 460);
    // The card may take up to 86% of the window's height. int() cuts the fraction and the extra
    // pixel allows for rounding up: at 805 pixels the share is 692.3, so 693 still passes.
    EXPECT_LE(dialog->card()->height(), int(root->height() * 0.86) + 1);
    EXPECT_GT(save->width(), cancel->width()) << "the primary button fills the row";

    auto closed = ui::dialogResult(dialog);
    QTest::mouseClick(find<QToolButton>("styledDialogClose"), Qt::LeftButton);
    EXPECT_FALSE(testsupport::run(std::move(closed)));
    // Tells apart the two ways out: a false result alone would not show that the save handler
    // stayed silent.
    EXPECT_FALSE(saved);
}

} // namespace
