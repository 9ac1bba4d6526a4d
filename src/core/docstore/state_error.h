#pragma once

// An operation of the document facade called in a state that forbids it: no backend
// installed, a batch committed twice, a field read from a missing document.

#include "base/error.h"

namespace core {

class StateError : public base::Error
{
public:
    using base::Error::Error;
};

} // namespace core
