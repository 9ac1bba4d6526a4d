// Making a staff login while the owner stays signed in, against the stand-in server, with
// the user record landing in the device's store through the document facade.

#include "data/staff/staff_login.h"

#include "base/clock.h"
#include "base/prefs.h"
#include "base/random.h"
#include "base/secrets.h"
#include "core/auth/firebase_auth.h"
#include "core/docstore/firebase_firestore.h"
#include "data/audit/audit_log.h"
#include "data/auth/pocketbase_auth.h"
#include "data/auth/prefs_session_store.h"
#include "data/docstore/repo_fs_backend.h"
#include "data/store/pos_repository.h"
#include "support/async_test.h"
#include "support/server_process.h"

#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QTemporaryDir>

namespace {

using base::Json;

// Runs createStaffLogin against a live test server and checks three places afterwards: the account
// on the server, the user record on the device and the pending audit entries. The fixture keeps
// two auth objects: `auth` holds the owner's session, while `staffAuth`, built from it, is the one
// handed to the call under test. The firestore facade is pointed at the device's repository, so
// what the call writes through it can be read back with record(). SetUp opens the device, wires
// the backend, configures auth and only then signs the owner in.
class StaffLoginTest : public testing::Test
{
protected:
    // One server process serves the whole suite, so accounts left by an earlier test may still
    // exist; SetUp therefore makes an owner for each test.
    static void SetUpTestSuite() { server = std::make_unique<testsupport::ServerProcess>(); }
    static void TearDownTestSuite() { server.reset(); }

    void SetUp() override
    {
        device = testsupport::run(data::PosRepository::open({&clock, &random}, dir.filePath(QStringLiteral("pos.db"))));
        firestore.useBackend(std::make_shared<data::RepoFsBackend>(*device));
        auth.reset();
        // The lambda below captures `url` by value, because LazyAuth may call it after SetUp has
        // returned.
        const QString url = server->baseUrl();
        testsupport::run(auth.configure(std::make_shared<data::LazyAuth>([url] { return url; }, nam),
                                                       std::make_shared<data::PrefsSessionStore>(secrets, prefs)));
        audit.configure([] { return QString(); }, [] { return QStringLiteral("shop"); },
                [] { return std::optional<QString>(); });
        owner = server->createShopOwner();
        testsupport::run(auth.signInWithEmailAndPassword(owner.email, owner.password));
    }
    void TearDown() override
    {
        auth.reset();
        // The backend was built on `*device`, so the facade lets go of it before the repository is
        // destroyed.
        firestore.useBackend(nullptr);
        device.reset();
    }

    data::StaffLoginOutcome create(data::NewStaffLogin login)
    {
        return testsupport::run(data::createStaffLogin(firestore, staffAuth, &audit, owner.shopId, std::move(login)));
    }
    // Reads the device's own documents instead of asking the facade, which shows where the
    // facade's write landed. Gives nullopt when there is no such user.
    std::optional<Json> record(const QString &uid)
    {
        return device->documents().doc(QStringLiteral("root:users"), uid);
    }

    static inline std::unique_ptr<testsupport::ServerProcess> server;
    core::FirebaseFirestore firestore;
    core::FirebaseAuth auth;
    // Built from `auth`, so it has to be declared after it: members are initialised in declaration
    // order.
    core::FirebaseAuth staffAuth{data::kStaffLoginApp, auth};
    QTemporaryDir dir;
    base::ManualClock clock;
    base::SeededRandom random{5};
    base::MemoryPrefs prefs;
    base::MemorySecretStore secrets;
    QNetworkAccessManager nam;
    // Takes pointers to four members above; declared after them, it is built later and destroyed
    // earlier than they are.
    data::AuditLog audit{{&clock, &prefs, &nam, &random}};
    std::unique_ptr<data::PosRepository> device;
    testsupport::ServerAccount owner;
};

TEST_F(StaffLoginTest, TheAccountTrimmedTheRecordAsTypedAndTheOwnerStays)
{
    // The process id makes the address differ between runs, and the blanks on both sides test the
    // trimming.
    const QString typed = QStringLiteral(" staff-%1@b.la ").arg(QCoreApplication::applicationPid());
    const auto out = create({QStringLiteral("ນ້ອຍ"), typed, QStringLiteral(" secret123 "), QStringLiteral("Cashier")});
    ASSERT_TRUE(out.created) << out.message.toStdString();
    EXPECT_NO_THROW(server->signIn(typed.trimmed(), QStringLiteral("secret123")));
    const auto stored = record(out.uid);
    ASSERT_TRUE(stored);
    // The record keeps the blanks that the account's address lost, so the two differ for this
    // input.
    EXPECT_EQ((*stored)["email"], typed.toStdString());
    EXPECT_EQ((*stored)["name"], "ນ້ອຍ");
    EXPECT_EQ((*stored)["role"], "Cashier");
    EXPECT_EQ((*stored)["shopId"], owner.shopId.toStdString());
    EXPECT_TRUE(stored->contains("createdAt"));

    const Json entries = audit.pending();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]["action"], "add");
    EXPECT_EQ(entries[0]["kind"], "staff");
    EXPECT_EQ(entries[0]["target_id"], out.uid.toStdString());
    EXPECT_EQ(entries[0]["changes"][0]["to"], typed.trimmed().toStdString());
    // The audit entry carries the Lao label of the role, while the record above stores "Cashier".
    EXPECT_EQ(entries[0]["changes"][1]["to"], "ແຄຊເຊຍ");

    ASSERT_TRUE(auth.session());
    EXPECT_EQ(auth.session()->uid, owner.uid);
    EXPECT_FALSE(staffAuth.currentUser().has_value()); // the staff login's session is gone
}

TEST_F(StaffLoginTest, FailuresWriteNoRecordAndLeaveNoSecondApp)
{
    // The owner already has this address, so the attempt is made and turned down with the Lao
    // message for a taken address.
    const auto taken = create({QStringLiteral("A"), owner.email, QStringLiteral("secret123"), QStringLiteral("Manager")});
    EXPECT_TRUE(taken.attempted);
    EXPECT_FALSE(taken.created);
    EXPECT_EQ(taken.message, QStringLiteral("ອີເມວນີ້ມີຄົນໃຊ້ແລ້ວ"));
    const auto blanks = create({QStringLiteral("B"), QStringLiteral("blank@b.la"), QStringLiteral("   "), QStringLiteral("Cashier")});
    EXPECT_FALSE(blanks.created);
    EXPECT_TRUE(blanks.message.startsWith(QStringLiteral("Error: "))) << blanks.message.toStdString();
    // With an empty name the call ends with `attempted` false, unlike the taken address above.
    EXPECT_FALSE(create({QString(), QStringLiteral("x@b.la"), QStringLiteral("secret123")}).attempted);
    // Checked once after the three failed calls, so a record or audit entry left by one of them
    // would show here.
    EXPECT_TRUE(device->documents().docs(QStringLiteral("root:users")).empty());
    EXPECT_TRUE(audit.pending().empty());
    EXPECT_EQ(auth.session()->uid, owner.uid);
    EXPECT_FALSE(staffAuth.currentUser().has_value()); // the staff login's session is gone
}

} // namespace
