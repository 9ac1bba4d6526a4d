// A held bill handed to its customer: the receipt ticket on a network printer, the A5 ticket
// on paper and as a picture, the status message, and what a failure of each shows.

#include "holds_fixture.h"

#include "core/holds/hold_share.h"
#include "core/print/fake_printing.h"
#include "data/images/share_ui.h"
#include "support/loopback_printer.h"
#include "support/print_devices.h"
#include "ui/holds/hold_outputs.h"
#include "ui/cart/counter_settings.h"
#include "ui/kit/widgets/label_text.h"
#include "ui/kit/dialogs/message_bar_host.h"

#include <QFile>
#include <QLabel>
#include <QTcpServer>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using holdstest::line;

namespace {

// Keeps what the outputs hand over for sharing. The failure is thrown before anything is recorded,
// so a failed share leaves both lists as they were.
class RecordingShare final : public data::ShareUi
{
public:
    // Answers as a save dialog that was cancelled.
    QCoro::Task<std::optional<QString>> askSavePath(QString, QString) override
    {
        co_return std::nullopt;
    }
    QCoro::Task<> fileSaved(QString) override { co_return; }
    QCoro::Task<> shareFiles(QStringList paths, QString text) override
    {
        if (fails)
            throw base::Error(u"ແບ່ງປັນບໍ່ໄດ້"_s);
        files << paths;
        texts << text;
        co_return;
    }
    QCoro::Task<> shareText(QString text) override
    {
        texts << text;
        co_return;
    }
    bool fails = false;
    QStringList files;
    QStringList texts;
};

class HoldOutputs : public holdstest::HoldsTest
{
protected:
    // Call this first in each test: the counter must be open before holds() can be reached, and
    // the ticket is stored here. It totals 80,000 with 30,000 paid, which leaves the 50,000 that
    // the status message asks for.
    void openWithOutputs()
    {
        openCounter();
        printing.dialogAnswer = false; // no system printer takes a job
        urls.answer = false;
        // The context is built anew on each call of this function, so printer settings a test
        // changes afterwards still take effect.
        holds().setPrintContext([this] {
            return core::PrintContext{prefs, clock, testsupport::secureRandom(), {}, printing, urls,
                    testsupport::loopbackNet(), temp.path(), nullptr,
                    testsupport::noBluetooth(), testsupport::programModules()};
        });
        holds().setShareUi(&share);
        ticket = storeTicket(u"Noy"_s, {line("p1", "ຈໍມືຖື", 80000)}, 30000);
    }
    ui::HoldOutputs &outputs() { return *holds().outputs(); }
    void usePrinter(quint16 port)
    {
        prefs.setString(u"net_printer_ip"_s, u"127.0.0.1"_s);
        prefs.setInt(u"net_printer_port"_s, port);
    }
    // Reads the ticket back from the store instead of using the copy in the fixture, so that a
    // write made by an output would show up in a comparison.
    base::Json storedDoc() { return *shop->documents().doc(u"holds"_s, ticket.id); }

