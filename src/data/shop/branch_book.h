#pragma once

// The shop's branches in its store, the collection "branches": one document per branch with
// its name, address, phone and whether it is active (shifts and sales name the branch).
// Borrows the repository, which must outlive it; event-loop thread.

#include <QString>

namespace data {

class PosRepository;

struct BranchFields
{
    QString name;
    QString address;
    QString phone;
};

class BranchBook
{
public:
    explicit BranchBook(PosRepository &repo)
        : _repo(&repo)
    {
    }

    // A new active branch; gives its id.
    QString add(const BranchFields &fields) const;
    // Merges the name, address and phone into branch `id`; its other fields stay.
    void update(const QString &id, const BranchFields &fields) const;
    void setActive(const QString &id, bool active) const;
    void remove(const QString &id) const;

private:
    PosRepository *_repo;
};

} // namespace data
