// The brand catalogue on real widgets: the switch only with brands, a tapped product going
// back to the counter (a sold-out one staying), collapsing, and the export: one at a time,
// printed as "Vexlo_Catalog", shared under its file name, a broken logo ignored.

#include "ui/labels/brand_catalog_screen.h"
#include "support/money_values.h"

#include "core/print/fake_printing.h"
#include "docs/workbook_check.h"
#include "ui/kit/pages/navigator.h"
#include "ui/labels/product_picture_cases.h"
#include "ui/print_set.h"
#include "ui/ui_fixture.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Opens the screen on the window's navigator with fakes for printing and sharing, and records in
// one list the ids of the products it hands to the counter.
class BrandCatalogScreenTest : public uitest::RootTest
{
protected:
    void SetUp() override
    {
        RootTest::SetUp();
        // The services point at the fixture's own fakes, so a test can change preferences or
        // printers while the screen is open.
        printingServices = uitest::onThisComputer({&prefs, &printing, &urls, &clock, nullptr, nullptr, &printRelay});
    }
    void TearDown() override
    {
        RootTest::TearDown();
    }
    // The id doubles as the name. Stock is tracked, so a stock of 0 makes the product sold out.
    core::Product item(const char *id, const QString &brand, double stock = 5)
    {
        core::Product p(QString::fromLatin1(id), QString::fromLatin1(id), testmoney::kip(2500), u"Food"_s, QString());
        p.brand = brand;
        p.trackStock = true;
        p.stock = stock;
        return p;
    }
    ui::BrandCatalogScreen *open(QList<core::Product> products, QString logo = {}, data::ImageLoader *images = nullptr)
    {
        ui::BrandCatalogScreen::Input in{std::move(products), {{u"Food"_s, u"ອາຫານ"_s, u"restaurant"_s}},
                u"ຮ້ານ"_s, u"020"_s, std::move(logo), [this](const core::Product &p) { sold << p.id; }};
        screen = new ui::BrandCatalogScreen({printingServices, &share, images}, std::move(in));
        root->navigator()->push(screen);
        settle();
        return screen;
    }
    // Deleted widgets are flushed as well, so a later search by name does not find tiles that are
    // on their way out.
    void settle()
    {
        testsupport::spin();
        uitest::flushDeletes();
    }
    void tapTile(const char *id)
    {
        for (QWidget *t : root->findChildren<QWidget *>(u"catalogTile"_s))
            if (t->property("productId").toString() == QLatin1String(id) && t->isVisible()) {
                QTest::mouseClick(t, Qt::LeftButton, {}, QPoint(5, 5));
                settle();
                // Returns at once: the tap may have closed the screen and deleted the tiles that
                // the loop is walking through.
                return;
            }
        ADD_FAILURE() << "no tile " << id;
    }

    // Declared before share, which is built from its path.
    QTemporaryDir dir;
    base::MemoryPrefs prefs;
    testsupport::FakePrinting printing;
    testsupport::FakeUrls urls;
    docs_test::WorkbookShareUi share{dir.path()};
    QStringList sold;
    labeltest::ProductPictures pictures; // outlives the screen, which the root window closes
    // Becomes null when the closed screen is deleted, so the tests check it before use.
    QPointer<ui::BrandCatalogScreen> screen;
};

} // namespace

TEST_F(BrandCatalogScreenTest, TappedProductGoesToTheCounterAndSoldOutStays)
{
    // The stock of 0 makes salt the sold-out product; rice has the default 5.
    open({item("rice", {}), item("salt", {}, 0)});
    EXPECT_EQ(screen->grouping(), core::CatalogGrouping::Category);
    EXPECT_FALSE(find<QPushButton>("catalogByBrand")); // no brand, no switch
    EXPECT_EQ(labelText("catalogSummary"), u"ລວມ 2 ລາຍການ · 1 ໝວດ"_s);
    tapTile("salt");
    EXPECT_TRUE(sold.isEmpty());
    EXPECT_TRUE(screen && ui::isMounted(screen));

    // Collapsing hides the section's tiles.
    QTest::mouseClick(find<QWidget>("catalogSection"), Qt::LeftButton, {}, QPoint(5, 5));
    settle();
    // The search would find hidden widgets too, so an empty result means that the tiles were
    // removed, not just hidden.
    EXPECT_TRUE(root->findChildren<QWidget *>(u"catalogTile"_s).isEmpty());
    QTest::mouseClick(find<QWidget>("catalogSection"), Qt::LeftButton, {}, QPoint(5, 5));
    settle();

    tapTile("rice");
    EXPECT_EQ(sold, (QStringList{u"rice"_s}));
    // Either outcome will do: the screen is already deleted, or it is no longer mounted.
    EXPECT_TRUE(!screen || !ui::isMounted(screen));
}

