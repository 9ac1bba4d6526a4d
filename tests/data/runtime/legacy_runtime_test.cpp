// The runtime against the real stand-in shop server: where the server address comes from,
// how a session becomes the device's profile and the shop's sync, and what survives a restart.

#include "data/runtime/legacy_runtime.h"

#include "base/boot_log.h"
#include "base/clock.h"
#include "base/log.h"
#include "base/prefs.h"
#include "base/random.h"
#include "base/secrets.h"
#include "core/auth/auth_session.h"
#include "core/auth/firebase_auth.h"
#include "core/auth/firebase_auth_exception.h"
#include "core/print/relay/print_relay.h"
#include "data/audit/audit_log.h"
#include "core/docstore/argument_error.h"
#include "core/docstore/firebase_firestore.h"
#include "core/money/shop_finance.h"
#include "core/docstore/state_error.h"
#include "data/store/pos_repository.h"
#include "data/runtime/server_settings.h"
#include "local_core/store/outbox_store.h"
#include "support/async_test.h"
#include "support/boot_log_capture.h"
#include "support/server_process.h"
#include "support/temp_dir_test.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QPointer>
#include <QScopeGuard>

namespace {

using base::Json;
using data::LegacyRuntime;

// The tests write the address straight under this preference key, past the checks of setServerUrl,
// so that a start can also meet a value which that method would refuse.
const QString kUrlKey = QStringLiteral("pb_server_url");

// Folds the outcome of a sign-in into one text, "code|message" on refusal, so that a single
// comparison checks both parts. A sign-in that works gives "signed in", which matches no expected
// refusal. Errors of another type pass through and fail the test.
QString authFailure(QCoro::Task<core::UserCredential> task)
{
    try {
        testsupport::run(std::move(task));
    } catch (const core::FirebaseAuthException &e) {
        return e.code() + QStringLiteral("|") + e.message();
    }
    return QStringLiteral("signed in");
}

// A counter sale of one line, as the sale screen saves it.
Json saleMap(const QString &id)
{
    // The id given here is what serverHasOrder later looks for on the server. The line's total and
    // the order's final amount are both 25000, for a quantity of 2, so the map agrees with itself.
    return {{"id", id.toStdString()},
            {"items",
                    Json::array({{{"product", {{"id", "p1"}, {"name", "ຊາ"}, {"cost", 5000.0}}},
                            {"quantity", 2.0}, {"totalPrice", 25000.0}, {"unitQty", 1.0}}})},
            {"finalAmount", 25000.0}, {"paymentMethod", "Cash"}};
}

bool serverHasOrder(testsupport::ServerProcess &server, const QString &token, const QString &id)
{
    // One page of up to 500 records is read, ample for the few sales a test stores on its own
    // server. The token is passed in, so the question does not depend on the runtime's own
    // session, which may be signed out at that moment.
    const base::HttpReply r = server.get(QStringLiteral("/api/collections/orders/records?perPage=500"), token);
    const std::optional<Json> list = r.json();
    // A failed or unreadable reply counts as "not there", so a caller inside spinUntil simply asks
    // again until its time is up.
    if (r.status != 200 || !list)
        return false;
    for (const Json &item : list->value("items", Json::array()))
        if (item.value("order_uid", std::string()) == id.toStdString())
            return true;
    return false;
}

class LegacyRuntimeTest : public testsupport::TempDirTest
{
protected:
    void SetUp() override
    {
        // The base class goes first because path() is used just below, and the preferences are
        // therefore created here and not as a plain member.
        TempDirTest::SetUp();
        runtime.reset();
        prefs = std::make_unique<base::FilePrefs>(path(QStringLiteral("prefs.json")));
    }
    void TearDown() override { closeRuntime(); }

