// The member and debt screens on real widgets over a SQLite store: the list, its search and
// cards, adding, the points dialog, rights, the debtors with their baht hint, a payment and
// the statement.

#include "core/money/shop_currency.h"
#include "core/staff/perms.h"
#include "data/membership/member_book.h"
#include "support/money_values.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/pages/navigator.h"
#include "ui/members/debt_screen.h"
#include "ui/members/member_screen.h"
#include "ui/members/member_views.h"
#include "ui/store_page_fixture.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using base::Json;

namespace {

// Checks the list builders and money helpers on plain values, with no widget or store. The three
// members are chosen so that name, phone, points and debt each decide a different result.
TEST(MemberViews, InitialsSearchAndDebtors)
{
    // Spaces in front are skipped and the letter is put in upper case; a name of nothing but
    // spaces falls back to a question mark.
    EXPECT_EQ(ui::memberInitial(u"  k9 club"_s), u"K"_s);
    EXPECT_EQ(ui::memberInitial(u"  "_s), u"?"_s);
    core::Member ann(u"a"_s, u"Ann"_s, u"020 5512"_s);
    ann.points = 1200;
    ann.balance = testmoney::kip(65000);
    core::Member bo(u"b"_s, u"Bo 08"_s, u"030"_s);
    bo.points = 5;
    core::Member cy(u"c"_s, u"Cy"_s, u"0808"_s);
    cy.balance = testmoney::kip(90000);
    // The member search is trimmed to "08", which finds Bo by name and Cy by phone. Ann's 020 5512
    // does not contain it.
    const auto view = ui::MemberListView::build({ann, bo, cy}, u" 08 "_s);
    EXPECT_EQ(view.count, 3);
    // The count and the points cover all the members, not just the two found: 1,200 + 5 + 0.
    EXPECT_EQ(view.totalPoints, u"1,205"_s);
    ASSERT_EQ(view.shown.size(), 2u);
    EXPECT_EQ(view.shown[0].id, u"b"_s);
    EXPECT_EQ(view.shown[1].id, u"c"_s);

    const auto debts = ui::DebtListView::build({ann, bo, cy}, u"ANN"_s);
    // Bo owes nothing and is left out. The total is 65,000 + 90,000 although the search, which
    // ignores case, shows Ann alone.
    EXPECT_EQ(debts.count, 2);
    EXPECT_EQ(debts.total, testmoney::kip(155000));
    ASSERT_EQ(debts.shown.size(), 1u);
    EXPECT_EQ(ui::DebtListView::build({ann, bo, cy}, {}).shown.front().id, u"c"_s) << "largest first";
    EXPECT_TRUE(ui::DebtListView::build({ann}, u"Ann "_s).shown.empty()) << "the search is not trimmed";
    // Paid past the debt on two counters: not a debtor, listed apart, largest first.
    core::Member dee(u"d"_s, u"Dee"_s, u"090"_s);
    dee.balance = testmoney::kip(-20000);
    core::Member eve(u"e"_s, u"Eve"_s, u"091"_s);
    eve.balance = testmoney::kip(-30000);
    const auto paidPast = ui::DebtListView::build({ann, dee, eve}, {});
    EXPECT_EQ(paidPast.count, 1);
    // What others paid too much is not set off against the debts: the total stays at Ann's 65,000
    // and does not drop by 50,000.
    EXPECT_EQ(paidPast.total, ann.balance);
    ASSERT_EQ(paidPast.overpaid.size(), 2u);
    EXPECT_EQ(paidPast.overpaid[0].id, u"e"_s);
    // The balance is −20,000, while overpaid() gives the same sum as a positive amount.
    EXPECT_EQ(paidPast.overpaid[1].overpaid(), testmoney::kip(20000));
    EXPECT_TRUE(ui::DebtListView::build({ann, dee, eve}, u"Eve"_s).overpaid.size() == 1u);

    const QString lak = core::ShopCurrency::kip;
    // 65,000 / 650 = 100. With no rate or no debt the hint is an empty string, so it can be
    // appended to a line as it is.
    EXPECT_EQ(ui::debtThbHint(testmoney::kip(65000), 650), u" ≈ 100 ບາດ"_s);
    EXPECT_EQ(ui::debtThbHint(testmoney::kip(65000), 0), QString());
    EXPECT_EQ(ui::debtThbHint(testmoney::kip(0), 650), QString());
    // The flag says that the figure was typed in baht: 100 × 650 = 65,000 kip. Grouping commas are
    // accepted, and half a kip rounds up: 1,500.5 gives 1,501, and 0.5 × 651 = 325.5 gives 326.
    EXPECT_EQ(ui::debtTypedAmount(u"100"_s, true, 650, lak), testmoney::kip(65000));
    EXPECT_EQ(ui::debtTypedAmount(u"1,500.5"_s, false, 650, lak), testmoney::kip(1501)) << "rounded once, as shown";
    EXPECT_EQ(ui::debtTypedAmount(u"0.5"_s, true, 651, lak), testmoney::kip(326)) << "325.5 kip";
    EXPECT_EQ(ui::debtThbHint(testmoney::baht(65000), 650), QString()) << "a baht shop";
    // The shop's own currency wins over the flag: the rate is not applied, so 100 stays 100 baht.
    EXPECT_EQ(ui::debtTypedAmount(u"100"_s, true, 650, core::ShopCurrency::baht), testmoney::baht(100))
            << "a baht shop takes the typed figure as it is";
}

// Fixture for the member and debt pages. Members are written straight to the store, pages are
// worked through their widgets by object name, and results are read back with stored(), so a test
// compares what was saved and not just what is on screen.
class MemberScreensTest : public uitest::StorePageTest
{
protected:
    void SetUp() override
    {
        StorePageTest::SetUp();
        // Tests start with the role Admin; the one about rights changes the role itself.
        staff.perms.setRole(u"Admin"_s);
    }
    // Points and balance are added to the member's document directly, so no ledger entry goes with
    // them; a test that needs a charge in the statement has to write it. A negative balance makes
    // a member who has overpaid.
    QString addMember(const QString &name, const QString &phone, qint64 points = 0, double balance = 0)
    {
        const QString id = *data::MemberBook(*shop, clock, finance.code()).add(name, phone, false);
        if (points)
            shop->documents().incField(u"members"_s, id, u"points"_s, Json(points));
        if (balance)
            shop->documents().incField(u"members"_s, id, u"balance"_s, Json(balance));
        settle();
        return id;
    }
    // Gives null when no widget has that exact name, which tests use to check that a card is gone.
    QWidget *card(const QString &key) { return root->findChild<QWidget *>(key); }
    QString textIn(QWidget *in, const char *name)
    {
        // A missing card or label gives a marker text in place of a null pointer, so the
        // comparison fails with a readable message and the test does not crash.
        auto *label = in ? in->findChild<QLabel *>(QString::fromLatin1(name)) : nullptr;
        return label ? ui::plainText(label) : u"<missing>"_s;
    }
    // Sends key presses rather than calling setText, so validators and handlers for edits by the
    // user run as they would at the counter. An empty text just clears the field.
    void type(const char *name, const QString &text)
    {
        auto *edit = find<QLineEdit>(name);
        ASSERT_TRUE(edit) << name;
        edit->clear();
        QTest::keyClicks(edit, text);
        settle();
    }
    void menu(QWidget *card, const char *action)
    {
        // Triggers the action directly without popping the menu up. If no action has that name
        // nothing happens, and it is the check that follows in the test that fails.
        auto *button = card->findChild<QToolButton *>(u"memberMenu"_s);
        for (QAction *a : button->menu()->actions())
            if (a->objectName() == QLatin1String(action))
                a->trigger();
        settle();
    }
    std::optional<core::Member> stored(const QString &id)
    {
        // Reads through a new MemberBook on each call, so the answer comes from the store and not
        // from a page's copy. It is empty when there is no such member.
        return data::MemberBook(*shop, clock, finance.code()).member(id);
    }
};

TEST_F(MemberScreensTest, ListAddAndPoints)
{
    const QString ann = addMember(u"  k9 club"_s, u"020 0812"_s, 30);
    addMember(u"Bo"_s, u"030"_s, 5);
    root->navigator()->push(new ui::MemberScreen(*shop, clock, staff.perms, finance.code()));
    settle();
    EXPECT_EQ(labelText("memberCount"), u"2"_s);
    EXPECT_EQ(labelText("memberPointsTotal"), u"35"_s);
    EXPECT_EQ(textIn(card(u"memberCard-"_s + ann), "memberInitial"), u"K"_s);
    // "08" is found in the phone 020 0812 but not in 030, so one name is left in the list.
    type("memberSearch", u"08"_s);
    EXPECT_TRUE(card(u"memberCard-"_s + ann));
    EXPECT_EQ(root->findChildren<QLabel *>(u"memberName"_s).size(), 1);
    EXPECT_EQ(labelText("memberCount"), u"2"_s) << "the cards keep all members";
    type("memberSearch", QString());

    // Adding: a blank phone writes nothing and the sheet stays.
    click("memberAdd");
    type("memberAddName", u"Noy"_s);
    type("memberAddPhone", u"   "_s);
    click("memberAddSave");
    EXPECT_TRUE(find("memberAddSheet"));
    EXPECT_EQ(labelText("memberCount"), u"2"_s);
    type("memberAddPhone", u"020"_s);
    find<QCheckBox>("memberAddWholesale")->setChecked(true);
    click("memberAddSave");
    // A closed sheet stays a child of the window until its deferred deletion runs, so deletions
    // are flushed before checking that it is gone.
    uitest::flushDeletes();
    EXPECT_FALSE(find("memberAddSheet"));
    EXPECT_EQ(labelText("memberCount"), u"3"_s);
    EXPECT_EQ(root->findChildren<QLabel *>(u"memberWholesale"_s).size(), 1);

    // Points: 30 − 50 → 0; chip 100 → 130 on a fresh dialog.
    card(u"memberCard-"_s + ann)->findChild<QPushButton *>(u"memberPoints"_s)->click();
    settle();
    QWidget *dialog = find("pointsDialog");
    ASSERT_TRUE(dialog);
    EXPECT_EQ(textIn(dialog, "pointsCurrent"), u"ແຕ້ມປັດຈຸບັນ: 30 ⭐"_s);
    auto *amount = dialog->findChild<QLineEdit *>(u"pointsAmount"_s);
    auto *add = dialog->findChild<QPushButton *>(u"pointsAdd"_s);
    auto *remove = dialog->findChild<QPushButton *>(u"pointsRemove"_s);
    // Both buttons need a whole number above zero; empty, 0 and a fraction keep them off.
    for (const QString &text : {QString(), u"0"_s, u"1.5"_s}) {
        amount->setText(text);
        EXPECT_FALSE(add->isEnabled()) << text.toStdString();
        EXPECT_FALSE(remove->isEnabled()) << text.toStdString();
    }
    amount->setText(u"50"_s);
    remove->click();
    settle();
    EXPECT_EQ(stored(ann)->points, 0);
    // Without this, the next find() could return the old dialog in place of the new one.
    uitest::flushDeletes();

    card(u"memberCard-"_s + ann)->findChild<QPushButton *>(u"memberPoints"_s)->click();
    settle();
    dialog = find("pointsDialog");
    ASSERT_TRUE(dialog);
    // The chip just fills in the amount; nothing is stored until the add button is pressed.
    dialog->findChild<QPushButton *>(u"pointsChip100"_s)->click();
    EXPECT_EQ(dialog->findChild<QLineEdit *>(u"pointsAmount"_s)->text(), u"100"_s);
    dialog->findChild<QPushButton *>(u"pointsAdd"_s)->click();
    settle();
    // The removal left 0 points, so 0 + 100 = 100.
    EXPECT_EQ(stored(ann)->points, 100);
    uitest::flushDeletes();
    card(u"memberCard-"_s + ann)->findChild<QPushButton *>(u"memberPoints"_s)->click();
    settle();
    dialog = find("pointsDialog");
    // Typing key by key lets the field group the digits as they come in. The add button must read
    // "1,500" back as 1500: 100 + 1500 = 1600.
    QTest::keyClicks(dialog->findChild<QLineEdit *>(u"pointsAmount"_s), u"1500"_s);
    EXPECT_EQ(dialog->findChild<QLineEdit *>(u"pointsAmount"_s)->text(), u"1,500"_s);
    dialog->findChild<QPushButton *>(u"pointsAdd"_s)->click();
    settle();
    EXPECT_EQ(stored(ann)->points, 1600);
}

// A member with a debt of 20,000 goes through two rules: switching wholesale needs the right to do
// it, and a member who still owes cannot be deleted.
TEST_F(MemberScreensTest, RightsWholesaleAndDeleting)
{
    const QString ann = addMember(u"Ann"_s, u"020"_s, 0, 20000);
    auto *screen = new ui::MemberScreen(*shop, clock, staff.perms, finance.code());
    root->navigator()->push(screen);
    settle();

    // The role changes while the page is already open, so the right has to be checked when the
    // action runs and not when the page is built.
    staff.perms.setRole(u"Cashier"_s);
    menu(card(u"memberCard-"_s + ann), "memberWholesaleToggle");
    ASSERT_TRUE(find("actionDialog")) << "no right: refused";
    EXPECT_FALSE(stored(ann)->isWholesale);
    click("action-close");

    staff.perms.setRole(u"Admin"_s);
    menu(card(u"memberCard-"_s + ann), "memberWholesaleToggle");
    EXPECT_TRUE(stored(ann)->isWholesale);
    EXPECT_EQ(root->messageBars()->currentText(), u"🏪 ຕັ້ງ Ann ເປັນລູກຄ້າຂາຍສົ່ງ"_s);
    EXPECT_TRUE(card(u"memberCard-"_s + ann)->findChild<QLabel *>(u"memberWholesale"_s));
    menu(card(u"memberCard-"_s + ann), "memberWholesaleToggle");
    EXPECT_FALSE(stored(ann)->isWholesale);
    EXPECT_EQ(root->messageBars()->currentText(), u"ປິດ ຂາຍສົ່ງ: Ann"_s);

    // Owing: the delete is refused with its reason and the member stays.
    menu(card(u"memberCard-"_s + ann), "memberDelete");
    EXPECT_EQ(labelText("actionTitle"), u"ລົບສະມາຊິກ?"_s);
    click("action-primary");
    // Confirming closes the question and opens the refusal, both named actionDialog. The first has
    // to be deleted so that find() returns the second.
    uitest::flushDeletes();
    ASSERT_TRUE(find("actionDialog"));
    QStringList shown;
    // The reason may stand in any label of the dialog, so all their texts are joined and searched,
    // and printed if the reason is missing.
    for (QLabel *l : find("actionDialog")->findChildren<QLabel *>())
        shown << ui::plainText(l);
    EXPECT_TRUE(shown.join(u'|').contains(data::MemberBook::kStillOwes)) << shown.join(u'|').toStdString();
    EXPECT_TRUE(stored(ann));
    click("action-close");
}

// Follows several debts to zero, in kip and in baht, then reads one back as a statement. The steps
// build on each other: the list must be empty before the new debtors come, and Ann's payment is
// the entry the statement checks later.
TEST_F(MemberScreensTest, DebtorsPaymentsInBahtAndTheStatement)
{
    // All baht figures in this test come from 650 kip to the baht.
    prefs.setDouble(u"rate_thb"_s, 650);
    clock.setNowMs(QDateTime(QDate(2025, 6, 1), QTime(10, 0)).toMSecsSinceEpoch());
    addMember(u"Zero"_s, u"1"_s);
    const QString ann = addMember(u"Ann"_s, u"020"_s, 0, 65000);
    const QString bo = addMember(u"Bo"_s, u"030"_s, 0, 100000);
    // The charge behind Ann's balance, written by hand as the statement needs it. Its date in
    // March lies before the clock's June, so her later payment sorts above it.
    shop->documents().addDoc(data::MemberBook::ledgerOf(ann),
            Json{{"type", "charge"}, {"amount", 65000}, {"orderId", "o1"},
                    {"dateMs", QDateTime(QDate(2025, 3, 5), QTime(9, 7)).toMSecsSinceEpoch()},
                    {"method", "Credit"}});
    root->navigator()->push(new ui::DebtScreen(*shop, clock, prefs, finance.code()));
    settle();
    EXPECT_EQ(labelText("debtCount"), u"2"_s);
    // 65,000 + 100,000; the member with no debt is neither counted nor listed.
    EXPECT_TRUE(labelText("debtTotal").startsWith(u"165,000 ₭ ≈ "_s));
    EXPECT_FALSE(card(u"debtCard-"_s + ann)->isHidden());
    EXPECT_TRUE(textIn(card(u"debtCard-"_s + ann), "debtLine").endsWith(u"65,000 ₭ ≈ 100 ບາດ"_s));


    // Bo pays everything at once: off the list.
    card(u"debtCard-"_s + bo)->findChild<QPushButton *>(u"debtCollect"_s)->click();
    settle();
    // The dialog opens with the whole debt filled in, so confirming at once pays it all.
    EXPECT_EQ(find<QLineEdit>("collectAmount")->text(), u"100,000"_s);
    click("collectConfirm");
    EXPECT_TRUE(stored(bo)->balance.isZero());
    EXPECT_FALSE(card(u"debtCard-"_s + bo));

    // Ann pays 100 baht by transfer: 65,000 kip.
    card(u"debtCard-"_s + ann)->findChild<QPushButton *>(u"debtCollect"_s)->click();
    settle();
    click("collectBaht");
    type("collectAmount", u"100"_s);
    // The line shows the kip before anything is taken: 100 × 650 = 65,000.
    EXPECT_EQ(labelText("collectBahtLine"), u"= 65,000 ກີບ (1 ບາດ = 650 ກີບ)"_s);
    click("collectTransfer");
    click("collectConfirm");
    EXPECT_EQ(root->messageBars()->currentText(), u"✅ ຮັບຊຳລະ 65,000 ₭ ≈ 100 ບາດ ຈາກ Ann"_s);
    EXPECT_TRUE(stored(ann)->balance.isZero());
    EXPECT_EQ(labelText("debtEmpty"), u"🎉 ບໍ່ມີລູກໜີ້ຄ້າງຊຳລະ"_s);

    // More than owed is taken as the debt; a fraction shows rounded and is paid off exactly.
    const QString cy = addMember(u"Cy"_s, u"040"_s, 0, 100000);
    const QString di = addMember(u"Di"_s, u"050"_s, 0, 500.6);
    card(u"debtCard-"_s + cy)->findChild<QPushButton *>(u"debtCollect"_s)->click();
    settle();
    type("collectAmount", u"500000"_s);
    click("collectConfirm");
    // Of the 500,000 typed just the 100,000 owed is taken, and the message names that sum: 100,000
    // / 650 is about 153.85 baht.
    EXPECT_EQ(root->messageBars()->currentText(), u"✅ ຮັບຊຳລະ 100,000 ₭ ≈ 153.85 ບາດ ຈາກ Cy"_s);
    EXPECT_TRUE(stored(cy)->balance.isZero());
    card(u"debtCard-"_s + di)->findChild<QPushButton *>(u"debtCollect"_s)->click();
    settle();
    // A debt of 500.6 is shown as 501. Paying it must leave exactly zero, not −0.4 that would list
    // Di as overpaid.
    EXPECT_EQ(find<QLineEdit>("collectAmount")->text(), u"501"_s);
    click("collectConfirm");
    EXPECT_TRUE(stored(di)->balance.isZero());
    // The debt reads as the 501 the dialog showed, and that is what was taken and recorded.
    EXPECT_DOUBLE_EQ(data::MemberBook(*shop, clock, finance.code())
                             .ledger(di)
                             .front()["amount"]
                             .get<double>(),
            501);
    uitest::flushDeletes();

    // The statement: the payment first, in green; the charge in red.
    auto view = ui::DebtListView::build({*stored(ann)}, {});
    EXPECT_TRUE(view.shown.empty());
    ui::DebtScreen *screen = root->findChild<ui::DebtScreen *>(u"debtScreen"_s);
    // Ann has paid and has no debt card left to press, so the statement is opened by a direct
    // call.
    screen->openStatement(*stored(ann));
    settle();
    auto *first = find("statementRow0");
    auto *second = find("statementRow1");
    ASSERT_TRUE(first && second);
    // Signs follow the debt: a payment lowers it and shows a minus, a charge raises it and shows a
    // plus.
    EXPECT_EQ(textIn(first, "statementAmount"), u"−65,000 ₭"_s);
    EXPECT_EQ(textIn(second, "statementAmount"), u"+65,000 ₭"_s);
    // Day and month come without leading zeros, while the minutes keep theirs.
    EXPECT_EQ(textIn(second, "statementWhen"), u"5/3/2025 9:07"_s);
    const auto entries = data::MemberBook(*shop, clock, finance.code()).ledger(ann);
    // The ledger gives the newest entry first. It holds the way of paying picked in the dialog and
    // the amount in kip, not the 100 baht typed.
    EXPECT_EQ(entries.front()["method"], "Transfer");
    EXPECT_DOUBLE_EQ(entries.front()["amount"].get<double>(), 65000);

    // Two counters took 60,000 each for a debt of 100,000: the owner sees the 20,000 over.
    const QString gus = addMember(u"Gus"_s, u"060"_s, 0, -20000);
    settle();
    // Someone who has overpaid does not count as a debtor but gets a card of a different kind.
    EXPECT_EQ(labelText("debtCount"), u"0"_s);
    ASSERT_TRUE(card(u"debtOverpaid-"_s + gus));
    EXPECT_TRUE(textIn(card(u"debtOverpaid-"_s + gus), "debtOverpaidLine").endsWith(u"ຈ່າຍເກີນ 20,000 ₭"_s));
    EXPECT_EQ(textIn(card(u"debtOverpaid-"_s + gus), "debtOverpaidNote"), ui::DebtScreen::kOverpaidNote);
    EXPECT_FALSE(card(u"debtCard-"_s + gus)) << "nothing to collect";
}

} // namespace
