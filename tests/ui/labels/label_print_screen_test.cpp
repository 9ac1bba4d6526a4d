// The barcode label page on real widgets over a SQLite store: filters and the header tick,
// the order of ticking, the lines of a product, and printing: nothing to print, the question
// above 400 labels, and the A4 sheets through a stand-in for the system's printing.

#include "ui/labels/label_print_screen.h"
#include "support/money_values.h"

#include "core/print/fake_printing.h"
#include "ui/kit/dialogs/action_dialog.h"
#include "ui/kit/pages/navigator.h"
#include "ui/labels/label_print_model.h"
#include "ui/print_set.h"
#include "ui/printing/labels/label_destination_dialog.h"
#include "ui/printing/printing_services.h"
#include "ui/labels/product_picture_cases.h"
#include "ui/store_page_fixture.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// Fixture for the label page: products go into the store first, then open() pushes the page onto
// the root window's navigator. Printing runs against the fake, which records each job, so a test
// can read job names and page counts with no printer.
class LabelPrintScreenTest : public uitest::StorePageTest
{
protected:
    void SetUp() override
    {
        StorePageTest::SetUp();
        printingServices = uitest::onThisComputer({&prefs, &printing, &urls, &clock, nullptr, nullptr, &printRelay});
    }
    ui::LabelPrintScreen *open(data::ImageLoader *images = nullptr)
    {
        // The page is built on the heap and handed to the navigator; screen is a QPointer, so it
        // turns null by itself once the page is deleted. Without an image loader, rows are tested
        // with no picture source.
        screen = new ui::LabelPrintScreen({*shop, printingServices, images},
                {{u"Drink"_s, u"ເຄື່ອງດື່ມ"_s}, {u"Food"_s, u"ອາຫານ"_s}});
        root->navigator()->push(screen);
        settle();
        return screen;
    }
    core::Product product(const char *id, const char *name, const char *category, double stock = 0,
            const char *barcode = "")
    {
        core::Product p(QString::fromLatin1(id), QString::fromUtf8(name), testmoney::kip(12000), QString::fromLatin1(category),
                QString());
        // Stock is tracked even at 0, so printing by stock has a real count to work from. An empty
        // barcode is the case where the page has to make a code.
        p.trackStock = true;
        p.stock = stock;
        p.barcode = QString::fromLatin1(barcode);
        shop->catalogue().saveProduct(p);
        return p;
    }
    QWidget *row(const char *id)
    {
        // Hidden rows are skipped, so a product the filters have hidden counts as having no row.
        for (QWidget *r : root->findChildren<QWidget *>(u"labelPrintRow"_s))
            if (r->property("productId").toString() == QLatin1String(id) && !r->isHidden())
                return r;
        return nullptr;
    }
    void tick(const char *id)
    {
        QWidget *r = row(id);
        // A failed ASSERT leaves just this helper; the test that called tick() goes on.
        ASSERT_TRUE(r) << id;
        r->findChild<QCheckBox *>(u"labelPrintTick"_s)->click();
        settle();
    }
    QString dialogTitle()
    {
        // An empty title means that no dialog is open, so comparing titles also checks that a
        // dialog came up.
        return root->findChild<ui::ActionDialog *>() ? labelText("actionTitle") : QString();
    }

    testsupport::FakePrinting printing;
    testsupport::FakeUrls urls;
    labeltest::ProductPictures pictures; // outlives the screen, which the root window closes
    QPointer<ui::LabelPrintScreen> screen;
};

} // namespace

TEST_F(LabelPrintScreenTest, FiltersHeaderTickAndTickOrder)
{
    product("cola", "Cola", "Drink", 0, "885001");
    product("tea", "Tea", "Drink");
    product("rice", "Rice", "Food");
    open();
    EXPECT_FALSE(find<QPushButton>("labelPrintGo")->isEnabled());
    EXPECT_EQ(row("tea")->findChild<QLabel *>(u"labelPrintSub"_s)->text(), u"ບາໂຄດ: ຈະສ້າງໃຫ້"_s);
    EXPECT_EQ(row("cola")->findChild<QLabel *>(u"labelPrintSub"_s)->text(), u"ບາໂຄດ: 885001"_s);

    tick("rice");
    tick("cola");
    EXPECT_TRUE(find<QPushButton>("labelPrintGo")->isEnabled());
    EXPECT_EQ(find<QPushButton>("labelPrintGo")->text(), u"ພິມປ້າຍ (ເລືອກ 2)"_s);
    QStringList order;
    for (const core::Product &p : screen->model().selectedProducts())
        order << p.id;
    EXPECT_EQ(order, (QStringList{u"rice"_s, u"cola"_s})); // as ticked, not as shown

    // Two of three are ticked here; the click completes the selection to 3 and does not clear it.
    find<QCheckBox>("labelPrintAll")->click(); // every shown product
    settle();
    EXPECT_EQ(labelText("labelPrintAllText"), u"ເລືອກທັງໝົດ (3) · ເລືອກແລ້ວ 3"_s);
    click("labelPrintCategory_Drink");
    // The header looks at the shown rows alone: both drinks are ticked, so it is checked.
    EXPECT_TRUE(find<QCheckBox>("labelPrintAll")->isChecked());
    find<QCheckBox>("labelPrintAll")->click(); // unticks only the shown drinks
    settle();
    // The first number counts shown products, the second all ticked ones: 2 drinks are shown, and
    // the 1 still ticked is the rice that the filter hides.
    EXPECT_EQ(labelText("labelPrintAllText"), u"ເລືອກທັງໝົດ (2) · ເລືອກແລ້ວ 1"_s);
    EXPECT_TRUE(screen->model().isSelected(u"rice"_s));

    auto *search = find<QLineEdit>("labelPrintSearch");
    search->setText(u"ZZZ"_s);
    settle();
    EXPECT_TRUE(find<QLabel>("labelPrintEmpty")->isVisible());
}

