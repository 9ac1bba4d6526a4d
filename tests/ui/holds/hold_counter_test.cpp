// Held bills at the counter: holding the cart, the list, and a ticket back into the cart.

#include "core/holds/hold_kind.h"
#include "core/holds/hold_link.h"
#include "core/money/shop_currency.h"
#include "core/shift/shift.h"
#include "core/staff/perms.h"
#include "support/money_values.h"
#include "ui/checkout/checkout_flow.h"
#include "ui/entry/counter_entry.h"
#include "ui/holds/hold_create_dialog.h"
#include "ui/kit/widgets/label_text.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QLabel>
#include <QWindow>

#include "holds_fixture.h"

using namespace Qt::StringLiterals;
using holdstest::line;

namespace {

// Runs held bills through the real counter: tickets are stored or created, loaded from the list,
// and then compared in three places, which are the cart, the open sheet and the store.
class HoldCounter : public holdstest::HoldsTest
{
protected:
    // Gives a marker with the label's name when it is missing, so a failed comparison tells which
    // lookup went wrong and no null pointer is followed.
    QString text(QWidget *parent, const char *name) const
    {
        auto *l = parent ? parent->findChild<QLabel *>(QString::fromLatin1(name)) : nullptr;
        return l ? ui::plainText(l) : u"<missing %1>"_s.arg(QLatin1String(name));
    }
    // Needs an open counter and leaves the dialog about a filled cart, if one comes up, for the
    // caller to answer. A failed assertion ends this helper only.
    void payFromList(const QString &id)
    {
        openListAt(id);
        ASSERT_TRUE(sheet()) << "the list opens at the ticket";
        clickIn(sheet(), "holdDetailPay");
    }
    // Reads through a new book each time, so the answer comes from the store and not from what a
    // screen still holds.
    std::optional<core::HoldTicket> stored(const QString &id)
    {
        return data::HoldBook(*shop, random).load(id, finance.code());
    }
};

TEST_F(HoldCounter, ATicketReplacesTheCartOnlyAfterTheCashierAgreed)
{
    openCounter();
    const core::HoldTicket t = storeTicket(u"Noy"_s, {line("p1", "ເຝີ", 40000, 2)});
    fillCart({line("p9", "ນ້ຳ", 5000)});
    // The table and the queue number belong to the cart being replaced; they are set so the test
    // can see them kept on refusal and dropped on consent.
    counter().setOrderFor(u"Table 3"_s);
    counter().cartModel().setReservedQueueNo(7);

    payFromList(t.id);
    EXPECT_FALSE(find("holdListScreen")) << "paying closes the list";
    ASSERT_TRUE(find("actionDialog"));
    EXPECT_EQ(labelText("actionTitle"), u"ກະຕ່າມີສິນຄ້າຢູ່"_s);
    EXPECT_EQ(labelText("actionMessage"), u"ລ້າງກະຕ່າ ແລ້ວດຶງ R-0001 ລົງແທນ?"_s);
    click("action-close"); // "ບໍ່"
    settle();
    ASSERT_EQ(cartLines().size(), 1);
    EXPECT_EQ(cartLines()[0].product.name, u"ນ້ຳ"_s) << "the old cart stays";
    EXPECT_EQ(counter().orderFor(), u"Table 3"_s);
    EXPECT_FALSE(counter().cartModel().activeHold());

    // Paying closed the list even though the cashier refused, so it is opened again from the
    // start.
    payFromList(t.id);
    click("action-primary"); // "ດຶງລົງ"
    settle();
    ASSERT_EQ(cartLines().size(), 1);
    EXPECT_EQ(cartLines()[0].product.name, u"ເຝີ"_s);
    EXPECT_EQ(cartLines()[0].quantity, 2);
    EXPECT_FALSE(counter().orderFor()) << "the replaced cart's table goes with it";
    EXPECT_EQ(counter().cartModel().reservedQueueNo(), 0);
    ASSERT_TRUE(counter().cartModel().activeHold());
    EXPECT_EQ(counter().cartModel().activeHold()->id, t.id);
    EXPECT_EQ(bar(), u"✅ R-0001 ລົງກະຕ່າແລ້ວ — ກົດ ຄິດເງິນ"_s);

    // Emptying the cart only lets go of the ticket. It stays open in the store and can be loaded
    // once more.
    counter().clearCart();
    settle();
    payFromList(t.id);
    EXPECT_FALSE(find("actionDialog")) << "an empty cart asks nothing";
    EXPECT_EQ(cartLines().size(), 1);
}

TEST_F(HoldCounter, HoldingALoadedTicketUpdatesItWithoutTheAfterCreateDialog)
{
    openCounter();
    const core::HoldTicket t = storeTicket(u"Noy"_s, {line("p1", "ເຝີ", 40000)});
    payFromList(t.id);
    // Added to the loaded line, not put in its place: 40,000 + 10,000 gives the total of 50,000
    // over two items checked below.
    fillCart({line("p2", "ເຂົ້າ", 10000)});
    auto *chip = inPanel<QPushButton>("cartHoldChip");
    ASSERT_TRUE(chip);
    EXPECT_EQ(chip->text(), u"ບັນທຶກ R-0001"_s);
    clickInPanel("cartHoldChip");
    auto *dialog = find<ui::HoldCreateDialog>("holdCreateDialog");
    ASSERT_TRUE(dialog);
    EXPECT_EQ(labelText("holdCreateTitle"), u"ອັບເດດ R-0001"_s);
    EXPECT_EQ(find<QPushButton>("holdCreateSave")->text(), u"ບັນທຶກ"_s);
    EXPECT_EQ(find<QLineEdit>("holdName")->text(), u"Noy"_s) << "the form starts from the ticket";
    click("holdCreateSave");
    settle();

    EXPECT_EQ(bar(), u"✅ ອັບເດດ R-0001 ແລ້ວ"_s);
    EXPECT_FALSE(find("holdShareDialog"));
    EXPECT_TRUE(cartLines().isEmpty());
    EXPECT_FALSE(counter().cartModel().activeHold());
    const auto saved = stored(t.id);
    ASSERT_TRUE(saved);
    // The ticket keeps its number, and the list further down still holds one entry, so saving
    // wrote over it.
    EXPECT_EQ(saved->no, 1);
    EXPECT_EQ(saved->items.size(), 2);
    EXPECT_EQ(saved->total.toDouble(), 50000);
    EXPECT_EQ(data::loadHolds(*shop, finance.code()).size(), 1) << "no second ticket";
}

TEST_F(HoldCounter, ANewTicketIsCheckedInOrderThenSavedAndOffered)
{
    openCounter();
    fillCart({line("p1", "ຈໍມືຖື", 80000)});
    clickInPanel("cartHoldChip");
    ASSERT_TRUE(find("holdCreateDialog"));
    EXPECT_EQ(labelText("holdCreateTitle"), u"ພັກບິນ / ອອກໃບຮັບເຄື່ອງ"_s);
    EXPECT_EQ(labelText("holdCreateCount"), u"1 ລາຍການ"_s);
    EXPECT_EQ(labelText("holdCreateTotal"), u"80,000 ກີບ"_s);
    EXPECT_EQ(find<QPushButton>("holdCreateSave")->text(), u"ບັນທຶກ + ພິມໃບ"_s);

    // Each refused save shows one error and keeps the dialog open, so the next check is reached by
    // mending just that field: a name or phone, then the deposit amount, then the shift.
    click("holdCreateSave");
    EXPECT_EQ(labelText("holdCreateError"), u"ໃສ່ຊື່ ຫຼື ເບີໂທລູກຄ້າ"_s);
    find<QLineEdit>("holdPhone")->setText(u"020 5555 1234"_s);
    find<QCheckBox>("holdDepositSwitch")->setChecked(true);
    settle();
    click("holdCreateSave");
    EXPECT_EQ(labelText("holdCreateError"), u"ໃສ່ຈຳນວນມັດຈຳ"_s);
    // Typed key by key, so the field groups the digits as they come in.
    QTest::keyClicks(find<QLineEdit>("holdDepositAmount"), u"1500"_s);
    EXPECT_EQ(find<QLineEdit>("holdDepositAmount")->text(), u"1,500"_s);
    click("holdCreateSave");
    EXPECT_EQ(labelText("holdCreateError"), u"ເປີດກະກ່ອນ ຈຶ່ງຮັບມັດຈຳເງິນສົດໄດ້"_s)
            << "a cash deposit needs an open shift";
    // A transfer does not go into the cash drawer, so it needs no open shift, and the ticket is
    // stored with an empty shift id.
    click("holdDepositTransfer");

    click("holdDueRow");
    auto *calendar = find<QCalendarWidget>("holdDueCalendar");
    ASSERT_TRUE(calendar);
    const QDate day = calendar->selectedDate();
    EXPECT_EQ(day, clock.nowLocal().date().addDays(1)) << "tomorrow when no day is set";
    // The signal is sent by hand in place of a click on a day cell. It carries the preselected
    // day, tomorrow by the manual clock.
    Q_EMIT calendar->clicked(day);
    settle();
    EXPECT_FALSE(find("holdDueCalendar"));
    EXPECT_EQ(find<QPushButton>("holdDueRow")->text(), u"ນັດຮັບ: "_s + day.toString(u"dd/MM/yy"_s));
    // Clearing brings back the empty caption. The day is then set a second time so that the saved
    // ticket has one.
    click("holdDueClear");
    EXPECT_EQ(find<QPushButton>("holdDueRow")->text(), u"ວັນນັດຮັບ (ບໍ່ໃສ່ກໍໄດ້)"_s);
    click("holdDueRow");
    Q_EMIT find<QCalendarWidget>("holdDueCalendar")->clicked(day);
    settle();

    click("holdCreateSave");
    settle();

    EXPECT_FALSE(find("holdCreateDialog"));
    ASSERT_TRUE(find("holdShareDialog"));
    // Three saves were refused before this one, and the ticket still gets number 1.
    EXPECT_EQ(labelText("holdShareTitle"), u"ອອກໃບຮັບເຄື່ອງ R-0001 ແລ້ວ"_s)
            << "failed checks consumed no number";
    EXPECT_TRUE(cartLines().isEmpty());
    const QList<core::HoldTicket> all = data::loadHolds(*shop, finance.code());
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all[0].phone, u"020 5555 1234"_s);
    EXPECT_EQ(all[0].deposit.toDouble(), 1500);
    EXPECT_EQ(all[0].depositMethod, u"Transfer"_s);
    EXPECT_EQ(all[0].depositShiftId, QString());
    EXPECT_EQ(all[0].createdBy, u"Noy"_s);
    EXPECT_EQ(all[0].dueMs, QDateTime(day, QTime(17, 0)).toMSecsSinceEpoch()) << "17:00 of the day";
    click("holdShareClose");
    settle();
    EXPECT_FALSE(find("holdShareDialog"));
}