    // Back to before init, once the old store has closed: sync work still under way resumes
    // into it, with this fixture's clock.
    void closeRuntime()
    {
        // The pointer turns null by itself when the repository is destroyed, which is how the wait
        // below learns that the store has closed. If the runtime was not initialised, root()
        // throws, the pointer stays null and the wait ends at once.
        QPointer<data::PosRepository> old;
        try {
            old = &runtime.root();
        } catch (const core::StateError &) {
        }
        runtime.reset();
        // The event loop must keep turning here, since work still under way needs it to finish and
        // let go of the repository. The limit of 30 seconds turns a repository that stays alive
        // into a test failure instead of a hang.
        EXPECT_TRUE(testsupport::spinUntil([&] { return old.isNull(); }, 30000));
    }

    // Starts the runtime and returns when its init has finished. The options carry plain pointers
    // to the fixture's members, so these must outlive the runtime's use of them. With no `store`
    // given, the fixture's own credential store is used; a test passes another to watch the reads.
    void init(bool holdNetwork = false, bool holdSession = false, base::SecretStore *store = nullptr)
    {
        LegacyRuntime::Options o;
        o.holdNetwork = holdNetwork;
        o.holdSession = holdSession;
        o.prefs = prefs.get();
        o.secrets = store ? store : &secrets;
        o.auth = &authFacade;
        o.docs = &firestore;
        o.clock = &clock;
        o.random = &random;
        o.finance = &finance;
        // The same path at every init, so a later start within one test finds the database that
        // the earlier one left.
        o.databasePath = path(QStringLiteral("vexlo_pos.db"));
        testsupport::run(runtime.init(std::move(o)));
    }
    // A restart of the program over the same preferences, database file and credential store.
    void restart(bool holdNetwork = false)
    {
        // The order matters: the runtime holds a plain pointer to the preferences, so it has to be
        // closed before the assignment below destroys the old object.
        closeRuntime();
        // A new object over the same file, so that a setting has to be in the file to be seen
        // after the restart. The credential store is a member that stays as it is, like one
        // outside the program.
        prefs = std::make_unique<base::FilePrefs>(path(QStringLiteral("prefs.json")));
        init(holdNetwork);
    }

    core::FirebaseAuth &auth() { return authFacade; }
    // The credential store holds the shop owner's session (u1 of shop s1), as a sign-in left it.
    void saveOwnersSession()
    {
        // The session is stored as JSON text under the key that a real sign-in uses, so init
        // restores it without a server having issued the token. The user u1 and the shop s1 have
        // different ids, which keeps a mix-up of the two visible.
        core::AuthSession saved;
        saved.uid = QStringLiteral("u1");
        saved.email = QStringLiteral("o@shop.la");
        saved.token = QStringLiteral("tok-1");
        saved.record = {{"id", "u1"}, {"shopId", "s1"}, {"role", "Admin"}};
        testsupport::run(secrets.write(QStringLiteral("pb_session"), QString::fromUtf8(base::dumpJson(saved.toJson()))));
    }

