#pragma once

// The shop's products as a live query of its documents (`shops/<shopId>/products`), through
// the document store it was handed (borrowed, living as long as the program). UI thread.

#include "core/catalogue/lists/expiry_overview.h"

namespace core {
class FirebaseFirestore;
}

namespace data {

class ShopProductWatch final : public core::ProductWatchSource
{
public:
    explicit ShopProductWatch(core::FirebaseFirestore &docs)
        : _docs(&docs)
    {
    }

    std::shared_ptr<core::QueryWatch> watchProducts(const QString &shopId) override;

private:
    core::FirebaseFirestore *_docs;
};

} // namespace data
