/*
 * Drives the table QR page through real widgets and checks what a guest or a printer would
 * receive. Codes are read back from rendered labels or printed pages and compared with the payload
 * the page reports for the same spot key, so a wrong link and an unreadable picture both fail. The
 * fixture keeps one page on the navigator, finds its widgets by indexed names such as
 * tableQrCard0, and collects log lines for failures that show no dialog. Print jobs are read from
 * the printing fixture's dialogs and directs lists.
 */
#include "ui/tables/table_qr_screen.h"

#include "base/log.h"
#include "core/tables/table_qr_read.h"
#include "ui/kit/widgets/label_text.h"
#include "ui/kit/widgets/line_clamp_label.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/pages/navigator.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>

#include "../printing/printing_fixture.h"

using core::TableZone;

namespace {

// The plain flag decides the spot keys: zone A with numbers 3 and plain unset gives "A 3", while a
// plain zone B with 5 gives just "5".
TableZone qrZone(const char *id, const char *name, const char *numbers, bool plain)
{
    TableZone z;
    z.id = id;
    z.name = name;
    z.numbers = numbers;
    z.icon = "table";
    z.plain = plain;
    z.color = 0xFF2E7D32;
    return z;
}

class TableQrScreenTest : public uitest::PrintingTest
{
protected:
    // The shop's online menu address the codes link below.
    const std::function<QString()> menuBase = [] { return QStringLiteral("https://shop.example/menu"); };

    void SetUp() override
    {
        PrintingTest::SetUp();
        base::setLogSink([this](const QString &line) { log << line; });
    }
    void TearDown() override
    {
        // The sink writes to this fixture's log, so it is dropped before the base teardown, whose
        // own log lines must not reach it.
        base::setLogSink({});
        PrintingTest::TearDown();
    }

    // The arguments pick the mode: all empty gives the plain counter, a number list gives exactly
    // those spots, and zones give the spots of each zone in turn.
    void open(QString unitLabel, QString numbers, QList<TableZone> zones = {})
    {
        if (screen) // one screen at a time, so names find this one's widgets
            root->navigator()->pop();
        settle();
        screen = new ui::TableQrScreen(printingServices, menuBase, QStringLiteral("s1"),
                std::move(unitLabel), std::move(numbers),
                std::move(zones));
        root->navigator()->push(screen);
        settle();
    }
    // Probes card names from 0 and stops at the first one missing, so the count relies on the page
    // numbering its cards without gaps.
    int cards() const
    {
        int n = 0;
        while (find(QStringLiteral("tableQrCard%1").arg(n).toLatin1().constData()))
            ++n;
        return n;
    }
    QStringList keys() const
    {
        QStringList out;
        for (int i = 0; i < cards(); ++i)
            out << find(QStringLiteral("tableQrCard%1").arg(i).toLatin1().constData())->property("spotKey").toString();
        return out;
    }
    // Grabs the label as painted and scans the picture, so size, margins and contrast are tested
    // along with the text. A missing label gives a marker that matches no payload, and the
    // comparison fails instead of crashing.
    QStringList cardCode(int i) const
    {
        auto *code = find<QLabel>(QStringLiteral("tableQrCode%1").arg(i).toLatin1().constData());
        return code ? tabletest::readQrCodes(code->grab().toImage()) : QStringList{"<no code>"};
    }
    QString payload(const char *key) const { return screen->qrDataFor(QString::fromUtf8(key)); }
    bool problemShown() const { return find("actionDialog") != nullptr; }
    QString problemDetail() const
    {
        auto *detail = find<ui::LineClampLabel>("actionDetail");
        return detail ? detail->text() : QStringLiteral("<no detail>");
    }

    // Stays set after a pop. A test that pops the page itself must store a new screen here before
    // calling open(), which would otherwise pop a second time.
    ui::TableQrScreen *screen = nullptr;
    QStringList log;
};

} // namespace

