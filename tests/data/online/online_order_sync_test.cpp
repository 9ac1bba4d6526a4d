// Recording and voiding through the sync, with its reports to a recording stand-in of the
// storefront: what is reported, what is not, and what the screen is told.

#include "data/online/online_order_sync.h"

#include "data/online/online_order_recorder.h"
#include "data/storefront/storefront_api.h"
#include "support/async_test.h"
#include "support/stub_server.h"

#include "data/repo_fixture.h"

#include <httplib.h>

#include <QNetworkAccessManager>

#include <mutex>

namespace {

using base::Json;

// Runs the real recorder and sync on a real store, with a stub in place of the storefront that
// logs each post. A test can then compare three things: the note for the screen, the requests
// sent, and the sale kept locally.
class OnlineSyncTest : public repotest::RepoTest
{
protected:
    void SetUp() override
    {
        RepoTest::SetUp();
        // The stub's handler runs on a server thread while the test reads the log and changes the
        // statuses, so both sides hold _lock.
        _stub.post(".*", [this](const httplib::Request &req, httplib::Response &res) {
            std::lock_guard guard(_lock);
            _posts.push_back(req.target + " " + req.body);
            // A match at position 0 makes this a prefix test. Claims and reports get separate
            // statuses, so a test can refuse one and still let the other through.
            const bool claim = req.target.rfind("/api/storefront/order-claims/", 0) == 0;
            res.status = claim ? _claimStatus : _status;
            res.set_content(claim && _claimStatus == 409 ? R"({"message":"taken"})" : "{}", "application/json");
        });
        _stub.start();
        _api = std::make_unique<data::StorefrontApi>(QString::fromStdString(_stub.baseUrl()),
                [] { return std::optional<QString>(QStringLiteral("tok")); }, _nam);
        _recorder = std::make_unique<data::OnlineOrderRecorder>(*shop, clock);
        _sync = std::make_unique<data::OnlineOrderSync>(*_recorder, *_api, *shop, QStringLiteral("Noy"));
    }

    // Hands over the log and empties it, so each check sees only the posts made since the previous
    // one.
    std::vector<std::string> posts()
    {
        std::lock_guard guard(_lock);
        return std::exchange(_posts, {});
    }
    // Affects reports only. The claim before them still gets 200, so the sale is booked before its
    // report is refused.
    void refuseReports()
    {
        std::lock_guard guard(_lock);
        _status = 500;
    }
    // Makes the stub answer claims with 409, as if another device had made the claim first.
    void claimTakenElsewhere()
    {
        std::lock_guard guard(_lock);
        _claimStatus = 409;
    }
    // The claim this device sent for o-1.
    std::string claimPost() const
    {
        // Must match the logged form exactly: the target, one space, then the body. The device id
        // is this store's own, so the test also proves who is claiming.
        return "/api/storefront/order-claims/o-1 {\"device\":\"" + shop->stockDeviceId().toStdString() + "\"}";
    }

    // The id is fixed at o-1, the one that claimPost and the expected report paths are written
    // for.
    static Json syncOrder(const char *status)
    {
        return Json{{"id", "o-1"}, {"status", status}, {"total", 1000}, {"payment", Json{{"method", "qr"}}},
                    {"items", Json::array({Json{{"productId", "p"}, {"price", 1000}}})}};
    }

