// The purchasing forms' dialog kit, driven by object name in a root window.

#include "ui/ui_fixture.h"
#include "support/money_values.h"
#include "ui/purchasing/purchase_dialogs.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QSet>
#include <QPushButton>

namespace {

using core::purchasing::FormSpec;

// Exercises the shared dialogs for forms, choices and product picking, and the base dialog's row
// of actions, without a server or purchasing records. A dialog is started as a coroutine on the
// root window, given a spin to appear, worked by object name, and then run to its end to obtain
// the result. An empty optional means that no answer was given, by cancelling or for want of
// options.
class PurchaseDialogs : public uitest::RootTest
{
protected:
    // setText replaces the whole content and emits textChanged but not textEdited, so a dialog
    // that reacts to this must listen to the former. The field has to exist, since the pointer is
    // used unchecked.
    void type(const char *name, const QString &text) { find<QLineEdit>(name)->setText(text); }
    void press(const char *name) { find<QPushButton>(name)->click(); }
};

TEST_F(PurchaseDialogs, FormIsCheckedOnlyOnSaveAndGivesTrimmedTexts)
{
    const FormSpec spec{{"name", "qty"}, {{"qty", "0"}}, {"qty"}, {}};
    auto task = ui::purchasing::form(root.get(), QStringLiteral("ຮັບຂອງ"), spec,
                                     {{"name", QStringLiteral("ຊື່")}, {"qty", QStringLiteral("ຈຳນວນ")}});
    testsupport::spin();
    ASSERT_TRUE(find("purchaseField_name"));
    EXPECT_EQ(find<QLineEdit>("purchaseField_name")->text(), QString()); // no initial value
    EXPECT_EQ(find<QLineEdit>("purchaseField_qty")->text(), QStringLiteral("0"));
    // The error label exists from the start but stays hidden until a save is refused.
    EXPECT_FALSE(find("purchaseFormError")->isVisible());
    // Three spaces are empty once trimmed, so the required name is refused although the field
    // holds text.
    type("purchaseField_name", QStringLiteral("   "));
    type("purchaseField_qty", QStringLiteral("1,250"));
    press("purchaseSave");
    EXPECT_EQ(labelText("purchaseFormError"), QStringLiteral("ກະລຸນາໃສ່ຂໍ້ມູນ"));
    type("purchaseField_name", QStringLiteral("  Rice "));
    press("purchaseSave");
    // The accepted map holds trimmed text, "  Rice " becoming "Rice". The quantity stays text with
    // its separator, so turning it into a number is left to the caller.
    const std::optional<std::map<QString, QString>> values = testsupport::run(std::move(task));
    ASSERT_TRUE(values);
    EXPECT_EQ(values->at("name"), QStringLiteral("Rice"));
    EXPECT_EQ(values->at("qty"), QStringLiteral("1,250"));

    auto cancelled = ui::purchasing::form(root.get(), QStringLiteral("x"), spec, {});
    testsupport::spin();
    press("purchaseCancel");
    // Cancelling returns an empty optional even though the required name was never filled in; the
    // check belongs to saving alone.
    EXPECT_FALSE(testsupport::run(std::move(cancelled)));
}

TEST_F(PurchaseDialogs, RequiredFieldsAreMarkedNumbersGroupedAndEachRefusalToldWhereItIsSeen)
{
    FormSpec spec;
    // Twelve extra fields make the form too tall for a window 600 high, which forces the fields to
    // scroll.
    for (int i = 0; i < 12; ++i)
        spec.keys << QStringLiteral("note%1").arg(i);
    // The set is taken from the keys before the last two are added, so amount and reference remain
    // required. Moving this line below them would make all fields optional.
    spec.optional = QSet<QString>(spec.keys.begin(), spec.keys.end());
    spec.keys << QStringLiteral("amount") << QStringLiteral("reference");
    spec.numbers.insert(QStringLiteral("amount"));
    spec.initial[QStringLiteral("amount")] = QStringLiteral("456000");
    root->resize(1024, 600);
    testsupport::spin();
    auto task = ui::purchasing::form(root.get(), QStringLiteral("ບັນທຶກການໂອນຈ່າຍ"), spec, {});
    testsupport::spin();
    EXPECT_EQ(find<QLineEdit>("purchaseField_amount")->text(), QStringLiteral("456,000"));
    EXPECT_TRUE(find("purchaseRequired_amount"));
    EXPECT_TRUE(find("purchaseRequired_reference"));
    EXPECT_FALSE(find("purchaseRequired_note0")) << "an optional field carries no mark";
    // Amount already has its initial value, so only reference is missing and only its own label
    // may show an error.
    press("purchaseSave");
    EXPECT_EQ(labelText("purchaseFormError"), QStringLiteral("ກະລຸນາໃສ່ຂໍ້ມູນ"));
    EXPECT_EQ(labelText("purchaseFieldError_reference"), QStringLiteral("ກະລຸນາໃສ່ຂໍ້ມູນ"));
    EXPECT_FALSE(find("purchaseFieldError_amount")->isVisibleTo(root.get()));
    for (const char *name : {"purchaseFormError", "purchaseSave"}) {
        QWidget *w = find(name);
        // Maps the widget into root coordinates, because being visible does not prove that it lies
        // inside the window. The message and the save button must stay in sight while the fields
        // scroll.
        const QRect at(w->mapTo(root.get(), QPoint(0, 0)), w->size());
        EXPECT_TRUE(w->isVisibleTo(root.get()) && root->rect().contains(at)) << name;
    }
    // The field told is brought into the scrolled part's view.
    QWidget *told = find("purchaseFieldError_reference");
    EXPECT_TRUE(testsupport::spinUntil([&] {
        // The label's parent is the scrolled content, and that widget's parent is the viewport. An
        // extra container between them would break this climb.
        QWidget *viewport = told->parentWidget()->parentWidget();
        const QRect at(told->mapTo(viewport, QPoint(0, 0)), told->size());
        // The scrolling may take a few turns of the event loop, so the position is measured afresh
        // on each try until the whole label is inside.
        return viewport->rect().contains(at);
    }, 2000));
    type("purchaseField_reference", QStringLiteral("T1"));
    press("purchaseSave");
    const auto values = testsupport::run(std::move(task));
    ASSERT_TRUE(values);
    EXPECT_EQ(values->at("amount"), QStringLiteral("456,000")) << "callers read it with the separators";
}

TEST_F(PurchaseDialogs, ChoosingAsksEvenForOneOptionAndSaysWhenThereIsNone)
{
    // With no options the call finishes without any press and leaves no dialog open.
    EXPECT_FALSE(testsupport::run(ui::purchasing::choose(root.get(), QStringLiteral("ຄັງ"), {})));
    EXPECT_FALSE(find("purchaseDialog"));
    auto task = ui::purchasing::choose(root.get(), QStringLiteral("ຄັງ"), {{QStringLiteral("w1"), QStringLiteral("Main")}});
    testsupport::spin();
    ASSERT_TRUE(find("purchaseChoice_w1"));
    // A single option is not taken by itself; the result is the id "w1", not the shown name.
    press("purchaseChoice_w1");
    EXPECT_EQ(testsupport::run(std::move(task)), QStringLiteral("w1"));
}

TEST_F(PurchaseDialogs, ProductPickerSearchIsCaseBlind)
{
    core::Product rice(QStringLiteral("rice"), QStringLiteral("Sticky Rice"), testmoney::kip(1), {}, {});
    // Stock below zero must not keep a product out of the list.
    rice.stock = -2;
    core::Product tea(QStringLiteral("tea"), QStringLiteral("Green Tea"), testmoney::kip(1), {}, {});
    auto task = ui::purchasing::pickProduct(root.get(), {rice, tea});
    testsupport::spin();
    // The search matches part of the name in any case: "RICE" finds "Sticky Rice" and hides "Green
    // Tea".
    type("purchasePickSearch", QStringLiteral("RICE"));
    EXPECT_TRUE(find("purchasePick_rice")->isVisible());
    EXPECT_FALSE(find("purchasePick_tea")->isVisible());
    EXPECT_FALSE(find("purchasePickNone")->isVisible());
    type("purchasePickSearch", QStringLiteral("coffee"));
    EXPECT_TRUE(find("purchasePickNone")->isVisible());
    type("purchasePickSearch", QString());
    press("purchasePick_tea");
    const std::optional<core::Product> picked = testsupport::run(std::move(task));
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->id, QStringLiteral("tea"));
}

