#pragma once

// A facade of its own over a fresh in-memory backend for each test, removed afterwards so that
// no test sees another's documents or shared live snapshots.

#include "base/clock.h"
#include "core/docstore/firebase_firestore.h"
#include "core/docstore/backend/memory_fs_backend.h"
#include "support/async_test.h"

#include <gtest/gtest.h>

#include <memory>

namespace facadetest {

class FacadeFixture
{
protected:
    void install(core::MemoryFsBackend::PlanUse planUse = core::MemoryFsBackend::PlanUse::Ignore)
    {
        backend = std::make_shared<core::MemoryFsBackend>(clock, planUse);
        firestore.useBackend(backend);
    }
    void uninstall()
    {
        firestore.useBackend(nullptr);
    }

    core::FirebaseFirestore &fs() { return firestore; }
    void put(const QString &collection, const QString &id, base::Json data)
    {
        testsupport::run(fs().collection(collection).doc(id).set(std::move(data)));
    }

    base::ManualClock clock;
    core::FirebaseFirestore firestore;
    std::shared_ptr<core::MemoryFsBackend> backend;
};

class FacadeTest : public testing::Test, protected FacadeFixture
{
protected:
    void SetUp() override { install(); }
    void TearDown() override { uninstall(); }
};

// Catches the exception of `fn` as E and hands back its message ("" when none was thrown).
template <typename E, typename Fn> QString messageOf(Fn &&fn)
{
    try {
        fn();
    } catch (const E &e) {
        return e.message();
    }
    return QString();
}

} // namespace facadetest
