// The add and edit product dialogs on real widgets, typed into and pressed as a user would,
// and their products stored in a real store and read back.

#include "base/prefs.h"
#include "support/money_values.h"
#include "base/random.h"
#include "core/catalogue/product.h"
#include "data/images/image_picker.h"
#include "data/store/pos_repository.h"
#include "ui/catalogue/product_dialog.h"
#include "ui/catalogue/product_mode_selector.h"
#include "ui/catalogue/typing.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/ui_fixture.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;
using cattest::retype;
using cattest::type;

namespace {

// The default list for openAdd() and the fixed one for openEdit(). EditKeepsWhatItDoesNotShow
// relies on "Gone" being absent here, and LaptopOpensAsASerialisedComputer on "laptop" being
// present with "computer" as its third value.
const QList<core::CategoryDef> categories = {
        core::CategoryDef(u"Drink"_s, u"ເຄື່ອງດື່ມ"_s, u"drink"_s),
        core::CategoryDef(u"Food"_s, u"ອາຫານ"_s, u"food"_s),
        core::CategoryDef(u"laptop"_s, u"ໂນ໊ດບຸກ"_s, u"computer"_s),
        core::CategoryDef(u"Topping"_s, u"ທັອບປິ້ງ"_s, u"topping"_s),
};

// The single ingredient handed to the dialogs. The recipe block offers its add button only when
// there is an ingredient to choose, so without this product the recipe-add step of the store test
// would have nothing to press.
core::Product milkIngredient()
{
    core::Product p(u"ing1"_s, u"ນົມສົດ"_s, testmoney::kip(0), u"Food"_s, QString());
    p.isIngredient = true;
    p.unit = u"ml"_s;
    return p;
}

// A gallery that hands over one small picture.
class OnePicture : public data::ImagePicker
{
public:
    // Ignores the requested source and awaits nothing, so the picture is ready as soon as the
    // dialog asks for it. The path is only a label: the bytes come from the buffer in memory and
    // no such file is read.
    QCoro::Task<std::optional<data::PickedFile>> pickImage(data::PickSource) override
    {
        QImage image(40, 30, QImage::Format_RGB32);
        // A new QImage holds uninitialised pixels, so it is filled before being encoded.
        image.fill(Qt::red);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        co_return data::PickedFile{u"/pictures/red.png"_s, bytes};
    }
};

// Drives one product dialog at a time. openAdd() or openEdit() builds it, show() hands it to the
// coroutine in await(), and the test then works the widgets by object name. When the dialog
// finishes, await() records the result: closed with an outcome means saved, closed without one
// means dismissed, and not closed means that the dialog is still waiting.
class ProductDialogs : public uitest::RootTest
{
protected:
    void openAdd(const QString &category, QList<core::CategoryDef> cats = categories)
    {
        show(new ui::AddProductDialog(category, std::move(cats), {milkIngredient()}, services()));
    }
    // The delete callback only counts. It does not close the dialog, so a test can press delete
    // and carry on with the same form.
    void openEdit(const core::Product &product)
    {
        show(new ui::EditProductDialog(
                product, [this] { ++deletes; }, categories, {milkIngredient()}, services()));
    }
    // The clock always answers the same number, so the id of a new product can be worked out
    // beforehand with core::productIdAt(). The pointers lead to members of the fixture, which
    // therefore have to outlive the dialog.
    ui::ProductDialogServices services()
    {
        return {&prefs, &picker, nullptr, [] { return qint64(1765800000123000); }};
    }
    // The old result is cleared before await() starts, because the coroutine runs at once up to
    // its first suspension and later writes the same two members. Clearing them afterwards could
    // wipe out a new result, and not clearing them would let a second dialog in the same test pass
    // on the first one's outcome.
    void show(ui::ProductDialog *d)
    {
        dialog = d;
        outcome.reset();
        closed = false;
        await(d);
        testsupport::spin();
        ASSERT_TRUE(dialog && dialog->isVisible());
    }
    // The task returned to show() is dropped there, yet the coroutine goes on when the dialog
    // finishes. It takes the pointer by value, so its frame keeps its own copy. The outcome is
    // written before closed, so once closed is true the outcome is final.
    QCoro::Task<> await(QPointer<ui::ProductDialog> d)
    {
        outcome = co_await ui::openProductDialog(root.get(), std::move(d));
        closed = true;
    }

