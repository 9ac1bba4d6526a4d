// The delivery monitor offscreen over a real store on the fixture's clock: cards and tabs, the
// links it opens, the slip, the title's language, and completing an unpaid order.

#include "core/money/shop_finance.h"
#include "core/print/transport/system_printing.h"
#include "data/repo_fixture.h"
#include "ui/delivery/delivery_monitor_screen.h"
#include "ui/kit/pages/navigator.h"
#include "ui/kit/pages/root_window.h"
#include "ui/kit/pages/shell_notifiers.h"
#include "ui/online/online_pill.h"

#include <QLabel>
#include <QPushButton>

#include <deque>

namespace {

using base::Json;

// Keeps each link instead of opening it and reports success, so a test can check both how many
// links were opened and what they were.
class RecordingUrls final : public core::UrlOpener
{
public:
    bool openUrl(const QUrl &url) override
    {
        opened << url;
        return true;
    }
    QList<QUrl> opened;
};

// Answers the screen's questions from its fields, at once and without showing anything. An
// optional left empty stands for a prompt the user dismissed; the errors shown are collected for
// the test to read.
class ScriptedDeliveryPrompts final : public ui::DeliveryPrompts
{
public:
    QCoro::Task<std::optional<QString>> cancelReason() override { co_return reason; }
    QCoro::Task<std::optional<QString>> feeText(QString, QString) override { co_return fee; }
    QCoro::Task<std::optional<QString>> paymentMethod() override
    {
        // Counted before the answer is given, so a dismissed prompt counts as asked too.
        ++methodAsked;
        co_return method;
    }
    QCoro::Task<bool> noShift() override { co_return false; }
    QCoro::Task<bool> confirmSpamClean() override { co_return true; }
    void showProgress(std::function<void()>) override {}
    void setProgress(const QString &) override {}
    void closeProgress() override {}
    void showError(const QString &e) override { errors << e; }
    std::optional<QString> reason;
    std::optional<QString> fee;
    std::optional<QString> method;
    int methodAsked = 0;
    QStringList errors;
};

// Shows the monitor in a real root window over the store of RepoTest. Orders are written with
// putDelivery() before open(), and the cards are then reached by order id through card(), in() and
// text().
class DeliveryMonitorTest : public repotest::RepoTest
{
protected:
    void SetUp() override
    {
        RepoTest::SetUp();
        ui::RootWindow::Options options;
        options.home = [] { return new QWidget; };
        // The window and the screen share these notifiers, so one change of `locale` reaches both.
        options.notifiers = &notifiers;
        _root = std::make_unique<ui::RootWindow>(clock, std::move(options));
        _root->resize(900, 1400);
        _root->show();
        testsupport::spin();
        // Opens the shift whose id, S1, open() hands to the screen as the current one.
        shop->documents().setDoc(
                QStringLiteral("shifts"), QStringLiteral("S1"), Json{{"isOpen", true}});
    }
    void TearDown() override
    {
        // The window goes first, while the store, prompts and links its screen refers to still
        // exist. Deferred deletions are then sent explicitly, because an ordinary pass over the
        // events may leave them queued, and only after that is the store taken down.
        _root.reset();
        testsupport::spin();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        RepoTest::TearDown();
    }
    // Stores a pending order for delivery, dated `ageMs` before the fixture's clock.
    void putDelivery(const char *id, Json extra, qint64 ageMs = 0)
    {
        Json o{{"id", id}, {"dateMs", clock.nowMs() - ageMs}, {"items", Json::array()}, {"totalAmount", 500},
               {"discount", 0}, {"finalAmount", 500}, {"paymentMethod", "Pending"}, {"orderType", "Delivery"},
               {"status", "pending"}, {"cashierName", "web"}};
        // Merged last, so a key in `extra` replaces the default of the same name and a new key is
        // added.
        o.update(extra);
        shop->orders().saveOrderMap(o);
    }
    // The screen keeps working with `prompts` and `urls` after this returns; both are members of
    // the fixture and outlive the window that shows it.
    ui::DeliveryMonitorScreen &open()
    {
        ui::DeliveryMonitorModel::Context context{
                *shop, clock, finance, QStringLiteral("Keo"), QStringLiteral("S1"), true};
        _screen = new ui::DeliveryMonitorScreen(std::move(context), {}, notifiers.locale, &prompts, &urls);
        _root->navigator()->push(_screen);
        testsupport::spin();
        return *_screen;
    }
    // The cards share one object name, so they are told apart by the accessible name, which holds
    // the order's id. Null means the order has no card, which tests use to show that it is in no
    // visible tab.
    QWidget *card(const char *id)
    {
        for (QWidget *c : _screen->findChildren<QWidget *>(QStringLiteral("delivery-card")))
            if (c->accessibleName() == QLatin1String(id))
                return c;
        return nullptr;
    }
    // Null when either the card or the named child in it is missing.
    template <typename T = QWidget>
    T *in(const char *id, const char *key)
    {
        QWidget *c = card(id);
        return c ? c->findChild<T *>(QString::fromLatin1(key)) : nullptr;
    }
    QString text(const char *id, const char *key)
    {
        auto *l = in<QLabel>(id, key);
        return l ? l->text().remove(QChar(0x200B)) : QStringLiteral("<none>");
    }

