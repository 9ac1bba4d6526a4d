// The configuration page's search and sections, the base currency switch with its catalogue
// conversion, and the kitchen stations editor, on real widgets over a SQLite store.

#include "ui/shopconfig/shop_config_dialog.h"
#include "support/money_values.h"

#include "base/sqlite.h"
#include "core/catalogue/product.h"
#include "data/store/pos_repository.h"
#include "local_core/local_db.h"
#include "ui/kit/dialogs/modal_dialog.h"
#include "core/print/transport/system_printing.h"
#include "data/images/image_picker.h"
#include "ui/kit/pages/root_window.h"
#include "ui/kit/widgets/zoom_image_view.h"
#include "ui/shopconfig/location_source.h"
#include "ui/store_page_fixture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGraphicsScene>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QUrlQuery>
#include <QBuffer>
#include <QImage>

using namespace Qt::StringLiterals;
using base::Json;

namespace {

// Exercises the configuration page from the click to the stored result. A test seeds config and
// products, opens the page, works its widgets by object name, and compares the page's form(),
// which holds unsaved edits, with what the store returns. Fakes for location, URL opening and
// image picking are passed in through ShopConfigTools, so their answers are set by the test. The
// last tests also look at rendered pixels, fonts and zoom.
class ShopConfigPageTest : public uitest::StorePageTest
{
protected:
    ui::ShopConfigDialog *open()
    {
        auto *page = new ui::ShopConfigDialog(prefs, shop, clock, finance);
        root->navigator()->push(page);
        settle();
        return page;
    }
    // Stores a product straight in the catalogue, with the id doubling as its name. Prices are in
    // kip, which is what the conversion tests start from.
    void product(const char *id, double price)
    {
        shop->catalogue().saveProduct(core::Product::fromFirestore(QString::fromLatin1(id),
                Json{{"name", id}, {"priceM", price}, {"category", "Food"}}, testmoney::lak));
    }
    // A widget that does not exist counts as not shown. Visibility is asked relative to root, so a
    // folded section hides its children whether or not the window itself is on screen.
    bool shown(const char *name) { return find<QWidget>(name) && find<QWidget>(name)->isVisibleTo(root.get()); }
    // Runs a statement on the page's own database connection, past the repositories; the tests use
    // it to install triggers that make later writes fail.
    void sql(const char *text) { base::Statement(device->localDb().database().handle(), text).run(); }
};

TEST_F(ShopConfigPageTest, SearchShowsAndOpensOnlyTheSectionsItMatches)
{
    shop->documents().saveShopConfig(Json{{"shopName", "Noy Cafe"}});
    open();
    EXPECT_TRUE(shown("section-shop-body"));
    EXPECT_FALSE(shown("section-online-body"));
    const struct
    {
        const char *typed;
        std::vector<const char *> sections;
    } cases[] = {{"cod", {"online"}}, {"QR", {"money", "online"}}, {"ເຣດ", {"money"}}, {"noy", {}}};
    // Each term replaces the previous one, so sections opened by one search must be hidden again
    // by the next. "noy" occurs in the stored shop name yet matches no section: the search does
    // not look at the values filled in.
    for (const auto &c : cases) {
        find<QLineEdit>("shopConfigSearch")->setText(QString::fromUtf8(c.typed));
        for (const char *id : {"shop", "money", "sales", "online", "modes"}) {
            // True when this section is listed for the typed term. For "QR" that is money and
            // online, and the other three frames must be hidden.
            const bool expected = std::find_if(c.sections.begin(), c.sections.end(),
                                          [&](const char *s) { return std::string(s) == id; })
                    != c.sections.end();
            const std::string frame = std::string("section-") + id;
            EXPECT_EQ(shown(frame.c_str()), expected) << c.typed << " " << id;
            if (expected)
                EXPECT_TRUE(shown((frame + "-body").c_str())) << c.typed << " opens " << id;
        }
    }
    find<QLineEdit>("shopConfigSearch")->setText(u"xyz"_s);
    EXPECT_TRUE(shown("shopConfigNoMatch"));
    EXPECT_EQ(find<QLabel>("shopConfigNoMatch")->text(), u"ບໍ່ພົບການຕັ້ງຄ່າທີ່ກົງກັບ \"xyz\""_s);
    // Clearing the search goes back to the opening state: shop unfolded, and money folded again
    // although earlier terms had opened it.
    find<QLineEdit>("shopConfigSearch")->clear();
    EXPECT_FALSE(shown("shopConfigNoMatch"));
    EXPECT_TRUE(shown("section-shop-body"));
    EXPECT_FALSE(shown("section-money-body"));
}

TEST_F(ShopConfigPageTest, ABahtShopHidesForeignCashAndOffersTheLaterConversion)
{
    // The payment text is three spaces, which must count as no QR at all; both the section summary
    // and the status label below say so.
    shop->documents().saveShopConfig(Json{{"baseCurrency", "THB"}, {"paymentEmv", "   "}});
    open();
    click("section-money-head");
    EXPECT_FALSE(shown("shopConfigMultiCurrency"));
    EXPECT_FALSE(shown("rate-rows"));
    EXPECT_TRUE(shown("fix-baht"));
    EXPECT_EQ(find<QLabel>("section-money-summary")->text(), u"ຂາຍເປັນບາດ · ຍັງບໍ່ມີ QR ຝັງຍອດ"_s);
    EXPECT_EQ(find<QLabel>("emv-status")->text(), u"ຍັງບໍ່ໄດ້ຕັ້ງ QR ຮັບເງິນ (ຈະໃຊ້ຮູບ QR ດ້ານລຸ່ມແທນ)"_s);
}

// Walks the switch twice: once taken back before saving, once saved. Until the save, the
// conversion is just a pending entry in the form, with its label on the page.
TEST_F(ShopConfigPageTest, SwitchingToBahtConvertsTheCatalogueOnlyWhenSaved)
{
    product("noodle", 45000);
    product("rice", 13600);
    QPointer<ui::ShopConfigDialog> page = open();
    click("section-money-head");

    click("ccy-THB");
    ASSERT_TRUE(find<ui::ModalDialog>("baht-convert"));
    EXPECT_TRUE(find<QCheckBox>("baht-convert-kip")->isChecked()) << "kip-looking prices start ticked";
    // With the kip box ticked the prices will be divided, so an empty rate blocks the confirm
    // button. Unticking means no division, and the empty rate no longer matters.
    find<QLineEdit>("baht-convert-rate")->clear();
    EXPECT_FALSE(find<QPushButton>("baht-convert-confirm")->isEnabled());
    click("baht-convert-kip");
    EXPECT_TRUE(find<QPushButton>("baht-convert-confirm")->isEnabled()) << "unticked needs no rate";
    click("baht-convert-kip");
    QTest::keyClicks(find<QLineEdit>("baht-convert-rate"), u"680"_s);
    // 45,000 ÷ 680 is 66.18, and the sample shows it rounded to whole baht, 66.
    EXPECT_TRUE(find<QLabel>("baht-convert-samples")->text().contains(u"45,000 → 66 ບາດ"_s));
    click("baht-convert-confirm");
    EXPECT_EQ(page->form().baseCurrency, u"THB"_s);
    EXPECT_EQ(find<QLabel>("baht-pending")->text(), u"ກົດ ບັນທຶກ ເພື່ອປ່ຽນເປັນບາດ ແລະ ແປງລາຄາສິນຄ້າ (ກີບ ÷ 680)"_s);
    EXPECT_FALSE(shown("fix-baht"));

    // Back to kip before saving: the pending conversion goes.
    click("ccy-LAK");
    ASSERT_TRUE(find<ui::ModalDialog>("ccy-question"));
    click("action-primary");
    EXPECT_FALSE(page->form().pendingBaht);
    EXPECT_FALSE(shown("baht-pending"));

    // Baht again asks again; then the save converts in one go.
    click("ccy-THB");
    ASSERT_TRUE(find<ui::ModalDialog>("baht-convert"));
    QTest::keyClicks(find<QLineEdit>("baht-convert-rate"), u"680"_s);
    click("baht-convert-confirm");
    // The clock is fixed before the save because the save stamps baseCcySince with it, and the
    // exact value is compared below.
    clock.setNowMs(1700000000000);
    click("shopConfigSave");
    EXPECT_FALSE(page);
    // 45,000 ÷ 680 is stored as 66, the same figure the sample showed; 13,600 ÷ 680 is exactly 20.
    EXPECT_EQ(shop->catalogue().productById(u"noodle"_s, testmoney::lak)->priceM.toDouble(), 66);
    EXPECT_EQ(shop->catalogue().productById(u"rice"_s, testmoney::lak)->priceM.toDouble(), 20);
    const Json stored = shop->documents().shopConfig();
    EXPECT_EQ(stored["baseCurrency"], "THB");
    EXPECT_EQ(stored["baseCcySince"], 1700000000000);
}

// Conversion and currency change must succeed or fail together. A catalogue left half in baht
// would be unreadable, since nothing on a product here tells which prices were already divided.
TEST_F(ShopConfigPageTest, AStoreFailingMidConversionLeavesTheCatalogueAndShowsTheError)
{
    shop->documents().saveShopConfig(Json{{"baseCurrency", "LAK"}});
    for (const char *id : {"a", "b", "c"})
        product(id, 6800);
    QPointer<ui::ShopConfigDialog> page = open();
    click("section-money-head");
    click("ccy-THB");
    QTest::keyClicks(find<QLineEdit>("baht-convert-rate"), u"680"_s);
    click("baht-convert-confirm");
    // The triggers refuse product c alone, so writes to a and b can go through before the failure
    // and have to be undone. They are created after the products are stored, or storing c would
    // itself be refused.
    sql("CREATE TRIGGER f1 BEFORE UPDATE ON products WHEN NEW.id = 'c' BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    sql("CREATE TRIGGER f2 BEFORE INSERT ON products WHEN NEW.id = 'c' BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    click("shopConfigSave");
    ASSERT_TRUE(page) << "the page stays with its edits";
    EXPECT_TRUE(root->findChild<ui::ModalDialog *>());
    EXPECT_EQ(shop->documents().shopConfig()["baseCurrency"], "LAK");
    // A converted price would read 6,800 ÷ 680 = 10, so 6,800 on each product shows that no part
    // of the conversion stayed.
    for (const char *id : {"a", "b", "c"})
        EXPECT_EQ(shop->catalogue().productById(QString::fromLatin1(id), testmoney::lak)->priceM.toDouble(), 6800) << id;
}

TEST_F(ShopConfigPageTest, StationsAreEditedOnThePageAndStoredOnlyBySaving)
{
    // The bare 7 is an entry of the wrong kind. Loading leaves it out of the form, while the
    // stored array keeps it until a save.
    shop->documents().saveShopConfig(Json{{"stations",
            Json::array({{{"id", "100"}, {"name", "Grill"}, {"categories", Json::array({"Gone"})}},
                    7})}});
    QPointer<ui::ShopConfigDialog> page = open();
    click("section-sales-head");
    EXPECT_EQ(page->form().stations.size(), 1) << "entries that are not maps are dropped";
    EXPECT_EQ(find<QLabel>("station-cats-0")->text(), u"Gone"_s);

    click("station-add");
    ASSERT_TRUE(find<ui::ModalDialog>("station-dialog"));
    click("station-save");
    EXPECT_TRUE(find<ui::ModalDialog>("station-dialog")) << "a blank name keeps the dialog open";
    find<QLineEdit>("station-name")->setText(u"Bar"_s);
    click("station-cat-Drink");
    click("station-save");
    ASSERT_EQ(page->form().stations.size(), 2);
    EXPECT_EQ(page->form().stations[1]["categories"], Json::array({"Drink"}));

    // Renaming must leave the id and the categories alone, even "Gone", a category that no product
    // in this test has.
    click("station-edit-0");
    find<QLineEdit>("station-name")->setText(u"Hot grill"_s);
    click("station-save");
    EXPECT_EQ(page->form().stations[0]["id"], "100");
    EXPECT_EQ(page->form().stations[0]["categories"], Json::array({"Gone"}));
    EXPECT_TRUE(page->isDirty());

    // Rows are named by position: after the first delete the added station moves up to index 0, so
    // the same name deletes it too.
    click("station-delete-0");
    click("station-delete-0");
    EXPECT_TRUE(shown("stations-empty"));
    click("shopConfigBack");
    click("action-primary"); // "ອອກເລີຍ"
    EXPECT_FALSE(page);
    // Two is the stored map plus the 7, so the document was not even tidied by being loaded and
    // edited.
    EXPECT_EQ(shop->documents().shopConfig()["stations"].size(), 2u)
            << "leaving unsaved stores nothing";
}

} // namespace

namespace {

// Stands in for the device's location service. The tests set its answers through the public fields
// and read the counters to see which calls the page made.
class FakeLocation : public ui::LocationSource
{
public:
    bool servicesOn() override { return on; }
    Permission permission() override { return start; }
    // Counts the question and returns the prepared answer. It leaves start alone, so permission()
    // keeps its old reply even after a grant.
    Permission requestPermission() override
    {
        ++asked;
        return answer;
    }
    // Keeps the callback without calling it, which holds the page in its locating state until the
    // test invokes pending. A further request replaces the callback kept before.
    void currentPosition(QObject *, std::function<void(std::optional<ui::GeoFix>, const QString &)> done) override
    {
        ++requests;
        pending = std::move(done);
    }
    void openLocationSettings() override { ++settingsOpened; }
    void openAppSettings() override { ++appSettingsOpened; }

