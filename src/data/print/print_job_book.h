#pragma once

// The print jobs relayed between the shop's devices, the collection "print_jobs": a till
// stores a job for the print station, which prints it, notes its progress in the job and
// deletes it. Borrows the repository, which must outlive it; event-loop thread.

#include "base/json.h"

#include <QString>

#include <optional>
#include <vector>

namespace data {

class PosRepository;

class PrintJobBook
{
public:
    explicit PrintJobBook(PosRepository &repo)
        : _repo(&repo)
    {
    }

    // Job `id` becomes exactly `job` (a job handed over again replaces the earlier one).
    void put(const QString &id, const base::Json &job) const;
    // Merges `fields` (the station's progress) into job `id`.
    void update(const QString &id, const base::Json &fields) const;
    void remove(const QString &id) const;
    std::optional<base::Json> job(const QString &id) const;
    std::vector<base::Json> jobs() const;

    static const QString &collection();

private:
    PosRepository *_repo;
};

} // namespace data
