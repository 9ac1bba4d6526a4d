// The shared sections of the product dialogs on real widgets: the mode selector, the recipe
// block, the size names row and dialog, and the units editor, typed into as a user would.

#include "core/catalogue/product.h"
#include "support/money_values.h"
#include "ui/catalogue/catalogue_widgets.h"
#include "ui/catalogue/product_mode_selector.h"
#include "ui/catalogue/recipe_section.h"
#include "ui/catalogue/size_names_widgets.h"
#include "ui/catalogue/units_editor.h"
#include "ui/kit/pages/navigator.h"
#include "ui/catalogue/typing.h"
#include "ui/ui_fixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Returns all descendants with this name, at any depth. Used where a name repeats, as with the
// cards of a recipe or the rows of units, and gives an empty list when there are none.
template <typename T> QList<T *> named(QWidget *root, const QString &name)
{
    return root->findChildren<T *>(name);
}

using cattest::retype;

TEST(ProductModeSelectorScreen, HintAndRepeatedTap)
{
    QStringList taps;
    ui::ProductModeSelector *sel
            = ui::productModeSelector(u"ml"_s, [&taps](const QString &m) { taps << m; });
    // The selector is created without a parent, so the test owns it and its children go with it.
    std::unique_ptr<QWidget> owner(sel);
    auto *hint = sel->findChild<QLabel *>(u"mode-hint"_s);
    EXPECT_FALSE(hint->isHidden());
    EXPECT_TRUE(hint->text().startsWith(u"💡 "_s));
    EXPECT_TRUE(ui::isChipSelected(sel->chip(u"ml"_s)));
    // A press on the chip already selected is reported again each time. The selector filters
    // nothing, so the receiver has to cope with being told the mode it is already in.
    sel->chip(u"ml"_s)->click();
    sel->chip(u"ml"_s)->click();
    EXPECT_EQ(taps, (QStringList{u"ml"_s, u"ml"_s}));
    // Setting the mode from code moves the selection from one chip to the other and hides the
    // hint, which "it" does not have.
    sel->setMode(u"it"_s);
    EXPECT_TRUE(hint->isHidden());
    EXPECT_FALSE(ui::isChipSelected(sel->chip(u"ml"_s)));
    EXPECT_TRUE(ui::isChipSelected(sel->chip(u"it"_s)));
}

// What a product dialog holds for the recipe block, rebuilding it as the dialog does.
struct RecipeHost
{
    QList<core::Product> ingredients;
    bool isIngredient = false;
    // The section is given a pointer to this list and to the unit and writes into them directly.
    // Its callbacks also hold the address of the host, so a host must stay where it was built.
    QList<core::RecipeLine> recipe;
    QString unit;
    bool twoSizes = false;
    bool smallSize = false;
    // Counts the structural changes. Typing must leave it alone, which NewLineAndQuantityTyping
    // checks.
    int rebuilds = 0;
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    ui::RecipeSection *section = nullptr;

    // Built afresh on each call from the present fields. A test that changes twoSizes or the
    // recipe by hand has to call rebuild() before the section can show it.
    ui::RecipeSectionInputs inputs()
    {
        return {ingredients, isIngredient, [this] { rebuild(); },
                [this](bool on) {
                    isIngredient = on;
                    rebuild();
                },
                &recipe, twoSizes, smallSize, &unit};
    }
    // Must run before anything else is asked of the host, since the section is null until then.
    void build()
    {
        section = ui::buildRecipeSection(inputs(), window.get());
        window->show();
    }
    // Updates the same section with new inputs instead of building another. Deletions are carried
    // out at once, because a removed card waiting for deletion would still be found by cards().
    void rebuild()
    {
        ++rebuilds;
        section->setInputs(inputs());
        uitest::flushDeletes();
    }
    QList<QWidget *> cards() const { return named<QWidget>(section, u"recipe-card"_s); }
    // Looks inside one card, since the names of the fields repeat from card to card. The card must
    // exist, so tests check the number of cards first where it matters.
    template <typename T> T *in(int card, const char *name) const
    {
        return cards().at(card)->findChild<T *>(QString::fromLatin1(name));
    }
};

