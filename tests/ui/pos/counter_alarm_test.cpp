/*
 * Checks how new orders, table calls, online orders, failed prints and stock corrections show up
 * on the counter screen. A test puts data in the fixture's shop or emits a signal, settles so the
 * screen reacts, then reads the alarm dialog or the notice strip. Time comes from the fixture's
 * clock, so repeats and timeouts are stepped with advance() and need no real waiting. Sounds and
 * print jobs go to recorders that SetUp puts in place before the screen opens.
 */
#include "ui/notices/counter_notices.h"
#include "ui/watches/counter_watches.h"
#include "ui/notices/notice_strip.h"
#include "ui/watches/order_alarm.h"

#include <QLabel>

#include "counter_fixture.h"
#include "pending_orders.h"
#include "recording_sound_player.h"

using namespace Qt::StringLiterals;
using base::Json;
using countertest::CounterScreenTest;

namespace {

class CounterAlarm : public CounterScreenTest
{
protected:
    void SetUp() override
    {
        CounterScreenTest::SetUp();
        // Sounds are logged and printed orders collected, so no device is needed. The shared
        // settings take the address of outputs, which is why it is a fixture member and not a
        // local.
        outputs = {soundtest::recordingFactory(sounds),
                [this](Json order) -> QCoro::Task<> {
                    printed.push_back(order);
                    co_return;
                },
                {}};
        counterShared.outputs = &outputs;
        for (ui::PageId<ui::ShopArgs> id : {ui::pages::deliveryMonitor, ui::pages::onlineOrders}) {
            // A plain widget stands in for each page, carrying a name and the shop id, so a test
            // can tell which page opened and for which shop. The id is captured by value because
            // the loop variable is gone when the page is built.
            pages.add(id, [id](const ui::ShopArgs &args) {
                auto *page = new QWidget;
                page->setObjectName(QString(id) + u"Page"_s);
                page->setProperty("shopId", args.user.shopId);
                return page;
            });
        }
    }
    void save(const Json &order) { shop->orders().saveOrderMap(order); }
    // Counts only visible dialogs, since a closed one can stay among the children until its
    // deletion is processed.
    int dialogs() const
    {
        int n = 0;
        for (QWidget *w : root->findChildren<QWidget *>(u"orderAlarmDialog"_s))
            n += w->isVisible() ? 1 : 0;
        return n;
    }