// The actions stand in one row while the card holds them, and one under the other on a
// window too narrow for that row.
TEST_F(PurchaseDialogs, ActionsWrapOneUnderTheOtherWhenTheRowDoesNotFit)
{
    auto *dialog = new ui::purchasing::PurchaseDialog(QStringLiteral("ຈ່າຍເງິນ"));
    QList<QPushButton *> buttons;
    for (const QString &text : {QStringLiteral("ຍົກເລີກການສັ່ງຊື້ທັງໝົດ"), QStringLiteral("ບັນທຶກເປັນຮ່າງໄວ້ກ່ອນ"),
                                QStringLiteral("ຢືນຢັນ ແລະ ສົ່ງໃຫ້ຜູ້ສະໜອງ")}) {
        // The buttons are children of the card, so their positions are in its coordinates and can
        // be compared with each other and with the card's own rectangle.
        auto *button = new QPushButton(text, dialog->card());
        dialog->actions()->addWidget(button);
        buttons << button;
    }
    ASSERT_TRUE(dialog->open(root.get()));
    testsupport::spin();
    // Both layout tests are lambdas because a resize settles only as events are handled, so
    // spinUntil calls them again until they hold.
    const auto inOneRow = [&] {
        // One row means equal tops and rising left edges; equal tops alone would also fit buttons
        // lying on top of each other.
        return buttons[0]->y() == buttons[1]->y() && buttons[1]->y() == buttons[2]->y()
                && buttons[0]->x() < buttons[1]->x() && buttons[1]->x() < buttons[2]->x();
    };
    const auto stacked = [&] { return buttons[0]->y() < buttons[1]->y() && buttons[1]->y() < buttons[2]->y(); };
    root->resize(1366, 768);
    ASSERT_TRUE(testsupport::spinUntil(inOneRow));
    root->resize(420, 768);
    ASSERT_TRUE(testsupport::spinUntil(stacked)) << "a narrow window stacks the actions";
    // Stacking is not enough by itself: each button must also fit inside the narrowed card without
    // being cut off.
    for (QPushButton *b : buttons)
        EXPECT_TRUE(dialog->card()->rect().contains(b->geometry())) << b->text().toStdString();
    root->resize(1366, 768);
    EXPECT_TRUE(testsupport::spinUntil(inOneRow)) << "a wide one puts them back in a row";
    dialog->done(false);
}

} // namespace
