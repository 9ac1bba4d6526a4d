#pragma once

// The real clock and the operating system's secure random source, for tests that run on real
// time or draw real ids: one of each per test program, as the program makes one of each; and
// the modules beside the test program (tests/CMakeLists.txt copies them there).

#include "base/clock.h"
#include "base/module.h"
#include "base/random.h"

#include <QCoreApplication>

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

// The modules in this test program's folder, as the program makes its own from its folder.
inline base::Modules programModules()
{
    return base::Modules(QCoreApplication::applicationDirPath());
}

} // namespace testsupport
