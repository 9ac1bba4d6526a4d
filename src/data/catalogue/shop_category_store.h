#pragma once

// The shop's category list in its shop document (`shops/<shopId>`, field `categories`),
// through the document store it was handed (borrowed, living as long as the program).
// UI thread.

#include "core/catalogue/categories/category_list.h"

namespace core {
class FirebaseFirestore;
}

namespace data {

class ShopCategoryStore final : public core::CategoryStore
{
public:
    explicit ShopCategoryStore(core::FirebaseFirestore &docs)
        : _docs(&docs)
    {
    }

    QCoro::Task<QList<core::CategoryDef>> load(QString shopId) override;
    QCoro::Task<> save(QString shopId, QList<core::CategoryDef> categories) override;

private:
    core::FirebaseFirestore *_docs;
};

} // namespace data
