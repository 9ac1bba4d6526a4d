/*
 * Runs the complete wizard as a user would, through its named buttons and fields, and compares the
 * stored shop document, the preferences and the result. The fixture opens it with showOnboarding()
 * inside a coroutine that puts the answer into `outcome` once the wizard closes. Tests press
 * buttons with click(), which lets the event loop run after each press, and then wait for that
 * answer before looking at what was written. The pictures fake must have its answer prepared
 * before the button that asks for it is pressed. A derived fixture repeats the walk in a small
 * themed window to check the layout.
 */
#include "ui/onboarding/onboarding_screen.h"

#include "base/prefs.h"
#include "support/async_test.h"
#include "ui/onboarding/feature_tile.h"
#include "ui/kit/theme/app_theme.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTest>

#include "../signin/page_checks.h"
#include "onboarding_fakes.h"

using namespace Qt::StringLiterals;

namespace {

base::Json jsonOf(const char *text)
{
    return base::parseJson(QByteArray(text));
}

// Encodes a real 4 x 4 image in memory instead of using a made-up payload, because the
// walk-through waits for the logo button to show an icon.
QString tinyJpegDataUrl()
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    image.save(&buffer, "JPEG");
    return u"data:image/jpeg;base64,"_s + QString::fromLatin1(bytes.toBase64());
}

// Types like a keyboard would, one key event per character (QTest's own helpers take ASCII
// only).
void typeText(QWidget *w, const QString &text)
{
    // Goes by UTF-16 unit. The Lao letters used here take one unit each; a character outside the
    // basic plane, such as an emoji, would be split into two events.
    for (const QChar ch : text) {
        // The character travels in the event's text, so the key code can stay unknown. sendEvent()
        // delivers synchronously, which is why events on the stack are enough.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(w, &release);
    }
}

class OnboardingScreenTest : public testing::Test
{
protected:
    QWidget pos;
    testsupport::FacadeInstall facade;
    base::MemoryPrefs prefs;
    testsupport::FakePictures pictures;
    // Two levels of optional: the outer one is empty while the wizard is still open. The inner one
    // is true after finishing, false after skipping everything, and empty when the wizard was
    // left.
    std::optional<std::optional<bool>> outcome;
    ui::OnboardingScreen *screen = nullptr;

    void SetUp() override
    {
        pos.show();
        // Everything is passed as a parameter because parameters are copied into the coroutine
        // frame, while captures would live in the lambda object outside it.
        static auto open = [](QWidget *parent, core::FirebaseFirestore *docs, base::Prefs *prefs,
                                   ui::OnboardingPictures *pictures,
                                   std::optional<std::optional<bool>> *out) -> QCoro::Task<> {
            *out = co_await ui::showOnboarding(parent, *docs, u"shop1"_s, prefs, pictures);
        };
        _running.emplace(open(&pos, &facade.firestore, &prefs, &pictures, &outcome));
        // Each poll looks the screen up again, so `screen` is set as soon as the wizard exists.
        // The assertion keeps the test body from running with a null pointer.
        ASSERT_TRUE(testsupport::spinUntil([this] {
            screen = pos.findChild<ui::OnboardingScreen *>();
            return screen && screen->isVisible();
        }));
    }

    // A wizard a test leaves open is closed here, and its coroutine is let run to its end
    // while `outcome` and the rest of the fixture are still alive: it would otherwise resume
    // during a later test and write into this one's freed fixture.
    void TearDown() override
    {
        // Searches again because `screen` keeps its old value after the wizard has gone. With an
        // outcome already present there is nothing left to reject.
        if (auto *open = pos.findChild<ui::OnboardingScreen *>(); open && !outcome)
            open->reject();
        EXPECT_TRUE(waitOutcome()) << "the wizard's coroutine did not finish";
    }

