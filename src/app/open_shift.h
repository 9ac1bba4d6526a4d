#pragma once

// The id of the shop's open drawer shift, which a page books its sales in; none when no shift
// is open.

#include "core/common/field_reader.h"
#include "data/store/pos_repository.h"

#include <optional>

namespace app {

inline std::optional<QString> openShiftId(data::PosRepository &repo)
{
    for (const base::Json &doc : repo.documents().docs(QStringLiteral("shifts")))
        if (core::FieldReader(doc).isExactlyTrue("isOpen"))
            return core::FieldReader(doc).optText("id");
    return std::nullopt;
}

} // namespace app
