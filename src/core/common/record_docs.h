#pragma once

// Shared by the records' readers of shop documents: the document id from an id or a path,
// and the refusal of a document without data.

#include "base/json.h"

#include <QString>

namespace core {

// The last segment of a document path ("shops/s1/members/m7" -> "m7").
inline QString docIdOf(const QString &idOrPath)
{
    return idOrPath.section(u'/', -1);
}

// Throws base::DecodeError when `data` is not a map (a snapshot of a missing document).
void requireDocData(const base::Json &data, const QString &what, const QString &docId);

} // namespace core
