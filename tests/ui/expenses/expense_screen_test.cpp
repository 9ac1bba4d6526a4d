// The expense book on real widgets over a SQLite store: adding in baht and editing back to
// kip, the summary's figures and pills, the branch filter, a refused save and deleting.

#include "ui/expenses/expense_screen.h"

#include "base/prefs.h"
#include "base/random.h"
#include "core/money/shop_currency.h"
#include "data/store/pos_repository.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/dialogs/modal_dialog.h"
#include "ui/kit/pages/navigator.h"
#include "ui/store_page_fixture.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;
using base::Json;

namespace {

// Opens the expense screen over the fixture's store and reads results both from the widgets and
// from the stored documents, so a figure that is shown but not saved, or the reverse, is caught.
class ExpenseScreenTest : public uitest::StorePageTest
{
protected:
    void SetUp() override
    {
        StorePageTest::SetUp();
        // One day after the date that seed() writes, so seeded expenses lie in the recent past of
        // the same month.
        clock.setNowMs(QDateTime(QDate(2025, 6, 18), QTime(10, 0)).toMSecsSinceEpoch());
    }
    ui::ExpenseScreen *open(std::optional<QString> branch = std::nullopt)
    {
        auto *screen = new ui::ExpenseScreen({*shop, clock, prefs, finance, {}}, u"Noy"_s, std::move(branch));
        root->navigator()->push(screen);
        settle();
        return screen;
    }
    // Types key by key so the field's own input handling runs. A missing field fails the test but
    // returns from this helper only; the caller goes on.
    void type(const char *name, const QString &text)
    {
        auto *edit = find<QLineEdit>(name);
        ASSERT_TRUE(edit) << name;
        edit->clear();
        QTest::keyClicks(edit, text);
    }
    // The id doubles as the title, which lets tileTitles() name the documents shown. Without a
    // branch the key is still written, as null.
    void seed(const char *id, double amount, const char *category, std::optional<const char *> branch = {})
    {
        Json doc{{"title", id}, {"amount", amount}, {"category", category},
                {"date", "2025-06-17T12:00:00.000"}, {"dateMs", 0}};
        doc["branchId"] = branch ? Json(*branch) : Json();
        shop->documents().setDoc(u"expenses"_s, QString::fromLatin1(id), doc);
    }
    QStringList tileTitles()
    {
        QStringList out;
        for (QLabel *l : root->findChildren<QLabel *>(u"expenseTileTitle"_s))
            out << l->text();
        return out;
    }
    QString bar() { return root->messageBars()->currentText(); }
};

} // namespace

TEST_F(ExpenseScreenTest, BahtExpenseAddedThenEditedToKip)
{
    // Both settings are made before the screen opens; the test without them finds no baht button.
    prefs.setBool(u"multi_currency"_s, true);
    prefs.setDouble(u"rate_thb"_s, 650);
    open();
    EXPECT_EQ(labelText("expenseCount"), u"0 ລາຍການ"_s);
    EXPECT_EQ(labelText("expenseTotal"), u"-0 ກີບ"_s);
    EXPECT_TRUE(find<QLabel>("expenseEmpty")->isVisible());

    click("expenseAdd");
    type("expenseAmount", u"1000"_s);
    click("expenseCcyTHB");
    click("expenseSave");
    EXPECT_EQ(bar(), u"☁️ ບັນທຶກລາຍຈ່າຍແລ້ວ"_s);
    const std::vector<Json> docs = shop->documents().docs(u"expenses"_s);
    ASSERT_EQ(docs.size(), 1u);
    // 1,000 baht at 650 kip make 650,000. The kip value goes in `amount`, which the total uses,
    // and the typed figure in `amountNative`, which the tile shows.
    EXPECT_EQ(docs[0]["amount"], 650000);
    EXPECT_EQ(docs[0]["ccy"], "THB");
    EXPECT_EQ(docs[0]["amountNative"], 1000);
    // No title was typed, so a default one is stored.
    EXPECT_EQ(docs[0]["title"], "ອື່ນໆ");
    EXPECT_EQ(docs[0]["recordedBy"], "Noy");
    EXPECT_EQ(labelText("expenseTileAmount"), u"-1,000"_s);
    EXPECT_EQ(labelText("expenseTileWord"), u"ບາດ"_s);
    EXPECT_EQ(labelText("expenseTotal"), u"-650,000 ກີບ"_s);

    auto *tile = find<QWidget>("expenseTile");
    ASSERT_TRUE(tile);
    // Pressed 2 pixels in from the corner, because a child widget nearer the centre could take the
    // click.
    QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(2, 2));
    settle();
    ASSERT_TRUE(find<ui::ModalDialog>("expenseFormSheet"));
    EXPECT_EQ(find<QLineEdit>("expenseAmount")->text(), u"1,000"_s);
    EXPECT_EQ(labelText("expenseAmountSuffix"), u"ບາດ"_s);
    // Changing the currency does not convert the figure: 1,000 baht becomes 1,000 kip, and both
    // baht keys leave the document instead of staying with old values.
    click("expenseCcyLAK");
    click("expenseSave");
    EXPECT_EQ(bar(), u"✏️ ແກ້ໄຂແລ້ວ"_s);
    const Json edited = shop->documents().docs(u"expenses"_s).at(0);
    EXPECT_EQ(edited["amount"], 1000);
    EXPECT_FALSE(edited.contains("ccy"));
    EXPECT_FALSE(edited.contains("amountNative"));
}

