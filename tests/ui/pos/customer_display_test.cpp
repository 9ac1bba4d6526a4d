/*
 * These tests follow what the customer's display is told, which is one document in the shop's
 * `displays` collection, from cart changes, payments and the setup dialogs on a real counter
 * screen. A cart change becomes a write after a 400 ms debounce, a payment writes at once and
 * returns to idle after 8 s, and the config document holds what the idle screen promotes. The
 * tests move a manual clock to just before and just after each limit, and compare the document's
 * `ts` to tell a new write from none. The last test checks the product filter alone, without a
 * screen.
 */
#include "core/display/customer_display.h"

#include "data/orders/sale_booking.h"
#include "support/money_values.h"
#include "ui/display/display_setup_dialog.h"
#include "ui/display/idle_promo_editor.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/notices/counter_notices.h"
#include "ui/notices/display_push.h"

#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include "counter_fixture.h"
#include "recording_sound_player.h"

using namespace Qt::StringLiterals;
using base::Json;
using countertest::CounterScreenTest;

namespace {

// The id is part of the name, so products with different ids also differ by name, which the
// editor's duplicate check and the picker's search rely on here.
core::Product product(const QString &id, double price, const QString &image = {})
{
    return core::Product(id, u"ເຝີ "_s + id, testmoney::money(price, "LAK"), u"Food"_s, image);
}

// Opens the counter with recorded sounds and a print that does nothing, so the display document is
// the effect left to look at.
class CustomerDisplay : public CounterScreenTest
{
protected:
    void SetUp() override
    {
        CounterScreenTest::SetUp();
        outputs = {soundtest::recordingFactory(sounds), [](Json) -> QCoro::Task<> { co_return; }, {}};
        // Shares a pointer to this fixture's member, so it has to be set before the counter opens
        // and the member must stay alive while the screen does.
        counterShared.outputs = &outputs;
    }
    // Opens the counter with the display switched on or off.
    void openWith(bool on)
    {
        // Both preferences are stored before the screen opens. The key d1 is also the id of the
        // document that written() reads.
        prefs.setBool(u"customer_display_on"_s, on);
        prefs.setString(u"display_key"_s, u"d1"_s);
        open("Admin", 1200);
    }
    ui::DisplayPush &display() const { return screen()->notices()->display(); }
    std::optional<Json> written() { return shop->documents().doc(u"displays"_s, u"d1"_s); }
    // The line total is passed in by the caller and not worked out by the item, so it is price
    // times quantity here.
    void add(const core::Product &p, qint64 qty = 1)
    {
        counter().addToCart(core::CartItem(p, QString(), QString(), {}, qty,
                p.priceM.times(double(qty))));
    }
    // Advancing the clock fires the timers that are due; settling then lets the work they queued
    // finish before the test looks.
    void wait(qint64 ms)
    {
        clock.advance(ms);
        settle();
    }

