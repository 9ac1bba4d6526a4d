// The order sheet of the online orders desk: its buttons by status, the sections that depend
// on the order, the slip from the stand-in, the buyer and device boxes with their block lists,
// and the courier logo.

#include "ui/online/online_desk_fixture.h"

#include "ui/images/image_pane.h"
#include "ui/kit/dialogs/modal_dialog.h"
#include "ui/kit/theme/courier_logo.h"
#include "ui/online/online_order_detail.h"
#include "ui/online/online_pill.h"

#include "data/storefront/cod_guard.h"

#include <QApplication>
#include <QMouseEvent>
#include <QNetworkReply>
#include <QPushButton>
#include <QTest>

namespace {

using base::Json;
using onlinetest::deskOrder;
using onlinetest::OnlineDeskTest;
using ui::OnlineOrdersScreen;

class OnlineDetailTest : public OnlineDeskTest
{
protected:
    ui::OnlineOrderDetail *openSheet(const QString &id)
    {
        _screen->openDetail(id);
        testsupport::spin();
        // The pointer belongs to the sheet just opened. Opening another order needs no closing
        // first, but the pointer must then be taken again.
        return _screen->detailSheet() ? _screen->detailSheet()->findChild<ui::OnlineOrderDetail *>() : nullptr;
    }
    template <typename T = QWidget>
    T *inSheet(const QString &name)
    {
        return _screen->detailSheet() ? _screen->detailSheet()->findChild<T *>(name) : nullptr;
    }
    QStringList actionTexts()
    {
        QStringList out;
        QWidget *bar = inSheet(QStringLiteral("detail-actions"));
        // A missing bar and a bar without buttons both give an empty list; the status test checks
        // the bar itself separately.
        if (!bar)
            return out;
        for (auto *b : bar->findChildren<QPushButton *>())
            out << b->text();
        return out;
    }
    QString labelText(const QString &name)
    {
        auto *l = inSheet<QLabel>(name);
        return l ? l->text().remove(QChar(0x200B)) : QStringLiteral("<none>");
    }
};

// Each row of the table becomes one order, and its sheet must show exactly the listed buttons in
// the listed order.
TEST_F(OnlineDetailTest, ActionsFollowTheStatus)
{
    // No server runs in this test. The orders come from the local store, which is enough to build
    // the sheets.
    useUrl(QStringLiteral("http://127.0.0.1:1"));
    const struct { const char *status; bool suspect; QStringList want; } cases[] = {
        {"new", false, {QStringLiteral("ປະຕິເສດ"), QStringLiteral("ຢືນຢັນ + ລົງບິນ")}},
        {"new", true, {QStringLiteral("ປະຕິເສດ"), QStringLiteral("ບໍ່ສົງໄສ"), QStringLiteral("ຢືນຢັນ + ລົງບິນ")}},
        {"confirmed", false, {QStringLiteral("ແພັກແລ້ວ"), QStringLiteral("ຍົກເລີກ"), QStringLiteral("ສົ່ງເຄື່ອງແລ້ວ")}},
        {"shipped", false, {QStringLiteral("ເຄື່ອງຕີກັບ"), QStringLiteral("ລູກຄ້າໄດ້ຮັບແລ້ວ")}},
        {"completed", false, {QStringLiteral("ເຄື່ອງຕີກັບ")}},
        {"rejected", false, {}},
        {"cancelled", false, {}},
        {"returned", false, {}},
    };
    int n = 0;
    for (const auto &c : cases) {
        // The counter is raised here, before it is used as the creation time: d-0 gets time 1, d-1
        // gets 2, and so on, so no two orders tie.
        const std::string id = "d-" + std::to_string(n++);
        putOrder(deskOrder(id.c_str(), c.status, n, c.suspect ? Json{{"suspect", Json::array({"bot"})}} : Json::object()));
    }
    open();
    settle();
    // Starts again from 0 so that the ids line up with the same table rows.
    n = 0;
    for (const auto &c : cases) {
        ASSERT_TRUE(openSheet(QStringLiteral("d-%1").arg(n++)));
        EXPECT_EQ(actionTexts(), c.want) << c.status;
        EXPECT_EQ(bool(inSheet(QStringLiteral("detail-actions"))), !c.want.isEmpty()) << c.status;
        // The std::string on the left makes this compare the text; two plain char pointers would
        // compare addresses. A returned order has no actions but can still be printed.
        const bool printable = std::string(c.status) != "rejected" && std::string(c.status) != "cancelled";
        EXPECT_EQ(bool(inSheet(QStringLiteral("detail-print"))), printable) << c.status;
        EXPECT_FALSE(inSheet(QStringLiteral("detail-share"))) << "no storefront address, no share";
    }
}

// The buyer's call and chat buttons open through the opener the desk was handed, never the
// system's own.
TEST_F(OnlineDetailTest, CallAndChatOpenThroughTheHandedOpener)
{
    useUrl(QStringLiteral("http://127.0.0.1:1"));
    putOrder(deskOrder("d-call", "new", 1));
    open();
    settle();
    ASSERT_TRUE(openSheet(QStringLiteral("d-call")));
    auto *call = inSheet<QAbstractButton>(QStringLiteral("detail-call"));
    auto *chat = inSheet<QAbstractButton>(QStringLiteral("detail-chat"));
    ASSERT_TRUE(call && chat);
    call->click();
    chat->click();
    // Stops the test before the two entries are indexed if a link is missing.
    ASSERT_EQ(links.opened.size(), 2u);
    EXPECT_EQ(links.opened[0].scheme(), QStringLiteral("tel"));
    // The buyer's phone is "020 5555 1234", so the call link must have lost the spaces. The chat
    // check starts at the 2, so a link with a country code in place of the leading 0 passes too.
    EXPECT_TRUE(links.opened[0].toString().endsWith(QStringLiteral("02055551234"))) << links.opened[0].toString().toStdString();
    EXPECT_TRUE(links.opened[1].toString().contains(QStringLiteral("2055551234"))) << links.opened[1].toString().toStdString();
}

TEST_F(OnlineDetailTest, SectionsOfTheOrder)
{
    useUrl(QStringLiteral("http://127.0.0.1:1"));
    // The cash to collect is the total less the deposit: 150,000 - 20,000 = 130,000. Both edits
    // have the time 0, so their order on the sheet has to come from their place in the list.
    putOrder(deskOrder("d-cod", "new", 1,
            Json{{"payment", Json{{"method", "cod"}, {"deposit", 20000}}}, {"total", 150000},
                 {"courier", Json{{"code", "hal"}, {"name", "ຮຸ່ງອາລຸນ"}}},
                 {"items", Json::array({Json{{"name", "Cup"}, {"qty", 2}, {"variant", "big"}, {"lineTotal", 2000}}})},
                 {"dupSlipOf", "x-abcdef12"}, {"ip", "10.0.0.9"},
                 {"edits", Json::array({Json{{"by", "A"}, {"ms", 0}, {"changes", Json::array({"one"})}},
                                        Json{{"by", "B"}, {"ms", 0}, {"changes", Json::array({"two"})}}})}}));
    // The same deposit on a transfer order, to show that the payment method decides whether it
    // appears.
    putOrder(deskOrder("d-qr", "new", 2, Json{{"payment", Json{{"method", "qr"}, {"deposit", 20000}}}}));
    open();
    settle();
    ASSERT_TRUE(openSheet(QStringLiteral("d-cod")));
    EXPECT_EQ(labelText(QStringLiteral("detail-collect")), QStringLiteral("130,000 ກີບ"));
    EXPECT_EQ(labelText(QStringLiteral("detail-deposit")), QStringLiteral("20,000 ກີບ"));
    // The courier holds just a code and a name, so nothing follows the dash.
    EXPECT_EQ(labelText(QStringLiteral("detail-courier")), QStringLiteral("ຮຸ່ງອາລຸນ — "));
    EXPECT_EQ(labelText(QStringLiteral("detail-item")), QStringLiteral("2,000 ກີບ"));
    QStringList edits;
    for (auto *l : _screen->detailSheet()->findChildren<QLabel *>(QStringLiteral("detail-edit")))
        edits << l->text().section(QLatin1Char(' '), 0, 0);
    EXPECT_EQ(edits, (QStringList{QStringLiteral("B"), QStringLiteral("A")})) << "newest edit first";
    EXPECT_FALSE(inSheet(QStringLiteral("detail-slip"))) << "no slip area without hasSlip, even with dupSlipOf";
    EXPECT_FALSE(inSheet(QStringLiteral("detail-slip-load")));
    EXPECT_FALSE(_screen->detailSheet()->findChild<ui::OnlineOrderDetail *>()->loadingSlip());
    EXPECT_TRUE(inSheet(QStringLiteral("detail-dup-slip")));
    // The item's name is searched for among all the labels of the sheet, and one match is enough.
    bool plainName = false;
    for (auto *l : _screen->detailSheet()->findChildren<QLabel *>())
        plainName |= l->text().remove(QChar(0x200B)) == QStringLiteral("Cup × 2");
    EXPECT_TRUE(plainName) << "a variant that is no map shows no parentheses";
    EXPECT_EQ(labelText(QStringLiteral("detail-ip")), QStringLiteral("ເຄື່ອງທີ່ສັ່ງ (IP): 10.0.0.9"));

    ASSERT_TRUE(openSheet(QStringLiteral("d-qr")));
    EXPECT_FALSE(inSheet(QStringLiteral("detail-deposit"))) << "a transfer order shows no deposit";
    EXPECT_FALSE(inSheet(QStringLiteral("detail-collect")));
    // This order has no ip, so there is no device box.
    EXPECT_FALSE(inSheet(QStringLiteral("detail-device")));
    // hasSlip arriving while the sheet is open offers the button, nothing is fetched.
    shop->documents().applyRemoteDoc(QStringLiteral("online_orders"), QStringLiteral("d-qr"),
            deskOrder("d-qr", "new", 2, Json{{"hasSlip", true}}));
    testsupport::spin();
    EXPECT_TRUE(inSheet(QStringLiteral("detail-slip-load")));
    EXPECT_FALSE(_screen->detailSheet()->findChild<ui::OnlineOrderDetail *>()->loadingSlip());
}

TEST_F(OnlineDetailTest, SlipFromTheStandIn)
{
    useServer();
    const QString png = QStringLiteral("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==");
    putOrder(deskOrder("d-slip", "new", 1, Json{{"hasSlip", true}, {"slip", ("data:image/png;base64," + png).toStdString()}}));
    // The text after the comma is not valid base64, so the fetch succeeds but gives no picture.
    putOrder(deskOrder("d-bad", "new", 2, Json{{"hasSlip", true}, {"slip", "data:image/png;base64,###"}}));
    open();
    settle();
    // The fault is used up by one request. Opening a sheet whose order already has a slip fetches
    // it without a click, so that first fetch fails and the click on the button gets the real
    // answer.
    _server->addFault({.method = "GET", .path = QStringLiteral("/api/storefront/orders/d-slip"), .status = 500, .times = 1});
    ui::OnlineOrderDetail *sheet = openSheet(QStringLiteral("d-slip"));
    ASSERT_TRUE(sheet);
    testsupport::spinUntil([&] { return !sheet->loadingSlip(); });
    testsupport::spin();
    EXPECT_TRUE(inSheet(QStringLiteral("detail-slip-load"))) << "a failed fetch leaves the button";
    inSheet<QPushButton>(QStringLiteral("detail-slip-load"))->click();
    // The end of loading alone would also fit another failure, so the wait asks for the slip as
    // well.
    testsupport::spinUntil([&] { return !sheet->loadingSlip() && sheet->slip(); });
    testsupport::spin();
    auto *pane = inSheet<ui::ImagePane>(QStringLiteral("detail-slip"));
    ASSERT_TRUE(pane);
    EXPECT_EQ(pane->state(), ui::ImagePane::State::Picture);

    sheet = openSheet(QStringLiteral("d-bad"));
    testsupport::spinUntil([&] { return !sheet->loadingSlip(); });
    testsupport::spin();
    ASSERT_TRUE(inSheet<ui::ImagePane>(QStringLiteral("detail-slip")));
    // Broken means that data arrived but could not be shown. A failed fetch, as above, leaves the
    // load button instead.
    EXPECT_EQ(inSheet<ui::ImagePane>(QStringLiteral("detail-slip"))->state(), ui::ImagePane::State::Broken);

    // A reply after the sheet closed is dropped: the server holds it until the sheet is gone.
    const int held = _server->addFault(
            {.method = "GET", .path = QStringLiteral("/api/storefront/orders/d-slip"), .delayMs = 600000, .times = 1});
    // The replies are counted on the network manager, which belongs to the fixture and so still
    // reports after the sheet is gone.
    int slipReplies = 0;
    // Declared after the counter and so destroyed before it, which ends the connection while the
    // counter the lambda refers to still exists.
    QObject watch; // the connection's context, gone with the test
    QObject::connect(&_nam, &QNetworkAccessManager::finished, &watch, [&](QNetworkReply *reply) {
        // The comparison adds 1 for a reply to this order's path and 0 for another request.
        slipReplies += reply->url().path().endsWith(QStringLiteral("/d-slip"));
    });
    openSheet(QStringLiteral("d-slip"));
    // The request must have reached the server before the sheet closes; otherwise the test might
    // close it with no reply under way.
    ASSERT_TRUE(_server->waitForFaultTaken(held));
    _screen->detailSheet()->done(false);
    testsupport::spin();
    // The delay set above is ten minutes and the wait below is 30 seconds, so it is this release
    // that lets the reply arrive in time.
    _server->releaseFaults();
    ASSERT_TRUE(QTest::qWaitFor([&] { return slipReplies > 0; }, 30000)) << "the held reply arrives";
    // Gives whatever waited on the reply a turn to run, so that a late effect on the closed sheet
    // would show here.
    testsupport::spin();
    EXPECT_FALSE(_screen->detailSheet());
}

TEST_F(OnlineDetailTest, BuyerAndDeviceBlocks)
{
    useUrl(QStringLiteral("http://127.0.0.1:1"));
    // This is the buyer's single order, so the sheet must call the buyer new and show no count.
    putOrder(deskOrder("d-b1", "new", 1, Json{{"payment", Json{{"method", "cod"}}}, {"ip", "10.1.1.1"}}));
    OnlineOrdersScreen &screen = open();
    settle();
    ASSERT_TRUE(openSheet(QStringLiteral("d-b1")));
    EXPECT_EQ(labelText(QStringLiteral("detail-buyer-label")), QStringLiteral("ລູກຄ້າໃໝ່"));
    EXPECT_FALSE(inSheet(QStringLiteral("detail-buyer-count"))) << "the order itself never counts";

    // The first click is answered with no: the question is asked, but the list stays empty.
    prompts.answerYes = false;
    inSheet<QPushButton>(QStringLiteral("detail-block-phone"))->click();
    testsupport::spin();
    EXPECT_EQ(prompts.asked, QStringList{QStringLiteral("ບລັອກ COD ເບີນີ້?")});
    EXPECT_TRUE(screen.model().guard().blockedList().empty()) << "a dismissed dialog changes nothing";

    prompts.answerYes = true;
    inSheet<QPushButton>(QStringLiteral("detail-block-phone"))->click();
    testsupport::spin();
    // The number is looked up without the spaces it has in the order, so both spellings must lead
    // to the same entry.
    EXPECT_TRUE(screen.model().guard().isBlocked(QStringLiteral("02055551234")));
    EXPECT_EQ(screen.model().lastMessage(), QStringLiteral("ບລັອກ COD ແລ້ວ"));
    EXPECT_EQ(labelText(QStringLiteral("detail-buyer-label")), QStringLiteral("ບລັອກ COD"));
    QStringList chips;
    // The card belongs to the desk behind the sheet, so the lookup starts from the page and not
    // from the sheet.
    for (auto *pill : _screen->findChild<QWidget *>(QStringLiteral("online-card"))->findChildren<ui::OnlinePill *>())
        chips << pill->text();
    EXPECT_TRUE(chips.contains(QStringLiteral("ບລັອກ COD"))) << "the cards follow";

    // Cleared so that an empty list after the next click proves that unblocking asked nothing.
    prompts.asked.clear();
    // The same button blocks and unblocks. It is looked up again for each click, so the test does
    // not depend on the button surviving an update of the sheet.
    inSheet<QPushButton>(QStringLiteral("detail-block-phone"))->click();
    testsupport::spin();
    EXPECT_TRUE(prompts.asked.isEmpty()) << "unblocking asks nothing";
    EXPECT_FALSE(screen.model().guard().isBlocked(QStringLiteral("02055551234")));
    EXPECT_EQ(screen.model().lastMessage(), QStringLiteral("ຍົກເລີກບລັອກແລ້ວ"));

    // The address has a list of its own, apart from the phone's, and blocking it asks first, with
    // answerYes still true from above.
    inSheet<QPushButton>(QStringLiteral("detail-block-ip"))->click();
    testsupport::spin();
    EXPECT_TRUE(screen.model().guard().isIpBlocked(QStringLiteral("10.1.1.1")));
    EXPECT_EQ(labelText(QStringLiteral("detail-ip")), QStringLiteral("ເຄື່ອງທີ່ສັ່ງ (IP): 10.1.1.1 · ບລັອກແລ້ວ"));
    EXPECT_EQ(prompts.asked.last(), QStringLiteral("ບລັອກ IP ນີ້?"));
}

TEST(CourierLogoView, TruckWithoutALogoAndCoverCrop)
{
    // An unknown code and an empty one must both be accepted and leave the logo null; the picture
    // is then drawn without it.
    for (const char *code : {"other", "", "dhl"})
        EXPECT_TRUE(ui::CourierLogo(QString::fromUtf8(code), 28).logo().isNull()) << code;
    for (const char *code : {"anousith", "hal", "mixay"})
        EXPECT_FALSE(ui::CourierLogo(QString::fromUtf8(code), 28).logo().isNull()) << code;
    const QImage truck = ui::CourierLogo(QStringLiteral("other"), 40).rendered();
    // The pixel is in the middle near the top edge, clear of the rounded corners, so it shows the
    // background colour.
    EXPECT_EQ(truck.pixelColor(20, 3), QColor(0xF1, 0xEC, 0xE4));

    // Left half red, right half blue. To cover a 30 pixel square the picture is scaled to 90 by 30
    // and its middle third is kept, which puts the colour change at x = 15: red at 8, blue at 22.
    // Fitting it in whole would give 30 by 10 and leave the top row checked below empty.
    QImage wide(300, 100, QImage::Format_RGB32);
    wide.fill(Qt::red);
    for (int y = 0; y < 100; ++y)
        for (int x = 150; x < 300; ++x)
            wide.setPixelColor(x, y, Qt::blue);
    const QImage shown = ui::CourierLogo(wide, 30).rendered();
    EXPECT_EQ(shown.size(), QSize(30, 30));
    EXPECT_EQ(shown.pixelColor(8, 15), QColor(Qt::red));
    EXPECT_EQ(shown.pixelColor(22, 15), QColor(Qt::blue));
    EXPECT_EQ(shown.pixelColor(15, 1).alpha(), 255) << "the picture covers the square top to bottom";
    EXPECT_EQ(shown.pixelColor(0, 0).alpha(), 0) << "rounded corners";
}

// Drags a sheet's grip by `dy` pixels (negative: up) and lets go.
void dragSheetGrip(QWidget *grip, int dy)
{
    // The drag starts in the middle of the grip and moves straight up or down.
    const QPoint from(grip->width() / 2, grip->height() / 2);
    // The finger's place on the screen: the grip moves under it as the sheet follows.
    const QPoint origin = grip->mapToGlobal(QPoint(0, 0));
    // Positions are worked out on the screen from the fixed origin, then mapped into the grip as
    // it lies at that moment. Reusing the first local position would count the sheet's own
    // movement as part of the drag.
    const auto send = [grip, origin](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
        const QPoint global = origin + at;
        QMouseEvent event(type, QPointF(grip->mapFromGlobal(global)), QPointF(global), button, held, Qt::NoModifier);
        QApplication::sendEvent(grip, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    // Moves carry no button of their own, just the held one, as Qt reports a real drag. Two moves,
    // for -300 first -150 and then -300, let the sheet follow in between.
    send(QEvent::MouseMove, from + QPoint(0, dy / 2), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseMove, from + QPoint(0, dy), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, from + QPoint(0, dy), Qt::LeftButton, Qt::NoButton);
    testsupport::spin();
}

// The drags build on each other. With a height of 1400 the card opens at 1288, stops at 1330 on
// the way up, goes down to 930, settles at 700 and is then dragged away.
TEST_F(OnlineDetailTest, TheSheetDragsTallerShorterAndAway)
{
    useUrl(QStringLiteral("http://127.0.0.1:1"));
    putOrder(deskOrder("d-drag", "new", 1));
    open();
    settle();
    ASSERT_TRUE(openSheet(QStringLiteral("d-drag")));
    ui::ModalDialog *sheet = _screen->detailSheet();
    ASSERT_TRUE(sheet->isDraggable());
    QWidget *grip = sheet->grip();
    ASSERT_TRUE(grip);
    EXPECT_EQ(grip->objectName(), QStringLiteral("sheetGrip"));
    const int window = sheet->height();
    const auto height = [&] { return sheet->card()->height(); };
    EXPECT_NEAR(height(), window * 0.92, 2) << "opens at 92 %";

    dragSheetGrip(grip, -300);
    // 300 pixels up would pass the upper limit, so the card must stop there. The tolerance of 2
    // leaves room for rounding.
    EXPECT_NEAR(height(), window * 0.95, 2) << "no taller than 95 %";
    dragSheetGrip(grip, 400);
    const int shorter = height();
    EXPECT_NEAR(shorter, window * 0.95 - 400, 2);
    EXPECT_EQ(sheet->card()->geometry().bottom(), sheet->rect().bottom()) << "it stays on the bottom edge";
    // A new layout must keep the height the user chose and not go back to the opening one.
    sheet->relayout();
    EXPECT_EQ(height(), shorter) << "the dragged height holds";
    // Aims 20 pixels below half the window: from 930 that is 930 - 700 + 20 = 250 down, to 680,
    // and on release the card returns to 700.
    dragSheetGrip(grip, shorter - int(window * 0.5) + 20);
    EXPECT_NEAR(height(), window * 0.5, 2) << "let go a little below the least height: back to it";
    ASSERT_TRUE(_screen->detailSheet());

    // Leaves about 40 pixels of the card, far below the least height, so letting go closes the
    // sheet and does not spring back.
    dragSheetGrip(grip, height() - 40);
    testsupport::spin();
    // Carries out pending deletions now, so the check below sees the state after the sheet has
    // gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(_screen->detailSheet()) << "dragged away, it closes";
}

} // namespace