TEST_F(ExpenseScreenTest, NoChipsWithoutRateAndEmptyAmountRefused)
{
    open();
    click("expenseAdd");
    EXPECT_FALSE(find<QPushButton>("expenseCcyTHB"));
    click("expenseSave");
    EXPECT_EQ(bar(), u"ໃສ່ຈຳນວນເງິນກ່ອນ"_s);
    // The refusal leaves the form open, so the cashier can still fill in the amount.
    EXPECT_TRUE(find<ui::ModalDialog>("expenseFormSheet"));
    EXPECT_TRUE(shop->documents().docs(u"expenses"_s).empty());
}

TEST_F(ExpenseScreenTest, SummaryPillsBranchesAndDelete)
{
    seed("a", 500, "rent", "A");
    seed("b", 400, "fuel", "B");
    seed("c", 300, "tax");
    seed("d", 200, "salary");
    seed("e", 100, "stock");
    open(u"B"_s);
    // Branch B sees its own expense and the three without a branch, but not "a" of branch A. The
    // total is 400 + 300 + 200 + 100 = 1,000, with one pill for each of the four categories.
    EXPECT_EQ(tileTitles(), (QStringList{"b", "c", "d", "e"}));
    EXPECT_EQ(root->findChildren<QLabel *>(u"expensePill"_s).size(), 4);
    EXPECT_EQ(labelText("expenseTotal"), u"-1,000 ກີບ"_s);

    type("expenseSearch", u"C"_s);
    // Case is ignored, and "e" is not found although its category key "stock" holds a c.
    EXPECT_EQ(tileTitles(), QStringList{"c"});
    click("expenseDelete");
    ASSERT_TRUE(find<ui::ModalDialog>("expenseDeleteDialog"));
    click("action-primary");
    EXPECT_FALSE(shop->documents().doc(u"expenses"_s, u"c"_s));
    // The search text still stands, so the list is empty while b, d and e remain stored.
    EXPECT_TRUE(find<QLabel>("expenseEmpty")->isVisible());
}

TEST_F(ExpenseScreenTest, TheFormSheetTakesTheWindowAndItsSaveButtonIsOnScreen)
{
    const QSize screens[] = {{1024, 600}, {1366, 768}};
    open();
    for (const QSize &size : screens) {
        SCOPED_TRACE(size.width());
        root->resize(size);
        settle();
        click("expenseAdd");
        auto *sheet = find<ui::ModalDialog>("expenseFormSheet");
        ASSERT_TRUE(sheet);
        // Both rectangles are mapped to the root's coordinates; without that, contains() would
        // compare positions with different origins.
        const QRect card(sheet->card()->mapTo(root.get(), QPoint(0, 0)), sheet->card()->size());
        EXPECT_GE(card.height(), size.height() / 2) << "more than a strip";
        EXPECT_TRUE(root->rect().contains(card));
        auto *save = find<QPushButton>("expenseSave");
        ASSERT_TRUE(save && save->isVisibleTo(root.get()));
        const QRect at(save->mapTo(root.get(), QPoint(0, 0)), save->size());
        EXPECT_TRUE(card.contains(at)) << "the save button is on the card without scrolling";
        EXPECT_GE(at.height(), 52);
        type("expenseAmount", u"25000"_s);
        QTest::mouseClick(save, Qt::LeftButton, {}, save->rect().center());
        settle();
        EXPECT_EQ(bar(), u"☁️ ບັນທຶກລາຍຈ່າຍແລ້ວ"_s);
        // The closed sheet has to be deleted before the lookup below, and before the next round
        // searches for a sheet by the same name.
        uitest::flushDeletes();
        EXPECT_FALSE(find<ui::ModalDialog>("expenseFormSheet"));
    }
    // One expense per window size. The manual clock is not moved between them, so equal times do
    // not make the second overwrite the first.
    EXPECT_EQ(shop->documents().docs(u"expenses"_s).size(), 2u);
}