    testsupport::FakePrinting printing;
    testsupport::FakeUrls urls;
    RecordingShare share;
    QTemporaryDir temp;
    core::HoldTicket ticket;
};

TEST_F(HoldOutputs, TheReceiptTicketReachesTheNetworkPrinter)
{
    openWithOutputs();
    testsupport::LoopbackPrinter printer;
    usePrinter(printer.port());
    testsupport::runOnClock(outputs().printHold(screen(), ticket), clock);
    // The stream is complete only once the printer's side has seen the connection close, so the
    // bytes are checked after that.
    ASSERT_TRUE(testsupport::spinUntil([&] { return printer.closed > 0; }));
    // 1d 56 00 is the ESC/POS full cut command. Finding it at the very end shows that nothing was
    // lost after the ticket's body.
    EXPECT_TRUE(printer.stream().endsWith(QByteArray::fromHex("1d5600"))) << "a whole ticket, cut";
    EXPECT_FALSE(find("actionDialog"));
}

TEST_F(HoldOutputs, ARefusedPrinterShowsWhatFailedAndLeavesTheTicketAlone)
{
    openWithOutputs();
    quint16 closedPort = 0;
    {
        QTcpServer gone;
        // Port 0 lets the system pick a free port. The server is destroyed at the end of this
        // block, so the number then belongs to a port where nobody listens and the connection is
        // refused.
        gone.listen(QHostAddress::LocalHost, 0);
        closedPort = gone.serverPort();
    }
    usePrinter(closedPort);
    // Taken before the first of the three failures and compared after the last, so one check
    // covers all of them.
    const base::Json before = storedDoc();
    testsupport::runOnClock(outputs().printHold(screen(), ticket), clock);
    settle();
    ASSERT_TRUE(find("actionDialog"));
    EXPECT_EQ(labelText("actionTitle"), u"ພິມໃບຮັບງານບໍ່ໄດ້"_s);
    // Each failure opens a dialog with the same object name. This one has to go before the next
    // output runs, or the next lookup could be met by the old dialog.
    click("action-close");

    printing.dialogThrows = true;
    testsupport::runOnClock(outputs().printHoldA5(screen(), ticket), clock);
    settle();
    ASSERT_TRUE(find("actionDialog"));
    EXPECT_EQ(labelText("actionTitle"), u"ພິມໃບຮັບງານ A5ບໍ່ໄດ້"_s);
    ASSERT_FALSE(printing.dialogs.empty());
    EXPECT_EQ(printing.dialogs.back().job, u"Vexlo_R-0001"_s);
    click("action-close");

    share.fails = true;
    testsupport::runOnClock(outputs().shareHoldImage(screen(), ticket), clock);
    settle();
    ASSERT_TRUE(find("actionDialog"));
    EXPECT_EQ(labelText("actionTitle"), u"ສົ່ງຮູບບໍ່ໄດ້"_s);
    EXPECT_EQ(storedDoc(), before) << "printing and sharing never change a ticket";
}

// The cashier cancelling the system print dialog is no printer fault: a plain note, no dialog.
TEST_F(HoldOutputs, ACancelledPrintDialogIsNotBlamedOnThePrinter)
{
    openWithOutputs();
    printing.dialogCancelled = true;
    // No network printer is set in this test, so the receipt goes to the system print dialog,
    // which the recorded dialog below confirms.
    testsupport::runOnClock(outputs().printHold(screen(), ticket), clock);
    settle();
    ASSERT_FALSE(printing.dialogs.empty());
    EXPECT_FALSE(find("actionDialog"));
    ASSERT_TRUE(root->messageBars());
    EXPECT_EQ(root->messageBars()->currentText(), u"ບໍ່ໄດ້ພິມ"_s);
}

TEST_F(HoldOutputs, ThePictureAndTheStatusMessageGoToTheShareWithTheirTexts)
{
    openWithOutputs();
    testsupport::runOnClock(outputs().shareHoldImage(screen(), ticket), clock);
    ASSERT_EQ(share.files.size(), 1);
    EXPECT_TRUE(share.files[0].endsWith(u"/R-0001.png"_s));
    QFile png(share.files[0]);
    ASSERT_TRUE(png.open(QIODevice::ReadOnly));
    // A PNG file opens with an eight-byte signature, of which the first four are compared here.
    EXPECT_TRUE(png.read(8).startsWith("\x89PNG"));
    const QString url = holds().statusUrl(ticket);
    // Only the end of the address is fixed here: the status path, then the ticket's id.
    EXPECT_TRUE(url.endsWith(u"/s/_j/s1."_s + ticket.id)) << url.toStdString();
    EXPECT_EQ(share.texts.last(), u"ໃບຮັບເຄື່ອງ R-0001 · ເບິ່ງສະຖານະ: "_s + url);

    // The list's link button sends the status message of the ticket as stored.
    openListAt(ticket.id);
    ASSERT_TRUE(sheet());
    clickIn(sheet(), "holdDetailLink");
    EXPECT_EQ(share.texts.last(), core::holdLinkMessage(ticket, url, screen()->model()->settings()->prefs().shopName));
    // The amount due is the total of 80,000 less the deposit of 30,000.
    EXPECT_TRUE(share.texts.last().contains(u"ຍອດທີ່ຕ້ອງຈ່າຍ: 50,000 ກີບ"_s));
    EXPECT_TRUE(sheet()) << "the outputs leave the sheet open";
}

} // namespace
