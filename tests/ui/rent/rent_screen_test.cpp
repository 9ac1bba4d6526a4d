// The rent page and its collection sheet on a real store, driven through their widgets
// offscreen: tabs and search, collecting and voiding with their sales, printing to a loopback
// printer, sharing, and the sheet's picks, limits and receipt menu.

#include "ui/rent/rent_screen.h"

#include "base/error.h"
#include "base/prefs.h"
#include "core/money/shop_currency.h"
#include "core/print/fake_printing.h"
#include "core/print/transport/system_printing.h"
#include "data/images/file_share.h"
#include "data/images/share_ui.h"
#include "data/orders/booking_fixture.h"
#include "data/store/pos_repository.h"
#include "support/loopback_printer.h"
#include "support/share_log.h"
#include "ui/kit/dialogs/action_dialog.h"
#include "ui/kit/theme/material_icons.h"
#include "ui/kit/pages/navigator.h"
#include "ui/kit/pages/root_window.h"
#include "ui/print_set.h"
#include "ui/rent/rent_sheets.h"
#include "ui/services/haptics.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Notes the kind of each impulse in order instead of vibrating, so a test can compare the exact
// sequence.
class RentHapticsLog final : public ui::Haptics
{
public:
    void impulse(ui::HapticKind kind) override { kinds.push_back(kind); }
    std::vector<ui::HapticKind> kinds;
};

// Keeps the address as text and launches nothing. It returns true, so the caller carries on as if
// the link had opened.
class RentUrlLog final : public core::UrlOpener
{
public:
    bool openUrl(const QUrl &url) override
    {
        opened << url.toString();
        return true;
    }
    QStringList opened;
};

// Puts a rent page into a root window on top of the booking fixture's store. A test writes its
// tenants, calls open() or openIn(), and then works through the helpers; rows() and clicks on the
// page need `screen`, which is null until then.
class RentScreenTest : public bookingtest::BookingTest
{
protected:
    // The base runs first, before the clock is set and handed to the window. The fixed Wednesday
    // matters: arrears, due amounts, calendar states and the closing weekday in the tests are all
    // worked out from 5 March 2025.
    void SetUp() override
    {
        BookingTest::SetUp();
        clock.setNowMs(QDateTime(QDate(2025, 3, 5), QTime(10, 0)).toMSecsSinceEpoch()); // a Wednesday
        root = std::make_unique<ui::RootWindow>(clock, ui::RootWindow::Options{[] { return new QWidget; }});
        root->resize(900, 1400);
        root->show();
        testsupport::spin();
    }
    // Order matters here. The window takes the page with it, so the raw pointer is cleared first;
    // then pending deferred deletions are forced through, so that no widget is left holding the
    // store when the base fixture takes it down.
    void TearDown() override
    {
        screen = nullptr;
        root.reset();
        testsupport::spin();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        BookingTest::TearDown();
    }

    // Writes the tenant's document straight to the store, bypassing the tenant sheet and its input
    // checks. The start date sets the debt: a daily tenant starting on 2025-03-04 has one day in
    // arrears and one due on the 5th.
    core::Tenant putTenant(const char *id, const char *stall, core::RentPeriod period, const char *start,
                           qint64 rate = 10000, bool active = true, const char *phone = "")
    {
        core::Tenant t;
        t.id = QString::fromLatin1(id);
        t.stall = QString::fromLatin1(stall);
        t.name = u"ນາງ "_s + t.stall;
        t.period = period;
        t.start = QString::fromLatin1(start);
        t.rate = rate;
        t.active = active;
        t.phone = QString::fromLatin1(phone);
        shop->documents().setDoc(u"tenants"_s, t.id, t.toJson());
        return t;
    }

    ui::RentScreen &open(bool isAdmin = true) { return openIn(lak, isAdmin); }
    // The page receives pointers to this fixture's own members, so they must outlive it; TearDown
    // ensures that by destroying the window first.
    ui::RentScreen &openIn(const QString &currency, bool isAdmin = true)
    {
        ui::RentScreenArgs args;
        args.repo = shop;
        args.by = u"Noy"_s;
        args.shopName = u"ຕະຫຼາດເຊົ້າ"_s;
        args.shiftId = u"sh1"_s;
        args.isAdmin = isAdmin;
        args.clock = &clock;
        args.printing.prefs = &prefs;
        args.printing.printing = &printing;
        args.printing.clock = &clock;
        // Comes after the three assignments because it takes the printing arguments as filled so
        // far and returns the ones to use.
        args.printing = uitest::onThisComputer(args.printing);
        args.share = &share;
        args.haptics = &haptics;
        args.urls = &urls;
        screen = new ui::RentScreen(std::move(args), currency);
        root->navigator()->push(screen);
        testsupport::spin();
        return *screen;
    }

