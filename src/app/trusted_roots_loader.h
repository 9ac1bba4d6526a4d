#pragma once

// The process's trusted roots: the system's store and the built-in ones, read on a thread of
// the start-up's own once the first window is up (reading the system's store is the slow
// part) and installed on the event-loop thread before anything is sent: the runtime's network
// start awaits installWhenRead(); the program's network managers call install() as their
// first request is made, which reads at once if the read has not begun.

#include "data/runtime/trusted_roots.h"

#include <QCoro/QCoroTask>

#include <QFuture>
#include <QNetworkAccessManager>
#include <QThreadPool>

#include <functional>
#include <memory>

namespace app {

class TrustedRootsLoader
{
public:
    // `read` and `install` are the data layer's unless given (tests).
    explicit TrustedRootsLoader(std::function<data::TrustedRootCerts()> read = {},
            std::function<void(const data::TrustedRootCerts &)> install = {});
    // Waits for a read still under way.
    ~TrustedRootsLoader();
    TrustedRootsLoader(const TrustedRootsLoader &) = delete;
    TrustedRootsLoader &operator=(const TrustedRootsLoader &) = delete;

    // Starts the read on the worker; later calls do nothing.
    void startReading();
    // Starts the read if need be, lets the event loop run while it is under way, then installs.
    QCoro::Task<> installWhenRead();
    // Installs what was read, once: waits for a read under way, or reads on this thread when
    // none has begun; later calls return at once. An error of the read or the install is
    // logged, not thrown, and counts as done: requests then go out with the system's roots.
    void install();
    bool installed() const { return _installed; }

private:
    std::function<data::TrustedRootCerts()> _readCerts;
    std::function<void(const data::TrustedRootCerts &)> _install;
    QThreadPool _worker; // one thread, the start-up's own
    QFuture<data::TrustedRootCerts> _read;
    bool _reading = false;
    bool _installed = false;
    // Ends with the loader: an install still waiting for the read resumes into nothing.
    std::shared_ptr<int> _alive = std::make_shared<int>(0);
};

// A network access that has the trusted roots installed before its first request.
class RootsFirstNetwork : public QNetworkAccessManager
{
public:
    explicit RootsFirstNetwork(TrustedRootsLoader &roots, QObject *parent = nullptr);

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *outgoingData) override;

private:
    TrustedRootsLoader &_roots;
};

} // namespace app
