/*
 * Drives the sign-in client over real loopback HTTP and compares the outcome, either a session or
 * one "code|message" string. AuthServer answers with the status and body a test has set and
 * records what it received, so settings are made before a call and records read once it has
 * finished. codeOf turns a thrown error into text that tables of cases can hold. Further tests
 * cover a reply that comes too late, a blank address, a live server process, the rules for server
 * addresses and a stored session moving out of the preferences.
 */
#include "core/auth/firebase_auth_exception.h"
#include "data/auth/pocketbase_auth.h"
#include "data/auth/prefs_session_store.h"
#include "data/net/server_address.h"
#include "support/async_test.h"
#include "support/server_process.h"
#include "support/stub_server.h"

#include <gtest/gtest.h>

#include <httplib.h>

#include <atomic>

namespace {

using core::FirebaseAuthException;

// Folds code and message into one string so that a single comparison checks both. Just
// FirebaseAuthException is caught: another exception type leaves this function and fails the test
// instead of passing for an expected code.
QString codeOf(const std::function<void()> &fn)
{
    try {
        fn();
    } catch (const FirebaseAuthException &e) {
        return e.code() + QStringLiteral("|") + e.message();
    }
    // Has no bar in it, so a call that wrongly succeeds can't equal an expected "code|message"
    // pair.
    return QStringLiteral("no error");
}

struct AuthServer
{
    testsupport::StubServer stub;
    // The statuses are atomic because the handlers run on the HTTP server's threads while the test
    // thread changes them.
    std::atomic<int> signInStatus{200};
    std::atomic<int> createStatus{200};
    std::string createBody = "{}";
    std::atomic<int> refreshStatus{200};
    std::atomic<int> resetStatus{204};
    std::atomic<int> requests{0};
    // Sign-in and creation both overwrite lastBody, so createSeen keeps the creation body that the
    // sign-in following it would otherwise hide. lastAuth is written by creation and refresh, not
    // by sign-in.
    std::string lastBody, lastAuth, createSeen;

