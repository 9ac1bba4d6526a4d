/*
 * Writes display documents into one collection, each replaced whole rather than merged. The idle
 * promo shares that collection under the key "config", so keys given to push must differ from it.
 */
#include "data/display/display_board.h"

#include "data/store/pos_repository.h"

namespace data {

namespace {

const QString kDisplays = QStringLiteral("displays");

} // namespace

void DisplayBoard::push(const QString &key, const base::Json &doc) const
{
    _repo->documents().setDoc(kDisplays, key, doc, PosRepository::Merge::No);
}

void DisplayBoard::saveIdlePromo(const base::Json &doc) const
{
    _repo->documents().setDoc(kDisplays, QStringLiteral("config"), doc, PosRepository::Merge::No);
}

} // namespace data
