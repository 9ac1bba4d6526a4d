#pragma once

#include "base/error.h"

namespace local_core {

// Why the store file could not be opened. Raised before anything is written to the file, so
// the start-up error screen can show it and the user's data stays as it was.
class StoreOpenError : public base::Error
{
public:
    enum class Kind {
        CannotOpen, // the file or its folder cannot be opened at all
        NotDatabase, // the file exists but is not a SQLite database (or is damaged)
        NewerSchema, // written by a newer release of the application
        ReadOnly, // the file cannot be written
        Damaged, // a database whose pages fail the integrity check
        Empty, // a store file of 0 bytes: the shop's data on this device is lost, not new
    };

    StoreOpenError(Kind kind, QString message, QString detail = {})
        : base::Error(std::move(message), std::move(detail))
        , _kind(kind)
    { }
    Kind kind() const { return _kind; }

private:
    Kind _kind;
};

} // namespace local_core