    // A missing widget fails the test but still returns null, so a caller that goes on to use it
    // should assert first. Tests that expect a widget to be absent call findChild directly
    // instead.
    template <typename T = QWidget> T *in(QWidget *where, const QString &name)
    {
        T *w = where->findChild<T *>(name);
        EXPECT_TRUE(w) << name.toStdString();
        return w;
    }
    // Zero-width spaces are removed, so expected strings can be written plainly even where the
    // label carries break points.
    QString text(QWidget *where, const QString &name)
    {
        auto *l = in<QLabel>(where, name);
        return l ? l->text().remove(QChar(0x200B)) : QString();
    }
    // The ids of the shown rows, in order.
    QStringList rows()
    {
        QStringList out;
        // The prefix alone is not enough: labels such as "rent-row-status-tA2" share it, and the
        // class check keeps them out. The 9 is the length of "rent-row-".
        for (QWidget *w : screen->findChildren<QWidget *>())
            if (w->objectName().startsWith(u"rent-row-"_s) && w->inherits("QPushButton") && w->isVisibleTo(screen))
                out << w->objectName().mid(9);
        return out;
    }
    // The ASSERT leaves just this helper, not the test that called it, so a missing button is
    // reported and the test continues.
    void click(QWidget *where, const QString &name)
    {
        auto *b = in<QAbstractButton>(where, name);
        ASSERT_TRUE(b);
        b->click();
        testsupport::spin();
    }
    // Gives up after 600 rounds. Each round handles pending events and moves the test clock on by
    // 50 ms, about 30 seconds of clock time in total, so work that waits on that clock can finish
    // too. The condition is asked once more at the end to give the result.
    bool runUntil(const std::function<bool()> &done)
    {
        for (int i = 0; i < 600 && !done(); ++i) {
            testsupport::spin();
            clock.advance(50);
        }
        return done();
    }

    std::unique_ptr<ui::RootWindow> root;
    // Not owned here: the page is pushed to the navigator and goes away with `root`.
    ui::RentScreen *screen = nullptr;
    base::MemoryPrefs prefs;
    testsupport::FakePrinting printing;
    // Declared before `share`, which is built with its address and is destroyed before it.
    testsupport::ShareLog shareUi;
    data::FileShare share{&shareUi};
    RentHapticsLog haptics;
    RentUrlLog urls;
};

