#include "data/runtime/legacy_runtime.h"

#include "base/async.h"
#include "base/async/shared_outcome.h"
#include "base/clock.h"
#include "base/log.h"
#include "base/prefs.h"
#include "base/random.h"
#include "base/secrets.h"
#include "core/auth/auth_prefs.h"
#include "core/auth/auth_session.h"
#include "core/auth/firebase_auth.h"
#include "core/docstore/firebase_firestore.h"
#include "core/docstore/state_error.h"
#include "core/print/relay/print_relay.h"
#include "data/audit/audit_log.h"
#include "data/audit/audit_queue_store.h"
#include "data/auth/pocketbase_auth.h"
#include "data/auth/prefs_session_store.h"
#include "data/store/pos_repository.h"
#include "local_core/local_db.h"
#include "data/docstore/repo_fs_backend.h"
#include "data/images/net_image_cache.h"
#include "data/runtime/server_settings.h"
#include "data/sync/pocketbase_target.h"

#include <QNetworkAccessManager>
#include <QRegularExpression>

#include <memory>
#include <utility>

namespace data {

namespace {

const QString kUsersCollection = QStringLiteral("root:users");

void retire(std::unique_ptr<PosRepository> root);

} // namespace

struct LegacyRuntime::State
{
    // The end of the runtime ends its store and network as reset() does.
    ~State()
    {
        if (root)
            retire(std::move(root));
        if (ownNetwork)
            ownNetwork.release()->deleteLater();
    }

