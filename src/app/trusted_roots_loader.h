#pragma once

// The process's trusted roots: the system's store and the built-in ones, read on a thread of
// the start-up's own once the first window is up (reading the system's store is the slow
// part) and installed on the event-loop thread before anything is sent: the runtime's network
// start awaits installWhenRead(); a request the program's network managers are asked for
// before then (a sign-in from the splash) waits for them without holding the event loop.

#include "data/runtime/trusted_roots.h"

#include <QCoro/QCoroTask>

#include <QFuture>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <vector>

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
    // Starts the read if need be, lets the event loop run while it is under way, then installs
    // what was read, once. An error of the read or the install is logged, not thrown, and
    // counts as done: requests then go out with the system's roots.
    QCoro::Task<> installWhenRead();
    // Calls `then` once the roots are in: at once when they are, else right after the install,
    // in the order asked, and only while `context` lives. Starts the read if need be.
    void whenInstalled(QObject *context, std::function<void()> then);
    bool installed() const { return _installed; }

private:
    // Installs the finished read and calls what waits for it.
    void install();


    std::function<data::TrustedRootCerts()> _readCerts;
    std::function<void(const data::TrustedRootCerts &)> _install;
    QThreadPool _worker; // one thread, the start-up's own
    QFuture<data::TrustedRootCerts> _read;
    bool _reading = false;
    bool _installed = false;
    struct Waiting
    {
        QPointer<QObject> context;
        std::function<void()> then;
    };
    std::vector<Waiting> _waiting;
    // Ends with the loader: an install still waiting for the read resumes into nothing.
    std::shared_ptr<int> _alive = std::make_shared<int>(0);
};

// A network access whose requests leave only once the trusted roots are in. One asked for
// before then is handed back at once as a reply of its own, which makes the real request when
// the roots are in and passes on everything of it (meta data, body, progress, errors, TLS
// errors, abort); aborted, closed or deleted before then, it sends nothing. Later requests
// are the manager's own.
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
