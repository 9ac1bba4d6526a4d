#pragma once

// The signed-in people's profiles in the shop's store, the collection "profiles": one
// document per account id with the name the counter last acted under and the photo the
// account chose. Borrows the repository, which must outlive it; event-loop thread.

#include <QString>

namespace data {

class PosRepository;

class ProfileBook
{
public:
    explicit ProfileBook(PosRepository &repo)
        : _repo(&repo)
    {
    }

    // The account's photo; empty without a profile or a photo (a read failure reaches the
    // caller).
    QString photo(const QString &uid) const;
    // Merges `photo` and `name` into the account's profile; its other fields stay.
    void savePhoto(const QString &uid, const QString &photo, const QString &name) const;

private:
    PosRepository *_repo;
};

} // namespace data
