/*
 * Records who changed what in products, stock and orders as JSON entries and sends them to the
 * server in batches. productSaved(), stock() and orderUpdated() work out the changes and hand them
 * to record(), which queues an entry, keeps it in the queue store or the preferences and sets the
 * flush timer; under a Hold, entries wait aside until the last hold ends. The timer or flush()
 * starts flushState(), which lets one sendAll() run at a time. They share one State, which can
 * outlive the log. configure() has to come first: until then nothing is recorded or sent.
 */
#include "data/audit/audit_log.h"

#include "data/audit/audit_queue_store.h"

#include "base/async.h"
#include "base/async/shared_outcome.h"
#include "base/clock.h"
#include "base/error.h"
#include "base/http.h"
#include "base/json_reader.h"
#include "base/log.h"
#include "base/money.h"
#include "base/prefs.h"
#include "base/random.h"
#include "core/staff/active_cashier.h"
#include "data/net/server_address.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QSet>

#include <cmath>
#include <coroutine>
#include <memory>
#include <utility>
#include <vector>

namespace data {

using base::Json;

// Owned jointly by the log, its holds and a running flush, so it stays valid when the log goes
// first. The services are plain pointers and get no longer life from this: code that resumes after
// a wait must check `ended` before it uses them.
struct AuditLog::State : std::enable_shared_from_this<AuditLog::State>
{
    AuditLog::Services services;
    bool enabled = false;
    AuditLog::TextProvider baseUrl;
    AuditLog::TextProvider shopId;
    AuditLog::TokenProvider token;
    QString device;
    std::vector<Json> queue; // oldest first
    int holds = 0; // AuditLog::Hold objects alive on this log
    std::vector<Json> held; // recorded under a hold, oldest first
    bool loaded = false;
    std::optional<quint64> timer;
    std::optional<base::SharedOutcome<>> flushing; // the running flush, which callers join
    QString refusedUrl; // the refused address last logged
    // Set when the log ends: a flush still waiting for the server or a hold that outlived
    // the log sees it and touches nothing more (the services may be gone).
    bool ended = false;
    // Context of the flush timer: destroyed with the log, so a stale timer never fires.
    std::unique_ptr<QObject> context = std::make_unique<QObject>();
};

namespace {

using AuditState = AuditLog::State;

// Not null, like the random source below: the constructor throws without them before the services
// are stored.
base::Clock &clock(const AuditState &s)
{
    return *s.services.clock;
}

base::Random &random(const AuditState &s)
{
    return *s.services.random;
}

QString q(const std::string &s)
{
    return QString::fromStdString(s);
}

// The value under `key` of a map, or none.
Json valueOf(const Json &map, const char *key)
{
    // A missing key, a stored null and a map that is no object all read as null, so callers cannot
    // tell them apart. orderUpdated() relies on it: null in a patch means the field was not
    // touched.
    if (!map.is_object())
        return Json();
    const auto it = map.find(key);
    return it == map.end() ? Json() : *it;
}

double numberOf(const Json &v)
{
    // Text and null count as 0, so isZero() is true for a price that was never set.
    return v.is_number() ? v.get<double>() : 0.0;
}

QString newId(const AuditState &s)
{
    return random(s).chars(15, base::kIdAlphabet);
}

// The whole queue into the preferences; with a queue store each change writes itself instead.
void save(AuditState &s)
{
    if (s.services.queueStore || !s.services.prefs)
        return;
    // A failure here is logged and goes no further, unlike one of the queue store, which
    // keepEntry() lets through to its caller.
    try {
        Json list = Json::array();
        for (const Json &e : s.queue)
            list.push_back(e);
        s.services.prefs->setString(AuditLog::prefsKey(), QString::fromUtf8(base::dumpJson(list)));
    } catch (const std::exception &e) {
        base::logLine(QStringLiteral("audit: saving the queue failed: ") + base::errorText(e));
    }
}

// An entry added or changed: into the queue store at once (inside the caller's transaction
// when one is open), else the preferences. Throws the store's failure.
void keepEntry(AuditState &s, const Json &entry)
{
    if (AuditQueueStore *store = s.services.queueStore)
        store->put(entry);
    else
        save(s);
}

void trim(AuditState &s)
{
    // The oldest entries go first: one entry over the limit erases the front one. The store is cut
    // to the same length, or the dropped entries would come back with the next load.
    if (s.queue.size() > size_t(AuditLog::kMaxQueue)) {
        s.queue.erase(s.queue.begin(), s.queue.end() - AuditLog::kMaxQueue);
        if (s.services.queueStore)
            s.services.queueStore->keepNewest(AuditLog::kMaxQueue);
    }
}

// The entries a queue saved in the preferences holds, oldest first.
std::vector<Json> savedInPrefs(const AuditState &s)
{
    std::vector<Json> out;
    if (!s.services.prefs)
        return out;
    const auto text = s.services.prefs->getStringOpt(AuditLog::prefsKey());
    if (!text)
        return out;
    const auto saved = base::tryParseJson(text->toUtf8());
    if (!saved || !saved->is_array())
        return out;
    for (const Json &e : *saved)
        if (e.is_object())
            out.push_back(e);
    return out;
}

void load(AuditState &s)
{
    if (s.loaded)
        return;
    // Set before reading, so a failed load is logged once and not tried again on each flush.
    s.loaded = true;
    try {
        std::vector<Json> front = savedInPrefs(s);
        if (AuditQueueStore *store = s.services.queueStore) {
            // A queue an earlier version kept in the preferences moves into the store once.
            if (!front.empty()) {
                // Put first, removed after: should a put throw, the preferences still hold the
                // whole queue.
                for (const Json &e : front)
                    store->put(e);
                s.services.prefs->remove(AuditLog::prefsKey());
            }
            // Read back even after a move, since the store may hold entries of its own besides the
            // moved ones.
            front = store->load();
        }
        // Loaded entries go in front of those already in memory, which keeps the queue oldest
        // first. An entry that is both in the store and in memory would be doubled here, so
        // useQueueStore() empties the queue before it loads again.
        s.queue.insert(s.queue.begin(), front.begin(), front.end());
        trim(s);
    } catch (const std::exception &e) {
        base::logLine(QStringLiteral("audit: loading the queue failed: ") + base::errorText(e));
    }
}

// Declared ahead because the two need each other: schedule() starts a flush, and a failed flush
// schedules the next.
QCoro::Task<> flushState(std::shared_ptr<AuditState> s);

void schedule(AuditState &s, qint64 delayMs)
{
    // There is one timer at most, and a new delay replaces what is left of the old one. Several
    // records in a row thus lead to one flush, counted from the last of them, and a record made
    // during a retry wait replaces that wait.
    if (s.timer)
        clock(s).cancel(*s.timer);
    // The context ends with the log, which cancels the timer first.
    s.timer = clock(s).callAfter(delayMs, s.context.get(), [weak = s.weak_from_this()] {
        // The timer holds the state weakly, so waiting for it does not keep the state alive; the
        // flush it starts takes a shared pointer.
        const std::shared_ptr<AuditState> live = weak.lock();
        if (!live || live->ended)
            return;
        // This timer has fired; its number is forgotten so that a later schedule() or the
        // destructor does not cancel it.
        live->timer.reset();
        base::spawn(flushState(live), QStringLiteral("audit flush"));
    });
}

void diff(Json &list, const char *f, const QString &l, const Json &from, const Json &to)
{
    // Compares the shown texts, not the values: 5 and 5.0 both read "5" and give no change, null
    // equals an empty text, and 1.001 against 1.002 is no change since both read "1.00".
    const QString a = AuditLog::fmt(from);
    const QString b = AuditLog::fmt(to);
    if (a != b)
        list.push_back(Json{
                {"f", f}, {"l", base::toStd(l)}, {"from", base::toStd(a)}, {"to", base::toStd(b)}});
}

// A field of a stored product with the product reader's default for a missing key; none when
// there is no product at all.
Json productField(const std::optional<Json> &p, const char *key, const Json &def)
{
    // Null, not the default, when there is no product: a new product's cost then goes from "" to
    // "0", while an old product that lacks the key starts from "0".
    if (!p)
        return Json();
    const Json v = valueOf(*p, key);
    return v.is_null() ? def : v;
}

bool isZero(const Json &v)
{
    return numberOf(v) == 0.0;
}

Json listOf(const Json &map, const char *key)
{
    const Json v = valueOf(map, key);
    return v.is_array() ? v : Json::array();
}

QString variantLabel(const Json &variant)
{
    // Size "M" and color "Red" give "M · Red"; a blank axis is left out. productChanges() matches
    // variants by this text, so a changed size or color makes it another variant there.
    QStringList parts;
    for (const char *axis : {"size", "color"}) {
        const QString v = base::jAnyText(variant, axis);
        if (!v.trimmed().isEmpty())
            parts << v;
    }
    return parts.join(QStringLiteral(" · "));
}

QString itemText(const Json &line)
{
    QString name;
    // The first name that is a text and not empty wins, the nested product's before the line's
    // own. Name "Tea", variant label "L" and quantity 2 give "Tea (L) ×2".
    const Json product = valueOf(line, "product");
    for (const Json &candidate :
            {valueOf(product, "name"), valueOf(line, "name"), valueOf(line, "productName")}) {
        if (candidate.is_string() && !candidate.get<std::string>().empty()) {
            name = q(candidate.get<std::string>());
            break;
        }
    }
    if (name.isEmpty())
        name = QStringLiteral("?");
    const QString label = base::jAnyText(line, "variantLabel");
    if (!label.isEmpty())
        name += QStringLiteral(" (") + label + u')';
    return name + QStringLiteral(" ×") + AuditLog::fmt(valueOf(line, "quantity"));
}

QString itemsText(const Json &items)
{
    if (!items.is_array())
        return {};
    QStringList parts;
    for (const Json &line : items)
        parts << itemText(line);
    return parts.join(QStringLiteral(", "));
}

QCoro::Task<> sendAll(std::shared_ptr<AuditState> self)
{
    // The shared pointer in the coroutine's frame keeps the state alive across the waits, so this
    // reference stays good.
    AuditState &s = *self;
    if (!s.enabled || s.ended)
        co_return;
    load(s);
    const QString baseUrl = s.baseUrl ? s.baseUrl() : QString();
    // Address, token and shop are asked once per run, so all batches of a run go out under the
    // same session.
    const std::optional<QString> token = s.token ? s.token() : std::nullopt;
    const QString shopId = s.shopId ? s.shopId() : QString();
    // Ends without a retry timer: the entries stay queued until a record, configure() or flush()
    // starts another run.
    if (baseUrl.isEmpty() || !token || token->isEmpty() || shopId.isEmpty() || !s.services.network)
        co_return;
    // The address sync refuses gets no token from here either.
    try {
        guardServerUrl(baseUrl, recordRefusedDomains());
    } catch (const std::exception &e) {
        // The exchange remembers the address, so the same refused one is logged once and not on
        // each flush.
        if (std::exchange(s.refusedUrl, baseUrl) != baseUrl)
            base::logLine(QStringLiteral("audit: not sent: ") + base::errorText(e));
        co_return;
    }
    QNetworkAccessManager *network = s.services.network;
    const std::string shop = base::toStd(shopId);

    // Each round builds its batch from the queue as it is now, so entries recorded during the last
    // wait go along in the same run. It ends when no entry of this shop is left or a reply is not
    // 200 or 400. Entries of another shop are passed over and stay queued.
    for (;;) {
        Json batch = Json::array();
        QSet<QString> ids;
        for (const Json &e : s.queue) {
            if (batch.size() >= size_t(AuditLog::kBatchSize))
                break;
            if (valueOf(e, "shop") == shop) {
                batch.push_back(e);
                ids.insert(base::jAnyText(e, "id"));
            }
        }
        if (batch.empty())
            co_return;

        base::HttpRequest req;
        req.method = "POST";
        req.url = QUrl(baseUrl + QStringLiteral("/api/vexlo/audit"));
        req.setHeader("Authorization", token->toUtf8());
        // The batch is moved away here; `ids` is what remains to tell which entries were sent.
        req.setJson(Json{{"entries", std::move(batch)}});
        req.timeoutMs = AuditLog::kTimeoutMs;
        const base::HttpReply reply = co_await base::send(*network, std::move(req));
        // Checked straight after the wait: the log may have ended meanwhile, and its services with
        // it.
        if (s.ended)
            co_return;

        // A refused batch is dropped like an accepted one. Kept, it would be picked first again in
        // the next round and nothing behind it would get through.
        if (reply.status == 200 || reply.status == 400) {
            if (reply.status == 400)
                base::logLine(QStringLiteral("audit: the server refused a batch of %1 entries")
                                      .arg(ids.size()));
            std::vector<Json> &queue = s.queue;
            // Removed by id, not by position: while the request was out the queue may have grown
            // at the end or been trimmed at the front.
            std::erase_if(queue,
                    [&ids](const Json &e) { return ids.contains(base::jAnyText(e, "id")); });
            try {
                if (AuditQueueStore *store = s.services.queueStore)
                    store->remove(ids);
                else
                    save(s);
            } catch (const std::exception &e) { // invariant 2: sent again after a restart
                base::logLine(QStringLiteral("audit: the sent entries stay in the store: ")
                        + base::errorText(e));
            }
            continue;
        }
        // Keeps the entries and sets no timer, so this status alone leads to no repeated requests.
        if (reply.status == 404)
            co_return;
        base::logLine(QStringLiteral("audit: sending failed (status %1%2); retrying in 120 s")
                              .arg(reply.status)
                              .arg(reply.timedOut ? QStringLiteral(", timed out") : QString()));
        schedule(s, AuditLog::kRetryMs);
        co_return;
    }
}

QCoro::Task<> flushState(std::shared_ptr<AuditState> s)
{
    // A second caller waits for the running flush and starts none of its own, so no entry is sent
    // by two runs at once. The outcome is copied first because the run resets `flushing` before
    // its waiters go on.
    if (s->flushing) {
        const base::SharedOutcome<> running = *s->flushing;
        co_await running;
        co_return;
    }
    if (s->ended)
        co_return;
    base::SharedOutcome<> mine;
    // Set before sendAll() begins, so a call that comes in during its first wait already finds it.
    s->flushing = mine;
    try {
        co_await sendAll(s);
    } catch (const std::exception &e) {
        base::logLine(QStringLiteral("audit: flush failed: ") + base::errorText(e));
        if (!s->ended)
            schedule(*s, AuditLog::kRetryMs);
    }
    // Cleared before the waiters are released, so one that flushes again starts a new run and does
    // not join a finished one. After the log's end the destructor has already taken it.
    if (!s->ended)
        s->flushing.reset();
    mine.complete(); // ignored when the end of the log completed it first
}

} // namespace

QString AuditLog::prefsKey()
{
    return QStringLiteral("audit_queue_v1");
}

AuditLog::AuditLog(Services services)
    : _state(std::make_shared<State>())
{
    if (!services.clock || !services.random)
        throw base::Error(QStringLiteral("the audit log without its clock or random source"));
    _state->services = services;
}

AuditLog::~AuditLog()
{
    State &s = *_state;
    // Cancelled while the clock can still be reached; after `ended` is set nothing here uses the
    // services again.
    if (s.timer)
        clock(s).cancel(*s.timer);
    s.timer.reset();
    s.context.reset();
    s.ended = true;
    // Callers waiting on a running flush are done with it (invariant 2), from the event loop:
    // never inside the destructor's caller.
    if (const std::optional<base::SharedOutcome<>> running = std::exchange(s.flushing, std::nullopt)) {
        base::SharedOutcome<> ended = *running;
        ended.completeLater();
    }
}

void AuditLog::useQueueStore(AuditQueueStore *store)
{
    State &s = *_state;
    // With null or the same store there is nothing to move. Before the first load there is not
    // either: load() will read the preferences and the store itself.
    const bool newStore = store && store != s.services.queueStore;
    s.services.queueStore = store;
    if (!newStore || !s.loaded)
        return;
    // The queue read from the preferences moves into the store, which may also hold entries of
    // an earlier run: read again from there.
    try {
        // If a put throws, the preferences and the queue in memory are still untouched, and the
        // entries can still be sent from there.
        for (const Json &e : s.queue)
            store->put(e);
        if (s.services.prefs)
            s.services.prefs->remove(prefsKey());
        s.queue.clear();
        s.loaded = false;
        load(s);
    } catch (const std::exception &e) {
        base::logLine(QStringLiteral("audit: moving the queue into the store failed: ") + base::errorText(e));
    }
}

AuditLog::Hold::Hold(AuditLog *log)
    : _state(log ? log->_state : nullptr)
{
    if (!_state)
        return;
    // Marks where this hold's entries begin in the shared list. Say an outer hold starts at 0 and
    // records 2, and an inner one starts at 2 and records 1: an inner hold that is not kept cuts
    // the list back to 2, and an outer one that is not kept cuts it to 0, the inner's entries
    // included. This needs holds to end in the reverse order of their start.
    _start = _state->held.size();
    ++_state->holds;
}

AuditLog::Hold::~Hold()
{
    if (!_state || _state->ended)
        return;
    State &s = *_state;
    s.holds = std::max(0, s.holds - 1);
    // Takes the entries out of memory alone. What was put into a queue store under the hold is
    // left to the holder's transaction.
    if (!_kept && s.held.size() > _start)
        s.held.resize(_start);
    // While an outer hold is alive the entries stay aside, since it may still drop them.
    if (s.holds > 0 || s.held.empty())
        return;
    try {
        // With a queue store the entries were written when recorded, inside the transaction.
        for (Json &entry : s.held)
            s.queue.push_back(std::move(entry));
        s.held.clear();
        trim(s);
        save(s);
        schedule(s, kRecordFlushMs);
    } catch (const std::exception &e) { // invariant 2
        base::logLine(QStringLiteral("audit: recording failed: ") + base::errorText(e));
    }
}

void AuditLog::configure(TextProvider baseUrl, TextProvider shopId, TokenProvider token)
{
    State &s = *_state;
    // Kept as functions and asked when needed, so another shop, address or token takes effect
    // without a new configure().
    s.baseUrl = std::move(baseUrl);
    s.shopId = std::move(shopId);
    s.token = std::move(token);
    s.enabled = true;
    load(s);
    schedule(s, kConfigureFlushMs);
}

bool AuditLog::enabled() const
{
    return _state->enabled;
}

void AuditLog::setDeviceName(const QString &name)
{
    _state->device = name;
}

void AuditLog::record(const QString &action, const QString &kind, const QString &targetId,
        const QString &targetName, Json changes, const QString &note)
{
    // No exception leaves this method: a failed audit write is logged and the caller's own work
    // goes on.
    try {
        State &s = *_state;
        if (!s.enabled)
            return;
        if (!changes.is_array())
            changes = Json::array();
        const qint64 now = clock(s).nowMs();
        // The same stock change reported twice within kFoldMs stays one entry: 10 to 9 and again
        // 10 to 9 fold, 9 to 8 after it does not. Just the newest queued entry is compared, and it
        // keeps its id and its time, so the span runs from the first report. A later note replaces
        // the earlier one, an empty one does not. Under a hold nothing is folded, since the entry
        // might be dropped while the queued one has to stay.
        if (kind == u"stock" && s.holds == 0 && !s.queue.empty()) {
            Json &last = s.queue.back();
            if (valueOf(last, "kind") == "stock"
                    && valueOf(last, "target_id") == base::toStd(targetId)
                    && base::dumpJson(valueOf(last, "changes")) == base::dumpJson(changes)
                    && now - qint64(numberOf(valueOf(last, "at"))) < kFoldMs) {
                if (!note.isEmpty())
                    last["note"] = base::toStd(note);
                keepEntry(s, last);
                return;
            }
        }
        // Shop, cashier and device are written down now, not when sending, so a change of cashier
        // before the flush does not alter who is named.
        Json entry = {{"id", base::toStd(newId(s))},
                {"shop", base::toStd(s.shopId ? s.shopId() : QString())}, {"at", now},
                {"kind", base::toStd(kind)}, {"action", base::toStd(action)},
                {"target_id", base::toStd(targetId)}, {"target_name", base::toStd(targetName)},
                {"changes", std::move(changes)}, {"note", base::toStd(note)},
                {"who", base::toStd(s.services.cashier ? s.services.cashier->name() : QString())},
                {"who_uid", base::toStd(s.services.cashier ? s.services.cashier->uid() : QString())},
                {"device", base::toStd(s.device)}};
        if (s.holds > 0) {
            // Written before it is held: if the store throws, the entry is not kept in memory
            // either.
            if (s.services.queueStore)
                s.services.queueStore->put(entry); // in the holder's transaction
            s.held.push_back(std::move(entry));
            return;
        }
        // Queued before it is written: if the store throws, the entry is still in memory and goes
        // out with the next flush.
        s.queue.push_back(entry);
        keepEntry(s, entry);
        trim(s);
        schedule(s, kRecordFlushMs);
    } catch (const std::exception &e) {
        base::logLine(QStringLiteral("audit: recording failed: ") + base::errorText(e));
    } catch (...) {
        base::logLine(QStringLiteral("audit: recording failed"));
    }
}

Json AuditLog::productChanges(const std::optional<Json> &before, const Json &after)
{
    Json list = Json::array();
    auto field = [&](const char *key, const Json &def) { return productField(before, key, def); };
    auto now = [&](const char *key, const Json &def) { return productField(after, key, def); };
    diff(list, "name", QStringLiteral("ຊື່"), field("name", ""), now("name", ""));
    diff(list, "priceM", QStringLiteral("ລາຄາ"), field("priceM", 0.0), now("priceM", 0.0));
    const struct
    {
        const char *key;
        const char *label;
    } optionalPrices[] = {{"priceL", "ລາຄາ L"}, {"priceS", "ລາຄາ S"}, {"wholesalePrice", "ລາຄາສົ່ງ"}};
    for (const auto &p : optionalPrices) {
        const Json from = field(p.key, 0.0);
        const Json to = now(p.key, 0.0);
        // Zero or unset on both sides is left out, else a new product without these prices would
        // list each as "" to "0". A price taken away is listed, 500 to 0 for instance.
        if (!isZero(from) || !isZero(to))
            diff(list, p.key, QString::fromUtf8(p.label), from, to);
    }
    diff(list, "cost", QStringLiteral("ຕົ້ນທຶນ"), field("cost", 0.0), now("cost", 0.0));
    diff(list, "barcode", QStringLiteral("ບາໂຄດ"), field("barcode", ""), now("barcode", ""));
    diff(list, "category", QStringLiteral("ໝວດ"), field("category", ""), now("category", ""));
    const Json afterVariants = listOf(after, "variants");
    // The product's own stock counts just when it has no variants after the change. Stock inside
    // the variants is not compared at all; for them the price is.
    if (afterVariants.empty())
        diff(list, "stock", QStringLiteral("ສະຕັອກ"), field("stock", 0), now("stock", 0));
    // A new product ends here: what follows looks for differences from an earlier form.
    if (!before)
        return list;

    diff(list, "isAvailable", QStringLiteral("ເປີດຂາຍ"), field("isAvailable", true),
            now("isAvailable", true));
    diff(list, "trackStock", QStringLiteral("ນັບສະຕັອກ"), field("trackStock", false),
            now("trackStock", false));

    const Json beforeUnits = listOf(*before, "units");
    for (const Json &unit : listOf(after, "units")) {
        const QString name = base::jAnyText(unit, "name");
        // Stays null when no earlier unit has this name, so a new or renamed unit goes from "" to
        // its price; a known unit without a price goes from "0". Units that were removed leave no
        // line.
        Json from;
        for (const Json &old : beforeUnits) {
            if (base::jAnyText(old, "name") == name) {
                from = valueOf(old, "price");
                if (from.is_null())
                    from = 0.0;
                break;
            }
        }
        Json to = valueOf(unit, "price");
        if (to.is_null())
            to = 0.0;
        // The key's temporary string lives until diff() returns, and diff() copies it, so the
        // pointer is not kept.
        diff(list, base::toStd(QStringLiteral("unit:") + name).c_str(),
                QStringLiteral("ລາຄາ (") + name + u')', from, to);
    }

    const Json beforeVariants = listOf(*before, "variants");
    for (const Json &variant : afterVariants) {
        const QString label = variantLabel(variant);
        // A variant without an earlier one of the same label adds nothing, unlike a unit. Where
        // several earlier ones share a label, the first is compared.
        for (const Json &old : beforeVariants) {
            if (variantLabel(old) != label)
                continue;
            Json from = valueOf(old, "price");
            Json to = valueOf(variant, "price");
            diff(list, base::toStd(QStringLiteral("variant:") + label).c_str(),
                    QStringLiteral("ລາຄາ (") + label + u')', from.is_null() ? Json(0.0) : from,
                    to.is_null() ? Json(0.0) : to);
            break;
        }
    }
    return list;
}

namespace {

std::optional<Json> storedForm(const std::optional<core::Product> &p)
{
    return p ? std::optional<Json>(p->toJson()) : std::nullopt;
}

} // namespace

Json AuditLog::productChanges(
        const std::optional<core::Product> &before, const core::Product &after)
{
    return productChanges(storedForm(before), after.toJson());
}

void AuditLog::productSaved(const std::optional<core::Product> &before, const core::Product &after)
{
    if (!enabled())
        return;
    // Turning the products into JSON can throw as well, so it is done inside this try and after
    // the check that the log is on.
    try {
        productSaved(storedForm(before), after.toJson());
    } catch (const std::exception &e) {
        base::logLine(QStringLiteral("audit: product entry failed: ") + base::errorText(e));
    }
}

void AuditLog::productSaved(const std::optional<Json> &before, const Json &after)
{
    try {
        if (!enabled())
            return;
        const Json changes = productChanges(before, after);
        const QString id = base::jAnyText(after, "id");
        const QString name = base::jAnyText(after, "name");
        // Saving without a visible change leaves no entry; a new product gets one in any case.
        if (before && changes.empty())
            return;
        // A save that changed the stock alone is recorded as a stock adjustment, which also lets
        // record() fold it with the same change reported through stock().
        if (before && changes.size() == 1 && changes[0]["f"] == "stock") {
            record(QStringLiteral("adjust"), QStringLiteral("stock"), id, name, changes);
            return;
        }
        if (before) {
            record(QStringLiteral("edit"), QStringLiteral("product"), id, name, changes);
            return;
        }
        Json filled = Json::array();
        for (const Json &c : changes)
            if (c["to"] != "")
                filled.push_back(c);
        record(QStringLiteral("add"), QStringLiteral("product"), id, name, std::move(filled));
    } catch (const std::exception &e) {
        base::logLine(QStringLiteral("audit: product entry failed: ") + base::errorText(e));
    }
}

void AuditLog::stock(double newStock, double oldStock, const QString &productId,
        const QString &productName, const QString &note)
{
    if (newStock == oldStock)
        return;
    // Built with the same keys, label and number format as diff() gives, because record() compares
    // the change texts when it folds.
    Json change = Json::array({Json{{"f", "stock"}, {"l", base::toStd(QStringLiteral("ສະຕັອກ"))},
            {"from", base::toStd(fmt(oldStock))}, {"to", base::toStd(fmt(newStock))}}});
    record(QStringLiteral("adjust"), QStringLiteral("stock"), productId, productName,
            std::move(change), note);
}

void AuditLog::orderUpdated(const QString &orderId, const Json &before, const Json &patch)
{
    try {
        if (!enabled())
            return;
        // The state before the patch decides: an order that was still pending or awaiting, or was
        // voided already, leaves no entry. Voiding a pending order is therefore not recorded.
        const QString status = base::jAnyText(before, "status");
        if (status == u"pending" || status == u"awaiting" || status == u"voided")
            return;
        const Json queueNumber = valueOf(before, "queueNumber");
        // Queue number 12 gives "ບິນ #12"; without a number above 0 the order id stands in its
        // place.
        const QString targetName = queueNumber.is_number() && queueNumber.get<double>() > 0
                ? QStringLiteral("ບິນ #")
                        + QString::number(qint64(std::trunc(queueNumber.get<double>())))
                : QStringLiteral("ບິນ ") + orderId;

        // Voiding takes the whole entry: other fields in the same patch are not listed, and the
        // reason goes into the note.
        if (valueOf(patch, "status") == "voided") {
            Json change = Json::array(
                    {Json{{"f", "finalAmount"}, {"l", base::toStd(QStringLiteral("ຍອດ"))},
                            {"from", base::toStd(fmt(valueOf(before, "finalAmount")))},
                            {"to", base::toStd(QStringLiteral("ຍົກເລີກ"))}}});
            record(QStringLiteral("void"), QStringLiteral("order"), orderId, targetName,
                    std::move(change), base::jAnyText(patch, "voidReason"));
            return;
        }

        Json changes = Json::array();
        // Items are compared as one text of names, variant labels and quantities, so a new price
        // inside a line shows up through `finalAmount`, if the patch has it, and not here.
        if (!valueOf(patch, "items").is_null())
            diff(changes, "items", QStringLiteral("ລາຍການ"),
                    base::toStd(itemsText(valueOf(before, "items"))),
                    base::toStd(itemsText(valueOf(patch, "items"))));
        for (const auto &[key, label] :
                {std::pair{"finalAmount", "ຍອດ"}, std::pair{"paymentMethod", "ວິທີຈ່າຍ"}})
            if (!valueOf(patch, key).is_null())
                diff(changes, key, QString::fromUtf8(label), valueOf(before, key),
                        valueOf(patch, key));
        if (changes.empty())
            return;
        // A new payment method alone is "payment"; together with a new amount it is an "edit".
        const bool payment = changes.size() == 1 && changes[0]["f"] == "paymentMethod";
        record(payment ? QStringLiteral("payment") : QStringLiteral("edit"),
                QStringLiteral("order"), orderId, targetName, std::move(changes));
    } catch (const std::exception &e) {
        base::logLine(QStringLiteral("audit: order entry failed: ") + base::errorText(e));
    }
}

QString AuditLog::fmt(const Json &value)
{
    if (value.is_null())
        return {};
    if (value.is_boolean())
        return value.get<bool>() ? QStringLiteral("ເປີດ") : QStringLiteral("ປິດ");
    // Asked before is_number_integer(), which is true for unsigned values too: one above the
    // signed range would come out wrong through qint64.
    if (value.is_number_unsigned())
        return base::formatInteger(value.get<quint64>());
    if (value.is_number_integer())
        return base::formatInteger(value.get<qint64>());
    if (value.is_number()) {
        const double v = value.get<double>();
        // A whole double is shown without decimals, 12000.0 as "12,000", so it compares equal to
        // the integer; 12.5 becomes "12.50".
        if (std::isfinite(v) && v == std::trunc(v))
            return base::formatNumber(v, u"#,##0");
        return base::formatNumber(v, u"#,##0.00");
    }
    if (value.is_string())
        return q(value.get<std::string>());
    // Lists and maps are shown as their JSON text.
    return q(value.dump());
}

QCoro::Task<> AuditLog::flush()
{
    // The task holds the state itself, not the log, so the log may be destroyed while a caller
    // still waits.
    return flushState(_state);
}

Json AuditLog::pending() const
{
    // A copy of the queue in memory; entries recorded under a living hold are not in it yet.
    Json list = Json::array();
    for (const Json &e : _state->queue)
        list.push_back(e);
    return list;
}

} // namespace data