    std::shared_ptr<soundtest::SoundLog> sounds = std::make_shared<soundtest::SoundLog>();
    std::vector<Json> printed;
    ui::CounterOutputs outputs;
};

TEST_F(CounterAlarm, OneDialogCountsTheOrdersAndMuteSilences)
{
    // This order is dated one second before the screen opens. It must raise no dialog, and it is
    // not among the printed orders counted below.
    save(pendingtest::pendingOrder(u"P-waiting"_s, clock.nowMs() - 1000));
    open();
    EXPECT_EQ(dialogs(), 0);

    clock.advance(1000);
    // Both orders arrive before the screen settles, so they share one dialog and one bell, yet
    // each is printed.
    save(pendingtest::pendingOrder(u"P-1"_s, clock.nowMs(), {}, u"A1"_s));
    save(pendingtest::pendingOrder(u"P-2"_s, clock.nowMs(), {}, u"A2"_s));
    settle();
    ASSERT_EQ(dialogs(), 1);
    EXPECT_EQ(labelText("orderAlarmTitle"), u"ມີອໍເດີໃໝ່ເຂົ້າມາ!"_s);
    EXPECT_EQ(labelText("orderAlarmCount"), u"ຈຳນວນ 2 ລາຍການ"_s);
    EXPECT_EQ(labelText("orderAlarmIcon"), u"🔔"_s);
    EXPECT_EQ(sounds->played, QStringList{u"sounds/bell.mp3"_s});
    EXPECT_EQ(printed.size(), 2u);

    // Another order while it is open: the same dialog, the count raised, the sound restarted.
    save(pendingtest::pendingOrder(u"P-3"_s, clock.nowMs()));
    settle();
    EXPECT_EQ(dialogs(), 1);
    EXPECT_EQ(screen()->notices()->alarm().count(), 3);
    // The log reaches 3: the first bell, the restart for the third order, and one repeat as the
    // clock moves 3 seconds.
    clock.advance(3000);
    EXPECT_EQ(sounds->played.size(), 3);

    // A tap outside does not close it.
    find<QWidget>("orderAlarmDialog")->setFocus();
    // The key sent is Escape, which would close an ordinary dialog; this one has to stay until a
    // button is used.
    QTest::keyClick(find<QWidget>("orderAlarmDialog"), Qt::Key_Escape);
    settle();
    EXPECT_EQ(dialogs(), 1);

    click("orderAlarmMute");
    uitest::flushDeletes();
    EXPECT_EQ(dialogs(), 0);
    EXPECT_FALSE(screen()->notices()->alarm().isRinging());
    // Nine seconds is three times the step that gave a repeat above, so an alarm still running
    // would show in the log.
    clock.advance(9000);
    EXPECT_EQ(sounds->played.size(), 3);
    EXPECT_TRUE(shown("posScreen"));
}

TEST_F(CounterAlarm, DeliveryDialogOpensTheDeliveryMonitor)
{
    open();
    // The order type Delivery changes the title and the icon, and also where the view button
    // leads.
    save(pendingtest::pendingOrder(u"D-1"_s, clock.nowMs(), u"Delivery"_s));
    settle();
    ASSERT_EQ(dialogs(), 1);
    EXPECT_EQ(labelText("orderAlarmTitle"), u"ມີອໍເດີ Delivery ໃໝ່!"_s);
    EXPECT_EQ(labelText("orderAlarmIcon"), u"🛵"_s);
    click("orderAlarmView");
    settle();
    uitest::flushDeletes();
    EXPECT_EQ(dialogs(), 0);
    auto *page = find<QWidget>("deliveryMonitorPage");
    ASSERT_TRUE(page);
    // The shop id in the page arguments has to be that of the user at the counter.
    EXPECT_EQ(page->property("shopId").toString(), u"s1"_s);
}

TEST_F(CounterAlarm, ViewOpensTheProgramsKitchenDisplay)
{
    open();
    save(pendingtest::pendingOrder(u"P-1"_s, clock.nowMs(), {}, u"A1"_s));
    settle();
    ASSERT_EQ(dialogs(), 1);
    click("orderAlarmView");
    settle();
    uitest::flushDeletes();
    EXPECT_EQ(dialogs(), 0);
    // The fixture registers no kitchen page of its own, so the name is read from whatever page is
    // now on top.
    QWidget *top = root->navigator()->top();
    ASSERT_TRUE(top);
    EXPECT_EQ(top->objectName(), u"kitchenMonitor"_s) << "the kitchen page as the program registers it";
}

TEST_F(CounterAlarm, NoticesForCallsAndOnlineOrders)
{
    open();
    // Two new documents in different collections give two bars. A call's bar is keyed by its
    // document id, while the online bar has a plain key and shows a count.
    shop->documents().setDoc(
            u"calls"_s, u"c1"_s, Json{{"status", "new"}, {"table", "B2"}, {"type", "water"}});
    shop->documents().setDoc(
            u"online_orders"_s, u"o1"_s, Json{{"status", "new"}, {"createdMs", clock.nowMs()}});
    settle();
    ui::NoticeStrip &strip = screen()->notices()->notices();
    ASSERT_EQ(strip.count(), 2);
    QFrame *call = strip.bar(u"call:c1"_s);
    ASSERT_TRUE(call);
    // Only the end of the text is compared: the phrase chosen for the type water.
    EXPECT_TRUE(call->findChild<QLabel *>(u"counterNoticeText"_s)
                        ->text()
                        .endsWith(u" — ຂໍນ້ຳ / ຖ້ວຍ-ບ່ວງ"_s));
    auto *ack = call->findChild<QPushButton *>(u"counterNoticeAction"_s);
    EXPECT_EQ(ack->text(), u"ຮັບຊາບ ✓"_s);
    ack->click();
    settle();
    // Acknowledging writes the status back to the call's document, and its bar goes while the
    // online one stays.
    EXPECT_EQ((*shop->documents().doc(u"calls"_s, u"c1"_s))["status"], "done");
    EXPECT_EQ(strip.count(), 1);

    QFrame *online = strip.bar(u"online"_s);
    ASSERT_TRUE(online);
    EXPECT_EQ(online->findChild<QLabel *>(u"counterNoticeText"_s)->text(),
            u"🛍️ ອໍເດີອອນລາຍໃໝ່ 1 ລາຍການ"_s);
    online->findChild<QPushButton *>(u"counterNoticeAction"_s)->click();
    settle();
    EXPECT_TRUE(find<QWidget>("onlineOrdersPage"));
}

TEST_F(CounterAlarm, RelayFailureShowsEightSecondsAndReconcileUntilSeen)
{
    open();
    ui::NoticeStrip &strip = screen()->notices()->notices();
    // The signal is emitted by hand, so the notice is tested without a real print job failing.
    Q_EMIT screen()->notices()->watches().relayFailed(
            u"🖨️ ພິມງານຈາກ Tablet ບໍ່ອອກ: paper"_s);
    ASSERT_TRUE(strip.bar(u"relay"_s));
    // Checks the limit from both sides: still there at 7,999 ms, gone at 8,000.
    clock.advance(7999);
    EXPECT_TRUE(strip.bar(u"relay"_s));
    clock.advance(1);
    settle();
    EXPECT_FALSE(strip.bar(u"relay"_s));

    shop->setReconcileResult(data::StockReconcileResult{});
    settle();
    EXPECT_EQ(strip.count(), 0) << "nothing changed, nothing shown";
    // One product went from 3 to 5. The text counts corrected products, so it says 1, not the
    // difference of 2.
    shop->setReconcileResult(data::StockReconcileResult{
            {Json{{"id", "a"}, {"name", "ນ້ຳ"}, {"before", 3}, {"after", 5}}}, std::nullopt});
    settle();
    QFrame *bar = strip.bar(u"reconcile"_s);
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->findChild<QLabel *>(u"counterNoticeText"_s)->text(),
            u"📦 ປັບສະຕັອກໃຫ້ກົງກັບເຊີເວີ 1 ລາຍການ"_s);
    // A minute is far beyond the eight seconds of the relay notice, so this bar clearly has no
    // such timeout.
    clock.advance(60000);
    EXPECT_TRUE(strip.bar(u"reconcile"_s)) << "stays until seen or dismissed";
    bar->findChild<QPushButton *>(u"counterNoticeClose"_s)->click();
    settle();
    EXPECT_EQ(strip.count(), 0);
}

} // namespace
