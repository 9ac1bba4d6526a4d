#pragma once

// Test doubles of the wizard's seams: a shop document that records every merge (and can be
// told to fail one), and a gallery that hands out prepared answers.

#include "base/error.h"
#include "ui/onboarding/onboarding_pictures.h"
#include "ui/onboarding/shop_doc_writer.h"

#include <QList>

#include <optional>

namespace testsupport {

class FakeShopDoc : public ui::ShopDocWriter
{
public:
    QCoro::Task<> merge(base::Json fields) override
    {
        const int call = static_cast<int>(merges.size());
        if (failAt && *failAt == call)
            throw base::Error(
                    QStringLiteral("ບັນທຶກບໍ່ໄດ້"), QStringLiteral("merge %1 refused").arg(call));
        for (auto &[k, v] : fields.items())
            doc[k] = v;
        merges.push_back(std::move(fields));
        co_return;
    }

    std::optional<int> failAt; // index of the merge call that throws
    std::vector<base::Json> merges; // successful merges in order
    base::Json doc = base::Json::object(); // what the merges add up to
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