TEST_F(HoldCounter, TheBannerCountsWhatIsLeftOfTheCartAsItIsNow)
{
    openCounter();
    const core::HoldTicket t = storeTicket(
            u"Noy"_s, {line("p1", "ເຄັກ", 80000), line("p2", "ທຽນ", 20000)}, 100000);
    payFromList(t.id);
    EXPECT_EQ(bar(), u"✅ R-0001 ລົງກະຕ່າແລ້ວ · ມັດຈຳ 100,000 ຈະຫັກໃຫ້ຕອນຄິດເງິນ"_s);
    // Takes the 20,000 line out, leaving 80,000 against a deposit of 100,000. What is left to pay
    // stops at 0 and does not turn into -20,000.
    counter().removeLine(1);
    settle();
    auto *banner = inPanel<QLabel>("cartHoldBanner");
    ASSERT_TRUE(banner);
    EXPECT_TRUE(banner->isVisibleTo(root.get()));
    EXPECT_EQ(ui::plainText(banner), u"🧾 R-0001 · Noy · ມັດຈຳ 100,000 · ເຫຼືອ 0 ₭"_s);
    counter().clearCart();
    settle();
    EXPECT_FALSE(banner->isVisibleTo(root.get()));
}

TEST_F(HoldCounter, AScannedStatusLinkOpensTheListAtItsBillAndAGoneOneOpensNoSheet)
{
    openCounter();
    QApplication::setActiveWindow(root.get());
    const core::HoldTicket t = storeTicket(u"Noy"_s, {line("p1", "ເຝີ", 40000)});
    const core::HoldLinkHosts hosts{u"https://api.example"_s, u"https://web.example"_s};
    // Plays a scanner: keys go to the window and not to a field, with the manual clock moved 20 ms
    // before each, and Return ends the code. The text must be plain Latin-1, as a link is.
    auto scan = [&](const QString &code) {
        for (QChar c : code) {
            clock.advance(20);
            QTest::keyClick(root->windowHandle(), c.toLatin1());
        }
        clock.advance(20);
        QTest::keyClick(root->windowHandle(), Qt::Key_Return);
        settle();
    };
    scan(core::holdStatusUrl({}, u"s1"_s, t.id, hosts));
    ASSERT_TRUE(find("holdListScreen"));
    ASSERT_TRUE(sheet());
    EXPECT_EQ(text(sheet(), "holdDetailLabel"), u"R-0001"_s);
    clickIn(sheet(), "holdDetailClose");
    // Back to the counter, so the second scan starts from the same place as the first.
    root->navigator()->pop();
    settle();

    shop->documents().deleteDoc(u"holds"_s, t.id);
    // The link is still well formed and the list opens; only the ticket it names is gone.
    scan(core::holdStatusUrl({}, u"s1"_s, t.id, hosts));
    EXPECT_TRUE(find("holdListScreen"));
    EXPECT_FALSE(sheet()) << "a deleted ticket opens no sheet";
}

