#include "data/promotions/promotion_book.h"

#include "data/store/pos_repository.h"

#include <nlohmann/json.hpp>

namespace data {

namespace {

const QString kPromotionDocs = QStringLiteral("promotions");

} // namespace

QString PromotionBook::save(const QString &id, const base::Json &doc) const
{
    if (id.isEmpty())
        return _repo->addDoc(kPromotionDocs, doc);
    _repo->setDoc(kPromotionDocs, id, doc, PosRepository::Merge::Yes);
    return id;
}

void PromotionBook::setActive(const QString &id, bool active) const
{
    _repo->setDoc(kPromotionDocs, id, base::Json{{"isActive", active}}, PosRepository::Merge::Yes);
}

void PromotionBook::remove(const QString &id) const
{
    _repo->deleteDoc(kPromotionDocs, id);
}

} // namespace data