TEST_F(LabelPrintScreenTest, RowsShowTheProductPictureOrTheBoxIcon)
{
    for (const labeltest::PictureCase &c : std::as_const(pictures.cases)) {
        core::Product p = product(c.id, c.id, "Drink");
        // product() has already saved it without a picture; saving again under the same id adds
        // the picture.
        p.image = c.image;
        shop->catalogue().saveProduct(p);
    }
    open(&pictures.loader);
    for (const labeltest::PictureCase &c : std::as_const(pictures.cases)) {
        SCOPED_TRACE(c.id);
        QWidget *r = row(c.id);
        ASSERT_TRUE(r);
        // A picture still loading after the wait gives nullopt, which equals neither true nor
        // false, so a timeout fails both kinds of case.
        EXPECT_EQ(labeltest::ProductPictures::settledShown(r), std::optional(c.shown));
        if (auto *view = r->findChild<QWidget *>(u"productPicture"_s))
            EXPECT_EQ(view->size(), QSize(42, 42));
    }
}

TEST_F(LabelPrintScreenTest, NothingToPrintStoresCodesFirstAndManyLabelsAsk)
{
    product("tea", "Tea", "Drink", 0);
    open();
    tick("tea");
    click("labelPrintMode2"); // by stock, and the stock is 0
    click("labelPrintGo");
    EXPECT_EQ(dialogTitle(), u"ບໍ່ມີປ້າຍໃຫ້ພິມ"_s);
    // The made code is already in the catalogue although no label came out: codes are stored
    // before the page finds that there is nothing to print.
    EXPECT_EQ(shop->catalogue().productById(u"tea"_s, testmoney::lak)->barcode, core::madeLabelCode(u"tea"_s, 0));
    root->findChild<ui::ActionDialog *>()->findChild<QPushButton *>(u"action-close"_s)->click();
    settle();

    // A count with no number prints one each; 0 prints nothing.
    click("labelPrintMode1");
    auto *count = find<QLineEdit>("labelPrintCount");
    EXPECT_TRUE(count->isVisible());
    count->setText(u"0"_s);
    click("labelPrintGo");
    EXPECT_EQ(dialogTitle(), u"ບໍ່ມີປ້າຍໃຫ້ພິມ"_s);
    root->findChild<ui::ActionDialog *>()->findChild<QPushButton *>(u"action-close"_s)->click();
    settle();
    count->setText(QString());
    EXPECT_EQ(screen->model().count(), 1);

    // One product times 401 is one label over the limit, so the question comes first; closing it
    // must not lead on to the destination dialog.
    count->setText(u"401"_s);
    click("labelPrintGo");
    EXPECT_EQ(dialogTitle(), u"ຢືນຢັນພິມ?"_s);
    root->findChild<ui::ActionDialog *>()->findChild<QPushButton *>(u"action-close"_s)->click();
    settle();
    EXPECT_FALSE(root->findChild<ui::LabelDestinationDialog *>());

    // 400 goes straight to the destination; the A4 sheets print as one job of 24 a page.
    count->setText(u"400"_s);
    click("labelPrintGo");
    EXPECT_FALSE(root->findChild<ui::ActionDialog *>());
    ASSERT_TRUE(root->findChild<ui::LabelDestinationDialog *>());
    click("label-dest-a4");
    ASSERT_EQ(printing.dialogs.size(), 1u);
    EXPECT_EQ(printing.dialogs[0].job, u"Vexlo_Labels_A4"_s);
    // 16 full sheets hold 384 labels, and the last 16 need a 17th.
    EXPECT_EQ(printing.dialogs[0].pages, 17u); // 400 / 24, rounded up
}
