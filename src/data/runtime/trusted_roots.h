#pragma once

#include <QList>
#include <QSslCertificate>

namespace data {

// The certificates the process's TLS trust store is made of: the system's roots and the two
// bundled ones (ISRG Root X1 and X2), each bundled file's certificates in order. Reading them
// touches the disk and loads the TLS backend, so start-up reads them off the GUI thread.
struct TrustedRootCerts
{
    QList<QSslCertificate> system;
    QList<QList<QSslCertificate>> bundled;
};

// Reads the system's roots and the bundled ones; safe on any thread. A bundled file that
// cannot be read or parsed is logged and left out.
TrustedRootCerts readTrustedRoots();

// Makes the default TLS configuration trust the system's roots and the bundled ones beside
// them, set once. Qt loads the system's roots on demand only while nobody has given the
// default configuration a list of its own, so the system's are part of the list given here.
// A bundled certificate the store already holds is not added again. Returns how many of the
// bundled files added a certificate. GUI thread, before the first request that uses it.
int installTrustedRoots(const TrustedRootCerts &certs);

// Both of the above on the calling thread.
int installTrustedRoots();

} // namespace data