    std::shared_ptr<soundtest::SoundLog> sounds = std::make_shared<soundtest::SoundLog>();
    ui::CounterOutputs outputs;
};

TEST_F(CustomerDisplay, OffWritesNothing)
{
    openWith(false);
    add(product(u"a"_s, 1000));
    // Longer than the 400 ms debounce, so a write that was going to happen would have happened by
    // now.
    wait(1000);
    counter().clearCart();
    wait(1000);
    EXPECT_FALSE(written());
}

TEST_F(CustomerDisplay, DebouncedCartKeepsThirtyLinesAndSkipsUnchangedSignatures)
{
    openWith(true);
    add(product(u"a"_s, 1000));
    wait(399);
    EXPECT_FALSE(written()) << "400 ms after the change";
    // 399 + 1 ms reaches the 400 ms limit exactly, which pins the delay from both sides.
    wait(1);
    auto doc = written();
    ASSERT_TRUE(doc);
    EXPECT_EQ((*doc)["state"], "cart");
    EXPECT_EQ((*doc)["queue"], 1) << "the preview number";
    EXPECT_EQ((*doc)["total"], 1000.0);
    const auto ts = (*doc)["ts"];

    // A note on the line: same count and total, nothing written.
    wait(1000);
    // Works on a copy of the lines and puts them back, so the cart does report a change; the push
    // is skipped because count and total match the last one written.
    QList<core::CartItem> lines = counter().cart().lines();
    lines[0].note = u"ບໍ່ເຜັດ"_s;
    counter().cartModel().replaceLines(lines);
    wait(1000);
    EXPECT_EQ((*written())["ts"], ts);

    // 34 more lines make 35 in the cart. The document keeps 30 of them, but its total still covers
    // the whole cart: 35 × 1000 = 35000.
    for (int i = 1; i < 35; ++i)
        add(product(QString::number(i), 1000));
    wait(400);
    doc = written();
    ASSERT_EQ((*doc)["items"].size(), 30u);
    EXPECT_EQ((*doc)["total"], 35000.0);

    counter().clearCart();
    wait(400);
    EXPECT_EQ((*written())["state"], "idle");
    EXPECT_EQ((*written())["queue"], 0);
}

TEST_F(CustomerDisplay, LinesCarryThumbnailsOnlyForWebAndInlinePictures)
{
    openWith(true);
    add(product(u"a"_s, 1000, u"https://pb.example/api/files/products/a/p.jpg"_s));
    add(product(u"b"_s, 1000, u"https://pb.example/api/files/products/b/p.jpg?token=x"_s));
    add(product(u"c"_s, 1000, u"/home/shop/pictures/c.png"_s));
    wait(400);
    const auto doc = written();
    ASSERT_TRUE(doc);
    const Json &items = (*doc)["items"];
    ASSERT_EQ(items.size(), 3u);
    // An address without a query gets the thumbnail size added; one that has a query already is
    // left as it is, and a local file path yields no picture since the display could not load it.
    EXPECT_EQ(items[0]["img"], "https://pb.example/api/files/products/a/p.jpg?thumb=128x128");
    EXPECT_EQ(items[1]["img"], "https://pb.example/api/files/products/b/p.jpg?token=x");
    EXPECT_FALSE(items[2].contains("img"));

    // An inline picture goes as a small JPEG made off the event loop.
    QImage picture(400, 200, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    add(product(u"d"_s, 1000, u"data:image/png;base64,"_s + QString::fromLatin1(png.toBase64())));
    wait(400);
    // The clock alone is not enough here, as the picture is converted outside the event loop; the
    // test waits in real time until the fourth line appears.
    ASSERT_TRUE(testsupport::spinUntil([&] { return (*written())["items"].size() == 4u; }));
    const std::string thumb = (*written())["items"][3]["img"].get<std::string>();
    EXPECT_EQ(thumb.rfind("data:image/jpeg;base64,", 0), 0u);
    const QImage small = QImage::fromData(
            QByteArray::fromBase64(QByteArray::fromStdString(thumb.substr(thumb.find(',') + 1))));
    EXPECT_EQ(small.width(), 72);
    EXPECT_EQ(small.height(), 36);
}

TEST_F(CustomerDisplay, PaidShowsTheChangeThenIdleEightSecondsLater)
{
    openWith(true);
    add(product(u"a"_s, 42000));
    wait(400);
    // 50,000 received in cash for 42,000: the booking hands the values over.
    data::SaleRequest request;
    request.lines = counter().cart().lines();
    request.payment.received = testmoney::kip(50000);
    request.cashierName = u"Noy"_s;
    const data::BookedSale sale = data::SaleBooking(*shop).book(request, finance.code());
    // The paid state goes out before the cart is cleared, and settling does not move the clock, so
    // the emptied cart's debounced push cannot have replaced it yet.
    testsupport::run(display().showPaid(ui::DisplayPush::paidExtras(sale)));
    counter().clearCart();
    settle();
    auto doc = written();
    EXPECT_EQ((*doc)["state"], "paid");
    EXPECT_EQ((*doc)["change"], 8000.0);
    EXPECT_EQ((*doc)["total"], 42000.0);
    EXPECT_EQ((*doc)["queue"], sale.order.queueNumber);
    EXPECT_GE(sale.order.queueNumber, 1);
    // The emptied cart's own push (400 ms) is "idle" already; the return after 8 s writes it
    // again even though nothing changed since.
    wait(400);
    const auto idleTs = (*written())["ts"];
    // 400 + 7599 = 7999 ms after the payment nothing new is written; the last millisecond
    // completes the 8 s.
    wait(7599);
    EXPECT_EQ((*written())["ts"], idleTs);
    wait(1);
    EXPECT_EQ((*written())["state"], "idle");
    EXPECT_NE((*written())["ts"], idleTs);
}

TEST_F(CustomerDisplay, SetupSwitchWritesIdleAtOnceAndShowsTheLink)
{
    openWith(false);
    screen()->notices()->openDisplaySetup();
    settle();
    auto *dialog = find<ui::DisplaySetupDialog>("displaySetupDialog");
    ASSERT_TRUE(dialog);
    EXPECT_FALSE(shown("displaySetupLinkBox"));
    // No clock step follows, so the idle document must come from the switch itself and not from
    // the debounced cart push.
    find<QCheckBox>("displaySetupSwitch")->setChecked(true);
    settle();
    EXPECT_TRUE(prefs.getBool(u"customer_display_on"_s));
    ASSERT_TRUE(written());
    EXPECT_EQ((*written())["state"], "idle");
    EXPECT_TRUE(shown("displaySetupLinkBox"));
    // Compares the end of the link, the part that names shop s1 and display d1, and leaves open
    // what address stands before it.
    EXPECT_TRUE(find<QLabel>("displaySetupLink")
                        ->text()
                        .endsWith(core::displayLink(QString(), u"s1"_s, u"d1"_s)));
    EXPECT_FALSE(find<QLabel>("displaySetupQr")->pixmap().isNull());
    click("displaySetupCopy");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), find<QLabel>("displaySetupLink")->text());
    ASSERT_TRUE(root->messageBars());
    EXPECT_EQ(root->messageBars()->currentText(), u"📋 ກ໊ອບປີ້ລິ້ງຈໍລູກຄ້າແລ້ວ"_s);

