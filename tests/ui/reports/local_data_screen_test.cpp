// The local-data screen over a real store, box file and document facade, driven offscreen by
// object names: the counts it shows, the progress of a fill, stop, and the clear question.

#include "ui/reports/local_data_screen.h"

#include "core/money/shop_currency.h"
#include "data/orders/order_cache.h"
#include "data/orders/order_count_source.h"
#include "data/reports/stats_fixture.h"
#include "ui/kit/widgets/lao_label.h"
#include "ui/kit/pages/root_window.h"
#include "ui/reports/local_data_model.h"

#include <QCheckBox>
#include <QProgressBar>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

using base::Json;

// Drives the local-data screen through a fill, a stop and a clear, with the shop's bill count
// coming from a stub whose number or failure the test sets. Tests store bills with sales(), open()
// the screen, click by object name and let runUntil() move the manual clock through the pauses of
// a fill; text() then reads the labels. The screen and the direct checks use the same stats box,
// so what is shown can be compared with what is stored.
class FixedOrderCount : public data::OrderCountSource
{
public:
    QCoro::Task<int> countOrders(QString) override
    {
        if (fail)
            throw std::runtime_error("no count here");
        co_return count;
    }
    int count = 0;
    bool fail = false;
};

class LocalDataScreenTest : public statstest::StatsTest
{
protected:
    void SetUp() override
    {
        StatsTest::SetUp();
        ui::RootWindow::Options o;
        o.home = [] { return new QWidget; };
        root = std::make_unique<ui::RootWindow>(clock, std::move(o));
        root->resize(800, 600);
        root->show();
        cache = std::make_unique<data::OrderCache>(&prefs, &counter);
    }
    void TearDown() override
    {
        screen.reset();
        root.reset();
        testsupport::spin();
        StatsTest::TearDown();
    }
    void open()
    {
        screen = std::make_unique<ui::LocalDataScreen>(
                *stats, *cache, u"s1"_s, core::ShopCurrency::kip);
        screen->show();
        testsupport::spin();
    }
    // Pages wait 10 ms between them, on the manual clock.
    void withPauses()
    {
        // Has to be called before open(), which hands *stats to the screen.
        makeStats(10);
    }
    // Looks under root first, then in the screen. A missing label gives a marker text, so the
    // expectation fails and prints it instead of reading a null pointer.
    QString text(const char *key)
    {
        auto *label = root->findChild<ui::kit::LaoLabel *>(QString::fromLatin1(key));
        if (!label)
            label = screen->findChild<ui::kit::LaoLabel *>(QString::fromLatin1(key));
        return label ? label->plainText() : u"(missing)"_s;
    }
    template<typename T = QPushButton>
    T *find(const char *key)
    {
        // The screen is made without root as its parent, so both trees have to be searched. open()
        // must have run before.
        if (T *w = screen->findChild<T *>(QString::fromLatin1(key)))
            return w;
        return root->findChild<T *>(QString::fromLatin1(key));
    }
    void sales(int n, int days, const char *status = nullptr)
    {
        store().atomically([&] {
            for (int i = 0; i < n; ++i) {
                // The status is part of the id, so calls with different statuses do not overwrite
                // each other's bills. i % days deals the bills out over the days in turn, and the
                // added i ms keeps their times apart.
                sale(QStringLiteral("INV-%1-%2").arg(status ? status : "ok").arg(i),
                        localMs(2025, 3, 1, 9) + qint64(i % days) * 86400000 + i, 1000,
                        status ? Json{{"status", status}} : Json::object());
            }
        });
    }
    // Lets a fill run, moving the clock through its pauses, until `done` holds.
    void runUntil(const std::function<bool()> &done)
    {
        // Spins, then jumps the clock to the next due timer, for at most 10,000 rounds. done() is
        // checked again after the spin because a jump made once the state is reached would let the
        // fill go on, and a wait for 400 bills would overshoot.
        for (int i = 0; i < 10000 && !done(); ++i) {
            testsupport::spin(1);
            if (!done() && clock.pendingTimers() > 0)
                clock.setNowMs(clock.nextDueMs());
        }
        ASSERT_TRUE(done());
    }

    // Declared before cache, which is given a pointer to it: members are destroyed in reverse
    // order, so the counter outlives the cache.
    FixedOrderCount counter;
    std::unique_ptr<data::OrderCache> cache;
    std::unique_ptr<ui::RootWindow> root;
    std::unique_ptr<ui::LocalDataScreen> screen;
};

