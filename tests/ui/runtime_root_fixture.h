#pragma once

// A root window with the program's pages over an opened runtime: the store in a temporary
// folder, memory preferences and credentials, a server address nobody answers (clients fail at
// once and the pages show what the store holds), and owner rights.

#include "base/prefs.h"
#include "base/random.h"
#include "base/secrets.h"
#include "core/auth/firebase_auth.h"
#include "core/staff/perms.h"
#include "data/runtime/legacy_runtime.h"
#include "data/store/pos_repository.h"
#include "ui/ui_fixture.h"

#include <QPointer>
#include <QTemporaryDir>

namespace uitest {

class RuntimeRootTest : public RootTest
{
protected:
    void SetUp() override
    {
        RootTest::SetUp();
        prefs.setString(QStringLiteral("pb_server_url"), QStringLiteral("http://127.0.0.1:9"));
        data::LegacyRuntime::Options o;
        o.prefs = &prefs;
        o.secrets = &secrets;
        o.auth = &firebaseAuth;
        o.docs = &firestore;
        o.clock = &clock;
        o.random = &random;
        o.finance = &finance;
        o.databasePath = dir.filePath(QStringLiteral("vexlo_pos.db"));
        testsupport::run(runtime.init(std::move(o)));
        staff.perms.setRole(QStringLiteral("Admin"));
    }
    // The pages go before the runtime they read, which goes before the services.
    void TearDown() override
    {
        root.reset();
        testsupport::spin();
        flushDeletes();
        QPointer<data::PosRepository> old = &runtime.root();
        runtime.reset();
        testsupport::spinUntil([&] { return old.isNull(); }, 10000);
        RootTest::TearDown();
    }

    QTemporaryDir dir;
    base::MemoryPrefs prefs;
    base::MemorySecretStore secrets;
    base::SeededRandom random{11};
};

} // namespace uitest