    // Off again: the document keeps its last state and nothing more is written.
    const auto ts = (*written())["ts"];
    // The switch takes effect without reopening the counter: the cart change after it waits well
    // past 400 ms and leaves `ts` alone.
    find<QCheckBox>("displaySetupSwitch")->setChecked(false);
    add(product(u"a"_s, 1000));
    wait(1000);
    EXPECT_EQ((*written())["ts"], ts);
}

TEST_F(CustomerDisplay, EditorRefusesAThirdPictureAndAFifthProduct)
{
    // Starts with one picture and one product, so one more picture and three more products reach
    // the limits of 2 and 4.
    shop->documents().setDoc(u"displays"_s, u"config"_s,
            Json{{"promoText", "ຊື້ 10 ແຖມ 1"},
                    {"promoImages", Json::array({"data:image/jpeg;base64,AA"})},
                    {"products", Json::array({Json{{"n", "ເຝີ a"}, {"p", 1000}, {"img", ""}}})}});
    openWith(true);
    screen()->notices()->editDisplayConfig();
    settle();
    auto *editor = find<ui::IdlePromoEditor>("idlePromoEditor");
    ASSERT_TRUE(editor);
    ui::IdlePromoModel &m = editor->model();
    EXPECT_EQ(m.text(), u"ຊື້ 10 ແຖມ 1"_s);
    EXPECT_EQ(m.picturesHeading(), u"ຮູບໂປຣ (1/2)"_s);

    EXPECT_TRUE(m.addPicture(u"data:image/jpeg;base64,BB"_s));
    EXPECT_FALSE(m.addPicture(u"data:image/jpeg;base64,CC"_s));
    // Refused for its name and not for lack of room, since three places are still free at this
    // point.
    EXPECT_FALSE(m.addProduct(product(u"a"_s, 1000))) << "a name already listed";
    for (const char *id : {"b", "c", "d"})
        EXPECT_TRUE(
                m.addProduct(product(QString::fromLatin1(id), 2000, u"data:image/png;base64,x"_s)));
    EXPECT_FALSE(m.addProduct(product(u"e"_s, 2000)));
    EXPECT_EQ(m.productsHeading(), u"ສິນຄ້າແນະນຳ/ລົດລາຄາ (4/4)"_s);

    // The add controls go at the limits and come back below them.
    editor->rebuild();
    uitest::flushDeletes();
    EXPECT_FALSE(find<QPushButton>("idlePromoAddPicture"));
    EXPECT_FALSE(find<QPushButton>("idlePromoAddProduct"));
    find<QPushButton>("idlePromoRemovePicture")->click();
    settle();
    uitest::flushDeletes();
    EXPECT_TRUE(shown("idlePromoAddPicture"));
    EXPECT_EQ(m.pictures().size(), 1);
    // One picture was removed above, so there is room again and the saved document ends up with
    // two.
    EXPECT_TRUE(m.addPicture(u"data:image/jpeg;base64,DD"_s));
    editor->model().setText(u"  ໂປຣໃໝ່  "_s);
    find<QPushButton>("idlePromoSave")->click();
    settle();
    const auto saved = shop->documents().doc(u"displays"_s, u"config"_s);
    ASSERT_TRUE(saved);
    // The spaces around the text are trimmed on saving.
    EXPECT_EQ((*saved)["promoText"], "ໂປຣໃໝ່");
    EXPECT_EQ((*saved)["promoImages"].size(), 2u);
    ASSERT_EQ((*saved)["products"].size(), 4u);
    // Index 0 is the product that was in the config from the start, so index 1 is "b", the first
    // one added here.
    EXPECT_EQ((*saved)["products"][1]["img"], "data:image/png;base64,x");
    EXPECT_EQ((*saved)["products"][1]["p"], 2000.0);
}

