/*
 * Writes promotions as documents of one collection through the repository; nothing is checked or
 * kept here, so the caller decides what a promotion contains.
 */
#include "data/promotions/promotion_book.h"

#include "data/store/pos_repository.h"

#include <nlohmann/json.hpp>

namespace data {

namespace {

const QString kPromotionDocs = QStringLiteral("promotions");

} // namespace

QString PromotionBook::save(const QString &id, const base::Json &doc) const
{
    // The store picks the new id, which the caller needs for later changes.
    if (id.isEmpty())
        return _repo->documents().addDoc(kPromotionDocs, doc);
    _repo->documents().setDoc(kPromotionDocs, id, doc, PosRepository::Merge::Yes);
    return id;
}

void PromotionBook::setActive(const QString &id, bool active) const
{
    // Merging this single field leaves the rest of the promotion as stored.
    _repo->documents().setDoc(
            kPromotionDocs, id, base::Json{{"isActive", active}}, PosRepository::Merge::Yes);
}

void PromotionBook::remove(const QString &id) const
{
    _repo->documents().deleteDoc(kPromotionDocs, id);
}

} // namespace data
