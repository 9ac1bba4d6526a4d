#include "data/sync/pocketbase_target.h"

#include "base/json_reader.h"
#include "base/log.h"
#include "base/secrets.h"
#include "core/staff/staff_pin.h"
#include "data/net/server_address.h"
#include "local_core/store/pulls_store.h"
#include "local_core/sync/sync_cursor.h"
#include "local_core/sync/sync_failure.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QNetworkAccessManager>
#include <QTimeZone>
#include <QUuid>

#include <algorithm>
#include <map>
#include <set>

namespace data {

using base::Json;
using local_core::SyncFailure;
using local_core::SyncFailureKind;

namespace {

const QString kOrders = QStringLiteral("orders");
const QString kDocs = QStringLiteral("docs");
const QString kStock = QStringLiteral("stock_moves");
const QString kUsers = QStringLiteral("users");

SyncFailure retryable(QString message, QString detail = {})
{
    return SyncFailure(SyncFailureKind::retryable, std::move(message), std::move(detail));
}

SyncFailure permanent(QString message, QString detail = {})
{
    return SyncFailure(SyncFailureKind::permanent, std::move(message), std::move(detail));
}

// The status and the cut body: the permanent message of every step. A 403 is the server's
// role rules refusing this account the change: no try will pass, so its job parks at once.
SyncFailure refused(const base::HttpReply &r)
{
    SyncFailure f = permanent(QString::number(r.status) + QStringLiteral(": ")
                    + PocketBaseTarget::shortText(QString::fromUtf8(r.body)));
    if (r.status == 403)
        f.parkingAtOnce();
    return f;
}

// Failures that pass by themselves: the token (401: refresh or sign in again) and a busy or
// failing server. Every other refusal is this job's own and permanent: it counts a try and
// parks (a 403 at once), and the jobs behind it go on.
bool passesByItself(int status)
{
    return status == 401 || status == 429 || status >= 500;
}

// The retryable failure of a lookup, or the refusal of the job.
SyncFailure lookupFailure(const base::HttpReply &r, const QString &message)
{
    if (passesByItself(r.status))
        return retryable(message.arg(r.status));
    return refused(r);
}

std::optional<qint64> integerOf(const Json &map, const char *key)
{
    auto it = map.find(key);
    if (it == map.end() || !it->is_number())
        return std::nullopt;
    if (it->is_number_integer())
        return it->get<qint64>();
    return qint64(it->get<double>()); // the fraction is dropped
}

QString recordsPath(const QString &collection)
{
    return QStringLiteral("/api/collections/") + collection + QStringLiteral("/records");
}

QString recordPath(const QString &collection, const QString &id)
{
    return recordsPath(collection) + QLatin1Char('/') + QString::fromLatin1(QUrl::toPercentEncoding(id));
}

// The reply of a GET that answered 200, as a map; anything else is no server of ours.
Json replyObject(const base::HttpReply &r, const QString &what)
{
    auto json = r.json();
    if (!json || !json->is_object())
        throw base::Error(QStringLiteral("ເຊີເວີຕອບບໍ່ຖືກຮູບແບບ"), what + QStringLiteral(": reply is not a JSON object"));
    return std::move(*json);
}

// The records of a list reply, moved out of it.
std::vector<Json> itemsOf(const base::HttpReply &r, const QString &what)
{
    Json reply = replyObject(r, what);
    std::vector<Json> out;
    auto items = reply.find("items");
    if (items == reply.end() || !items->is_array())
        return out;
    Json::array_t &all = items->get_ref<Json::array_t &>();
    out.reserve(all.size());
    for (Json &item : all)
        if (item.is_object())
            out.push_back(std::move(item));
    return out;
}

PocketBaseTarget::Query lookupQuery(const char *field, const QString &value)
{
    PocketBaseTarget::Query q;
    q.append({QStringLiteral("perPage"), QStringLiteral("1")});
    q.append({QStringLiteral("filter"),
            QString::fromLatin1(field) + QStringLiteral("=\"") + PocketBaseTarget::q(value) + QLatin1Char('"')});
    return q;
}

PocketBaseTarget::Query pageQuery(
        const QString &shop, const std::optional<QString> &cursorText, int pageSize, const QString &scope)
{
    QString filter = QStringLiteral("shop=\"") + PocketBaseTarget::q(shop) + QLatin1Char('"');
    if (!scope.isEmpty())
        filter += QStringLiteral(" && (") + scope + QLatin1Char(')');
    if (const auto cursor = local_core::SyncCursor::parse(cursorText)) {
        const QString u = PocketBaseTarget::q(cursor->updated);
        const QString i = PocketBaseTarget::q(cursor->id);
        filter += QStringLiteral(" && (updated>\"%1\" || (updated=\"%1\" && id>\"%2\"))").arg(u, i);
    }
    PocketBaseTarget::Query q;
    q.append({QStringLiteral("perPage"), QString::number(pageSize)});
    q.append({QStringLiteral("sort"), QStringLiteral("updated,id")});
    q.append({QStringLiteral("filter"), filter});
    q.append({QStringLiteral("skipTotal"), QStringLiteral("1")});
    return q;
}

QString cursorOf(const Json &record)
{
    return local_core::SyncCursor{base::jTextOnly(record, "updated"), base::jTextOnly(record, "id")}
            .text();
}

QString docUid(const Json &job)
{
    return base::jTextOnly(job, "shopId") + QLatin1Char('/') + base::jTextOnly(job, "col")
            + QLatin1Char('/') + base::jTextOnly(job, "id");
}

bool isRoot(const Json &job)
{
    return base::jTextOnly(job, "col").startsWith(QStringLiteral("root:"));
}

Json objectOr(const Json &map, const char *key)
{
    auto it = map.find(key);
    return it != map.end() && it->is_object() ? *it : Json::object();
}

Json orderBody(const Json &job)
{
    Json body = Json::object();
    auto copy = [&](const char *from, const char *to) {
        auto it = job.find(from);
        body[to] = it == job.end() ? Json() : *it;
    };
    copy("orderId", "order_uid");
    copy("shopId", "shop");
    copy("queueNo", "queue_no");
    copy("dateMs", "date_ms");
    body["payload"] = base::dumpJson(job).toStdString();
    return body;
}

Json payloadBody(const Json &payload)
{
    Json body = Json::object();
    body["payload"] = base::dumpJson(payload).toStdString();
    return body;
}

Json deletedBody()
{
    Json body = Json::object();
    body["deleted"] = true;
    return body;
}

// The stored payload an order update lays its fields over. Text that is not an object is
// refused: merging over nothing would wipe the server's order.
Json storedOrderPayload(const Json &record)
{
    auto it = record.find("payload");
    if (it == record.end())
        return Json::object();
    if (it->is_object())
        return *it;
    if (!it->is_string())
        return Json::object();
    const std::string &text = it->get_ref<const std::string &>();
    if (text.empty())
        return Json::object();
    auto parsed = base::tryParseJson(QByteArray::fromStdString(text));
    if (!parsed || !parsed->is_object())
        throw base::Error(QStringLiteral("ບິນໃນເຊີເວີເສຍຮູບແບບ"), QStringLiteral("stored order payload is not an object"));
    return *parsed;
}

Json mergedOrderPayload(const Json &record, const Json &job)
{
    Json merged = storedOrderPayload(record);
    for (auto it = job.begin(); it != job.end(); ++it)
        merged[it.key()] = it.value();
    return merged;
}

Json mergeDocPayload(Json stored, const Json &data, const Json &keys)
{
    for (const Json &k : keys) {
        const std::string key = k.is_string() ? k.get<std::string>() : k.dump();
        auto it = data.find(key);
        if (it != data.end())
            stored[key] = *it;
        else
            stored.erase(key);
    }
    return stored;
}

const char *const kPrintJobs = "print_jobs";

bool isPrintJob(const Json &job)
{
    return base::jTextOnly(job, "col") == QLatin1String(kPrintJobs);
}

Json docBody(const Json &job, const Json &payload, bool revive)
{
    Json body = Json::object();
    body["doc_uid"] = docUid(job).toStdString();
    body["shop"] = base::jTextOnly(job, "shopId").toStdString();
    body["col"] = base::jTextOnly(job, "col").toStdString();
    body["doc_id"] = base::jTextOnly(job, "id").toStdString();
    body["payload"] = base::dumpJson(payload).toStdString();
    // A print job names its sender, so that only the station and the sender read it back.
    if (isPrintJob(job))
        body["device"] = base::jTextOnly(payload, "fromId").toStdString();
    if (revive)
        body["deleted"] = false;
    return body;
}

Json userBody(const Json &job)
{
    static const char *const kUserFields[] = {"name", "phone", "role", "lastLogin"};
    const Json data = objectOr(job, "data");
    Json body = Json::object();
    for (auto it = data.begin(); it != data.end(); ++it)
        for (const char *f : kUserFields)
            if (it.key() == f)
                body[it.key()] = PocketBaseTarget::pbValue(it.value());
    return body;
}

// A record's payload as the pull keeps it: an object moved out of the record, or the JSON
// text of an object read once, in place; anything else is empty.
Json takePayload(Json &record)
{
    auto it = record.find("payload");
    if (it == record.end())
        return Json::object();
    if (it->is_object())
        return std::move(*it);
    if (it->is_string()) {
        const std::string &text = it->get_ref<const std::string &>();
        if (!text.empty()) {
            auto parsed = base::tryParseBoundedJson(text);
            if (parsed && parsed->is_object())
                return std::move(*parsed);
        }
    }
    return Json::object();
}

bool isDeleted(const Json &record)
{
    auto it = record.find("deleted");
    return it != record.end() && it->is_boolean() && it->get<bool>();
}

// --- The increment ledger (invariant 6) ----------------------------------------------------

const char *const kIncKind = "inc";

bool isLedgerEntry(const Json &record)
{
    return base::jTextOnly(record, "kind") == QLatin1String(kIncKind);
}

bool isCounted(const Json &record)
{
    auto it = record.find("inc_base");
    return it != record.end() && it->is_object();
}

Json addNumber(const Json &a, const Json &b)
{
    if (a.is_number_integer() && b.is_number_integer())
        return Json(a.get<qint64>() + b.get<qint64>());
    return Json(a.get<double>() + b.get<double>());
}

Json subtractNumber(const Json &a, const Json &b)
{
    if (a.is_number_integer() && b.is_number_integer())
        return Json(a.get<qint64>() - b.get<qint64>());
    return Json(a.get<double>() - b.get<double>());
}

Json numberOr0(const Json &map, const std::string &key)
{
    auto it = map.find(key);
    return it != map.end() && it->is_number() ? *it : Json(0);
}

// The document's readable payload: its stored one with each counted field set to its base
// plus the sum of its increments.
Json ledgerPayload(const Json &stored, const Json &base, const Json &sums)
{
    Json out = stored.is_object() ? stored : Json::object();
    for (auto it = sums.begin(); it != sums.end(); ++it)
        out[it.key()] = addNumber(numberOr0(base, it.key()), it.value());
    return out;
}

// The bases a whole or merged put leaves: a counted field the put sets to V reads V now,
// with every increment counted so far.
Json rebasedCounts(Json base, const Json &written, const Json &sums)
{
    for (auto it = sums.begin(); it != sums.end(); ++it) {
        auto value = written.find(it.key());
        if (value != written.end() && value->is_number())
            base[it.key()] = subtractNumber(*value, it.value());
    }
    return base;
}

// A whole put whose base is no longer what the server holds: another device changed the
// document since this one last had it. The keys this device changed (set, or removed) take
// its values, a key both changed included (the later write, as a merge put); every other
// key keeps the server's newer value.
Json mergedOverNewer(const Json &base, const Json &mine, Json theirs)
{
    for (auto it = mine.begin(); it != mine.end(); ++it) {
        auto was = base.find(it.key());
        if (was == base.end() || *was != it.value())
            theirs[it.key()] = it.value();
    }
    for (auto it = base.begin(); it != base.end(); ++it)
        if (!mine.contains(it.key()))
            theirs.erase(it.key());
    return theirs;
}

// --- Writes already made (invariant 8) -----------------------------------------------------

constexpr size_t kWritesKept = 16;

// The mark a job's write leaves in the record's `writes`: the same for every send of one job.
std::string writeMark(const QString &jobKey)
{
    if (jobKey.isEmpty())
        return {};
    return PocketBaseTarget::derivedId(QStringLiteral("write/") + jobKey).toStdString();
}

// True when the record names `mark` among its latest writes: this job's write is stored
// already (its reply was lost), and writing again could undo a newer change made since.
bool writtenBefore(const Json &record, const std::string &mark)
{
    auto it = record.find("writes");
    if (mark.empty() || it == record.end() || !it->is_array())
        return false;
    return std::find(it->begin(), it->end(), Json(mark)) != it->end();
}

// The body names `mark` after the record's latest writes, the oldest dropped past the bound.
void markWrite(Json &body, const Json &record, const std::string &mark)
{
    if (mark.empty())
        return;
    Json writes = Json::array();
    if (auto it = record.find("writes"); it != record.end() && it->is_array())
        for (const Json &w : *it)
            if (w.is_string())
                writes.push_back(w);
    writes.push_back(mark);
    while (writes.size() > kWritesKept)
        writes.erase(writes.begin());
    body["writes"] = std::move(writes);
}

// What the device's base gives a top-level field of its update: the field itself, and for
// "queueNo" the sale's number as the update's payload takes it (queueNumber first).
Json baseField(const Json &base, const std::string &key)
{
    if (key == "queueNo") {
        for (const char *name : {"queueNumber", "queueNo"})
            if (auto it = base.find(name); it != base.end() && !it->is_null())
                return *it;
        return Json();
    }
    const auto it = base.find(key);
    return it == base.end() ? Json() : *it;
}

// The order update laid over the server's stored payload. With the job's `base` (the order as
// the device held it before its change) only what the device changed is laid over: every
// other field keeps the server's value, which may be newer (another device's change while
// this update waited). A job without a base lays all its fields over, as it always did.
Json updatedOrderPayload(const Json &record, const Json &job)
{
    const auto seen = job.find("base");
    if (seen == job.end() || !seen->is_object()) {
        Json merged = mergedOrderPayload(record, job);
        return merged;
    }
    Json stored = storedOrderPayload(record);
    const Json mine = objectOr(job, "raw");
    // The server's order as a device reads it, and the keys either side may have changed.
    const Json theirs = local_core::PullsStore::remoteRaw(stored);
    std::set<std::string> keys;
    for (auto it = seen->begin(); it != seen->end(); ++it)
        keys.insert(it.key());
    const Json storedRaw = objectOr(stored, "raw");
    for (auto it = storedRaw.begin(); it != storedRaw.end(); ++it)
        keys.insert(it.key());
    Json order = mine;
    for (const std::string &key : keys) {
        const auto now = mine.find(key);
        const auto was = seen->find(key);
        const bool changedHere = (now == mine.end()) != (was == seen->end()) || (now != mine.end() && *now != *was);
        if (changedHere)
            continue;
        if (const auto newer = theirs.find(key); newer != theirs.end())
            order[key] = *newer;
        else
            order.erase(key);
    }
    for (auto it = job.begin(); it != job.end(); ++it) {
        const std::string &key = it.key();
        if (key == "base")
            continue;
        if (key == "raw")
            stored[key] = order;
        else if (key == "items" || key == "cost" || key == "shopId" || key == "orderId")
            stored[key] = it.value(); // lines travel only when the device changed them
        else if (it.value() != baseField(*seen, key))
            stored[key] = it.value(); // changed here; an unchanged field keeps the server's
    }
    return stored;
}

Json ledgerEntryBody(const Json &job, const QString &entryId)
{
    Json body = Json::object();
    body["id"] = entryId.toStdString();
    body["doc_uid"] = (docUid(job) + QLatin1Char('#') + entryId).toStdString();
    body["shop"] = base::jTextOnly(job, "shopId").toStdString();
    body["kind"] = kIncKind;
    body["inc_of"] = docUid(job).toStdString();
    body["field"] = base::jTextOnly(job, "field").toStdString();
    auto delta = job.find("delta");
    if (delta == job.end() || !delta->is_number())
        throw base::Error(QStringLiteral("ຄ່າເພີ່ມບໍ່ແມ່ນຕົວເລກ"), QStringLiteral("doc_inc delta is not a number"));
    body["delta"] = *delta;
    return body;
}

local_core::RemoteOrder remoteOrder(Json &r)
{
    local_core::RemoteOrder o;
    o.orderUid = base::jTextOnly(r, "order_uid");
    o.shop = base::jTextOnly(r, "shop");
    o.dateMs = integerOf(r, "date_ms").value_or(0);
    o.queueNo = integerOf(r, "queue_no");
    o.payload = takePayload(r);
    o.cursor = cursorOf(r);
    o.deleted = isDeleted(r);
    return o;
}

local_core::RemoteDoc remoteDoc(Json &r)
{
    local_core::RemoteDoc d;
    d.col = base::jTextOnly(r, "col");
    d.docId = base::jTextOnly(r, "doc_id");
    d.payload = takePayload(r);
    d.deleted = isDeleted(r);
    d.cursor = cursorOf(r);
    return d;
}

local_core::RemoteStockMove remoteMove(Json &r)
{
    local_core::RemoteStockMove m;
    m.product = base::jTextOnly(r, "product");
    auto delta = r.find("delta");
    m.delta = delta != r.end() && delta->is_number() ? delta->get<double>() : 0.0;
    m.device = base::jTextOnly(r, "device");
    m.cursor = cursorOf(r);
    m.key = base::jTextOnly(r, "movementKey");
    m.variant = base::jTextOnly(r, "variant");
    return m;
}

} // namespace

PocketBaseTarget::PocketBaseTarget(QString token, QString serverUrl, int timeoutMs)
    : _base(guard(serverUrl))
    , _token(std::move(token))
    , _timeoutMs(timeoutMs)
    , _nam(std::make_unique<QNetworkAccessManager>())
{}

PocketBaseTarget::~PocketBaseTarget() = default;

QUrl PocketBaseTarget::guard(const QString &serverUrl)
{
    return guardServerUrl(serverUrl, recordRefusedDomains());
}

QString PocketBaseTarget::q(const QString &text)
{
    QString out = text;
    out.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    out.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return out;
}

Json PocketBaseTarget::pbValue(const Json &value)
{
    if (!value.is_object() || value.size() != 1)
        return value;
    auto ts = value.find("__ts");
    if (ts == value.end() || !ts->is_number())
        return value;
    const qint64 ms = ts->is_number_integer() ? ts->get<qint64>() : qint64(ts->get<double>());
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc());
    return at.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'")).toStdString();
}

