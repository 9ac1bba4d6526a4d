// The kitchen's ingredients on real widgets over a SQLite store: the list, its warning box and
// figures, the forms (add, receive, count, waste) and their figures, the introduction once per
// device, and the usage report.

#include "ui/ingredients/ingredient_screen.h"
#include "support/money_values.h"

#include "ui/ingredients/ingredient_dialog.h"
#include "ui/ingredients/ingredient_report_screen.h"
#include "ui/kit/dialogs/action_dialog.h"
#include "ui/kit/pages/navigator.h"
#include "ui/store_page_fixture.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Runs the ingredient page, its forms and its report against the store, and checks both what is
// shown and what was saved. Tests seed products with ingredient(), open the page, then work the
// dialogs that the page's own open methods return. Page and report share a clock fixed at 18:00 on
// 18 June 2025, which sets the report's first period and when the introduction appears. The
// introduction is marked as seen during set-up, so a test that wants it must remove that mark
// before opening.
class IngredientScreenTest : public uitest::StorePageTest
{
protected:
    void SetUp() override
    {
        StorePageTest::SetUp();
        // Keeps the introduction from opening over the page once a test moves the clock.
        prefs.setBool(u"seen_ingredient_intro"_s, true);
        // Built in local time, like the zoneless dates of the movements in the report test.
        clock.setNowMs(QDateTime(QDate(2025, 6, 18), QTime(18, 0)).toMSecsSinceEpoch());
    }
    ui::IngredientScreen *open()
    {
        screen = new ui::IngredientScreen({*shop, prefs, clock, finance}, u"Noy"_s);
        root->navigator()->push(screen);
        settle();
        return screen;
    }
    // Returns the product as the store gives it back, not the object that was saved.
    core::Product ingredient(const char *id, const char *name, double stock, qint64 low = 5, double cost = 0)
    {
        core::Product p(QString::fromLatin1(id), QString::fromUtf8(name), testmoney::kip(0), u"ingredient"_s, QString());
        p.isIngredient = true;
        p.trackStock = true;
        p.stock = stock;
        p.lowStockThreshold = low;
        p.cost = core::UnitCost(cost);
        p.unit = u"ກຣາມ"_s;
        shop->catalogue().saveProduct(p);
        return *shop->catalogue().productById(p.id, testmoney::lak);
    }
    QWidget *card(const char *id)
    {
        // Uses isHidden(), which tells whether the card itself was hidden, while isVisible() would
        // also depend on its parents being shown.
        for (QWidget *c : root->findChildren<QWidget *>(u"ingredientCard"_s))
            if (c->property("productId").toString() == QLatin1String(id) && !c->isHidden())
                return c;
        return nullptr;
    }
    QString cardText(const char *id, const char *label)
    {
        QWidget *c = card(id);
        QLabel *l = c ? c->findChild<QLabel *>(QString::fromLatin1(label)) : nullptr;
        // An empty result can mean no such card, no such label or an empty text.
        return l ? l->text() : QString();
    }
    QStringList texts(const char *name)
    {
        QStringList out;
        // Hidden labels are left out, so the list holds only the lines the page means to show.
        for (QLabel *l : root->findChildren<QLabel *>(QString::fromLatin1(name)))
            if (!l->isHidden())
                out << l->text();
        return out;
    }
    void type(ui::IngredientDialog *d, const char *field, const QString &text)
    {
        auto *edit = d->findChild<QLineEdit *>(QString::fromLatin1(field));
        // A failed ASSERT leaves only this helper; the calling test runs on.
        ASSERT_TRUE(edit) << field;
        edit->clear();
        // Real key presses after clearing replace any prefilled text and pass through the field's
        // input handling, which setText() would partly bypass.
        QTest::keyClicks(edit, text);
    }
    void save(ui::IngredientDialog *d)
    {
        d->findChild<QPushButton *>(u"ingredientDialogSave"_s)->click();
        // Gives an accepted dialog time to go away. Tests tell a refused save by the dialog still
        // being there.
        settle();
    }
    std::vector<base::Json> moves() { return shop->documents().docs(u"stock_movements"_s); }