// The five tenants cover a case each: due today by the day, due by the month, a small rate with a
// phone number, inactive, and in arrears.
TEST_F(RentScreenTest, TabsSearchAndFigures)
{
    putTenant("tA10", "A10", core::RentPeriod::Day, "2025-03-05");
    putTenant("tA2", "A2", core::RentPeriod::Month, "2025-03-01", 300000);
    putTenant("t3", "3", core::RentPeriod::Day, "2025-03-05", 5000, true, "020 7777 1234");
    putTenant("tB", "B", core::RentPeriod::Day, "2025-03-04", 10000, false, "020 7777 9999");
    putTenant("tB1", "B1", core::RentPeriod::Day, "2025-03-04");
    open();
    // Stalls sort by number within the name, so A2 comes before A10. B1 owes an older day and
    // belongs to the arrears tab, and the inactive B is left out.
    EXPECT_EQ(rows(), (QStringList{u"t3"_s, u"tA2"_s, u"tA10"_s}));
    EXPECT_EQ(text(screen, u"rent-row-status-tA2"_s), u"ເດືອນລະ 300,000"_s);
    EXPECT_EQ(in<QPushButton>(screen, u"rent-collect-tA10"_s)->text(), u"ເກັບ"_s);
    // The sum is 10,000 for A10, 300,000 for A2, 5,000 for stall 3 and 20,000 for B1's two days,
    // which makes 335,000. The inactive B counts neither in the sum nor among the 4 stalls.
    EXPECT_EQ(text(screen, u"rent-figures"_s), u"ຈ່າຍແລ້ວ 0 / 4 ແຜງ · ຍັງຕ້ອງເກັບ 335,000"_s);
    EXPECT_EQ(text(screen, u"rent-date"_s), u"ພຸດ 5 ມີນາ"_s);
    EXPECT_FALSE(in(screen, u"rent-closed-notice"_s)->isVisibleTo(screen));

    click(screen, u"rent-tab-arrears"_s);
    EXPECT_EQ(rows(), QStringList{u"tB1"_s});
    // The status counts just the late day, 10,000, while the button offers to collect today's rent
    // along with it, 20,000.
    EXPECT_EQ(text(screen, u"rent-row-status-tB1"_s), u"ຄ້າງ 1 ມື້ · 10,000"_s);
    EXPECT_EQ(in<QPushButton>(screen, u"rent-collect-tB1"_s)->text(), u"ເກັບ 20,000"_s);
    click(screen, u"rent-tab-paid"_s);
    EXPECT_EQ(text(screen, u"rent-none"_s), u"ຍັງບໍ່ມີໃຜຈ່າຍ"_s);

    auto *search = in<QLineEdit>(screen, u"rent-search"_s);
    // The phone numbers of stall 3 and of B both contain 7777, so this shows the inactive tenant
    // being held back and the spaces being trimmed.
    search->setText(u" 7777 "_s);
    testsupport::spin();
    EXPECT_EQ(rows(), QStringList{u"t3"_s}) << "found from any tab, the inactive one never";
    EXPECT_FALSE(in(screen, u"rent-tab-paid"_s)->isVisibleTo(screen));
    search->setText(u"nobody"_s);
    testsupport::spin();
    EXPECT_EQ(text(screen, u"rent-none"_s), u"ບໍ່ພົບ"_s);

    // A closing day: the daily tenant without older debt counts as paid.
    core::RentClosed closed;
    // Weekday 3 is Wednesday, the day the test clock stands on. The page is already open when the
    // setting is saved and has to pick it up by itself.
    closed.weekdays = {3};
    shop->documents().saveShopConfig({{"rentClosed", closed.toJson()}});
    testsupport::spin();
    search->clear();
    testsupport::spin();
    EXPECT_TRUE(in(screen, u"rent-closed-notice"_s)->isVisibleTo(screen));
    // The paid tab is still the chosen one once the search is cleared, so A10 listed here has
    // moved there without any payment.
    EXPECT_TRUE(rows().contains(u"tA10"_s));
    EXPECT_EQ(text(screen, u"rent-row-status-tA10"_s), u"ມື້ນີ້ຕະຫຼາດປິດ"_s);
}

