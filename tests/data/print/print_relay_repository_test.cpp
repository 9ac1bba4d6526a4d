// The relay's jobs as the shop's repository stores them in `print_jobs`.

#include "base/random.h"
#include "core/print/relay/print_relay.h"
#include "data/repo_fixture.h"

#include <nlohmann/json.hpp>

namespace {

using repotest::RepoTest;
using testsupport::run;

// Sends picture, kitchen and raw jobs through a real relay whose writer puts each job straight
// into the fixture shop's document store, then reads the store back to check the fields, the size
// limit and the refusals. SetUp turns sending on in the prefs and registers the writer, so a send
// goes from the relay through that lambda into `print_jobs`. TearDown removes the writer by its
// token before the base fixture is torn down, because the lambda reaches into `shop`.
class RelayJobs : public RepoTest
{
protected:
    void SetUp() override
    {
        RepoTest::SetUp();
        prefs.setBool(QStringLiteral("print_relay_send"), true);
        prefs.setString(QStringLiteral("print_relay_device_id"), QStringLiteral("k7qm2xa1b2"));
        token = relay.setWriter([this](QString id, base::Json job) -> QCoro::Task<> {
            shop->documents().setDoc(QStringLiteral("print_jobs"), id, job);
            co_return;
        });
    }
    void TearDown() override
    {
        relay.clearWriter(token);
        RepoTest::TearDown();
    }
    core::RelayContext ctx() { return core::RelayContext{prefs, clock, random, &ordinary}; }

    base::MemoryPrefs prefs;
    // Same seed as `relaySeed` but a separate generator, so drawing from one does not move the
    // other on.
    base::SeededRandom ordinary{7};
    base::SeededRandom relaySeed{7};
    core::PrintRelay relay{relaySeed};
    quint64 token = 0;
};

TEST_F(RelayJobs, StoredDocumentCarriesTheCommonFields)
{
    // 1350000 bytes still pass. Base64 makes 4 characters of every 3 bytes, hence the 1800000
    // characters expected below.
    run(relay.sendPng(ctx(), QByteArray(1350000, 'p'), QStringLiteral("80mm"), QStringLiteral("pay"),
                                  QByteArray("qr")));
    const auto jobs = shop->documents().docs(QStringLiteral("print_jobs"));
    ASSERT_EQ(jobs.size(), 1u);
    const base::Json &job = jobs[0];
    const QString id = QString::fromStdString(job["id"].get<std::string>());
    // The id carries the clock's time and the first six characters of the device id.
    EXPECT_TRUE(id.startsWith(QStringLiteral("pj_%1_k7qm2x").arg(clock.nowMs()))) << id.toStdString();
    EXPECT_EQ(job["kind"], "png");
    EXPECT_EQ(job["paper"], "80mm");
    EXPECT_EQ(job["png"].get<std::string>().size(), 1800000u);
    EXPECT_EQ(job["qr"], "cXI=");
    EXPECT_EQ(job["qrData"], "pay");
    EXPECT_EQ(job["status"], "new");
    EXPECT_EQ(job["ms"], clock.nowMs());
    EXPECT_EQ(job["fromId"], "k7qm2xa1b2");
    // No device name is set here, so the label is built from the first four characters of the
    // device id, in capitals.
    EXPECT_EQ(job["from"], "Windows · K7QM");
    // The stored JSON itself holds no id: readers get it from the document key.
    const base::Json raw = base::parseJson(scalar("SELECT json FROM docs WHERE col = ?", QStringLiteral("print_jobs")).toUtf8());
    EXPECT_FALSE(raw.contains("id"));
}

TEST_F(RelayJobs, TooLargeAPictureStoresNothing)
{
    // One byte more than the picture that passes above; 1350001 / 1024 gives the 1318 whole KB of
    // the message.
    try {
        run(relay.sendPng(ctx(), QByteArray(1350001, 'p'), QStringLiteral("80mm"), std::nullopt,
                                      std::nullopt));
        FAIL() << "the picture was sent";
    } catch (const base::Error &e) {
        EXPECT_EQ(e.message(), QStringLiteral("ໃບນີ້ຍາວເກີນ ສົ່ງໄປສະຖານີພິມບໍ່ໄດ້ (1318 KB)"));
    }
    EXPECT_TRUE(shop->documents().docs(QStringLiteral("print_jobs")).empty());
}

TEST_F(RelayJobs, KitchenJobIsADeepCopyWithoutStationForAll)
{
    base::Json order = {{"id", "INV-1"}, {"items", base::Json::array({{{"quantity", 2}}})}};
    run(relay.sendKitchen(ctx(), order, std::nullopt));
    run(relay.sendKitchen(ctx(), order, QStringLiteral("bar")));
    auto jobs = shop->documents().docs(QStringLiteral("print_jobs"));
    ASSERT_EQ(jobs.size(), 2u);
    // False sorts before true, so the job for all stations comes first whatever order the store
    // returns.
    std::sort(jobs.begin(), jobs.end(), [](const base::Json &a, const base::Json &b) { return a.contains("onlyStation") < b.contains("onlyStation"); });
    EXPECT_FALSE(jobs[0].contains("onlyStation"));
    EXPECT_EQ(jobs[1]["onlyStation"], "bar");
    EXPECT_EQ(jobs[0]["order"], order);
}

TEST_F(RelayJobs, NoWriterNoJob)
{
    relay.clearWriter(token);
    // The send pref is still on, so it is the missing writer alone that turns sending off.
    EXPECT_FALSE(relay.sending(prefs));
    try {
        run(relay.sendRaw(ctx(), "x", QStringLiteral("58mm")));
        FAIL() << "sent without a writer";
    } catch (const base::Error &e) {
        EXPECT_EQ(e.message(), QStringLiteral("ສົ່ງງານພິມບໍ່ໄດ້ — ເປີດໜ້າຂາຍກ່ອນ"));
    }
}

} // namespace