    bool on = true;
    Permission start = Permission::Granted;
    Permission answer = Permission::Granted;
    int asked = 0, requests = 0, settingsOpened = 0, appSettingsOpened = 0;
    std::function<void(std::optional<ui::GeoFix>, const QString &)> pending;
};

// Records each URL and reports success, so no browser is started and the test can inspect the
// address.
class FakeUrls : public core::UrlOpener
{
public:
    bool openUrl(const QUrl &url) override
    {
        opened << url;
        return true;
    }
    QList<QUrl> opened;
};

// Adds the two fakes to the page fixture. The page receives pointers to these members, so a test
// can change an answer while the page is open.
class ShopLocationPageTest : public ShopConfigPageTest
{
protected:
    // Stores a config with the geofence on, opens the page with the fakes and unfolds the online
    // section, leaving the tests to start at the location buttons.
    ui::ShopConfigDialog *openWithTools()
    {
        shop->documents().saveShopConfig(Json{{"geofence", true}});
        auto *page = new ui::ShopConfigDialog(
                prefs, shop, clock, finance, ui::ShopConfigTools{&location, &urls});
        root->navigator()->push(page);
        settle();
        click("section-online-head");
        return page;
    }
    FakeLocation location;
    FakeUrls urls;
};

// Covers the two ways to be turned away before a position is asked for. Each has its own dialog,
// and each primary button leads to a different settings screen.
TEST_F(ShopLocationPageTest, ServicesOffOrRefusedExplainWhereToTurnThemOn)
{
    ui::ShopConfigDialog *page = openWithTools();
    location.on = false;
    click("geo-use");
    ASSERT_TRUE(find<ui::ModalDialog>("geo-off"));
    click("action-primary");
    EXPECT_EQ(location.settingsOpened, 1);
    EXPECT_FALSE(page->isLocating());

    location.on = true;
    // Both fields are refused: start makes the page ask, and answer makes the asking fail. With
    // start granted there would be no question to count.
    location.start = location.answer = FakeLocation::Permission::Denied;
    click("geo-use");
    EXPECT_EQ(location.asked, 1);
    ASSERT_TRUE(find<ui::ModalDialog>("geo-denied"));
    click("action-primary");
    EXPECT_EQ(location.appSettingsOpened, 1);
    EXPECT_EQ(location.requests, 0);
}

TEST_F(ShopLocationPageTest, APositionFillsTheFieldOnceAndTheMapOpensAtIt)
{
    ui::ShopConfigDialog *page = openWithTools();
    // The fake has not answered yet, so the second press falls while the first request is still
    // running and must be ignored.
    click("geo-use");
    click("geo-use");
    EXPECT_EQ(location.requests, 1) << "two quick presses, one request";
    EXPECT_FALSE(find<QPushButton>("geo-use")->isEnabled());
    // The coordinates carry seven decimals and the field shows six: 17.9666666 rounds up to
    // 17.966667, and 102.6000011 loses its last digit.
    location.pending(ui::GeoFix{17.9666666, 102.6000011}, QString());
    settle();
    EXPECT_FALSE(page->isLocating());
    EXPECT_EQ(find<QLineEdit>("shopConfigLocation")->text(), u"17.966667,102.600001"_s);

    click("geo-map");
    ASSERT_EQ(urls.opened.size(), 1);
    EXPECT_EQ(QUrlQuery(urls.opened[0]).queryItemValue(u"query"_s), u"17.966667,102.600001"_s);

    // This pair has two decimals, and the map button does not accept it as a position: no second
    // URL is opened, and a dialog offers to locate the shop.
    find<QLineEdit>("shopConfigLocation")->setText(u"17.96,102.61"_s);
    click("geo-map");
    EXPECT_EQ(urls.opened.size(), 1);
    ASSERT_TRUE(find<ui::ModalDialog>("geo-none"));
    click("action-primary");
    EXPECT_EQ(location.requests, 2) << "the offer takes the device position";
}

// Seeding does not wait for the page's save button. Declining must leave both the products and the
// config's categories untouched; confirming writes ten products at once.
TEST_F(ShopConfigPageTest, CarWashSeedingWritesAtOnceOnlyWhenConfirmed)
{
    shop->documents().saveShopConfig(Json{{"carWashMode", true}});
    open();
    click("section-modes-head");
    click("carwash-seed");
    ASSERT_TRUE(find<ui::ModalDialog>("carwash-seed-question"));
    click("action-close");
    EXPECT_TRUE(shop->catalogue().loadProducts(testmoney::lak).empty());
    EXPECT_FALSE(shop->documents().shopConfig().contains("categories"));
    click("carwash-seed");
    click("action-primary");
    EXPECT_EQ(shop->catalogue().loadProducts(testmoney::lak).size(), 10u);
}

} // namespace

namespace {

// An image picker that returns a plain blue PNG of the chosen width and half that height, so a
// test can tell whether the page scaled it.
class WidePicker : public data::ImagePicker
{
public:
    explicit WidePicker(int width)
        : _width(width)
    { }
    // Runs to co_return without suspending, so the picked file is ready as soon as the task is
    // started. The source argument makes no difference.
    QCoro::Task<std::optional<data::PickedFile>> pickImage(data::PickSource) override
    {
        QImage image(_width, _width / 2, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        co_return data::PickedFile{QStringLiteral("/tmp/logo.png"), png};
    }

private:
    int _width;
};

// Decodes the base64 part after the comma of a data address. Without a comma indexOf gives -1, so
// the whole text is decoded; bytes that are not an image give a null image of width 0.
QImage inlineImage(const QString &ref)
{
    return QImage::fromData(QByteArray::fromBase64(ref.mid(ref.indexOf(u',') + 1).toLatin1()));
}

TEST_F(ShopConfigPageTest, PickedPicturesAreStoredNarrowAsJpegAndThePreviewFollowsTheStyle)
{
    int width = 1200;
    auto *page = new ui::ShopConfigDialog(prefs, shop, clock, finance,
            ui::ShopConfigTools{nullptr, nullptr, [&width](QWidget *) { return std::make_unique<WidePicker>(width); }});
    root->navigator()->push(page);
    settle();
    click("shop-logo");
    ASSERT_TRUE(page->form().logo);
    EXPECT_TRUE(page->form().logo->startsWith(u"data:image/jpeg;base64,"_s));
    // The limits are upper bounds: a logo 1,200 wide shrinks to 300, while one 200 wide stays at
    // 200 and is still re-encoded from PNG to JPEG. The QR picture gets a wider limit, 500.
    EXPECT_EQ(inlineImage(*page->form().logo).width(), 300);
    width = 200;
    click("shop-logo");
    EXPECT_EQ(inlineImage(*page->form().logo).width(), 200);
    EXPECT_TRUE(page->form().logo->startsWith(u"data:image/jpeg"_s));
    click("section-money-head");
    width = 1200;
    click("shop-qr");
    EXPECT_EQ(inlineImage(*page->form().qr).width(), 500);
    EXPECT_TRUE(page->isDirty());

    // Written past the open page, this gives the store a config without holdA5Style. The check at
    // the end can then tell the style chosen in the form from one that was stored.
    shop->documents().saveShopConfig(Json{{"useHoldBills", true}});
    click("section-sales-head");
    click("a5-modern");
    click("hold-a5-preview");
    auto *image = find<ui::ZoomImageView>("hold-a5-image");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->scene()->itemsBoundingRect().size().toSize(), QSize(1240, 1754));
    click("hold-a5-close");
    EXPECT_EQ(page->form().holdA5Style, u"modern"_s);
    EXPECT_FALSE(shop->documents().shopConfig().contains("holdA5Style"))
            << "previewing saves nothing";
}

} // namespace

#include "ui/kit/theme/app_colors.h"
#include "ui/kit/theme/app_theme.h"

#include <QPlainTextEdit>

TEST_F(ShopConfigPageTest, SwitchesCarryTheirSubtitlesAndClosedWebOrdersWarnInRed)
{
    shop->documents().saveShopConfig(Json{{"shopName", "Noy Cafe"}, {"webOrdersOpen", false}});
    ui::ShopConfigDialog *page = open();
    page->setStyleSheet(ui::AppTheme::styleSheet(false)); // the program's rules, on this page alone
    for (const char *key : {"shopConfigMultiCurrency", "allow-negative-stock", "shopConfigTableOrders",
                 "shopConfigHoldBills", "shopConfigWebOrders", "shopConfigCod", "shopConfigGeofence",
                 "shopConfigCarWash", "shopConfigAgri"}) {
        auto *note = find<QLabel>((std::string(key) + "-subtitle").c_str());
        ASSERT_TRUE(note) << key;
        EXPECT_FALSE(note->text().isEmpty()) << key;
    }
    // Zero-width spaces mark places where a line may break. They are removed from the copy that
    // text() returns, so the comparison does not depend on them and the label is unchanged.
    EXPECT_TRUE(find<QLabel>("shopConfigCod-subtitle")->text().remove(QChar(0x200B)).endsWith(u"ຕ້ອງຕັ້ງ QR ຣ້ານກ່ອນ"_s))
            << "COD needs the shop's QR first";

    ASSERT_FALSE(find<QCheckBox>("shopConfigWebOrders")->isChecked());
    auto *web = find<QLabel>("shopConfigWebOrders-subtitle");
    EXPECT_TRUE(web->text().remove(QChar(0x200B)).startsWith(u"⛔ ປິດຢູ່ — ເວັບຈະສັ່ງບໍ່ໄດ້ເລີຍ"_s));
    // Style sheet rules reach a widget's font and palette when it is polished. Forcing that here
    // makes the two reads below see the rules without waiting for a paint.
    web->ensurePolished();
    EXPECT_TRUE(web->font().bold());
    EXPECT_EQ(web->palette().color(QPalette::WindowText), ui::AppColors::errorRed());
    // The text and its style follow the switch at once, without a save.
    find<QCheckBox>("shopConfigWebOrders")->click();
    EXPECT_EQ(web->text().remove(QChar(0x200B)), u"ເປີດຢູ່ — ລູກຄ້າສັ່ງຜ່ານເວັບໄດ້ປົກກະຕິ"_s);
    web->ensurePolished();
    EXPECT_FALSE(web->font().bold());

    // Each section's header has its icon; the open one is framed in its colour.
    for (const char *id : {"shop", "money", "sales", "online", "modes"})
        EXPECT_TRUE(find<QLabel>((std::string("section-") + id + "-icon").c_str())) << id;
    // Lets pending events run first, so layout and styling have settled before the section is
    // grabbed as an image.
    testsupport::spin();
    auto *open = find<QWidget>("section-shop");
    // The leftmost pixel at half height lies on the frame's side, well away from the corners.
    const QColor edge = open->grab().toImage().pixelColor(0, open->height() / 2);
    // The differences of the three channels are summed and must stay under 60. A shade off by 19
    // in each channel gives 57 and passes; 20 in each gives 60 and fails.
    EXPECT_LT(std::abs(edge.red() - ui::AppColors::brandOrange().red()) + std::abs(edge.green() - ui::AppColors::brandOrange().green())
                    + std::abs(edge.blue() - ui::AppColors::brandOrange().blue()),
            60)
            << edge.name().toStdString();

    // The terms' hint is two lines.
    click("shopConfigHoldBills");
    auto *terms = find<QPlainTextEdit>("shopConfigHoldTerms");
    ASSERT_TRUE(terms);
    EXPECT_EQ(terms->placeholderText(),
            u"1. ກະລຸນານຳໃບນີ້ມາຮັບເຄື່ອງ\n2. ເຄື່ອງທີ່ບໍ່ມາຮັບເກີນ 30 ວັນ ຮ້ານບໍ່ຮັບຜິດຊອບ"_s);
}

#include "data/images/net_image_cache.h"
#include "support/stub_server.h"

#include <QGraphicsPixmapItem>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <httplib.h>

namespace {

// The pixels of `page` that are plainly red.
int redPixels(const QImage &page)
{
    const QImage rgb = page.convertToFormat(QImage::Format_RGB32);
    int n = 0;
    // Looking at every second pixel both ways counts about a quarter of them: a red square of 160
    // by 160 gives some 80 × 80 = 6,400.
    for (int y = 0; y < rgb.height(); y += 2)
        for (int x = 0; x < rgb.width(); x += 2) {
            const QColor c = rgb.pixelColor(x, y);
            // The comparison adds 1 or 0. Its margins allow for colours shifted slightly by
            // scaling, while white paper fails on green and blue.
            n += c.red() > 200 && c.green() < 50 && c.blue() < 50;
        }
    return n;
}

// Returns the first pixmap found in the view's scene at its own resolution, regardless of zoom. A
// scene without one gives a null image, in which redPixels counts 0.
QImage shownPage(ui::ZoomImageView *view)
{
    for (QGraphicsItem *item : view->scene()->items())
        if (auto *pixmap = dynamic_cast<QGraphicsPixmapItem *>(item))
            return pixmap->pixmap().toImage();
    return {};
}

} // namespace

TEST_F(ShopConfigPageTest, TheJobTicketPreviewZoomsPansAndShowsALogoHeldAsAWebAddress)
{
    QImage logo(160, 160, QImage::Format_RGB32);
    logo.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "PNG");
    testsupport::StubServer stub;
    // The handler reads png by reference when a request arrives, so the bytes are complete before
    // the server starts, and png is declared ahead of stub to outlive it.
    stub.get("/logo.png", [&](const httplib::Request &, httplib::Response &res) {
        res.set_content(png.toStdString(), "image/png");
    });
    stub.start();
    shop->documents().saveShopConfig(Json{{"useHoldBills", true}, {"logo", stub.baseUrl() + "/logo.png"}});