    testsupport::StubServer _stub;
    QNetworkAccessManager _nam;
    // Members are destroyed in reverse order, so _sync goes before the recorder and the client it
    // was built on, and the client goes before _nam.
    std::unique_ptr<data::StorefrontApi> _api;
    std::unique_ptr<data::OnlineOrderRecorder> _recorder;
    std::unique_ptr<data::OnlineOrderSync> _sync;

private:
    std::mutex _lock;
    std::vector<std::string> _posts;
    int _status = 200;
    int _claimStatus = 200;
};

TEST_F(OnlineSyncTest, ReportsWhatWasDoneLocally)
{
    const std::string recorded = R"(/api/storefront/orders/o-1 {"action":"recorded"})";
    const std::string reversed = R"(/api/storefront/orders/o-1 {"action":"reversed"})";

    // Never recorded here: nothing reported, and the screen is told.
    data::OnlineSyncNote note =
            testsupport::run(_sync->reverse(syncOrder("cancelled"), {}, QStringLiteral("LAK")));
    EXPECT_TRUE(note.failed);
    EXPECT_EQ(note.text, data::OnlineOrderSync::noLocalSaleText());
    EXPECT_TRUE(posts().empty());

    // Recording twice claims once and reports twice; one sale.
    EXPECT_TRUE(testsupport::run(_sync->record(syncOrder("confirmed"), QStringLiteral("LAK")))
                        .text.isEmpty());
    EXPECT_TRUE(testsupport::run(_sync->record(syncOrder("confirmed"), QStringLiteral("LAK")))
                        .text.isEmpty());
    // Two recordings make three posts: claim and report for the first, and only a report for the
    // second, which finds the sale already there. Repeating the report lets a lost one be made
    // good.
    EXPECT_EQ(posts(), (std::vector<std::string>{claimPost(), recorded, recorded}));

    // The repair of a cancelled order voids with its reason; an already voided sale still reports.
    Json cancelled = syncOrder("cancelled");
    cancelled["reason"] = "out of stock";
    // The order's status decides what a repair does: a cancelled order is voided here, where an
    // unrecorded confirmed one would be booked. The reason is taken from the order itself.
    EXPECT_EQ(testsupport::run(_sync->fix(cancelled, QStringLiteral("LAK"))).text,
            QStringLiteral("ແກ້ແລ້ວ"));
    EXPECT_EQ((*shop->orders().orderDoc(QStringLiteral("o-1")))["voidReason"], "out of stock");
    EXPECT_EQ(
            testsupport::run(_sync->reverse(cancelled, {}, QStringLiteral("LAK"))).text, QString());
    // Neither reversal sends a claim; claiming belongs to recording alone.
    EXPECT_EQ(posts(), (std::vector<std::string>{reversed, reversed}));
}

TEST_F(OnlineSyncTest, FailuresShowOrStaySilent)
{
    // Without an id the attempt fails before any request goes out, so not even a claim is posted.
    const data::OnlineSyncNote noId =
            testsupport::run(_sync->record(Json{{"status", "confirmed"}}, QStringLiteral("LAK")));
    EXPECT_TRUE(noId.failed);
    EXPECT_EQ(noId.text, QStringLiteral("ລົງບິນບໍ່ໄດ້: order id"));
    EXPECT_TRUE(posts().empty());

    // Another device holds the claim: nothing is booked here, nothing reported.
    claimTakenElsewhere();
    const data::OnlineSyncNote taken =
            testsupport::run(_sync->record(syncOrder("confirmed"), QStringLiteral("LAK")));
    // Losing the claim is a normal outcome, not a failure: the screen gets a text, but failed
    // stays false.
    EXPECT_FALSE(taken.failed);
    EXPECT_EQ(taken.text, data::OnlineOrderSync::recordedElsewhereText());
    // The single post is the claim itself. The refusal stops the sync before it books or reports.
    EXPECT_EQ(posts(), std::vector<std::string>{claimPost()});
    EXPECT_FALSE(shop->orders().orderExists(QStringLiteral("o-1")));
}

TEST_F(OnlineSyncTest, ARefusedReportIsSilent)
{
    refuseReports();
    const data::OnlineSyncNote refused =
            testsupport::run(_sync->record(syncOrder("confirmed"), QStringLiteral("LAK")));
    EXPECT_FALSE(refused.failed);
    // The claim and the refused report. The sale stays booked, since the report only tells the
    // storefront about something already done.
    EXPECT_EQ(posts().size(), 2u);
    EXPECT_TRUE(shop->orders().orderExists(QStringLiteral("o-1")));
}

} // namespace
