/*
 * Keeps documents as JSON objects, one per collection, in a map keyed by the collection's path
 * text. Single writes run an apply helper on the live store and then notify that collection's
 * feeds. A batch runs the same helpers on a copy of the store, which is why they take the store as
 * a parameter. Reads go through the planted failure first, while writes ignore it.
 */
#include "core/docstore/backend/memory_fs_backend.h"

#include "base/error.h"
#include "core/docstore/firebase_exception.h"
#include "core/docstore/backend/fs_values.h"
#include "core/docstore/query/query_rules.h"

#include <algorithm>
#include <set>

namespace core {

namespace {

// Drops the last segment: shops, A, orders, X gives "shops/A/orders", the same text list() and
// changes() build from a collection path.
QString collectionKey(const QStringList &documentPath)
{
    return documentPath.mid(0, documentPath.size() - 1).join(QLatin1Char('/'));
}

std::string idOf(const QStringList &documentPath)
{
    return documentPath.isEmpty() ? std::string() : documentPath.constLast().toStdString();
}

// The result points into the store, so it holds only until that entry is written or erased. The
// apply helpers copy the document before they store a new one.
const base::Json *storedDoc(const std::map<QString, base::Json> &store, const QStringList &path)
{
    const auto col = store.find(collectionKey(path));
    if (col == store.end())
        return nullptr;
    const auto it = col->second.find(idOf(path));
    return it == col->second.end() ? nullptr : &*it;
}

// `current` + `amount`; the whole write fails, before anything is stored, when the stored
// value is not a number.
base::Json incremented(
        const base::Json *current, const base::Json &amount, const std::string &field)
{
    // An absent field goes in as null, so addToNumber decides what an increment of nothing starts
    // from.
    const auto sum = addToNumber(current ? *current : base::Json(), amount);
    if (!sum)
        throw base::Error(QStringLiteral("ເກີດຂໍ້ຜິດພາດ"),
                QStringLiteral("increment of a field that is not a number: ")
                        + QString::fromStdString(field));
    return *sum;
}

} // namespace

MemoryFsBackend::MemoryFsBackend(const base::Clock &clock, PlanUse planUse)
    : _clock(clock)
    , _planUse(planUse)
{ }

std::optional<FsDoc> MemoryFsBackend::get(const QStringList &documentPath)
{
    // Counted before the failure check, so a read that throws is counted too.
    ++_getCalls;
    if (_readFailure)
        std::rethrow_exception(_readFailure);
    const base::Json *doc = storedDoc(_store, documentPath);
    if (!doc)
        return std::nullopt;
    return FsDoc{documentPath.constLast(), *doc};
}

void MemoryFsBackend::set(const QStringList &documentPath, const base::Json &data, FsSetMode mode)
{
    // Listeners run after the store has changed. If the write throws, the store keeps its old
    // content and no feed fires.
    applySet(_store, documentPath, data, mode);
    notify(collectionKey(documentPath));
}

void MemoryFsBackend::update(const QStringList &documentPath, const base::Json &data)
{
    applyUpdate(_store, documentPath, data);
    notify(collectionKey(documentPath));
}

void MemoryFsBackend::remove(const QStringList &documentPath)
{
    applyRemove(_store, documentPath);
    notify(collectionKey(documentPath));
}

std::vector<FsDoc> MemoryFsBackend::list(const QStringList &collectionPath,
        const std::vector<FsFilter> &filters, const std::optional<FsPlan> &plan)
{
    ++_listCalls;
    if (_readFailure)
        std::rethrow_exception(_readFailure);
    std::vector<FsDoc> docs;
    const auto col = _store.find(collectionPath.join(QLatin1Char('/')));
    if (col != _store.end())
        for (auto it = col->second.begin(); it != col->second.end(); ++it)
            docs.push_back(FsDoc{QString::fromStdString(it.key()), it.value()});
    // On this path the filters are not applied either: the caller gets the whole collection and
    // has to narrow and sort it.
    if (_planUse == PlanUse::Ignore || !plan) {
        _lastListSize = int(docs.size());
        return docs;
    }

    // One exact page, as the contract of a planned list asks.
    const FsOrder order{plan->orderField, plan->descending};
    // Filtering and sorting come before the cuts below, because the limit keeps documents by their
    // position.
    std::vector<FsDoc> page =
            fsApplyQuery(std::move(docs), filters, {order}, std::nullopt, std::nullopt);
    // The cursor goes before the limit. With ascending values 1, 2, 3, 4, a start after 2 and a
    // limit of 1, this leaves 3 and 4 and the limit then keeps 3. Limiting first would keep 1,
    // which the cursor would drop.
    if (plan->startAfter) {
        const FsCursor cursor = *plan->startAfter;
        page.erase(
                std::remove_if(page.begin(), page.end(),
                        [&](const FsDoc &d) { return fsCompareToCursor(d, order, cursor) <= 0; }),
                page.end());
    }
    // A negative limit counts as 0 and gives an empty page. The size test matters because resize()
    // would otherwise pad a short page with blank documents.
    if (plan->limit && size_t(std::max(0, *plan->limit)) < page.size())
        page.resize(size_t(std::max(0, *plan->limit)));
    _lastListSize = int(page.size());
    return page;
}

QString MemoryFsBackend::newId(const QStringList &collectionPath, const std::optional<base::Json> &)
{
    const auto col = _store.find(collectionPath.join(QLatin1Char('/')));
    for (;;) {
        // Gives "mem000001", "mem000002" and so on. One counter serves all collections, and ids
        // already stored in this collection are skipped. The id is not reserved, but the counter
        // has moved past it.
        const QString id = QStringLiteral("mem%1").arg(_nextId++, 6, 10, QLatin1Char('0'));
        if (col == _store.end() || !col->second.contains(id.toStdString()))
            return id;
    }
}

std::unique_ptr<FsChangeFeed> MemoryFsBackend::changes(const QStringList &collectionPath)
{
    auto feed = std::make_unique<FsChangeFeed>();
    // The caller owns the feed and the map only watches it. Once the feed is destroyed its pointer
    // reads null, and notify() drops the entry.
    _feeds.emplace(collectionPath.join(QLatin1Char('/')), QPointer<FsChangeFeed>(feed.get()));
    return feed;
}

void MemoryFsBackend::commit(const std::vector<FsWrite> &writes)
{
    // Work on a copy and keep it only when every write succeeded.
    Store next = _store;
    // A set, so a collection hit by several writes is notified once.
    std::set<QString> touched;
    // Each write sees the ones before it: two increments of 1 on a stored 5 give 7, and an update
    // may follow the set that creates its document.
    for (const auto &w : writes) {
        switch (w.op) {
        case FsWrite::Op::Set:
            applySet(next, w.path, w.data, FsSetMode::Replace);
            break;
        case FsWrite::Op::Update:
            applyUpdate(next, w.path, w.data);
            break;
        case FsWrite::Op::Remove:
            applyRemove(next, w.path);
            break;
        }
        touched.insert(collectionKey(w.path));
    }
    // The swap comes before the first notification, so a listener that reads back sees the whole
    // batch.
    _store = std::move(next);
    for (const auto &c : touched)
        notify(c);
}

void MemoryFsBackend::applySet(
        Store &store, const QStringList &path, const base::Json &data, FsSetMode mode) const
{
    const base::Json *found = storedDoc(store, path);
    // A missing document counts as an empty map, so a set can create it.
    const base::Json stored = found ? *found : base::Json::object();
    const FsSplitWrite split = splitIncrements(resolveFieldValues(stored, data, _clock));
    // Increments add to this base, not to the stored document. With a stored n of 5 and an
    // increment of 2, a merge gives 7, while a replace finds no current value and leaves the 5
    // out.
    const base::Json base = mode == FsSetMode::Merge ? stored : base::Json::object();
    base::Json doc = base;
    for (auto it = split.plain.begin(); it != split.plain.end(); ++it)
        doc[it.key()] = it.value();
    // A set takes its keys literally, dots included.
    for (const auto &[field, amount] : split.increments) {
        const auto current = base.find(field);
        doc[field] = incremented(current == base.end() ? nullptr : &*current, amount, field);
    }
    // Creates the entry for the collection when this is its first document.
    store[collectionKey(path)][idOf(path)] = std::move(doc);
}

void MemoryFsBackend::applyUpdate(
        Store &store, const QStringList &path, const base::Json &data) const
{
    const base::Json *found = storedDoc(store, path);
    if (!found)
        throw FirebaseException::notFound(path);
    const base::Json stored = *found;
    const FsSplitWrite split = splitIncrements(resolveFieldValues(stored, data, _clock));
    // An update's dotted keys address nested fields, increments included.
    base::Json plain = split.plain;
    // The sum goes back under its dotted key, to be expanded with the plain values. With count 4
    // inside stats, an increment of "stats.count" by 3 becomes a plain "stats.count" of 7.
    for (const auto &[field, amount] : split.increments)
        plain[field] = incremented(findPath(stored, field), amount, field);
    // Starting from the stored document keeps the top-level fields the update does not name.
    base::Json doc = stored;
    const base::Json fields = expandDottedInto(stored, plain);
    for (auto it = fields.begin(); it != fields.end(); ++it)
        doc[it.key()] = it.value();
    store[collectionKey(path)][idOf(path)] = std::move(doc);
}

void MemoryFsBackend::applyRemove(Store &store, const QStringList &path) const
{
    const auto col = store.find(collectionKey(path));
    // A missing collection or id is no error. remove() still notifies in that case.
    if (col != store.end())
        col->second.erase(idOf(path));
}

void MemoryFsBackend::notify(const QString &collection)
{
    // Copy first: a feed's listener may subscribe or drop feeds while it runs.
    std::vector<QPointer<FsChangeFeed>> feeds;
    // Sweeps out the dead feeds of all collections, not just this one. erase() returns the next
    // entry, so the loop must not step again after it.
    for (auto it = _feeds.begin(); it != _feeds.end();) {
        if (!it->second) {
            it = _feeds.erase(it);
            continue;
        }
        if (it->first == collection)
            feeds.push_back(it->second);
        ++it;
    }
    // Tested again here, as an earlier listener may have destroyed a feed further down the copied
    // list.
    for (const auto &f : feeds)
        if (f)
            f->notify();
}

} // namespace core
