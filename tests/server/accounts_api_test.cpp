// Accounts over real HTTP: sign-up, sign-in, refresh, password reset, and who may change what.

#include "support/server_process.h"

#include <gtest/gtest.h>

#include <QTest>

namespace {

using base::Json;
using testsupport::ServerAccount;
using testsupport::ServerProcess;

// Base path for both uses: a POST here creates an account, a GET lists accounts, and a record id
// appended to it addresses one account.
const QString kUsers = QStringLiteral("/api/collections/users/records");

// Fixture with one server process and four accounts shared by the whole suite. Records made by one
// test stay visible to the next, so new e-mail addresses must differ between tests, and a test
// that deletes or alters an account should make its own rather than touch the shared ones.
class AccountsApi : public testing::Test
{
protected:
    // Googletest runs this once, before the suite's first test. The owner has to exist before the
    // two staff accounts, which are created on the owner's behalf.
    static void SetUpTestSuite()
    {
        server = std::make_unique<ServerProcess>();
        // Address and password are spelled out because later tests sign in with these same
        // literals; changing them here breaks the duplicate-address and print-job tests too.
        owner = server->createShopOwner(QStringLiteral("owner@shop.test"), QStringLiteral("secret123"),
                                        Json{{"name", "Owner"}, {"phone", "02055551234"}});
        cashier = server->createStaff(owner, QStringLiteral("Cashier"));
        manager = server->createStaff(owner, QStringLiteral("Manager"));
        // A second, unrelated shop, used wherever a test needs an account or a shop id that the
        // owner must not reach.
        other = server->createShopOwner();
    }
    // Destroys the server object when the suite ends instead of leaving it to static destruction
    // at program exit.
    static void TearDownTestSuite() { server.reset(); }

    // A reply without parsed JSON becomes a default Json, so the result of the parse is not
    // dereferenced when empty and the caller's field comparison does the failing.
    static Json body(const base::HttpReply &r)
    {
        auto j = r.json();
        return j ? *j : Json();
    }
    static QString user(const ServerAccount &u) { return kUsers + "/" + u.uid; }
    // The confirmation is a separate argument so that a mismatch can be sent. The address is a
    // std::string, not a char pointer, so one with an embedded NUL arrives whole.
    static Json signUp(const std::string &email, const std::string &password, const std::string &confirm)
    {
        return Json{{"email", email}, {"password", password}, {"passwordConfirm", confirm}};
    }

