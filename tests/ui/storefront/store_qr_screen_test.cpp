// The store QR materials page offscreen over a real local store, with printing and sharing
// through fakes.
#include "ui/storefront/store_qr_screen.h"

#include "base/async.h"
#include "base/clock.h"
#include "storefront_root_fixture.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/pages/navigator.h"
#include "ui/kit/pages/root_window.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

using base::Json;

// Fixture whose print and share outputs are coroutines that record what the page hands them. A
// print stays in flight until finishPrint() moves the manual clock, while the share fake has no
// wait in it.
class StoreQrScreenTest : public storefronttest::StorefrontRootTest
{
protected:
    void SetUp() override
    {
        StorefrontRootTest::SetUp();
        outputs.print = [this](core::PageDocument doc) -> QCoro::Task<core::PdfOutcome> {
            // The document goes on as a parameter of an inner lambda without captures: a coroutine
            // keeps its parameters in its own frame, whereas captures live in the lambda object,
            // which may be gone by the time the coroutine resumes.
            return [](StoreQrScreenTest *t, core::PageDocument d) -> QCoro::Task<core::PdfOutcome> {
                co_await base::delay(t->clock, 10);
                t->printed.push_back(std::move(d));
                // Read after the wait, so a test may set the outcome at any moment before it calls
                // finishPrint().
                co_return t->outcome;
            }(this, std::move(doc));
        };
        outputs.share = [this](QByteArray bytes, QString name, QString text) -> QCoro::Task<> {
            return [](StoreQrScreenTest *t, QByteArray b, QString n, QString x) -> QCoro::Task<> {
                // Name and text are joined with a bar so that one string comparison checks both.
                t->shared << n + QLatin1Char('|') + x;
                t->sharedBytes = b;
                co_return;
            }(this, std::move(bytes), std::move(name), std::move(text));
        };
    }
    ui::StoreQrScreen *open()
    {
        auto *s = new ui::StoreQrScreen(*shop, QStringLiteral("https://s.example/q/abc"), QColor(0xF5, 0x7C, 0x00), outputs);
        root->navigator()->push(s);
        testsupport::spin();
        return s;
    }
    void finishPrint()
    {
        // 20 ms is more than the fake's wait of 10 ms, so a print that has begun is through after
        // this.
        clock.advance(20);
        testsupport::spin();
    }
    Json storedSf()
    {
        Json d = shop->documents()
                         .doc(QStringLiteral("config"), QStringLiteral("storefront"))
                         .value_or(Json::object());
        // Dropping the id leaves the settings alone; a document that was never stored reads as an
        // empty object.
        d.erase("id");
        return d;
    }

    ui::StoreQrOutputs outputs;
    std::vector<core::PageDocument> printed;
    core::PdfOutcome outcome = core::PdfOutcome::Printed;
    QStringList shared;
    QByteArray sharedBytes;
};

} // namespace

TEST_F(StoreQrScreenTest, StoredTextsWinOverDefaultsAndAreSavedTrimmed)
{
    // Just the subline is stored, as an empty text, so the headline has to come from the default
    // while the subline must stay empty.
    shop->documents().setDoc(
            QStringLiteral("config"), QStringLiteral("storefront"), {{"qrSubline", ""}});
    ui::StoreQrScreen *s = open();
    EXPECT_EQ(s->findChild<QLineEdit *>(QStringLiteral("qr-head"))->text(), QStringLiteral("ສະແກນສັ່ງອອນລາຍ"));
    EXPECT_EQ(s->findChild<QLineEdit *>(QStringLiteral("qr-sub"))->text(), QString()) << "a stored empty text wins";
    EXPECT_EQ(s->findChild<QLineEdit *>(QStringLiteral("qr-head"))->maxLength(), 30);
    s->findChild<QLineEdit *>(QStringLiteral("qr-head"))->setText(QStringLiteral("  ສັ່ງເລີຍ  "));
    // Set before the click; the page has to save the headline in spite of this outcome.
    outcome = core::PdfOutcome::Nothing;
    s->findChild<QPushButton *>(QStringLiteral("qr-print-tent"))->click();
    finishPrint();
    EXPECT_EQ(storedSf()["qrHeadline"], "ສັ່ງເລີຍ") << "stored trimmed even when printing fails";
    EXPECT_TRUE(s->lastMessage().startsWith(QStringLiteral("ພິມບໍ່ໄດ້: "))) << "no way of printing is a failure";
    ASSERT_EQ(printed.size(), 1);
    ASSERT_EQ(printed[0].pages().size(), 1);
    EXPECT_NEAR(printed[0].pages()[0].sizePt.width(), 419.53, 0.01);
    EXPECT_NEAR(printed[0].pages()[0].sizePt.height(), 595.28, 0.01);
    EXPECT_TRUE(printed[0].pages()[0].marginsPt.isNull());
}