Json PocketBaseTarget::decodePayload(const Json &value)
{
    if (value.is_object())
        return value;
    if (value.is_string() && !value.get_ref<const std::string &>().empty()) {
        auto parsed = base::tryParseJson(QByteArray::fromStdString(value.get<std::string>()));
        if (parsed && parsed->is_object())
            return *parsed;
    }
    return Json::object();
}

QString PocketBaseTarget::shortText(const QString &text)
{
    if (text.size() <= 200)
        return text;
    return text.left(200) + QStringLiteral("…");
}

bool PocketBaseTarget::isDuplicate(const QByteArray &body)
{
    const QByteArray lower = body.toLower();
    return lower.contains("not_unique") || lower.contains("already exists") || lower.contains("unique constraint");
}

QString PocketBaseTarget::derivedId(const QString &seed)
{
    static const char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    const QByteArray digest = QCryptographicHash::hash(seed.toUtf8(), QCryptographicHash::Sha256);
    QString id;
    for (int i = 0; i < 15; ++i)
        id += QLatin1Char(kAlphabet[quint8(digest[i]) % 36]);
    return id;
}

QUrl PocketBaseTarget::endpoint(const QString &path, const Query &query) const
{
    QUrl url = _base;
    url.setPath(path, QUrl::StrictMode);
    url.setFragment(QString());
    QString text;
    for (const auto &[key, value] : query) {
        if (!text.isEmpty())
            text += QLatin1Char('&');
        // Whole percent-encoding: the server reads "+" as a space and "&" or "#" would cut
        // the value short (invariant 1).
        text += QString::fromLatin1(QUrl::toPercentEncoding(key)) + QLatin1Char('=')
                + QString::fromLatin1(QUrl::toPercentEncoding(value));
    }
    url.setQuery(text.isEmpty() ? QString() : text, QUrl::StrictMode);
    return url;
}

