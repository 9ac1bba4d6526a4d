#pragma once

// The process's trusted roots, read on a thread of their own while the program starts and
// installed on the event-loop thread when the network is first needed: by the runtime's
// network start after the first window, or by the first request of one of the program's
// network managers, whichever comes first.

#include "data/runtime/trusted_roots.h"

#include <QFuture>
#include <QNetworkAccessManager>
#include <QThreadPool>

#include <functional>

namespace app {

class TrustedRootsLoader
{
public:
    // Starts reading at once. `read` and `install` are the data layer's unless given (tests).
    explicit TrustedRootsLoader(std::function<data::TrustedRootCerts()> read = {},
            std::function<void(const data::TrustedRootCerts &)> install = {});
    // Waits for a read still under way.
    ~TrustedRootsLoader();
    TrustedRootsLoader(const TrustedRootsLoader &) = delete;
    TrustedRootsLoader &operator=(const TrustedRootsLoader &) = delete;

    // Waits for the read if it is still under way and installs what it read, once; later
    // calls return at once. An error of the read or the install is logged, not thrown, and
    // counts as done: requests then go out with the system's roots alone.
    void install();
    bool installed() const { return _installed; }

private:
    std::function<void(const data::TrustedRootCerts &)> _install;
    QThreadPool _worker; // one thread, the start-up's own
    QFuture<data::TrustedRootCerts> _read;
    bool _installed = false;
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
