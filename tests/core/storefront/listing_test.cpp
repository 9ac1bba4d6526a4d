/*
 * Exercises the rules for putting a product on the online shop: whether it is listed, which
 * preview links and prices are accepted, and what a shared post shows. Stored JSON becomes a
 * ListingDraft, photo edits change the draft, and toSaveJson turns it back into JSON. Photo
 * positions refer to the list as it stands after the edits before them, so the order of edits
 * matters. saveProblem reports one reason for refusing the draft, and post builds the shared post
 * from the same draft plus the product and the current time.
 */
#include "core/storefront/listing.h"

#include "core/money/shop_currency.h"
#include "support/money_values.h"

#include <gtest/gtest.h>

using base::Json;
using core::ListingDraft;

namespace {

using testmoney::lak;

// The slash in the id is deliberate: the post link must encode it.
core::Product listingProduct(double price = 20000)
{
    return core::Product(QStringLiteral("P/1"), QStringLiteral("ເສື້ອ"), testmoney::money(price, "LAK"), QStringLiteral("Other"),
            QStringLiteral("https://img/p1.png"));
}

} // namespace

TEST(Listing, VisibleByListAllUnlessStoredExplicitly)
{
    struct Case
    {
        Json listing;
        bool listAll;
        bool listed;
    };
    // Only a real boolean counts as an explicit choice. The string "false", a missing key and a
    // null listing all fall back to listAll.
    const QList<Case> cases{
            {Json::object(), true, true}, {Json::object(), false, false},
            {{{"visible", false}}, true, false}, {{{"visible", true}}, false, true},
            {{{"visible", "false"}}, true, true}, {Json(nullptr), true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.listing.dump());
        EXPECT_EQ(core::listingVisible(c.listing, c.listAll), c.listed);
    }
    // Three separate reasons keep a product out: the Topping category, being an ingredient, and a
    // price of 0.
    core::Product topping = listingProduct();
    topping.category = QStringLiteral("Topping");
    core::Product ingredient = listingProduct();
    ingredient.isIngredient = true;
    EXPECT_FALSE(core::listableProduct(topping));
    EXPECT_FALSE(core::listableProduct(ingredient));
    EXPECT_FALSE(core::listableProduct(listingProduct(0)));
    EXPECT_TRUE(core::listableProduct(listingProduct()));
}

TEST(Listing, PreviewLinkRules)
{
    struct Case
    {
        QString link;
        std::optional<QString> error;
    };
    const QList<Case> cases{
            {QString(), std::nullopt},
            {QStringLiteral("  "), std::nullopt},
            {QStringLiteral("https://a.bc"), std::nullopt},
            {QStringLiteral("https://a.b"), QStringLiteral("ລິ້ງບໍ່ຄົບ")},
            {QStringLiteral("HTTPS://youtu.be/x"), std::nullopt},
            {QStringLiteral("http://youtu.be/x"), QStringLiteral("ລິ້ງຕ້ອງຂຶ້ນຕົ້ນດ້ວຍ https://")},
            {QStringLiteral("https://a b.com/x"), QStringLiteral("ລິ້ງບໍ່ຖືກຕ້ອງ (ມີຍະຫວ່າງ ຫຼື ຕົວອັກສອນແປກ)")},
            {QStringLiteral("https://ab.com/x'"), QStringLiteral("ລິ້ງບໍ່ຖືກຕ້ອງ (ມີຍະຫວ່າງ ຫຼື ຕົວອັກສອນແປກ)")},
            {QStringLiteral("https://") + QString(493, QLatin1Char('a')), QStringLiteral("ລິ້ງຍາວເກີນໄປ")},
            {QStringLiteral("https://") + QString(492, QLatin1Char('a')), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.link.left(20).toStdString());
        EXPECT_EQ(core::listingPreviewError(c.link), c.error);
    }
}