base::HttpRequest PocketBaseTarget::request(const QByteArray &method, const QString &path, const Query &query) const
{
    base::HttpRequest req;
    req.method = method;
    req.url = endpoint(path, query);
    req.contentType = "application/json";
    req.setHeader("Authorization", _token.toUtf8());
    req.timeoutMs = _timeoutMs;
    return req;
}

void PocketBaseTarget::setJobKey(base::HttpRequest &req, const QString &jobKey)
{
    if (!jobKey.isEmpty())
        req.setHeader("Idempotency-Key", jobKey.toUtf8());
}

QString PocketBaseTarget::transportText(const base::HttpReply &reply)
{
    if (reply.timedOut)
        return QStringLiteral("time-out");
    if (!reply.networkError.isEmpty())
        return reply.networkError;
    return QStringLiteral("no reply");
}

// --- Steps --------------------------------------------------------------------------------

QCoro::Task<PocketBaseTarget::Created> PocketBaseTarget::createRecordOnce(
        QString collection, Json body, QString jobKey)
{
    base::HttpRequest req = request("POST", recordsPath(collection));
    req.body = base::dumpJson(body);
    setJobKey(req, jobKey);
    const base::HttpReply r = co_await base::send(*_nam, std::move(req));
    if (r.status == 0)
        throw retryable(QStringLiteral("ຕິດຕໍ່ເຊີເວີບໍ່ໄດ້: ") + transportText(r));
    if (r.status == 200 || r.status == 201)
        co_return Created::Stored;
    if (r.status == 400 && isDuplicate(r.body))
        co_return Created::AlreadyThere;
    if (r.status == 401)
        throw retryable(QStringLiteral("ບໍ່ມີສິດ (%1) — ຕ້ອງລ໊ອກອິນໃໝ່").arg(r.status));
    if (r.status == 429 || r.status >= 500)
        throw retryable(QStringLiteral("ເຊີເວີຜິດພາດ %1").arg(r.status));
    throw refused(r);
}

