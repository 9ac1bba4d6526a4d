/*
 * Keeps a shop's branches as documents of one collection. The book holds nothing but the
 * repository pointer, so each call goes straight to the store. Edits are merges, so a branch's
 * details and its active flag change independently.
 */
#include "data/shop/branch_book.h"

#include "base/json.h"
#include "data/store/pos_repository.h"

#include <nlohmann/json.hpp>

namespace data {

namespace {

const QString kBranchDocs = QStringLiteral("branches");

// `isActive` is left out on purpose: update() writes this map too, and must not reactivate a
// closed branch.
base::Json branchFields(const BranchFields &f)
{
    return base::Json{{"name", base::toStd(f.name)}, {"address", base::toStd(f.address)},
            {"phone", base::toStd(f.phone)}};
}

} // namespace

QString BranchBook::add(const BranchFields &fields) const
{
    base::Json doc = branchFields(fields);
    doc["isActive"] = true;
    return _repo->documents().addDoc(kBranchDocs, doc);
}

void BranchBook::update(const QString &id, const BranchFields &fields) const
{
    _repo->documents().setDoc(kBranchDocs, id, branchFields(fields), PosRepository::Merge::Yes);
}

void BranchBook::setActive(const QString &id, bool active) const
{
    _repo->documents().setDoc(
            kBranchDocs, id, base::Json{{"isActive", active}}, PosRepository::Merge::Yes);
}

void BranchBook::remove(const QString &id) const
{
    _repo->documents().deleteDoc(kBranchDocs, id);
}

} // namespace data