    LegacyRuntime::Options options;
    QString serverUrl;
    QNetworkAccessManager *network = nullptr; // the given one, or ownNetwork
    std::unique_ptr<QNetworkAccessManager> ownNetwork;
    // The change log of this run, which every repository of the store records in: declared
    // before them, it outlives them.
    std::unique_ptr<AuditLog> audit;
    std::unique_ptr<PosRepository> root;
    std::unique_ptr<AuditQueueStore> auditQueue; // in root's store file
    // The shop whose sync the last session configured, until sign-out stops it.
    std::optional<QString> syncedShop;
    // While held (Options::holdNetwork, until startNetwork): what waits for the start.
    bool networkHeld = false;
    bool refreshHeld = false;
    // The shop and token the session's sync is configured with at the start: configuring it
    // opens the realtime channel, a request of its own.
    struct HeldSync
    {
        QString shopId;
        QString token;
    };
    std::optional<HeldSync> heldSync;
    // While held (Options::holdSession, until restoreSession): how the auth facade is to be
    // configured.
    struct HeldSession
    {
        std::shared_ptr<core::AuthBackend> backend;
        std::shared_ptr<core::SessionStore> store;
    };
    std::optional<HeldSession> heldSession;
    // This init's saved session is in (or the runtime was reset); a new one each init.
    base::SharedOutcome<> sessionIn;
    // Bumped by reset(), so a device-name lookup of an earlier run changes nothing.
    quint64 generation = 0;
};

namespace {

// Configures the auth facade of `state`'s init with its saved session, then starts the token
// refresh, or holds it with the network.
QCoro::Task<> configureRuntimeAuth(
        std::shared_ptr<LegacyRuntime::State> state, LegacyRuntime::State::HeldSession auth)
{
    const quint64 generation = state->generation;
    core::FirebaseAuth *facade = state->options.auth;
    co_await facade->configure(std::move(auth.backend), std::move(auth.store));
    if (state->generation != generation)
        co_return; // reset meanwhile, which ended the wait for the session
    state->sessionIn.complete();
    if (state->networkHeld) {
        state->refreshHeld = true;
        co_return;
    }
    // It swallows its own failures: offline start-up keeps the saved session.
    base::spawn(facade->refreshSession(), QStringLiteral("refreshSession"));
}

core::StateError notInitialised()
{
    return core::StateError(QStringLiteral("LegacyRuntime.init() ຍັງບໍ່ໄດ້ເອີ້ນ"));
}

// A record field as text: texts as they are, other values in their JSON form, none as "".
QString textOf(const base::Json &record, const char *key)
{
    if (!record.is_object())
        return {};
    const auto it = record.find(key);
    if (it == record.end() || it->is_null())
        return {};
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    return QString::fromStdString(it->dump());
}


QCoro::Task<> applyDeviceName(
        base::Prefs *prefs, base::Random *random, std::weak_ptr<LegacyRuntime::State> runtime, quint64 generation)
{
    try {
        const QString name = co_await core::PrintRelay::deviceName(*prefs, *random);
        const std::shared_ptr<LegacyRuntime::State> s = runtime.lock();
        if (s && s->generation == generation && s->audit)
            s->audit->setDeviceName(name);
    } catch (const std::exception &) {
        // Entries then go without a device name; nothing for the user to act on.
    }
}

// Configures the shop's sync with the session's token and starts its automatic sync.
// False when the address is refused.
bool startShopSync(PosRepository &repo, const QString &serverUrl, const QString &token)
{
    try {
        repo.configureSync(serverUrl, token);
        repo.startAutoSync();
        return true;
    } catch (const base::Error &e) {
        // A saved address the sync target refuses (edited by hand, or a migrated one) must
        // not keep the program from starting: the user is signed in, works offline, sees the
        // reason as the sync error and can set another address.
        base::logLine(QStringLiteral("LegacyRuntime: sync not configured: ") + base::errorText(e));
        repo.setLastError(e.message());
        return false;
    }
}

// Closes a device scope that is no longer the runtime's. Sync work still under way (a pull
// waiting for its reply) shares the store with the scope: it resumes into a store that is
// still open, tells nobody, and the store closes when the last of it ends.
void retire(std::unique_ptr<PosRepository> root)
{
    root->stopSync();
    root.reset();
}

} // namespace

LegacyRuntime::LegacyRuntime()
    : _state(std::make_shared<State>())
{ }

LegacyRuntime::~LegacyRuntime()
{
    // A runtime never initialised, or reset already, leaves the facades alone.
    if (state().options.prefs || state().root)
        reset();
}

QCoro::Task<> LegacyRuntime::init(Options options)
{
    BASE_CHECK(options.prefs && options.secrets && options.auth && options.docs && options.clock
                    && options.random && options.finance,
            throw core::StateError(QStringLiteral(
                    "LegacyRuntime.init(): prefs, secrets, auth, docs, clock, random and finance required")));
    BASE_CHECK(!state().root, reset());

    State &s = state();
    s.options = options;
    s.networkHeld = options.holdNetwork;
    const std::optional<QString> stored =
            migrateServerUrl(core::authPrefs::serverUrl.read(*options.prefs));
    s.serverUrl = stored && !s.options.settings.pinned ? *stored : defaultServerUrl();
    if (options.network) {
        s.network = options.network;
    } else {
        s.ownNetwork = std::make_unique<QNetworkAccessManager>();
        s.network = s.ownNetwork.get();
    }
    s.audit = std::make_unique<AuditLog>(
            AuditLog::Services{options.clock, options.prefs, s.network, options.random, nullptr, options.cashier});
    // The server's files are as private as its records.
    if (options.images)
        options.images->setAccess([this] { return serverUrl(); }, [this] { return currentToken(); });

    PosRepository::Services services;
    services.clock = options.clock;
    services.random = options.random;
    services.images = options.images;
    services.finance = options.finance;
    services.links = options.links
            ? options.links
            : keepingPinVerifiersIn(
                    serverSyncLinks(*options.clock, options.prefs, options.random), options.secrets);
    services.audit = s.audit.get();
    const quint64 generation = s.generation;
    auto root = co_await PosRepository::open(services, options.databasePath);
    if (state().generation != generation)
        co_return; // reset while the store was opening
    state().root = std::move(root);
    // The change log's queue lives in the store file from here on.
    state().auditQueue = std::make_unique<AuditQueueStore>(state().root->localDb().database());
    state().audit->useQueueStore(state().auditQueue.get());
    options.docs->useBackend(std::make_shared<RepoFsBackend>(*state().root, *options.finance));

    options.auth->setSessionHook([this](const std::optional<core::AuthSession> &session) { onSession(session); });
    State::HeldSession auth;
    auth.backend = std::make_shared<LazyAuth>([this] { return serverUrl(); }, *state().network, 15000,
            [prefs = options.prefs, random = options.random] {
                return core::PrintRelay::deviceId(*prefs, *random);
            });
    auth.store = std::make_shared<PrefsSessionStore>(*options.secrets, *options.prefs);
    state().sessionIn = {};
    if (options.holdSession) {
        state().heldSession = std::move(auth);
        co_return;
    }
    co_await configureRuntimeAuth(_state, std::move(auth));
}

QCoro::Task<> LegacyRuntime::restoreSession()
{
    if (std::optional<State::HeldSession> held = std::exchange(state().heldSession, std::nullopt))
        co_await configureRuntimeAuth(_state, std::move(*held));
    else
        co_await sessionRestored();
}

QCoro::Task<> LegacyRuntime::sessionRestored()
{
    const base::SharedOutcome<> in = state().sessionIn;
    co_await in;
}

void LegacyRuntime::startNetwork()
{
    State &s = state();
    if (!s.networkHeld)
        return;
    s.networkHeld = false;
    if (const std::optional<State::HeldSync> held = std::exchange(s.heldSync, std::nullopt)) {
        if (startShopSync(repoFor(held->shopId), s.serverUrl, held->token))
            s.syncedShop = held->shopId;
    }
    if (s.refreshHeld && s.options.auth) {
        s.refreshHeld = false;
        base::spawn(s.options.auth->refreshSession(), QStringLiteral("refreshSession"));
    }
}

PosRepository &LegacyRuntime::root()
{
    if (!state().root)
        throw notInitialised();
    return *state().root;
}

AuditLog *LegacyRuntime::audit()
{
    return state().root ? state().audit.get() : nullptr;
}

PosRepository &LegacyRuntime::repoFor(const QString &shopId)
{
    return root().forShop(shopId);
}

QString LegacyRuntime::serverUrl() const
{
    return state().serverUrl;
}

QString LegacyRuntime::defaultServerUrl() const
{
    return serverSettings().defaultServerUrl;
}

const ServerSettings &LegacyRuntime::serverSettings() const
{
    return state().options.settings;
}

QString LegacyRuntime::menuBaseUrl() const
{
    const QString base = state().serverUrl.isEmpty() ? defaultServerUrl() : state().serverUrl;
    return base + QStringLiteral("/menu");
}

std::optional<QString> LegacyRuntime::migrateServerUrl(const std::optional<QString> &stored) const
{
    return serverSettings().migrate(stored);
}

QCoro::Task<> LegacyRuntime::setServerUrl(QString text)
{
    static const QRegularExpression trailingSlashes(QStringLiteral("/+$"));
    QString url = text.trimmed();
    url.remove(trailingSlashes);
    if (!url.isEmpty())
        PocketBaseAuth::guard(url);
    base::Prefs &store = prefs();
    state().serverUrl = url;
    core::authPrefs::serverUrl.write(store, url);
    onSession(state().options.auth->session());
    co_return;
}

ServerAccess LegacyRuntime::serverAccess()
{
    ServerAccess access;
    access.url = [this] { return serverUrl(); };
    access.token = [this] { return currentToken(); };
    access.menuBaseUrl = [this] { return menuBaseUrl(); };
    access.settings = [this]() -> const ServerSettings & { return serverSettings(); };
    return access;
}

base::Json LegacyRuntime::profileFromRecord(const core::AuthSession &session)
{
    const base::Json &record = session.record;
    base::Json profile = base::Json::object();
    profile["email"] = (session.email ? *session.email : textOf(record, "email")).toStdString();
    const QString name = textOf(record, "name");
    if (!name.isEmpty())
        profile["name"] = name.toStdString();
    const QString phone = textOf(record, "phone");
    if (!phone.isEmpty())
        profile["phone"] = phone.toStdString();
    const QString recordShop = textOf(record, "shopId");
    QString role = textOf(record, "role");
    if (role.isEmpty()) {
        // Only the account that owns its shop may default to full rights; a staff record that
        // lost its role must not become an owner on this device.
        const bool ownsShop = recordShop.isEmpty() || recordShop == session.uid;
        role = ownsShop ? QStringLiteral("Admin") : QStringLiteral("Cashier");
    }
    profile["role"] = role.toStdString();
    profile["shopId"] = (recordShop.isEmpty() ? session.uid : recordShop).toStdString();
    const bool superAdmin = record.is_object() && record.contains("superAdmin")
            && record["superAdmin"].is_boolean() && record["superAdmin"].get<bool>();
    profile["superAdmin"] = superAdmin;
    return profile;
}

void LegacyRuntime::onSession(const std::optional<core::AuthSession> &session)
{
    State &s = state();
    if (!session) {
        // A signed-out device must not keep pushing and pulling with the last account's
        // token; what it sold meanwhile stays queued for the next sign-in.
        if (s.syncedShop) {
            repoFor(*s.syncedShop).stopSync();
            s.syncedShop.reset();
        }
        s.heldSync.reset();
        return;
    }
    const base::Json profile = profileFromRecord(*session);
    root().documents().applyRemoteDoc(kUsersCollection, session->uid, profile);
    const QString shopId = QString::fromStdString(profile["shopId"].get<std::string>());
    if (s.serverUrl.isEmpty())
        return;

    PosRepository &repo = repoFor(shopId);
    if (s.syncedShop && *s.syncedShop != shopId) {
        // Another shop's timers would pull with a token that is not theirs.
        repoFor(*s.syncedShop).stopSync();
        s.syncedShop.reset();
    }
    if (s.networkHeld)
        s.heldSync = State::HeldSync{shopId, session->token};
    else if (startShopSync(repo, s.serverUrl, session->token))
        s.syncedShop = shopId;

    s.audit->configure([this] { return serverUrl(); }, [shopId] { return shopId; }, [this] { return currentToken(); });
    base::spawn(applyDeviceName(s.options.prefs, s.options.random, _state, s.generation),
            QStringLiteral("deviceName"));
}

base::Prefs &LegacyRuntime::prefs()
{
    if (!state().root || !state().options.prefs)
        throw notInitialised();
    return *state().options.prefs;
}

void LegacyRuntime::reset()
{
    State &s = state();
    ++s.generation;
    if (s.options.auth)
        s.options.auth->reset();
    if (s.options.docs)
        s.options.docs->useBackend(nullptr);
    s.syncedShop.reset();
    s.networkHeld = s.refreshHeld = false;
    s.heldSync.reset();
    s.heldSession.reset();
    s.sessionIn.completeLater(); // nothing is left to wait for
    if (s.options.images)
        s.options.images->setAccess({}, {});
    if (s.root)
        retire(std::move(s.root));
    // After the repositories that record in it; a flush still waiting for the server ends
    // without touching it.
    s.audit.reset();
    s.auditQueue.reset();
    // Replies still under way belong to the manager; let them finish unwinding first.
    if (s.ownNetwork)
        s.ownNetwork.release()->deleteLater();
    s.network = nullptr;
    s.serverUrl.clear();
    s.options = {};
}

std::optional<QString> LegacyRuntime::currentToken() const
{
    const core::FirebaseAuth *auth = state().options.auth;
    if (!auth || !auth->session())
        return std::nullopt;
    return auth->session()->token;
}

} // namespace data
