#pragma once

// The surroundings of the sign-in screens for a test: a root window on a manual clock, the
// sign-in services over memory preferences and a memory credential store, the document
// facade on a memory backend, and the authentication facade over a given backend with the
// session kept in that credential store. The runtime's sign-in hook is stood in for by one
// that stores the profile copy "users/<uid>" from the session's user record, as the runtime
// does on this device. Process-wide state is reset around each test.

#include "base/prefs.h"
#include "base/secrets.h"
#include "core/staff/active_cashier.h"
#include "core/auth/firebase_auth.h"
#include "core/auth/firebase_auth_exception.h"
#include "core/docstore/firebase_firestore.h"
#include "core/docstore/backend/memory_fs_backend.h"
#include "data/auth/pocketbase_auth.h"
#include "data/auth/prefs_session_store.h"
#include "ui/kit/dialogs/modal_dialog.h"
#include "ui/kit/pages/navigator.h"
#include "ui/signin/auth_service.h"
#include "ui/signin/signin_services.h"

#include <QLineEdit>
#include <QStringList>
#include <QTest>

#include <map>
#include <memory>

#include "ui/ui_fixture.h"

namespace signintest {

// Accounts held in memory; a sign-in may be made to answer only after a while on a clock.
class FakeAuthBackend : public core::AuthBackend
{
public:
    struct Account
    {
        QString password;
        QString uid;
        base::Json record = base::Json::object();
    };

    QCoro::Task<core::AuthSession> signIn(QString email, QString password) override
    {
        ++signIns;
        // Copied before any wait: the backend may be gone when the wait ends.
        const std::map<QString, Account> known = accounts;
        if (delayMs > 0)
            co_await base::delay(*clock, delayMs);
        const auto it = known.find(email);
        if (it == known.end() || it->second.password != password)
            throw core::FirebaseAuthException(QStringLiteral("invalid-credential"),
                    QStringLiteral("ອີເມລ ຫຼື ລະຫັດຜ່ານບໍ່ຖືກຕ້ອງ"));
        core::AuthSession session;
        session.uid = it->second.uid;
        session.email = email;
        session.token = QStringLiteral("token-") + it->second.uid;
        session.record = it->second.record;
        co_return session;
    }
    QCoro::Task<core::AuthSession> createUser(
            QString, QString, std::optional<QString>, std::optional<base::Json>) override
    {
        throw core::FirebaseAuthException(
                QStringLiteral("operation-not-allowed"), QStringLiteral("ບໍ່ມີສິດສ້າງບັນຊີ"));
        co_return core::AuthSession{};
    }
    QCoro::Task<std::optional<core::AuthSession>> refresh(core::AuthSession session) override
    {
        co_return session;
    }
    QCoro::Task<> sendPasswordReset(QString) override { co_return; }

    std::map<QString, Account> accounts;
    base::Clock *clock = nullptr;
    qint64 delayMs = 0;
    int signIns = 0;
};

inline QString text(const base::Json &v, const char *key)
{
    return v.is_object() && v.contains(key) && v[key].is_string()
            ? QString::fromStdString(v[key].get<std::string>())
            : QString();
}

class SignInTest : public uitest::RootTest
{
protected:
    void SetUp() override
    {
        uitest::RootTest::SetUp();
        backend = std::make_shared<core::MemoryFsBackend>(clock);
        firestore.useBackend(backend);
        installServices();
    }

    void TearDown() override
    {
        root.reset();
        testsupport::spin();
        uitest::flushDeletes();
        uitest::RootTest::TearDown();
    }

    // The services over this fixture's stores, as the pages get them (`signInServices`);
    // `serverUrl` is what the runtime holds.
    virtual void installServices()
    {
        ui::SignInServices s;
        s.auth = &firebaseAuth;
        s.docs = &firestore;
        s.prefs = &prefs;
        s.secrets = &secrets;
        s.clock = &clock;
        s.staff = &staff;
        s.pinKeys = signInServices.pinKeys; // this program's crypto module
        s.serverUrl = [this] { return serverUrl; };
        s.defaultServerUrl = [] { return QStringLiteral("https://pos.vexlo.example"); };
        s.setServerUrl = [this](QString text) -> QCoro::Task<> {
            return applyServerUrl(std::move(text));
        };
        s.demoEmail = demoEmail;
        s.demoPassword = demoPassword;
        s.notifiers = &notifiers;
        signInServices = std::move(s);
    }