// Follows one collection from the sheet to the payment, its sale, the shared receipt and the void,
// and ends where it began, with the tenant in arrears. Two days at 10,000, the 4th and the 5th,
// give the 20,000.
TEST_F(RentScreenTest, CollectBooksTheSaleAndVoidUndoesIt)
{
    const core::Tenant t = putTenant("tA1", "A1", core::RentPeriod::Day, "2025-03-04");
    open();
    click(screen, u"rent-tab-arrears"_s);
    click(screen, u"rent-collect-tA1"_s);
    auto *sheet = root->findChild<ui::RentCollectSheet *>(u"rent-sheet"_s);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(text(sheet, u"rent-total"_s).left(6), u"20,000"_s);
    // The method has to be picked before collecting, since the collect button books with what is
    // chosen then. This button skips printing, which the empty print list below confirms.
    click(sheet, u"rent-method-transfer"_s);
    click(sheet, u"rent-collect-noprint"_s);

    // Read back from the store through a fresh RentBook, so the check does not depend on what the
    // page shows.
    const data::RentLoad l = data::RentBook(*shop).load();
    ASSERT_EQ(l.payments.size(), 1u);
    const core::RentPayment p = l.payments[0];
    EXPECT_EQ(p.amount, 20000);
    EXPECT_EQ(p.method, u"Transfer"_s);
    EXPECT_EQ(p.by, u"Noy"_s);
    // The payment's saleId leads to the order it was booked as; the void below must reach this
    // same order.
    const repotest::Json o = orderPayload(p.saleId);
    EXPECT_EQ(o["shiftId"], "sh1");
    EXPECT_EQ(o["status"], "completed");
    EXPECT_EQ(haptics.kinds, std::vector<ui::HapticKind>{ui::HapticKind::Medium});
    EXPECT_TRUE(in(screen, u"rent-done-bar"_s)->isVisibleTo(screen));
    EXPECT_TRUE(text(screen, u"rent-done-text"_s).startsWith(u"✓ ເກັບ A1 20,000 "_s));
    EXPECT_TRUE(text(screen, u"rent-collected"_s).startsWith(u"20,000"_s));
    EXPECT_TRUE(printing.directs.empty());

    click(screen, u"rent-share"_s);
    // The receipt picture is not ready as soon as the click returns, so the test waits until a
    // file reaches the share log.
    ASSERT_TRUE(runUntil([&] { return !shareUi.files.isEmpty(); }));
    EXPECT_TRUE(shareUi.files[0].endsWith(u"receipt-"_s + p.receiptNo() + u".png"_s));
    EXPECT_TRUE(shareUi.texts[0].contains(p.receiptNo()));

    // The tenant is paid now; a non-admin's menu only reprints.
    click(screen, u"rent-tab-paid"_s);
    ASSERT_TRUE(rows().contains(u"tA1"_s));
    // Guarded pointer, because the sheet may be deleted once the void goes through.
    QPointer<ui::RentCollectSheet> again = screen->openCollect(u"tA1"_s);
    ASSERT_TRUE(again);
    // The page was opened as admin, so the menu offers the void after the reprint; index 1 below
    // is that second entry.
    EXPECT_EQ(again->receiptMenu(p.id), (QStringList{u"ພິມໃບຮັບຄືນ"_s, u"ຍົກເລີກໃບຮັບ"_s}));
    again->runReceiptMenu(p.id, 1);
    testsupport::spin();
    auto *confirm = root->findChild<QPushButton *>(u"rent-void-confirm"_s);
    ASSERT_TRUE(confirm);
    confirm->click();
    testsupport::spin();
    // Forces a pending deletion through, so the sheet is now either gone, leaving the pointer
    // null, or marked finished.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(!again || again->isFinished()) << "the sheet closes";
    const repotest::Json voided = orderPayload(p.saleId);
    // Both sides carry the void: the order gets the status and a reason with the receipt number,
    // and the payment document records who did it.
    EXPECT_EQ(voided["status"], "voided");
    EXPECT_EQ(voided["voidReason"], base::toStd(u"ຍົກເລີກໃບຮັບຄ່າເຊົ່າ "_s + p.receiptNo()));
    EXPECT_EQ(shop->documents().doc(u"rent_payments"_s, p.id).value()["voidBy"], "Noy");
    EXPECT_TRUE(text(screen, u"rent-collected"_s).startsWith(u"0 "_s));
    click(screen, u"rent-tab-arrears"_s);
    EXPECT_EQ(rows(), QStringList{u"tA1"_s});
    (void)t;
}

// The page's currency reaches the sheet, the collected figures, the done line and the shared
// receipt text.
TEST_F(RentScreenTest, ABahtShopShowsItsCollectionsInBaht)
{
    putTenant("tA1", "A1", core::RentPeriod::Day, "2025-03-04");
    openIn(core::ShopCurrency::baht);
    const QString baht = core::ccyWord(core::ShopCurrency::baht);
    click(screen, u"rent-tab-arrears"_s);
    click(screen, u"rent-collect-tA1"_s);
    auto *sheet = root->findChild<ui::RentCollectSheet *>(u"rent-sheet"_s);
    ASSERT_TRUE(sheet);
    // The whole label is compared, currency word included, since that word is what this test is
    // about.
    EXPECT_EQ(text(sheet, u"rent-total"_s), u"20,000 "_s + baht);
    click(sheet, u"rent-collect-noprint"_s);

    EXPECT_TRUE(text(screen, u"rent-done-text"_s).startsWith(u"✓ ເກັບ A1 20,000 "_s + baht));
    EXPECT_EQ(text(screen, u"rent-collected"_s), u"20,000 "_s + baht);
    click(screen, u"rent-share"_s);
    ASSERT_TRUE(runUntil([&] { return !shareUi.texts.isEmpty(); }));
    EXPECT_TRUE(shareUi.texts[0].contains(u"20,000 "_s + baht));
    // Finding the baht amount would not rule out a second currency word elsewhere in the text, so
    // the shop's usual one is checked to be absent.
    EXPECT_FALSE(shareUi.texts[0].contains(core::ccyWord(lak)));
}

