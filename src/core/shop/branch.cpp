/*
 * Reads a branch from its shop document and turns it back into JSON.
 */
#include "core/shop/branch.h"

#include "core/common/field_reader.h"
#include "core/common/record_docs.h"

namespace core {

Branch Branch::fromFirestore(const QString &docId, const base::Json &data)
{
    requireDocData(data, QStringLiteral("branch"), docId);
    const FieldReader r(data);
    Branch b;
    b.id = docIdOf(docId);
    b.name = r.text("name");
    b.address = r.text("address");
    b.phone = r.text("phone");
    b.isActive = r.flag("isActive", true);
    return b;
}

base::Json Branch::toJson() const
{
    base::Json out = base::Json::object();
    // The id is written among the fields as well, but fromFirestore takes it from the document id
    // and does not look at this one.
    out["id"] = base::toStd(id);
    out["name"] = base::toStd(name);
    out["address"] = base::toStd(address);
    out["phone"] = base::toStd(phone);
    out["isActive"] = isActive;
    return out;
}

} // namespace core
