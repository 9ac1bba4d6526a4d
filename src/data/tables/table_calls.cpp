/*
 * Marks a guest's call as handled by merging one field into its document through the shop
 * repository's document store.
 */
#include "data/tables/table_calls.h"

#include "base/json.h"
#include "data/store/pos_repository.h"

#include <nlohmann/json.hpp>

namespace data {

void TableCalls::acknowledge(const QString &callId) const
{
    _repo->documents().setDoc(QStringLiteral("calls"), callId, base::Json{{"status", "done"}},
            PosRepository::Merge::Yes);
}

} // namespace data