    QPointer<ui::IngredientScreen> screen;
};

} // namespace

TEST_F(IngredientScreenTest, ListWarningBoxAndFigures)
{
    // The warning includes the limit itself: with a limit of 5, Fish at 5 is low and Milk at 6 is
    // not. Ice at -3 and Rice at 1200 under a limit of 2000 make three.
    ingredient("fish", "Fish", 5);
    ingredient("milk", "Milk", 6);
    ingredient("ice", "Ice", -3);
    ingredient("rice", "Rice", 1200, 2000);
    core::Product latte(u"latte"_s, u"Latte"_s, testmoney::kip(10000), u"Drink"_s, QString());
    latte.recipe = {core::RecipeLine(u"milk"_s, u"Milk"_s, 1, 0, 0, u"both"_s),
            core::RecipeLine(u"milk"_s, u"Milk"_s, 1, 0, 0, u"both"_s)};
    shop->catalogue().saveProduct(latte);
    open();
    EXPECT_EQ(labelText("ingredientCount"), u"ທັງໝົດ 4 ວັດຖຸດິບ"_s);
    EXPECT_EQ(labelText("ingredientLowTitle"), u"⚠️ ວັດຖຸດິບໃກ້ໝົດ 3 ລາຍການ"_s);
    // These lines print 1200 without a separator, while the card below shows 1,200.
    EXPECT_EQ(texts("ingredientLowLine"),
            (QStringList{u"• Fish ເຫຼືອ 5 ກຣາມ — ໃຊ້ໃນ 0 ເມນູ"_s, u"• Ice ເຫຼືອ -3 ກຣາມ — ໃຊ້ໃນ 0 ເມນູ"_s,
                    u"• Rice ເຫຼືອ 1200 ກຣາມ — ໃຊ້ໃນ 0 ເມນູ"_s}));
    EXPECT_EQ(cardText("rice", "ingredientStock"), u"1,200 ກຣາມ"_s);
    // Stock below zero is shown as it is, not raised to 0.
    EXPECT_EQ(cardText("ice", "ingredientStock"), u"-3 ກຣາມ"_s);
    EXPECT_EQ(cardText("fish", "ingredientLowTag"), u"ໃກ້ໝົດ!"_s);
    EXPECT_EQ(cardText("milk", "ingredientLowTag"), QString());
    EXPECT_EQ(cardText("milk", "ingredientUses"), u"ໃຊ້ໃນ 1 ເມນູ"_s); // twice in one recipe: one menu
}

