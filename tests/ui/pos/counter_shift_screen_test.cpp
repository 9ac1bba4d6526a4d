/*
 * Drives the counter's shift, branch and cashier switching through its widgets, then checks what
 * the screen shows, what the shop's documents hold and which shifts reached the report printer. A
 * test seeds its documents first and then calls openCounter, which has to come before shift() or
 * the desk is used. Widgets are found by object name, dialogs are filled in and confirmed, and
 * settle() follows a confirmation before the result is read. The cashier tests build on the same
 * fixture, adding staff PINs and going through the sheet and the PIN pad.
 */
#include "counter_fixture.h"

#include "ui/desk/cashier_sheet.h"
#include "ui/desk/counter_desk.h"
#include "ui/backoffice/shift_manager.h"
#include "ui/kit/widgets/label_text.h"
#include "ui/kit/dialogs/message_bar_host.h"

#include "core/staff/pin_attempts.h"
#include "core/staff/staff_pin.h"
#include "data/orders/sale_booking.h"
#include "ui/ui_fixture.h"
#include "support/money_values.h"

#include <nlohmann/json.hpp>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

using namespace Qt::StringLiterals;
using base::Json;
using countertest::CounterScreenTest;

namespace {

class CounterShiftScreen : public CounterScreenTest
{
protected:
    // Replaces the report printer with a coroutine that records the shift and ends at once, so
    // closing a shift needs no printer and the test can inspect the report's input. The lambda
    // captures this, so it may only run while the fixture lives.
    ui::PosScreen *openCounter(const char *role = "Admin")
    {
        ui::PosScreen *s = open(role);
        s->desk()->setReportPrinter([this](core::Shift shift) -> QCoro::Task<> {
            printed.push_back(shift);
            co_return;
        });
        return s;
    }
    ui::ShiftManager &shift() const { return screen()->desk()->shift(); }
    // The ASSERT leaves only this helper: a missing field fails the test, but the caller carries
    // on with its next line.
    void type(const char *name, const char *text)
    {
        auto *edit = find<QLineEdit>(name);
        ASSERT_TRUE(edit) << name;
        edit->setText(QString::fromUtf8(text));
        testsupport::spin();
    }
    QString text(const char *name) const
    {
        auto *l = find<QLabel>(name);
        return l ? ui::plainText(l) : u"<none>"_s;
    }
    // Returns the field as JSON text, so a string keeps its quotes: branch B2 comes back as "B2"
    // with the quotation marks included. The shift document must exist.
    std::string storedShift(const char *id, const char *key)
    {
        return (*shop->documents().doc("shifts", QString::fromLatin1(id)))[key].dump();
    }

    std::vector<core::Shift> printed;
};

TEST_F(CounterShiftScreen, PillOpensAndClosesThroughTheDialogs)
{
    openCounter();
    auto *pill = find<QPushButton>("posShiftPill");
    EXPECT_EQ(pill->text(), u"ເປີດກະ"_s);
    click("posShiftPill");
    ASSERT_TRUE(openDialog("openShiftDialog"));
    EXPECT_FALSE(find<QWidget>("openShiftBaht")) << "the shop takes no baht";
    EXPECT_TRUE(shown("openShiftNoBranch"));
    type("openShiftCash", "500000");
    click("openShiftConfirm");
    settle();
    ASSERT_TRUE(shift().isOpen());
    EXPECT_EQ(pill->text(), u"ປິດກະ"_s);
    EXPECT_EQ(shift().currentShift()->startCash, testmoney::kip(500000));

    click("posShiftPill");
    ASSERT_TRUE(openDialog("closeShiftDialog"));
    EXPECT_TRUE(text("closeShiftExpected").startsWith(u"500,000"_s)) << text("closeShiftExpected").toStdString();
    EXPECT_FALSE(find<QWidget>("closeShiftDeposit"));
    EXPECT_FALSE(find<QWidget>("closeShiftBaht"));
    // The drawer should hold 500,000. Four notes of 100,000 make 400,000, which is 100,000 short;
    // two notes of 50,000 then bring the count to exactly 500,000.
    type("count-kip-100000", "4");
    EXPECT_TRUE(text("closeShiftResult").startsWith(u"ຂາດ 100,000"_s)) << text("closeShiftResult").toStdString();
    type("count-kip-50000", "2");
    EXPECT_EQ(text("closeShiftResult"), u"ພໍດີ ✓"_s);
    click("closeShiftCancel");
    // The cancelled dialog has to be gone before the pill opens another, because fields are looked
    // up by name and both dialogs use the same names.
    uitest::flushDeletes();
    EXPECT_TRUE(shift().isOpen()) << "dismissing the count leaves the shift open";

    click("posShiftPill");
    // Counts from the cancelled dialog must not carry over: 5 x 100,000 + 1 x 500 is 500,500,
    // while two leftover 50,000 notes would make it 600,500. Against the expected 500,000 the
    // difference is 500 over.
    type("count-kip-100000", "5");
    type("count-kip-500", "1");
    click("closeShiftConfirm");
    settle();
    EXPECT_FALSE(shift().isOpen());
    EXPECT_EQ(pill->text(), u"ເປີດກະ"_s);
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].endCash, testmoney::kip(500500));
    EXPECT_EQ(printed[0].cashDifference, testmoney::kip(500));
    EXPECT_EQ(root->messageBars()->currentText(), u"ປິດກະສຳເລັດ (Online)!"_s);
}

