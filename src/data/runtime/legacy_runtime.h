#pragma once

// The process-wide state that ties the local store, the document facade and the
// authentication facade together: the shop server's address, the device-scope repository,
// and the reaction to every change of the signed-in session. All members are static and
// forward to the runtime's state among the installed services (base/service_registry.h):
// one runtime per registry. Event-loop thread only.
//
//   before init --init()--> ready: root() and repoFor() answer, the facade reads the store,
//                           the auth facade signs in against serverUrl()
//   ready --reset()--> before init (tests, and a restart of the sign-in journey)
//
// Every session change of the default auth instance passes through onSession():
//   session, server set   -> profile stored in "root:users"; the shop's sync configured with
//                            the session's token and started; the audit log configured
//   session, no server    -> profile stored only
//   no session            -> the shop that synchronised stops its realtime channel and its
//                            automatic sync and forgets the token; its outbox stays queued
//                            for the next sign-in

#include "base/json.h"
#include "data/runtime/server_settings.h"
#include "data/sync/sync_links.h"

#include <QCoro/QCoroTask>

#include <QString>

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
} // namespace core

class QNetworkAccessManager;

namespace data {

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
        base::Clock *clock = nullptr;         // the system's when none
        base::Random *random = nullptr;       // the secure one when none
        QString databasePath;                 // "vexlo_pos.db" in the app data folder when empty
        SyncLinks links;                      // serverSyncLinks(*clock) when empty
        NetImageCache *images = nullptr;
        // The network access of every server client; the runtime makes its own when none.
        QNetworkAccessManager *network = nullptr;
        // Who is at the till, for the change log's entries; none: they name nobody.
        const core::ActiveCashier *cashier = nullptr;
    };

    // Reads the server address, opens the device repository, binds the document facade to
    // it and configures the auth facade, whose saved session passes through onSession at
    // once; the token refresh is started, not awaited. Fails with the first error of a step.
    // Everything borrowed in `options` must outlive the runtime (until reset()).
    static QCoro::Task<> init(Options options);

    // The device-scope repository; core::StateError before init.
    static PosRepository &root();
    // The shared repository of `shopId`; core::StateError before init.
    static PosRepository &repoFor(const QString &shopId);

    // The address every server client uses; empty means no server (the device works offline).
    static QString serverUrl();
    // The token of the signed-in session; none when no one is signed in.
    static std::optional<QString> currentToken();
    static QString defaultServerUrl();
    // The settings given to init (before init, the settings file's).
    static const ServerSettings &serverSettings();
    // The base of the shop's online menu links: the server address, or the default one when
    // there is no server, followed by "/menu".
    static QString menuBaseUrl();
    static std::optional<QString> migrateServerUrl(const std::optional<QString> &stored);
    // Trims the text and its trailing slashes, checks a non-empty address (the check's error
    // reaches the caller and nothing changes), saves it under "pb_server_url" and applies it
    // to the current session's sync at once.
    static QCoro::Task<> setServerUrl(QString text);

    // The profile of the signed-in user as the device keeps it in "root:users".
    static base::Json profileFromRecord(const core::AuthSession &session);
    // The auth facade's session hook; init installs it.
    static void onSession(const std::optional<core::AuthSession> &session);

    // The preferences given to init; core::StateError before init.
    static base::Prefs &prefs();

    // Back to before init: the auth facade, the facade's backend, the repository and the
    // audit log are dropped.
    static void reset();
};

} // namespace data
