// The shift history over a SQLite store through the document facade: closed shifts only, the
// stored results on cards and in the detail, the 60 newest, and reprints to a loopback printer.

#include "support/print_devices.h"
#include "ui/backoffice/shift_history_screen.h"

#include "base/prefs.h"
#include "base/random.h"
#include "core/docstore/firebase_firestore.h"
#include "core/money/shop_currency.h"
#include "core/print/bluetooth_print_service.h"
#include "core/print/fake_printing.h"
#include "data/audit/audit_log.h"
#include "data/docstore/repo_fs_backend.h"
#include "data/store/pos_repository.h"
#include "support/loopback_printer.h"
#include "support/money_values.h"
#include "ui/kit/pages/navigator.h"
#include "ui/facade_page_fixture.h"

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using base::Json;

namespace {

// Shows the shift history over stored shift documents and reprints through a printer on the
// loopback interface. Tests write shifts with save() and then read the cards and the detail. The
// print settings sit in memory, so a test can point them at a live or a dead port.
class ShiftHistoryTest : public uitest::FacadePageTest
{
protected:
    void SetUp() override
    {
        FacadePageTest::SetUp();
        // Both fakes answer no, so neither the print dialog nor an opened link can pass for a
        // print that worked.
        printing.dialogAnswer = false;
        urls.answer = false;
    }
    // A shift that opened at 08:00 on 1 March and closed `minute` minutes later. The money agrees
    // with itself: 500,000 + 1,000,000 = 1,500,000 expected, and the counted cash is that plus
    // `difference`, which is negative when cash is short.
    core::Shift closed(int minute, qint64 difference)
    {
        core::Shift s;
        s.openTime = core::DateTime::fromMs(QDateTime(QDate(2025, 3, 1), QTime(8, 0)).toMSecsSinceEpoch());
        s.closeTime = core::DateTime::fromMs(
                QDateTime(QDate(2025, 3, 1), QTime(8, 0)).addSecs(60 * minute).toMSecsSinceEpoch());
        s.startCash = testmoney::kip(500000);
        s.cashSales = testmoney::kip(1000000);
        s.expectedCash = testmoney::kip(1500000);
        s.endCash = testmoney::kip(1500000 + difference);
        s.cashDifference = testmoney::kip(difference);
        s.totalSales = testmoney::kip(1200000);
        s.isOpen = false;
        return s;
    }
    // Writes through the facade, the same way the screen reads. Saving under an id already used
    // replaces that document.
    void save(const QString &id, const core::Shift &s)
    {
        testsupport::run(firestore.collection(u"shops/s1/shifts"_s).doc(id).set(s.toJson()));
    }
    ui::ShiftHistoryScreen *open()
    {
        // The screen gets a function that builds the print context, not a finished one, and the
        // context it builds uses the fixture's prefs, fakes and loopback network.
        auto *screen = new ui::ShiftHistoryScreen({u"s1"_s, u"Shop"_s, std::nullopt, u"58"_s},
                firestore, clock, [this] {
                    return core::PrintContext{prefs, clock, testsupport::secureRandom(), {}, printing, urls,
                            testsupport::loopbackNet(), dir.path(), nullptr,
                    testsupport::noBluetooth(), testsupport::programModules()};
                });
        ui::Navigator::of(root.get())->push(screen);
        // The list arrives after the push, so the loading mark has to go before cards or the empty
        // text mean anything.
        testsupport::spinUntil([&] { return !find("shiftHistoryLoading"); });
        settle();
        return screen;
    }
    // Cards are reached as plain QWidgets, which have no click(), so a mouse click is sent to
    // them.
    void tap(QWidget *w)
    {
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(5, 5));
        settle();
    }
    // Lets the print run, moving the manual clock along for its waits.
    void runPrint(const std::function<bool()> &done)
    {
        // At most 400 steps of 50 ms, or 20 seconds on the manual clock. It also returns when
        // `done` was never met, so the caller checks the result itself.
        for (int i = 0; i < 400 && !done(); ++i) {
            clock.advance(50);
            testsupport::spin(2);
        }
        settle();
    }

    base::MemoryPrefs prefs;
    testsupport::FakePrinting printing;
    testsupport::FakeUrls urls;
};