    // Looks up a child by type and object name, hidden ones included. A missing widget, or a
    // dialog already destroyed, records a failure with the name and returns null rather than
    // ending the test.
    template <typename T = QWidget> T *on(const QString &name) const
    {
        T *w = dialog ? dialog->findChild<T *>(name) : nullptr;
        EXPECT_TRUE(w) << name.toStdString();
        return w;
    }
    // Asks whether the widget would be visible if the dialog were, so a hidden parent between the
    // two counts as hidden while being scrolled out of view does not. Since on() fails for a
    // missing widget, EXPECT_FALSE(shown(...)) also demands that the widget exists.
    bool shown(const QString &name) const
    {
        QWidget *w = on(name);
        return w && w->isVisibleTo(dialog);
    }
    // Presses through click(), which needs no mouse position and so works for a button scrolled
    // out of view. Spinning afterwards lets queued work run before the test looks at the result.
    void tap(const QString &name)
    {
        if (auto *b = on<QAbstractButton>(name))
            b->click();
        testsupport::spin();
    }
    void mode(const QString &code)
    {
        on<ui::ProductModeSelector>(u"product-mode"_s)->chip(code)->click();
        testsupport::spin();
    }
    // Chooses by the arrow keys, as a user of a drop-down without a mouse does.
    void choose(const QString &comboName, const QString &value)
    {
        auto *combo = on<QComboBox>(comboName);
        // Entries are matched by their stored data, not by the label on screen, so tests name
        // codes such as "THB" or "phone".
        const int target = combo->findData(value);
        ASSERT_GE(target, 0) << value.toStdString();
        combo->setFocus();
        // Moves one entry for each key press and looks again which way to go. Entries lying
        // between the old and the new choice are therefore selected in passing, and the dialog
        // reacts to each of them.
        while (combo->currentIndex() != target)
            QTest::keyClick(combo, combo->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
        testsupport::spin();
    }
    // Clicks only when the state differs, so asking for the state already shown sends no signal.
    // The parameter hides the method on(), hence the explicit this.
    void check(const QString &name, bool on)
    {
        auto *box = this->on<QCheckBox>(name);
        if (box->isChecked() != on)
            box->click();
        testsupport::spin();
    }
    // Expects the save to go through. If the dialog holds it back, the two expectations fail and
    // an empty product is returned, so the checks that follow can still run without reading an
    // empty optional.
    core::Product saveAndTake()
    {
        tap(u"product-save"_s);
        testsupport::spin();
        EXPECT_TRUE(closed);
        EXPECT_TRUE(outcome.has_value());
        return outcome.value_or(core::Product());
    }

    base::MemoryPrefs prefs;
    OnePicture picker;
    // Becomes null by itself when the dialog is deleted, which is what on() tests before
    // searching.
    QPointer<ui::ProductDialog> dialog;
    std::optional<core::Product> outcome;
    bool closed = false;
    int deletes = 0;
};

TEST_F(ProductDialogs, NewDrinkWithItsDefaults)
{
    openAdd(u"Drink"_s);
    EXPECT_EQ(on<QComboBox>(u"product-category"_s)->currentData().toString(), u"Drink"_s);
    EXPECT_EQ(on<QLineEdit>(u"price-m"_s)->text(), u"15,000"_s);
    EXPECT_EQ(on<QLineEdit>(u"price-l"_s)->text(), u"20,000"_s);
    EXPECT_FALSE(shown(u"price-s"_s));
    EXPECT_FALSE(shown(u"advanced-section"_s));
    // Opened before looking at the parts below, because shown() answers false for anything inside
    // a hidden parent and the checks for hidden rows would then pass for the wrong reason.
    tap(u"advanced-toggle"_s);
    EXPECT_TRUE(shown(u"product-cheese"_s)); // drinks only
    EXPECT_FALSE(shown(u"topping-for"_s));
    EXPECT_FALSE(shown(u"currency-row"_s)); // no rates on this device

    tap(u"product-save"_s); // no name yet: nothing happens
    EXPECT_FALSE(closed);
    ASSERT_TRUE(dialog);

    type(on<QLineEdit>(u"product-name"_s), u"ຊານົມ"_s);
    const core::Product p = saveAndTake();
    EXPECT_EQ(p.name, u"ຊານົມ"_s);
    EXPECT_EQ(p.priceM.toDouble(), 15000);
    EXPECT_EQ(p.priceL.toDouble(), 20000);
    // The small size has no visible field in this mode, and its price comes back as 0.
    EXPECT_EQ(p.priceS.toDouble(), 0);
    EXPECT_EQ(p.lowStockThreshold, 5);
    EXPECT_TRUE(p.isAvailable);
    EXPECT_TRUE(p.sizeNames.isEmpty());
    EXPECT_EQ(p.id, core::productIdAt(1765800000123000));
}

TEST_F(ProductDialogs, NoCategoriesAndABlankName)
{
    // With no categories at all the asked-for "Food" is not used and the form falls back to
    // "Drink".
    openAdd(u"Food"_s, {});
    EXPECT_EQ(dialog->form().category(), u"Drink"_s);
    // Three blanks count as a name. The save that an empty field holds back in the test above goes
    // through here, and the blanks are stored untrimmed.
    type(on<QLineEdit>(u"product-name"_s), u"   "_s);
    EXPECT_EQ(saveAndTake().name, u"   "_s);
}

TEST_F(ProductDialogs, DismissedWithoutAProduct)
{
    openAdd(u"Food"_s);
    type(on<QLineEdit>(u"product-name"_s), u"ເຝີ"_s);
    tap(u"styledDialogClose"_s);
    testsupport::spin();
    EXPECT_TRUE(closed);
    EXPECT_FALSE(outcome.has_value());
}

TEST_F(ProductDialogs, ModesShowTheirPartsAndDropTheirLists)
{
    openAdd(u"Food"_s);
    mode(u"sml"_s);
    EXPECT_TRUE(shown(u"price-s"_s));
    EXPECT_TRUE(shown(u"size-names-row"_s));
    mode(u"units"_s);
    EXPECT_FALSE(shown(u"price-row"_s));
    tap(u"units-add"_s);
    type(on<QLineEdit>(u"unit-name"_s), u"ແພັກ"_s);
    // The added unit is in the form once it has a name. This gives the next change of mode
    // something to drop.
    EXPECT_EQ(dialog->form().units.size(), 1);
    mode(u"variants"_s);
    EXPECT_TRUE(shown(u"variants-card"_s));
    EXPECT_FALSE(shown(u"stock-block"_s));
    EXPECT_TRUE(dialog->form().units.isEmpty());
    // Leaves the variants mode and returns to it, so the save below also shows that neither list
    // comes back on the way.
    mode(u"single"_s);
    mode(u"variants"_s);
    type(on<QLineEdit>(u"product-name"_s), u"ເສື້ອ"_s);
    const core::Product p = saveAndTake();
    EXPECT_TRUE(p.variants.isEmpty());
    EXPECT_TRUE(p.units.isEmpty());
}

TEST_F(ProductDialogs, BrandButtonOpensTheField)
{
    openAdd(u"Food"_s);
    EXPECT_TRUE(shown(u"brand-open"_s));
    EXPECT_FALSE(shown(u"brand-field"_s));
    tap(u"brand-open"_s);
    EXPECT_TRUE(shown(u"brand-field"_s));
    type(on<QLineEdit>(u"brand-field"_s), u" Honda "_s);
    retype(on<QLineEdit>(u"brand-field"_s), QString());
    EXPECT_TRUE(shown(u"brand-field"_s)); // stays open once opened
    type(on<QLineEdit>(u"brand-field"_s), u" Honda "_s);

    // Marking the product as an ingredient hides the brand block, and the "Honda" typed just
    // before is not saved: the brand comes back empty. The unit, typed with blanks around it, is
    // saved as "kg".
    check(u"recipe-is-ingredient"_s, true);
    EXPECT_FALSE(shown(u"other-brand"_s));
    type(on<QLineEdit>(u"recipe-unit"_s), u" kg "_s);
    type(on<QLineEdit>(u"product-name"_s), u"ນ້ຳຕານ"_s);
    const core::Product p = saveAndTake();
    EXPECT_EQ(p.brand, QString());
    EXPECT_EQ(p.unit, u"kg"_s);
    EXPECT_TRUE(p.isIngredient);
}

TEST_F(ProductDialogs, LaptopOpensAsASerialisedComputer)
{
    openAdd(u"laptop"_s);
    EXPECT_TRUE(shown(u"it-section"_s));
    EXPECT_FALSE(shown(u"mode-section"_s));
    EXPECT_EQ(on<QComboBox>(u"device-type"_s)->currentData().toString(), u"computer"_s);
    EXPECT_TRUE(on<QCheckBox>(u"serial-switch"_s)->isChecked());
    EXPECT_FALSE(shown(u"it-stock"_s));
    EXPECT_TRUE(shown(u"serial-note"_s));

    type(on<QLineEdit>(u"spec-RAM"_s), u"16GB"_s);
    // Both device types have a RAM field, so its text has to survive the change of fields.
    choose(u"device-type"_s, u"phone"_s);
    EXPECT_EQ(on<QLineEdit>(u"spec-RAM"_s)->text(), u"16GB"_s);
    // Only typed to be left behind. The field belongs to the phone, and after the return to
    // "computer" the saved specs hold RAM alone.
    type(on<QLineEdit>(u"spec-ກ້ອງ"_s), u"48MP"_s);
    choose(u"device-type"_s, u"computer"_s);
    tap(u"brand-chip-ASUS"_s);
    EXPECT_EQ(on<QLineEdit>(u"it-brand"_s)->text(), u"ASUS"_s);
    // A serialised device shows a note in place of the stock field. Turning the switch off brings
    // the field back, and the saved product then tracks stock although no track-stock box was
    // ticked.
    check(u"serial-switch"_s, false);
    EXPECT_TRUE(shown(u"it-stock"_s));
    retype(on<QLineEdit>(u"it-stock"_s), u"3"_s);
    retype(on<QLineEdit>(u"it-price"_s), u"8500000"_s);
    retype(on<QLineEdit>(u"warranty"_s), u"24"_s);
    type(on<QLineEdit>(u"product-name"_s), u"Zenbook"_s);
    const core::Product p = saveAndTake();
    EXPECT_EQ(p.deviceType, u"computer"_s);
    EXPECT_EQ(p.specs, (core::TextMap{{u"RAM"_s, u"16GB"_s}})); // the camera is not a computer's
    EXPECT_EQ(p.brand, u"ASUS"_s);
    EXPECT_FALSE(p.serialized);
    EXPECT_TRUE(p.trackStock);
    EXPECT_EQ(p.stock, 3);
    EXPECT_EQ(p.priceM.toDouble(), 8500000);
    EXPECT_EQ(p.warrantyMonths, 24);
}

TEST_F(ProductDialogs, BahtPricesAtTheDeviceRate)
{
    // Set before the dialog opens. In NewDrinkWithItsDefaults neither value is set and the
    // currency row stays hidden.
    prefs.setBool(u"multi_currency"_s, true);
    prefs.setDouble(u"rate_thb"_s, 612.5);
    openAdd(u"Drink"_s);
    tap(u"advanced-toggle"_s);
    EXPECT_TRUE(shown(u"currency-row"_s));
    EXPECT_FALSE(shown(u"rate-note"_s));
    choose(u"price-currency"_s, u"THB"_s);
    // 612.5 lies midway between two whole numbers, so the note may show either of them.
    EXPECT_TRUE(on<QLabel>(u"rate-note"_s)->text().contains(u"612"_s)
            || on<QLabel>(u"rate-note"_s)->text().contains(u"613"_s));
    EXPECT_EQ(on<QLabel>(u"product-cost-label"_s)->text(), u"ຕົ້ນທຶນ (THB)"_s);
    retype(on<QLineEdit>(u"price-m"_s), u"35"_s);
    retype(on<QLineEdit>(u"price-l"_s), u"40"_s);
    retype(on<QLineEdit>(u"product-cost"_s), u"20"_s);
    type(on<QLineEdit>(u"product-name"_s), u"Thai tea"_s);
    const core::Product p = saveAndTake();
    EXPECT_EQ(p.priceM, testmoney::kip(21438)); // 35 × 612.5, rounded once
    EXPECT_DOUBLE_EQ(p.priceForeign.perUnit(), 35);
    // 40 × 612.5 is exactly 24500 and 20 × 612.5 exactly 12250, so only the medium price, 21437.5,
    // needs rounding. The amounts typed in baht are kept beside the converted ones.
    EXPECT_DOUBLE_EQ(p.priceL.toDouble(), 24500);
    EXPECT_DOUBLE_EQ(p.cost.perUnit(), 12250);
    EXPECT_DOUBLE_EQ(p.costForeign.perUnit(), 20);
    EXPECT_EQ(p.priceCurrency, u"THB"_s);
}

TEST_F(ProductDialogs, SizesBecomeVariants)
{
    openAdd(u"Drink"_s);
    mode(u"sml"_s);
    // Sizes alone do not bring up the hint; the test ticks stock tracking first and then finds the
    // offer to turn the sizes into variants.
    check(u"track-stock"_s, true);
    EXPECT_TRUE(shown(u"size-stock-hint"_s));
    tap(u"size-stock-switch"_s);
    EXPECT_EQ(dialog->form().saleMode(), u"variants"_s);
    EXPECT_TRUE(shown(u"variants-card"_s));
    EXPECT_EQ(on<QLabel>(u"price-m-label"_s)->text(), u"ລາຄາ (ເລີ່ມຕົ້ນ)"_s);
    EXPECT_EQ(root->messageBars()->currentText(), core::ProductForm::sizesToVariantsMessage());
    type(on<QLineEdit>(u"product-name"_s), u"ເຄ້ກ"_s);
    // One variant for each size, in the order S, M, L, each with the price its size had. No price
    // was typed, so 10000 and 20000 are the defaults of the small and large fields.
    const core::Product p = saveAndTake();
    ASSERT_EQ(p.variants.size(), 3);
    EXPECT_EQ(p.variants[0].size, u"ນ້ອຍ"_s);
    EXPECT_EQ(p.variants[0].price, testmoney::kip(10000));
    EXPECT_EQ(p.variants[1].size, u"ກາງ"_s);
    EXPECT_EQ(p.variants[2].price, testmoney::kip(20000));
}

TEST_F(ProductDialogs, VariantsPageOverTheDialog)
{
    openAdd(u"Food"_s);
    mode(u"variants"_s);
    type(on<QLineEdit>(u"product-name"_s), u"ເສື້ອ"_s);
    auto *card = on<QWidget>(u"variants-card"_s);
    // Scrolled into view first: a press the card does not take reaches the dialog, which reads
    // a point outside its frame as a tap outside.
    dialog->findChild<QScrollArea *>()->ensureWidgetVisible(card);
    QTest::mouseClick(card, Qt::LeftButton);
    testsupport::spin();
    auto *page = root->findChild<QWidget *>(u"variants-page"_s);
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->isVisible()); // above the product dialog, not under it
    // One entry holds two sizes: "S, M" is split at the comma and the blank is dropped, which
    // gives the variants "S" and "M".
    cattest::typeAndEnter(page->findChild<QLineEdit *>(u"in-a"_s), u"S, M"_s);
    page->findChild<QPushButton *>(u"variants-done"_s)->click();
    testsupport::spin();
    // Carries out pending deletions now, so the check after it shows that the product dialog
    // outlives the page that was opened over it.
    uitest::flushDeletes();
    ASSERT_TRUE(dialog);
    ASSERT_EQ(dialog->form().variants.size(), 2);
    EXPECT_TRUE(shown(u"variants-card"_s));
    const core::Product p = saveAndTake();
    ASSERT_EQ(p.variants.size(), 2);
    EXPECT_EQ(p.variants[1].size, u"M"_s);
}

TEST_F(ProductDialogs, EditKeepsWhatItDoesNotShow)
{
    core::Product phone(u"p7"_s, u"A55"_s, testmoney::kip(3500000), u"Gone"_s, QString());
    phone.serialized = true;
    phone.variants = {core::ProductVariant(u"128GB"_s, {}, 2, {}, {}, {})};
    phone.stock = 9;
    phone.lowStockThreshold = 2;
    // The stored key ຈອ is spelt differently from the form's ຈໍ. The value has to appear in the
    // form's field and is saved under the form's spelling.
    phone.specs = {{u"ຈອ"_s, u"6.5\""_s}};
    openEdit(phone);
    // The product is serialised and also has a variant. The device mode wins, and the variant it
    // does not show is still there after saving.
    EXPECT_EQ(dialog->form().saleMode(), u"it"_s);
    auto *cat = on<QComboBox>(u"product-category"_s);
    EXPECT_EQ(cat->currentText(), u"Gone (ເກົ່າ)"_s);
    EXPECT_EQ(on<QLineEdit>(u"spec-ຈໍ"_s)->text(), u"6.5\""_s);
    tap(u"product-delete"_s);
    EXPECT_EQ(deletes, 1);
    EXPECT_FALSE(closed); // closing is the caller's

    // An emptied name does not hold back the save here, unlike in the add dialog.
    retype(on<QLineEdit>(u"product-name"_s), QString());
    retype(on<QLineEdit>(u"it-stock"_s), QString()); // no whole number: the stock stays
    const core::Product p = saveAndTake();
    EXPECT_EQ(p.name, QString());
    EXPECT_EQ(p.id, u"p7"_s);
    EXPECT_EQ(p.stock, 9);
    EXPECT_EQ(p.lowStockThreshold, 2);
    EXPECT_EQ(p.variants.size(), 1);
    EXPECT_EQ(p.specs.value(u"ຈໍ"_s), u"6.5\""_s);
    EXPECT_EQ(p.category, u"Gone"_s);
}

TEST_F(ProductDialogs, EditedUnitsProductMovedToASingleCategory)
{
    core::Product packs(u"p8"_s, u"ນ້ຳດື່ມ"_s, testmoney::kip(5000), u"Drink"_s, QString());
    packs.units = {core::ProductUnit(u"ແພັກ"_s, testmoney::kip(28000), 6, {})};
    openEdit(packs);
    EXPECT_TRUE(shown(u"units-editor"_s));
    EXPECT_TRUE(shown(u"product-available"_s));
    // This category does not offer the units mode, so the form falls back to "single" and the pack
    // of 6 is gone from the saved product.
    choose(u"product-category"_s, u"Topping"_s);
    EXPECT_EQ(dialog->form().saleMode(), u"single"_s);
    EXPECT_FALSE(shown(u"units-editor"_s));
    tap(u"advanced-toggle"_s);
    EXPECT_TRUE(shown(u"topping-for"_s));
    choose(u"topping-for"_s, u"drink"_s);
    const core::Product p = saveAndTake();
    EXPECT_TRUE(p.units.isEmpty());
    EXPECT_EQ(p.category, u"Topping"_s);
    EXPECT_EQ(p.toppingFor, u"drink"_s);
}

TEST_F(ProductDialogs, PictureIsPickedCroppedAndKept)
{
    openAdd(u"Food"_s);
    EXPECT_TRUE(on(u"product-image-placeholder"_s));
    // Pressing the picture asks OnePicture for a file, and the result goes to a crop dialog that
    // is looked up from the root. Nothing reaches the form until its use button is pressed.
    tap(u"product-image"_s);
    testsupport::spin();
    auto *crop = root->findChild<QWidget *>(u"imageCropDialog"_s);
    ASSERT_TRUE(crop);
    crop->findChild<QPushButton *>(u"useButton"_s)->click();
    testsupport::spin();
    // The form holds the picture itself as a data URL, not the path that the picker reported.
    EXPECT_TRUE(dialog->form().image.startsWith(u"data:image"_s));
    type(on<QLineEdit>(u"product-name"_s), u"ເຂົ້າ"_s);
    EXPECT_TRUE(saveAndTake().image.startsWith(u"data:image"_s));
}

// Each mode's product, stored and read back from a store file, is what the dialog returned.
class ProductDialogsStore : public ProductDialogs
{
protected:
    // The store is opened in a fresh temporary folder for each test. The shop belongs to the
    // device, so the pointer is good only as long as the device is open.
    void SetUp() override
    {
        ProductDialogs::SetUp();
        ASSERT_TRUE(dir.isValid());
        device = testsupport::run(data::PosRepository::open(
                {&clock, &random}, dir.filePath(u"vexlo_pos.db"_s)));
        shop = &device->forShop(u"s1"_s);
    }
    // The repository is closed before the base fixture is taken down and before the temporary
    // folder, a member, is removed with the file inside it. The shop pointer must not be used
    // after this.
    void TearDown() override
    {
        dialog.clear();
        device.reset();
        ProductDialogs::TearDown();
    }
    // Compares the two JSON texts, so each field that toJson() writes is covered without being
    // listed here. A difference shows up as readable text in the failure.
    void expectRoundTrip(const core::Product &p)
    {
        shop->catalogue().saveProduct(p);
        const std::optional<core::Product> back = shop->catalogue().productById(p.id, testmoney::lak);
        ASSERT_TRUE(back.has_value()) << p.id.toStdString();
        EXPECT_EQ(back->toJson().dump(), p.toJson().dump());
    }