    // Opens a fresh page with the given tools and goes on to the ticket preview. The view may
    // appear some time after the click, so events are run until it is found; null comes back if it
    // never is.
    const auto previewOf = [this](ui::ShopConfigTools tools) -> ui::ZoomImageView * {
        auto *page = new ui::ShopConfigDialog(prefs, shop, clock, finance, std::move(tools));
        root->navigator()->push(page);
        settle();
        click("section-sales-head");
        click("hold-a5-preview");
        ui::ZoomImageView *view = nullptr;
        testsupport::spinUntil([&] { return (view = find<ui::ZoomImageView>("hold-a5-image")) != nullptr; });
        return view;
    };
    // Without the program's pictures the web logo is left out; the preview still opens.
    ui::ZoomImageView *bare = previewOf({});
    ASSERT_TRUE(bare);
    EXPECT_EQ(redPixels(shownPage(bare)), 0);
    // The first preview and its page are closed before the second opens, because both use the same
    // object names and a lookup could return the earlier view.
    click("hold-a5-close");
    root->navigator()->pop();
    settle();

    QTemporaryDir dir;
    // The cache starts in an empty directory, so the logo has to be fetched from the stub server.
    data::NetImageCache cache(dir.path());
    ui::ShopConfigTools tools;
    tools.images = &cache;
    ui::ZoomImageView *view = previewOf(std::move(tools));
    ASSERT_TRUE(view);
    // Because pixels are sampled, 200 counted stands for roughly 800 red ones, far more than stray
    // specks would give.
    EXPECT_GT(redPixels(shownPage(view)), 200) << "the logo at its web address is on the sample ticket";