QCoro::Task<> PocketBaseTarget::createRecord(QString collection, Json body, QString jobKey)
{
    // A record already there is the same change sent before (its reply was lost).
    co_await createRecordOnce(std::move(collection), std::move(body), std::move(jobKey));
}

QCoro::Task<bool> PocketBaseTarget::patchRecord(QString collection, QString id, Json body,
        QString jobKey, std::optional<QString> ifUpdated)
{
    base::HttpRequest req = request("PATCH", recordPath(collection, id));
    req.body = base::dumpJson(body);
    setJobKey(req, jobKey);
    if (ifUpdated && !ifUpdated->isEmpty())
        req.setHeader("If-Match", '"' + ifUpdated->toUtf8() + '"');
    const base::HttpReply r = co_await base::send(*_nam, std::move(req));
    if (r.status == 0)
        throw retryable(QStringLiteral("ບັນທຶກບໍ່ໄດ້: ") + transportText(r));
    if (r.status == 200)
        co_return true;
    if (r.status == 412 && ifUpdated)
        co_return false;
    if (passesByItself(r.status))
        throw retryable(QStringLiteral("ບັນທຶກລົ້ມ %1").arg(r.status));
    throw refused(r);
}

QCoro::Task<bool> PocketBaseTarget::patchOrder(
        QString id, Json body, QString ifUpdated, QString jobKey)
{
    base::HttpRequest req = request("PATCH", recordPath(kOrders, id));
    req.body = base::dumpJson(body);
    setJobKey(req, jobKey);
    if (!ifUpdated.isEmpty())
        req.setHeader("If-Match", '"' + ifUpdated.toUtf8() + '"');
    const base::HttpReply r = co_await base::send(*_nam, std::move(req));
    if (r.status == 0)
        throw retryable(QStringLiteral("ແກ້ບິນບໍ່ໄດ້: ") + transportText(r));
    if (r.status == 200)
        co_return true;
    if (r.status == 412 && !ifUpdated.isEmpty())
        co_return false;
    if (passesByItself(r.status))
        throw retryable(QStringLiteral("ແກ້ບິນລົ້ມ %1").arg(r.status));
    throw refused(r);
}

