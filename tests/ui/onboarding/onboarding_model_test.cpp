/*
 * Drives the wizard's model without any widget and checks the writes and preferences it leaves
 * behind. Choices go in through the setters, and finish() or skipAll() then turns them into an
 * ordered series of merges into the shop document, ending with the onboarded mark. The recording
 * backend keeps each write that went through, so a test can check content and order as well as the
 * stored result. The model closes through a signal whose flag tells finishing from skipping.
 * Whether a page was really shown matters, so tests choose deliberately between stepping with
 * next() and jumping with setPage().
 */
#include "ui/onboarding/onboarding_model.h"

#include "base/prefs.h"
#include "core/menu/menu_feature.h"
#include "support/async_test.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "onboarding_fakes.h"

using namespace Qt::StringLiterals;

namespace {

// Shop types are selected by their full label, emoji included, so this must match the model's own
// text exactly.
const QString kCarWash = u"🚗 ລ້າງລົດ / ບໍລິການ"_s;

base::Json json(const char *text)
{
    return base::parseJson(QByteArray(text));
}

// The model is built from the facade, preferences and pictures, so those are declared first and
// outlive it. The spy comes last because it attaches to the finished model.
class OnboardingModelTest : public testing::Test
{
protected:
    testsupport::FacadeInstall facade;
    base::MemoryPrefs prefs;
    testsupport::FakePictures pictures;
    ui::OnboardingModel model{facade.firestore, u"shop1"_s, &prefs, &pictures};
    QSignalSpy closed{&model, &ui::OnboardingModel::closed};

    // Steps with next() so that every page on the way counts as shown, which a setPage() jump
    // would not do. It only moves forward, and the target may be at most 5, because next() on the
    // last page finishes the wizard.
    void walkTo(int page)
    {
        while (model.page() < page)
            model.next();
    }
    // Requires exactly one emission; the count is tested first, so at(0) is not reached when
    // nothing was emitted.
    bool closedWith(bool finished) const
    {
        return closed.count() == 1 && closed.at(0).at(0).toBool() == finished;
    }
};

// With no type chosen there is no category write, so two writes remain: the menu and the onboarded
// mark.
TEST_F(OnboardingModelTest, NoTypeWritesAllFeaturesOnAndOnboarded)
{
    walkTo(5);
    EXPECT_TRUE(model.featuresVisited());
    EXPECT_EQ(model.effectiveFeatures(), core::allMenuFeatureIds());
    testsupport::run(model.finish());
    ASSERT_EQ(facade.backend->sets.size(), 2u);
    // The whole document is compared, so a stray extra key would fail as well.
    EXPECT_EQ(facade.backend->sets[0].data,
            json(R"({"menuHidden": [], "menuShown": ["rent", "tickets"]})"));
    EXPECT_EQ(facade.backend->sets[1].data, json(R"({"onboarded": true})"));
    EXPECT_TRUE(facade.allMergesInto(u"shop1"_s));
    EXPECT_TRUE(prefs.keys().isEmpty());
    EXPECT_TRUE(closedWith(true));
}

TEST_F(OnboardingModelTest, CarWashWritesItsCategoriesAndHiddenSet)
{
    model.next();
    model.chooseShopType(kCarWash);
    EXPECT_EQ(model.page(), 1); // choosing does not change page
    walkTo(5);
    testsupport::run(model.finish());
    ASSERT_EQ(facade.backend->sets.size(), 3u);
    EXPECT_EQ(facade.backend->sets[0].data, json(R"({"categories": [
        {"value": "wash", "label": "ລ້າງລົດ", "icon": "clean"},
        {"value": "vacuum", "label": "ດູດຝຸ່ນ/ພາຍໃນ", "icon": "clean"},
        {"value": "coat", "label": "ເຄືອບ/ຂັດສີ", "icon": "star"},
        {"value": "cw_addon", "label": "ບໍລິການເສີມ", "icon": "tool"}]})"));
    // With the car-wash defaults rent and tickets appear in neither list, whereas with every
    // feature on they are named in menuShown.
    EXPECT_EQ(facade.backend->sets[1].data,
            json(R"({"menuHidden": ["catalog", "delivery", "display", "docs",
        "ingredients", "kitchen", "luckyGame", "online", "purchasing", "qrMenu", "slot", "stock",
        "tableQr", "tables"], "menuShown": []})"));
    EXPECT_EQ(facade.backend->sets[2].data, json(R"({"onboarded": true})"));
}

