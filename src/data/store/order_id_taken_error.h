#pragma once

// An order id that the store already holds for another shop. Order ids are unique across the
// whole store and on the server, so saving (or deleting) it in this shop would merge into, or
// destroy, the other shop's bill. A new sale is also refused an id the store holds at all.
// Nothing was written when it is raised.

#include "base/error.h"

namespace data {

class OrderIdTakenError : public base::Error
{
public:
    using base::Error::Error;
};

} // namespace data