    AuthServer()
    {
        stub.post("/api/collections/users/auth-with-password", [this](const httplib::Request &req, httplib::Response &res) {
            ++requests;
            lastBody = req.body;
            res.status = signInStatus;
            // The same good record goes out with a failing status too, so the sign-in errors are
            // told apart by status alone.
            res.set_content(R"({"token":"tok","record":{"id":"u1","email":"o@shop.la","role":"Admin"}})", "application/json");
        });
        stub.post("/api/collections/users/records", [this](const httplib::Request &req, httplib::Response &res) {
            ++requests;
            createSeen = req.body;
            lastBody = req.body;
            // Gives an empty string when the request has no such header, which is how a call
            // without a token shows.
            lastAuth = req.get_header_value("Authorization");
            res.status = createStatus;
            res.set_content(createBody, "application/json");
        });
        stub.post("/api/collections/users/auth-refresh", [this](const httplib::Request &req, httplib::Response &res) {
            lastAuth = req.get_header_value("Authorization");
            res.status = refreshStatus;
            res.set_content(R"({"token":"tok2","record":{"id":"u1"}})", "application/json");
        });
        stub.post("/api/collections/users/request-password-reset", [this](const httplib::Request &, httplib::Response &res) {
            res.status = resetStatus;
        });
        stub.start();
    }
    QUrl url() const { return QUrl(QString::fromStdString(stub.baseUrl())); }
};

TEST(PocketBaseAuth, SignInRepliesMapToSessionsAndCodes)
{
    AuthServer server;
    QNetworkAccessManager nam;
    data::PocketBaseAuth auth(server.url(), nam);
    const auto s = testsupport::run(auth.signIn(QStringLiteral("o@shop.la"), QStringLiteral("pw")));
    EXPECT_EQ(s.uid, QStringLiteral("u1"));
    EXPECT_EQ(s.token, QStringLiteral("tok"));
    EXPECT_EQ(base::jString(s.record, "role"), QStringLiteral("Admin"));
    EXPECT_EQ(server.lastBody, R"({"identity":"o@shop.la","password":"pw"})");

    // 404 and 400 give the same text. 500 becomes unknown and puts its number in the message:
    // "(500)".
    const struct
    {
        int status;
        const char *expected;
    } cases[] = {{404, "invalid-credential|ອີເມລ ຫຼື ລະຫັດຜ່ານບໍ່ຖືກຕ້ອງ"},
                 {400, "invalid-credential|ອີເມລ ຫຼື ລະຫັດຜ່ານບໍ່ຖືກຕ້ອງ"},
                 {429, "too-many-requests|ລອງຫຼາຍເທື່ອເກີນໄປ — ລໍສັກຄູ່ແລ້ວລອງໃໝ່"},
                 {500, "unknown|ເຊີເວີຜິດພາດ (500)"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.status);
        server.signInStatus = c.status;
        EXPECT_EQ(codeOf([&] { testsupport::run(auth.signIn(QStringLiteral("a"), QStringLiteral("b"))); }),
                  QString::fromUtf8(c.expected));
    }
}

TEST(PocketBaseAuth, CreateUserSignsInAfterAndMapsValidationErrors)
{
    AuthServer server;
    QNetworkAccessManager nam;
    data::PocketBaseAuth auth(server.url(), nam);
    // Carries one field to keep and one that clashes: name reaches the server as given, while
    // email gives way to the account's own address.
    base::Json extra = {{"name", "ນ້ອຍ"}, {"email", "overridden"}};
    const auto s = testsupport::run(auth.createUser(QStringLiteral("n@shop.la"), QStringLiteral("123456"),
                                                    QStringLiteral("ownerTok"), extra));
    // The creation reply is just {}, so this uid has to come from the sign-in that follows.
    EXPECT_EQ(s.uid, QStringLiteral("u1"));
    EXPECT_EQ(server.requests.load(), 2); // create, then sign in
    EXPECT_EQ(server.lastAuth, "ownerTok");
    // The three account fields replace same-named extra entries.
    EXPECT_EQ(server.createSeen,
              R"({"name":"ນ້ອຍ","email":"n@shop.la","password":"123456","passwordConfirm":"123456"})");
    server.requests = 0;

    // For 400 the field and code inside data choose the error. 429 passes on the server's message
    // when there is one and uses a fixed text for {}. 201 counts as a failure although 200 with
    // the same {} body succeeded above.
    const struct
    {
        int status;
        const char *body;
        const char *expected;
    } cases[] = {
            {400, R"({"data":{"email":{"code":"validation_not_unique"}}})", "email-already-in-use|ອີເມລນີ້ມີຄົນໃຊ້ແລ້ວ"},
            {400, R"({"data":{"email":{"code":"validation_invalid_email"}}})", "invalid-email|ຮູບແບບອີເມລບໍ່ຖືກຕ້ອງ"},
            {400, R"({"data":{"password":{"code":"validation_length_out_of_range"}}})",
             "weak-password|ລະຫັດຜ່ານສັ້ນເກີນໄປ (ຢ່າງໜ້ອຍ 6 ຕົວ)"},
            {429, R"({})", "too-many-requests|ລອງໃໝ່ພາຍຫຼັງ"},
            {429, R"({"message":"slow down"})", "too-many-requests|slow down"},
            {403, R"({})", "operation-not-allowed|ບໍ່ມີສິດສ້າງບັນຊີ"},
            {201, R"({})", "unknown|ສ້າງບັນຊີບໍ່ໄດ້ (201)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.body);
        server.createStatus = c.status;
        server.createBody = c.body;
        EXPECT_EQ(codeOf([&] {
                      testsupport::run(auth.createUser(QStringLiteral("a@b.la"), QStringLiteral("123456"), {}, {}));
                  }),
                  QString::fromUtf8(c.expected));
    }
    EXPECT_EQ(server.lastAuth, ""); // no token given, none sent
}

TEST(PocketBaseAuth, RefreshResetAndTransportFailures)
{
    AuthServer server;
    QNetworkAccessManager nam;
    data::PocketBaseAuth auth(server.url(), nam);
    core::AuthSession s;
    s.uid = QStringLiteral("u1");
    s.token = QStringLiteral("tok");
    EXPECT_EQ(testsupport::run(auth.refresh(s))->token, QStringLiteral("tok2"));
    EXPECT_EQ(server.lastAuth, "tok"); // raw token, no scheme word
    // 403 yields an empty result, not an exception, while 502 throws. A caller can thus tell a
    // session the server turned down from a server in trouble.
    server.refreshStatus = 403;
    EXPECT_FALSE(testsupport::run(auth.refresh(s)).has_value());
    server.refreshStatus = 502;
    EXPECT_EQ(codeOf([&] { testsupport::run(auth.refresh(s)); }),
              QStringLiteral("network-request-failed|ຕໍ່ອາຍຸບໍ່ໄດ້ (502)"));

    testsupport::run(auth.sendPasswordReset(QStringLiteral("o@shop.la")));
    server.resetStatus = 400;
    EXPECT_EQ(codeOf([&] { testsupport::run(auth.sendPasswordReset(QStringLiteral("x"))); }),
              QStringLiteral("invalid-email|ຮູບແບບອີເມລບໍ່ຖືກຕ້ອງ"));

    // Points at a loopback port where no server is expected, so the connection itself fails and
    // there is no HTTP status to map.
    data::PocketBaseAuth refused(QUrl(QStringLiteral("http://127.0.0.1:1")), nam);
    EXPECT_TRUE(codeOf([&] { testsupport::run(refused.signIn(QStringLiteral("a"), QStringLiteral("b"))); })
                        .startsWith(QStringLiteral("network-request-failed|ຕິດຕໍ່ເຊີເວີບໍ່ໄດ້ — ກວດເນັດ ຫຼື ທີ່ຢູ່ເຊີເວີ (")));
}

TEST(PocketBaseAuth, NoAnswerInTimeIsServerNotAnswering)
{
    testsupport::StubServer stub;
    // Declared after stub and therefore destroyed before it, which lets the held handler finish
    // before the server goes away.
    testsupport::Gate answer; // opened when the test ends: the reply comes after the time-out
    stub.post("/api/collections/users/auth-with-password",
            [hold = answer.waiter()](const httplib::Request &, httplib::Response &res) {
                hold();
                res.status = 200;
            });
    stub.start();
    QNetworkAccessManager nam;
    // 150 is the time-out, short so that the test ends soon; the gate keeps the reply back however
    // slow the machine is.
    data::PocketBaseAuth auth(QUrl(QString::fromStdString(stub.baseUrl())), nam, 150);
    EXPECT_EQ(codeOf([&] { testsupport::run(auth.signIn(QStringLiteral("a"), QStringLiteral("b"))); }),
              QStringLiteral("network-request-failed|ເຊີເວີບໍ່ຕອບ — ກວດເນັດ ຫຼື ທີ່ຢູ່ເຊີເວີ"));
}

TEST(LazyAuth, EmptyAddressFailsBeforeAnyRequest)
{
    QNetworkAccessManager nam;
    data::LazyAuth lazy([] { return QStringLiteral("  "); }, nam);
    EXPECT_EQ(codeOf([&] { testsupport::run(lazy.signIn(QStringLiteral("a"), QStringLiteral("b"))); }),
              QStringLiteral("not-configured|ຍັງບໍ່ໄດ້ຕັ້ງທີ່ຢູ່ເຊີເວີ — ກົດ \"ຕັ້ງທີ່ຢູ່ເຊີເວີ\" ຢູ່ຫົວໜ້າ"));
}

// Against the stand-in: a sign-in names the device its source gives, and the server names it
// on the print jobs that session writes.
TEST(LazyAuth, ASignInNamesThisDeviceToTheServer)
{
    testsupport::ServerProcess server;
    const testsupport::ServerAccount owner = server.createShopOwner();
    QNetworkAccessManager nam;
    const QString url = server.baseUrl();
    data::LazyAuth lazy([url] { return url; }, nam, 15000, [] { return QStringLiteral("k7qm2xa1b2"); });
    const core::AuthSession session = testsupport::run(lazy.signIn(owner.email, owner.password));
    const std::string id = "pj_1_k7qm2x1";
    // payload is JSON dumped to a string inside the outer JSON, so the reply needs a second parse
    // to read it.
    const base::Json job{{"doc_uid", owner.shopId.toStdString() + "/print_jobs/" + id},
            {"shop", owner.shopId.toStdString()}, {"col", "print_jobs"}, {"doc_id", id},
            {"payload", base::Json{{"kind", "raw"}, {"fromId", "k7qm2xa1b2"}}.dump()}};
    const base::HttpReply created = server.post(QStringLiteral("/api/collections/docs/records"), job, session.token);
    ASSERT_EQ(created.status, 200) << created.body.toStdString();
    const base::Json payload = base::Json::parse(created.json().value_or(base::Json())["payload"].get<std::string>());
    // The job was sent with fromId but no sentDevice, so a match shows that the server filled it
    // in. A missing field reads as empty and fails the comparison.
    EXPECT_EQ(payload.value("sentDevice", std::string()), "k7qm2xa1b2");
}

TEST(ServerAddress, GuardRefusesCloudHostsBadSchemesAndPublicHttp)
{
    const struct
    {
        const char *text;
        const char *error; // empty when accepted
    } cases[] = {
            {" https://shop.example.la ", ""},
            {"http://127.0.0.1:8090", ""},
            {"http://localhost:8090", ""},
            {"http://192.168.1.20:8090", ""},
            {"http://10.0.0.5", ""},
            {"http://172.20.1.1", ""},
            {"http://[::1]:8090", ""},
            {"http://shop.example.la", "ເຊີເວີທາງອິນເຕີເນັດຕ້ອງໃຊ້ https — http ໃຊ້ໄດ້ສະເພາະເຄືອຂ່າຍພາຍໃນ"},
            {"http://172.32.0.1", "ເຊີເວີທາງອິນເຕີເນັດຕ້ອງໃຊ້ https — http ໃຊ້ໄດ້ສະເພາະເຄືອຂ່າຍພາຍໃນ"},
            {"ftp://shop.example.la", "ຕ້ອງເປັນ http ຫຼື https"},
            {"https://x.FirebaseIO.com", "ຫ້າມ! x.firebaseio.com ເປັນເຊີເວີຂອງ Google"},
            {"https://google.com", "ຫ້າມ! google.com ເປັນເຊີເວີຂອງ Google"},
            {"https://notgoogle.com", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // Stays empty when guard doesn't throw, which equals the empty error text of an accepted
        // address.
        QString got;
        try {
            data::PocketBaseAuth::guard(QString::fromUtf8(c.text));
        } catch (const core::ArgumentError &e) {
            got = e.message();
        }
        EXPECT_EQ(got, QString::fromUtf8(c.error));
    }
    EXPECT_EQ(data::PocketBaseAuth::guard(QStringLiteral("https://SHOP.la")).host(), QStringLiteral("shop.la"));
}

TEST(PrefsSessionStore, MovesLegacyPreferenceIntoCredentialStore)
{
    base::MemorySecretStore secrets;
    base::MemoryPrefs prefs;
    prefs.setString(QStringLiteral("pb_session"), QStringLiteral(R"({"uid":"u1","email":"e","token":"t","record":{}})"));
    data::PrefsSessionStore store(secrets, prefs);
    // Loading does the move: it finds the old preference, writes it to the credential store under
    // the same key and takes it out of the preferences.
    const auto s = testsupport::run(store.load());
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->token, QStringLiteral("t"));
    EXPECT_FALSE(prefs.contains(QStringLiteral("pb_session")));
    EXPECT_TRUE(secrets.peek(QStringLiteral("pb_session")).has_value());

    // Saving no session erases the stored one. The load after it finds nothing because the old
    // preference is gone too; had it stayed, the session could come back.
    testsupport::run(store.save(std::nullopt));
    EXPECT_FALSE(secrets.peek(QStringLiteral("pb_session")).has_value());
    EXPECT_FALSE(testsupport::run(store.load()).has_value());

    // Text that can't be parsed reads as no session instead of throwing.
    testsupport::run(secrets.write(QStringLiteral("pb_session"), QStringLiteral("{garbage")));
    EXPECT_FALSE(testsupport::run(store.load()).has_value());
}

} // namespace