// Prints once over a real local socket and once with no way left to print, and expects both
// collections to be kept.
TEST_F(RentScreenTest, PrintsToTheLoopbackPrinterAndAFailureLeavesTheCollection)
{
    testsupport::LoopbackPrinter printer;
    prefs.setString(u"net_printer_ip"_s, u"127.0.0.1"_s);
    prefs.setInt(u"net_printer_port"_s, printer.port());
    const core::Tenant t = putTenant("tA1", "A1", core::RentPeriod::Day, "2025-03-05");
    open();
    // Calls collect() directly with the periods, the method and the wish to print, without going
    // through the sheet.
    screen->collect(t, {{u"2025-03-05"_s}, u"Cash"_s, true});
    // Waits for the connection to close, not merely to open, so the stream is looked at after the
    // job has been sent.
    ASSERT_TRUE(runUntil([&] { return printer.closed >= 1; }));
    EXPECT_FALSE(printer.stream().isEmpty());
    EXPECT_EQ(root->findChild<ui::ActionDialog *>(), nullptr);

    // The network printer is gone, and both listing printers and opening the print dialog throw,
    // so no fallback can succeed and the error dialog has to appear.
    printer.server.close();
    printing.listThrows = true;
    printing.dialogThrows = true;
    // Takes the next day, because the 5th was already paid by the first call.
    screen->collect(t, {{u"2025-03-06"_s}, u"Cash"_s, true});
    ASSERT_TRUE(runUntil([&] { return root->findChild<ui::ActionDialog *>() != nullptr; }));
    EXPECT_EQ(data::RentBook(*shop).load().payments.size(), 2u) << "the collection stands";
    EXPECT_EQ(scalar("SELECT count(*) FROM orders"), u"2"_s);
}

// The tenant starts on 24 February, so 5 days in February and 4 in March are late. With today that
// makes 10 days, or 100,000, picked when the sheet opens.
TEST_F(RentScreenTest, SheetPicksLimitsAndReceipts)
{
    const core::Tenant t = putTenant("tA1", "A1", core::RentPeriod::Day, "2025-02-24");
    // An already voided payment, written straight to the store, gives the sheet a receipt to show
    // struck out and without a menu.
    core::RentPayment old;
    old.id = u"rpold"_s;
    old.tenantId = t.id;
    old.periods = {u"2025-02-20"_s};
    old.voided = true;
    old.ms = clock.nowMs() - 1000;
    shop->documents().setDoc(u"rent_payments"_s, old.id, old.toJson());
    open(false);
    QPointer<ui::RentCollectSheet> sheet = screen->openCollect(t.id);
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(in<QCheckBox>(sheet, u"rent-pick-past"_s)->text().endsWith(u" … (9)"_s));
    EXPECT_EQ(text(sheet, u"rent-past-line"_s), u"ຄ້າງ 9 ມື້"_s);
    EXPECT_TRUE(text(sheet, u"rent-total"_s).startsWith(u"100,000"_s));
    // Unticking the late days leaves today alone; unticking today as well leaves nothing to pay,
    // so collecting is disabled.
    in<QCheckBox>(sheet, u"rent-pick-past"_s)->click();
    EXPECT_EQ(sheet->state().picked(), QStringList{u"2025-03-05"_s});
    in<QCheckBox>(sheet, u"rent-pick-now"_s)->click();
    EXPECT_FALSE(in<QPushButton>(sheet, u"rent-collect"_s)->isEnabled());
    auto *plus = in<QPushButton>(sheet, u"rent-ahead-plus"_s);
    // More clicks than the limit allows: at 60 the button disables itself, and click() on a
    // disabled button does nothing, so the count stays at 60.
    for (int i = 0; i < 70; ++i)
        plus->click();
    EXPECT_FALSE(plus->isEnabled());
    EXPECT_EQ(text(sheet, u"rent-ahead"_s), u"60"_s);
    // Days paid ahead are enough on their own, even with the late days and today unticked.
    EXPECT_TRUE(in<QPushButton>(sheet, u"rent-collect"_s)->isEnabled());
    EXPECT_EQ(sheet->findChild<QWidget *>(u"rent-edit"_s), nullptr);
    EXPECT_EQ(sheet->findChild<QWidget *>(u"rent-receipt-menu-rpold"_s), nullptr) << "voided: no menu";
    EXPECT_TRUE(in<QLabel>(sheet, u"rent-receipt-rpold"_s)->font().strikeOut());
    EXPECT_EQ(text(sheet, u"rent-cal-title"_s), u"ມີນາ 2025"_s);
    // The calendar opens on the clock's month. Today is unpaid and so "due", while 23 February,
    // one day before the tenancy starts, is "before" and not a debt.
    EXPECT_EQ(in(sheet, u"rent-day-2025-03-05"_s)->property("rentDay").toString(), u"due"_s);
    click(sheet, u"rent-cal-prev"_s);
    EXPECT_EQ(in(sheet, u"rent-day-2025-02-23"_s)->property("rentDay").toString(), u"before"_s);
    sheet->done(false);
    testsupport::spin();
}

} // namespace