TEST_F(IngredientScreenTest, AddReceiveCountAndWasteForms)
{
    open();
    EXPECT_TRUE(find<QWidget>("ingredientEmpty"));
    ui::IngredientDialog *add = screen->openEdit();
    save(add); // no name: nothing happens
    ASSERT_TRUE(root->findChild<ui::IngredientDialog *>());
    type(add, "ingredientFormName", u"Fish"_s);
    save(add);
    EXPECT_FALSE(root->findChild<ui::IngredientDialog *>());
    ASSERT_TRUE(card("ingredient") == nullptr);
    // Ingredients are asked for explicitly, since this load is about them.
    const std::vector<core::Product> all =
            shop->catalogue().loadProducts(testmoney::lak, data::PosRepository::Ingredients::Include);
    ASSERT_EQ(all.size(), 1u);
    const core::Product fish = all[0];
    EXPECT_EQ(fish.category, u"ingredient"_s);
    // Nothing was typed for the limit, so 5 is the form's own starting value.
    EXPECT_EQ(fish.lowStockThreshold, 5);
    EXPECT_TRUE(fish.isIngredient && fish.trackStock && fish.isAvailable);

    ui::IngredientDialog *receive = screen->openReceive(fish);
    type(receive, "ingredientReceiveQty", u"0.4"_s);
    save(receive); // 0.4 x 1 is no unit: the form stays
    ASSERT_TRUE(root->findChild<ui::IngredientDialog *>());
    type(receive, "ingredientReceiveQty", u"2"_s);
    type(receive, "ingredientReceivePer", u"6"_s);
    type(receive, "ingredientReceivePaid", u"24000"_s);
    // 2 packs of 6 make 12. The text ends in a space because this ingredient was saved without a
    // unit.
    EXPECT_EQ(receive->findChild<QLabel *>(u"ingredientReceiveSum"_s)->text(), u"= ຮັບເຂົ້າ 12 "_s);
    EXPECT_EQ(receive->findChild<QLabel *>(u"ingredientReceiveUnitCost"_s)->text(),
            u"≈ 2,000 ກີບ/ · ຕົ້ນທຶນສະເລ່ຍປັບໃຫ້ອັດຕະໂນມັດ"_s);
    save(receive);
    EXPECT_DOUBLE_EQ(shop->catalogue().productById(fish.id, testmoney::lak)->stock, 12);
    // 24,000 paid for 12 gives 2,000 each, and with no stock beforehand the average is that same
    // figure.
    EXPECT_DOUBLE_EQ(shop->catalogue().productById(fish.id, testmoney::lak)->cost.perUnit(), 2000);

    // A count that is no whole number writes the card's stock back: a movement of 0.
    ui::IngredientDialog *count = screen->openCount(*shop->catalogue().productById(fish.id, testmoney::lak));
    type(count, "ingredientCountValue", u"7.5"_s);
    save(count);
    EXPECT_DOUBLE_EQ(shop->catalogue().productById(fish.id, testmoney::lak)->stock, 12);
    // One movement from the delivery and one from the count; neither adding the ingredient nor the
    // refused saves wrote any.
    ASSERT_EQ(moves().size(), 2u);
    // The default of 1.0 makes a missing field fail the check instead of passing as 0.
    EXPECT_EQ(moves()[1].value("quantityChange", 1.0), 0);

    ui::IngredientDialog *waste = screen->openWaste(*shop->catalogue().productById(fish.id, testmoney::lak));
    // Waste refuses a fraction and keeps its form open, unlike the count above. The 3 typed next
    // gives 12 - 3 = 9.
    type(waste, "ingredientWasteQty", u"1.5"_s);
    save(waste);
    ASSERT_TRUE(root->findChild<ui::IngredientDialog *>());
    type(waste, "ingredientWasteQty", u"3"_s);
    save(waste);
    EXPECT_DOUBLE_EQ(shop->catalogue().productById(fish.id, testmoney::lak)->stock, 9);
    EXPECT_EQ(cardText(fish.id.toLatin1().constData(), "ingredientStock"), u"9 "_s);
}

TEST_F(IngredientScreenTest, IntroductionOncePerDevice)
{
    prefs.remove(u"seen_ingredient_intro"_s);
    open();
    // Stops one millisecond short, so the next step of 1 lands exactly on the delay.
    clock.advance(ui::IngredientScreen::kIntroDelayMs - 1);
    settle();
    EXPECT_FALSE(find<QWidget>("ingredientIntro"));
    clock.advance(1);
    settle();
    auto *intro = find<ui::ActionDialog>("ingredientIntro");
    ASSERT_TRUE(intro);
    intro->findChild<QPushButton *>(u"action-close"_s)->click();
    settle();
    // By the time the dialog is closed the mark is stored, and the second page finds it there.
    EXPECT_TRUE(prefs.getBool(u"seen_ingredient_intro"_s));
    // The first page is taken away, so the second open() builds a new one that knows only what the
    // preferences hold.
    root->navigator()->pop();
    settle();
    open();
    clock.advance(ui::IngredientScreen::kIntroDelayMs);
    settle();
    EXPECT_FALSE(find<QWidget>("ingredientIntro"));
}