    core::FirebaseFirestore firestore;
    core::FirebaseAuth authFacade;
    std::unique_ptr<base::FilePrefs> prefs;
    base::MemorySecretStore secrets;
    // Time stands still until a test calls advance(), so work that waits on this clock runs when
    // the test says so, while spinUntil waits for real replies.
    base::ManualClock clock{1735689600000};
    base::SeededRandom random{7};
    core::ShopFinance finance;
    // After what it borrows, so that it goes first.
    LegacyRuntime runtime;
};

TEST_F(LegacyRuntimeTest, RootAndRepoForThrowBeforeInit)
{
    const QString expected = QStringLiteral("LegacyRuntime.init() ຍັງບໍ່ໄດ້ເອີ້ນ");
    // Run once before init and once after reset, because both states must refuse in the same way,
    // with the same message. The change log differs from the other three: asking for it gives null
    // and does not throw.
    const auto allThrow = [&] {
        const std::pair<const char *, std::function<void()>> calls[] = {
                {"root", [this] { runtime.root(); }},
                {"repoFor", [this] { runtime.repoFor(QStringLiteral("s1")); }},
                {"prefs", [this] { runtime.prefs(); }}};
        for (const auto &[name, call] : calls) {
            try {
                call();
                // Reached when the call returned normally. The failure is recorded without ending
                // the loop, so the other calls are still tried and named.
                ADD_FAILURE() << name << ": no error";
            } catch (const core::StateError &e) {
                EXPECT_EQ(e.message(), expected);
            }
        }
        EXPECT_FALSE(runtime.audit()) << "no change log";
    };
    allThrow();
    init();
    // The addresses are compared, not the contents: both ways to a shop's repository must lead to
    // one object.
    EXPECT_EQ(&runtime.repoFor(QStringLiteral("s1")),
            &runtime.root().forShop(QStringLiteral("s1")));
    EXPECT_EQ(&runtime.prefs(), prefs.get());
    ASSERT_TRUE(runtime.audit());
    EXPECT_EQ(runtime.repoFor(QStringLiteral("s1")).audit(), runtime.audit());
    // Reset drops the change log with the repositories.
    runtime.reset();
    allThrow();
}

TEST_F(LegacyRuntimeTest, ServerAddressComesFromTheSavedPreference)
{
    // The default address and the table of moved addresses are taken from the runtime itself,
    // before init, so the cases below follow the built-in settings when those change.
    const QString def = runtime.defaultServerUrl();
    ASSERT_FALSE(def.isEmpty());
    const auto migrations = runtime.serverSettings().migrations;
    ASSERT_FALSE(migrations.isEmpty());
    const struct
    {
        const char *name;
        // Absent and empty are different cases: with nothing saved the default address applies,
        // while a saved empty text means that the device has no server.
        std::optional<QString> stored;
        QString expected;
    } cases[] = {
            {"nothing saved", std::nullopt, def},
            {"saved empty: no server", QString(), QString()},
            {"former vendor address", migrations.firstKey(), migrations.first()},
            {"the shop's own", QStringLiteral("http://192.168.1.20:8090"),
                    QStringLiteral("http://192.168.1.20:8090")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The preference is changed between the reset and the next init, so each case is a start
        // of its own that finds the value already saved.
        runtime.reset();
        if (c.stored)
            prefs->setString(kUrlKey, *c.stored);
        else
            prefs->remove(kUrlKey);
        init();
        EXPECT_EQ(runtime.serverUrl(), c.expected);
        // The menu's address falls back to the default server when there is none: for the saved
        // empty text serverUrl() is empty, yet menuBaseUrl() is the default address followed by
        // "/menu".
        EXPECT_EQ(runtime.menuBaseUrl(),
                (c.expected.isEmpty() ? def : c.expected) + QStringLiteral("/menu"));
        // For the former address this means that the translation happens on reading: serverUrl()
        // gives the new address while the preference still holds the old one.
        EXPECT_EQ(prefs->getStringOpt(kUrlKey), c.stored) << "reading never rewrites it";
        if (c.expected.isEmpty()) {
            // The device works offline: signing in is refused before any request.
            EXPECT_EQ(authFailure(auth().signInWithEmailAndPassword(
                              QStringLiteral("a@shop.la"), QStringLiteral("secret123"))),
                    QStringLiteral("not-configured|ຍັງບໍ່ໄດ້ຕັ້ງທີ່ຢູ່ເຊີເວີ — ກົດ \"ຕັ້ງທີ່ຢູ່ເຊີເວີ\" ຢູ່ຫົວໜ້າ"));
        }
    }
}

// `make run` gives each run's server, on a new port, in the environment and pins it.
TEST_F(LegacyRuntimeTest, AnAddressPinnedForThisRunWinsOverTheSavedOne)
{
    const QString earlier = QStringLiteral("http://127.0.0.1:41000");
    prefs->setString(kUrlKey, earlier);
    // The environment belongs to the whole test process, so the variables are removed however this
    // test ends; left behind, a pinned address would override the saved one in later tests.
    auto unset = qScopeGuard([] {
        qunsetenv("VEXLO_SERVER_URL");
        qunsetenv("VEXLO_SERVER_URL_PINNED");
    });
    const struct
    {
        const char *name;
        const char *pinned;
        QString expected;
    } cases[] = {
            {"given, not pinned: the saved one", "", earlier},
            {"pinned: this run's", "1", QStringLiteral("http://127.0.0.1:42000")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        qputenv("VEXLO_SERVER_URL", "http://127.0.0.1:42000");
        // The first case sets this variable to an empty text, which must count as not pinned. The
        // address variable has the same value in both cases, so the pin alone decides.
        qputenv("VEXLO_SERVER_URL_PINNED", c.pinned);
        {
            init();
            EXPECT_EQ(runtime.serverUrl(), c.expected);
            // Closed within each case, so that the next init starts from an uninitialised runtime
            // and meets the changed environment.
            closeRuntime();
        }
        EXPECT_EQ(prefs->getStringOpt(kUrlKey), earlier) << "the saved address stays";
    }
}

TEST_F(LegacyRuntimeTest, SetServerUrlNormalisesChecksAndSaves)
{
    init();
    // The first case loses its outer spaces and both closing slashes, the second its one slash.
    // Empty text is accepted and stands for no server. The last two are refused, one for its host
    // and one for its scheme.
    const struct
    {
        const char *text;
        const char *saved; // null: refused, nothing changes
        const char *error;
    } cases[] = {
            {"  http://127.0.0.1:9000//  ", "http://127.0.0.1:9000", nullptr},
            {"https://pos.example.la/", "https://pos.example.la", nullptr},
            {"", "", nullptr},
            {"https://shop.firebaseio.com", nullptr, "ຫ້າມ! shop.firebaseio.com ເປັນເຊີເວີຂອງ Google"},
            {"ftp://192.168.1.5", nullptr, "ຕ້ອງເປັນ http ຫຼື https"},
    };
    prefs->setString(kUrlKey, QStringLiteral("http://10.0.0.2:8090"));
    // What the screens and clients are handed reads the address at each use.
    const data::ServerAccess handedDown = runtime.serverAccess();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // The cases build on one another: a refused address must leave what the previous accepted
        // one set. Here both refusals follow the empty text, so the address is still empty after
        // them.
        const QString before = runtime.serverUrl();
        const std::optional<QString> savedBefore = prefs->getStringOpt(kUrlKey);
        try {
            testsupport::run(runtime.setServerUrl(QString::fromUtf8(c.text)));
            // A call that returns although the case expects an error fails here; the reverse, an
            // error where none is expected, fails at the check in the handler.
            EXPECT_FALSE(c.error) << "accepted";
        } catch (const core::ArgumentError &e) {
            ASSERT_TRUE(c.error) << e.message().toStdString();
            EXPECT_EQ(e.message(), QString::fromUtf8(c.error));
        }
        // The access object was handed out once, before the loop, so equality after every change
        // shows that it keeps no copy of the address.
        EXPECT_EQ(handedDown.urlNow(), runtime.serverUrl());
        EXPECT_EQ(handedDown.menuBaseNow(), runtime.menuBaseUrl());
        if (c.saved) {
            EXPECT_EQ(runtime.serverUrl(), QString::fromUtf8(c.saved));
            EXPECT_EQ(prefs->getStringOpt(kUrlKey), QString::fromUtf8(c.saved));
        } else {
            EXPECT_EQ(runtime.serverUrl(), before);
            EXPECT_EQ(prefs->getStringOpt(kUrlKey), savedBefore);
        }
    }
    // The saved value is what the next start reads.
    testsupport::run(runtime.setServerUrl(QStringLiteral("http://127.0.0.1:9001/")));
    // The address was given with a closing slash and is expected without it, so the normalised
    // form is what was saved.
    restart();
    EXPECT_EQ(runtime.serverUrl(), QStringLiteral("http://127.0.0.1:9001"));
}

TEST(LegacyRuntimeProfile, BuiltFromTheUserRecord)
{
    // The session's e-mail wins over the record's, which serves when the session has none. Empty
    // or null fields are left out, and the number 2055 becomes the text "2055". Without a shop,
    // the user's own id u1 is the shop. A missing role gives Admin when the shop is the user's own
    // and Cashier otherwise, as for owner7. The flag must be a real true: the text "true" gives
    // false.
    const struct
    {
        const char *name;
        std::optional<QString> email;
        const char *record;
        const char *profile;
    } cases[] = {
            {"every field", QStringLiteral("kaew@shop.la"),
                    R"({"id":"u1","email":"old@shop.la","name":"ແກ້ວ","phone":"020 5555","role":"Manager","shopId":"s9","superAdmin":true})",
                    R"({"email":"kaew@shop.la","name":"ແກ້ວ","phone":"020 5555","role":"Manager","shopId":"s9","superAdmin":true})"},
            {"owner without role or shop", std::nullopt, R"({"id":"u1","email":"o@shop.la","name":"","phone":null})",
                    R"({"email":"o@shop.la","role":"Admin","shopId":"u1","superAdmin":false})"},
            {"owner whose shop is its own id", QStringLiteral("o@shop.la"), R"({"shopId":"u1","role":""})",
                    R"({"email":"o@shop.la","role":"Admin","shopId":"u1","superAdmin":false})"},
            {"staff record without role", QStringLiteral("c@shop.la"), R"({"shopId":"owner7"})",
                    R"({"email":"c@shop.la","role":"Cashier","shopId":"owner7","superAdmin":false})"},
            {"no e-mail anywhere, flag as text", std::nullopt, R"({"superAdmin":"true","phone":2055})",
                    R"({"email":"","phone":"2055","role":"Admin","shopId":"u1","superAdmin":false})"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        core::AuthSession s;
        s.uid = QStringLiteral("u1");
        s.email = c.email;
        s.token = QStringLiteral("tok");
        s.record = base::parseJson(QByteArray(c.record));
        // Compared as text, so the types, the absent fields and the order of the keys count as
        // well as the values.
        EXPECT_EQ(base::dumpJson(LegacyRuntime::profileFromRecord(s)), QByteArray(c.profile));
    }
}

// Every file of the test folder and every line of the boot log, for a check that no secret is
// kept in the clear.
QStringList everythingWritten(const QString &dir, const base::BootLog &bootLog)
{
    QStringList out = bootLog.lines();
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly))
            out << it.filePath() + QStringLiteral(": ") + QString::fromUtf8(f.readAll());
    }
    return out;
}

