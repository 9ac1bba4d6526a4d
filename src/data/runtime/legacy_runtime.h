#pragma once

// What ties the local store, the document facade and the authentication facade together:
// the shop server's address, the device-scope repository, and the reaction to every change of
// the signed-in session. The composition root makes one and hands its parts down (the
// repositories, the preferences, serverAccess()); tests make their own. Event-loop thread
// only.
//
//   before init --init()--> ready: root() and repoFor() answer, the facade reads the store,
//                           the auth facade signs in against serverUrl()
//   ready --reset()--> before init (tests, and a restart of the sign-in journey); the
//                      destructor resets
//
// Every session change of the default auth instance passes through onSession():
//   session, server set   -> profile stored in "root:users"; the shop's sync configured with
//                            the session's token and started; the audit log configured
//   session, no server    -> profile stored only
//   no session            -> the shop that synchronised stops its realtime channel and its
//                            automatic sync and forgets the token; its outbox stays queued
//                            for the next sign-in

#include "base/json.h"
#include "data/runtime/server_access.h"
#include "data/runtime/server_settings.h"
#include "data/sync/sync_links.h"

#include <QCoro/QCoroTask>

#include <QString>

#include <memory>
#include <optional>

namespace base {
class Clock;
class Prefs;
class Random;
class SecretStore;
} // namespace base

namespace core {
class ActiveCashier;
struct AuthSession;
class FirebaseAuth;
class FirebaseFirestore;
class ShopFinance;
} // namespace core

class QNetworkAccessManager;

namespace data {

class AuditLog;
class NetImageCache;
class PosRepository;

class LegacyRuntime
{
public:
    struct Options
    {
        base::Prefs *prefs = nullptr;         // required
        base::SecretStore *secrets = nullptr; // the credential store of the session; required
        // The default instance of the auth facade, which the runtime configures and follows;
        // required. It stays the same object until reset().
        core::FirebaseAuth *auth = nullptr;
        // The document facade, whose backend the runtime installs over the device repository;
        // required. It stays the same object until reset().
        core::FirebaseFirestore *docs = nullptr;
        // The built-in and former server addresses; the settings file's unless given.
        ServerSettings settings = ServerSettings::load();
        base::Clock *clock = nullptr;         // required
        base::Random *random = nullptr;       // the secure source; required
        QString databasePath;                 // "vexlo_pos.db" in the app data folder when empty
        SyncLinks links;                      // serverSyncLinks(*clock) when empty
        NetImageCache *images = nullptr;
        // The shop's money settings, the program's one object; required. The document
        // facade's backend and the store's picture loading read products in its currency.
        const core::ShopFinance *finance = nullptr;
        // The network access of every server client; the runtime makes its own when none.
        QNetworkAccessManager *network = nullptr;
        // Who is at the till, for the change log's entries; none: they name nobody.
        const core::ActiveCashier *cashier = nullptr;
        // The program holds the session's network work (the token refresh init starts, the
        // shop's sync a session configures: its realtime channel and automatic sync) until
        // startNetwork(), so nothing goes out before its first window is up and its trusted
        // roots are in. Off: it starts at once.
        bool holdNetwork = false;
        // init leaves the saved session in the credential store (a read over D-Bus, a few
        // milliseconds to far more) to restoreSession(), which the program calls once its first
        // window is up; what decides on the session awaits sessionRestored() first. Off: init
        // reads it.
        bool holdSession = false;
    };

    LegacyRuntime();
    ~LegacyRuntime();
    LegacyRuntime(const LegacyRuntime &) = delete;
    LegacyRuntime &operator=(const LegacyRuntime &) = delete;

    // Reads the server address, opens the device repository, binds the document facade to
    // it and configures the auth facade, whose saved session passes through onSession at
    // once (unless held: restoreSession()); the token refresh is started, not awaited. Fails
    // with the first error of a step.
    // Everything borrowed in `options` must outlive the runtime (until reset()), and the
    // runtime must outlive the returned task.
    QCoro::Task<> init(Options options);

    // The device-scope repository; core::StateError before init.
    PosRepository &root();
    // The shared repository of `shopId`; core::StateError before init.
    PosRepository &repoFor(const QString &shopId);
    // The change log every repository of the store records in, configured at each session
    // with a server; a new one for each init. None before init and after reset().
    AuditLog *audit();

    // The address every server client uses; empty means no server (the device works offline).
    QString serverUrl() const;
    // The token of the signed-in session; none when no one is signed in.
    std::optional<QString> currentToken() const;
    QString defaultServerUrl() const;
    // The settings given to init (before init, the settings file's).
    const ServerSettings &serverSettings() const;
    // The base of the shop's online menu links: the server address, or the default one when
    // there is no server, followed by "/menu".
    QString menuBaseUrl() const;
    std::optional<QString> migrateServerUrl(const std::optional<QString> &stored) const;
    // Trims the text and its trailing slashes, checks a non-empty address (the check's error
    // reaches the caller and nothing changes), saves it under "pb_server_url" and applies it
    // to the current session's sync at once.
    QCoro::Task<> setServerUrl(QString text);
    // The address, token, menu base and settings above, read at each use through this
    // runtime, which must outlive what it is given to.
    ServerAccess serverAccess();

    // The profile of the signed-in user as the device keeps it in "root:users".
    static base::Json profileFromRecord(const core::AuthSession &session);
    // The auth facade's session hook; init installs it.
    void onSession(const std::optional<core::AuthSession> &session);

    // Lets held network work go: the token refresh init held and the sync of the session's
    // shop. Once per init; later calls do nothing.
    void startNetwork();

    // Configures the auth facade with the saved session a held init left (Options::
    // holdSession): read once, passed through onSession as init would; a later call, or one
    // after an init that read it, waits for that read.
    QCoro::Task<> restoreSession();
    // Resumes once this init's saved session is in the auth facade (read, or found missing or
    // unreadable), or the runtime is reset; starts nothing.
    QCoro::Task<> sessionRestored();

    // The preferences given to init; core::StateError before init.
    base::Prefs &prefs();

    // Back to before init: the auth facade, the facade's backend, the repository and the
    // audit log are dropped.
    void reset();

    struct State;

private:
    State &state() const { return *_state; }

    // Shared with the device-name lookup, which may end after the runtime.
    std::shared_ptr<State> _state;
};

} // namespace data
