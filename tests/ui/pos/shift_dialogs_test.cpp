#include "ui/backoffice/close_shift_dialog.h"

#include "ui/kit/label_text.h"
#include "ui/ui_fixture.h"

#include <QLabel>
#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace {

ui::CloseShiftSummary summaryWith(double startThb, core::AmountMap foreign)
{
    ui::CloseShiftSummary s;
    s.shift.startCash = 500000;
    if (startThb != 0)
        s.shift.startForeign.insert(u"THB"_s, startThb);
    s.totals.cashSales = 1200000;
    s.totals.cashExpenses = 100000;
    s.totals.foreignCash = std::move(foreign);
    s.expectedCash = 1600000;
    return s;
}

QString textOf(QWidget &w, const char *name)
{
    auto *l = w.findChild<QLabel *>(QString::fromLatin1(name));
    return l ? ui::plainText(l) : u"<none>"_s;
}

void count(QWidget &w, const char *name, const char *pieces)
{
    w.findChild<QLineEdit *>(QString::fromLatin1(name))->setText(QString::fromLatin1(pieces));
}

TEST(CloseShiftDialog, CountsPiecesAndBahtOnlyWhenTheShiftHoldsBaht)
{
    ui::CloseShiftDialog plain(summaryWith(0, {{"USD", 20.5}}));
    EXPECT_FALSE(plain.findChild<QWidget *>(u"closeShiftDeposit"_s)) << "no deposit row at 0";
    EXPECT_FALSE(plain.countsBaht());
    EXPECT_TRUE(textOf(plain, "closeShiftForeign").contains(u"$ 20.50  USD"_s));
    count(plain, "count-kip-100000", "15");
    count(plain, "count-kip-50000", "2");
    EXPECT_EQ(textOf(plain, "closeShiftResult"), u"ພໍດີ ✓"_s);
    count(plain, "count-kip-500", "1.5");
    EXPECT_EQ(textOf(plain, "closeShiftResult"), u"ພໍດີ ✓"_s) << "a count that is no whole number is 0";
    count(plain, "count-kip-500", "3");
    EXPECT_TRUE(textOf(plain, "closeShiftResult").startsWith(u"ເກີນ 1,500"_s));
    EXPECT_EQ(plain.count().countedForeign.size(), 0);

    ui::CloseShiftDialog baht(summaryWith(1000, {}));
    ASSERT_TRUE(baht.countsBaht());
    EXPECT_DOUBLE_EQ(baht.bahtExpected(), 1000);
    EXPECT_EQ(baht.count().countedForeign, (core::AmountMap{{"THB", 0.0}})) << "baht counted as 0";

    ui::CloseShiftDialog change(summaryWith(0, {{"THB", -20}}));
    ASSERT_TRUE(change.countsBaht());
    EXPECT_DOUBLE_EQ(change.bahtExpected(), -20);
}

} // namespace