    // The page opens fitted to the view's width; the wheel zooms in and out, a drag pans.
    EXPECT_LT(view->zoom(), 1.0);
    EXPECT_EQ(view->dragMode(), QGraphicsView::ScrollHandDrag);
    const double fitted = view->zoom();
    const QPointF centre = QPointF(view->viewport()->rect().center());
    // A wheel delta of 120 is one notch and multiplies the zoom by 1.25; the opposite notch
    // divides by it. Starting from 0.5, that is 0.625 and then 0.5 again.
    QWheelEvent in(centre, view->viewport()->mapToGlobal(centre), {}, QPoint(0, 120), Qt::NoButton, {},
            Qt::NoScrollPhase, false);
    // Sent to the viewport, the child widget through which a graphics view receives its mouse and
    // wheel events.
    QApplication::sendEvent(view->viewport(), &in);
    EXPECT_NEAR(view->zoom(), fitted * 1.25, 1e-9);
    QWheelEvent out(centre, view->viewport()->mapToGlobal(centre), {}, QPoint(0, -120), Qt::NoButton, {},
            Qt::NoScrollPhase, false);
    QApplication::sendEvent(view->viewport(), &out);
    EXPECT_NEAR(view->zoom(), fitted, 1e-9);
    click("hold-a5-close");
}
