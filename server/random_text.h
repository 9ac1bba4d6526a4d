#pragma once

#include <string>

namespace server {

// `n` characters of a-z0-9 from the operating system's secure generator (record ids, realtime
// client ids, generated passwords). Thread-safe.
std::string randomText(int n);

} // namespace server