TEST_F(LegacyRuntimeTest, SessionSurvivesRestartAndNoSecretIsWrittenInTheClear)
{
    testsupport::ServerProcess server;
    // An unusual text, so that finding it in a file at the end cannot be a chance match.
    const QString password = QStringLiteral("Kaew-Pass-8842");
    const auto owner = server.createShopOwner({}, password, {{"name", "ນາງ ແກ້ວ"}});
    prefs->setString(kUrlKey, server.baseUrl());
    // Capturing starts before init, so that the lines logged during the start are searched for
    // secrets too.
    const testsupport::BootLogCapture bootLog;
    init();
    EXPECT_FALSE(auth().session()) << "nothing saved yet";

    // The spaces around the e-mail must not matter: the sign-in below succeeds with this same
    // text.
    const QString typed = QStringLiteral("  ") + owner.email + QStringLiteral(" ");
    EXPECT_EQ(authFailure(auth().signInWithEmailAndPassword(typed, QStringLiteral("wrong-pass"))),
            QStringLiteral("invalid-credential|ອີເມລ ຫຼື ລະຫັດຜ່ານບໍ່ຖືກຕ້ອງ"));
    EXPECT_FALSE(auth().session());

    testsupport::run(auth().signInWithEmailAndPassword(typed, password));
    ASSERT_TRUE(auth().session());
    EXPECT_EQ(auth().session()->uid, owner.uid);
    // Gathers the tokens the sessions receive during the test; the search at the end looks for
    // every one of them, not just for the latest.
    QStringList tokens{auth().session()->token};
    const auto profile = runtime.root().documents().doc(QStringLiteral("root:users"), owner.uid);
    ASSERT_TRUE(profile);
    EXPECT_EQ(base::jString(*profile, "shopId"), owner.shopId);
    EXPECT_EQ(base::jString(*profile, "role"), QStringLiteral("Admin"));
    EXPECT_EQ(base::jString(*profile, "name"), QStringLiteral("ນາງ ແກ້ວ"));
    EXPECT_EQ(base::jString(*profile, "email"), owner.email);
    // The screens read it through the document facade.
    const auto snap = testsupport::run(
            firestore.collection(QStringLiteral("users")).doc(owner.uid).get());
    ASSERT_TRUE(snap.exists());
    EXPECT_EQ(base::jString(snap.data(), "shopId"), owner.shopId);
    // The session is saved on its own after the sign-in has returned, so the test has to wait for
    // it. The credential store is the one place where the token is meant to be found.
    ASSERT_TRUE(testsupport::spinUntil([&] { return secrets.peek(QStringLiteral("pb_session")).has_value(); }));
    EXPECT_TRUE(secrets.peek(QStringLiteral("pb_session"))->contains(tokens.last()));

    // The session turned the audit log on for its shop, under this device's name.
    // Every repository of the store records in it.
    ASSERT_TRUE(runtime.audit());
    data::AuditLog &log = *runtime.audit();
    ASSERT_TRUE(log.enabled());
    EXPECT_EQ(runtime.repoFor(owner.shopId).audit(), &log);
    EXPECT_EQ(runtime.root().audit(), &log);
    log.stock(5, 3, QStringLiteral("p1"), QStringLiteral("ຊາ"));
    // The log sends its entries after a delay on the test's clock, so without this step the entry
    // would stay pending and the wait below would run out.
    clock.advance(data::AuditLog::kConfigureFlushMs);
    ASSERT_TRUE(testsupport::spinUntil([&] { return log.pending().empty(); }, 15000));
    const auto audit = server.get(QStringLiteral("/api/collections/audit_log/records"), owner.token);
    ASSERT_EQ(audit.status, 200) << audit.body.toStdString();
    const Json entries = audit.json()->value("items", Json::array());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].value("shop", std::string()), owner.shopId.toStdString());
    // The device name is worked out again from the same preferences and must match what the log
    // sent to the server.
    EXPECT_EQ(QString::fromStdString(entries[0].value("device", std::string())),
            testsupport::run(core::PrintRelay::deviceName(*prefs, random)));

    testsupport::run(auth().refreshSession());
    ASSERT_TRUE(auth().session()) << "a valid token is renewed, not dropped";
    tokens << auth().session()->token;

    auth().signOut();
    EXPECT_FALSE(auth().session());
    // Removing the saved session also finishes after signOut() has returned. Waiting for it keeps
    // the old session from being taken for the one saved by the next sign-in.
    ASSERT_TRUE(testsupport::spinUntil([&] { return !secrets.peek(QStringLiteral("pb_session")); }));

    testsupport::run(auth().signInWithEmailAndPassword(owner.email, password));
    tokens << auth().session()->token;
    // The check is for the newest token, not for any saved session. It must be in the store before
    // the restart, or there would be nothing to restore.
    ASSERT_TRUE(testsupport::spinUntil([&] {
        const auto saved = secrets.peek(QStringLiteral("pb_session"));
        return saved && saved->contains(tokens.last());
    }));

    restart(); // with the new session's first push and pull under way
    ASSERT_TRUE(auth().session()) << "restored from the credential store";
    EXPECT_EQ(auth().session()->uid, owner.uid);
    // The restored session started the shop's sync: a sale reaches the server by itself.
    const QString sale = QStringLiteral("POS-1735689600000-rst001");
    runtime.repoFor(owner.shopId).orders().saveOrderMap(saleMap(sale));
    EXPECT_TRUE(testsupport::spinUntil([&] { return serverHasOrder(server, owner.token, sale); }, 15000));

    const QStringList written = everythingWritten(dirPath(), bootLog);
    ASSERT_FALSE(written.isEmpty());
    for (const QString &text : written) {
        EXPECT_FALSE(text.contains(password)) << text.left(200).toStdString();
        for (const QString &token : tokens)
            EXPECT_FALSE(text.contains(token)) << text.left(200).toStdString();
    }
    base::setLogSink({});
}