QCoro::Task<std::optional<Json>> PocketBaseTarget::findOrder(QString orderId)
{
    const base::HttpReply r = co_await base::send(
            *_nam, request("GET", recordsPath(kOrders), lookupQuery("order_uid", orderId)));
    if (r.status == 0)
        throw retryable(QStringLiteral("ຫາບິນບໍ່ໄດ້: ") + transportText(r));
    if (r.status != 200)
        throw lookupFailure(r, QStringLiteral("ຫາບິນລົ້ມ %1"));
    std::vector<Json> items = itemsOf(r, QStringLiteral("order lookup"));
    if (items.empty())
        co_return std::nullopt;
    co_return std::move(items.front());
}

QCoro::Task<std::optional<Json>> PocketBaseTarget::findDocFull(QString docUid)
{
    const base::HttpReply r = co_await base::send(
            *_nam, request("GET", recordsPath(kDocs), lookupQuery("doc_uid", docUid)));
    if (r.status == 0)
        throw retryable(QStringLiteral("ຫາເອກະສານບໍ່ໄດ້: ") + transportText(r));
    if (r.status == 404)
        throw permanent(QStringLiteral("ບໍ່ມີ collection ") + kDocs);
    if (r.status != 200)
        throw lookupFailure(r, QStringLiteral("ຫາເອກະສານລົ້ມ %1"));
    std::vector<Json> items = itemsOf(r, QStringLiteral("document lookup"));
    if (items.empty())
        co_return std::nullopt;
    co_return std::move(items.front());
}

QString PocketBaseTarget::printJobScope(const QString &deviceId)
{
    return QStringLiteral("col!=\"%1\" || device=\"%2\" || deleted=true")
            .arg(QString::fromLatin1(kPrintJobs), q(deviceId));
}

QCoro::Task<std::vector<Json>> PocketBaseTarget::fetchPage(QString collection, QString shop,
        std::optional<QString> cursor, int pageSize, QString scope)
{
    base::HttpReply r = co_await base::send(
            *_nam, request("GET", recordsPath(collection), pageQuery(shop, cursor, pageSize, scope)));
    if (r.status == 400 && !scope.isEmpty()) {
        // A server without the fields the scope names refuses its filter. Refusing the page
        // would stop every pull here for good; without the scope this device only reads what
        // it would have read before the scope (other devices' print jobs, which it leaves alone).
        _docsScopeRefused = true;
        base::logLine(QStringLiteral("⚠️ ") + collection + QStringLiteral(": the server refused the pull's scope; pulling without it"));
        r = co_await base::send(*_nam, request("GET", recordsPath(collection), pageQuery(shop, cursor, pageSize, {})));
    }
    if (r.status == 0)
        throw retryable(QStringLiteral("ດຶງ ") + collection + QStringLiteral(" ບໍ່ໄດ້: ") + transportText(r));
    if (passesByItself(r.status))
        throw retryable(QStringLiteral("ດຶງ ") + collection + QStringLiteral(" ລົ້ມ %1").arg(r.status));
    if (r.status != 200)
        throw refused(r);
    co_return itemsOf(r, collection);
}

// --- Orders -------------------------------------------------------------------------------

QCoro::Task<> PocketBaseTarget::createOrder(Json payload, QString jobKey)
{
    Json body = orderBody(payload);
    body["id"] = derivedId(kOrders + QLatin1Char('/') + base::jTextOnly(payload, "shopId") + QLatin1Char('/')
                         + base::jTextOnly(payload, "orderId"))
                         .toStdString();
    co_await createRecord(kOrders, std::move(body), std::move(jobKey));
}

QCoro::Task<> PocketBaseTarget::updateOrder(Json payload, QString jobKey)
{
    const QString orderId = base::jTextOnly(payload, "orderId");
    const std::string mark = writeMark(jobKey);
    for (int attempt = 0; attempt < kWriteAttempts; ++attempt) {
        const std::optional<Json> record = co_await findOrder(orderId);
        if (!record)
            throw retryable(QStringLiteral("ບິນຍັງບໍ່ຂຶ້ນຄລາວ — ລໍຄິວສົ່ງກ່ອນ"));
        if (writtenBefore(*record, mark))
            co_return;
        const Json next = updatedOrderPayload(*record, payload);
        Json body = payloadBody(next);
        // The record's own queue column follows a number given after the sale.
        if (const auto queue = next.find("queueNo"); payload.contains("queueNo") && queue != next.end())
            body["queue_no"] = *queue;
        markWrite(body, *record, mark);
        if (co_await patchOrder(base::jTextOnly(*record, "id"), body,
                    base::jTextOnly(*record, "updated"), jobKey))
            co_return;
        // Another device changed the order between the read and the write: read again.
    }
    throw retryable(QStringLiteral("ແກ້ບິນລົ້ມ 412"));
}