TEST_F(IngredientScreenTest, ReportUsageAndPortionProfit)
{
    ingredient("milk", "Milk", 50, 5, 4000);
    ingredient("cup", "Cup", 50, 5, 1000);
    core::Product latte(u"latte"_s, u"Latte"_s, testmoney::kip(10000), u"Drink"_s, QString());
    // 3 x 4,000 is 12,000 against a price of 10,000, a loss of 2,000.
    latte.recipe = {core::RecipeLine(u"milk"_s, u"Milk"_s, 3, 0, 0, u"both"_s)};
    core::Product tea(u"tea"_s, u"Tea"_s, testmoney::kip(10000), u"Drink"_s, QString());
    // 7 x 1,000 is 7,000, which leaves 3,000.
    tea.recipe = {core::RecipeLine(u"cup"_s, u"Cup"_s, 7, 0, 0, u"both"_s)};
    // A portion cost below the kip: 3 x 1.5 shows as 5, and the profit is the shown price less
    // that, not the unrounded 9,995.5 shown as 9,996.
    ingredient("sugar", "Sugar", 50, 5, 1.5);
    core::Product juice(u"juice"_s, u"Juice"_s, testmoney::kip(10000), u"Drink"_s, QString());
    juice.recipe = {core::RecipeLine(u"sugar"_s, u"Sugar"_s, 3, 0, 0, u"both"_s)};
    shop->catalogue().saveProduct(latte);
    shop->catalogue().saveProduct(tea);
    shop->catalogue().saveProduct(juice);
    const auto move = [&](const char *id, const char *product, double q, const char *reason,
                              const char *date) {
        // Writes the movement straight into the store, so dates and fractions can be chosen freely
        // and the products' stock stays at 50.
        shop->documents().setDoc(u"stock_movements"_s, QString::fromLatin1(id),
                base::Json{{"productId", product}, {"quantityChange", q}, {"reason", reason},
                        {"date", date}});
    };
    // Four sales of 0.25 must show as 1: the fractions are summed first, as rounding each alone
    // would give 0.
    for (int i = 0; i < 4; ++i)
        move(("s" + std::to_string(i)).c_str(), "cup", -0.25, "ຂາຍອອກ (Sale): Tea", "2025-06-18T09:00:00.000");
    move("m1", "milk", -2, "ຂາຍອອກ (Sale): Latte", "2025-06-18T10:00:00.000");
    // A delivery is not usage, so it must not change the 2 used by the sale at the same time.
    move("m2", "milk", 5, "ຮັບວັດຖຸດິບເຂົ້າ", "2025-06-18T10:00:00.000");
    move("m3", "milk", -9, "ຂາຍອອກ (Sale): Latte", "2025-06-18T19:00:00.000"); // after opening
    move("m4", "milk", -4, "ຂາຍອອກ (Sale): Latte", "2025-06-17T23:59:59.500");
    open();
    screen->openReport();
    settle();
    // Until days are chosen, the period is the clock's current day at both ends.
    EXPECT_EQ(labelText("ingredientReportPeriod"), u"ຊ່ວງ: 18/06/25 – 18/06/25"_s);
    EXPECT_EQ(texts("ingredientReportUseQty"), (QStringList{u"2 ກຣາມ"_s, u"1 ກຣາມ"_s}));
    QStringList profits = texts("ingredientReportProfit");
    // Sorted so the check does not depend on the order of the menus. By character code "+" comes
    // before "-", so the loss is last.
    profits.sort();
    EXPECT_EQ(profits, (QStringList{u"+3,000"_s, u"+9,995"_s, u"-2,000"_s}));
    EXPECT_TRUE(texts("ingredientReportMenuCost").contains(u"ຕົ້ນທຶນ 5 · ຂາຍ 10,000"_s));

    auto *report = root->findChild<ui::IngredientReportScreen *>();
    report->setDays(QDate(2025, 6, 17), QDate(2025, 6, 17)); // the last half second of the day counts
    settle();
    // Only the sale of 4 falls on the 17th, so the cup's line disappears as well.
    EXPECT_EQ(texts("ingredientReportUseQty"), (QStringList{u"4 ກຣາມ"_s}));
}
