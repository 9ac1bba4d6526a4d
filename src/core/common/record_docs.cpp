/*
 * One type check turns null, arrays and scalars alike into a DecodeError; an empty object passes.
 */
#include "core/common/record_docs.h"

namespace core {

void requireDocData(const base::Json &data, const QString &what, const QString &docId)
{
    if (!data.is_object())
        throw base::DecodeError(QStringLiteral("ບໍ່ມີຂໍ້ມູນ"),
                QStringLiteral("%1 document %2 has no data").arg(what, docId));
}

} // namespace core
