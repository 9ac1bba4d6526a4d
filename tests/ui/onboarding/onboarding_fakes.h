#pragma once

// Test doubles of the wizard's surroundings: an in-memory document backend, installed in the
// facade for the test's lifetime, that records every set (and can be told to refuse one), and
// a gallery that hands out prepared answers.

#include "base/clock.h"
#include "base/error.h"
#include "core/docstore/firebase_firestore.h"
#include "core/docstore/backend/memory_fs_backend.h"
#include "ui/onboarding/onboarding_pictures.h"

#include <memory>
#include <optional>
#include <vector>

namespace testsupport {

class RecordingFsBackend : public core::MemoryFsBackend
{
public:
    struct SetCall
    {
        QString path;
        base::Json data;
        core::FsSetMode mode;
    };

    explicit RecordingFsBackend(const base::Clock &clock)
        : core::MemoryFsBackend(clock)
    { }

    void set(const QStringList &documentPath, const base::Json &data, core::FsSetMode mode) override
    {
        if (failAt && *failAt == static_cast<int>(sets.size()) + refused) {
            ++refused;
            throw base::Error(QStringLiteral("ບັນທຶກບໍ່ໄດ້"), QStringLiteral("set refused"));
        }
        core::MemoryFsBackend::set(documentPath, data, mode);
        sets.push_back({documentPath.join(u'/'), data, mode});
    }

    std::optional<int> failAt; // index of the set call that throws
    int refused = 0;
    std::vector<SetCall> sets; // the writes that went through, in order
};

// A facade of its own over a fresh recording backend; removes it again when destroyed.
class FacadeInstall
{
public:
    FacadeInstall()
        : backend(std::make_shared<RecordingFsBackend>(clock))
    {
        firestore.useBackend(backend);
    }
    ~FacadeInstall()
    {
        firestore.useBackend(nullptr);
    }

    // The stored shop document, or an empty map when it does not exist.
    base::Json shopDoc(const QString &shopId = QStringLiteral("shop1")) const
    {
        auto doc = backend->get({QStringLiteral("shops"), shopId});
        return doc ? doc->data : base::Json::object();
    }
    // Every write went to shops/<shopId> as a merge.
    bool allMergesInto(const QString &shopId = QStringLiteral("shop1")) const
    {
        for (const auto &s : backend->sets) {
            if (s.path != QStringLiteral("shops/") + shopId || s.mode != core::FsSetMode::Merge)
                return false;
        }
        return true;
    }

    base::ManualClock clock;
    std::shared_ptr<RecordingFsBackend> backend;
    core::FirebaseFirestore firestore;
};

class FakePictures : public ui::OnboardingPictures
{
public:
    QCoro::Task<std::optional<QString>> pickLogo() override
    {
        ++logoPicks;
        co_return nextLogo;
    }
    QCoro::Task<std::optional<QString>> pickQr() override
    {
        ++qrPicks;
        co_return nextQr;
    }

    std::optional<QString> nextLogo;
    std::optional<QString> nextQr;
    int logoPicks = 0;
    int qrPicks = 0;
};

} // namespace testsupport