TEST_F(OnboardingModelTest, ChoosingATypeDiscardsTheManualFeatureChoice)
{
    walkTo(2);
    // No type is chosen yet, so every feature starts on and a toggle switches it off.
    model.toggleFeature(u"tables"_s);
    model.toggleFeature(u"service"_s);
    EXPECT_FALSE(model.isFeatureOn(u"tables"_s));
    model.back();
    model.chooseShopType(u"☕ ກາເຟ / ຊານົມ"_s);
    EXPECT_TRUE(model.isFeatureOn(u"tables"_s));
    EXPECT_FALSE(model.isFeatureOn(u"debt"_s));
    EXPECT_EQ(model.featuresLine(), u"ເລືອກໃຫ້ແລ້ວຕາມ ☕ ກາເຟ / ຊານົມ — ປ່ຽນໄດ້"_s);
    // Toggling after the choice builds on the type's defaults: its five features plus debt give
    // the six expected below.
    model.toggleFeature(u"debt"_s);
    EXPECT_EQ(model.effectiveFeatures(),
            (QSet<QString>{u"tables"_s, u"delivery"_s, u"online"_s, u"ingredients"_s, u"members"_s,
                    u"debt"_s}));
}

// Jumping from page 0 to page 3 leaves the features page unseen, so the menu merge is left out
// although a type was chosen. The three writes are categories, name and onboarded.
TEST_F(OnboardingModelTest, FeaturesAreWrittenOnlyWhenTheirPageWasShown)
{
    model.chooseShopType(kCarWash);
    model.setPage(3); // jumped over the features page
    model.setName(u"  ຮ້ານລ້າງລົດ ດີດີ  "_s);
    model.setAddress(u" ວຽງຈັນ "_s);
    model.setPhone(u"   "_s);
    EXPECT_EQ(model.stepCaption(), u"ຂັ້ນຕອນ 4/6"_s);
    testsupport::run(model.finish());
    ASSERT_EQ(facade.backend->sets.size(), 3u);
    EXPECT_TRUE(facade.backend->sets[0].data.contains("categories"));
    // The name is trimmed, and the address is absent from the shop document: it goes to the
    // preferences only. The phone is blank after trimming and is stored nowhere.
    EXPECT_EQ(facade.backend->sets[1].data, json(R"({"shopName": "ຮ້ານລ້າງລົດ ດີດີ"})"));
    EXPECT_FALSE(facade.shopDoc().contains("menuHidden"));
    EXPECT_EQ(prefs.getString(u"shop_name"_s), u"ຮ້ານລ້າງລົດ ດີດີ"_s);
    EXPECT_EQ(prefs.getString(u"shop_address"_s), u"ວຽງຈັນ"_s);
    EXPECT_FALSE(prefs.contains(u"shop_phone"_s));
}

TEST_F(OnboardingModelTest, BlankNameIsNeitherStoredNorWritten)
{
    model.setName(u" \t "_s);
    testsupport::run(model.finish());
    EXPECT_EQ(facade.shopDoc(), json(R"({"onboarded": true})"));
    EXPECT_FALSE(prefs.contains(u"shop_name"_s));
}

TEST_F(OnboardingModelTest, LogoGoesToTheShopOnlyWhenInlineOrWeb)
{
    struct Case
    {
        const char *logo;
        bool written;
    };
    const Case cases[] = {{"data:image/jpeg;base64,AAAA", true},
            {"https://example.test/logo.png", true}, {"/home/shop/logo.png", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.logo);
        // These locals hide the fixture's members. Each case needs a fresh model because a model
        // finishes only once, and fresh stores so that no logo is left over from the previous
        // case.
        testsupport::FacadeInstall facade;
        base::MemoryPrefs prefs;
        testsupport::FakePictures pictures;
        ui::OnboardingModel model(facade.firestore, u"shop1"_s, &prefs, &pictures);
        pictures.nextLogo = QString::fromLatin1(c.logo);
        pictures.nextQr = u"/pictures/qr.png"_s;
        testsupport::run(model.pickLogo());
        testsupport::run(model.pickQr());
        testsupport::run(model.finish());
        // The preference takes the logo in all three cases; only the shop document is selective.
        EXPECT_EQ(prefs.getString(u"shop_logo_path"_s), QString::fromLatin1(c.logo));
        EXPECT_EQ(prefs.getString(u"shop_qr_path"_s), u"/pictures/qr.png"_s);
        EXPECT_EQ(facade.shopDoc().contains("logo"), c.written);
        EXPECT_FALSE(facade.shopDoc().contains("qrPath"));
    }
}