    // A miss is reported by name but still returns null, so a caller that must not go on has to
    // check the pointer itself, as click() does.
    template <typename W = QPushButton> W *find(const QString &name)
    {
        W *w = screen->findChild<W *>(name);
        EXPECT_TRUE(w) << name.toStdString();
        return w;
    }
    void click(const QString &name)
    {
        QPushButton *b = find(name);
        ASSERT_TRUE(b);
        // QPushButton::click() would also fire on a hidden button, so visibility is required
        // first. A failed assertion leaves only this helper; the calling test goes on.
        ASSERT_TRUE(b->isVisible() && b->isEnabled()) << name.toStdString();
        b->click();
        testsupport::spin();
    }
    QString caption() { return find<QLabel>(u"onboarding-step"_s)->text(); }
    bool waitOutcome()
    {
        return testsupport::spinUntil([this] { return outcome.has_value(); });
    }

private:
    std::optional<QCoro::Task<>> _running;
};

TEST_F(OnboardingScreenTest, WalksEveryPageAndWritesTheShop)
{
    // A configuration the shop already has: keys the wizard does not name must survive, and
    // its category list is replaced.
    testsupport::run(
            facade.firestore
                    .collection(u"shops"_s)
                    .doc(u"shop1"_s)
                    .set(jsonOf(R"({"taxMode": "vat", "categories": [{"value": "old"}]})")));
    // Clears only the record, not the stored document, so the count of five at the end covers the
    // wizard's own writes.
    facade.backend->sets.clear();

    EXPECT_EQ(caption(), u"ຂັ້ນຕອນ 1/6"_s);
    EXPECT_FALSE(find<QWidget>(u"onboarding-next"_s)->isVisible());
    click(u"onboarding-start"_s);

    // Shop type: the car-wash tile, the last of the grid.
    EXPECT_EQ(caption(), u"ຂັ້ນຕອນ 2/6"_s);
    QPushButton *carWash = find(u"shop-type-16"_s);
    EXPECT_EQ(carWash->text(), u"🚗 ລ້າງລົດ / ບໍລິການ"_s);
    click(u"shop-type-16"_s);
    EXPECT_EQ(caption(), u"ຂັ້ນຕອນ 2/6"_s);
    click(u"onboarding-next"_s);

    // Features: the car-wash defaults, then display switched on by hand.
    EXPECT_EQ(caption(), u"ຂັ້ນຕອນ 3/6"_s);
    EXPECT_EQ(find<QLabel>(u"features-line"_s)->text(), u"ເລືອກໃຫ້ແລ້ວຕາມ 🚗 ລ້າງລົດ / ບໍລິການ — ປ່ຽນໄດ້"_s);
    QStringList on;
    for (ui::FeatureTile *tile : screen->findChildren<ui::FeatureTile *>()) {
        if (tile->isOn())
            on << tile->objectName();
    }
    // The comparison is order-sensitive and follows the order of the tiles in the widget tree. Car
    // wash leaves just these two on.
    EXPECT_EQ(on, (QStringList{u"feature-members"_s, u"feature-debt"_s}));
    // Switching display on takes it out of the hidden list: the type's 14 hidden entries become
    // the 13 expected at the end.
    click(u"feature-display"_s);
    EXPECT_TRUE(find<ui::FeatureTile>(u"feature-display"_s)->isOn());
    click(u"onboarding-skip"_s); // does what next does

    // Shop information.
    EXPECT_EQ(caption(), u"ຂັ້ນຕອນ 4/6"_s);
    // The surrounding spaces are there to show that the name is stored trimmed in both the
    // document and the preferences.
    typeText(find<QLineEdit>(u"shop-name"_s), u"  ລ້າງລົດ ສະອາດ "_s);
    typeText(find<QLineEdit>(u"shop-address"_s), u"ບ້ານໂພນທັນ"_s);
    typeText(find<QLineEdit>(u"shop-phone"_s), u"020 5555 1234"_s);
    const QString logo = tinyJpegDataUrl();
    // Must be set before the click, because the fake hands out whatever it holds when it is asked.
    pictures.nextLogo = logo;
    click(u"logo-button"_s);
    // The picture arrives asynchronously, so the icon is polled for.
    ASSERT_TRUE(testsupport::spinUntil([&] { return !find(u"logo-button"_s)->icon().isNull(); }));
    click(u"onboarding-next"_s);

    // Payment QR; back once and forth again.
    EXPECT_EQ(caption(), u"ຂັ້ນຕອນ 5/6"_s);
    pictures.nextQr = u"/pictures/bank-qr.png"_s;
    click(u"qr-button"_s);
    click(u"onboarding-back"_s);
    EXPECT_EQ(caption(), u"ຂັ້ນຕອນ 4/6"_s);
    // The first press returns from the shop page to the QR page, the second goes on to the last
    // one. The QR picked before going back must survive this.
    click(u"onboarding-next"_s);
    click(u"onboarding-next"_s);

    // Done.
    EXPECT_EQ(caption(), u"ຂັ້ນຕອນ 6/6"_s);
    EXPECT_FALSE(find<QWidget>(u"onboarding-next"_s)->isVisible());
    click(u"onboarding-finish"_s);
    ASSERT_TRUE(waitOutcome());
    EXPECT_EQ(*outcome, std::optional<bool>(true));

    // Compares the whole document: taxMode survives the merges and the old category is gone, as
    // the list is replaced rather than joined. Address, phone and QR path are not in it; they are
    // checked in the preferences below.
    EXPECT_EQ(facade.shopDoc(),
            jsonOf((R"({"taxMode": "vat", "categories": [
        {"value": "wash", "label": "ລ້າງລົດ", "icon": "clean"},
        {"value": "vacuum", "label": "ດູດຝຸ່ນ/ພາຍໃນ", "icon": "clean"},
        {"value": "coat", "label": "ເຄືອບ/ຂັດສີ", "icon": "star"},
        {"value": "cw_addon", "label": "ບໍລິການເສີມ", "icon": "tool"}],
      "menuHidden": ["catalog", "delivery", "docs", "ingredients", "kitchen", "luckyGame",
                     "online", "purchasing", "qrMenu", "slot", "stock", "tableQr", "tables"],
      "menuShown": [],
      "shopName": "ລ້າງລົດ ສະອາດ",
      "logo": ")" + logo.toStdString()
                    + R"(",
      "onboarded": true})")
                            .c_str()));
    EXPECT_EQ(facade.backend->sets.size(), 5u); // categories, menu, name, logo, onboarded
    EXPECT_TRUE(facade.allMergesInto(u"shop1"_s));
    EXPECT_EQ(prefs.getString(u"shop_name"_s), u"ລ້າງລົດ ສະອາດ"_s);
    EXPECT_EQ(prefs.getString(u"shop_address"_s), u"ບ້ານໂພນທັນ"_s);
    EXPECT_EQ(prefs.getString(u"shop_phone"_s), u"020 5555 1234"_s);
    EXPECT_EQ(prefs.getString(u"shop_logo_path"_s), logo);
    EXPECT_EQ(prefs.getString(u"shop_qr_path"_s), u"/pictures/bank-qr.png"_s);
}