TEST_F(TableQrScreenTest, PayloadCopiedEqualsTheCodeOnTheCard)
{
    // The payload needs no printing services and no page on show, and the key need not be one of
    // the screen's spots: this one has only counter spots.
    EXPECT_EQ(ui::TableQrScreen({}, menuBase, "s1", "", "", {}).qrDataFor("A 3"),
            QStringLiteral("https://shop.example/menu/?q=czF8QSAz"));
    open(QStringLiteral("ໂຕະ"), "", {qrZone("a", "A", "3", false), qrZone("b", "B", "5", true)});
    ASSERT_EQ(keys(), (QStringList{"A 3", "5"}));
    EXPECT_TRUE(payload("5").endsWith("?q=czF8NQ=="));
    EXPECT_EQ(labelText("tableQrTitle"), QStringLiteral("QR Code ຕິດບ່ອນນັ່ງ"));

    // The payload by key, the code scanned from the card and the copied link must agree, so a
    // guest who is sent the link and one who scans reach the same address.
    for (int i = 0; i < 2; ++i) {
        const QString key = keys()[i];
        EXPECT_EQ(cardCode(i), QStringList{screen->qrDataFor(key)}) << key.toStdString();
        click(QStringLiteral("tableQrCopy%1").arg(i).toLatin1().constData());
        EXPECT_EQ(QStringList{QGuiApplication::clipboard()->text()}, cardCode(i));
    }
    ui::MessageBarHost *bar = root->messageBars();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->currentText(), QStringLiteral("📋 ກ໊ອບປີ້ລິ້ງແລ້ວ — ສົ່ງໃຫ້ລູກຄ້າໄດ້ເລີຍ"));
    clock.advance(2100);
    settle();
    EXPECT_FALSE(bar->isShowing());
}

TEST_F(TableQrScreenTest, ZoomDialogShowsTheCodeAndItsActions)
{
    open(QStringLiteral("ໂຕະ"), "1-3, VIP");
    // Cards count from 0, so "1-3, VIP" puts VIP at index 3.
    click("tableQrZoom3");
    ASSERT_TRUE(shown("tableQrZoomDialog"));
    EXPECT_EQ(labelText("tableQrZoomTitle"), QStringLiteral("QR Code ໂຕະ VIP"));
    auto *code = find<QLabel>("tableQrZoomCode");
    ASSERT_TRUE(code);
    EXPECT_EQ(code->size(), QSize(300, 300));
    EXPECT_EQ(tabletest::readQrCodes(code->grab().toImage()), QStringList{payload("VIP")});

    // Emptied first, so the link found afterwards can only come from this copy button.
    QGuiApplication::clipboard()->clear();
    click("tableQrZoomCopy");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), payload("VIP"));
    EXPECT_TRUE(shown("tableQrZoomDialog"));

    click("tableQrZoomA4");
    ASSERT_TRUE(testsupport::spinUntil([this] { return !printing.dialogs.empty(); }));
    EXPECT_EQ(printing.dialogs[0].job, "QR_Table_VIP");
    EXPECT_TRUE(shown("tableQrZoomDialog"));

    click("tableQrZoomClose");
    EXPECT_FALSE(find("tableQrZoomDialog"));
}

TEST_F(TableQrScreenTest, CounterModeCountsSpots)
{
    open("", "");
    EXPECT_EQ(labelText("tableQrTitle"), QStringLiteral("QR Code ຕິດ"));
    EXPECT_EQ(labelText("tableQrCount"), " 10  ");
    EXPECT_EQ(cards(), 10);
    EXPECT_EQ(keys().last(), "10");
    EXPECT_TRUE(shown("tableQrMinus"));
    EXPECT_FALSE(shown("tableQrChips"));
    // Nine clicks take ten spots down to one. The button is then disabled, and the remaining
    // rounds do nothing.
    for (int i = 0; i < 12; ++i)
        if (button("tableQrMinus")->isEnabled())
            click("tableQrMinus");
    EXPECT_EQ(keys(), QStringList{"1"});
    // Goes past the disabled button to show that the plan itself also stops at one spot.
    screen->plan().decrement();
    EXPECT_EQ(screen->plan().spotCount(), 1);
    for (int i = 0; i < 11; ++i)
        click("tableQrPlus");
    EXPECT_EQ(cards(), 12);
    EXPECT_EQ(labelText("tableQrCount"), " 12  ");
}