TEST_F(BrandCatalogScreenTest, ExportOnceAtATimePrintedAndShared)
{
    // One of two products has a brand, which is half and enough to open by brand. The logo path
    // names a file that was not created, and the export must still go through.
    open({item("a", u"Acme"_s), item("b", {})}, dir.filePath(u"missing-logo.png"_s));
    EXPECT_EQ(screen->grouping(), core::CatalogGrouping::Brand);
    ASSERT_TRUE(find<QPushButton>("catalogByCategory"));
    find<QToolButton>("catalogPrint")->click();
    settle();
    ASSERT_EQ(printing.dialogs.size(), 1u);
    EXPECT_EQ(printing.dialogs[0].job, u"Vexlo_Catalog"_s);
    EXPECT_EQ(printing.dialogs[0].pages, 1u);
    // The flag must be down again after a finished print, or the share that follows would be
    // refused.
    EXPECT_FALSE(screen->isExporting());

    find<QToolButton>("catalogShare")->click();
    settle();
    EXPECT_EQ(share.askedName, u"Catalog_____.pdf"_s);
    EXPECT_TRUE(share.savedBytes().startsWith("%PDF"));

    // While a print waits on the printer, a second tap starts nothing.
    prefs.setString(u"doc_print_mode"_s, u"direct"_s);
    // Has to match the name of the installed printer below. directHangs then keeps the job open,
    // so the screen stays in its exporting state.
    prefs.setString(u"doc_printer_name"_s, u"Office"_s);
    printing.installed = {core::SystemPrinter{u"Office"_s, true}};
    printing.directHangs = true;
    find<QToolButton>("catalogPrint")->click();
    settle();
    EXPECT_TRUE(screen->isExporting());
    EXPECT_FALSE(find<QToolButton>("catalogPrint")->isEnabled());
    // Qt ignores click() on a disabled button, so the second print tap does nothing, and one
    // direct job remains on record.
    find<QToolButton>("catalogPrint")->click();
    find<QToolButton>("catalogShare")->click();
    settle();
    EXPECT_EQ(printing.directs.size(), 1u);
}

TEST_F(BrandCatalogScreenTest, TilesShowTheProductPictureOrThePlaceholder)
{
    QList<core::Product> products;
    // One product for each picture case, with the case's id, so that its tile can be found again
    // by that id.
    for (const labeltest::PictureCase &c : std::as_const(pictures.cases)) {
        core::Product p = item(c.id, QString());
        p.image = c.image;
        products << p;
    }
    // The only test that passes an image loader; the others open the screen with none.
    open(products, {}, &pictures.loader);
    for (const labeltest::PictureCase &c : std::as_const(pictures.cases)) {
        SCOPED_TRACE(c.id);
        QWidget *tile = nullptr;
        for (QWidget *t : root->findChildren<QWidget *>(u"catalogTile"_s))
            if (t->property("productId").toString() == QLatin1String(c.id) && t->isVisible())
                tile = t;
        ASSERT_TRUE(tile);
        EXPECT_EQ(labeltest::ProductPictures::settledShown(tile), std::optional(c.shown));
        // The size is checked only on tiles that have a picture widget; a tile without one is
        // judged by the check above alone.
        if (auto *view = tile->findChild<QWidget *>(u"productPicture"_s))
            EXPECT_EQ(view->size(), QSize(64, 64));
    }
}