TEST_F(CustomerDisplay, EditorPicksAProductFromTheCatalogue)
{
    shop->catalogue().saveProduct(core::Product(u"p1"_s, u"ເຝີ"_s, testmoney::kip(30000), u"Food"_s, QString()));
    shop->catalogue().saveProduct(core::Product(u"p2"_s, u"Coffee Latte"_s, testmoney::kip(25000), u"Drink"_s,
            u"https://pb.example/api/files/products/p2/latte.jpg"_s));
    openWith(true);
    screen()->notices()->editDisplayConfig();
    settle();
    click("idlePromoAddProduct");
    settle();
    auto *search = find<QLineEdit>("displayProductSearch");
    ASSERT_TRUE(search);
    // Upper case on purpose: it must find "Coffee Latte" and leave out the other product.
    search->setText(u"LATTE"_s);
    auto *list = find<QListWidget>("displayProductList");
    ASSERT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), u"Coffee Latte    25,000"_s);
    // Emits the list's signal directly instead of sending a mouse click, which avoids depending on
    // where the row is drawn.
    Q_EMIT list->itemClicked(list->item(0));
    settle();
    uitest::flushDeletes();
    EXPECT_FALSE(find<QWidget>("displayProductPicker"));
    auto *editor = find<ui::IdlePromoEditor>("idlePromoEditor");
    ASSERT_TRUE(editor);
    ASSERT_EQ(editor->model().products().size(), 1u);
    // The picture address is stored unchanged, without the thumbnail size that cart lines get.
    EXPECT_EQ(editor->model().products()[0],
            (Json{{"n", "Coffee Latte"}, {"p", 25000.0},
                    {"img", "https://pb.example/api/files/products/p2/latte.jpg"}}));
    auto *chip = find<QPushButton>("idlePromoProduct");
    ASSERT_TRUE(chip);
    EXPECT_TRUE(chip->text().startsWith(u"Coffee Latte"_s));
}

TEST(DisplayProductPicker, ListsAtMostThirtyMatchesIgnoringCase)
{
    QList<core::Product> catalogue;
    for (int i = 0; i < 40; ++i)
        catalogue.append(product(QString::number(i), 1000));
    catalogue.append(core::Product(u"x"_s, u"Coffee Latte"_s, testmoney::kip(25000), u"Drink"_s, QString()));
    // An empty search matches the whole catalogue of 41, cut to 30 rows.
    EXPECT_EQ(ui::pickProductRows(catalogue, QString()).size(), 30);
    // The result holds positions in the catalogue, not products: after 40 numbered products (0 to
    // 39) the latte sits at 40. It also shows that the limit applies to matches and not to the
    // first 30 products looked at.
    EXPECT_EQ(ui::pickProductRows(catalogue, u"latte"_s), QList<int>{40});
    EXPECT_EQ(ui::pickProductRows(catalogue, u"3"_s).size(), 13); // 3, 13, 23, 30 to 39
}

} // namespace