TEST_F(CounterShiftScreen, FailingReadShowsTheRedBarAndStillCounts)
{
    // The shift opened one second before the hold's deposit time, so the deposit falls inside the
    // shift.
    shop->documents().setDoc("shifts", "S1",
            {{"openTime", {{"__ts", clock.nowMs() - 1000}}}, {"startCash", 1000},
                    {"isOpen", true}});
    // The deposit is a word where an amount belongs, which is what makes the read of the totals
    // fail.
    shop->documents().setDoc(
            "holds", "HLD-bad", {{"deposit", "lots"}, {"depositMs", clock.nowMs()}});
    openCounter();
    ASSERT_TRUE(shift().isOpen());
    // The whole document is compared as text after the cancel, so a change to any field of the
    // shift would show.
    const std::string before = shop->documents().doc("shifts", "S1")->dump();
    click("posShiftPill");
    EXPECT_TRUE(root->messageBars()->currentText().startsWith(u"⚠️ ດຶງຍອດຈາກ Cloud ບໍ່ໄດ້"_s));
    EXPECT_EQ(root->messageBars()->currentColor(), ui::MessageBarHost::colorFor(ui::MessageKind::Error));
    ASSERT_TRUE(openDialog("closeShiftDialog")) << "the count is still offered";
    click("closeShiftCancel");
    EXPECT_EQ(shop->documents().doc("shifts", "S1")->dump(), before);
    EXPECT_FALSE(shop->documents().doc("meta", "shift_lock"));
}

TEST_F(CounterShiftScreen, CashierWithoutTheRightOpensButCannotClose)
{
    // Only the right to close is taken from uid1, so opening still works and the refusal below can
    // come only from the close.
    shop->documents().saveShopConfig({{"staffPerms", {{"uid1", {{"shift.close", false}}}}}});
    openCounter("Cashier");
    click("posShiftPill");
    // Confirmed without typing an amount: the starting cash may be left alone.
    click("openShiftConfirm");
    settle();
    ASSERT_TRUE(shift().isOpen());
    click("posShiftPill");
    EXPECT_FALSE(openDialog("closeShiftDialog"));
    ASSERT_TRUE(openDialog("actionDialog"));
    EXPECT_EQ(text("actionTitle"), u"ບໍ່ມີສິດປິດກະ"_s);
    EXPECT_TRUE(shift().isOpen());
}

