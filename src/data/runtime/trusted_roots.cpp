/*
 * Splits the work on the trust store into a reading half, which only collects certificates, and an
 * installing half, which merges them into the process-wide default TLS configuration. The merge
 * appends to the list already there, so certificates set earlier stay.
 */
#include "data/runtime/trusted_roots.h"

#include "base/log.h"

#include <QFile>
#include <QSet>
#include <QSslConfiguration>

#include <algorithm>

namespace data {

TrustedRootCerts readTrustedRoots()
{
    TrustedRootCerts out;
    out.system = QSslConfiguration::systemCaCertificates();
    for (const char *name : {":/runtime/certs/ISRG_Root_X1.crt", ":/runtime/certs/ISRG_Root_X2.crt"}) {
        QFile f(QString::fromLatin1(name));
        if (!f.open(QIODevice::ReadOnly)) {
            base::logLine(QStringLiteral("trusted roots: cannot read %1").arg(QString::fromLatin1(name)));
            continue;
        }
        auto certs = QSslCertificate::fromData(f.readAll(), QSsl::Pem);
        // fromData reports unparsable input as an empty list rather than an error, so this check
        // catches a damaged file.
        if (certs.isEmpty()) {
            base::logLine(QStringLiteral("trusted roots: no certificate in %1").arg(QString::fromLatin1(name)));
            continue;
        }
        out.bundled.append(std::move(certs));
    }
    return out;
}

int installTrustedRoots(const TrustedRootCerts &certs)
{
    QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
    QList<QSslCertificate> list = conf.caCertificates();
    QSet<QSslCertificate> known(list.begin(), list.end());
    const qsizetype before = list.size();
    // Adds a certificate unless the list holds an equal one, and tells whether it did; the set
    // spares a scan of the list for each candidate.
    const auto take = [&list, &known](const QSslCertificate &c) {
        if (known.contains(c))
            return false;
        known.insert(c);
        list.append(c);
        return true;
    };
    // System roots go in first, so a bundled root the system also ships does not count as added.
    for (const QSslCertificate &c : certs.system)
        take(c);
    int added = 0;
    for (const QList<QSslCertificate> &file : certs.bundled) {
        bool any = false;
        // take() stands on the left because || short-circuits: the other way round, the files'
        // certificates after the first new one would be skipped.
        for (const QSslCertificate &c : file)
            any = take(c) || any;
        if (any)
            ++added;
    }
    // Nothing new: the default configuration, and Qt's own loading of the system's roots
    // while it has no list, stay as they are.
    if (list.size() != before) {
        conf.setCaCertificates(list);
        QSslConfiguration::setDefaultConfiguration(conf);
    }
    return added;
}

int installTrustedRoots()
{
    return installTrustedRoots(readTrustedRoots());
}

} // namespace data
