/*
 * Builds the whole server as one graph of objects and runs it. Construction prepares the data
 * folder, opens the store, sets up the services over it and hands them to the route objects
 * through one shared ServerContext; start() then binds and serves. While it runs, the store
 * reports changes to a single listener, which passes them to the realtime hub, closes the event
 * streams of changed accounts and removes the files of deleted records. The server ends by stop(),
 * which the destructor also calls, or by closeForExit() just before the process exits.
 */
#include "server/server_app.h"

#include "base/clock.h"
#include "server/account_service.h"
#include "server/admin_routes.h"
#include "server/api_error.h"
#include "server/app_routes.h"
#include "server/audit_routes.h"
#include "server/auth_routes.h"
#include "server/authenticator.h"
#include "server/collections.h"
#include "server/doc_number_routes.h"
#include "server/fault_injector.h"
#include "server/fault_routes.h"
#include "server/file_routes.h"
#include "server/http_server.h"
#include "server/live_routes.h"
#include "server/online_claim_routes.h"
#include "server/password_hasher.h"
#include "server/purchasing_routes.h"
#include "server/random_text.h"
#include "server/realtime_hub.h"
#include "server/realtime_routes.h"
#include "server/record_routes.h"
#include "server/record_store.h"
#include "server/server_context.h"
#include "server/sign_in_limiter.h"
#include "server/storefront_routes.h"
#include "server/staff_routes.h"
#include "server/ticket_routes.h"
#include "server/storefront_order_routes.h"
#include "server/token_signer.h"

#include <QDir>

#include <cstdio>

#include <algorithm>
#include <stdexcept>

namespace server {

namespace {

// Runs in the initialiser list ahead of the store, whose database file lies in this folder. The
// absolute path keeps later file work independent of the working directory.
QString preparedDataDir(const QString &dir)
{
    // mkpath() also creates missing parents and succeeds when the folder is already there, so a
    // restart passes.
    if (!QDir().mkpath(dir))
        throw std::runtime_error("cannot create the data folder " + dir.toStdString());
    return QDir(dir).absolutePath();
}

// Only the lockout time comes from the command line; the other limits keep their defaults, such as
// 10 failures for an account from one address within 15 minutes.
SignInLimiter::Limits signInLimits(const ServerOptions &o)
{
    SignInLimiter::Limits l;
    l.lockoutMs = o.signInLockoutMs;
    return l;
}

// Records kept out of every reply because no device could read them (invariant 8 of the
// store) stay in the file for the operator to repair: the log names them at each start.
void logUnreadableRecords(RecordStore &store)
{
    // Bounds the log, not the count: with 35 such records the first message says 35 and 20 of them
    // are named.
    constexpr size_t kNamed = 20;
    qint64 total = 0;
    const std::vector<UnreadableRecord> named = store.unreadableRecords(kNamed, &total);
    if (total == 0)
        return;
    std::fprintf(stderr,
                 "vexlo-server: %lld stored records hold a payload no device can read; they are kept but served "
                 "to nobody (records.unreadable = 1)\n",
                 static_cast<long long>(total));
    for (const UnreadableRecord &r : named)
        std::fprintf(stderr, "vexlo-server: unreadable record %s/%s of shop %s\n", r.collection.c_str(), r.id.c_str(),
                     r.shop.c_str());
}

} // namespace

// Members are initialised in the order they are declared below, whatever the order of the
// initialiser list, so a part must be declared after those it is built from: store after clock and
// dataDir, ctx after the services it refers to, the routes after ctx, and admin after storefront,
// whose links() its callback calls.
struct ServerApp::Impl
{
    // The two counts given to the hub follow the thread limit. With 512 threads they are max(4,
    // 256) = 256 and clamp(64, 4, 32) = 32; with the least allowed, 8 threads, both are 4.
    explicit Impl(ServerOptions o)
        : options(std::move(o)),
          dataDir(preparedDataDir(options.dataDir)),
          store(QDir(dataDir).filePath(QStringLiteral("vexlo-server.db")), clock),
          hasher(options.passwordStrength),
          tokens(TokenSigner::loadKey(dataDir, options.tokenKeyFile), clock),
          auth(tokens, store),
          limiter(clock, signInLimits(options)),
          accounts(store, hasher, tokens, limiter),
          // Event streams get at most half the workers; the rest serve ordinary requests.
          hub(std::chrono::milliseconds(options.keepAliveMs), 20000, size_t(std::max(4, options.maxThreads / 2)),
              size_t(std::clamp(options.maxThreads / 8, 4, 32))),
          faults(options.enableFaults ? std::make_unique<FaultInjector>() : nullptr),
          ctx{store, accounts, auth, hub, faults.get(), dataDir,
              options.contract == ServerOptions::Contract::Field, clock},
          http(options.maxThreads),
          records(ctx),
          authRoutes(ctx),
          realtime(ctx),
          audit(ctx),
          files(ctx),
          appFiles(ctx),
          faultRoutes(ctx),
          storefront(ctx),
          storefrontOrders(ctx),
          onlineClaims(ctx),
          live(ctx),
          tickets(ctx),
          staff(ctx),
          admin(ctx, options.testDomains, [this] { return storefront.links(); }),
          purchasing(ctx, options.purchasingEnabled, options.purchasingPageSize),
          docNumbers(ctx)
    {
        // An id that matches no account is only logged; the server still starts.
        for (const std::string &id : accounts.setVendorAccounts(options.vendorAccounts))
            std::fprintf(stderr, "vexlo-server: --vendor-account %s names no account\n", id.c_str());
        logUnreadableRecords(store);
        store.setListener([this](const ChangeEvent &e) {
            // Publishing comes first, so the hub is handed the change before the account's streams
            // are closed.
            hub.publish(e);
            // A deleted account, or one whose role changed, hears nothing more on the
            // streams it subscribed with its old rights.
            if (e.collection->auth) {
                const std::string uid = e.record.value("id", std::string());
                if (e.action == "delete")
                    hub.closeAccount(uid);
                else if (e.action == "update")
                    hub.closeAccount(uid, e.record.value("role", std::string()));
            }
            // A record's files lie in files/<collection>/<id> under the data folder and go with
            // the record, whatever its collection. For a record that has no such folder this does
            // nothing.
            if (e.action == "delete")
                QDir(QDir(dataDir).filePath(QStringLiteral("files/%1/%2").arg(
                             QString::fromUtf8(e.collection->name),
                             QString::fromStdString(e.record.value("id", std::string())))))
                        .removeRecursively();
        });
        // Routes are installed during construction, so they are all in place before start()
        // accepts the first request.
        records.install(http);
        authRoutes.install(http);
        realtime.install(http);
        audit.install(http);
        files.install(http);
        appFiles.install(http);
        storefront.install(http);
        storefrontOrders.install(http);
        onlineClaims.install(http);
        live.install(http);
        tickets.install(http);
        staff.install(http);
        admin.install(http);
        purchasing.install(http);
        docNumbers.install(http);
        // The faultRoutes object exists in any case, but without --enable-faults its routes are
        // not installed and ctx.faults is null.
        if (faults) {
            faultRoutes.install(http);
            http.setFaults(faults.get(), FaultRoutes::kPrefix);
        }
    }

