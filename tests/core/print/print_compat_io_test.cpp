/*
 * Follows a receipt through its printing routes: a direct print to an installed printer, then the
 * print dialog, then a saved PDF opened in a viewer. The fixture holds fakes for the printing
 * service, the URL opener and the clock; a test sets how they answer, prints, and reads the calls
 * they recorded. The later tests cover printing directly to a named printer, where the result is a
 * plain true or false. Time limits are checked by moving the manual clock, so no test waits for
 * real seconds.
 */
#include "core/print/transport/print_compat_io.h"

#include "base/async.h"
#include "base/prefs.h"
#include "core/print/fake_printing.h"
#include "support/async_test.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using core::PdfOutcome;
using testsupport::FakePrinting;
using testsupport::FakeUrls;
using testsupport::run;

// A single blank page is enough, because the tests look at where the job goes and not at what is
// on it.
core::PageDocument receiptPage()
{
    core::PageDocument doc;
    doc.addPage(QSizeF(204, 400));
    doc.draw([](QPainter &) {});
    return doc;
}

class SystemPrintRoute : public testing::Test
{
protected:
    // Gathers the fixture's fakes for one print call; PDFs saved by that call land in the
    // temporary folder, which is removed with the fixture.
    core::PrintSystem sys() { return core::PrintSystem{prefs, printing, urls, clock, modules, temp.path()}; }

    base::MemoryPrefs prefs;
    FakePrinting printing;
    FakeUrls urls;
    base::ManualClock clock;
    base::Modules modules{QString()}; // no PDF is read on these routes
    QTemporaryDir temp;
};

struct ChoiceCase
{
    const char *name;
    const char *setting;
    // Each entry pairs a printer's name with whether it is the default one.
    QList<core::SystemPrinter> installed;
    const char *chosen;
};

TEST_F(SystemPrintRoute, ReceiptGoesToTheChosenThenDefaultThenFirstPrinter)
{
    // The setting is trimmed and then matched with letter case counting, so "kitchen" misses
    // "Kitchen" and the default, Office, is used. Without a default the first installed printer is
    // taken.
    const ChoiceCase cases[] = {
        {"exact name", "Kitchen", {{"Office", true}, {"Kitchen", false}}, "Kitchen"},
        {"padded setting", "  Kitchen ", {{"Office", true}, {"Kitchen", false}}, "Kitchen"},
        {"removed printer", "Gone", {{"Office", false}, {"Front", true}}, "Front"},
        {"other letter case", "kitchen", {{"Office", true}, {"Kitchen", false}}, "Office"},
        {"no default", "Gone", {{"Office", false}, {"Front", false}}, "Office"},
        {"no setting", "", {{"Office", false}, {"Front", true}}, "Front"},
    };
    for (const ChoiceCase &c : cases) {
        // The fake keeps adding to its record, so it is emptied for each row to hold just that
        // row's call.
        printing.directs.clear();
        printing.installed = c.installed;
        prefs.setString(QStringLiteral("win_printer_name"), QString::fromUtf8(c.setting));
        EXPECT_EQ(run(core::printPdf(receiptPage(), sys())), PdfOutcome::Printed) << c.name;
        ASSERT_EQ(printing.directs.size(), 1u) << c.name;
        EXPECT_EQ(printing.directs[0].printer, QString::fromUtf8(c.chosen)) << c.name;
        EXPECT_EQ(printing.directs[0].job, QStringLiteral("Document")) << c.name;
        EXPECT_EQ(printing.directs[0].fit, core::PageDocument::Fit::DocumentPages) << c.name;
        EXPECT_TRUE(printing.dialogs.empty()) << c.name;
    }
}

