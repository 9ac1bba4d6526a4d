#include "data/runtime/trusted_roots.h"

#include "base/log.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>

#include <algorithm>

namespace data {

int installTrustedRoots()
{
    int added = 0;
    for (const char *name : {":/runtime/certs/ISRG_Root_X1.crt", ":/runtime/certs/ISRG_Root_X2.crt"}) {
        QFile f(QString::fromLatin1(name));
        if (!f.open(QIODevice::ReadOnly)) {
            base::logLine(QStringLiteral("trusted roots: cannot read %1").arg(QString::fromLatin1(name)));
            continue;
        }
        const auto certs = QSslCertificate::fromData(f.readAll(), QSsl::Pem);
        if (certs.isEmpty())
            continue;
        QSslConfiguration conf = QSslConfiguration::defaultConfiguration();
        // Once in the process's trust store, a root is not added again.
        const QList<QSslCertificate> known = conf.caCertificates();
        if (std::all_of(certs.begin(), certs.end(), [&known](const QSslCertificate &c) { return known.contains(c); }))
            continue;
        conf.addCaCertificates(certs);
        QSslConfiguration::setDefaultConfiguration(conf);
        ++added;
    }
    return added;
}

} // namespace data