TEST_F(ShiftHistoryTest, ClosedShiftsWithTheirStoredResults)
{
    // Starts from a closed shift and takes away what marks it as closed: the flag and the closing
    // time.
    core::Shift open_ = closed(0, 0);
    open_.isOpen = true;
    open_.closeTime.reset();
    save(u"open"_s, open_);
    open();
    EXPECT_EQ(labelText("shiftHistoryEmpty"), u"ຍັງບໍ່ມີກະທີ່ປິດແລ້ວ"_s);

    core::Shift shortOne = closed(30, -50000);
    shortOne.closedBy = u"Noy"_s;
    // The zero dollar amount is there to be left out: the detail below shows 500 THB alone.
    shortOne.foreignCash = core::MoneyMap{{u"THB"_s, testmoney::baht(500)}, {u"USD"_s, testmoney::money(0, "USD")}};
    save(u"short"_s, shortOne);
    core::Shift even = closed(10, 0);
    even.depositCash = testmoney::kip(20000);
    save(u"even"_s, even);
    // The cards appear without opening the screen again, so it follows changes in the store.
    ASSERT_TRUE(testsupport::spinUntil([&] { return find("shiftCard1") != nullptr; }));
    settle();

    // The short shift was saved first but closed at 08:30, after the other's 08:10. The order goes
    // by closing time, newest first.
    QWidget *first = find("shiftCard0");
    EXPECT_EQ(textIn(first, "shiftCardTime"), u"📅 01/03/25 08:30"_s);
    EXPECT_EQ(textIn(first, "shiftCardPill"), u"ຂາດ 50,000"_s);
    EXPECT_EQ(first->findChild<QLabel *>(u"shiftCardPill"_s)->property("uiRole"), u"countShort"_s);
    EXPECT_EQ(textIn(first, "shiftCardSales"), u"ຍອດຂາຍ: 1,200,000 ກີບ"_s);
    // 1,500,000 expected - 50,000 short = 1,450,000 counted.
    EXPECT_EQ(textIn(first, "shiftCardCounted"), u"ນັບໄດ້ 1,450,000 ກີບ"_s);
    EXPECT_EQ(textIn(first, "shiftCardPeople"), u"ເປີດ: —  ·  ປິດ: Noy"_s);
    QWidget *second = find("shiftCard1");
    EXPECT_EQ(textIn(second, "shiftCardPill"), u"ພໍດີ ✓"_s);
    EXPECT_EQ(second->findChild<QLabel *>(u"shiftCardPill"_s)->property("uiRole"), u"countEqual"_s);
    // No opener or closer is stored for this shift, so the whole line is missing. The first card
    // knows its closer only and shows a dash for the opener.
    EXPECT_EQ(textIn(second, "shiftCardPeople"), u"<missing>"_s);

    tap(first);
    ASSERT_TRUE(find("shiftDetail"));
    EXPECT_EQ(labelText("shiftDetailResult"), u"ຂາດ 50,000 ກີບ"_s);
    EXPECT_FALSE(find("shiftDetailDeposit"));
    EXPECT_EQ(labelText("shiftDetailForeign"), u"💱 500 THB"_s);
    find<QPushButton>("shiftDetailClose")->click();
    settle();
    EXPECT_FALSE(find("shiftDetail"));
    tap(find("shiftCard1"));
    EXPECT_TRUE(find("shiftDetailDeposit"));
    EXPECT_FALSE(find("shiftDetailForeign"));
}

TEST_F(ShiftHistoryTest, OnlyTheSixtyNewestAreListed)
{
    // One more than the limit, each closing a minute after the one before: sh60 is the newest, and
    // sh0, the oldest, falls off the list.
    for (int i = 0; i < 61; ++i)
        save(u"sh%1"_s.arg(i), closed(i, 0));
    auto *screen = open();
    ASSERT_EQ(screen->shifts().size(), 60u);
    EXPECT_EQ(screen->shifts().front().id, u"sh60"_s);
    EXPECT_EQ(screen->shifts().back().id, u"sh1"_s);
}

TEST_F(ShiftHistoryTest, ReprintGoesToTheReceiptPrinterAndAFailureShowsTheProblem)
{
    save(u"a"_s, closed(5, 0));
    open();
    testsupport::LoopbackPrinter printer;
    // Set after the screen was opened, so the reprint has to use the settings as they are when it
    // prints.
    prefs.setString(u"net_printer_ip"_s, u"127.0.0.1"_s);
    prefs.setInt(u"net_printer_port"_s, printer.port());
    tap(find("shiftCard0"));
    find<QPushButton>("shiftDetailReprint")->click();
    // Only pending deletions are flushed here, so the detail must already be on its way out before
    // the print is given time to run.
    uitest::flushDeletes();
    EXPECT_FALSE(find("shiftDetail")) << "the detail closes first";
    runPrint([&] { return printer.closed > 0; });
    EXPECT_TRUE(printer.stream().endsWith(QByteArray::fromHex("1d5600"))) << "a whole report, cut";
    EXPECT_FALSE(find("actionDialog"));

    quint16 closedPort = 0;
    {
        // Listening on port 0 makes the system choose a free port. The server is gone at the end
        // of the block, which leaves a port number where nothing answers.
        QTcpServer gone;
        gone.listen(QHostAddress::LocalHost, 0);
        closedPort = gone.serverPort();
    }
    prefs.setInt(u"net_printer_port"_s, closedPort);
    // Kept for the comparison at the end: a failed reprint must not change the stored shift.
    const Json before = *shop->documents().doc(u"shifts"_s, u"a"_s);
    tap(find("shiftCard0"));
    find<QPushButton>("shiftDetailReprint")->click();
    runPrint([&] { return find("actionDialog") != nullptr; });
    ASSERT_TRUE(find("actionDialog"));
    EXPECT_EQ(labelText("actionTitle"), u"ພິມໃບບິນບໍ່ໄດ້"_s);
    EXPECT_EQ(*shop->documents().doc(u"shifts"_s, u"a"_s), before);
}

} // namespace