// The held bill's phone calls through the program's opener, never the system's own.
TEST_F(HoldCounter, ThePhoneCallsThroughTheProgramsOpener)
{
    // Records the addresses it is asked to open and reports success, so nothing leaves the test.
    class Dialled final : public core::UrlOpener
    {
    public:
        bool openUrl(const QUrl &url) override
        {
            numbers << url.toString();
            return true;
        }
        QStringList numbers;
    } dialled;
    // Set before the counter opens, so the screens built after this work with it.
    printingServices.urls = &dialled;
    openCounter();
    // The form is filled by hand because storeTicket() is called with a name, lines and a deposit,
    // and this test needs a phone number.
    core::HoldForm::Inputs in;
    in.cart = {line("p1", "ເຝີ", 40000)};
    in.total = in.cart.front().totalPrice;
    in.staffName = u"Noy"_s;
    in.kind = u"repair"_s;
    core::HoldForm form(std::move(in));
    form.name = u"Noy"_s;
    form.phone = u"020 5555 1234"_s;
    const core::HoldTicket t = data::HoldBook(*shop, random).save(form, finance.code());
    openListAt(t.id);
    ASSERT_TRUE(sheet());
    clickIn(sheet(), "holdDetailPhone");
    // The spaces of the typed number are left out of the link.
    EXPECT_EQ(dialled.numbers, QStringList{u"tel:02055551234"_s});
}