core::Product ingredient(const QString &id, const QString &name, const QString &unit, qint64 stock)
{
    core::Product p(id, name, testmoney::kip(0), u"Ingredient"_s, QString());
    p.isIngredient = true;
    p.unit = unit;
    p.stock = stock;
    return p;
}

TEST(RecipeSectionScreen, NewLineAndQuantityTyping)
{
    RecipeHost host;
    host.ingredients = {ingredient(u"milk"_s, u"ນົມ"_s, u"ml"_s, 900),
            ingredient(u"tea"_s, u"ຊາ"_s, u"ກຣາມ"_s, 40)};
    host.twoSizes = true;
    host.smallSize = true;
    host.build();
    // A new line takes the first ingredient and a quantity of 1. The small quantity starts blank
    // and the large one shows "=M" as its placeholder.
    host.section->findChild<QPushButton *>(u"recipe-add"_s)->click();
    ASSERT_EQ(host.cards().size(), 1);
    EXPECT_EQ(host.recipe[0].ingredientId, u"milk"_s);
    auto *m = host.in<QLineEdit>(0, "recipe-qty-m");
    auto *s = host.in<QLineEdit>(0, "recipe-qty-s");
    auto *l = host.in<QLineEdit>(0, "recipe-qty-l");
    EXPECT_EQ(m->text(), u"1"_s);
    EXPECT_EQ(s->text(), u""_s);
    EXPECT_EQ(l->placeholderText(), u"=M"_s);
    EXPECT_EQ(host.in<QLabel>(0, "recipe-stock")->text(), u"ml  ·  ຄົງເຫຼືອ 900"_s);

    // Taken after the add button, which itself causes a rebuild, so the comparison below covers
    // the typing alone.
    const int rebuildsBefore = host.rebuilds;
    retype(m, u"1500"_s);
    EXPECT_EQ(m->text(), u"1,500"_s);
    EXPECT_EQ(host.recipe[0].qty, 1500);
    retype(s, u"0.5"_s);
    EXPECT_EQ(host.recipe[0].qtyS, 0.5);
    retype(l, u"2"_s);
    EXPECT_EQ(host.recipe[0].qtyL, 2);
    EXPECT_EQ(host.rebuilds, rebuildsBefore); // keystrokes replace the line silently
    EXPECT_EQ(host.in<QLineEdit>(0, "recipe-qty-m"), m); // and the field is the same one

    // An emptied field does not mean the same everywhere: the medium quantity goes back to 1,
    // while the small and large ones become 0.
    retype(m, QString());
    EXPECT_EQ(host.recipe[0].qty, 1);
    retype(s, QString());
    retype(l, QString());
    EXPECT_EQ(host.recipe[0].qtyS, 0);
    EXPECT_EQ(host.recipe[0].qtyL, 0);

    // A structural change leaves the field being typed in alone.
    retype(m, u"2."_s);
    host.in<QComboBox>(0, "recipe-ingredient")->setCurrentIndex(1);
    // Setting the index from code does not send activated(), which Qt keeps for a choice made by
    // the user, so the signal is sent by hand.
    Q_EMIT host.in<QComboBox>(0, "recipe-ingredient")->activated(1);
    EXPECT_EQ(host.recipe[0].ingredientId, u"tea"_s);
    // The unfinished "2." already counts as 2, but the text must stay as typed. Writing the number
    // back would take away the point before the user could type the decimals.
    EXPECT_EQ(host.recipe[0].qty, 2);
    EXPECT_EQ(host.in<QLineEdit>(0, "recipe-qty-m"), m);
    EXPECT_EQ(m->text(), u"2."_s);
    EXPECT_EQ(host.in<QLabel>(0, "recipe-stock")->text(), u"ກຣາມ  ·  ຄົງເຫຼືອ 40"_s);
}

