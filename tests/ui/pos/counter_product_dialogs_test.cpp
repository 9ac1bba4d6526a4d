// The counter's product forms as the program opens them: the catalogue's add and edit dialogs
// over the counter screen, typed into and pressed as a user would, with the product and its
// stock log written to the shop's store file.

#include "counter_fixture.h"
#include "support/money_values.h"

#include "base/sqlite.h"
#include "ui/catalogue/product_dialog.h"
#include "ui/catalogue/typing.h"
#include "ui/cart/counter_settings.h"
#include "ui/pos/product_card_delegate.h"
#include "ui/pos/product_grid_model.h"
#include "ui/pos/product_grid_view.h"
#include "ui/kit/dialogs/message_bar_host.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>

using namespace Qt::StringLiterals;
using cattest::retype;
using cattest::type;
using countertest::CounterScreenTest;

namespace {

// Adds to the counter fixture the steps these tests share: reaching into the open product dialog,
// choosing a tab, pressing a card's pencil and reading the stock log back. The tests take a null
// form() as "no dialog open", so closeDialogs() runs before that check: a closed dialog still
// waiting for its deletion would be found as well.
class CounterProductDialogs : public CounterScreenTest
{
protected:
    // The stock move log as "type qty balanceAfter reason" lines.
    QStringList moves()
    {
        QStringList out;
        for (const base::Json &m : shop->documents().docs(u"stock_moves"_s))
            out << QString::fromStdString(m["type"].get<std::string>()) + u' '
                            + QString::number(m["qty"].get<qint64>()) + u' '
                            + QString::number(m["balanceAfter"].get<qint64>()) + u' '
                            + QString::fromStdString(m["reason"].get<std::string>());
        // Sorted so that a comparison does not depend on the order in which the store returns the
        // documents.
        out.sort();
        return out;
    }
    // Empties the log between two edits, so the next moves() comparison holds just what the later
    // edit wrote.
    void clearMoves()
    {
        for (const base::Json &m : shop->documents().docs(u"stock_moves"_s))
            shop->documents().deleteDoc(
                    u"stock_moves"_s, QString::fromStdString(m["id"].get<std::string>()));
    }
    ui::ProductDialog *form() const { return root->findChild<ui::ProductDialog *>(); }
    template <typename T = QWidget> T *inForm(const char *name) const
    {
        // Looks inside the dialog, not the whole window, so a widget of the same name elsewhere is
        // not picked up. With no dialog or no such child a failure is recorded and null comes
        // back, which tapInForm() checks before it clicks.
        ui::ProductDialog *d = form();
        T *w = d ? d->findChild<T *>(QString::fromLatin1(name)) : nullptr;
        EXPECT_TRUE(w) << name;
        return w;
    }
    void tapInForm(const char *name)
    {
        if (auto *b = inForm<QAbstractButton>(name))
            b->click();
        testsupport::spin();
    }
    void selectTab(int index)
    {
        find<QTabBar>("posCategoryTabs")->setCurrentIndex(index);
        settle();
    }
    // Presses the pencil of the first card of the category grid.
    void pressPencil()
    {
        auto *grid = find<ui::ProductGridView>("posCategoryGrid");
        // A failed assertion here leaves this helper alone; the test that called it runs on.
        ASSERT_TRUE(grid);
        ASSERT_GT(grid->gridModel()->rowCount(), 0);
        // visualRect() is in viewport coordinates, which is why the click below goes to the
        // viewport. The pencil's place comes from the delegate's own geometry, so the press
        // follows a change of the card's layout.
        const QRect card =
                ui::ProductCardDelegate::cardRect(grid->visualRect(grid->gridModel()->index(0, 0)));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                ui::ProductCardDelegate::pencilRect(card).center());
        testsupport::spin();
    }
    void closeDialogs()
    {
        testsupport::spin();
        uitest::flushDeletes();
    }
    QString bar() const { return root->messageBars()->currentText(); }

    // Starts with a tracked stock of 10, the figure from which the edit test's logged changes are
    // counted.
    core::Product soap() const
    {
        core::Product p(u"soap"_s, u"Soap"_s, testmoney::kip(9000), u"Food"_s, QString());
        p.trackStock = true;
        p.stock = 10;
        return p;
    }
};

TEST_F(CounterProductDialogs, TheAddButtonOpensTheAddFormInTheTabsCategoryAndOpensTheStock)
{
    open("Admin");
    const QList<core::CategoryDef> &cats = screen()->model()->settings()->categories();
    // The tab index is used as the category index too, so choosing tab 2 needs at least three
    // categories.
    ASSERT_GE(cats.size(), 3);
    selectTab(2);
    click("posAddProduct");
    ASSERT_TRUE(form());
    EXPECT_EQ(form()->objectName(), u"add-product-dialog"_s);
    EXPECT_EQ(form()->form().category(), cats.at(2).value());

    type(inForm<QLineEdit>("product-name"), u"ຕຳໝາກຫຸ່ງ"_s);
    // Typed with a thousands separator and expected back as 25000, so reading the field is covered
    // along with saving it.
    retype(inForm<QLineEdit>("price-m"), u"25,000"_s);
    // click() toggles the box, so one that is already ticked has to be left alone.
    if (auto *track = inForm<QCheckBox>("track-stock"); track && !track->isChecked())
        track->click();
    retype(inForm<QLineEdit>("stock"), u"12"_s);
    tapInForm("product-save");
    closeDialogs();

    EXPECT_FALSE(form());
    const std::vector<core::Product> stored = shop->catalogue().loadProducts(testmoney::lak);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].name, u"ຕຳໝາກຫຸ່ງ"_s);
    EXPECT_EQ(stored[0].category, cats.at(2).value());
    EXPECT_EQ(stored[0].priceM.toDouble(), 25000);
    EXPECT_EQ(stored[0].stock, 12);
    // Stock goes from nothing to 12, so the quantity moved and the balance after it are both 12.
    EXPECT_EQ(moves(), QStringList{u"in 12 12 ເປີດສະຕັອກ"_s});
    EXPECT_EQ(bar(), u"ບັນທຶກສຳເລັດ! ✅"_s);

    click("posAddProduct"); // closed this time: nothing is saved
    ASSERT_TRUE(form());
    tapInForm("styledDialogClose");
    closeDialogs();
    EXPECT_FALSE(form());
    EXPECT_EQ(shop->catalogue().loadProducts(testmoney::lak).size(), 1u);
}