    base::SystemClock clock; // the one clock of the server, before everything that reads it
    ServerOptions options;
    QString dataDir;
    RecordStore store;
    PasswordHasher hasher;
    TokenSigner tokens;
    Authenticator auth;
    SignInLimiter limiter;
    AccountService accounts;
    RealtimeHub hub;
    // Declared before ctx, which holds a plain pointer to it; ownership stays here.
    std::unique_ptr<FaultInjector> faults;
    ServerContext ctx;
    HttpServer http;
    RecordRoutes records;
    AuthRoutes authRoutes;
    RealtimeRoutes realtime;
    AuditRoutes audit;
    FileRoutes files;
    AppRoutes appFiles;
    FaultRoutes faultRoutes;
    StorefrontRoutes storefront;
    StorefrontOrderRoutes storefrontOrders;
    OnlineClaimRoutes onlineClaims;
    LiveRoutes live;
    TicketRoutes tickets;
    StaffRoutes staff;
    AdminRoutes admin;
    PurchasingRoutes purchasing;
    DocNumberRoutes docNumbers;
};

ServerApp::ServerApp(ServerOptions options) : _impl(std::make_unique<Impl>(std::move(options))) {}

ServerApp::~ServerApp()
{
    // Members are destroyed in reverse order, the route objects before http, so the HTTP server
    // has to be stopped while they still exist. After an explicit stop() this is a second call.
    stop();
}

std::vector<std::string> ServerApp::seedDemo()
{
    // The account's presence is what marks the demo shop as made, so a restart neither creates it
    // again nor changes its password.
    if (_impl->store.credential(AccountService::emailKey(kDemoEmail)))
        return {std::string("demo shop owner: e-mail ") + kDemoEmail
                + " (its password was printed when the demo shop was made)"};
    const std::string password = randomText(12);
    const base::Json body{{"email", kDemoEmail},
                          {"password", password},
                          {"passwordConfirm", password},
                          {"name", "Demo"}};
    _impl->accounts.create(body, std::nullopt);
    return {std::string("demo shop owner: e-mail ") + kDemoEmail + " password " + password};
}

int ServerApp::start()
{
    // With port 0 the system picks a free port, which is why the bound port is returned rather
    // than the one in the options.
    const int port = _impl->http.bind(_impl->options.host, _impl->options.port);
    if (port <= 0)
        throw std::runtime_error("cannot listen on " + _impl->options.host + ":" + std::to_string(_impl->options.port));
    _impl->http.start();
    return port;
}

void ServerApp::closeForExit()
{
    // Unlike stop(), this does not stop the HTTP server and does close the store, so the process
    // should exit right after it.
    if (_impl->faults)
        _impl->faults->shutdown();
    _impl->hub.shutdown();
    _impl->store.close();
}

RecordStore &ServerApp::store()
{
    return _impl->store;
}

void ServerApp::stop()
{
    if (_impl->faults)
        _impl->faults->shutdown();
    // Event streams occupy worker threads, so the hub ends them before the HTTP server is stopped.
    _impl->hub.shutdown();
    _impl->http.stop();
}

} // namespace server
