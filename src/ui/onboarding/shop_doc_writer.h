#pragma once

// Where the onboarding wizard merges its fields of the shop configuration. Each call is one
// merge: keys the data does not name keep their stored values. A failure is thrown.

#include "base/json.h"

#include <QCoro/QCoroTask>

namespace ui {

class ShopDocWriter
{
public:
    virtual ~ShopDocWriter() = default;
    virtual QCoro::Task<> merge(base::Json fields) = 0;
};

} // namespace ui
