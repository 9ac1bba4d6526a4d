#include "server/realtime_hub.h"

#include "base/json.h"
#include "server/access_rules.h"
#include "server/collections.h"
#include "server/random_text.h"
#include "server/record_store.h"

namespace server {

namespace {

std::string frame(const std::string &clientId, const std::string &event, const std::string &data)
{
    // The data is one line of compact JSON, so one "data:" line carries it.
    return "id:" + clientId + "\nevent:" + event + "\ndata:" + data + "\n\n";
}

constexpr size_t kBatchFrames = 32;

bool topicMatches(const std::string &topic, const std::string &collection, const std::string &id)
{
    if (topic == collection)
        return true;
    if (topic.size() <= collection.size() + 1 || topic.compare(0, collection.size(), collection) != 0
        || topic[collection.size()] != '/')
        return false;
    const std::string rest = topic.substr(collection.size() + 1);
    return rest == "*" || rest == id;
}

} // namespace

RealtimeHub::RealtimeHub(std::chrono::milliseconds keepAlive, size_t maxQueuedFrames, size_t maxStreams,
                         size_t maxPerAddress)
    : _keepAlive(keepAlive), _maxQueued(maxQueuedFrames), _maxStreams(maxStreams), _maxPerAddress(maxPerAddress)
{}

RealtimeHub::~RealtimeHub()
{
    shutdown();
}

std::shared_ptr<RealtimeHub::Stream> RealtimeHub::open(const std::string &address)
{
    auto s = std::make_shared<Stream>();
    s->_address = address;
    std::lock_guard guard(_lock);
    if (_streams.size() >= _maxStreams)
        return nullptr;
    size_t fromAddress = 0;
    size_t unsubscribed = 0;
    for (const auto &[id, other] : _streams) {
        if (other->_address != address)
            continue;
        ++fromAddress;
        if (other->_shop.empty())
            ++unsubscribed;
    }
    if (fromAddress >= _maxPerAddress || unsubscribed >= kMaxUnsubscribedPerAddress)
        return nullptr;
    do {
        s->_clientId = randomText(40);
    } while (_streams.count(s->_clientId));
    if (_shutdown)
        s->_closed = true;
    else
        _streams[s->_clientId] = s;
    s->_frames.push_back(frame(s->_clientId, "PB_CONNECT", base::Json{{"clientId", s->_clientId}}.dump()));
    return s;
}

void RealtimeHub::release(const std::shared_ptr<Stream> &stream)
{
    std::lock_guard guard(_lock);
    stream->_closed = true;
    auto it = _streams.find(stream->_clientId);
    if (it != _streams.end() && it->second == stream)
        _streams.erase(it);
}

bool RealtimeHub::subscribe(const std::string &clientId, const AuthUser &user, const std::vector<std::string> &topics)
{
    std::lock_guard guard(_lock);
    auto it = _streams.find(clientId);
    if (it == _streams.end() || it->second->_closed)
        return false;
    it->second->_shop = user.shopId;
    it->second->_uid = user.uid;
    it->second->_role = user.role;
    it->second->_topics = topics;
    return true;
}

int RealtimeHub::closeAccount(const std::string &uid, const std::optional<std::string> &role)
{
    std::lock_guard guard(_lock);
    int n = 0;
    for (auto it = _streams.begin(); it != _streams.end();) {
        Stream &s = *it->second;
        if (s._uid == uid && (!role || s._role != *role)) {
            s._closed = true;
            s._wake.notify_all();
            it = _streams.erase(it);
            ++n;
        } else {
            ++it;
        }
    }
    return n;
}

namespace {

// What a change event shows of its record: all of it, but a print job's payload (a receipt's
// picture or printer bytes, for the station alone, which reads it by its pull).
base::Json announced(const std::string &collection, const base::Json &record)
{
    if (collection != "docs" || record.value("col", std::string()) != "print_jobs" || !record.contains("payload"))
        return record;
    base::Json shown = record;
    shown.erase("payload");
    return shown;
}

} // namespace

void RealtimeHub::publish(const ChangeEvent &event)
{
    const std::string collection = event.collection->name;
    const std::string id = event.record.value("id", std::string());
    std::string data; // serialised once, on the first stream that wants it
    std::string staffData; // as a stream of a non-Admin account hears it
    std::lock_guard guard(_lock);
    for (auto &[clientId, s] : _streams) {
        if (s->_closed || s->_shop.empty() || s->_shop != event.shop)
            continue;
        const size_t before = s->_frames.size();
        for (const std::string &topic : s->_topics) {
            if (!topicMatches(topic, collection, id))
                continue;
            const bool admin = s->_role == "Admin";
            std::string &shown = admin ? data : staffData;
            if (shown.empty())
                shown = base::Json{{"action", event.action},
                                   {"record", shownRecord(collection, announced(collection, event.record), admin)}}
                                .dump();
            if (s->_frames.size() >= _maxQueued) {
                s->_closed = true; // too slow: end it; the client reconnects and pulls
                break;
            }
            s->_frames.push_back(frame(clientId, topic, shown));
        }
        // Wake the writer when its queue starts or its batch is full (see nextFrame), not
        // for every frame in between.
        const size_t after = s->_frames.size();
        if (s->_closed || (after > before && (before == 0 || (before < kBatchFrames && after >= kBatchFrames))))
            s->_wake.notify_one();
    }
}

bool RealtimeHub::nextFrame(Stream &stream, std::string &out)
{
    std::unique_lock guard(_lock);
    // A stream that never subscribes holds its worker for nothing: it ends at its deadline.
    const auto deadline = stream._opened + kSubscribeWithinMs;
    auto overdue = [&] { return stream._shop.empty() && std::chrono::steady_clock::now() >= deadline; };
    if (stream._frames.empty() && !stream._closed) {
        auto wait = _keepAlive;
        if (stream._shop.empty())
            wait = std::min(wait, std::chrono::duration_cast<std::chrono::milliseconds>(
                                          deadline - std::chrono::steady_clock::now())
                                          + std::chrono::milliseconds(1));
        stream._wake.wait_for(guard, std::max(wait, std::chrono::milliseconds(1)),
                              [&] { return !stream._frames.empty() || stream._closed; });
    }
    if (overdue() && stream._frames.empty())
        stream._closed = true;
    // During a burst, let a few more frames gather so one write carries many: clients
    // debounce events for hundreds of milliseconds, so 10 ms cost nothing but wake-ups.
    if (!stream._frames.empty() && stream._frames.size() < kBatchFrames && !stream._closed)
        stream._wake.wait_for(guard, std::chrono::milliseconds(10),
                              [&] { return stream._frames.size() >= kBatchFrames || stream._closed; });
    if (stream._closed)
        return false;
    if (stream._frames.empty()) {
        out = ":keep-alive\n\n";
        return true;
    }
    out.clear();
    // Write what has piled up in one go, so a burst costs one socket write, not hundreds.
    while (!stream._frames.empty() && out.size() < 256 * 1024) {
        out += stream._frames.front();
        stream._frames.pop_front();
    }
    return true;
}

int RealtimeHub::closeAll()
{
    std::lock_guard guard(_lock);
    const int n = int(_streams.size());
    for (auto &[id, s] : _streams) {
        s->_closed = true;
        s->_wake.notify_all();
    }
    _streams.clear();
    return n;
}

void RealtimeHub::shutdown()
{
    {
        std::lock_guard guard(_lock);
        _shutdown = true;
    }
    closeAll();
}

int RealtimeHub::openCount() const
{
    std::lock_guard guard(_lock);
    return int(_streams.size());
}

} // namespace server
