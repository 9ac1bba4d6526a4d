// The vendor endpoints beside the record API: audit batches and stored files.

#include "support/server_process.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

namespace {

using base::Json;
using testsupport::ServerAccount;
using testsupport::ServerProcess;

// One server and two shops serve all tests, and the audit log grows from test to test. The first
// test expects exactly two entries in a's log, so it has to run before the others that write
// there; a test added above it must not write audit entries for shop a.
class VendorApi : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        server = std::make_unique<ServerProcess>();
        a = server->createShopOwner();
        b = server->createShopOwner();
    }
    static void TearDownTestSuite() { server.reset(); }

    // A complete entry as a device would send it, signed as the owner of `shop`. `at` is only the
    // device's claim: the server hands it back as device_at and puts its own time in `at`.
    static Json entry(const std::string &id, const ServerAccount &shop, qint64 at)
    {
        return Json{{"id", id},
                    {"shop", shop.shopId.toStdString()},
                    {"at", at},
                    {"kind", "product"},
                    {"action", "edit"},
                    {"target_id", "p1"},
                    {"target_name", "ເຂົ້າໜຽວ"},
                    {"changes", Json::array({Json{{"f", "priceM"}, {"l", "ລາຄາ"}, {"from", "10,000"}, {"to", "12,000"}}})},
                    {"note", ""},
                    {"who", "Owner"},
                    {"who_uid", shop.uid.toStdString()},
                    {"device", "Windows · AB12"}};
    }
    static Json auditOf(const ServerAccount &who)
    {
        // The page of 500 holds everything this suite writes to one shop's log, so callers need
        // not follow pages.
        return *server->get("/api/collections/audit_log/records?perPage=500&sort=-at,-created", who.token).json();
    }
    static Json body(const base::HttpReply &r)
    {
        // A reply that is not JSON becomes null instead of failing here.
        auto j = r.json();
        return j ? *j : Json();
    }

    static inline std::unique_ptr<ServerProcess> server;
    static inline ServerAccount a, b;
};

TEST_F(VendorApi, AuditBatchIsStoredOnceEvenWhenSentAgain)
{
    const Json batch{{"entries", Json::array({entry("aud000000000001", a, 1000), entry("aud000000000002", a, 2000)})}};
    ASSERT_EQ(server->post("/api/vexlo/audit", batch, a.token).status, 200);
    // The ids are made by the sender, so a repeated batch can be recognised. It is answered with
    // success, which lets the device stop sending, and the count of two below shows that nothing
    // was stored twice.
    EXPECT_EQ(server->post("/api/vexlo/audit", batch, a.token).status, 200); // reply lost, sent again

    const Json items = auditOf(a)["items"];
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0]["id"], "aud000000000002"); // newest first
    EXPECT_EQ(items[0]["target_name"], "ເຂົ້າໜຽວ");
    EXPECT_EQ(items[0]["changes"][0]["to"], "12,000");
    EXPECT_EQ(items[1]["device_at"], 1000) << "the time the device claimed, beside the server's";
    // Shop b sees none of it: the list is limited to the caller's shop without any filter in the
    // request.
    EXPECT_TRUE(auditOf(b)["items"].empty());
}

TEST_F(VendorApi, AuditRefusesMalformedOrForeignBatches)
{
    Json many = Json::array();
    // Makes 101 entries, one over the limit. Counting up from 100000000000 keeps the ids distinct
    // and of equal length.
    for (int i = 0; i < 101; ++i)
        many.push_back(entry("many" + std::to_string(100000000000 + i), a, i));
    struct Case
    {
        const char *name;
        Json body;
        int status;
    };
    // A batch that is malformed or mixes shops gets 400, even if one of its entries is the
    // caller's own. A well-formed batch for a single foreign shop gets 403.
    const Case cases[] = {
            {"tooMany", Json{{"entries", many}}, 400},
            {"none", Json{{"entries", Json::array()}}, 400},
            {"notAList", Json{{"entries", "x"}}, 400},
            {"noShop", Json{{"entries", Json::array({Json{{"id", "x"}}})}}, 400},
            {"twoShops", Json{{"entries", Json::array({entry("mix000000000001", a, 1), entry("mix000000000002", b, 2)})}}, 400},
            {"otherShop", Json{{"entries", Json::array({entry("oth000000000001", b, 1)})}}, 403},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(server->post("/api/vexlo/audit", c.body, a.token).status, c.status);
    }
    // The same entries minus one, so the refusal of "tooMany" can only have been about the number.
    many.erase(many.begin()); // exactly 100 pass
    EXPECT_EQ(body(server->post("/api/vexlo/audit", Json{{"entries", many}}, a.token))["stored"], 100);
}