TEST_F(OnboardingScreenTest, NoTypeShowsAllFeaturesAndWritesTheVenueIdsShown)
{
    click(u"onboarding-start"_s);
    // A type is not required to move on.
    click(u"onboarding-next"_s);
    EXPECT_EQ(find<QLabel>(u"features-line"_s)->text(), u"ຕິກສິ່ງທີ່ຈະໃຊ້ — ເມນູຈະສະແດງສະເພາະອັນທີ່ຕິກ"_s);
    EXPECT_EQ(screen->findChildren<ui::FeatureTile *>().size(), 11);
    for (ui::FeatureTile *tile : screen->findChildren<ui::FeatureTile *>())
        EXPECT_TRUE(tile->isOn()) << tile->objectName().toStdString();
    // Three presses lead from the features page, index 2, to the last page, index 5.
    for (int i = 0; i < 3; ++i)
        click(u"onboarding-next"_s);
    click(u"onboarding-finish"_s);
    ASSERT_TRUE(waitOutcome());
    EXPECT_EQ(*outcome, std::optional<bool>(true));
    EXPECT_EQ(facade.shopDoc(),
            jsonOf(R"({"menuHidden": [], "menuShown": ["rent", "tickets"], "onboarded": true})"));
    EXPECT_TRUE(prefs.keys().isEmpty());
}