TEST_F(LegacyRuntimeTest, SignOutStopsTheShopsSyncAndKeepsItsOutbox)
{
    testsupport::ServerProcess server;
    const auto owner = server.createShopOwner();
    prefs->setString(kUrlKey, server.baseUrl());
    init();
    testsupport::run(auth().signInWithEmailAndPassword(owner.email, owner.password));
    data::PosRepository &shop = runtime.repoFor(owner.shopId);
    const QString first = QStringLiteral("POS-1735689600000-out001");
    shop.orders().saveOrderMap(saleMap(first));
    // Shows that the sync works while signed in; without this, the missing order after the
    // sign-out would prove nothing.
    ASSERT_TRUE(testsupport::spinUntil([&] { return serverHasOrder(server, owner.token, first); }, 15000));

    // Clearing the address is for later sessions; the running sync goes on.
    testsupport::run(runtime.setServerUrl(QString()));
    const QString kept = QStringLiteral("POS-1735689600000-out009");
    shop.orders().saveOrderMap(saleMap(kept));
    ASSERT_TRUE(testsupport::spinUntil([&] { return serverHasOrder(server, owner.token, kept); }, 15000));
    // The address has to be back before the second sign-in below, which would otherwise be refused
    // for want of a server.
    testsupport::run(runtime.setServerUrl(server.baseUrl()));

    auth().signOut();
    const QString later = QStringLiteral("POS-1735689600000-out002");
    shop.orders().saveOrderMap(saleMap(later));
    testsupport::run(shop.syncNow()); // pushes when sync is still on
    clock.advance(60000);             // past the next automatic ticks
    testsupport::spin();
    EXPECT_FALSE(shop.realtimeConnected());
    EXPECT_FALSE(serverHasOrder(server, owner.token, later));
    // The two earlier sales have reached the server and left the outbox, so the count of 1 is the
    // sale made after the sign-out.
    EXPECT_EQ(shop.localDb().outbox().outboxCount(), 1) << "the sale waits for the next sign-in";

    testsupport::run(auth().signInWithEmailAndPassword(owner.email, owner.password));
    EXPECT_TRUE(testsupport::spinUntil([&] { return serverHasOrder(server, owner.token, later); }, 15000));
}