TEST_F(HoldCounter, CancellingIsNotOfferedWithoutTheVoidRight)
{
    openCounter("Cashier");
    // Set before the sheet is built, which is when the buttons are looked for. Paying stays on
    // offer, so only cancelling depends on this right.
    staff.perms.setOverrides(base::Json{{"sale.void", false}});
    const core::HoldTicket t = storeTicket(u"Noy"_s, {line("p1", "ເຝີ", 40000)});
    openListAt(t.id);
    ASSERT_TRUE(sheet());
    EXPECT_TRUE(sheet()->findChild<QWidget *>(u"holdDetailPay"_s));
    EXPECT_FALSE(sheet()->findChild<QWidget *>(u"holdDetailCancel"_s));
}

TEST_F(HoldCounter, TheSheetFollowsTheStoreAndACashRefundWithoutAShiftIsRefused)
{
    openCounter();
    core::HoldForm::Inputs in;
    in.cart = {line("p1", "ຈໍມືຖື", 80000)};
    in.total = testmoney::kip(80000);
    in.staffName = u"Noy"_s;
    // The deposit was taken in cash during shift sh1, but no shift is open at the counter now.
    // That is what the refund below runs into.
    in.shiftId = u"sh1"_s;
    core::HoldForm form(in);
    form.name = u"Kham"_s;
    form.depositOn = true;
    form.depositText = u"50000"_s;
    const core::HoldTicket t = data::HoldBook(*shop, random).save(form, finance.code());
    openListAt(t.id);
    ASSERT_TRUE(sheet());

    clickIn(sheet(), "holdJob-ready");
    EXPECT_EQ(stored(t.id)->job, u"ready"_s);
    // Looked up after the tap, as the sheet shows the stored ticket anew: one line from saving the
    // ticket and one from the change to ready.
    auto lines = sheet()->findChildren<QLabel *>(u"holdHistoryLine"_s);
    ASSERT_EQ(lines.size(), 2) << "the sheet shows the ticket as stored now";
    EXPECT_TRUE(ui::plainText(lines[0]).endsWith(
            u" · "_s + core::holdJobOf(u"ready"_s, u"repair"_s).text() + u" · Noy"_s))
            << "newest first" << ui::plainText(lines[0]).toStdString();
    auto *card = find<QWidget>("holdCard-R-0001");
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->property("ready").toBool()) << "a ready ticket's card is marked";

    clickIn(sheet(), "holdDetailCancel");
    ASSERT_TRUE(find("holdCancelDialog"));
    // With a deposit on the ticket, giving it back is the preset choice.
    EXPECT_TRUE(find<QCheckBox>("holdCancelRefund")->isChecked());
    click("holdCancelYes");
    settle();
    ASSERT_TRUE(find("actionDialog"));
    EXPECT_EQ(labelText("actionTitle"), u"ຍັງບໍ່ໄດ້ເປີດກະ"_s);
    EXPECT_TRUE(stored(t.id)->isOpen()) << "nothing is written";
    click("action-close");
    settle();

    clickIn(sheet(), "holdDetailCancel");
    // Without a refund no cash moves, so the same cancellation now goes through with no shift
    // open. The refund is stored as 0.
    find<QCheckBox>("holdCancelRefund")->setChecked(false);
    find<QLineEdit>("holdCancelReason")->setText(u" ລູກຄ້າບໍ່ເອົາ "_s);
    click("holdCancelYes");
    settle();
    const auto cancelled = stored(t.id);
    EXPECT_EQ(cancelled->status, u"cancelled"_s);
    // The spaces around the typed reason are trimmed.
    EXPECT_EQ(cancelled->cancelReason, u"ລູກຄ້າບໍ່ເອົາ"_s);
    EXPECT_EQ(cancelled->refund.toDouble(), 0);
    ASSERT_TRUE(sheet());
    EXPECT_FALSE(sheet()->findChild<QWidget *>(u"holdDetailPay"_s)) << "a cancelled ticket cannot be paid";
    EXPECT_TRUE(sheet()->findChild<QWidget *>(u"holdDetailPrint"_s)) << "but can still be printed";
    // The tabs count by status: the one ticket has moved from open to cancelled.
    EXPECT_EQ(find<QPushButton>("holdTabCancelled")->text(), u"ຍົກເລີກ (1)"_s);
    EXPECT_EQ(find<QPushButton>("holdTabOpen")->text(), u"ຄ້າງຢູ່ (0)"_s);
}

} // namespace