    QTemporaryDir dir;
    base::SeededRandom random{7};
    std::unique_ptr<data::PosRepository> device;
    data::PosRepository *shop = nullptr;
};

TEST_F(ProductDialogsStore, EveryModeReadsBackAsReturned)
{
    qint64 micros = 1765800000000000;
    const QStringList modes = {u"single"_s, u"ml"_s, u"sml"_s, u"units"_s, u"variants"_s, u"it"_s};
    for (const QString &m : modes) {
        SCOPED_TRACE(m.toStdString());
        // Starting from 1765800000000000, the first pass uses 1765800000001001. Each step adds one
        // millisecond and one microsecond, so the ids differ in both parts.
        micros += 1001; // distinct ids, with microseconds
        const bool variants = m == u"variants";
        // Builds its own services in place of services(), because each product needs its own time.
        // The clock copies micros, so the dialog keeps the value of its own pass. Variants start
        // from "Drink", which opens with two sizes that can be turned into variants.
        show(new ui::AddProductDialog(variants ? u"Drink"_s : u"Food"_s, categories,
                {milkIngredient()}, {&prefs, &picker, nullptr, [micros] { return micros; }}));
        if (variants) { // made from sizes, as a shop does
            check(u"track-stock"_s, true);
            tap(u"size-stock-switch"_s);
        } else {
            mode(m);
        }
        type(on<QLineEdit>(u"product-name"_s), u"ສິນຄ້າ "_s + m);
        if (m == u"units") {
            tap(u"units-add"_s);
            type(on<QLineEdit>(u"unit-name"_s), u"ແພັກ"_s);
            retype(on<QLineEdit>(u"unit-price"_s), u"55,000"_s);
        } else if (m == u"it") {
            type(on<QLineEdit>(u"spec-RAM"_s), u"8GB"_s);
        } else if (!variants) {
            tap(u"recipe-add"_s);
            check(u"track-stock"_s, true);
            retype(on<QLineEdit>(u"stock"_s), u"1,200"_s);
        }
        const core::Product p = saveAndTake();
        EXPECT_EQ(p.id, core::productIdAt(micros));
        expectRoundTrip(p);

        openEdit(p); // and once more through the edit dialog, unchanged
        expectRoundTrip(saveAndTake());
    }
}

TEST_F(ProductDialogsStore, ForeignPricesAndDeviceDetailsReadBackAndSurviveAnUnchangedEdit)
{
    prefs.setBool(u"multi_currency"_s, true);
    prefs.setDouble(u"rate_thb"_s, 612.5);
    openAdd(u"Drink"_s);
    tap(u"advanced-toggle"_s);
    choose(u"price-currency"_s, u"THB"_s);
    retype(on<QLineEdit>(u"price-m"_s), u"35"_s);
    retype(on<QLineEdit>(u"price-l"_s), u"40"_s);
    retype(on<QLineEdit>(u"product-cost"_s), u"20"_s);
    type(on<QLineEdit>(u"product-name"_s), u"Thai tea"_s);
    const core::Product tea = saveAndTake();
    expectRoundTrip(tea);
    // Opens the product as read from the store, not the one the dialog returned, so the foreign
    // prices must have survived storage for the field to show 35.
    openEdit(*shop->catalogue().productById(tea.id, testmoney::lak));
    EXPECT_EQ(on<QLineEdit>(u"price-m"_s)->text(), u"35"_s);
    const core::Product teaAgain = saveAndTake();
    // The price must not drift when it is saved again. Working back from the rounded kip price,
    // 21438 / 612.5 gives slightly more than 35, so the typed baht amount is what has to be kept.
    EXPECT_EQ(teaAgain.priceM, testmoney::kip(21438));
    EXPECT_DOUBLE_EQ(teaAgain.priceL.toDouble(), 24500);
    EXPECT_DOUBLE_EQ(teaAgain.cost.perUnit(), 12250);
    expectRoundTrip(teaAgain);

    openAdd(u"laptop"_s);
    type(on<QLineEdit>(u"spec-RAM"_s), u"16GB"_s);
    tap(u"brand-chip-ASUS"_s);
    // The separator is accepted in the months field too: "1,000" is read as 1000.
    retype(on<QLineEdit>(u"warranty"_s), u"1,000"_s);
    type(on<QLineEdit>(u"product-name"_s), u"Zenbook"_s);
    const core::Product laptop = saveAndTake();
    EXPECT_TRUE(laptop.serialized);
    EXPECT_EQ(laptop.warrantyMonths, 1000);
    expectRoundTrip(laptop);
    openEdit(*shop->catalogue().productById(laptop.id, testmoney::lak));
    EXPECT_EQ(on<QLineEdit>(u"spec-RAM"_s)->text(), u"16GB"_s);
    expectRoundTrip(saveAndTake());
}

} // namespace