TEST_F(CounterShiftScreen, BranchSwitchKeepsTheCart)
{
    shop->documents().setDoc("branches", "B1", {{"name", "ຫຼັກ"}, {"isActive", true}});
    shop->documents().setDoc("branches", "B2", {{"name", "ຕະຫຼາດ"}, {"isActive", true}});
    // The null branchId stands for a shift opened before a branch was chosen; the list must then
    // select nothing instead of offering the first branch as if it were current.
    shop->documents().setDoc("shifts", "S1",
            {{"openTime", {{"__ts", clock.nowMs()}}}, {"isOpen", true}, {"branchId", nullptr}});
    shop->catalogue().saveProduct(core::Product("p1", "ກາເຟ", testmoney::kip(20000), "Drink", ""));
    openCounter();
    counter().addToCart(core::CartItem(*shop->catalogue().productById("p1", testmoney::lak), "M", "", {}, 1,
            base::Money::fromDouble(20000, core::ShopCurrency::kip)));
    ASSERT_TRUE(shown("posBranch"));
    click("posBranch");
    ASSERT_TRUE(openDialog("branchSwitchDialog"));
    auto *list = find<QComboBox>("branchSwitchList");
    EXPECT_EQ(list->count(), 2);
    EXPECT_EQ(list->currentIndex(), -1) << "a shift without a branch starts on nothing";
    list->setCurrentIndex(1);
    click("branchSwitchConfirm");
    settle();
    EXPECT_EQ(shift().currentShift()->branchId, u"B2"_s);
    EXPECT_EQ(storedShift("S1", "branchId"), "\"B2\"");
    EXPECT_EQ(counter().lineCount(), 1);
    EXPECT_EQ(root->messageBars()->currentText(), u"ສະຫຼັບສາຂາສຳເລັດແລ້ວ!"_s);

    // The next sale is booked with the open shift's branch.
    data::SaleRequest sale;
    sale.lines = counter().cart().lines();
    sale.payment.received = testmoney::kip(20000);
    sale.shiftId = shift().currentShift()->id;
    sale.branchId = shift().currentShift()->branchId;
    // Books directly through SaleBooking instead of the checkout, with the branch copied from the
    // open shift, so this checks that the switch reached currentShift() and that booking keeps the
    // branch it is given.
    const data::BookedSale booked = data::SaleBooking(*shop).book(sale, finance.code());
    EXPECT_EQ(booked.order.branchId, u"B2"_s);
}

// Adds two staff members with PINs: uid1 (Noy, Admin, 9999), who is the cashier when the counter
// opens, and c1 (Bee, Cashier, 1234).
class CashierScreen : public CounterShiftScreen
{
protected:
    void SetUp() override
    {
        CounterShiftScreen::SetUp();
        base::SeededRandom salt(7);
        // The hashes are made with the sign-in services' own keys and bound to shop s1 and the
        // staff uid, so the screen can verify them. The fixed seed gives the same salts on each
        // run.
        const core::PinKeys &keys = signInServices.pinKeys;
        // Few rounds: the check's cost is not what is tested here.
        Json pins = {{"uid1", {{"name", "Noy"}, {"role", "Admin"},
                                      {"pin", core::pinHash(keys, "s1", "uid1", "9999", salt, 10).toStdString()}}},
                {"c1", {{"name", "Bee"}, {"role", "Cashier"},
                               {"pin", core::pinHash(keys, "s1", "c1", "1234", salt, 10).toStdString()}}}};
        shop->documents().saveShopConfig({{"pinSwitch", true}, {"staffPins", pins}});
    }
    // Presses one key per digit and no confirm key; the pad acts on the digits alone.
    void typePin(const char *digits)
    {
        for (const char *d = digits; *d; ++d)
            click((std::string("pin-key-") + *d).c_str());
    }
    void chooseRow(const char *uid)
    {
        click("posCashierChip");
        ASSERT_TRUE(openDialog("cashierSheet"));
        click((std::string("cashierRow-") + uid).c_str());
    }
};

TEST_F(CashierScreen, SheetRowsAndOwnRowAsksNoPin)
{
    openCounter();
    click("posCashierChip");
    ASSERT_TRUE(openDialog("cashierSheet"));
    auto *mine = find<QWidget>("cashierRow-uid1");
    auto *bee = find<QWidget>("cashierRow-c1");
    ASSERT_TRUE(mine && bee);
    EXPECT_EQ(mine->findChild<QLabel *>("cashierAvatar")->text(), u"N"_s);
    EXPECT_EQ(mine->findChild<QLabel *>("cashierRole")->text(), u"ເຈົ້າຂອງ"_s);
    // The current cashier's row carries the check mark and the others a chevron, which tells the
    // two kinds of row apart.
    EXPECT_EQ(mine->findChild<QLabel *>("cashierMark")->property("iconName"), u"check_circle"_s);
    EXPECT_EQ(bee->findChild<QLabel *>("cashierRole")->text(), u"ພະນັກງານຂາຍ"_s);
    EXPECT_EQ(bee->findChild<QLabel *>("cashierMark")->property("iconName"), u"chevron_right"_s);
    click("cashierRow-uid1");
    EXPECT_FALSE(openDialog("pinPad"));
    EXPECT_FALSE(openDialog("cashierSheet"));
}