    // Held by pointer so that the server starts in SetUpTestSuite and not while the program's
    // statics are being initialised.
    static inline std::unique_ptr<ServerProcess> server;
    static inline ServerAccount owner, cashier, manager, other;
};

TEST_F(AccountsApi, SignUpOpensAShopWhoseAdminIsTheNewAccount)
{
    const auto r = server->post(kUsers, Json{{"name", "Noy"}, {"phone", "02099998888"}, {"email", "noy@shop.test"},
                                             {"password", "pass word"}, {"passwordConfirm", "pass word"}});
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    const Json rec = body(r);
    EXPECT_EQ(rec["email"], "noy@shop.test");
    EXPECT_EQ(rec["name"], "Noy");
    EXPECT_EQ(rec["phone"], "02099998888");
    EXPECT_EQ(rec["role"], "Admin");
    // The new account's own id doubles as the id of the shop it opens; other tests build on this
    // when they use a uid as a shop.
    EXPECT_EQ(rec["shopId"], rec["id"]);
    EXPECT_EQ(rec["superAdmin"], false);
    EXPECT_FALSE(rec.contains("password"));
    // Searches the raw reply, so the password would be found under any key or inside any nested
    // value, not just in a password field.
    EXPECT_FALSE(r.body.contains("pass word"));

    // Signing in afterwards shows that the password was stored as typed, with its space.
    const auto s = server->post("/api/collections/users/auth-with-password",
                                Json{{"identity", "noy@shop.test"}, {"password", "pass word"}});
    ASSERT_EQ(s.status, 200);
    const Json session = body(s);
    EXPECT_TRUE(session["token"].is_string());
    EXPECT_EQ(session["record"]["id"], rec["id"]);
    EXPECT_FALSE(s.body.contains("$argon2")); // no hash ever leaves the server
    // The e-mail is matched without regard to case.
    EXPECT_EQ(server->post("/api/collections/users/auth-with-password",
                           Json{{"identity", "NOY@Shop.test"}, {"password", "pass word"}})
                      .status,
              200);
}

TEST_F(AccountsApi, RefusedSignUpsNameTheFieldCodes)
{
    struct Case
    {
        const char *name;
        Json body;
        const char *field;
        const char *code;
    };
    // Each row breaks one rule only, so the code returned can be tied to one field. The two taken
    // rows rely on the owner made in SetUpTestSuite. An empty address is reported as required,
    // while an empty password is reported as a length error.
    const Case cases[] = {
            {"taken", signUp("owner@shop.test", "secret123", "secret123"), "email", "validation_not_unique"},
            {"takenOtherCase", signUp("Owner@Shop.TEST", "secret123", "secret123"), "email", "validation_not_unique"},
            {"badEmail", signUp("not-an-address", "secret123", "secret123"), "email", "validation_is_email"},
            {"noEmail", signUp("", "secret123", "secret123"), "email", "validation_required"},
            {"short", signUp("short@shop.test", "12345", "12345"), "password", "validation_length_out_of_range"},
            {"empty", signUp("empty@shop.test", "", ""), "password", "validation_length_out_of_range"},
            {"mismatch", signUp("mm@shop.test", "secret123", "secret124"), "passwordConfirm",
             "validation_values_mismatch"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = server->post(kUsers, c.body);
        EXPECT_EQ(r.status, 400);
        // Errors are keyed by field: data, then the field's name, then code. For the mismatch row
        // this is data.passwordConfirm.code, so the confirmation is blamed and not the password.
        EXPECT_EQ(body(r)["data"][c.field]["code"], c.code) << r.body.toStdString();
    }
    // Six characters are enough.
    EXPECT_EQ(server->post(kUsers, signUp("six@shop.test", "123456", "123456")).status, 200);
}

TEST_F(AccountsApi, WrongCredentialsAre400AndSayNothingMore)
{
    // This is a real failed try against the shared owner. SignInLimit below shows 429 after ten
    // failures, so repeating it in a loop here could hold up later tests that sign in as the
    // owner.
    const auto wrongPassword = server->post("/api/collections/users/auth-with-password",
                                            Json{{"identity", "owner@shop.test"}, {"password", "nope123"}});
    const auto unknown = server->post("/api/collections/users/auth-with-password",
                                      Json{{"identity", "nobody@shop.test"}, {"password", "nope123"}});
    EXPECT_EQ(wrongPassword.status, 400);
    EXPECT_EQ(unknown.status, 400);
    // The whole bodies must be equal, since any difference in wording would reveal which addresses
    // have an account.
    EXPECT_EQ(wrongPassword.body, unknown.body);
    // With neither identity nor password the answer is still 400.
    EXPECT_EQ(server->post("/api/collections/users/auth-with-password", Json::object()).status, 400);
}

TEST_F(AccountsApi, RefreshAnswersANewSessionForAValidTokenOnly)
{
    const auto r = server->post("/api/collections/users/auth-refresh", Json::object(), owner.token);
    ASSERT_EQ(r.status, 200);
    EXPECT_TRUE(body(r)["token"].is_string());
    EXPECT_EQ(body(r)["record"]["id"], owner.uid.toStdString());
    // The token is accepted both bare, as above, and with the Bearer prefix.
    EXPECT_EQ(server->post("/api/collections/users/auth-refresh", Json::object(), "Bearer " + owner.token).status, 200);
    EXPECT_EQ(server->post("/api/collections/users/auth-refresh", Json::object()).status, 401);
    EXPECT_EQ(server->post("/api/collections/users/auth-refresh", Json::object(), QStringLiteral("x.y")).status, 401);

    // A deleted account's token stops working at once.
    const ServerAccount gone = server->createStaff(owner);
    // A throwaway staff account is deleted, so the shared cashier and manager stay usable. Its
    // token was issued before the deletion, which means the 401s below cannot come from a
    // malformed token.
    EXPECT_EQ(server->del(user(gone), owner.token).status, 204);
    EXPECT_EQ(server->post("/api/collections/users/auth-refresh", Json::object(), gone.token).status, 401);
    EXPECT_EQ(server->get("/api/collections/orders/records", gone.token).status, 401);
    EXPECT_EQ(server->post("/api/collections/users/auth-with-password",
                           Json{{"identity", gone.email.toStdString()}, {"password", "secret123"}})
                      .status,
              400);
}

TEST_F(AccountsApi, PasswordResetAcceptsAnAddressAndRefusesAMalformedOne)
{
    EXPECT_EQ(server->post("/api/collections/users/request-password-reset", Json{{"email", "owner@shop.test"}}).status, 204);
    // An address with no account is accepted too: the reply does not tell who has one.
    EXPECT_EQ(server->post("/api/collections/users/request-password-reset", Json{{"email", "x@shop.test"}}).status, 204);
    // This refusal depends on the form of the address alone, so it gives nothing away about
    // existing accounts.
    const auto bad = server->post("/api/collections/users/request-password-reset", Json{{"email", "nope"}});
    EXPECT_EQ(bad.status, 400);
    EXPECT_EQ(body(bad)["data"]["email"]["code"], "validation_is_email");
}

TEST_F(AccountsApi, StaffJoinTheirAdminsShop)
{
    EXPECT_EQ(cashier.shopId, owner.shopId);
    EXPECT_EQ(cashier.role, "Cashier");
    EXPECT_EQ(manager.role, "Manager");
    // The large page leaves room for staff that other tests have added to the same shop; on a
    // short page the cashier could be missing for that reason alone.
    const Json staff = body(server->get(kUsers + "?perPage=100", owner.token));
    std::set<std::string> ids;
    for (const auto &u : staff["items"]) {
        // Checked on each listed record, so an account from any foreign shop fails here, not only
        // the one looked up by id below.
        EXPECT_EQ(u["shopId"], owner.shopId.toStdString());
        ids.insert(u["id"]);
    }
    EXPECT_TRUE(ids.count(cashier.uid.toStdString()));
    EXPECT_FALSE(ids.count(other.uid.toStdString()));
    // An account of another shop answers 404 and not 403, as if it did not exist.
    EXPECT_EQ(server->get(user(other), owner.token).status, 404);
}

TEST_F(AccountsApi, WhoMayCreateAccountsAndWithWhatFields)
{
    struct Case
    {
        const char *name;
        Json extra;
        // Null means the request is sent without a token, as in a public sign-up.
        const ServerAccount *creator;
        int status;
    };
    const std::string ownShop = owner.shopId.toStdString(), otherShop = other.shopId.toStdString();
    // Without a token, naming a shop or a staff role is refused, but naming Admin passes because a
    // sign-up gets that role anyway. With a token, only the owner may add staff, and only to the
    // owner's own shop.
    const Case cases[] = {
            {"signUpNamingAShop", Json{{"shopId", otherShop}}, nullptr, 403},
            {"signUpAsCashier", Json{{"role", "Cashier"}}, nullptr, 403},
            {"signUpAsAdmin", Json{{"role", "Admin"}}, nullptr, 200},
            {"superAdmin", Json{{"superAdmin", true}}, nullptr, 403},
            {"staffSuperAdmin", Json{{"superAdmin", true}}, &owner, 403},
            {"managerAddsStaff", Json::object(), &manager, 403},
            {"cashierAddsStaff", Json::object(), &cashier, 403},
            {"adminAddsToOtherShop", Json{{"shopId", otherShop}}, &owner, 403},
            {"adminAddsToOwnShop", Json{{"shopId", ownShop}, {"role", "Manager"}}, &owner, 200},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A copy, because the table is const and the sign-up fields still have to be added to the
        // row's extra ones.
        Json b = c.extra;
        // A fresh address per row, create1 to create9, keeps a duplicate-address 400 from hiding
        // the status the row is about.
        b["email"] = "create" + std::to_string(++n) + "@shop.test";
        b["password"] = b["passwordConfirm"] = "secret123";
        const auto r = server->post(kUsers, b, c.creator ? c.creator->token : QString());
        EXPECT_EQ(r.status, c.status) << r.body.toStdString();
        // Only an accepted request returns a record, so the flag is checked on those replies
        // alone.
        if (r.status == 200) {
            EXPECT_EQ(body(r)["superAdmin"], false);
        }
    }
}

TEST_F(AccountsApi, WhoMayChangeWhatOfAnAccount)
{
    // A separate account, because the rows below rename it and change its role; the shared cashier
    // must stay a Cashier for other tests.
    const ServerAccount staff = server->createStaff(owner, QStringLiteral("Cashier"));
    struct Case
    {
        const char *name;
        const ServerAccount *actor;
        const ServerAccount *target;
        Json change;
        int status;
    };
    // Rows run in order on the same records. The staff account is a Cashier until adminSetsRole
    // makes it a Manager, so cashierPromotesSelf and managerSetsRole must stay above that row.
    // Sending back an unchanged role or superAdmin value is allowed; only a real change is
    // refused.
    const Case cases[] = {
            // The sign-up screen writes the owner's profile back, role included, unchanged.
            {"ownerWritesOwnProfile", &owner, &owner, Json{{"name", "Owner"}, {"phone", "020"}, {"role", "Admin"}}, 200},
            {"ownerChangesOwnRole", &owner, &owner, Json{{"role", "Manager"}}, 403},
            {"cashierPromotesSelf", &staff, &staff, Json{{"role", "Admin"}}, 403},
            {"cashierRenamesSelf", &staff, &staff, Json{{"name", "Kham"}, {"lastLogin", "2025-01-01T00:00:00.000Z"}}, 200},
            {"cashierRenamesOwner", &staff, &owner, Json{{"name", "Boss"}}, 403},
            {"managerSetsRole", &manager, &staff, Json{{"role", "Manager"}}, 403},
            {"adminSetsRole", &owner, &staff, Json{{"role", "Manager"}}, 200},
            {"adminMovesStaff", &owner, &staff, Json{{"shopId", other.shopId.toStdString()}}, 403},
            {"ownerBecomesVendor", &owner, &owner, Json{{"superAdmin", true}}, 403},
            {"sameSuperAdminValue", &owner, &owner, Json{{"superAdmin", false}}, 200},
            {"otherShopsAdmin", &other, &staff, Json{{"role", "Admin"}}, 404},
            {"passwordByPatch", &staff, &staff, Json{{"password", "newsecret"}}, 400},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The path comes from the target and the token from the actor; mixing them up would turn
        // each row into a different question.
        const auto r = server->patch(user(*c.target), c.change, c.actor->token);
        EXPECT_EQ(r.status, c.status) << r.body.toStdString();
    }
    // Reads the stored record to show that refused changes left no trace: Manager comes from
    // adminSetsRole and Kham from cashierRenamesSelf, while the refused move has not altered the
    // shop.
    const Json now = body(server->get(user(staff), owner.token));
    EXPECT_EQ(now["role"], "Manager");
    EXPECT_EQ(now["name"], "Kham");
    EXPECT_EQ(now["shopId"], owner.shopId.toStdString());
    EXPECT_EQ(body(server->get(user(owner), owner.token))["role"], "Admin");
}

TEST_F(AccountsApi, SignUpFlowStoresTheShopDocument)
{
    // What the sign-up screen sends after creating the account: the owner's profile onto
    // the user record, and the shop's configuration document.
    const ServerAccount fresh = server->createShopOwner();
    // Serves as the shop id as well, since a new owner's shop has the id of the account.
    const std::string uid = fresh.uid.toStdString();
    EXPECT_EQ(server->patch(user(fresh), Json{{"name", "Fresh"}, {"phone", "02012345678"}, {"role", "Admin"}},
                            fresh.token)
                      .status,
              200);
    // The doc_uid is built from the other fields as shop/col/doc_id, here uid/config/main. The
    // payload is JSON text inside a string, not a nested object.
    const auto doc = server->post("/api/collections/docs/records",
                                  Json{{"doc_uid", uid + "/config/main"},
                                       {"shop", uid},
                                       {"col", "config"},
                                       {"doc_id", "main"},
                                       {"payload", "{\"shopName\":\"Fresh Shop\",\"ownerId\":\"" + uid + "\"}"},
                                       {"deleted", false}},
                                  fresh.token);
    EXPECT_EQ(doc.status, 200) << doc.body.toStdString();
}

} // namespace

namespace {

// Addresses that read like the owner's: each is refused as no address, or is the owner's own
// account (taken on sign-up, signed in to on sign-in).
TEST_F(AccountsApi, LookAlikeAddressesAreRefusedOrTheSameAccount)
{
    struct Case
    {
        const char *name;
        std::string email;
        const char *code; // sign-up's answer
    };
    const Case cases[] = {
            {"nul", std::string("owner@shop.test\0", 16), "validation_is_email"},
            {"zeroWidthSpace", "own\u200ber@shop.test", "validation_is_email"},
            {"zeroWidthJoiner", "owner\u200d@shop.test", "validation_is_email"},
            {"byteOrderMark", "\ufeffowner@shop.test", "validation_is_email"},
            {"bell", "owner\a@shop.test", "validation_is_email"},
            {"noBreakSpace", "owner@shop.test\u00a0", "validation_is_email"},
            {"lineSeparator", "owner@shop\u2028.test", "validation_is_email"},
            {"hangulFiller", "owner\u3164@shop.test", "validation_is_email"},
            {"rightToLeftMark", "owner@shop.test\u200f", "validation_is_email"},
            {"fullWidthLetters", "\uff4f\uff57\uff4e\uff45\uff52@shop.test", "validation_not_unique"},
            {"fullWidthDomain", "owner@\uff53\uff48\uff4f\uff50.test", "validation_not_unique"},
            {"upperCase", "OWNER@SHOP.TEST", "validation_not_unique"},
            {"mathBold", "\U0001d428wner@shop.test", "validation_not_unique"},
            {"cyrillicLetter", "\u043ewner@shop.test", "validation_is_email"},
            {"greekInDomain", "owner@sh\u03bfp.test", "validation_is_email"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = server->post(kUsers, signUp(c.email, "secret123", "secret123"));
        EXPECT_EQ(r.status, 400);
        EXPECT_EQ(body(r)["data"]["email"]["code"], c.code) << r.body.toStdString();
        // Compared as std::string because == on two char pointers would compare addresses. Only
        // the rows reported as taken go on to sign in, and the spelling must then open the owner's
        // account and no other.
        if (std::string(c.code) == "validation_not_unique") {
            const auto in = server->post("/api/collections/users/auth-with-password",
                                         Json{{"identity", c.email}, {"password", "secret123"}});
            ASSERT_EQ(in.status, 200);
            EXPECT_EQ(body(in)["record"]["id"], owner.uid.toStdString());
        }
    }
}

// Guessing is limited: after the limit a sign-in is 429 with the time to wait, even with the
// right password, and once the wait is over the right password works again.
TEST(SignInLimit, RepeatedFailuresWaitThenTheRightPasswordWorks)
{
    // Runs its own server, so the failed sign-ins here cannot lock accounts the shared fixture
    // needs. The option is set to 1500 ms to keep the wait short.
    ServerProcess::Options o;
    o.extraArgs << QStringLiteral("--sign-in-lockout-ms") << QStringLiteral("1500");
    ServerProcess server(o);
    const ServerAccount owner = server.createShopOwner(QStringLiteral("guessed@shop.test"));
    const QString signIn = QStringLiteral("/api/collections/users/auth-with-password");
    const Json wrong{{"identity", "guessed@shop.test"}, {"password", "wrong-one"}};
    // The account was created without naming a password, so this has to match the default that
    // createShopOwner uses.
    const Json right{{"identity", "guessed@shop.test"}, {"password", "secret123"}};
    int failures = 0;
    base::HttpReply r;
    // Ends at the first answer other than 400 and keeps that reply in r for the checks below. Ten
    // failures are counted and the eleventh try gets the 429; the bound of 50 stops the loop if no
    // limit ever applies.
    while (failures < 50) {
        r = server.post(signIn, wrong);
        if (r.status != 400)
            break;
        ++failures;
    }
    EXPECT_EQ(failures, 10);
    ASSERT_EQ(r.status, 429);
    // toInt gives 0 for a missing or non-numeric header, so this check covers its presence as well
    // as its value.
    EXPECT_GE(r.header("Retry-After").toInt(), 1);
    EXPECT_EQ((*r.json())["status"], 429);
    EXPECT_EQ(server.post(signIn, right).status, 429);
    // Other accounts and ordinary requests are not held up.
    EXPECT_EQ(server.get("/api/collections/orders/records?perPage=1", owner.token).status, 200);

    // A refused try does not lengthen the wait: the right password, tried until the wait is
    // over, is let in then.
    base::HttpReply again;
    // Each poll is itself a sign-in made during the wait. If refused tries extended it, the
    // polling could keep the account locked until the 30 seconds run out and the assertion fails.
    ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                again = server.post(signIn, right);
                return again.status != 429;
            },
            30000));
    // The polling stops on any status but 429, so success still has to be checked.
    ASSERT_EQ(again.status, 200) << again.body.toStdString();
    EXPECT_EQ((*again.json())["record"]["id"], owner.uid.toStdString());
}

} // namespace