TEST_F(HoldCounter, PayingALoadedTicketAsksOnlyWhatItsDepositLeftAndEndsIt)
{
    openCounter();
    // Supplies an open shift whenever the checkout asks, so the cash payment is not held up for
    // want of one.
    screen()->checkout()->setShiftSource([]() -> std::optional<core::Shift> {
        core::Shift s;
        s.id = u"sh1"_s;
        s.isOpen = true;
        return s;
    });
    const core::HoldTicket t = storeTicket(u"Noy"_s, {line("p1", "ຈໍມືຖື", 80000)}, 30000);
    payFromList(t.id);
    ASSERT_TRUE(counter().cartModel().activeHold());
    clickInPanel("cartMainButton");
    auto *cash = find<QLineEdit>("payCash");
    ASSERT_TRUE(cash) << "the payment dialog opens";
    // With 50,000 given, the change of 0 shows that the deposit was taken off; against the full
    // 80,000 the cash would fall short.
    cash->setText(u"50000"_s); // the 80,000 less the 30,000 already taken
    settle();
    EXPECT_EQ(text(find("payDialog"), "payChange"), u"ເງິນທອນ: 0 ກີບ"_s);
    click("payConfirm");
    settle();

    const auto saved = stored(t.id);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->status, u"done"_s) << "the ticket is picked up and paid";
    EXPECT_FALSE(counter().cartModel().activeHold());
    EXPECT_TRUE(cartLines().isEmpty());
}
