// The assisted order page offscreen against the stand-in: the product step, the recipient
// step with the chat message split and its check, the payment step's refused discount, and a
// saved order in the finished view.

#include "ui/online/online_desk_fixture.h"

#include "data/images/net_image_cache.h"
#include "support/stub_server.h"
#include "ui/images/cached_net_image.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/theme/app_theme.h"
#include "ui/kit/inputs/text_field.h"
#include "ui/online/online_assist_model.h"
#include "ui/online/online_assist_screen.h"

#include <QAction>
#include <QBuffer>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QPlainTextEdit>
#include <QPushButton>

#include <httplib.h>

namespace {

using base::Json;
using onlinetest::OnlineDeskTest;

// A test calls useServer, puts its products, then calls openAssist, in that order: putProduct
// needs the running server and openAssist hands over the api that useServer builds. The lookup
// helpers below search inside the page that openAssist stored, so they come after it.
class OnlineAssistTest : public OnlineDeskTest
{
protected:
    void putProduct(const char *id, const Json &payload)
    {
        // The record's uid joins shop, collection and id, so "cup" is stored as the shop id
        // followed by /products/cup. The payload goes in as dumped JSON text, not as a nested
        // object.
        _server->createRecord(QStringLiteral("docs"),
                Json{{"doc_uid", (_owner.shopId + QStringLiteral("/products/") + QLatin1String(id)).toStdString()},
                     {"shop", _owner.shopId.toStdString()}, {"col", "products"}, {"doc_id", id}, {"payload", payload.dump()}},
                _owner.token);
    }
    ui::OnlineAssistScreen &openAssist(data::NetImageCache *images = nullptr)
    {
        ui::OnlineAssistArgs args;
        args.api = _api.get();
        args.images = images;
        args.shopName = QStringLiteral("Noy Shop");
        _assist = new ui::OnlineAssistScreen(args, finance.code());
        _root->navigator()->push(_assist);
        // A load error ends the wait as well as a catalogue does, so a failed load does not hold
        // the test here. The spin after it lets the page show what arrived.
        testsupport::spinUntil([&] { return _assist->model().catalogue() || _assist->model().loadError(); });
        testsupport::spin();
        return *_assist;
    }
    template <typename T = QWidget>
    T *at(const QString &name)
    {
        // Gives null when the page has no such widget, which the tests use to show that a button
        // or mark is gone. Look widgets up afresh after a change instead of keeping the pointer.
        return _assist->findChild<T *>(name);
    }
    void click(const QString &name)
    {
        auto *b = at<QPushButton>(name);
        // ASSERT_TRUE returns from this helper alone; the calling test is marked as failed but
        // runs on. Qt ignores click() on a disabled button, so a click that changes nothing does
        // not fail here.
        ASSERT_TRUE(b) << name.toStdString();
        b->click();
        testsupport::spin();
    }
    QString labelOf(const QString &name)
    {
        auto *l = at<QLabel>(name);
        return l ? l->text().remove(QChar(0x200B)) : QStringLiteral("<none>");
    }
    ui::OnlineAssistScreen *_assist = nullptr;
};

TEST_F(OnlineAssistTest, AnEmptyStorefrontOffersNothing)
{
    useServer();
    openAssist();
    EXPECT_EQ(labelOf(QStringLiteral("assist-empty")), QStringLiteral("ໜ້າຮ້ານຍັງບໍ່ມີສິນຄ້າວາງຂາຍ"));
    EXPECT_FALSE(at<QPushButton>(QStringLiteral("assist-next"))->isEnabled());
}

// One order is carried from step 0 to step 3, and each part relies on the state the part before it
// left behind.
TEST_F(OnlineAssistTest, StepsThroughToASavedOrder)
{
    useServer();
    // Stock 2 makes the limit reachable with two clicks. The shirt keeps its stock by variant, so
    // its quantities are set further down by variant index.
    putProduct("cup", Json{{"name", "Cup"}, {"priceM", 40000}, {"trackStock", true}, {"stock", 2}});
    putProduct("shirt", Json{{"name", "Shirt"}, {"priceM", 100000},
                             {"variants", Json::array({Json{{"size", "M"}, {"stock", 5}}, Json{{"size", "L"}, {"stock", 5}}})}});
    ui::OnlineAssistScreen &screen = openAssist();
    click(QStringLiteral("assist-p-cup-plus"));
    click(QStringLiteral("assist-p-cup-plus"));
    EXPECT_FALSE(at<QPushButton>(QStringLiteral("assist-p-cup-plus"))->isEnabled()) << "left 2";
    EXPECT_EQ(labelOf(QStringLiteral("assist-status-cup")), QStringLiteral("ເຫຼືອ 2"));
    // Two clicks take the cup from 2 to 1 to nothing, so it adds nothing to the totals checked
    // below.
    click(QStringLiteral("assist-p-cup-minus"));
    click(QStringLiteral("assist-p-cup-minus"));
    EXPECT_FALSE(at(QStringLiteral("assist-p-cup-minus"))) << "minus at 1 removes the line";
    // The arguments are the item, the variant index and the change: one M and then two L, which
    // makes 3 pieces on 2 lines.
    screen.model().changeQty(screen.model().items()[1], 0, 1);
    screen.model().changeQty(screen.model().items()[1], 1, 2);
    // The model was changed directly, without the click helper and its spin, so the page needs
    // this turn of the event loop before its label is read.
    testsupport::spin();
    EXPECT_TRUE(labelOf(QStringLiteral("assist-count")).startsWith(QStringLiteral("3 ຊິ້ນ · 2 ລາຍການ")));
    click(QStringLiteral("assist-next"));
    ASSERT_EQ(screen.model().step(), 1);

    auto *paste = at<QPlainTextEdit>(QStringLiteral("assist-paste"));
    paste->setPlainText(QStringLiteral("ນາງ ແກ້ວ 020 5555 1234 ບ້ານໂພນສະອາດ ເມືອງໄຊເສດຖາ ນະຄອນຫຼວງ ອານຸສິດ ສາຂາໂພນສະອາດ"));
    click(QStringLiteral("assist-parse"));
    EXPECT_EQ(screen.lastNotice(), QStringLiteral("ແຍກຂໍ້ມູນແລ້ວ — ກວດຊ່ອງສີສົ້ມອີກເທື່ອ"));
    // Both marks are dynamic properties on the inner line edit, so they can be read without a
    // style sheet: the branch counts as guessed, the phone as filled.
    EXPECT_TRUE(at<ui::kit::TextField>(QStringLiteral("assist-branch"))->edit()->property("guessed").toBool());
    EXPECT_TRUE(at<ui::kit::TextField>(QStringLiteral("assist-phone"))->edit()->property("filled").toBool());
    EXPECT_EQ(screen.model().customer.courier, QStringLiteral("anousith"));

    // The branch is written straight into the model. A single letter is refused and the step stays
    // at 1; the longer name set next lets the same button through.
    screen.model().customer.branch = QStringLiteral("ກ");
    click(QStringLiteral("assist-next"));
    EXPECT_EQ(screen.lastNotice(), QStringLiteral("ກະລຸນາໃສ່ສາຂາ/ບ່ອນຮັບເຄື່ອງ"));
    EXPECT_EQ(screen.model().step(), 1);
    screen.model().customer.branch = QStringLiteral("ໂພນສະອາດ");
    click(QStringLiteral("assist-next"));
    ASSERT_EQ(screen.model().step(), 2);
    screen.goBack();
    testsupport::spin();
    EXPECT_EQ(at<ui::kit::TextField>(QStringLiteral("assist-name"))->text(), screen.model().customer.name) << "back keeps inputs";
    click(QStringLiteral("assist-next"));

    // Three shirts at 100,000 come to 300,000, so a discount of 1,000,000 is more than the goods
    // cost and must be stopped before anything is sent.
    at<ui::kit::TextField>(QStringLiteral("assist-discount"))->edit()->setText(QStringLiteral("1000000"));
    testsupport::spin();
    click(QStringLiteral("assist-next"));
    EXPECT_EQ(labelOf(QStringLiteral("assist-error")), QStringLiteral("ສ່ວນຫຼຸດເກີນລາຄາສິນຄ້າ"));
    EXPECT_EQ(screen.model().step(), 2) << "nothing sent";
    // An empty discount field is accepted, and the same button now saves the order.
    at<ui::kit::TextField>(QStringLiteral("assist-discount"))->edit()->setText(QString());
    testsupport::spin();
    click(QStringLiteral("assist-next"));
    // Step 3 comes with the server's answer, so the test waits for the step before it reads the
    // message and the result.
    testsupport::spinUntil([&] { return screen.model().step() == 3; });
    testsupport::spin();
    const QString message = labelOf(QStringLiteral("assist-message"));
    EXPECT_TRUE(message.startsWith(QStringLiteral("ສະບາຍດີ ") + screen.model().customer.name + QStringLiteral(" 🙏\nNoy Shop ສ້າງອໍເດີໃຫ້ແລ້ວ:")))
            << message.toStdString();
    const Json order = (*screen.model().result())["order"];
    EXPECT_EQ(order["assisted"], true);
    EXPECT_EQ(order["status"], "new");
    // Kept before the restart, because the click below replaces the id it is compared with.
    const QString firstRequest = screen.model().requestId();
    click(QStringLiteral("assist-again"));
    EXPECT_EQ(screen.model().step(), 0);
    EXPECT_TRUE(screen.model().lines().empty());
    EXPECT_NE(screen.model().requestId(), firstRequest) << "a further order gets its own request id";
    EXPECT_EQ(screen.model().customer.courier, QStringLiteral("anousith")) << "the courier stays";
}

// How near two colours are, channel by channel (the edges of a drawn border are blended).
bool assistNear(const QColor &a, const QColor &b)
{
    // Each channel must differ by less than 40, so 255 against 216 passes and 255 against 215 does
    // not. Alpha is not compared.
    return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40
            && std::abs(a.blue() - b.blue()) < 40;
}

// Three products cover three outcomes: a photo that loads, an address that answers 404, and no
// address at all.
TEST_F(OnlineAssistTest, ProductRowsShowTheirWebPhotoOrThePlaceholder)
{
    // One solid colour makes the middle pixel blue however the picture is scaled or cropped.
    QImage photo(60, 60, QImage::Format_RGB32);
    photo.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    photo.save(&buffer, "PNG");
    testsupport::StubServer pictures;
    // The handler reads png by reference. That holds because png is declared before the server and
    // so is destroyed after it.
    pictures.get("/cup.png", [&](const httplib::Request &, httplib::Response &res) {
        res.set_content(png.toStdString(), "image/png");
    });
    pictures.get("/gone.png", [](const httplib::Request &, httplib::Response &res) { res.status = 404; });
    // The routes are in place before the server starts, and its base address is read afterwards
    // for the product records.
    pictures.start();
    useServer();
    putProduct("cup", Json{{"name", "Cup"}, {"priceM", 40000}, {"image", pictures.baseUrl() + "/cup.png"}});
    putProduct("gone", Json{{"name", "Gone"}, {"priceM", 40000}, {"image", pictures.baseUrl() + "/gone.png"}});
    putProduct("plain", Json{{"name", "Plain"}, {"priceM", 40000}});
    QTemporaryDir dir;
    data::NetImageCache cache(dir.path());
    openAssist(&cache);

    // The thumbnails share one object name, so each lookup starts from the row of its own product.
    auto *cup = at(QStringLiteral("assist-row-cup"))->findChild<ui::CachedNetImage *>(QStringLiteral("assist-thumb"));
    ASSERT_TRUE(cup);
    EXPECT_EQ(cup->size(), QSize(46, 46));
    EXPECT_TRUE(testsupport::spinUntil([&] { return cup->state() == ui::ImagePane::State::Picture; }));
    // Pixel 23, 23 is the middle of the 46 by 46 thumbnail, away from its edges.
    EXPECT_EQ(cup->grab().toImage().pixelColor(23, 23).rgb(), QColor(Qt::blue).rgb()) << "cropped to fill";

    auto *gone = at(QStringLiteral("assist-row-gone"))->findChild<ui::CachedNetImage *>(QStringLiteral("assist-thumb"));
    ASSERT_TRUE(gone);
    EXPECT_TRUE(testsupport::spinUntil([&] { return gone->state() == ui::ImagePane::State::Error; }));
    EXPECT_TRUE(gone->findChild<QLabel *>(QStringLiteral("assist-noimg"))) << "a failed load shows the placeholder";

    // Here the placeholder is looked up in the row itself, and it has the same 46 by 46 size as a
    // photo.
    auto *plain = at(QStringLiteral("assist-row-plain"))->findChild<QLabel *>(QStringLiteral("assist-noimg"));
    ASSERT_TRUE(plain) << "no web photo: the placeholder";
    EXPECT_EQ(plain->size(), QSize(46, 46));
}

TEST_F(OnlineAssistTest, TheSplitsMarksShowGreenFilledAndOrangeGuessedFields)
{
    useServer();
    putProduct("cup", Json{{"name", "Cup"}, {"priceM", 40000}});
    ui::OnlineAssistScreen &screen = openAssist();
    // The program's rules on this page alone, so the other tests keep the plain look.
    screen.setStyleSheet(ui::AppTheme::styleSheet(false));
    click(QStringLiteral("assist-p-cup-plus"));
    click(QStringLiteral("assist-next"));
    ASSERT_EQ(screen.model().step(), 1);
    at<QPlainTextEdit>(QStringLiteral("assist-paste"))
            ->setPlainText(QStringLiteral("ນາງ ແກ້ວ 020 5555 1234 ບ້ານໂພນສະອາດ ເມືອງໄຊເສດຖາ ນະຄອນຫຼວງ ອານຸສິດ ສາຂາໂພນສະອາດ"));
    click(QStringLiteral("assist-parse"));
    testsupport::spin();

    auto *branch = at<ui::kit::TextField>(QStringLiteral("assist-branch"));
    auto *phone = at<ui::kit::TextField>(QStringLiteral("assist-phone"));
    ASSERT_TRUE(branch && phone);
    ASSERT_TRUE(branch->edit()->property("guessed").toBool());
    ASSERT_TRUE(phone->edit()->property("filled").toBool());
    // Takes the leftmost pixel at half height, which lies on the border and clear of the corners.
    const auto edge = [](QWidget *w) { return w->grab().toImage().pixelColor(0, w->height() / 2); };
    EXPECT_TRUE(assistNear(edge(branch->edit()), ui::AppColors::brandOrange())) << edge(branch->edit()).name().toStdString();
    EXPECT_TRUE(assistNear(edge(phone->edit()), ui::AppColors::successGreen())) << edge(phone->edit()).name().toStdString();

    QLabel *help = branch->errorLine();
    // Applies the style sheet to the line now, so that the font and palette read below are the
    // styled ones.
    help->ensurePolished();
    EXPECT_EQ(branch->error(), QStringLiteral("ກວດອີກເທື່ອ"));
    EXPECT_TRUE(help->font().bold());
    EXPECT_EQ(help->palette().color(QPalette::WindowText), ui::AppColors::warningDark(false)) << "orange, no error red";

    EXPECT_TRUE(phone->edit()->findChild<QAction *>(QStringLiteral("assist-filled-check"))) << "a filled field ends with a check";
    EXPECT_FALSE(branch->edit()->findChild<QAction *>(QStringLiteral("assist-filled-check")));
    phone->edit()->setFocus();
    // A key press takes the user's path through the line edit; with setText Qt would not emit
    // textEdited. Both the property and the check must go.
    QTest::keyClick(phone->edit(), Qt::Key_5);
    EXPECT_FALSE(phone->edit()->property("filled").toBool());
    EXPECT_FALSE(phone->edit()->findChild<QAction *>(QStringLiteral("assist-filled-check"))) << "typing takes the mark away";
}

} // namespace