QCoro::Task<> PocketBaseTarget::deleteOrder(Json payload, QString jobKey)
{
    const std::optional<Json> record = co_await findOrder(base::jTextOnly(payload, "orderId"));
    if (!record)
        co_return; // nothing to delete
    const std::string mark = writeMark(jobKey);
    if (writtenBefore(*record, mark))
        co_return;
    Json body = deletedBody();
    markWrite(body, *record, mark);
    co_await patchRecord(kOrders, base::jTextOnly(*record, "id"), body, jobKey);
}

// --- Documents ----------------------------------------------------------------------------

QCoro::Task<> PocketBaseTarget::writeDoc(Json payload, DocWrite kind, QString jobKey)
{
    const QString uid = docUid(payload);
    const Json data = objectOr(payload, "data");
    const std::string mark = writeMark(jobKey);
    for (int attempt = 0; attempt < kWriteAttempts; ++attempt) {
        const std::optional<Json> record = co_await findDocFull(uid);
        Json next = data;
        if (!record) {
            Json body = docBody(payload, next, true);
            body["id"] = derivedId(kDocs + QLatin1Char('/') + uid).toStdString();
            markWrite(body, Json::object(), mark);
            if (co_await createRecordOnce(kDocs, body, jobKey) == Created::Stored)
                co_return;
            continue; // made by another device meanwhile: write over what it holds
        }
        if (writtenBefore(*record, mark))
            co_return;
        Json sums = Json::object();
        if (isCounted(*record)) {
            auto sumsTask = ledgerSums(uid);
            sums = co_await sumsTask;
        }
        const Json stored = ledgerPayload(decodePayload(record->value("payload", Json())),
                record->value("inc_base", Json::object()), sums);
        if (kind == DocWrite::Merge) {
            next = mergeDocPayload(stored, data, payload["mergeKeys"]);
        } else if (const auto seen = payload.find("base"); seen != payload.end() && seen->is_object()
                   && *seen != stored) {
            // Checked against what the server holds now, not trusted from when the change was
            // made: a put that waited (offline, or behind a failing job) never overwrites a
            // newer document silently.
            next = mergedOverNewer(*seen, data, stored);
        }
        Json body = docBody(payload, next, true);
        // The put sets counted fields as they read now: their bases move so that the
        // ledger's increments so far are part of the value written.
        if (isCounted(*record))
            body["inc_base"] = rebasedCounts(record->at("inc_base"), next, sums);
        markWrite(body, *record, mark);
        // A whole replacement does not depend on what the record held.
        std::optional<QString> ifUpdated;
        if (kind != DocWrite::Replace)
            ifUpdated = base::jTextOnly(*record, "updated");
        if (co_await patchRecord(kDocs, base::jTextOnly(*record, "id"), body, jobKey, ifUpdated))
            co_return;
    }
    throw retryable(QStringLiteral("ບັນທຶກລົ້ມ 412"));
}

QCoro::Task<Json> PocketBaseTarget::ledgerSums(QString docUid)
{
    constexpr int kPage = 500;
    const QString filter = QStringLiteral("kind=\"%1\" && inc_of=\"%2\"")
                                   .arg(QString::fromLatin1(kIncKind), q(docUid));
    Json sums = Json::object();
    for (int page = 1;; ++page) {
        Query query;
        query.append({QStringLiteral("page"), QString::number(page)});
        query.append({QStringLiteral("perPage"), QString::number(kPage)});
        query.append({QStringLiteral("sort"), QStringLiteral("updated,id")});
        query.append({QStringLiteral("filter"), filter});
        query.append({QStringLiteral("skipTotal"), QStringLiteral("1")});
        base::HttpRequest req = request("GET", recordsPath(kDocs), query);
        auto sent = base::send(*_nam, std::move(req));
        const base::HttpReply r = co_await sent;
        if (r.status == 0)
            throw retryable(QStringLiteral("ຫາເອກະສານບໍ່ໄດ້: ") + transportText(r));
        if (r.status != 200)
            throw lookupFailure(r, QStringLiteral("ຫາເອກະສານລົ້ມ %1"));
        const std::vector<Json> items = itemsOf(r, QStringLiteral("increment ledger"));
        for (const Json &entry : items) {
            const std::string field = base::jTextOnly(entry, "field").toStdString();
            auto delta = entry.find("delta");
            if (field.empty() || delta == entry.end() || !delta->is_number())
                continue; // not one of ours: counts nothing
            sums[field] = addNumber(numberOr0(sums, field), *delta);
        }
        if (items.size() < size_t(kPage))
            co_return sums;
    }
}