TEST(RecipeSectionScreen, FieldsAndScopesBySaleMode)
{
    RecipeHost host;
    host.ingredients = {ingredient(u"milk"_s, u"ນົມ"_s, u"ml"_s, 900)};
    // The line is limited to "S", a size that the two-size mode does not offer. This is what a
    // product keeps after its mode has changed.
    host.recipe = {core::RecipeLine(u"milk"_s, u"ນົມ"_s, 0.25, 0, 0, u"S"_s)};
    host.twoSizes = true; // "ml"
    host.build();
    auto *scope = host.in<QComboBox>(0, "recipe-scope");
    QStringList labels;
    for (int i = 0; i < scope->count(); ++i)
        labels << scope->itemText(i);
    EXPECT_EQ(labels, (QStringList{u"ທຸກໄຊ"_s, u"ສະເພາະ M"_s, u"ສະເພາະ L"_s}));
    EXPECT_EQ(scope->currentIndex(), -1); // "S" is not offered here
    // Showing the line must not alter it: the scope that cannot be displayed stays stored until
    // the user chooses another.
    EXPECT_EQ(host.recipe[0].sizeScope, u"S"_s);
    EXPECT_EQ(host.in<QLineEdit>(0, "recipe-qty-m")->text(), u"0.25"_s);
    EXPECT_EQ(host.in<QLabel>(0, "recipe-qty-m-label")->text(), u"M/ຈານ"_s);
    // The parent is checked because the field sits in a holder of its own, and it is the holder
    // that is hidden.
    EXPECT_TRUE(host.in<QLineEdit>(0, "recipe-qty-s")->parentWidget()->isHidden());

    // Only the signal is sent and the index is not touched, so its move from -1 to 2 comes from
    // the section rebuilding itself around the new scope.
    Q_EMIT scope->activated(2);
    EXPECT_EQ(host.recipe[0].sizeScope, u"L"_s);
    EXPECT_EQ(scope->currentIndex(), 2);

    // "single", "units", "variants": one portion field, no sizes, no scope.
    host.twoSizes = false;
    host.rebuild();
    EXPECT_EQ(host.in<QLabel>(0, "recipe-qty-m-label")->text(), u"ຕໍ່ຈານ"_s);
    EXPECT_TRUE(host.in<QLineEdit>(0, "recipe-qty-l")->parentWidget()->isHidden());
    EXPECT_TRUE(host.in<QLineEdit>(0, "recipe-qty-s")->parentWidget()->isHidden());
    // The same combo box is still in use after the rebuild, so the pointer taken earlier remains
    // good.
    EXPECT_TRUE(scope->parentWidget()->isHidden());
}

TEST(RecipeSectionScreen, NoIngredientsAndIngredientFlag)
{
    RecipeHost host;
    // A stored line whose ingredient is no longer on offer. It keeps its card, with nothing
    // selected in the combo box, a blank unit and a stock of 0.
    host.recipe = {core::RecipeLine(u"gone"_s, u"ເກົ່າ"_s, 3, 0, 0, u"both"_s)};
    host.build();
    EXPECT_TRUE(host.section->findChild<QPushButton *>(u"recipe-add"_s)->isHidden());
    EXPECT_FALSE(host.section->findChild<QLabel *>(u"recipe-no-ingredients"_s)->isHidden());
    ASSERT_EQ(host.cards().size(), 1); // stored lines still show
    EXPECT_EQ(host.in<QComboBox>(0, "recipe-ingredient")->currentIndex(), -1);
    EXPECT_EQ(host.in<QLabel>(0, "recipe-stock")->text(), u"  ·  ຄົງເຫຼືອ 0"_s);

    auto *box = host.section->findChild<QCheckBox *>(u"recipe-is-ingredient"_s);
    auto *recipePanel = host.section->findChild<QWidget *>(u"recipe-panel"_s);
    auto *unitPanel = host.section->findChild<QWidget *>(u"recipe-unit-panel"_s);
    // The click goes through the host's callback, which flips the flag and rebuilds. The two
    // panels then change places, while the recipe line is only hidden and keeps its quantity of 3
    // for when the box is cleared.
    box->click();
    EXPECT_TRUE(host.isIngredient);
    EXPECT_TRUE(recipePanel->isHidden());
    EXPECT_FALSE(unitPanel->isHidden());
    // A chip fills both the host's unit, through the pointer, and the text field.
    host.section->findChild<QPushButton *>(u"recipe-unit-chip-ຂວດ"_s)->click();
    EXPECT_EQ(host.unit, u"ຂວດ"_s);
    EXPECT_EQ(host.section->findChild<QLineEdit *>(u"recipe-unit"_s)->text(), u"ຂວດ"_s);
    box->click();
    EXPECT_FALSE(host.isIngredient);
    EXPECT_FALSE(recipePanel->isHidden());
    ASSERT_EQ(host.recipe.size(), 1);
    EXPECT_EQ(host.recipe[0].qty, 3);
    EXPECT_EQ(host.in<QLineEdit>(0, "recipe-qty-m")->text(), u"3"_s);

    host.in<QPushButton>(0, "recipe-delete")->click();
    EXPECT_TRUE(host.recipe.isEmpty());
    EXPECT_TRUE(host.cards().isEmpty());
}