TEST_F(OnboardingScreenTest, SkipAllOnTheWelcomePage)
{
    click(u"onboarding-skip-all"_s);
    ASSERT_TRUE(waitOutcome());
    // Skipping answers false and still marks the shop as onboarded, unlike leaving with Escape.
    EXPECT_EQ(*outcome, std::optional<bool>(false));
    EXPECT_EQ(facade.shopDoc(), jsonOf(R"({"onboarded": true})"));
}

// A type is already chosen when Escape is pressed, yet nothing is saved, not even the onboarded
// mark. The inner optional is empty, which sets leaving apart from skipping.
TEST_F(OnboardingScreenTest, LeavingWritesNothing)
{
    click(u"onboarding-start"_s);
    click(u"shop-type-0"_s);
    QTest::keyClick(screen, Qt::Key_Escape);
    ASSERT_TRUE(waitOutcome());
    EXPECT_EQ(*outcome, std::nullopt);
    EXPECT_TRUE(facade.backend->sets.empty());
}

TEST_F(OnboardingScreenTest, EveryTextOfEveryPageDraws)
{
    EXPECT_EQ(pagecheck::missingGlyphs(screen), QStringList());
}

// The wizard over a window of a 1024 x 600 screen, in the program's theme.
class OnboardingSmallScreenTest : public OnboardingScreenTest
{
protected:
    // Theme and size are set before the base opens the wizard, so it opens with both already in
    // effect.
    void SetUp() override
    {
        ui::AppTheme::apply();
        pos.setGeometry(0, 0, 1024, 600);
        OnboardingScreenTest::SetUp();
    }
};

TEST_F(OnboardingSmallScreenTest, CoversTheWindowAndEveryPageScrollsToItsLastControl)
{
    EXPECT_EQ(screen->geometry(), pos.geometry()) << "no window taller than the screen";
    pos.setGeometry(0, 0, 1366, 768);
    testsupport::spin();
    EXPECT_EQ(screen->geometry(), pos.geometry()) << "it follows the window";
    // Back to the small size, which the checks below depend on.
    pos.setGeometry(0, 0, 1024, 600);
    testsupport::spin();

    // The lowest control of each page, and the page's own scrolling area.
    const char *lowest[] = {"onboarding-skip-all", "shop-type-16", "feature-service",
            "shop-phone", "qr-button", "onboarding-finish"};
    auto *pages = find<QStackedWidget>(u"onboarding-pages"_s);
    for (int page = 0; page < 6; ++page) {
        SCOPED_TRACE(lowest[page]);
        auto *last = find<QWidget>(QString::fromLatin1(lowest[page]));
        ASSERT_TRUE(last);
        QWidget *current = pages->currentWidget();
        // A page may be a scroll area itself or merely contain one beside fixed parts.
        auto *scroll = qobject_cast<QScrollArea *>(current);
        if (!scroll)
            scroll = current->findChild<QScrollArea *>();
        ASSERT_TRUE(scroll);
        scroll->ensureWidgetVisible(last);
        testsupport::spin();
        // The control's rectangle in viewport coordinates. It has to lie wholly inside, so a
        // control that is still partly cut off after scrolling fails.
        const QRect shown(last->mapTo(scroll->viewport(), QPoint(0, 0)), last->size());
        EXPECT_TRUE(scroll->viewport()->rect().contains(shown));
        // The page's own bottom edge must not fall below the wizard, or its scroll area would
        // reach out of sight.
        EXPECT_LE(current->mapTo(screen, QPoint(0, current->height())).y(), screen->height());
        if (page == 3) {
            for (QLineEdit *edit : current->findChildren<QLineEdit *>()) {
                const QFontMetrics metrics = edit->fontMetrics();
                // A field squeezed by the low window would clip its text, so the visible band must
                // hold a full line, ascent plus descent.
                EXPECT_GE(pagecheck::textBand(edit).height(), metrics.ascent() + metrics.descent())
                        << edit->objectName().toStdString();
            }
        }
        // The welcome page has its own start button, since next is hidden there. Five presses
        // cover six pages, and the last page is left open for TearDown to close.
        if (page < 5)
            click(page == 0 ? u"onboarding-start"_s : u"onboarding-next"_s);
    }
}

} // namespace
