/*
 * Keeps print jobs as documents of one collection, each method being a single call on the
 * repository's documents; nothing is cached here, so every read asks the repository again.
 */
#include "data/print/print_job_book.h"

#include "data/store/pos_repository.h"

namespace data {

const QString &PrintJobBook::collection()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QString name = QStringLiteral("print_jobs");
    return name;
}

void PrintJobBook::put(const QString &id, const base::Json &job) const
{
    // Without a merge, progress fields noted in an earlier job of this id do not survive into the
    // new one.
    _repo->documents().setDoc(collection(), id, job, PosRepository::Merge::No);
}

void PrintJobBook::update(const QString &id, const base::Json &fields) const
{
    _repo->documents().setDoc(collection(), id, fields, PosRepository::Merge::Yes);
}

void PrintJobBook::remove(const QString &id) const
{
    _repo->documents().deleteDoc(collection(), id);
}

std::optional<base::Json> PrintJobBook::job(const QString &id) const
{
    return _repo->documents().doc(collection(), id);
}

std::vector<base::Json> PrintJobBook::jobs() const
{
    return _repo->documents().docs(collection());
}

} // namespace data