// Three edits run on one product, each starting from the stock the last one left: 10 to 7, 7 to
// 15, then 15 to 1, which is refused.
TEST_F(CounterProductDialogs, ThePencilOpensTheEditFormWhichLogsTheStockChangeAndShowsAFailure)
{
    shop->catalogue().saveProduct(soap());
    open("Admin");
    selectTab(1); // "Food"
    pressPencil();
    ASSERT_TRUE(form());
    EXPECT_EQ(form()->objectName(), u"edit-product-dialog"_s);
    EXPECT_EQ(inForm<QLineEdit>("stock")->text(), u"10"_s);
    retype(inForm<QLineEdit>("stock"), u"7"_s);
    tapInForm("product-save");
    closeDialogs();
    EXPECT_FALSE(form());
    // 10 down to 7 is logged as the size of the change, 3, without a sign, followed by the new
    // balance 7. The rise from 7 to 15 further down gives "in 8 15" in the same way.
    EXPECT_EQ(moves(), QStringList{u"adjust 3 7 ປັບສະຕັອກ ( ແກ້ເອງ)"_s});
    EXPECT_EQ(shop->catalogue().productById(u"soap"_s, testmoney::lak)->stock, 7);
    EXPECT_EQ(bar(), u"ແກ້ໄຂສຳເລັດ! ✅"_s);

    clearMoves();
    settle();
    pressPencil();
    retype(inForm<QLineEdit>("stock"), u"15"_s);
    tapInForm("product-save");
    closeDialogs();
    EXPECT_EQ(moves(), QStringList{u"in 8 15 ຮັບເຄື່ອງ/ເຕີມສະຕັອກ"_s});

    // A save the store refuses is reported, not lost.
    clearMoves();
    // The trigger fires on UPDATE alone, which is enough because the product already has its row.
    // RAISE(ABORT) makes the statement fail, so the form meets a real store error.
    base::Statement(device->localDb().database().handle(),
            "CREATE TRIGGER fail BEFORE UPDATE ON products BEGIN SELECT RAISE(ABORT, 'disk full'); "
            "END")
            .run();
    settle();
    pressPencil();
    retype(inForm<QLineEdit>("stock"), u"1"_s);
    tapInForm("product-save");
    closeDialogs();
    ASSERT_TRUE(find("actionDialog"));
    EXPECT_EQ(labelText("actionTitle"), u"ເກີດຂໍ້ຜິດພາດ"_s);
    // The log and the product must agree after the failure: no move is written and the stock is
    // still 15.
    EXPECT_TRUE(moves().isEmpty());
    EXPECT_EQ(shop->catalogue().productById(u"soap"_s, testmoney::lak)->stock, 15);
}

TEST_F(CounterProductDialogs, DeletingFromTheEditFormAsksAndNoKeepsTheForm)
{
    shop->catalogue().saveProduct(soap());
    open("Admin");
    selectTab(1);
    pressPencil();
    ASSERT_TRUE(form());
    tapInForm("product-delete");
    ASSERT_TRUE(find("actionDialog"));
    EXPECT_EQ(labelText("actionTitle"), u"ຢືນຢັນການລົບ?"_s);
    EXPECT_EQ(labelText("actionMessage"), u"ຕ້ອງການລົບ Soap ແທ້ບໍ່?"_s);
    click("action-close"); // "ບໍ່"
    closeDialogs();
    EXPECT_FALSE(find("actionDialog"));
    ASSERT_TRUE(form()) << "the edit form stays open";
    EXPECT_TRUE(form()->isVisible());
    EXPECT_TRUE(shop->catalogue().productById(u"soap"_s, testmoney::lak));

    // The message bar is compared with what it held before the deletion, so the check does not
    // depend on it being empty.
    const QString before = bar();
    tapInForm("product-delete");
    click("action-primary"); // "ລົບ"
    closeDialogs();
    EXPECT_FALSE(find("actionDialog"));
    EXPECT_FALSE(form()) << "the edit form closes with the question";
    EXPECT_FALSE(shop->catalogue().productById(u"soap"_s, testmoney::lak));
    EXPECT_EQ(bar(), before) << "no further message";
}

TEST_F(CounterProductDialogs, WithoutProductPermissionsNoFormOpens)
{
    shop->catalogue().saveProduct(soap());
    open("Cashier");
    selectTab(1);
    // Called directly instead of through the add button, so the permission has to hold whether or
    // not the button is shown. pressPencil() then clicks where the pencil belongs on the card, and
    // the one check at the end covers both ways in.
    screen()->addProductRequested();
    testsupport::spin();
    pressPencil();
    EXPECT_FALSE(form());
}

} // namespace