// The program holds a restored session's network work until its first window is up: the
// shop's sync (its realtime channel and its pushes and pulls) starts at startNetwork, not at
// init.
TEST_F(LegacyRuntimeTest, HeldNetworkStartsTheRestoredSessionsSyncOnlyWhenLetGo)
{
    testsupport::ServerProcess server;
    const auto owner = server.createShopOwner();
    prefs->setString(kUrlKey, server.baseUrl());
    // A first, ordinary start signs in and leaves a saved session, which the held start below then
    // restores.
    init();
    testsupport::run(auth().signInWithEmailAndPassword(owner.email, owner.password));
    ASSERT_TRUE(testsupport::spinUntil([&] { return secrets.peek(QStringLiteral("pb_session")).has_value(); }));

    restart(true);
    ASSERT_TRUE(auth().session()) << "restored, and configured for its shop";
    data::PosRepository &shop = runtime.repoFor(owner.shopId);
    const QString sale = QStringLiteral("POS-1735689600000-hld001");
    shop.orders().saveOrderMap(saleMap(sale));
    // Both the clock and the event loop are given their chance, so that a sync started too early
    // would show up in the checks below.
    clock.advance(60000); // past the automatic ticks a started sync would run
    testsupport::spin();
    EXPECT_FALSE(serverHasOrder(server, owner.token, sale));
    EXPECT_FALSE(shop.realtimeConnected()) << "the realtime channel is a request too";

    runtime.startNetwork();
    EXPECT_TRUE(testsupport::spinUntil([&] { return serverHasOrder(server, owner.token, sale); }, 15000));
    EXPECT_TRUE(testsupport::spinUntil([&] { return shop.realtimeConnected(); }, 15000));
    ASSERT_TRUE(auth().session()) << "the held refresh kept the valid session";
    runtime.startNetwork(); // once per init: nothing more
}

