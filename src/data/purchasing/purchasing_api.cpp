/*
 * Exchanges JSON with the shop server and keeps two texts in the preferences: the last complete
 * load and one unanswered command. A change goes from submit into the pending text and from there
 * to the server; retry enters at that second step, so both send what the preferences hold. Loading
 * collects page after page and writes the cached text only after the last. The coroutines work on
 * the shared state and not on the PurchasingApi, which may therefore be destroyed while they wait.
 */
#include "data/purchasing/purchasing_api.h"

#include "base/clock.h"
#include "base/http.h"
#include "base/prefs.h"

#include <QNetworkAccessManager>
#include <QUuid>

namespace data {

using base::Json;

// Each running coroutine holds a shared_ptr to this state. The preferences and the clock are only
// referenced, so the state does not keep them alive.
struct PurchasingApi::State
{
    QString baseUrl;
    QString shopId;
    TokenSource token;
    base::Prefs &prefs;
    const base::Clock &clock;
    int timeoutMs;
    // Null once dispose() has run; purchasingExchange checks for that before it sends.
    std::unique_ptr<QNetworkAccessManager> nam = std::make_unique<QNetworkAccessManager>();
    bool busy = false;

    // Address and shop id are part of the key, so two shops used on one device keep separate
    // caches and pending commands.
    QString key() const { return QStringLiteral("purchasing.v1.") + baseUrl + QLatin1Char('.') + shopId; }
    QString cacheKey() const { return key() + QStringLiteral(".cache"); }
    QString pendingKey() const { return key() + QStringLiteral(".pending"); }
};

namespace {

const QString kUnreadable = QStringLiteral("ຄຳຕອບເຊີເວີບໍ່ຖືກຕ້ອງ");

// Clears the busy flag however the send ends.
struct BusyGuard
{
    // Refers into the shared state. The coroutine's own shared_ptr parameter is destroyed after
    // its locals, so the flag still exists when the guard clears it.
    bool &flag;
    explicit BusyGuard(bool &f) : flag(f) { flag = true; }
    ~BusyGuard() { flag = false; }
};

// A refusal the server gave for good: sending the same command again would only be refused
// again. Sign-in, time-out and rate replies may pass once the cause is gone.
bool definiteRefusal(int status)
{
    // For example, 409 and 422 are final, while 401, 429 and 503 are not.
    return status >= 400 && status < 500 && status != 401 && status != 408 && status != 429;
}

} // namespace

PurchasingApi::PurchasingApi(QString baseUrl, QString shopId, TokenSource token, base::Prefs &prefs,
                             const base::Clock &clock, int timeoutMs)
    : _state(std::make_shared<State>(State{std::move(baseUrl), std::move(shopId), std::move(token), prefs, clock,
                                           timeoutMs}))
{}

PurchasingApi::~PurchasingApi() = default;

QString PurchasingApi::key() const
{
    return _state->key();
}

bool PurchasingApi::busy() const
{
    return _state->busy;
}

bool PurchasingApi::hasPending() const
{
    return _state->prefs.contains(_state->pendingKey());
}

void PurchasingApi::dispose()
{
    _state->nam.reset();
}

std::optional<Json> PurchasingApi::cached() const
{
    // The load was stored as a string of JSON text, hence the parse; damaged text gives no cache
    // instead of an error.
    const std::optional<QString> text = _state->prefs.getStringOpt(_state->cacheKey());
    if (!text)
        return std::nullopt;
    std::optional<Json> v = base::tryParseJson(text->toUtf8());
    if (!v || !v->is_object())
        return std::nullopt;
    return v;
}

namespace {

// Sends one request and returns the reply's object only for status 200. Any other status with an
// object body throws PurchasingRejected, and every other failure throws a plain base::Error.
// purchasingSendPending relies on that difference to decide whether the command is settled.
QCoro::Task<Json> purchasingExchange(std::shared_ptr<PurchasingApi::State> s, QByteArray method, QString path,
                                     std::optional<Json> body)
{
    // Asked anew for each request, so a load over many pages picks up a renewed token. An empty
    // function, no token and an empty token all end as not signed in.
    std::optional<QString> token;
    if (s->token)
        token = s->token();
    if (!token || token->isEmpty())
        throw base::Error(QStringLiteral("ກະລຸນາເຂົ້າລະບົບ"));
    if (!s->nam)
        throw base::Error(QStringLiteral("ເຊື່ອມຕໍ່ເຊີເວີບໍ່ໄດ້"), QStringLiteral("purchasing client disposed"));
    base::HttpRequest req;
    req.method = method;
    req.url = QUrl(s->baseUrl + path);
    req.setHeader("Authorization", token->toUtf8());
    req.setHeader("X-Vexlo-Shop", s->shopId.toUtf8());
    req.contentType = "application/json";
    if (body)
        req.body = base::dumpJson(*body);
    req.timeoutMs = s->timeoutMs;
    auto sending = base::send(*s->nam, std::move(req));
    const base::HttpReply reply = co_await sending;
    // Status 0 means no HTTP answer arrived, so there is no body worth parsing.
    if (reply.status == 0)
        throw base::Error(reply.timedOut ? QStringLiteral("ເຊີເວີບໍ່ຕອບພາຍໃນເວລາ") : QStringLiteral("ເຊື່ອມຕໍ່ເຊີເວີບໍ່ໄດ້"),
                          reply.networkError);
    // The JSON reader refuses text that is not UTF-8, inside strings and out.
    std::optional<Json> j = reply.json();
    if (!j || !j->is_object())
        throw base::Error(kUnreadable, QStringLiteral("purchasing reply %1 is not a JSON object").arg(reply.status));
    if (reply.status == 200)
        co_return std::move(*j);
    const auto message = j->find("message");
    QString text = QStringLiteral("ບັນທຶກບໍ່ໄດ້");
    // A message that is not a string is shown as its JSON text, so the number 42 reads "42"; a
    // missing or null one keeps the general text.
    if (message != j->end() && !message->is_null())
        text = message->is_string() ? QString::fromStdString(message->get<std::string>())
                                    : QString::fromStdString(message->dump());
    throw PurchasingRejected(reply.status, text);
}

// Sends the stored text and not a command handed over, so a first send and a retry carry the same
// request id. The preference is removed on success or a definite refusal; a base::Error of another
// kind passes the catch below and leaves it for a retry.
QCoro::Task<> purchasingSendPending(std::shared_ptr<PurchasingApi::State> s)
{
    const std::optional<QString> text = s->prefs.getStringOpt(s->pendingKey());
    if (!text)
        co_return;
    std::optional<Json> command = base::tryParseJson(text->toUtf8());
    if (!command || !command->is_object()) {
        // Nothing can ever send it: keeping it would block every later command.
        s->prefs.remove(s->pendingKey());
        throw base::Error(QStringLiteral("ຄຳສັ່ງທີ່ເກັບໄວ້ເສຍຮູບແບບ"), QStringLiteral("pending purchasing command unreadable"));
    }
    try {
        auto exchange = purchasingExchange(s, "POST", QStringLiteral("/api/purchasing/commands"), std::move(*command));
        co_await exchange;
    } catch (const PurchasingRejected &e) {
        if (definiteRefusal(e.status()))
            s->prefs.remove(s->pendingKey());
        throw;
    }
    s->prefs.remove(s->pendingKey());
}

// Checks, stores and then sends, in that order. Since the token is looked at only while sending, a
// submit made when signed out fails but leaves its command pending.
QCoro::Task<> purchasingSubmit(std::shared_ptr<PurchasingApi::State> s, QString action, Json body)
{
    if (s->busy)
        throw base::Error(QStringLiteral("ກຳລັງບັນທຶກ"));
    BusyGuard guard(s->busy);
    // There is one pending slot: storing a second command would overwrite the first, whose outcome
    // is still unknown.
    if (s->prefs.contains(s->pendingKey()))
        throw base::Error(QStringLiteral("ມີລາຍການລໍຢືນຢັນ — ກົດກວດຄືນກ່ອນ"));
    Json command = Json::object();
    command["requestId"] = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    command["action"] = action.toStdString();
    command["body"] = std::move(body);
    // Must succeed before anything is sent, as a command that was sent but not stored could not be
    // repeated under its request id if the answer were lost.
    if (!s->prefs.setValueChecked(s->pendingKey(), Json(base::dumpJson(command).toStdString())))
        throw base::Error(QStringLiteral("ບັນທຶກຄຳສັ່ງໃນເຄື່ອງບໍ່ໄດ້"));
    auto sending = purchasingSendPending(s);
    co_await sending;
}

QCoro::Task<> purchasingRetry(std::shared_ptr<PurchasingApi::State> s)
{
    if (s->busy)
        co_return;
    BusyGuard guard(s->busy);
    auto sending = purchasingSendPending(s);
    co_await sending;
}

// Does not look at the busy flag, so a load can run beside a send. A failure on any page throws
// before the cache is written, and the pages already collected are dropped.
QCoro::Task<Json> purchasingLoad(std::shared_ptr<PurchasingApi::State> s)
{
    Json items = Json::array();
    bool enabled = false;
    for (int page = 1;; ++page) {
        // Page 500 is still requested; only a server that reports more after it ends the load
        // here, which also stops an endless "more".
        if (page > PurchasingApi::kMaxPages)
            throw base::Error(QStringLiteral("ຂໍ້ມູນຫຼາຍເກີນ — ຕ້ອງໃຊ້ການກອງລາຍງານ"));
        auto exchange = purchasingExchange(s, "GET", QStringLiteral("/api/purchasing?page=") + QString::number(page),
                                           std::nullopt);
        Json reply = co_await exchange;
        auto pageItems = reply.find("items");
        if (pageItems == reply.end() || !pageItems->is_array())
            throw base::Error(kUnreadable, QStringLiteral("purchasing page %1 has no items").arg(page));
        for (Json &item : *pageItems)
            items.push_back(std::move(item));
        const auto en = reply.find("enabled");
        // Overwritten on each round, so the last page decides; a missing or non-boolean value
        // counts as false.
        enabled = en != reply.end() && en->is_boolean() && en->get<bool>();
        const auto more = reply.find("more");
        // Only a true boolean continues. If page 1 says true and page 2 lacks the key, the load
        // ends with the items of both.
        if (!(more != reply.end() && more->is_boolean() && more->get<bool>()))
            break;
    }
    Json result = Json::object();
    result["enabled"] = enabled;
    result["items"] = std::move(items);
    // Taken after the last page arrived, so it marks the end of the load and not its start.
    result["loadedMs"] = s->clock.nowMs();
    s->prefs.setValue(s->cacheKey(), Json(base::dumpJson(result).toStdString()));
    co_return result;
}

} // namespace

QCoro::Task<Json> PurchasingApi::load()
{
    return purchasingLoad(_state);
}

QCoro::Task<> PurchasingApi::submit(QString action, Json body)
{
    return purchasingSubmit(_state, std::move(action), std::move(body));
}

QCoro::Task<> PurchasingApi::retry()
{
    return purchasingRetry(_state);
}

} // namespace data