TEST_F(SystemPrintRoute, RefusedOrMissingPrinterOpensTheDialog)
{
    printing.installed = {{"Office", true}};
    // The printer is found but refuses the job, and the receipt still counts as printed because
    // the dialog accepts it.
    printing.directAnswer = false;
    EXPECT_EQ(run(core::printPdf(receiptPage(), sys())), PdfOutcome::Printed);
    ASSERT_EQ(printing.dialogs.size(), 1u);
    EXPECT_EQ(printing.dialogs[0].job, QStringLiteral("Vexlo_Receipt"));
    EXPECT_EQ(printing.dialogs[0].format, core::PageFormat::a4());

    // No printer installed: straight to the dialog.
    printing.installed.clear();
    printing.directs.clear();
    EXPECT_EQ(run(core::printPdf(receiptPage(), sys())), PdfOutcome::Printed);
    EXPECT_TRUE(printing.directs.empty());
    // The dialog record is not cleared between the steps, so the count grows by one with each
    // fallback.
    EXPECT_EQ(printing.dialogs.size(), 2u);

    // The service throwing while listing is logged and passed over too.
    printing.listThrows = true;
    EXPECT_EQ(run(core::printPdf(receiptPage(), sys())), PdfOutcome::Printed);
    EXPECT_EQ(printing.dialogs.size(), 3u);
}

TEST_F(SystemPrintRoute, HangingPrinterCountsAsNotPrintedAfterTwentySeconds)
{
    printing.installed = {{"Office", true}};
    // The direct print gives no answer, so only the manual clock can end the wait.
    printing.directHangs = true;
    std::optional<PdfOutcome> out;
    // The print system and the output pointer are passed as parameters, so they live in the
    // coroutine frame and not in the temporary lambda.
    base::spawn([](core::PrintSystem s, std::optional<PdfOutcome> *o) -> QCoro::Task<> {
        *o = co_await core::printPdf(receiptPage(), s);
    }(sys(), &out), QStringLiteral("print"));
    testsupport::spin();
    // Just before the limit there is neither a result nor a dialog. The last millisecond gives up
    // on the printer and opens the dialog, whose success is why the outcome is Printed.
    clock.advance(core::kReceiptDirectTimeoutMs - 1);
    testsupport::spin();
    EXPECT_FALSE(out.has_value());
    EXPECT_TRUE(printing.dialogs.empty());
    clock.advance(1);
    ASSERT_TRUE(testsupport::spinUntil([&] { return out.has_value(); }));
    EXPECT_EQ(*out, PdfOutcome::Printed);
    EXPECT_EQ(printing.dialogs.size(), 1u);
}

TEST_F(SystemPrintRoute, CancelledDialogSavesAndOpensThePdfWhateverTheFolderName)
{
    // The second name holds spaces and characters that a command shell treats specially; the saved
    // file's path must reach the opener with them unchanged.
    for (const QString folder : {QStringLiteral("plain"), QStringLiteral("a&b ^c \"d\" %TEMP%")}) {
        QTemporaryDir dir;
        ASSERT_TRUE(QDir(dir.path()).mkdir(folder));
        core::PrintSystem s{prefs, printing, urls, clock, modules, QDir(dir.path()).filePath(folder)};
        printing.dialogAnswer = false;
        urls.opened.clear();
        EXPECT_EQ(run(core::printPdf(receiptPage(), s)), PdfOutcome::FileOpened);
        ASSERT_EQ(urls.opened.size(), 1u);
        const QString path = urls.opened[0].toLocalFile();
        // The number in the file name is the manual clock's time, so the test can predict the
        // exact name.
        EXPECT_EQ(QFileInfo(path).fileName(), QStringLiteral("vexlo_receipt_%1.pdf").arg(clock.nowMs()));
        EXPECT_EQ(QFileInfo(path).absolutePath(), QDir(dir.path()).filePath(folder));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f.readAll().startsWith("%PDF"));
    }
}

// With no viewer to fall back on, a cancelled dialog is the user's choice and a dialog that
// printed nothing is a failure; the viewer still gets the file after either.
TEST_F(SystemPrintRoute, ACancelledDialogIsToldApartFromAFailedOne)
{
    const struct
    {
        const char *name;
        bool cancelled;
        bool viewer;
        PdfOutcome expected;
    } cases[] = {
        {"cancelled, no viewer", true, false, PdfOutcome::Cancelled},
        {"failed, no viewer", false, false, PdfOutcome::Nothing},
        {"cancelled, viewer", true, true, PdfOutcome::FileOpened},
    };
    for (const auto &c : cases) {
        printing.dialogCancelled = c.cancelled;
        // The dialog prints nothing in any row, so the outcome depends on the cancelled flag and
        // the viewer alone. A viewer that opens the file outweighs the cancellation.
        printing.dialogAnswer = false;
        urls.answer = c.viewer;
        EXPECT_EQ(run(core::printPdf(receiptPage(), sys())), c.expected) << c.name;
    }
}

