// The listings page and the listing editor offscreen over a real local store.
#include "ui/storefront/listings_screen.h"
#include "support/money_values.h"

#include "core/catalogue/product_variant.h"
#include "core/money/shop_currency.h"
#include "data/storefront/listing_store.h"
#include "support/temp_dir_test.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/pages/navigator.h"
#include "ui/kit/pages/root_window.h"
#include "ui/storefront/post_image_flow.h"

#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "storefront_root_fixture.h"

namespace {

using base::Json;

// Makes a one-colour PNG as a data URL, the form in which listing photos are stored here.
// Different colours give different strings, so tests can tell photos apart by comparing text.
QString listingDataUrl(QRgb color)
{
    QImage img(30, 30, QImage::Format_RGB32);
    img.fill(color);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

// The name is decoded as UTF-8 because the tests use Lao names; id and category are plain ASCII.
// The price is in LAK.
core::Product listed(const char *id, const char *name, double price, const char *category = "Other")
{
    return core::Product(QString::fromLatin1(id), QString::fromUtf8(name), testmoney::money(price, "LAK"), QString::fromLatin1(category), QString());
}

// Sets up the context that the listings page and the editor share: store, clock, image picker and
// post folder. Tests change the context before opening a page.
class ListingsScreenTest : public storefronttest::StorefrontRootTest
{
protected:
    void SetUp() override
    {
        StorefrontRootTest::SetUp();
        store = std::make_unique<data::ListingStore>(*shop);
        // The context gets plain pointers to the store and the clock, so the fixture keeps
        // ownership and both must outlive the pages using them.
        context.store = store.get();
        context.clock = &clock;
        // Stands in for the image picker and answers at once. It reads nextPick when called, so a
        // test sets the picture before pressing the add button.
        context.pickImage = [this](int) -> QCoro::Task<std::optional<QString>> { co_return nextPick; };
        context.postFolder = path(QStringLiteral("posts"));
        QDir().mkpath(context.postFolder);
    }
    Json listingOf(const char *id) { return store->listing(QString::fromLatin1(id)); }
    template <typename T = QWidget> T *in(QWidget *page, const QString &name) { return page->findChild<T *>(name); }
    // Each call pushes a new editor on top of whatever is open, so an editor opened earlier may
    // still be there.
    ui::ListingEditor *openEditor(const core::Product &p)
    {
        auto *e = new ui::ListingEditor(context, p, core::ShopCurrency::kip);
        root->navigator()->push(e);
        testsupport::spin();
        return e;
    }

    std::unique_ptr<data::ListingStore> store;
    ui::ListingContext context;
    std::optional<QString> nextPick;
};

} // namespace

// Five products are saved and two may be listed: the topping, the product priced 0 and the
// ingredient are left out. The switch is then pressed to see that it changes visible and keeps the
// rest of the listing.
TEST_F(ListingsScreenTest, ListsSellableProductsAndTheSwitchWritesVisibleAlone)
{
    shop->catalogue().saveProduct(listed("p1", "ເສື້ອ", 50000));
    shop->catalogue().saveProduct(listed("p2", "ໂສ້ງ", 80000));
    shop->catalogue().saveProduct(listed("t1", "ໄຂ່ມຸກ", 5000, "Topping"));
    shop->catalogue().saveProduct(listed("z1", "ແຖມ", 0));
    core::Product ing = listed("i1", "ນ້ຳຕານ", 100);
    ing.isIngredient = true;
    shop->catalogue().saveProduct(ing);
    // p2 starts switched off, with two image entries and a description; its row note must mention
    // both.
    shop->documents().setDoc(QStringLiteral("listings"), QStringLiteral("p2"),
            {{"visible", false}, {"images", Json::array({"a", "b"})}, {"description", "ຜ້າ"}});

    // With listAll on, p1 counts as on sale although it has no listing document. p2 is stored as
    // not visible, so the title reads 1 / 2.
    context.listAll = true;
    auto *page = new ui::ListingsScreen(context, core::ShopCurrency::kip);
    root->navigator()->push(page);
    testsupport::spin();
    EXPECT_EQ(page->products().size(), 2);
    EXPECT_EQ(in<QLabel>(page, QStringLiteral("listingsTitle"))->text(), QStringLiteral("ວາງຂາຍ 1 / 2"));
    EXPECT_EQ(in<QWidget>(page, QStringLiteral("listing-p2"))->findChild<QLabel *>(QStringLiteral("listingNote"))->text(),
            QStringLiteral("2 ຮູບ · ມີລາຍລະອຽດ"));

    in<QLineEdit>(page, QStringLiteral("listingsSearch"))->setText(QStringLiteral("ໂສ້ງ"));
    testsupport::spin();
    // Passes whether the search removes the row or just hides it.
    EXPECT_FALSE(in(page, QStringLiteral("listing-p1")) && in(page, QStringLiteral("listing-p1"))->isVisibleTo(page));
    EXPECT_EQ(in<QLabel>(page, QStringLiteral("listingsTitle"))->text(), QStringLiteral("ວາງຂາຍ 1 / 2")) << "the search counts nothing";

    // The switch is looked up inside the row for p2, since the object name listingSwitch does not
    // say which product it belongs to. The search is still active, and the title must nevertheless
    // go to 2 / 2.
    in<QWidget>(page, QStringLiteral("listing-p2"))->findChild<QCheckBox *>(QStringLiteral("listingSwitch"))->click();
    testsupport::spin();
    EXPECT_EQ(listingOf("p2")["visible"], true);
    EXPECT_EQ(listingOf("p2")["description"], "ຜ້າ") << "the other keys stay";
    EXPECT_EQ(in<QLabel>(page, QStringLiteral("listingsTitle"))->text(), QStringLiteral("ວາງຂາຍ 2 / 2"));
}

// Follows photo order, the photo chosen for each size, the field checks and the saved document in
// one editing session. Choices are stored as positions in the photo list, so moving a photo has to
// renumber them.
TEST_F(ListingsScreenTest, EditorPhotosAxisChoicesAndSave)
{
    core::Product shirt = listed("p1", "ເສື້ອ", 50000);
    // Two sizes and two colours give the product two axes, which is what makes the axis section
    // appear; the plain product at the end has none.
    for (const auto &[size, color] : {std::pair{"S", "ແດງ"}, std::pair{"M", "ຟ້າ"}}) {
        core::ProductVariant v;
        v.size = QString::fromUtf8(size);
        v.color = QString::fromUtf8(color);
        shirt.variants << v;
    }
    shop->catalogue().saveProduct(shirt);
    const QString a = listingDataUrl(qRgb(255, 0, 0));
    const QString b = listingDataUrl(qRgb(0, 255, 0));
    // M points at position 1, which is photo b as long as the order is a, b.
    shop->documents().setDoc(QStringLiteral("listings"), QStringLiteral("p1"),
            {{"visible", true}, {"images", Json::array({a.toStdString(), b.toStdString()})},
                    {"axisImages", {{"M", 1}}}});
    ui::ListingEditor *editor = openEditor(shirt);
    ASSERT_TRUE(in(editor, QStringLiteral("listingAxis")));
    // Pick buttons count from 1, while stars and stored positions count from 0. Pick 1 gives S
    // photo a; star 1 then moves b to the front. The order becomes b, a, so S must be saved as 1
    // and M as 0.
    in<QPushButton>(editor, QStringLiteral("listingAxisPick-S-1"))->click(); // S → a
    in<QToolButton>(editor, QStringLiteral("listingPhotoStar-1"))->click(); // b, a
    // The two stored photos and six new ones make 8, where the add tile disappears. Blue runs from
    // 0 to 50 in steps of 10, so the six pictures differ.
    for (int i = 0; i < 6; ++i) {
        nextPick = listingDataUrl(qRgb(0, 0, 10 * i));
        in<QToolButton>(editor, QStringLiteral("listingAddPhoto"))->click();
        testsupport::spin();
    }
    EXPECT_EQ(editor->draft().photos.size(), 8);
    EXPECT_FALSE(in(editor, QStringLiteral("listingAddPhoto"))) << "8 photos: no add tile";

    // Equal to the selling price of 50,000, which is refused: the earlier price must be strictly
    // higher. The next value, 1,500,000, passes and is stored as a number without its commas.
    in<QLineEdit>(editor, QStringLiteral("listingCompare"))->setText(QStringLiteral("50,000"));
    EXPECT_FALSE(editor->save());
    EXPECT_EQ(editor->lastMessage(), QStringLiteral("ລາຄາກ່ອນຫຼຸດ ຕ້ອງສູງກວ່າລາຄາຂາຍ"));
    in<QLineEdit>(editor, QStringLiteral("listingCompare"))->setText(QStringLiteral("1,500,000"));
    // Refused as incomplete, while the same address with one more letter is accepted below and
    // saved without the spaces around it.
    in<QLineEdit>(editor, QStringLiteral("listingPreview"))->setText(QStringLiteral("https://a.b"));
    EXPECT_FALSE(editor->save());
    EXPECT_EQ(editor->lastMessage(), QStringLiteral("ລິ້ງບໍ່ຄົບ"));
    in<QLineEdit>(editor, QStringLiteral("listingPreview"))->setText(QStringLiteral(" https://a.bc "));
    // A QPointer turns null when its object is deleted, so the closing can be checked without
    // touching a dead editor.
    QPointer<ui::ListingEditor> alive(editor);
    EXPECT_TRUE(editor->save());
    const Json saved = listingOf("p1");
    EXPECT_EQ(saved["visible"], true) << "the save never writes visible";
    EXPECT_EQ(saved["comparePrice"], 1500000);
    EXPECT_EQ(saved["preview"], "https://a.bc");
    EXPECT_EQ(saved["images"][0], b.toStdString());
    EXPECT_EQ(saved["axisImages"].size(), 2);
    EXPECT_EQ(saved["axisImages"]["S"], 1) << "a choice keeps its photo when another moves to the front";
    EXPECT_EQ(saved["axisImages"]["M"], 0);
    testsupport::spin();
    // Deferred deletions are delivered explicitly here, so that an editor closed by deleteLater is
    // really gone before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(alive) << "a saved editor closes";

    core::Product plain = listed("p2", "ໂສ້ງ", 10000);
    shop->catalogue().saveProduct(plain);
    shop->documents().setDoc(QStringLiteral("listings"), QStringLiteral("p2"),
            {{"images", Json::array({a.toStdString()})}});
    EXPECT_FALSE(in(openEditor(plain), QStringLiteral("listingAxis"))) << "one axis: no section";
}

// Without a shop link, making a post shows an explanation and no preview. With a link the preview
// opens, and each save writes a file of its own into the post folder.
TEST_F(ListingsScreenTest, PostWithoutALinkOnlyExplainsAndWithOneSavesEachTime)
{
    const core::Product p = listed("p1", "ເສື້ອ", 20000);
    shop->catalogue().saveProduct(p);
    ui::ListingEditor *editor = openEditor(p);
    testsupport::run(editor->makePost());
    testsupport::spin();
    EXPECT_TRUE(root->findChild<QWidget *>(QStringLiteral("listingNoLink")));
    EXPECT_FALSE(root->findChild<QWidget *>(QStringLiteral("postPreview")));

    // Set before a second editor is opened, so that editor starts out with the link.
    context.shopLink = QStringLiteral("https://s.example/s/shop");
    editor = openEditor(p);
    testsupport::run(editor->makePost());
    testsupport::spin();
    auto *preview = root->findChild<ui::PostPreviewDialog *>(QStringLiteral("postPreview"));
    ASSERT_TRUE(preview);
    preview->save();
    // The manual clock stands still until it is advanced; the step gives the second save a
    // different time and so a name of its own.
    clock.advance(1);
    preview->save();
    EXPECT_EQ(QDir(context.postFolder).entryList(QDir::Files).size(), 2) << "two saves, two names";
    EXPECT_TRUE(preview->lastMessage().startsWith(QStringLiteral("ບັນທຶກແລ້ວ: ") + context.postFolder));

    // Takes away the right to write in the folder, to make the next save fail.
    QFile::setPermissions(context.postFolder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    clock.advance(1);
    preview->save();
    // Restored straight after the save and before any check, so the temporary folder can be
    // cleaned up however the test ends.
    QFile::setPermissions(context.postFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Two files mean the save was really blocked. If the account could write regardless, there are
    // three and the failure message is not checked.
    if (QDir(context.postFolder).entryList(QDir::Files).size() == 2) // root may write anyway
        EXPECT_TRUE(preview->lastMessage().startsWith(QStringLiteral("ບັນທຶກຮູບບໍ່ໄດ້: ")));
}