TEST_F(TableQrScreenTest, ListModesAndZoneChips)
{
    open(QStringLiteral("ໂຕະ"), "1-3, VIP");
    EXPECT_EQ(keys(), (QStringList{"1", "2", "3", "VIP"}));
    EXPECT_EQ(labelText("tableQrCount"), QStringLiteral(" 4 ໂຕະ "));
    EXPECT_FALSE(shown("tableQrMinus"));
    EXPECT_FALSE(shown("tableQrPlus"));

    open(QStringLiteral("ໂຕະ"), "", {qrZone("a", "A", "1-2", false), qrZone("b", "B", "5", true)});
    EXPECT_EQ(keys(), (QStringList{"A 1", "A 2", "5"}));
    EXPECT_TRUE(shown("tableQrChips"));
    EXPECT_TRUE(shown("tableQrChip-all"));
    click("tableQrChip-b");
    EXPECT_EQ(keys(), QStringList{"5"});
    EXPECT_EQ(labelText("tableQrCount"), QStringLiteral(" 1 ບ່ອນນັ່ງ "));
    click("tableQrChip-b"); // the chosen chip stays chosen
    EXPECT_EQ(keys(), QStringList{"5"});
    // Printing follows the chosen chip: with zone b selected, the job is one page holding only the
    // code for 5, not all three cards.
    click("tableQrPrintAll");
    ASSERT_TRUE(testsupport::spinUntil([this] { return !printing.dialogs.empty(); }));
    EXPECT_EQ(printing.dialogs[0].job, "QR_Tables");
    const auto pages = tabletest::readQrPages(printing.dialogs[0].doc);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0], QStringList{payload("5")});
    click("tableQrChip-all");
    EXPECT_EQ(cards(), 3);

    // A blank number list stands for 1 to 40, so zone A gives 40 cards and B one more. Index 39 is
    // therefore the last card of A.
    open("", "", {qrZone("a", "A", " ", false), qrZone("b", "B", "1", true)});
    EXPECT_EQ(cards(), 41);
    EXPECT_EQ(keys()[39], "A 40");

    // Two plain zones may share a number. Both cards stay, and their codes are equal because the
    // payload is built from the key, which doesn't carry the zone.
    open("", "", {qrZone("a", "A", "7", true), qrZone("b", "B", "7", true)});
    ASSERT_EQ(keys(), (QStringList{"7", "7"}));
    EXPECT_EQ(cardCode(0), cardCode(1));
}

TEST_F(TableQrScreenTest, PrintAllDirectToTheDocumentPrinter)
{
    prefs.setString("doc_print_mode", "direct");
    prefs.setString("doc_printer_name", "Office");
    printing.installed = {{QStringLiteral("Office")}};
    open("", "");
    click("tableQrPrintAll");
    ASSERT_TRUE(testsupport::spinUntil([this] { return !printing.directs.empty(); }));
    EXPECT_EQ(printing.directs[0].printer, "Office");
    EXPECT_EQ(printing.directs[0].job, "QR_Tables");
    const auto pages = tabletest::readQrPages(printing.directs[0].doc);
    // Ten codes on three pages with two on the last fits four to a page: 4 + 4 + 2.
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[2], (QStringList{payload("10"), payload("9")}));
    EXPECT_TRUE(printing.dialogs.empty());
    EXPECT_FALSE(problemShown());
}

TEST_F(TableQrScreenTest, A4FailuresShowThePrinterProblem)
{
    open(QStringLiteral("ໂຕະ"), "1-2");
    printing.dialogThrows = true;
    testsupport::run(screen->printOneQr("1"));
    settle();
    ASSERT_TRUE(problemShown());
    EXPECT_EQ(problemDetail(), "dialog failed");
    click("action-primary");

    printing.dialogThrows = false;
    // Emptied so that the last check speaks for this print alone: a missing font stops the job
    // before a print dialog is reached.
    printing.dialogs.clear();
    screen->setFontFile(QStringLiteral("/nonexistent/NotoSansLao-Regular.ttf"));
    testsupport::run(screen->printAllQrs());
    settle();
    ASSERT_TRUE(problemShown());
    EXPECT_TRUE(problemDetail().contains("font file missing")) << problemDetail().toStdString();
    EXPECT_TRUE(printing.dialogs.empty());
}

TEST_F(TableQrScreenTest, ThermalTicket)
{
    open(QStringLiteral("ໂຕະ"), "1-2");
    // Card 1 is spot 2. Unlike the A4 button, the thermal one closes the zoom dialog as it starts.
    click("tableQrZoom1");
    click("tableQrZoomThermal");
    EXPECT_FALSE(find("tableQrZoomDialog"));
    ASSERT_TRUE(root->messageBars());
    EXPECT_EQ(root->messageBars()->currentText(), QStringLiteral("🧾 ກຳລັງພິມ QR ..."));
    // No receipt printer: the ticket goes to the system's printing.
    ASSERT_TRUE(testsupport::spinUntil([this] { return !printing.dialogs.empty(); }));
    settle();
    EXPECT_FALSE(problemShown());

    // Nothing printed: the service says so on the console and raises nothing.
    printing.dialogAnswer = false;
    urls.answer = false;
    log.clear();
    testsupport::run(screen->printTableThermal("1"));
    settle();
    EXPECT_TRUE(log.join('\n').contains(QStringLiteral("❌ Print QR slip error"))) << log.join('\n').toStdString();
    EXPECT_FALSE(problemShown());

    // A screen made without printing services: the printer-problem dialog.
    root->navigator()->pop();
    settle();
    screen = new ui::TableQrScreen({}, menuBase, QStringLiteral("s1"), QStringLiteral("ໂຕະ"), "1-2", {});
    root->navigator()->push(screen);
    settle();
    testsupport::run(screen->printTableThermal("1"));
    settle();
    EXPECT_TRUE(problemShown());
}