TEST(Listing, LoadAndSaveKeepChoicesOnTheirPhotos)
{
    // Mixes good values with unusable ones. The number 5 is dropped from the images, and axis
    // positions count the photos that remain, so "M" at 2 means "c". Position 9 is past the end
    // and "1" is a string, so "L" and "XL" are dropped.
    const Json stored{{"images", Json::array({"a", 5, "b", "c"})}, {"etaMin", 3}, {"etaMax", 0},
            {"flash", "no"}, {"preorder", true}, {"comparePrice", 1500000},
            {"axisImages", {{"S", 0}, {"M", 2}, {"L", 9}, {"XL", "1"}}}, {"description", "ຜ້າ"}};
    ListingDraft d = ListingDraft::fromJson(stored);
    EXPECT_EQ(d.photos, (QStringList{"a", "b", "c"}));
    EXPECT_FALSE(d.eta);
    EXPECT_FALSE(d.flash);
    EXPECT_TRUE(d.preorder);
    EXPECT_EQ(d.compareText, QStringLiteral("1,500,000"));
    // Choices are held by photo and not by position, so reordering the photos cannot move a choice
    // to another picture.
    EXPECT_EQ(d.axisChoices, (QMap<QString, QString>{{"S", "a"}, {"M", "c"}}));

    d.starPhoto(2); // c, a, b
    d.removePhoto(1); // c, b: "S" chose a, which is gone
    const Json saved = d.toSaveJson();
    EXPECT_EQ(saved["images"], Json::array({"c", "b"}));
    // "M" still means "c", which is now first, so it is saved as position 0.
    EXPECT_EQ(saved["axisImages"], (Json{{"M", 0}}));
    EXPECT_EQ(saved["comparePrice"], 1500000);
    // No flash is saved as an explicit null, while "visible" is left out because the stored
    // listing had no such choice.
    EXPECT_EQ(saved["flash"], nullptr);
    EXPECT_FALSE(saved.contains("visible"));
    // With the eta off, the stored minimum of 3 is saved as 0.
    EXPECT_EQ(saved["etaMin"], 0);

    // Eight photos are the limit, and removing one opens a place again.
    ListingDraft full;
    for (int i = 0; i < 8; ++i)
        full.addPhoto(QStringLiteral("p%1").arg(i));
    EXPECT_FALSE(full.canAddPhoto());
    full.removePhoto(0);
    EXPECT_TRUE(full.canAddPhoto());
}

TEST(Listing, SaveRefusalsInOrder)
{
    struct Case
    {
        const char *compare;
        const char *preview;
        std::optional<core::FlashSale> flash;
        std::optional<QString> problem;
    };
    const std::optional<core::FlashSale> badFlash = core::FlashSale{30000, 0, 1000};
    // Several things are wrong at once in the later cases, which fixes the order of the answers:
    // compare price first, then the link, then the flash sale. A compare price equal to the
    // selling price of 20,000 is already refused.
    const QList<Case> cases{
            {"", "", std::nullopt, std::nullopt},
            {"20,000", "", std::nullopt, QStringLiteral("ລາຄາກ່ອນຫຼຸດ ຕ້ອງສູງກວ່າລາຄາຂາຍ")},
            {"20,000", "http://x", badFlash, QStringLiteral("ລາຄາກ່ອນຫຼຸດ ຕ້ອງສູງກວ່າລາຄາຂາຍ")},
            {"1,500,000", "http://x", badFlash, QStringLiteral("ລິ້ງຕ້ອງຂຶ້ນຕົ້ນດ້ວຍ https://")},
            {"1,500,000", "", badFlash, core::validateFlash(badFlash, 20000, lak)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.compare);
        ListingDraft d;
        d.compareText = QString::fromLatin1(c.compare);
        d.preview = QString::fromLatin1(c.preview);
        d.flash = c.flash;
        EXPECT_EQ(d.saveProblem(20000, lak), c.problem);
    }
    ListingDraft empty;
    EXPECT_EQ(empty.toSaveJson()["comparePrice"], 0);
}

TEST(Listing, PostDuringARunningFlashStrikesTheNormalPrice)
{
    ListingDraft d;
    // The flash price is 15000, from time 1000 up to but not including 5000. At 2000 it is running
    // and the normal 20000 becomes the struck price, a discount of 5000 / 20000 = 25%. At exactly
    // 5000 it is over and no price is struck.
    d.flash = core::FlashSale{15000, 1000, 5000};
    const core::Product p = listingProduct();
    const core::ProductPost running = d.post(p, QStringLiteral("https://s.example/s/shop"),
            QStringLiteral("ຮ້ານ"), 0xFF1E88E5, 2000, std::nullopt, lak);
    EXPECT_TRUE(running.isFlash);
    EXPECT_EQ(running.price.units(), 15000);
    EXPECT_EQ(running.comparePrice.units(), 20000);
    EXPECT_EQ(core::discountPct(running), 25);
    // The id is percent-encoded, since a bare slash would split it into two path segments.
    EXPECT_EQ(running.link, QStringLiteral("https://s.example/s/shop/p/P%2F1"));
    const core::ProductPost after = d.post(p, QStringLiteral("x"), {}, 0, 5000, std::nullopt, lak);
    EXPECT_FALSE(after.isFlash);
    EXPECT_EQ(after.price.units(), 20000);
    EXPECT_TRUE(after.comparePrice.isZero());
    // A dollar shop's post is priced in dollars.
    const core::ProductPost dollars =
            d.post(p, QStringLiteral("x"), {}, 0, 5000, std::nullopt, QStringLiteral("USD"));
    // The currency comes from the last argument, not from the product's own price, which was built
    // in LAK.
    EXPECT_EQ(dollars.price, base::Money::fromDouble(20000, QStringLiteral("USD")));
    // A blank preview adds nothing to the note.
    EXPECT_EQ(core::listingRowNote({{"images", Json::array({"a", "b"})}, {"description", "x"}, {"preview", " "}}),
            QStringLiteral("2 ຮູບ · ມີລາຍລະອຽດ"));
}