TEST_F(CashierScreen, SwitchingToACashierHidesGuardedButtonsUntilSwitchedBack)
{
    openCounter();
    EXPECT_TRUE(shown("posAddProduct"));
    chooseRow("c1");
    ASSERT_TRUE(openDialog("pinPad"));
    typePin("555555"); // wrong
    EXPECT_EQ(text("pinError"), u"PIN ບໍ່ຖືກ — ລອງໃໝ່"_s);
    ASSERT_TRUE(openDialog("pinPad")) << "a wrong PIN stays in the pad";
    EXPECT_EQ(staff.cashier.uid(), u"uid1"_s);
    // Only four digits are typed after the wrong six, so the pad must have dropped the wrong entry
    // for this PIN to match.
    typePin("1234");
    settle();
    EXPECT_FALSE(openDialog("pinPad"));
    EXPECT_EQ(staff.cashier.name(), u"Bee"_s);
    EXPECT_EQ(staff.perms.role(), u"Cashier"_s);
    EXPECT_FALSE(shown("posAddProduct"));
    auto *toast = find<QLabel>("passThroughToast");
    ASSERT_TRUE(toast);
    EXPECT_EQ(toast->text(), u"ດຽວນີ້ຂາຍໃນຊື່ Bee"_s);
    // The toast lies over the counter, so clicks have to pass through to the buttons beneath it.
    EXPECT_TRUE(toast->testAttribute(Qt::WA_TransparentForMouseEvents));
    // The toast's lifetime follows the test clock, so it is moved on by hand; the deletion must
    // then run before the lookup can come back empty.
    clock.advance(1800);
    testsupport::spin();
    uitest::flushDeletes();
    EXPECT_FALSE(find<QLabel>("passThroughToast"));

    // Noy is no longer the current cashier, so this row now asks for a PIN, unlike in the test
    // above.
    chooseRow("uid1");
    typePin("9999");
    settle();
    EXPECT_EQ(staff.cashier.uid(), u"uid1"_s);
    EXPECT_EQ(staff.perms.role(), u"Admin"_s);
    EXPECT_TRUE(shown("posAddProduct"));
}

TEST_F(CashierScreen, WrongPinThenCancelKeepsTheCashier)
{
    openCounter();
    chooseRow("c1");
    typePin("4321");
    // Leaves a half-typed PIN behind, so the cancel happens with both a failed try and an
    // unfinished entry.
    typePin("99");
    click("pinCancel");
    EXPECT_FALSE(openDialog("pinPad"));
    EXPECT_EQ(staff.cashier.uid(), u"uid1"_s);
}

TEST_F(CashierScreen, GuessingWaitsBeforeTheNextPinIsChecked)
{
    // Five wrong PINs in a row: the right one is not even checked until the wait is over.
    openCounter();
    chooseRow("c1");
    // The bound is the limit itself, so the test follows it if it changes.
    for (int i = 0; i < core::PinAttempts::kFreeTries; ++i)
        typePin("0000");
    typePin("1234");
    settle();
    EXPECT_EQ(staff.cashier.uid(), u"uid1"_s);
}

TEST_F(CashierScreen, AnOldFormPinOpensOnceAndIsStoredInTheCurrentForm)
{
    // mergedPins adds c2 to the PINs already stored by SetUp. The legacy hash takes neither key
    // nor salt, unlike pinHash above.
    Json pins = core::mergedPins(shop->documents().shopConfig(), u"c2"_s,
            core::StaffPin{u"c2"_s, u"Kham"_s, u"Cashier"_s, core::legacyPinHash(u"s1"_s, u"c2"_s, u"2468"_s)});
    shop->documents().saveShopConfig({{"staffPins", pins}});
    openCounter();
    chooseRow("c2");
    typePin("2468");
    settle();
    EXPECT_EQ(staff.cashier.uid(), u"c2"_s);
    // Read again after the sign-in: the PIN was rewritten in the current form while the name
    // beside it stayed.
    const Json stored = shop->documents().shopConfig()["staffPins"]["c2"];
    EXPECT_TRUE(core::isCurrentPinHash(QString::fromStdString(stored.value("pin", std::string()))));
    EXPECT_EQ(stored.value("name", std::string()), "Kham");
}

// Uses the fixture without PINs and calls switchCashier directly. The call has to run to its end
// by itself, since no dialog is there to answer.
TEST_F(CounterShiftScreen, NoStaffPinsShowsNothing)
{
    openCounter();
    testsupport::run(screen()->desk()->cashierSwitch().switchCashier());
    EXPECT_TRUE(root->openDialogs().isEmpty());
}

} // namespace