TEST_F(StoreQrScreenTest, StickersCountTheirPagesAndOnePrintRunsAtATime)
{
    ui::StoreQrScreen *s = open();
    auto *minus = s->findChild<QPushButton *>(QStringLiteral("qr-minus"));
    auto *plus = s->findChild<QPushButton *>(QStringLiteral("qr-plus"));
    EXPECT_FALSE(minus->isEnabled());
    // Sixty rounds are more than the limit of 50, so the count is sure to run into it; the check
    // inside the loop stops the clicks once the button is disabled.
    for (int i = 0; i < 60; ++i)
        if (plus->isEnabled())
            plus->click();
    EXPECT_EQ(s->model().stickers(), 50);
    EXPECT_FALSE(plus->isEnabled());
    while (s->model().stickers() > 3)
        minus->click();
    EXPECT_EQ(s->findChild<QLabel *>(QStringLiteral("qr-count"))->text(), QStringLiteral("3 ດວງ"));

    auto *print = s->findChild<QPushButton *>(QStringLiteral("qr-print-pack"));
    print->click();
    // Called directly, because click() on a disabled button does nothing and would never reach the
    // page's own guard against a second print.
    base::spawn(s->printStickers(), QStringLiteral("second tap")); // while the first runs
    // The clock has not moved since the click, so the first print is still waiting in the fake.
    EXPECT_TRUE(s->isBusy());
    EXPECT_FALSE(print->isEnabled());
    finishPrint();
    ASSERT_EQ(printed.size(), 1) << "two quick taps, one print";
    // A pack has one page per sticker, so a count of 3 gives 3 pages in a single document.
    ASSERT_EQ(printed[0].pages().size(), 3);
    EXPECT_NEAR(printed[0].pages()[0].sizePt.width(), 136.06, 0.01);
    EXPECT_NEAR(printed[0].pages()[0].sizePt.height(), 82.20, 0.01);
    EXPECT_EQ(s->lastMessage(), QStringLiteral("ສົ່ງພິມ 3 ດວງແລ້ວ"));
    EXPECT_FALSE(s->isBusy());
}

TEST_F(StoreQrScreenTest, SharingOffersTheStoryPicture)
{
    shop->documents().saveShopConfig({{"shopName", "ຮ້ານ ກາເຟ"}});
    ui::StoreQrScreen *s = open();
    s->findChild<QPushButton *>(QStringLiteral("qr-share-story"))->click();
    testsupport::spin();
    ASSERT_EQ(shared.size(), 1);
    // The shared link carries "?s=story" after the shop's address, unlike the plain link that the
    // page's own code holds.
    EXPECT_EQ(shared[0], QStringLiteral("qr-story.png|ຮ້ານ ກາເຟ — https://s.example/q/abc?s=story"));
    QImage png;
    ASSERT_TRUE(png.loadFromData(sharedBytes, "PNG"));
    EXPECT_EQ(png.size(), QSize(1080, 1920));
}

#include "data/images/image_loader.h"
#include "core/tables/table_qr_read.h"

#include <QBuffer>

TEST_F(StoreQrScreenTest, TheLinkCardShowsTheLinksOwnCodeWithTheLogo)
{
    // One flat colour makes the pixel check below exact wherever the logo is sampled.
    QImage logo(40, 40, QImage::Format_RGB32);
    logo.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "PNG");
    shop->documents().saveShopConfig({{"shopName", "ກາເຟ"},
            {"logo", "data:image/png;base64," + png.toBase64().toStdString()}});
    data::ImageLoader images(nullptr);
    auto *s = new ui::StoreQrScreen(*shop, QStringLiteral("https://s.example/q/abc"), QColor(0xF5, 0x7C, 0x00),
            outputs, &images);
    root->navigator()->push(s);
    auto *code = s->findChild<QWidget *>(QStringLiteral("qrLinkCode"));
    ASSERT_TRUE(code);
    EXPECT_EQ(code->size(), QSize(200, 200)) << "a 180 code in a margin of 10";
    // The logo arrives some time after the page is shown, so the widget is drawn anew on each
    // round. (100, 100) is the middle of its 200 by 200 area.
    ASSERT_TRUE(testsupport::spinUntil([&] {
        return code->grab().toImage().pixelColor(100, 100).rgb() == QColor(Qt::red).rgb();
    })) << "the logo sits in the middle once loaded";
    // Enlarged three times, from 200 to 600, to give the reader bigger modules; the logo is in the
    // picture by now, so this also shows that it leaves the code readable.
    const QImage shot = code->grab().toImage().scaled(600, 600);
    EXPECT_EQ(tabletest::readQrCodes(shot), QStringList{QStringLiteral("https://s.example/q/abc")})
            << "the screen's own code is the link unchanged";
}