namespace {

// The fixture's credential store, counting its reads.
class SessionReadCounter final : public base::SecretStore
{
public:
    // Keeps a reference, so the inner store must outlive this object. Reads of any key are
    // counted, so an expected count of 1 also says that the start reads nothing else from the
    // store.
    explicit SessionReadCounter(base::SecretStore &inner)
        : _inner(inner)
    { }
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        ++reads;
        return _inner.read(std::move(key));
    }
    QCoro::Task<> write(QString key, QString value) override { return _inner.write(std::move(key), std::move(value)); }
    QCoro::Task<> remove(QString key) override { return _inner.remove(std::move(key)); }
    int reads = 0;

private:
    base::SecretStore &_inner;
};

// The task starts running when it is called and stops at the wait. It keeps both pointers
// meanwhile, so what they point to must live until it has ended. The flag says that the wait is
// over, be it through a restored session or a reset.
QCoro::Task<> noteWhenSessionIn(LegacyRuntime *runtime, bool *in)
{
    co_await runtime->sessionRestored();
    *in = true;
}

} // namespace

// The program's start leaves the saved session's read (the credential store) until its first
// window is up: init reads nothing of it, what waits for the session waits until
// restoreSession() has put it in (as init would: the profile and the shop's sync), it is read
// once, and a reset ends every wait. An init that reads it has it in when it ends.
TEST_F(LegacyRuntimeTest, AHeldSessionIsReadOnceWhenRestoredAndAwaitedUntilThen)
{
    prefs->setString(kUrlKey, QStringLiteral("http://203.0.113.9:8090"));
    saveOwnersSession();
    SessionReadCounter counted(secrets);

    init(true, false, &counted);
    // The session was not held, so this wait is already fulfilled when init ends and must not
    // cause another read.
    testsupport::run(runtime.sessionRestored());
    EXPECT_TRUE(auth().session());
    EXPECT_EQ(counted.reads, 1);

    closeRuntime();
    counted.reads = 0;
    init(true, true, &counted);
    EXPECT_EQ(counted.reads, 0);
    EXPECT_FALSE(auth().session());
    bool in = false;
    const QCoro::Task<> waiting = noteWhenSessionIn(&runtime, &in);
    // Gives the waiting task a chance to resume too early; the flag must still be false
    // afterwards.
    testsupport::spin();
    EXPECT_FALSE(in);
    testsupport::run(runtime.restoreSession());
    EXPECT_TRUE(in);
    ASSERT_TRUE(auth().session());
    EXPECT_EQ(auth().session()->uid, QStringLiteral("u1"));
    EXPECT_TRUE(runtime.root().documents().doc(QStringLiteral("root:users"), QStringLiteral("u1")));
    // Repeats the restore and the wait once the session is in. Both must finish without touching
    // the store, which the count below confirms.
    testsupport::run(runtime.restoreSession());
    testsupport::run(runtime.sessionRestored());
    EXPECT_EQ(counted.reads, 1);

    closeRuntime();
    // The counter is not set back this time: it stands at 1 from the restore above, so the same 1
    // at the end means that this start added no read.
    init(true, true, &counted);
    bool ended = false;
    const QCoro::Task<> endedByReset = noteWhenSessionIn(&runtime, &ended);
    // Ends the wait with no session restored. It also takes the runtime off the counting store, a
    // local of this test, before that store goes away.
    closeRuntime();
    EXPECT_TRUE(testsupport::spinUntil([&] { return ended; }));
    EXPECT_EQ(counted.reads, 1) << "nothing read for the init that was reset";
}

TEST_F(LegacyRuntimeTest, AnAddressTheSyncRefusesStillStartsSignedInAndOffline)
{
    // Plain http to a host on the internet: edited by hand, never accepted by setServerUrl.
    prefs->setString(kUrlKey, QStringLiteral("http://203.0.113.9:8090"));
    saveOwnersSession();

    // Init must finish normally although the sync will not use this address.
    init();
    ASSERT_TRUE(auth().session());
    EXPECT_TRUE(runtime.root().documents().doc(QStringLiteral("root:users"), QStringLiteral("u1")));
    // The refusal is reported here, as the shop repository's last error, while the session and the
    // profile made from it stay in place.
    const auto error = runtime.repoFor(QStringLiteral("s1")).lastError();
    ASSERT_TRUE(error);
    EXPECT_FALSE(error->isEmpty());
}

} // namespace