// Adds nothing to the base fixture. It is needed because the dialog opens over a root with a
// navigator, which a plain TEST does not have.
class SizeNamesScreen : public uitest::RootTest
{};

TEST_F(SizeNamesScreen, RowDialogAndResults)
{
    core::TextMap names;
    QString mode = u"ml"_s;
    ui::ProductSizeNamesRow *row = nullptr;
    // Declared before it is assigned, because the function hands itself back to the row and so has
    // to capture itself by reference. The row is captured the same way and is set before the first
    // call.
    std::function<void(const core::TextMap &)> onChange;
    onChange = [&](const core::TextMap &m) {
        names = m;
        // The host keeps the names and returns them to the row, which redraws its text from what
        // it is given.
        row->setState({}, mode, onChange, names);
    };
    auto *page = new QWidget;
    row = ui::productSizeNamesRow(page, {}, mode, onChange, names);
    ui::Navigator::of(root.get())->push(page);
    testsupport::spin();
    auto *text = row->findChild<QLabel *>(u"size-names-text"_s);
    EXPECT_EQ(text->text(), u"ຊື່ຂະໜາດ: M / L  (ຕາມໝວດ)"_s);

    // Returns a guarded pointer, so a test can see that a closed dialog has really been deleted.
    auto openDialog = [&] {
        row->findChild<QPushButton *>(u"size-names-change"_s)->click();
        testsupport::spin();
        auto *dialog = root->findChild<ui::ProductSizeNamesDialog *>(u"size-names-dialog"_s);
        EXPECT_TRUE(dialog);
        return QPointer<ui::ProductSizeNamesDialog>(dialog);
    };
    auto chip = [](QWidget *dialog, const QString &id) {
        return dialog->findChild<QPushButton *>(u"size-choice-"_s + id);
    };
    // Deletes the closed dialog before the next one opens. Both have the same object name, so the
    // search in openDialog() could otherwise find the old one.
    auto finish = [] {
        testsupport::spin();
        uitest::flushDeletes();
    };

    auto dialog = openDialog();
    EXPECT_TRUE(ui::isChipSelected(chip(dialog, u"inherit"_s)));
    EXPECT_EQ(chip(dialog, u"inherit"_s)->text(), u"ຕາມໝວດ (S / M / L)"_s);
    EXPECT_TRUE(dialog->findChild<QWidget *>(u"size-custom-row"_s)->isHidden());
    chip(dialog, u"size"_s)->click();
    dialog->findChild<QPushButton *>(u"size-names-ok"_s)->click();
    finish();
    EXPECT_EQ(text->text(), u"ຊື່ຂະໜາດ: ນ້ອຍ / ໃຫຍ່  (ສະເພາະສິນຄ້ານີ້)"_s);

    // Cancelling keeps the names; so does a tap outside.
    dialog = openDialog();
    EXPECT_TRUE(ui::isChipSelected(chip(dialog, u"size"_s)));
    chip(dialog, u"plate"_s)->click();
    dialog->findChild<QPushButton *>(u"size-names-cancel"_s)->click();
    finish();
    EXPECT_FALSE(dialog);
    // The "plate" choice was pressed but cancelled, so the small name from the earlier "size"
    // choice is still stored.
    EXPECT_EQ(names.value(u"S"_s), u"ນ້ອຍ"_s);

    // Letters reopen as typed names; typing blanks around a name stores it trimmed.
    dialog = openDialog();
    chip(dialog, u"sml"_s)->click();
    dialog->findChild<QPushButton *>(u"size-names-ok"_s)->click();
    finish();
    EXPECT_EQ(names.value(u"L"_s), u"L"_s);
    dialog = openDialog();
    EXPECT_TRUE(ui::isChipSelected(chip(dialog, u"custom"_s)));
    auto *fieldS = dialog->findChild<QLineEdit *>(u"size-name-S"_s);
    EXPECT_FALSE(fieldS->isHidden());
    EXPECT_EQ(fieldS->text(), u"S"_s);
    // A typed size name is limited to 12 characters.
    EXPECT_EQ(fieldS->maxLength(), 12);
    retype(fieldS, u"  ຈອກນ້ອຍ "_s);
    dialog->findChild<QPushButton *>(u"size-names-ok"_s)->click();
    finish();
    EXPECT_EQ(names.value(u"S"_s), u"ຈອກນ້ອຍ"_s);

    mode = u"sml"_s;
    // Changing the local mode alone tells the row nothing; it has to be handed over. Only the
    // small name was retyped, so M and L remain letters in the three-part text.
    row->setState({}, mode, onChange, names);
    EXPECT_EQ(text->text(), u"ຊື່ຂະໜາດ: ຈອກນ້ອຍ / M / L  (ສະເພາະສິນຄ້ານີ້)"_s);

    // Inherit drops the product's names.
    dialog = openDialog();
    // Inheriting is stored as an empty map, not as a copy of the category's names, and the row
    // goes back to the category's wording.
    chip(dialog, u"inherit"_s)->click();
    dialog->findChild<QPushButton *>(u"size-names-ok"_s)->click();
    finish();
    EXPECT_TRUE(names.isEmpty());
    EXPECT_TRUE(text->text().endsWith(u"  (ຕາມໝວດ)"_s));
}

