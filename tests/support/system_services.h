#pragma once

// The real clock and the operating system's secure random source, for tests that run on real
// time or draw real ids: one of each per test program, as the program makes one of each.

#include "base/clock.h"
#include "base/random.h"

namespace testsupport {

inline base::SystemClock &systemClock()
{
    static base::SystemClock clock;
    return clock;
}

inline base::SecureRandom &secureRandom()
{
    static base::SecureRandom random;
    return random;
}

} // namespace testsupport
