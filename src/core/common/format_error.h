#pragma once

// Text that should have been a number and is not.

#include "base/error.h"

namespace core {

class FormatError : public base::Error
{
public:
    using base::Error::Error;
};

} // namespace core