TEST_F(OnboardingModelTest, CancelledPickKeepsThePreviousPicture)
{
    pictures.nextLogo = u"data:image/jpeg;base64,AAAA"_s;
    testsupport::run(model.pickLogo());
    pictures.nextLogo.reset();
    testsupport::run(model.pickLogo());
    EXPECT_EQ(model.logo(), u"data:image/jpeg;base64,AAAA"_s);
    // The second count shows that the gallery was asked again and its empty answer ignored.
    EXPECT_EQ(pictures.logoPicks, 2);
    testsupport::run(model.pickQr());
    EXPECT_FALSE(model.qrPath());
}

TEST_F(OnboardingModelTest, AFailedWriteSkipsTheRestButStillCloses)
{
    model.chooseShopType(kCarWash);
    walkTo(5);
    model.setName(u"ຮ້ານ"_s);
    // The index counts attempts from zero. Categories go through as 0, then one stored write plus
    // no refusals equals 1, so the menu merge throws. Only that attempt is refused, so a later
    // write would have been recorded had the model carried on.
    facade.backend->failAt = 1; // the menu merge
    testsupport::run(model.finish());
    ASSERT_EQ(facade.backend->sets.size(), 1u);
    EXPECT_TRUE(facade.backend->sets[0].data.contains("categories"));
    EXPECT_FALSE(prefs.contains(u"shop_name"_s));
    EXPECT_FALSE(facade.shopDoc().contains("onboarded"));
    EXPECT_TRUE(closedWith(true));
    // The model stays busy after closing, even when a write failed.
    EXPECT_TRUE(model.isBusy());
}

TEST_F(OnboardingModelTest, FinishingTwiceWritesOnce)
{
    testsupport::run(model.finish());
    testsupport::run(model.finish());
    EXPECT_EQ(facade.backend->sets.size(), 1u);
    EXPECT_EQ(closed.count(), 1);
}

// The chosen type and the typed name are dropped, and the close flag is false.
TEST_F(OnboardingModelTest, SkipAllWritesOnlyOnboarded)
{
    model.chooseShopType(kCarWash);
    model.setName(u"ຮ້ານ"_s);
    testsupport::run(model.skipAll());
    ASSERT_EQ(facade.backend->sets.size(), 1u);
    EXPECT_EQ(facade.backend->sets[0].data, json(R"({"onboarded": true})"));
    EXPECT_TRUE(prefs.keys().isEmpty());
    EXPECT_TRUE(closedWith(false));
}

TEST_F(OnboardingModelTest, SkipAllClosesEvenWhenMarkingFails)
{
    facade.backend->failAt = 0;
    testsupport::run(model.skipAll());
    EXPECT_TRUE(facade.backend->sets.empty());
    EXPECT_TRUE(closedWith(false));
}

TEST_F(OnboardingModelTest, PagesStayInRangeAndNextFinishesOnTheLast)
{
    model.back();
    EXPECT_EQ(model.page(), 0);
    EXPECT_FALSE(model.hasBottomBar());
    model.next();
    EXPECT_TRUE(model.hasBottomBar());
    model.setPage(9);
    EXPECT_EQ(model.page(), 5);
    EXPECT_FALSE(model.hasBottomBar());
    EXPECT_FALSE(model.featuresVisited());
    // Nothing here can be awaited, so the test spins until the closing signal arrives.
    model.next(); // on the last page: finishes
    ASSERT_TRUE(testsupport::spinUntil([&] { return closed.count() == 1; }));
    EXPECT_EQ(facade.shopDoc(), json(R"({"onboarded": true})"));
}

} // namespace
