#include "data/shift/shift_book.h"

#include "core/common/field_reader.h"
#include "data/store/pos_repository.h"

#include <nlohmann/json.hpp>

namespace data {

namespace {

const QString kShiftDocs = QStringLiteral("shifts");

} // namespace

QString ShiftBook::open(const base::Json &shift) const
{
    return _repo->documents().addDoc(kShiftDocs, shift);
}

void ShiftBook::close(const QString &shiftId, const base::Json &fields) const
{
    _repo->atomically([&] {
        _repo->documents().setDoc(kShiftDocs, shiftId, fields, PosRepository::Merge::Yes);
        _repo->documents().setDoc(QStringLiteral("meta"), QStringLiteral("shift_lock"),
                base::Json{{"openShiftId", nullptr}}, PosRepository::Merge::Yes);
    });
}

std::optional<QString> ShiftBook::openShiftId() const
{
    for (const base::Json &doc : _repo->documents().docs(kShiftDocs))
        if (core::FieldReader(doc).isExactlyTrue("isOpen"))
            return core::FieldReader(doc).optText("id");
    return std::nullopt;
}

void ShiftBook::setBranch(const QString &shiftId, const std::optional<QString> &branchId) const
{
    _repo->documents().setDoc(kShiftDocs, shiftId,
            base::Json{{"branchId", branchId ? base::Json(base::toStd(*branchId)) : base::Json()}},
            PosRepository::Merge::Yes);
}

} // namespace data