    // Signing in and out over the fixture's services.
    ui::AuthService authService() const { return ui::AuthService(signInServices); }

    // The runtime's check of an address (empty for no server), counting what it stores.
    QCoro::Task<> applyServerUrl(QString text)
    {
        QString t = text.trimmed();
        while (t.endsWith(QLatin1Char('/')))
            t.chop(1);
        if (!t.isEmpty())
            data::PocketBaseAuth::guard(t);
        serverUrl = t;
        ++serverUrlSaves;
        co_return;
    }

    // The names of the widgets the focus moves to with `count` presses of Tab.
    QStringList tabWalk(int count)
    {
        QStringList names;
        for (int i = 0; i < count; ++i) {
            QWidget *from = root->focusWidget();
            if (!from)
                break;
            QTest::keyClick(from, Qt::Key_Tab);
            names << (root->focusWidget() ? root->focusWidget()->objectName()
                                          : QStringLiteral("<none>"));
        }
        return names;
    }

    // Configures the authentication facade as the runtime would, from its reset state (a
    // restart is another call).
    void configureAuth(std::shared_ptr<core::AuthBackend> auth)
    {
        firebaseAuth.reset();
        authBackend = std::move(auth);
        std::weak_ptr<core::MemoryFsBackend> docs = backend;
        firebaseAuth.setSessionHook([docs](const std::optional<core::AuthSession> &s) {
            auto store = docs.lock();
            if (!s || !store)
                return;
            const base::Json &r = s->record;
            base::Json profile = base::Json::object();
            profile["email"] = (s->email ? *s->email : text(r, "email")).toStdString();
            if (!text(r, "name").isEmpty())
                profile["name"] = text(r, "name").toStdString();
            const QString role = text(r, "role");
            profile["role"] = (role.isEmpty() ? QStringLiteral("Admin") : role).toStdString();
            const QString shop = text(r, "shopId");
            profile["shopId"] = (shop.isEmpty() ? s->uid : shop).toStdString();
            profile["superAdmin"] = r.is_object() && r.value("superAdmin", base::Json()) == true;
            store->set({QStringLiteral("users"), s->uid}, profile, core::FsSetMode::Replace);
        });
        testsupport::run(firebaseAuth.configure(
                authBackend, std::make_shared<data::PrefsSessionStore>(secrets, prefs)));
        signInServices.auth = &firebaseAuth;
    }

    // The profile copy of `uid`, or null.
    base::Json profileOf(const QString &uid)
    {
        const auto doc = backend->get({QStringLiteral("users"), uid});
        return doc ? doc->data : base::Json();
    }

    QWidget *top() const { return root->navigator()->top(); }
    QString topName() const { return top() ? top()->objectName() : QStringLiteral("<none>"); }

    // Waits, turning the event loop, until the navigator shows the page named `name`.
    bool waitForTop(const char *name, int timeoutMs = 10000)
    {
        return testsupport::spinUntil(
                [&] { return topName() == QLatin1String(name); }, timeoutMs);
    }

    ui::ModalDialog *openDialog(const char *name) const
    {
        for (ui::ModalDialog *d : root->openDialogs())
            if (d && d->objectName() == QLatin1String(name))
                return d;
        return nullptr;
    }

    QLineEdit *field(const char *name) const { return find<QLineEdit>(name); }

    base::MemoryPrefs prefs;
    base::MemorySecretStore secrets;
    std::shared_ptr<core::MemoryFsBackend> backend;
    std::shared_ptr<core::AuthBackend> authBackend;
    QString serverUrl = QStringLiteral("https://pos.vexlo.example");
    int serverUrlSaves = 0;
    std::optional<QString> demoEmail;
    std::optional<QString> demoPassword;
};

} // namespace signintest