    ui::ShellNotifiers notifiers; // the window's and the screen's language
    core::ShopFinance finance; // the shop's base currency (kip)
    std::unique_ptr<ui::RootWindow> _root;
    // Not owned here: the pointer is good only until `_root` is reset.
    ui::DeliveryMonitorScreen *_screen = nullptr;
    ScriptedDeliveryPrompts prompts;
    RecordingUrls urls;
};

// The LL keeps the product in 64 bits. One day is 86,400,000 ms and 31 days are 2,678,400,000,
// more than a 32-bit int can hold.
constexpr qint64 kMonitorDay = 24LL * 60 * 60 * 1000;

// The three orders differ in what a card can offer: D-new has coordinates and a blank phone,
// D-bare a phone but no place, and D-old is past the age the monitor shows.
TEST_F(DeliveryMonitorTest, CardsTabsAndLinks)
{
    putDelivery("D-new", Json{{"deliveryLat", 17.9}, {"deliveryLng", 102.6}, {"customerPhone", "   "}});
    putDelivery("D-old", Json{{"deliveryStatus", "Delivered"}}, 31 * kMonitorDay);
    putDelivery("D-bare", Json{{"customerPhone", "020 555"}}, 1000);
    ui::DeliveryMonitorScreen &screen = open();
    EXPECT_TRUE(card("D-new"));
    EXPECT_TRUE(card("D-bare"));
    EXPECT_EQ(in<ui::OnlinePill>("D-new", "delivery-status")->text(), QStringLiteral("ລໍຖ້າຮັບ"));
    EXPECT_EQ(in<QPushButton>("D-new", "delivery-step")->text(), QStringLiteral("ຮັບອໍເດີ"));
    EXPECT_EQ(text("D-new", "delivery-address-text"), QStringLiteral("ທີ່ຢູ່: -  📍"));
    EXPECT_EQ(text("D-new", "delivery-address-go"), QStringLiteral("ນຳທາງ"));
    EXPECT_FALSE(in("D-new", "delivery-call")) << "a blank phone offers no call";
    in<QPushButton>("D-new", "delivery-address")->click();
    ASSERT_EQ(urls.opened.size(), 1);
    EXPECT_TRUE(urls.opened[0].toString().contains(QStringLiteral("17.9")));
    in<QPushButton>("D-new", "delivery-phone")->click();
    in<QPushButton>("D-bare", "delivery-address")->click();
    // The count is still 1 after two more clicks, one on each card, so neither opened a link.
    EXPECT_EQ(urls.opened.size(), 1) << "neither coordinates nor address, nor a blank phone, open anything";
    in<QPushButton>("D-bare", "delivery-phone")->click();
    ASSERT_EQ(urls.opened.size(), 2);
    // The space in "020 555" is taken out for the tel: link.
    EXPECT_EQ(urls.opened[1].toString(), QStringLiteral("tel:020555"));

    screen.selectTab(1);
    testsupport::spin();
    EXPECT_FALSE(card("D-old")) << "31 days old: in no tab";
    EXPECT_TRUE(_screen->findChild<QLabel *>(QStringLiteral("delivery-empty")));

    // "###" is no slip that can be opened, so the screen must answer with a message.
    screen.showSlip(QStringLiteral("###"));
    EXPECT_EQ(screen.lastMessage(), QStringLiteral("ເປີດສະລິບບໍ່ໄດ້"));

    // Read before the language changes, to prove below that the title was not English all along.
    const QString lao = _screen->findChild<QLabel *>(QStringLiteral("delivery-title"))->text();
    notifiers.locale.setValue(QStringLiteral("en"));
    testsupport::spin();
    EXPECT_EQ(_screen->findChild<QLabel *>(QStringLiteral("delivery-title"))->text(), QStringLiteral("Delivery Monitor"));
    EXPECT_NE(lao, QStringLiteral("Delivery Monitor"));
    screen.selectTab(0);
    testsupport::spin();
    EXPECT_EQ(in<QPushButton>("D-new", "delivery-step")->text(), QStringLiteral("ຮັບອໍເດີ")) << "only the title follows";
}

// Steps the same order twice, first with the payment prompt dismissed and then with a method
// chosen. Only the second may change the order, and it must record delivery and payment together.
TEST_F(DeliveryMonitorTest, CompletingAnUnpaidOrderTakesThePaymentFirst)
{
    putDelivery("D-cod", Json{{"deliveryStatus", "Delivering"}, {"paymentStatus", "cod"}});
    ui::DeliveryMonitorScreen &screen = open();
    // run() waits for the whole step. `prompts.method` is still empty, so the question about
    // payment comes back without an answer.
    testsupport::run(screen.model().step(*shop->orders().orderDoc(QStringLiteral("D-cod"))));
    EXPECT_EQ(prompts.methodAsked, 1);
    EXPECT_EQ(shop->orders().orderDoc(QStringLiteral("D-cod"))->value("deliveryStatus", ""),
            "Delivering")
            << "a dismissed payment completes nothing";

    prompts.method = QStringLiteral("Cash");
    // The order is read from the store again, so the second step works on what the first one left
    // there.
    testsupport::run(screen.model().step(*shop->orders().orderDoc(QStringLiteral("D-cod"))));
    const Json done = *shop->orders().orderDoc(QStringLiteral("D-cod"));
    EXPECT_EQ(done["deliveryStatus"], "Delivered");
    EXPECT_EQ(done["paymentMethod"], "Cash");
    EXPECT_EQ(done["paymentStatus"], "paid");
    EXPECT_EQ(screen.lastMessage(), QStringLiteral("✅ ອັບເດດສະຖານະ: ສົ່ງສຳເລັດ"));
    // The cards are looked at only after the events have run, so the screen can take in the
    // changed order.
    testsupport::spin();
    EXPECT_FALSE(card("D-cod")) << "it left the first tab";
}

} // namespace