TEST(SizeStockHintScreen, SwitchCallsBack)
{
    int switches = 0;
    std::unique_ptr<QWidget> hint(ui::sizeStockHint([&switches] { ++switches; }));
    hint->findChild<QPushButton *>(u"size-stock-switch"_s)->click();
    EXPECT_EQ(switches, 1);
}

// Records what the editor reports: the last list and the number of reports. The list stays empty
// until the first change, so it must not be read as the starting units.
struct UnitsHost
{
    QList<core::FormUnit> last;
    int emits = 0;
    std::unique_ptr<ui::UnitsEditor> editor;

    // The callback keeps the address of this host, so the host has to stay in place as long as its
    // editor lives.
    explicit UnitsHost(const QList<core::FormUnit> &start)
    {
        editor = std::make_unique<ui::UnitsEditor>(start, [this](const auto &units) {
            last = units;
            ++emits;
        });
        editor->show();
    }
    QList<QWidget *> rows() const { return named<QWidget>(editor.get(), u"unit-row"_s); }
    // Rows are looked up again on each call, so an index always refers to the rows present now,
    // not to those before an addition or removal.
    QLineEdit *field(int row, const char *name) const
    {
        return rows().at(row)->findChild<QLineEdit *>(QString::fromLatin1(name));
    }
};

