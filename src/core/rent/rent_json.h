#pragma once

// How the rent documents read their fields. Shared by the rent records only.

#include "base/json.h"

#include <QString>

namespace core {

// A stored number as a whole number, rounded or with its fraction dropped; anything else is 0.
qint64 rentWhole(const base::Json &map, const char *key, bool round);

} // namespace core