TEST_F(SystemPrintRoute, EveryWayFailingIsReportedNotThrown)
{
    // No printer is installed in this test, so the route begins at the dialog. Its exception must
    // not escape, and the opener's refusal then leaves nothing that worked.
    printing.dialogThrows = true;
    urls.answer = false;
    EXPECT_EQ(run(core::printPdf(receiptPage(), sys())), PdfOutcome::Nothing);
    // The target folder has not been created, so this also covers a place where the PDF cannot be
    // saved.
    core::PrintSystem unwritable{
            prefs, printing, urls, clock, modules, temp.filePath(QStringLiteral("missing/folder"))};
    EXPECT_EQ(run(core::printPdf(receiptPage(), unwritable)), PdfOutcome::Nothing);
}

TEST_F(SystemPrintRoute, DirectPrintNeedsTheExactName)
{
    printing.installed = {{"Office", true}, {"Labels", false}};
    EXPECT_TRUE(run(core::printPdfDirect(receiptPage(), QStringLiteral("Office"), QStringLiteral("Job"), sys())));
    EXPECT_FALSE(run(core::printPdfDirect(receiptPage(), QStringLiteral("office"), QStringLiteral("Job"), sys())));
    EXPECT_FALSE(run(core::printPdfDirect(receiptPage(), QStringLiteral("Office "), QStringLiteral("Job"), sys())));
    // Only the exact name was sent on. Unlike the receipt setting, the name is not trimmed, and
    // there is no fallback to a default printer.
    ASSERT_EQ(printing.directs.size(), 1u);
    EXPECT_EQ(printing.directs[0].job, QStringLiteral("Job"));

    // The job name is built from the printer's name, and the page is fitted to the printer's paper
    // instead of keeping the document's page size.
    EXPECT_TRUE(run(core::printPdfToPrinter(receiptPage(), QStringLiteral("Labels"), sys())));
    EXPECT_EQ(printing.directs.back().job, QStringLiteral("Vexlo_Labels"));
    EXPECT_EQ(printing.directs.back().fit, core::PageDocument::Fit::PrinterPaper);

    printing.listThrows = true;
    // A listing that throws becomes an ordinary false here and an empty list below, so callers
    // have no exception to handle.
    EXPECT_FALSE(run(core::printPdfDirect(receiptPage(), QStringLiteral("Office"), QStringLiteral("Job"), sys())));
    EXPECT_TRUE(core::listSystemPrinters(printing).isEmpty());
    printing.listThrows = false;
    EXPECT_EQ(core::listSystemPrinters(printing), (QStringList{"Office", "Labels"}));
}

TEST_F(SystemPrintRoute, DirectPrintGivesUpAfterThirtySeconds)
{
    printing.installed = {{"Office", true}};
    printing.directHangs = true;
    std::optional<bool> out;
    base::spawn([](core::PrintSystem s, std::optional<bool> *o) -> QCoro::Task<> {
        *o = co_await core::printPdfDirect(receiptPage(), QStringLiteral("Office"), QStringLiteral("Job"), s);
    }(sys(), &out), QStringLiteral("print"));
    testsupport::spin();
    // The limit is exact here too: nothing is reported one millisecond early, and at the limit the
    // caller gets false.
    clock.advance(core::kDirectPrintTimeoutMs - 1);
    testsupport::spin();
    EXPECT_FALSE(out.has_value());
    clock.advance(1);
    ASSERT_TRUE(testsupport::spinUntil([&] { return out.has_value(); }));
    EXPECT_FALSE(*out);
}

} // namespace
