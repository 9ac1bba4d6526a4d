#pragma once

// The shop's promotions in its store, the collection "promotions": one document per
// promotion, read by every counter (ui's promotion watch). Borrows the repository, which must
// outlive it; event-loop thread.

#include "base/json.h"

#include <QString>

namespace data {

class PosRepository;

class PromotionBook
{
public:
    explicit PromotionBook(PosRepository &repo)
        : _repo(&repo)
    {
    }

    // Stores `doc` as a new promotion when `id` is empty, else merges it into promotion `id`
    // (fields the document lacks stay); gives the promotion's id.
    QString save(const QString &id, const base::Json &doc) const;
    void setActive(const QString &id, bool active) const;
    void remove(const QString &id) const;

private:
    PosRepository *_repo;
};

} // namespace data
