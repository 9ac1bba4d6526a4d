#pragma once

// The real vexlo-server for client tests: started from the binary named by the compile
// definition VEXLO_SERVER_BINARY on a free loopback port with a fresh data folder, stopped
// when the fixture goes. Helpers make accounts, records and faults over real HTTP; they
// block (spinning the event loop, test code only) and throw std::runtime_error, with the
// status and body, when the server refuses. Qt Core/Network and base only, so tests of any
// layer can use it.
//
//   testsupport::ServerProcess server;          // started with fault injection on
//   auto owner = server.createShopOwner();      // a new shop and its Admin, signed in
//   client.setBaseUrl(server.baseUrl());        // "http://127.0.0.1:PORT"
//   server.addFault({.method = "POST", .path = "/api/collections/orders/records", .status = 500});

#include "base/http.h"
#include "base/json.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

class QNetworkAccessManager;
class QProcess;
class QTemporaryDir;

namespace testsupport {

// One account as the helpers made it.
struct ServerAccount
{
    QString uid;
    QString email;
    QString password;
    QString token;  // raw token, as sent in `Authorization`
    QString shopId;
    QString role;
    base::Json record; // the server's user record
};

// A fault the server applies to matching requests, in the order added.
struct ServerFault
{
    QByteArray method;  // "GET", "POST", "PATCH", "DELETE"; empty matches any
    QString path;       // this path and every path below it
    int status = 0;     // answer this status without handling the request
    int delayMs = 0;    // hold the request this long, then handle it (past a client's time-out)
    bool drop = false;  // handle it (a write is stored), then close the connection unanswered.
                        // Qt sends a request once more by itself when a reused connection
                        // closes unanswered, so with times 1 a Qt client sees the reply to
                        // that resend; leave times at -1 for the client to see the failure.
    int times = -1;     // requests it applies to; -1 until clearFaults()
    QByteArray body;        // with `status`: answer this body instead of the error shape
    QByteArray contentType; // of `body`; text/plain when empty
};

class ServerProcess
{
public:
    struct Options
    {
        bool enableFaults = true;
        bool seedDemo = false;
        int keepAliveMs = 0;   // keep-alive comment interval of event streams; 0: the server's
        // Password hashing limits: "minimal" keeps account-heavy tests fast (an interactive
        // hash takes about half a second); "interactive" is the server's own default.
        QString passwordHash = QStringLiteral("minimal");
        QString dataDir;       // empty: a fresh temporary folder, removed with the fixture
        QStringList extraArgs; // more command-line options
        QStringList vendors;   // addresses createVendor may make vendor accounts of
    };

    // Starts at once with default options.
    ServerProcess();
    explicit ServerProcess(Options options);
    ~ServerProcess();
    ServerProcess(const ServerProcess &) = delete;
    ServerProcess &operator=(const ServerProcess &) = delete;

    enum class Stop { Terminate, Kill };
    // Stops (SIGTERM, kill after 5 s; or SIGKILL at once, as a crash or power cut would) and
    // starts again on the same data folder and port.
    void restart(Stop how = Stop::Terminate);
    void stop(Stop how = Stop::Terminate);
    bool isRunning() const;
    // The server's process id, 0 when it is not running.
    qint64 processId() const;

    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(_port); }
    int port() const { return _port; }
    // `pathAndQuery` such as "/api/collections/orders/records?perPage=1", against baseUrl().
    QUrl url(const QString &pathAndQuery) const;
    QString dataDir() const;
    // Everything the server printed so far (the listening line, the demo account, logs).
    QString output() const;
    // With Options::seedDemo: the demo owner's password as printed at its first start.
    QString demoPassword() const;
    static QString demoEmail() { return QStringLiteral("demo@vexlo.local"); }

    // Blocking requests with JSON bodies; `token` goes into `Authorization` when not empty.
    base::HttpReply send(base::HttpRequest request);
    base::HttpReply get(const QString &pathAndQuery, const QString &token = {});
    base::HttpReply post(const QString &path, const base::Json &body, const QString &token = {});
    base::HttpReply patch(const QString &path, const base::Json &body, const QString &token = {});
    base::HttpReply del(const QString &path, const QString &token = {});

    // A new shop and its Admin (signing up without a token), then signed in. An empty e-mail
    // makes a unique one. `extra` fields go into the sign-up body (e.g. name, phone).
    ServerAccount createShopOwner(const QString &email = {}, const QString &password = QStringLiteral("secret123"),
                                  const base::Json &extra = base::Json::object());
    // A staff account added by an Admin to the Admin's shop, then signed in.
    ServerAccount createStaff(const ServerAccount &admin, const QString &role = QStringLiteral("Cashier"),
                              const QString &email = {}, const QString &password = QStringLiteral("secret123"));
    // A shop owner whose e-mail is one of Options::vendors (the first when `email` is
    // empty), made the vendor's staff as an operator does it: the server restarts with
    // `--vendor-account` naming the account, which it marks `superAdmin`; then signed in.
    ServerAccount createVendor(const QString &email = {});
    ServerAccount signIn(const QString &email, const QString &password);
    // POST to the collection's records; the stored record. Throws unless 200.
    base::Json createRecord(const QString &collection, const base::Json &fields, const QString &token);

    // Fault injection (Options::enableFaults, on by default).
    int addFault(const ServerFault &fault);
    void clearFaults();
    // Requests fault `id` (addFault's answer) was applied to, and of those the ones the server
    // has handled to their end (after any delay: a write is stored, the reply about to go).
    struct FaultUses
    {
        int taken = 0;
        int finished = 0;
    };
    FaultUses faultUses(int id);
    // Waits until fault `id` holds a request (taken) or has finished `n` (spinning the event
    // loop); false after `timeoutMs`. A long delayMs with releaseFaults() holds a request
    // exactly until the test lets it go.
    bool waitForFaultTaken(int id, int n = 1, int timeoutMs = 30000);
    bool waitForFaultFinished(int id, int n = 1, int timeoutMs = 30000);
    // The delays of every fault added so far end: held requests go on at once, and one still
    // on its way is not held (so a test need not know whether it has arrived).
    void releaseFaults();
    // Ends every open realtime stream; returns how many there were.
    int closeRealtimeStreams();

private:
    void start();
    QNetworkAccessManager &nam();

    Options _options;
    std::unique_ptr<QTemporaryDir> _tempDir;
    std::unique_ptr<QProcess> _process;
    std::unique_ptr<QNetworkAccessManager> _nam;
    QString _dataDir;
    QString _logPath;
    int _port = 0;
    int _accounts = 0;
    QStringList _vendorAccounts; // ids the server is started with as --vendor-account
};

} // namespace testsupport
