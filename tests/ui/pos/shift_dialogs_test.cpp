/*
 * Drives the close-shift and open-shift dialogs as widgets, without running either one as a modal
 * window. Each test feeds a dialog its data, types into fields found by object name, then compares
 * the label texts and the value the dialog would hand back through count() or input(). The closing
 * dialog gets a finished summary, while the opening one reads the shop's branches, the preferences
 * and the currency, so its test changes those and lets the event loop run before looking again.
 */
#include "ui/backoffice/close_shift_dialog.h"

#include "ui/backoffice/open_shift_dialog.h"
#include "ui/kit/widgets/label_text.h"
#include "ui/store_page_fixture.h"
#include "ui/ui_fixture.h"
#include "support/money_values.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace Qt::StringLiterals;
using testmoney::baht;
using testmoney::kip;
using testmoney::money;

namespace {

// The kip figures agree with each other: 500,000 at the start + 1,200,000 cash sales - 100,000
// cash expenses = 1,600,000 expected. Change one and expectedCash has to follow, since nothing
// here computes it. A startThb of 0 leaves the THB key out instead of storing a zero.
ui::CloseShiftSummary summaryWith(qint64 startThb, core::MoneyMap foreign)
{
    ui::CloseShiftSummary s;
    s.shift.startCash = kip(500000);
    if (startThb != 0)
        s.shift.startForeign.insert(u"THB"_s, baht(startThb));
    s.totals.cashSales = kip(1200000);
    s.totals.cashExpenses = kip(100000);
    s.totals.foreignCash = std::move(foreign);
    s.expectedCash = kip(1600000);
    return s;
}

QString textOf(QWidget &w, const char *name)
{
    auto *l = w.findChild<QLabel *>(QString::fromLatin1(name));
    return l ? ui::plainText(l) : u"<none>"_s;
}

// Replaces the whole text at once, unlike keyClicks, which goes through the field key by key. The
// field must exist, as the result of the lookup is used unchecked.
void count(QWidget &w, const char *name, const char *pieces)
{
    w.findChild<QLineEdit *>(QString::fromLatin1(name))->setText(QString::fromLatin1(pieces));
}

TEST(CloseShiftDialog, CountsPiecesAndBahtOnlyWhenTheShiftHoldsBaht)
{
    ui::CloseShiftDialog plain(summaryWith(0, {{"USD", money(20.5, "USD")}}));
    EXPECT_FALSE(plain.findChild<QWidget *>(u"closeShiftDeposit"_s)) << "no deposit row at 0";
    EXPECT_FALSE(plain.countsBaht());
    EXPECT_TRUE(textOf(plain, "closeShiftForeign").contains(u"$ 20.50  USD"_s));
    // 15 x 100,000 + 2 x 50,000 = 1,600,000, exactly the expected cash, so the result reads as a
    // match.
    count(plain, "count-kip-100000", "15");
    count(plain, "count-kip-50000", "2");
    EXPECT_EQ(textOf(plain, "closeShiftResult"), u"ພໍດີ ✓"_s);
    // Note counts are whole: the point is refused as it is typed, never silently counted as 0.
    auto *five = plain.findChild<QLineEdit *>(u"count-kip-500"_s);
    QTest::keyClicks(five, u"1.5"_s);
    EXPECT_EQ(five->text(), u"15"_s);
    // Three notes of 500 on top of the matching count put the drawer 1,500 over. This also
    // replaces the 15 typed above.
    count(plain, "count-kip-500", "3");
    EXPECT_TRUE(textOf(plain, "closeShiftResult").startsWith(u"ເກີນ 1,500"_s));
    EXPECT_EQ(plain.count().countedForeign.size(), 0);

    // From here the local dialog hides the imported baht() helper, which is why the amounts below
    // are written testmoney::baht.
    ui::CloseShiftDialog baht(summaryWith(1000, {}));
    ASSERT_TRUE(baht.countsBaht());
    EXPECT_EQ(baht.bahtExpected(), testmoney::baht(1000));
    EXPECT_EQ(baht.count().countedForeign, (core::MoneyMap{{"THB", testmoney::baht(0)}}))
            << "baht counted as 0";
    // 9 x 100 + 3 x 5 = 915 baht.
    count(baht, "count-thb-100", "9");
    count(baht, "count-thb-5", "3");
    EXPECT_EQ(baht.count().countedForeign.value("THB"), testmoney::baht(915));
    EXPECT_EQ(baht.count().countedForeign.value("THB").currency(), u"THB"_s);

    // No baht at the start and 20 handed out leaves -20 expected. A negative amount still makes
    // the shift one that holds baht, so the test is for non-zero, not for above zero.
    ui::CloseShiftDialog change(summaryWith(0, {{"THB", testmoney::baht(-20)}}));
    ASSERT_TRUE(change.countsBaht());
    EXPECT_EQ(change.bahtExpected(), testmoney::baht(-20));
}

class OpenShiftDialogTest : public uitest::StorePageTest
{
protected:
    // Without a name the document has no name key at all, which is how the nameless branch below
    // is made.
    void branch(const char *id, bool active, std::optional<const char *> name)
    {
        base::Json doc{{"isActive", active}};
        if (name)
            doc["name"] = *name;
        shop->documents().setDoc(u"branches"_s, QString::fromLatin1(id), doc);
    }
};

TEST_F(OpenShiftDialogTest, FloatsBahtAndBranchesAsTheyChange)
{
    {
        ui::OpenShiftDialog at_once(*shop, prefs, finance);
        const ui::OpenShiftInput in = at_once.input();
        EXPECT_EQ(in.startCash, kip(0));
        EXPECT_TRUE(in.startForeign.isEmpty());
        EXPECT_FALSE(in.branchId);
        EXPECT_FALSE(at_once.findChild<QLineEdit *>(u"openShiftBaht"_s));
        // isHidden() is asked because the dialog is never shown: isVisible() would be false for
        // every child, hidden or not.
        EXPECT_FALSE(at_once.findChild<QLabel *>(u"openShiftNoBranch"_s)->isHidden());
        EXPECT_EQ(at_once.findChild<QLabel *>(u"openShiftNoBranch"_s)->text(), u"ບໍ່ມີສາຂາທີ່ເປີດໃຊ້ງານ"_s);
    }

    // The baht field needs a kip shop, multi_currency and a rate above 0.
    struct Case
    {
        const QString currency;
        std::optional<bool> multi;
        double rate;
        bool shown;
    };
    for (const Case &c : {Case{u"THB"_s, true, 650, false}, Case{u"LAK"_s, false, 650, false},
                 Case{u"LAK"_s, std::nullopt, 650, false}, Case{u"LAK"_s, true, 0, false},
                 Case{u"LAK"_s, true, 650, true}}) {
        finance.setCode(c.currency);
        // The key must really be absent for the nullopt case, and the case before it has just
        // stored false.
        prefs.remove(u"multi_currency"_s);
        if (c.multi)
            prefs.setBool(u"multi_currency"_s, *c.multi);
        prefs.setDouble(u"rate_thb"_s, c.rate);
        ui::OpenShiftDialog dialog(*shop, prefs, finance);
        EXPECT_EQ(dialog.findChild<QLineEdit *>(u"openShiftBaht"_s) != nullptr, c.shown) << c.currency.toStdString();
    }

    finance.setCode(core::ShopCurrency::kip);
    branch("b1", true, "Main");
    branch("b0", false, "Closed");
    ui::OpenShiftDialog dialog(*shop, prefs, finance);
    auto *cash = dialog.findChild<QLineEdit *>(u"openShiftCash"_s);
    QTest::keyClicks(cash, u"500000"_s);
    EXPECT_EQ(cash->text(), u"500,000"_s);
    auto *baht = dialog.findChild<QLineEdit *>(u"openShiftBaht"_s);
    ASSERT_TRUE(baht);
    QTest::keyClicks(baht, u"2000"_s);
    EXPECT_EQ(dialog.input().startCash, kip(500000));
    EXPECT_EQ(dialog.input().startForeign, (core::MoneyMap{{u"THB"_s, testmoney::baht(2000)}}));
    // A typed fraction is rounded once, where the amount is made.
    QTest::keyClicks(baht, u".5"_s);
    // The keys land after the 2000 already there, so the field reads 2000.5 and the amount becomes
    // 2001.
    EXPECT_EQ(dialog.input().startForeign.value(u"THB"_s), testmoney::baht(2001));
    baht->clear();
    QTest::keyClicks(baht, u"0"_s);
    // A typed 0 gives no THB entry, the same as an empty field.
    EXPECT_TRUE(dialog.input().startForeign.isEmpty());

    auto *branches = dialog.findChild<QComboBox *>(u"openShiftBranch"_s);
    // The inactive b0 is left out, and the single branch that remains is not chosen by itself:
    // branchId stays empty until an index is set.
    ASSERT_EQ(branches->count(), 1);
    EXPECT_EQ(branches->placeholderText(), u"ເລືອກສາຂາ..."_s);
    EXPECT_FALSE(dialog.input().branchId);
    branches->setCurrentIndex(0);
    // A nameless branch added while the dialog is open appears, and the choice stays.
    branch("b2", true, std::nullopt);
    settle();
    ASSERT_EQ(branches->count(), 2);
    // The row is looked up by its id, so the test does not depend on where the new branch is
    // sorted in.
    EXPECT_EQ(branches->itemText(branches->findData(u"b2"_s)), u"ສາຂາ"_s);
    EXPECT_EQ(dialog.input().branchId, u"b1"_s);
}

} // namespace
