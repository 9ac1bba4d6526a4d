/*
 * Checks how the program decides that an update is on offer. Versions are compared part by part as
 * numbers. A verdict is reached from the HTTP status, the body and the program's own version, and
 * the manifest address is built from the server address and a time. Anything doubtful in a body
 * ends in Ignore or UpToDate and not in an offer.
 */
#include "core/counter/app_version.h"
#include "core/counter/update_manifest.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

TEST(AppVersion, ComparesPartsAsNumbersAgainstTheOwnVersion)
{
    struct Case
    {
        const char *latest;
        bool newer;
    };
    const Case cases[] = {{"0.4.15", false}, {"0.4.16", true}, {"0.5", true}, {"1", true},
            {"0.4.15.1", true}, {"0.4.9", false}, {"0.4", false}, {"v0.4.20", true},
            {"0.4.20-beta", true}, {"", false}, {"0.4.15.0", false}, {"0.3.99", false},
            {"x.y", false}};
    // The cases here and in the next test are written around this version, so they have to move
    // with it when it is raised.
    EXPECT_EQ(core::appVersion(), u"0.4.15"_s);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.latest);
        EXPECT_EQ(core::isNewerVersion(QString::fromLatin1(c.latest)), c.newer);
    }
}

TEST(UpdateManifest, VerdictFollowsStatusAddressAndVersion)
{
    struct Case
    {
        const char *name;
        int status;
        const char *body;
        core::UpdateVerdict verdict;
    };
    using V = core::UpdateVerdict;
    // The status is judged first: a 404 with a usable body, or a 204, gives NoAnswer. A newer
    // version then needs an http or https address, otherwise it is ignored. A number as latest is
    // read like text, so 1 is newer.
    const Case cases[] = {
            {"not found", 404, R"({"latest":"0.5","windowsUrl":"https://x.example/a.exe"})", V::NoAnswer},
            {"no reply", 0, "", V::NoAnswer},
            {"other success status", 204, "", V::NoAnswer},
            {"newer", 200, R"({"latest":"0.4.16","windowsUrl":"https://x.example/a.exe","note":"n"})", V::Newer},
            {"same", 200, R"({"latest":"0.4.15","windowsUrl":"http://x.example/a.exe"})", V::UpToDate},
            {"latest missing", 200, R"({"windowsUrl":"https://x.example/a.exe"})", V::UpToDate},
            {"number latest", 200, R"({"latest":1,"windowsUrl":"https://x.example/a.exe"})", V::Newer},
            {"newer without address", 200, R"({"latest":"0.9"})", V::Ignore},
            {"empty address", 200, R"({"latest":"0.9","windowsUrl":""})", V::Ignore},
            {"file address", 200, R"({"latest":"0.9","windowsUrl":"file:///x"})", V::Ignore},
            {"script address", 200, R"({"latest":"0.9","windowsUrl":"javascript:void0"})", V::Ignore},
            {"not json", 200, "<html>", V::Ignore},
            {"json list", 200, "[1,2]", V::Ignore},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(core::updateVerdict(c.status, QByteArray(c.body), core::appVersion()), c.verdict);
    }
}

TEST(UpdateManifest, BodyBeyondTheCapIsIgnored)
{
    QByteArray body = R"({"latest":"0.9","windowsUrl":"https://x.example/a.exe","note":")";
    // The note alone fills the cap, so the whole body exceeds it. The JSON is otherwise a valid
    // offer, and the size is what turns Newer into Ignore.
    body += QByteArray(core::UpdateManifest::kMaxBodyBytes, 'a') + "\"}";
    EXPECT_EQ(core::updateVerdict(200, body, core::appVersion()), core::UpdateVerdict::Ignore);
}

TEST(UpdateManifest, AddressBreaksCachesAndNeedsAServer)
{
    EXPECT_FALSE(core::updateManifestUrl(u"  "_s, 5));
    // The slash at the end of the server address is not doubled, and the time in the query makes
    // each request a new address for caches.
    EXPECT_EQ(core::updateManifestUrl(u"http://127.0.0.1:8090/"_s, 1700000000123)->toString(),
            u"http://127.0.0.1:8090/app/version.json?t=1700000000123"_s);
}

} // namespace
