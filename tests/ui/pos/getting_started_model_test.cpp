/*
 * Checks when the getting-started wizard opens for a shop and which steps its card lists, using a
 * clock moved by hand and preferences kept in memory. A test builds a model, mostly around a pull
 * coroutine that writes to the shop's repository after waits on that clock, starts the onboarding
 * through the fixture, then advances the clock and calls deliver(). The wizard and header
 * callbacks raise counters, which the tests read afterwards. The clock has to be advanced before
 * deliver(), because the waits end on it.
 */
#include "ui/pos/getting_started_model.h"
#include "support/money_values.h"

#include "base/async.h"
#include "base/prefs.h"
#include "core/catalogue/product.h"
#include "data/repo_fixture.h"

#include <QPointer>

using namespace repotest;
using namespace Qt::StringLiterals;

namespace {

class GettingStarted : public RepoTest
{
protected:
    // Models built in one test share the shop, the preferences and the clock; they differ by shop
    // id and pull. Without a pull the function is left empty.
    std::unique_ptr<ui::GettingStartedModel> model(
            const char *shopId = "s1", std::function<QCoro::Task<>()> pull = {})
    {
        return std::make_unique<ui::GettingStartedModel>(
                ui::GettingStartedModel::Services{*shop, prefs, clock, std::move(pull)},
                QString::fromLatin1(shopId));
    }
    // Runs the onboarding with a counted wizard; `waitMs` of clock are let pass meanwhile.
    void onboard(ui::GettingStartedModel &m, qint64 waitMs = 0)
    {
        // The coroutine goes on using the model across its waits, so the caller has to keep `m`
        // alive.
        base::spawn(m.maybeOnboard(
                            [this]() -> QCoro::Task<> {
                                ++wizards;
                                co_return;
                            },
                            [] { return true; }, [this] { ++headerReads; }),
                u"test onboarding"_s);
        // The onboarding has been started by now, so its waits are already on the clock and this
        // advance counts towards them.
        clock.advance(waitMs);
        deliver();
    }

