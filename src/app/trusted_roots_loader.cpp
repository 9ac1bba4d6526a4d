#include "app/trusted_roots_loader.h"

#include "base/error.h"
#include "base/log.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>

namespace app {

TrustedRootsLoader::TrustedRootsLoader(std::function<data::TrustedRootCerts()> read,
        std::function<void(const data::TrustedRootCerts &)> install)
    : _readCerts(std::move(read))
    , _install(std::move(install))
{
    if (!_readCerts)
        _readCerts = [] { return data::readTrustedRoots(); };
    if (!_install)
        _install = [](const data::TrustedRootCerts &certs) { data::installTrustedRoots(certs); };
    _worker.setMaxThreadCount(1);
}

TrustedRootsLoader::~TrustedRootsLoader()
{
    _worker.waitForDone();
}

void TrustedRootsLoader::startReading()
{
    if (_reading || _installed)
        return;
    _reading = true;
    _read = QtConcurrent::run(&_worker, _readCerts);
}

QCoro::Task<> TrustedRootsLoader::installWhenRead()
{
    startReading();
    if (!_installed && !_read.isFinished()) {
        QFuture<data::TrustedRootCerts> read = _read;
        const std::weak_ptr<int> alive = _alive;
        // A failed read is reported by install(), from the same future.
        try {
            co_await read;
        } catch (const std::exception &) {
        }
        if (alive.expired())
            co_return;
    }
    install();
}

void TrustedRootsLoader::install()
{
    if (_installed)
        return;
    _installed = true;
    try {
        // A read that threw rethrows here.
        _install(_reading ? _read.result() : _readCerts());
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