QCoro::Task<Json> PocketBaseTarget::prepareCounted(Json payload, QString jobKey)
{
    const QString uid = docUid(payload);
    const std::string field = base::jTextOnly(payload, "field").toStdString();
    for (int attempt = 0; attempt < kWriteAttempts; ++attempt) {
        std::optional<Json> record = co_await findDocFull(uid);
        if (!record) {
            // A document made by its first increment; like any increment it revives nothing.
            Json body = docBody(payload, Json::object(), false);
            body["id"] = derivedId(kDocs + QLatin1Char('/') + uid).toStdString();
            body["inc_base"] = Json{{field, 0}};
            auto create = createRecordOnce(kDocs, std::move(body), jobKey);
            co_await create;
            continue; // read it back, whoever made it
        }
        if (isCounted(*record) && record->at("inc_base").contains(field))
            co_return std::move(*record);
        // The field's value so far becomes the base its increments are added to. Read back
        // before any increment counts: another device's write of the bases may cross ours.
        Json bases = isCounted(*record) ? record->at("inc_base") : Json::object();
        Json start = numberOr0(decodePayload(record->value("payload", Json())), field);
        if (isCounted(*record)) {
            // Increments already counted without a base (a put that read the record before
            // another device added this field's base wrote the bases over it): the payload's
            // copy holds them, so they come off, or they would count twice.
            auto sumsTask = ledgerSums(uid);
            const Json sums = co_await sumsTask;
            if (sums.contains(field))
                start = subtractNumber(start, sums.at(field));
        }
        bases[field] = start;
        Json body = Json::object();
        body["inc_base"] = bases;
        const std::optional<QString> read = base::jTextOnly(*record, "updated");
        auto patch = patchRecord(kDocs, base::jTextOnly(*record, "id"), std::move(body), jobKey, read);
        co_await patch;
    }
    throw retryable(QStringLiteral("ບັນທຶກລົ້ມ 412"));
}

QCoro::Task<> PocketBaseTarget::foldLedger(QString docUid, QString jobKey)
{
    // The payload is a copy for readers that do not read the ledger: a write of it that is
    // overtaken by another is mended by the next fold, and pulls never depend on it. The
    // first round writes even an unchanged payload: the record's new `updated` brings the
    // document back to every device's pull, this one's included, which passed it over
    // while the increment waited.
    for (int attempt = 0; attempt < kWriteAttempts; ++attempt) {
        const std::optional<Json> record = co_await findDocFull(docUid);
        if (!record)
            co_return;
        auto sumsTask = ledgerSums(docUid);
        const Json sums = co_await sumsTask;
        const Json stored = decodePayload(record->value("payload", Json()));
        const Json want = ledgerPayload(stored, record->value("inc_base", Json::object()), sums);
        if (attempt > 0 && want == stored)
            co_return;
        const std::optional<QString> read = base::jTextOnly(*record, "updated");
        auto patch = patchRecord(kDocs, base::jTextOnly(*record, "id"), payloadBody(want), jobKey, read);
        co_await patch;
    }
}

QCoro::Task<> PocketBaseTarget::patchUser(Json payload, QString jobKey)
{
    const Json body = userBody(payload);
    if (body.empty())
        co_return;
    co_await patchRecord(kUsers, base::jTextOnly(payload, "id"), body, jobKey);
}

QCoro::Task<> PocketBaseTarget::putDoc(Json payload, QString jobKey)
{
    if (isRoot(payload)) {
        // Documents outside any shop: only the user profile has a server record.
        if (base::jTextOnly(payload, "col") == QStringLiteral("root:users"))
            co_await patchUser(std::move(payload), std::move(jobKey));
        co_return;
    }
    const auto keys = payload.find("mergeKeys");
    const DocWrite kind = keys != payload.end() && keys->is_array() ? DocWrite::Merge : DocWrite::Replace;
    co_await writeDoc(std::move(payload), kind, std::move(jobKey));
}

QCoro::Task<> PocketBaseTarget::deleteDoc(Json payload, QString jobKey)
{
    if (isRoot(payload))
        co_return;
    const std::optional<Json> record = co_await findDocFull(docUid(payload));
    if (!record)
        co_return;
    const std::string mark = writeMark(jobKey);
    if (writtenBefore(*record, mark))
        co_return;
    Json body = deletedBody();
    // A printed or expired job leaves no picture behind on the server.
    if (isPrintJob(payload))
        body["payload"] = "{}";
    markWrite(body, *record, mark);
    co_await patchRecord(kDocs, base::jTextOnly(*record, "id"), body, jobKey);
}

QCoro::Task<> PocketBaseTarget::incDocField(Json payload, QString jobKey)
{
    if (isRoot(payload))
        co_return;
    // The entry's id comes from the job, so a repeat of it is refused as not unique.
    const QString entryId = derivedId(QStringLiteral("inc/") + docUid(payload) + QLatin1Char('/')
            + (jobKey.isEmpty() ? QUuid::createUuid().toString() : jobKey));
    const Json entry = ledgerEntryBody(payload, entryId);
    // A job makes several writes here, and a server that keeps keys would answer a second
    // write under the job's key with the first one's outcome: only the entry, the one write
    // that must happen once, carries a key (of its own). The others are safe to repeat.
    auto prepared = prepareCounted(payload, QString());
    co_await prepared;
    const QString entryKey = jobKey.isEmpty() ? QString() : jobKey + QStringLiteral("/inc");
    auto create = createRecordOnce(kDocs, entry, entryKey);
    co_await create;
    auto fold = foldLedger(docUid(payload), QString());
    co_await fold;
}

// --- Pulls --------------------------------------------------------------------------------

// Every record of a page through one reader (a plain function: the coroutines stay short).
namespace {

template<typename Record>
std::vector<Record> decodeAll(std::vector<Json> items, Record (*read)(Json &))
{
    std::vector<Record> out;
    out.reserve(items.size());
    for (Json &r : items)
        out.push_back(read(r));
    return out;
}

} // namespace

QCoro::Task<std::vector<local_core::RemoteOrder>> PocketBaseTarget::fetchOrdersSince(
        std::optional<QString> cursor, int pageSize, QString shopId)
{
    co_return decodeAll(co_await fetchPage(kOrders, shopId, cursor, pageSize), &remoteOrder);
}