    base::MemoryPrefs prefs;
    int wizards = 0;
    int headerReads = 0;
};

// Waits on the clock, then gives the shop its configuration, as a pull would.
QCoro::Task<> pullArriving(base::Clock *clock, data::PosRepository *repo, qint64 afterMs)
{
    co_await base::delay(*clock, afterMs);
    repo->documents().saveShopConfig({{"shopName", "Mai Cafe"}});
}

// A large shop's first pull: a product every `everyMs`, `count` times, then the configuration
// (or, without `config`, nothing more for an hour).
QCoro::Task<> pullLong(
        base::Clock *clock, data::PosRepository *repo, qint64 everyMs, int count, bool config)
{
    // With `everyMs` 15000 and `count` 4 the products land at 15, 30, 45 and 60 s, and the
    // configuration at 75 s.
    for (int i = 0; i < count; ++i) {
        co_await base::delay(*clock, everyMs);
        repo->catalogue().saveProduct(
                core::Product(u"p%1"_s.arg(i), u"Item"_s, testmoney::kip(1000), u"Food"_s, {}));
    }
    co_await base::delay(*clock, everyMs);
    if (config)
        repo->documents().saveShopConfig({{"shopName", "Mai Cafe"}});
    else
        co_await base::delay(*clock, 3600000);
}

// An hour is far longer than the test using it advances the clock, so this pull neither writes nor
// ends.
QCoro::Task<> pullNever(base::Clock *clock)
{
    co_await base::delay(*clock, 3600000);
}

TEST_F(GettingStarted, AShopWithANameButNotOnboardedGetsNoWizard)
{
    // `onboarded` is explicitly false, so it is the name that has to keep the wizard away.
    shop->documents().saveShopConfig({{"onboarded", false}, {"shopName", "ຮ້ານນ້ອຍ"}});
    int pulls = 0;
    auto m = model("s1", [&pulls]() -> QCoro::Task<> {
        ++pulls;
        co_return;
    });
    onboard(*m);
    EXPECT_EQ(wizards, 0);
    EXPECT_EQ(pulls, 0) << "a shop that is set up is not pulled first";
    EXPECT_FALSE(m->isActive());
}

TEST_F(GettingStarted, AConfigurationPulledWithinTwentySecondsMeansNoWizard)
{
    auto m = model("s1", [this] { return pullArriving(&clock, shop, 15000); });
    onboard(*m, 15000);
    EXPECT_EQ(wizards, 0);
    EXPECT_FALSE(m->isActive());
}

TEST_F(GettingStarted, AfterTwentySecondsWithoutSetUpTheWizardOpensAndTheCardTurnsOn)
{
    auto m = model("s1", [this] { return pullNever(&clock); });
    // One millisecond short of the limit, so the single step below pins the boundary at 20,000 ms.
    onboard(*m, 19999);
    EXPECT_EQ(wizards, 0) << "still waiting for the pull";
    clock.advance(1);
    deliver();
    EXPECT_EQ(wizards, 1);
    EXPECT_TRUE(m->isActive());
    // The flag is stored under its name plus the shop id, here `gs_active` and `s1`.
    EXPECT_TRUE(prefs.getBool(u"gs_active_s1"_s));
    EXPECT_EQ(headerReads, 1);
}

TEST_F(GettingStarted, APullThatKeepsWritingIsWaitedForPastTwentySeconds)
{
    struct Case
    {
        const char *name;
        bool config;
        int wizards;
    };
    // Both cases share the fixture's shop, counter and preferences, so the counter and the flag
    // are reset first and the configuration is deleted last; left in place, it would make the
    // second case a shop already set up.
    for (const Case c : {Case{"configuration at last", true, 0}, Case{"then silence", false, 1}}) {
        SCOPED_TRACE(c.name);
        wizards = 0;
        prefs.setBool(u"gs_active_s1"_s, false);
        auto m = model("s1", [this, c] { return pullLong(&clock, shop, 15000, 4, c.config); });
        onboard(*m);
        for (int i = 0; i < 5; ++i) {
            clock.advance(15000);
            deliver();
        }
        EXPECT_EQ(wizards, 0) << "75 s in, a product every 15 s: still waiting";
        // The last product came at 60 s, so at 95 s the silent case has been quiet for 35 s, past
        // the limit, while the other got its configuration at 75 s.
        clock.advance(20000);
        deliver();
        EXPECT_EQ(wizards, c.wizards);
        shop->documents().deleteDoc(u"config"_s, u"main"_s);
        deliver();
    }
}

TEST_F(GettingStarted, FlagsOfOneShopDoNotShowForAnother)
{
    auto a = model("A");
    // Both models write to the same preferences, so the shop id in the key is what keeps them
    // apart.
    a->setFlag(u"gs_active"_s, true);
    a->setFlag(u"gs_noprinter"_s, true);
    auto b = model("B");
    EXPECT_TRUE(a->isActive());
    EXPECT_TRUE(a->printerSkipped());
    EXPECT_FALSE(b->isActive());
    EXPECT_FALSE(b->printerSkipped());
    EXPECT_TRUE(b->isExpanded());
}

TEST_F(GettingStarted, StepsFollowTheShopAndThePrinterSettings)
{
    auto m = model();
    ui::GettingStartedModel::Progress progress;
    // Joins the step ids in order and marks a finished one with `+`; `progress` is captured by
    // reference, so later changes show in the next call.
    auto ids = [&] {
        QStringList out;
        for (const ui::StartStep &s : m->steps(progress))
            out << s.id + (s.done ? u"+"_s : QString());
        return out.join(u' ');
    };
    EXPECT_EQ(ids(), u"product shift printer sale online"_s);
    // Hiding the online step drops it from the list rather than marking it done.
    progress.onlineHidden = true;
    progress.hasProduct = true;
    progress.hasSales = true; // a sale also counts for the shift
    EXPECT_EQ(ids(), u"product+ shift+ printer sale+"_s);
    // Written straight into the preferences without going through the model, hence the load()
    // after it.
    prefs.setString(u"win_printer_name"_s, u"EPSON TM"_s);
    m->load();
    EXPECT_EQ(ids(), u"product+ shift+ printer+ sale+"_s);
}

} // namespace