TEST(UnitsEditorScreen, OpensGroupedAndEmitsPrices)
{
    // The three prices cover the ways a price is shown: 12500 is grouped as "12,500", 12.75 keeps
    // its decimals and 0 leaves the field blank.
    UnitsHost host({core::FormUnit(u"ກ່ອງ"_s, core::UnitCost(12500), 10, u"885"_s),
            core::FormUnit(u"ເມັດ"_s, core::UnitCost(12.75), 1, {}),
            core::FormUnit(u"ແຜງ"_s, core::UnitCost(0), 1, {})});
    ASSERT_EQ(host.rows().size(), 3);
    EXPECT_EQ(host.field(0, "unit-price")->text(), u"12,500"_s);
    EXPECT_EQ(host.field(0, "unit-pieces")->text(), u"10"_s);
    EXPECT_EQ(host.field(0, "unit-barcode")->text(), u"885"_s);
    EXPECT_EQ(host.field(1, "unit-price")->text(), u"12.75"_s);
    EXPECT_EQ(host.field(2, "unit-price")->text(), u""_s);
    // Opening the editor reports nothing, so a product that is only looked at is not changed.
    EXPECT_EQ(host.emits, 0);

    // Typing one barcode reports all three rows. The untouched prices must come through exactly,
    // with the blank field read as 0 again.
    retype(host.field(2, "unit-barcode"), u"77"_s);
    ASSERT_EQ(host.last.size(), 3);
    EXPECT_EQ(host.last[0].price.perUnit(), 12500);
    EXPECT_EQ(host.last[1].price.perUnit(), 12.75);
    EXPECT_EQ(host.last[2].price.perUnit(), 0);
    EXPECT_EQ(host.last[2].barcode, u"77"_s);

    // The text stays as typed, but the reported count falls to 1 instead of keeping the earlier
    // 10.
    retype(host.field(0, "unit-pieces"), u"1.5"_s);
    EXPECT_EQ(host.field(0, "unit-pieces")->text(), u"1.5"_s);
    EXPECT_EQ(host.last[0].qty, 1); // not a whole number
    retype(host.field(0, "unit-price"), u"15000"_s);
    EXPECT_EQ(host.field(0, "unit-price")->text(), u"15,000"_s);
    EXPECT_EQ(host.last[0].price.perUnit(), 15000);
}

TEST(UnitsEditorScreen, BlankNamesAddRemoveAndOrder)
{
    UnitsHost host({core::FormUnit(u"ກ່ອງ"_s, core::UnitCost(100), 10, {})});
    auto *hint = host.editor->findChild<QWidget *>(u"units-hint"_s);
    EXPECT_FALSE(hint->isHidden());
    // The new row starts with 1 piece and no name. Adding it is reported, but only the named row
    // is in the list.
    host.editor->findChild<QPushButton *>(u"units-add"_s)->click();
    ASSERT_EQ(host.rows().size(), 2);
    EXPECT_EQ(host.field(1, "unit-pieces")->text(), u"1"_s);
    EXPECT_EQ(host.last.size(), 1); // the blank-named row stays out
    // Blanks alone do not make a name, so the row is still left out.
    retype(host.field(1, "unit-name"), u"   "_s);
    EXPECT_EQ(host.last.size(), 1);
    // With a real name the row joins the list, in the order of the rows on screen.
    retype(host.field(1, "unit-name"), u"ເມັດ"_s);
    ASSERT_EQ(host.last.size(), 2);
    EXPECT_EQ(host.last[0].name, u"ກ່ອງ"_s);
    EXPECT_EQ(host.last[1].name, u"ເມັດ"_s);

    host.rows().at(0)->findChild<QPushButton *>(u"unit-remove"_s)->click();
    // A removed row would still be found until it is deleted, and the next look at row 0 could
    // then meet the wrong one.
    uitest::flushDeletes();
    ASSERT_EQ(host.last.size(), 1);
    EXPECT_EQ(host.last[0].name, u"ເມັດ"_s);
    host.rows().at(0)->findChild<QPushButton *>(u"unit-remove"_s)->click();
    uitest::flushDeletes();
    EXPECT_TRUE(host.last.isEmpty());
    // The hint belongs to a list with units in it and goes away with the last row.
    EXPECT_TRUE(hint->isHidden());
    EXPECT_TRUE(host.rows().isEmpty());
}

} // namespace