TEST_F(VendorApi, AuditEntriesCarryTheWritingAccountBesideWhatTheyClaim)
{
    // Staff of shop a, so the account may write to a's log but is not the owner that the entries
    // claim to be from.
    const ServerAccount cashier = server->createStaff(a, QStringLiteral("Cashier"));
    // Signed as the owner, dated 2017, with a forged account of its own.
    Json forged = entry("forgedentry0001", a, 1500000000000);
    forged["account_uid"] = a.uid.toStdString();
    Json direct = entry("forgedentry0002", a, 1500000000000);
    direct["account_uid"] = a.uid.toStdString();
    // The same forgery goes in by both doors, the audit batch and the plain record API, since each
    // must put in the real account by itself.
    ASSERT_EQ(server->post("/api/vexlo/audit", Json{{"entries", {forged}}}, cashier.token).status, 200);
    ASSERT_EQ(server->post("/api/collections/audit_log/records", direct, cashier.token).status, 200);

    int seen = 0;
    // Kept in a variable because the loop walks a reference into it; looping over
    // auditOf(a)["items"] directly would leave that reference dangling.
    const Json stored = auditOf(a);
    for (const Json &e : stored["items"]) {
        const std::string id = e.value("id", std::string());
        // Entries from the earlier tests are in the same log and are passed over.
        if (id != "forgedentry0001" && id != "forgedentry0002")
            continue;
        SCOPED_TRACE(id);
        ++seen;
        EXPECT_EQ(e["account_uid"], cashier.uid.toStdString()) << "the server's word, not the client's";
        EXPECT_EQ(e["account_role"], "Cashier");
        EXPECT_EQ(e["who"], "Owner") << "the claim is kept beside";
        EXPECT_EQ(e["who_uid"], a.uid.toStdString());
        EXPECT_EQ(e["device_at"], 1500000000000);
        EXPECT_GT(e["at"].get<qint64>(), 1500000000000) << "the time is the server's";
        // Comparing as text works because the year comes first. It relies on the machine's clock
        // being in 2025 or later.
        EXPECT_GE(e["created"].get<std::string>(), std::string("2025-")) << "arrival time is the server's";
    }
    // Without this the loop could find neither entry and the test would still pass.
    EXPECT_EQ(seen, 2);
}

TEST_F(VendorApi, StoredFilesAreServedByRecordAndName)
{
    const Json product = server->createRecord("docs", Json{{"doc_uid", "file-owner"}}, a.token);
    const QString id = QString::fromStdString(product["id"]);
    // The file is put straight on disk where the server looks for it, files/collection/record id,
    // so no upload is involved.
    const QString folder = QDir(server->dataDir()).filePath("files/docs/" + id);
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile f(folder + "/photo.png");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("\x89PNG\r\n\x1a\nbytes", 13));
    // Closing flushes the buffered bytes, so the server, a separate process, can read them.
    f.close();
    // Lies above all record folders, as the target of the paths with ".." below. It must exist,
    // otherwise their 404 would only mean that there is no such file.
    QFile secret(QDir(server->dataDir()).filePath("files/secret.txt"));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("not for you");
    secret.close();

    const QString photo = "/api/files/docs/" + id + "/photo.png";
    // Files are as private as their records: no token 401, another shop 404, own shop 200,
    // by session token or by a short-lived file token in the address.
    EXPECT_EQ(server->get(photo).status, 401);
    EXPECT_EQ(server->get(photo + "?token=" + a.token).status, 401); // a session token is no file token
    EXPECT_EQ(server->get(photo, b.token).status, 404);
    // A genuine file token, but of shop b: it opens only what its own account may see, so the
    // answer is the same 404 as with b's session.
    const QString bFileToken = QString::fromStdString(body(server->post("/api/files/token", Json::object(), b.token))["token"]);
    EXPECT_EQ(server->get(photo + "?token=" + bFileToken).status, 404);
    const auto got = server->get(photo, a.token);
    ASSERT_EQ(got.status, 200);
    EXPECT_EQ(got.body, QByteArray("\x89PNG\r\n\x1a\nbytes", 13));
    EXPECT_EQ(got.header("Content-Type"), "image/png");
    EXPECT_EQ(got.header("X-Content-Type-Options"), "nosniff");
    const QString fileToken = QString::fromStdString(body(server->post("/api/files/token", Json::object(), a.token))["token"]);
    EXPECT_EQ(server->get(photo + "?token=" + fileToken).status, 200);
    EXPECT_EQ(server->get(photo, fileToken).status, 401); // and no session token either
    // A file token is handed out only to a signed-in account.
    EXPECT_EQ(server->post("/api/files/token", Json::object()).status, 401);

    // In order: a missing file, an unknown record, an unknown collection, then three encoded ways
    // to climb out of the folder. Decoded, the last two would lead to files/secret.txt.
    const QString refused[] = {"/api/files/docs/" + id + "/missing.png", "/api/files/docs/nosuchrecord000/photo.png",
                               "/api/files/nope/" + id + "/photo.png", "/api/files/docs/" + id + "/..%2Fsecret.txt",
                               "/api/files/docs/..%2F..%2Ffiles/secret.txt", "/api/files/docs/%2E%2E/secret.txt"};
    for (const QString &path : refused) {
        SCOPED_TRACE(path.toStdString());
        // Asked with the owner's valid session, so the refusal comes from the path and not from a
        // lack of rights.
        EXPECT_EQ(server->get(path, a.token).status, 404);
    }
    // A deleted record's files go with it.
    EXPECT_EQ(server->del("/api/collections/docs/records/" + id, a.token).status, 204);
    EXPECT_EQ(server->get(photo, a.token).status, 404);
    // Looks at the disk itself, because the 404 above would also come from the record being gone
    // while the file stayed behind.
    EXPECT_FALSE(QFile::exists(folder + "/photo.png"));
}

} // namespace
