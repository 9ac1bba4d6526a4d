#pragma once

namespace data {

// Adds the two bundled root certificates (ISRG Root X1 and X2) to the process's default TLS
// trust store, where they are not yet, so HTTPS to shop servers works on machines whose own
// store is old. Returns how many were added by this call.
int installTrustedRoots();

} // namespace data
