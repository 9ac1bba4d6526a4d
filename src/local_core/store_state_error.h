#pragma once

#include "base/error.h"

namespace local_core {

// A write that refers to something the store does not hold (such as an order that is not
// there). Nothing was written when it is raised.
class StoreStateError : public base::Error
{
public:
    using base::Error::Error;
};

} // namespace local_core
