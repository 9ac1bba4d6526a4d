#include "core/docstore/write_batch.h"

#include "core/docstore/argument_error.h"
#include "core/docstore/firebase_firestore.h"
#include "core/docstore/state_error.h"

namespace core {

namespace {

QCoro::Task<> commitWrites(bool alreadyCommitted, std::vector<FsWrite> writes)
{
    if (alreadyCommitted)
        throw StateError(QStringLiteral("batch ນີ້ commit ໄປແລ້ວ"));
    for (const auto &w : writes)
        if (w.op != FsWrite::Op::Remove && !w.data.is_object())
            throw ArgumentError(QStringLiteral("data"), QString::fromStdString(w.data.dump()),
                    QStringLiteral("document data must be a map"));
    if (writes.empty())
        co_return;
    FirebaseFirestore::requireBackend()->commit(writes);
}

} // namespace

void WriteBatch::set(const DocumentReference &reference, base::Json data)
{
    _pending.push_back(FsWrite{FsWrite::Op::Set, reference.segments(), std::move(data)});
}

void WriteBatch::update(const DocumentReference &reference, base::Json data)
{
    _pending.push_back(FsWrite{FsWrite::Op::Update, reference.segments(), std::move(data)});
}

void WriteBatch::remove(const DocumentReference &reference)
{
    _pending.push_back(FsWrite{FsWrite::Op::Remove, reference.segments(), base::Json()});
}

QCoro::Task<> WriteBatch::commit()
{
    const bool already = _committed;
    _committed = true;
    return commitWrites(already, already ? std::vector<FsWrite>() : _pending);
}

} // namespace core