QCoro::Task<std::vector<local_core::RemoteDoc>> PocketBaseTarget::fetchDocsSince(
        std::optional<QString> cursor, int pageSize, QString shopId)
{
    const QString scope = _docsScope && !_docsScopeRefused ? _docsScope() : QString();
    auto page = fetchPage(kDocs, shopId, cursor, pageSize, scope);
    std::vector<Json> items = co_await page;
    auto resolved = resolveDocs(std::move(items), shopId);
    std::vector<local_core::RemoteDoc> docs = co_await resolved;
    auto held = holdPinVerifiers(docs, shopId);
    co_await held;
    co_return docs;
}

SyncLinks keepingPinVerifiersIn(SyncLinks links, base::SecretStore *secrets)
{
    if (!links.makeTarget || !secrets)
        return links;
    links.makeTarget =
            [make = std::move(links.makeTarget), secrets](const QString &serverUrl,
                    const QString &token,
                    local_core::LocalDb &store) -> std::unique_ptr<local_core::SyncTarget> {
        std::unique_ptr<local_core::SyncTarget> target = make(serverUrl, token, store);
        if (auto *records = dynamic_cast<PocketBaseTarget *>(target.get()))
            records->setSecrets(secrets);
        return target;
    };
    return links;
}

QString PocketBaseTarget::pinVerifiersKey(const QString &shopId)
{
    return QStringLiteral("staff-pins/") + shopId;
}

QCoro::Task<> PocketBaseTarget::holdPinVerifiers(
        std::vector<local_core::RemoteDoc> &docs, QString shopId)
{
    if (!_secrets)
        co_return;
    for (local_core::RemoteDoc &d : docs) {
        if (d.deleted || d.col != QLatin1String("config") || d.docId != QLatin1String("main"))
            continue;
        const Json verifiers = core::takePinVerifiers(d.payload);
        const auto pins = d.payload.is_object() ? d.payload.find("staffPins") : d.payload.end();
        const bool noEntries = pins == d.payload.end() || (pins->is_object() && pins->empty());
        try {
            if (!verifiers.empty()) {
                auto write = _secrets->write(
                        pinVerifiersKey(shopId), QString::fromStdString(verifiers.dump()));
                co_await write;
            } else if (noEntries) {
                auto remove = _secrets->remove(pinVerifiersKey(shopId));
                co_await remove;
            }
        } catch (const base::SecretStoreError &e) {
            base::logLine(QStringLiteral("The staff PIN verifiers of shop %1 could not be kept: %2")
                                  .arg(shopId, base::errorText(e)));
        }
    }
}

QCoro::Task<std::vector<local_core::RemoteDoc>> PocketBaseTarget::resolveDocs(
        std::vector<Json> items, QString shopId)
{
    // The counted documents of the page, newest record of each, and their ledgers' sums.
    std::map<QString, std::optional<Json>> parents;
    for (const Json &r : items) {
        if (isLedgerEntry(r))
            parents.try_emplace(base::jTextOnly(r, "inc_of"));
        else if (isCounted(r))
            parents[base::jTextOnly(r, "doc_uid")] = r;
    }
    std::map<QString, Json> sums;
    for (auto it = parents.begin(); it != parents.end(); ++it) {
        const QString uid = it->first;
        if (!it->second) {
            auto find = findDocFull(uid);
            it->second = co_await find;
        }
        auto sumsTask = ledgerSums(uid);
        sums[uid] = co_await sumsTask;
    }

    std::vector<local_core::RemoteDoc> out;
    out.reserve(items.size());
    for (Json &r : items) {
        const bool entry = isLedgerEntry(r);
        if (!entry && !isCounted(r)) {
            out.push_back(remoteDoc(r));
            continue;
        }
        const QString uid = base::jTextOnly(r, entry ? "inc_of" : "doc_uid");
        const std::optional<Json> &parent = parents[uid];
        local_core::RemoteDoc d;
        d.cursor = cursorOf(r);
        if (parent) {
            d.col = base::jTextOnly(*parent, "col");
            d.docId = base::jTextOnly(*parent, "doc_id");
            d.deleted = isDeleted(*parent);
            d.payload = ledgerPayload(decodePayload(parent->value("payload", Json())),
                    parent->value("inc_base", Json::object()), sums[uid]);
        } else {
            // A ledger whose document record is gone: its key still names the document.
            const QString rest = uid.mid(shopId.size() + 1);
            d.col = rest.section(QLatin1Char('/'), 0, 0);
            d.docId = rest.section(QLatin1Char('/'), 1);
            d.payload = ledgerPayload(Json::object(), Json::object(), sums[uid]);
        }
        out.push_back(std::move(d));
    }
    co_return out;
}

QCoro::Task<std::vector<local_core::RemoteStockMove>> PocketBaseTarget::fetchStockMovesSince(
        std::optional<QString> cursor, int pageSize, QString shopId)
{
    co_return decodeAll(co_await fetchPage(kStock, shopId, cursor, pageSize), &remoteMove);
}

QCoro::Task<std::optional<qint64>> PocketBaseTarget::countDocs(QString shopId, QString col)
{
    // One record asked for, the server's count wanted: both values stand quoted in the filter.
    Query query;
    query.append({QStringLiteral("perPage"), QStringLiteral("1")});
    query.append({QStringLiteral("filter"),
            QStringLiteral("shop=\"%1\" && col=\"%2\"").arg(q(shopId), q(col))});
    const base::HttpReply r =
            co_await base::send(*_nam, request("GET", recordsPath(kDocs), std::move(query)));
    if (r.status == 0)
        throw retryable(QStringLiteral("ນັບ ") + kDocs + QStringLiteral(" ບໍ່ໄດ້: ") + transportText(r));
    if (r.status != 200)
        co_return std::nullopt;
    const Json reply = replyObject(r, QStringLiteral("document count"));
    const auto total = reply.find("totalItems");
    if (total == reply.end() || !total->is_number_integer() || total->get<qint64>() < 0)
        co_return std::nullopt;
    co_return total->get<qint64>();
}

} // namespace data