namespace {

// A session opened with a device names it on the print jobs its token writes, over what the
// job says, kept on later writes and through a refresh; a sign-in naming an unfit device (or
// none) names the account instead.
TEST_F(AccountsApi, PrintJobsNameTheDeviceTheirSessionWasOpenedOn)
{
    // A null device leaves the field out of the request altogether. The local body hides the
    // fixture's helper of that name, hence the qualified AccountsApi::body.
    const auto signIn = [](const Json &device) {
        Json body{{"identity", "owner@shop.test"}, {"password", "secret123"}};
        if (!device.is_null())
            body["device"] = device;
        const auto r = server->post("/api/collections/users/auth-with-password", body);
        EXPECT_EQ(r.status, 200) << r.body.toStdString();
        return QString::fromStdString(AccountsApi::body(r).value("token", std::string()));
    };
    const QString docs = QStringLiteral("/api/collections/docs/records");
    // Captured by reference and raised on each call, so each job gets its own doc_id: pj_dev_1,
    // pj_dev_2 and so on.
    int n = 0;
    // Creates a job and then patches it, both times with a false sentDevice, and returns the name
    // stored after the patch. One call thus covers the first write and a later one.
    const auto sentDevice = [&](const QString &token) {
        const std::string id = "pj_dev_" + std::to_string(++n);
        const Json job{{"doc_uid", owner.shopId.toStdString() + "/print_jobs/" + id}, {"shop", owner.shopId.toStdString()},
                {"col", "print_jobs"}, {"doc_id", id},
                {"payload", Json{{"kind", "raw"}, {"sentDevice", "zzzzzzzzzz"}}.dump()}};
        const auto created = server->post(docs, job, token);
        EXPECT_EQ(created.status, 200) << created.body.toStdString();
        const QString record = docs + "/" + QString::fromStdString(AccountsApi::body(created).value("id", std::string()));
        const auto later = server->patch(record, Json{{"payload", Json{{"status", "error"}, {"sentDevice", "x"}}.dump()}}, token);
        EXPECT_EQ(later.status, 200) << later.body.toStdString();
        // The reply carries the payload as a string, so it needs a second parse after the reply
        // itself.
        const Json payload = Json::parse(AccountsApi::body(later).value("payload", std::string("{}")));
        // The fallback differs from all expected names, so a missing field fails the comparison.
        return payload.value("sentDevice", std::string("none"));
    };
    const QString withDevice = signIn("k7qm2xa1b2");
    EXPECT_EQ(sentDevice(withDevice), "k7qm2xa1b2");
    // The refresh request names no device, so the new token can only have it from the old session.
    const auto refreshed = server->post("/api/collections/users/auth-refresh", Json::object(), withDevice);
    ASSERT_EQ(refreshed.status, 200);
    EXPECT_EQ(sentDevice(QString::fromStdString(body(refreshed).value("token", std::string()))), "k7qm2xa1b2");
    // In turn: no device at all, a string with a space and an exclamation mark, 33 letters, and a
    // number. Sign-in still succeeds for each; only the name on the job falls back to the account.
    for (const Json &unfit : {Json(), Json("bad device!"), Json(std::string(33, 'a')), Json(7)}) {
        SCOPED_TRACE(unfit.dump());
        EXPECT_EQ(sentDevice(signIn(unfit)), "account:" + owner.uid.toStdString());
    }
}

// A job's sender is the server's word: a session opened on one device cannot write a job
// naming another as its sender, nor rename it later; a session naming no device sends as its
// account, whatever device the job names.
TEST_F(AccountsApi, APrintJobCannotClaimAnotherDevice)
{
    const auto session = [](const char *device) {
        Json body{{"identity", "owner@shop.test"}, {"password", "secret123"}};
        if (device)
            body["device"] = device;
        const auto r = server->post("/api/collections/users/auth-with-password", body);
        return QString::fromStdString(AccountsApi::body(r).value("token", std::string()));
    };
    const QString docs = QStringLiteral("/api/collections/docs/records");
    // Here fromId is the sender the job claims, which the server holds against the device of the
    // writing session.
    const auto job = [&](const std::string &id, const char *fromId) {
        return Json{{"doc_uid", owner.shopId.toStdString() + "/print_jobs/" + id}, {"shop", owner.shopId.toStdString()},
                    {"col", "print_jobs"}, {"doc_id", id},
                    {"payload", Json{{"kind", "raw"}, {"status", "new"}, {"fromId", fromId}}.dump()}};
    };
    const QString counter = session("counter001");
    EXPECT_EQ(server->post(docs, job("pj_claim_1", "station01"), counter).status, 403);
    const auto own = server->post(docs, job("pj_claim_2", "counter001"), counter);
    ASSERT_EQ(own.status, 200) << own.body.toStdString();
    const QString record = docs + "/" + QString::fromStdString(body(own).value("id", std::string()));
    // Unlike creation, which answers 403 to a false claim, this patch is answered 200 and the
    // stored fromId simply stays counter001. The status alone would not show that, so the payload
    // is read as well.
    const auto renamed = server->patch(record, Json{{"payload", Json{{"status", "new"}, {"fromId", "station01"}}.dump()}},
                                       counter);
    ASSERT_EQ(renamed.status, 200);
    EXPECT_EQ(Json::parse(body(renamed).value("payload", std::string("{}"))).value("fromId", std::string()), "counter001");

    // With no device in the session, the claim of station01 does not get the job refused as it did
    // for counter001; sentDevice records the account as the real sender.
    const auto anonymous = server->post(docs, job("pj_claim_3", "station01"), session(nullptr));
    ASSERT_EQ(anonymous.status, 200) << anonymous.body.toStdString();
    const Json payload = Json::parse(body(anonymous).value("payload", std::string("{}")));
    EXPECT_EQ(payload.value("sentDevice", std::string()), "account:" + owner.uid.toStdString());
}

} // namespace
