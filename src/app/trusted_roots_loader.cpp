#include "app/trusted_roots_loader.h"

#include "base/error.h"
#include "base/log.h"

#include <QtConcurrent/QtConcurrentRun>

#include <exception>

namespace app {

TrustedRootsLoader::TrustedRootsLoader(std::function<data::TrustedRootCerts()> read,
        std::function<void(const data::TrustedRootCerts &)> install)
    : _install(std::move(install))
{
    if (!read)
        read = [] { return data::readTrustedRoots(); };
    if (!_install)
        _install = [](const data::TrustedRootCerts &certs) { data::installTrustedRoots(certs); };
    _worker.setMaxThreadCount(1);
    _read = QtConcurrent::run(&_worker, std::move(read));
}

TrustedRootsLoader::~TrustedRootsLoader()
{
    _worker.waitForDone();
}

void TrustedRootsLoader::install()
{
    if (_installed)
        return;
    _installed = true;
    try {
        // A read that threw rethrows here.
        _install(_read.result());
    } catch (const std::exception &e) {
        base::logLine(QStringLiteral("Trusted roots error: ") + base::errorText(e));
    }
}

RootsFirstNetwork::RootsFirstNetwork(TrustedRootsLoader &roots, QObject *parent)
    : QNetworkAccessManager(parent)
    , _roots(roots)
{ }

QNetworkReply *RootsFirstNetwork::createRequest(Operation op, const QNetworkRequest &request, QIODevice *outgoingData)
{
    // A request takes the default TLS configuration as it is made.
    _roots.install();
    return QNetworkAccessManager::createRequest(op, request, outgoingData);
}

} // namespace app
