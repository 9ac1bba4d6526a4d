#pragma once

// A branch of the shop, stored in its collection "branches". Value type.

#include "base/json.h"

#include <QString>

namespace core {

struct Branch
{
    QString id;
    QString name;
    QString address;
    QString phone;
    bool isActive = true;

    // The document's id; texts missing give empty, a missing isActive means active.
    static Branch fromFirestore(const QString &docId, const base::Json &data);
    static Branch fromDoc(const QString &docId, const base::Json &data)
    {
        return fromFirestore(docId, data);
    }
    base::Json toJson() const;
};

} // namespace core