TEST_F(LocalDataScreenTest, FillShowsCountedBillsAndDays)
{
    sales(1234, 30);
    sales(5, 3, "voided");
    sales(5, 3, "pending");
    sales(5, 3, "awaiting");
    // 1,234 + 5 + 5 + 5. The 15 voided, pending and awaiting bills are downloaded, so done()
    // reaches 1,249, but they stay out of the 1,234 counted ones. Their 3 days lie within the 30,
    // so the day count is not raised.
    counter.count = 1249;
    open();
    EXPECT_EQ(text("localDataRollupBills"), u"0 ໃບ"_s);
    EXPECT_EQ(text("localDataDays"), u"0 ວັນ"_s);
    EXPECT_EQ(text("localDataShopBills"), u"— (ໃຊ້ບ່ໄດ້ບນຄອມ)"_s);

    find("localDataDownload")->click();
    // isDownloading() may still be false before the fill has begun; done() > 0 rules that moment
    // out.
    runUntil([&] { return !screen->model()->isDownloading() && screen->model()->done() > 0; });
    EXPECT_EQ(text("localDataRollupBills"), u"1,234 ໃບ"_s);
    EXPECT_EQ(text("localDataDays"), u"30 ວັນ"_s);
    EXPECT_EQ(text("localDataShopBills"), u"1,249 ໃບ"_s); // counted first
    EXPECT_EQ(screen->model()->done(), 1249);
}

TEST_F(LocalDataScreenTest, ProgressAgainstTheCountOrWithoutOne)
{
    sales(1000, 10);
    withPauses();
    for (const bool failing : {false, true}) {
        SCOPED_TRACE(failing ? "count fails" : "count 1,000");
        // The first pass leaves 400 bills in the box, and the second has to start from an empty
        // one.
        testsupport::run(stats->reset(u"s1"_s));
        counter.count = 1000;
        counter.fail = failing;
        open();
        find("localDataDownload")->click();
        runUntil([&] { return screen->model()->done() >= 400; });
        auto *bar = find<QProgressBar>("localDataProgress");
        ASSERT_TRUE(bar);
        EXPECT_TRUE(bar->isVisibleTo(screen.get()));
        EXPECT_FALSE(find("localDataDownload")->isVisibleTo(screen.get()));
        EXPECT_FALSE(find<QCheckBox>("localDataUseLocal")->isEnabled());
        EXPECT_FALSE(find("localDataClear")->isEnabled());
        if (!failing) {
            EXPECT_EQ(text("localDataProgressText"), u"ກຳລັງໂຫຼດ... 400 / 1,000"_s);
            EXPECT_EQ(bar->maximum(), 1000);
            EXPECT_EQ(bar->value(), 400);
        } else {
            EXPECT_EQ(text("localDataProgressText"), u"ກຳລັງໂຫຼດ... 400"_s);
            EXPECT_EQ(bar->maximum(), 0); // no value
        }
        // Stop: the fill ends after the page it is on.
        find("localDataStop")->click();
        runUntil([&] { return !screen->model()->isDownloading(); });
        EXPECT_EQ(text("localDataRollupBills"), u"400 ໃບ"_s);
        screen.reset();
    }
}

TEST_F(LocalDataScreenTest, ClearAsksFirst)
{
    sales(30, 3);
    download();
    open();
    ASSERT_EQ(text("localDataRollupBills"), u"30 ໃບ"_s);

    find("localDataClear")->click();
    testsupport::spin();
    ASSERT_TRUE(find("action-close"));
    find("action-close")->click(); // "ຍົກເລີກ"
    testsupport::spin();
    // Without this the old dialog could still be there when action-primary is looked up, and the
    // click would go to the wrong one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the closed dialog
    EXPECT_EQ(text("localDataRollupBills"), u"30 ໃບ"_s);
    // Asks the box itself, so a cancel that kept the label but lost the days would be caught.
    EXPECT_EQ(testsupport::run(stats->dayCount(u"s1"_s)), 3);

    find("localDataClear")->click();
    testsupport::spin();
    ASSERT_TRUE(find("action-primary"));
    find("action-primary")->click(); // "ລບ"
    testsupport::spinUntil([&] { return text("localDataRollupBills") == u"0 ໃບ"_s; });
    EXPECT_EQ(text("localDataRollupBills"), u"0 ໃບ"_s);
    EXPECT_EQ(text("localDataDays"), u"0 ວັນ"_s);
    EXPECT_FALSE(mark());

    // The switch is kept in the preferences.
    find<QCheckBox>("localDataUseLocal")->click();
    EXPECT_TRUE(cache->isEnabled(u"s1"_s));
}

} // namespace
