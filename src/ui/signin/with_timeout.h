#pragma once

// The sign-in screens wait for the server at most so long; the helper lives in base.

#include "base/with_timeout.h"

namespace ui {

using base::TimeoutError;
using base::withTimeout;

} // namespace ui