namespace {

// Starts from an empty store, adds a tenant through the sheet and then closes the market on
// today's weekday, expecting the open page to follow both changes.
TEST_F(RentScreenTest, AdminAddsTheFirstTenantAndSetsClosingDays)
{
    open();
    EXPECT_TRUE(in(screen, u"rent-empty"_s)->isVisibleTo(screen));
    click(screen, u"rent-add-first"_s);
    auto *sheet = root->findChild<QWidget *>(u"tenant-sheet"_s);
    ASSERT_TRUE(sheet);
    for (const auto &[key, value] : {std::pair{u"tenant-stall"_s, u"C3"_s}, std::pair{u"tenant-rate"_s, u"12000"_s}}) {
        auto *edit = in<QLineEdit>(sheet, key);
        ASSERT_TRUE(edit);
        // Focus goes to the field first, and the text is sent as key presses, so the input passes
        // through the field's own key handling, unlike setText().
        edit->setFocus();
        QTest::keyClicks(edit, value);
    }
    click(sheet, u"tenant-save"_s);
    ASSERT_EQ(data::RentBook(*shop).load().tenants.size(), 1u);
    EXPECT_EQ(data::RentBook(*shop).load().tenants[0].stall, u"C3"_s);
    EXPECT_EQ(rows().size(), 1);

    click(screen, u"rent-closed"_s);
    auto *closed = root->findChild<QWidget *>(u"rent-closed-sheet"_s);
    // If no widget carries the name, the sheet is looked up by its type instead.
    if (!closed)
        closed = root->findChild<ui::ClosedDaysSheet *>();
    ASSERT_TRUE(closed);
    // 3 is Wednesday, the test's own day, which is why the notice shows right after saving.
    click(closed, u"rent-wd-3"_s);
    click(closed, u"rent-closed-save"_s);
    EXPECT_EQ(data::RentBook(*shop).load().closed.weekdays, std::set<int>{3});
    EXPECT_TRUE(in(screen, u"rent-closed-notice"_s)->isVisibleTo(screen));
}

// Calling the tenant stays open to a non-admin, while the buttons that change tenants or closing
// days are not created at all, rather than merely hidden.
TEST_F(RentScreenTest, ANonAdminHasNoTenantOrClosingDayButtons)
{
    putTenant("tA1", "A1", core::RentPeriod::Day, "2025-03-05", 10000, true, "020 5555 1234");
    open(false);
    QPointer<ui::RentCollectSheet> sheet = screen->openCollect(u"tA1"_s);
    ASSERT_TRUE(sheet);
    click(sheet, u"rent-call"_s);
    // The spaces are taken out of the stored number: "020 5555 1234" is dialled as 02055551234.
    EXPECT_EQ(urls.opened, QStringList{u"tel:02055551234"_s});
    sheet->done(false);
    testsupport::spin();
    EXPECT_EQ(screen->findChild<QWidget *>(u"rent-add"_s), nullptr);
    EXPECT_EQ(screen->findChild<QWidget *>(u"rent-closed"_s), nullptr);
    EXPECT_EQ(screen->findChild<QWidget *>(u"rent-add-first"_s), nullptr);
}

} // namespace

namespace {

// These buttons carry an icon and no text, so the tooltip is what tells the user in words what
// they do.
TEST_F(RentScreenTest, TheBarsButtonsDrawTheirIconsFromTheProgramsFont)
{
    open();
    for (const char *name : {"rent-closed", "rent-add"}) {
        SCOPED_TRACE(name);
        auto *b = root->findChild<QAbstractButton *>(QString::fromLatin1(name));
        ASSERT_TRUE(b);
        EXPECT_TRUE(b->text().isEmpty()) << "no picture character the system's fonts may lack";
        EXPECT_FALSE(b->icon().isNull());
        EXPECT_FALSE(b->toolTip().isEmpty());
    }
    // Asks the icon font itself for the two names, apart from the check that the buttons have an
    // icon set.
    EXPECT_TRUE(ui::hasMaterialIcon(QStringLiteral("event_busy")));
    EXPECT_TRUE(ui::hasMaterialIcon(QStringLiteral("add")));
}

} // namespace
