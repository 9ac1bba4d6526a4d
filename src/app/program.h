#pragma once

// The program as `main` runs it: the application's names, the fonts, the boot log, the
// services and the start-up sequence, then the event loop until the program quits.

#include <functional>

namespace app {

class GuardedApplication;
class Startup;

// Runs the program on `application` and gives its exit code. `beforeLoop` (optional) is called
// with the start-up once it is made, just before the event loop runs.
int runProgram(GuardedApplication &application, const std::function<void(Startup &)> &beforeLoop = {});

} // namespace app
