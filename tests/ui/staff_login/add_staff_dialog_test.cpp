// The add-staff dialog offscreen against the stand-in server: the login made, its record on
// the device, and the owner still signed in.

#include "ui/staff_login/add_staff_dialog.h"

#include "base/prefs.h"
#include "base/random.h"
#include "base/secrets.h"
#include "core/auth/firebase_auth.h"
#include "core/docstore/firebase_firestore.h"
#include "data/auth/pocketbase_auth.h"
#include "data/auth/prefs_session_store.h"
#include "data/docstore/repo_fs_backend.h"
#include "data/staff/staff_login.h"
#include "data/store/pos_repository.h"
#include "support/server_process.h"
#include "ui/kit/dialogs/message_bar_host.h"

#include <QComboBox>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTest>

#include "../ui_fixture.h"

using namespace Qt::StringLiterals;

namespace {

// Opens the add-staff dialog for a signed-in owner and submits it against a server process shared
// by the suite. The dialog gets two separate services: firestore, backed here by the device's own
// repository, and staffAuth, which makes the new login apart from the owner's session in
// firebaseAuth. Tests fill the fields, save, wait for the attempt to end, and then compare the
// message bar, the device's records and both sessions.
class AddStaffDialogTest : public uitest::RootTest
{
protected:
    static void SetUpTestSuite() { server = std::make_unique<testsupport::ServerProcess>(); }
    static void TearDownTestSuite() { server.reset(); }

    void SetUp() override
    {
        RootTest::SetUp();
        device = testsupport::run(data::PosRepository::open({&clock, &random}, dir.filePath(u"pos.db"_s)));
        firestore.useBackend(std::make_shared<data::RepoFsBackend>(*device));
        // firebaseAuth outlives a single test, so any earlier session is dropped before it is
        // configured again.
        firebaseAuth.reset();
        const QString url = server->baseUrl();
        testsupport::run(firebaseAuth.configure(std::make_shared<data::LazyAuth>([url] { return url; }, nam),
                                                       std::make_shared<data::PrefsSessionStore>(secrets, prefs)));
        owner = server->createShopOwner();
        // The owner signs in before the dialog opens, so each test can check that this session
        // survives the attempt.
        testsupport::run(firebaseAuth.signInWithEmailAndPassword(owner.email, owner.password));
        dialog = new ui::AddStaffDialog(owner.shopId, firestore, staffAuth, nullptr);
        // The signal's flag is ignored, so successes and failures both count; save() waits on this
        // counter.
        QObject::connect(dialog, &ui::AddStaffDialog::attemptEnded, [this](bool) { ++attempts; });
        ASSERT_TRUE(dialog->open(root.get()));
        testsupport::spin();
    }
    void TearDown() override
    {
        // The order matters: the root and its dialog go first, then pending events and deferred
        // deletes run, and the backend is unhooked before the repository it refers to is
        // destroyed.
        root.reset();
        testsupport::spin();
        uitest::flushDeletes();
        firebaseAuth.reset();
        firestore.useBackend(nullptr);
        device.reset();
        RootTest::TearDown();
    }

    void fill(const QString &name, const QString &email, const QString &password)
    {
        find<QLineEdit>("addStaffName")->setText(name);
        find<QLineEdit>("addStaffEmail")->setText(email);
        find<QLineEdit>("addStaffPassword")->setText(password);
    }
    void save()
    {
        // The count is taken before the click, so an attempt that ends during the click is not
        // missed. Flushing the deletes afterwards lets the QPointer show whether the dialog
        // closed.
        const int before = attempts;
        find<QPushButton>("addStaffSave")->click();
        testsupport::spinUntil([&] { return attempts > before; }, 10000);
        uitest::flushDeletes();
    }
    // Gives an empty string when no message bar has been made.
    QString bar() const
    {
        auto *bars = root->messageBars();
        return bars ? bars->currentText() : QString();
    }

    static inline std::unique_ptr<testsupport::ServerProcess> server;
    QTemporaryDir dir;
    base::SeededRandom random{3};
    base::MemoryPrefs prefs;
    base::MemorySecretStore secrets;
    QNetworkAccessManager nam;
    std::unique_ptr<data::PosRepository> device;
    testsupport::ServerAccount owner;
    QPointer<ui::AddStaffDialog> dialog;
    int attempts = 0;
};

TEST_F(AddStaffDialogTest, AManagerIsMadeAndTheOwnerStaysSignedIn)
{
    EXPECT_EQ(find<QLineEdit>("addStaffPassword")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(find<QComboBox>("addStaffRole")->count(), 2);
    // Clicked directly because save() would wait out its full 10000 ms for an attempt that never
    // starts.
    find<QPushButton>("addStaffSave")->click(); // nothing typed: nothing happens
    testsupport::spin();
    EXPECT_FALSE(dialog->busy());
    EXPECT_EQ(attempts, 0);

    const QString email = u"mgr-%1@b.la"_s.arg(QCoreApplication::applicationPid());
    // The spaces around the address are deliberate: signing in works with the bare address, while
    // the stored record keeps it as typed.
    fill(u"ສົມ"_s, u" "_s + email + u" "_s, u"secret123"_s);
    find<QComboBox>("addStaffRole")->setCurrentIndex(1);
    save();
    EXPECT_FALSE(dialog); // closed
    EXPECT_EQ(bar(), u"ເພີ່ມພະນັກງານສຳເລັດ! ✅"_s);
    const auto account = server->signIn(email, u"secret123"_s);
    const auto stored = device->documents().doc(u"root:users"_s, account.uid);
    ASSERT_TRUE(stored);
    EXPECT_EQ((*stored)["role"], "Manager");
    EXPECT_EQ((*stored)["email"], (u" "_s + email + u" "_s).toStdString());
    // Making the new login must not replace the owner's session.
    EXPECT_EQ(firebaseAuth.session()->uid, owner.uid);
    EXPECT_FALSE(staffAuth.currentUser().has_value()); // the staff login's session is gone
}

TEST_F(AddStaffDialogTest, FailuresKeepTheDialogAndItsFields)
{
    // The owner's own address is already registered, so the server refuses it.
    fill(u"A"_s, owner.email, u"secret123"_s);
    save();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(bar(), u"ອີເມວນີ້ມີຄົນໃຊ້ແລ້ວ"_s);
    EXPECT_TRUE(find<QPushButton>("addStaffSave")->isEnabled());
    // A password of three blanks gets past the empty-field check and fails as an attempt, with a
    // general error in the bar.
    fill(u"B"_s, u"blank@b.la"_s, u"   "_s);
    save();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(bar().startsWith(u"Error: "_s)) << bar().toStdString();
    EXPECT_EQ(find<QLineEdit>("addStaffEmail")->text(), u"blank@b.la"_s);
    // Neither failure leaves a user record on the device.
    EXPECT_TRUE(device->documents().docs(u"root:users"_s).empty());
    EXPECT_EQ(firebaseAuth.session()->uid, owner.uid);
}

} // namespace
