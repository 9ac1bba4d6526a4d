/*
 * Keeps one record of summed figures per local day in a box for each shop, so a period can be
 * totalled without visiting its orders. `download` brings the box up to date: it drops the records
 * if the product costs changed, recounts older days the journal has noted, then pages through
 * orders dated after the mark and merges them in. The mark is the highest order date already
 * counted. `download` and `reset` take turns per shop through `_acquire` and `_release`; the
 * reading methods take no lock and see whatever has been merged so far.
 */
#include "data/reports/local_stats.h"

#include "base/async/shared_outcome.h"
#include "base/clock.h"
#include "base/error.h"
#include "base/log.h"
#include "base/prefs.h"
#include "core/common/report_range.h"
#include "core/docstore/backend/fs_values.h"
#include "core/docstore/firebase_firestore.h"
#include "core/money/shop_currency.h"
#include "data/docstore/repo_fs_backend.h"
#include "data/reports/order_day_journal.h"
#include "data/store/pos_repository.h"
#include "local_core/box_store.h"

#include <QScopeGuard>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

namespace data {

namespace {

using base::Json;
using core::rollup::DayFigures;

constexpr qint64 kStatsDayMs = 86400000;

core::Query shopOrders(core::FirebaseFirestore &docs, const QString &shopId)
{
    return docs
            .collection(QStringLiteral("shops"))
            .doc(shopId)
            .collection(QStringLiteral("orders"));
}

// One query with up to LocalStats::kTries tries, waiting try number x 0.9 s after a failure.
QCoro::Task<core::QuerySnapshot> fetchWithTries(core::Query query, base::Clock &clock)
{
    for (int attempt = 1;; ++attempt) {
        try {
            auto task = query.get();
            co_return co_await task;
        } catch (...) {
            if (attempt >= LocalStats::kTries)
                throw;
        }
        // Waits 900 ms after the first failure and 1800 ms after the second. The wait stands
        // outside the handler because `co_await` is not allowed inside a catch block.
        co_await base::delay(clock, qint64(attempt) * 900);
    }
}

// Where the download's next page starts: after the last document of the page before.
struct PageCursor
{
    std::optional<core::DocumentSnapshot> snapshot; // the facade's page
    // Kept as raw JSON rather than a whole number, so a fractional date still marks the exact
    // place in the order.
    Json dateMs;
    QString id;
};

QString docIdOf(const Json &doc)
{
    const auto it = doc.find("id");
    return it != doc.end() && it->is_string() ? QString::fromStdString(it->get<std::string>())
                                              : QString();
}

// Negative, zero or positive as the facade orders a page: by dateMs, then by id.
int comparePagePlace(const Json &dateA, const QString &idA, const Json &dateB, const QString &idB)
{
    // Dates decide first and ids break ties: (1000, "b") comes after (1000, "a") and before (1001,
    // "a"). Without the id, orders of the same millisecond would have no fixed place at a page
    // boundary.
    const int c = core::compareFsValues(dateA, dateB);
    if (c != 0)
        return c;
    return QString::compare(idA, idB, Qt::CaseSensitive);
}

// The next page of up to LocalStats::kPageSize orders dated after `mark`, oldest first, as
// the facade's page query gives it. Over the device's own store (`local`) the page is read
// from the store's rows with the bounds the facade would hand the store (the whole range
// above the mark for a cursor the store cannot page from), then ordered, filtered and cut as
// the facade would; elsewhere through the facade (`fetch`).
QCoro::Task<std::vector<Json>> nextOrdersPage(core::FirebaseFirestore &docs, const RepoFsBackend *local,
        QString shopId, qint64 mark, std::optional<PageCursor> cursor,
        std::function<QCoro::Task<core::QuerySnapshot>(core::Query)> fetch)
{
    if (local) {
        local_core::OrderFilter filter;
        // The store's position takes a whole-number date. A cursor at 1000.5 cannot be expressed
        // that way, so the other branch reads everything from the mark and leaves the paging to
        // the code below.
        if (!cursor || cursor->dateMs.is_number_integer()) {
            filter.dateOps.emplace_back(QStringLiteral(">"), mark);
            if (cursor)
                filter.after = local_core::OrderPosition{cursor->dateMs.get<qint64>(), cursor->id, false};
            filter.ascending = true;
            filter.limit = LocalStats::kPageSize;
            filter.wholeMilliseconds = true; // the cursor and the cut below are the facade's
        } else {
            filter.fromMs = mark;
            filter.limit = -1;
        }
        std::vector<std::pair<QString, Json>> kept;
        for (Json &doc : local->shopRepository(shopId).orders().orderDocs(filter)) {
            doc.erase("synced");
            // Drops rows without a numeric date and rows at or below the mark, which the looser
            // bound of the second branch can let through. Counting the latter again would double
            // their figures.
            const auto date = doc.find("dateMs");
            if (date == doc.end() || !date->is_number() || core::compareFsValues(*date, Json(mark)) <= 0)
                continue;
            // `docIdOf` can still read the document here: `std::move` is only a cast, and the
            // contents are moved inside `emplace_back`, after both arguments are evaluated.
            kept.emplace_back(docIdOf(doc), std::move(doc));
        }
        std::sort(kept.begin(), kept.end(), [](const auto &a, const auto &b) {
            return comparePagePlace(a.second.at("dateMs"), a.first, b.second.at("dateMs"), b.first) < 0;
        });
        std::vector<Json> out;
        for (auto &[id, doc] : kept) {
            // With the cursor at (1000, "b"), the rows (1000, "a") and (1000, "b") are passed over
            // and (1000, "c") opens the page.
            if (cursor && comparePagePlace(doc["dateMs"], id, cursor->dateMs, cursor->id) <= 0)
                continue;
            if (int(out.size()) < LocalStats::kPageSize)
                out.push_back(std::move(doc));
        }
        co_return out;
    }
    core::Query query = docs.collection(QStringLiteral("shops"))
                                .doc(shopId)
                                .collection(QStringLiteral("orders"))
                                .where(QStringLiteral("dateMs"), {.isGreaterThan = Json(mark)})
                                .orderBy(QStringLiteral("dateMs"))
                                .limit(LocalStats::kPageSize);
    // Continues behind the exact document instead of its date, so orders sharing the last date of
    // a page are neither lost nor repeated.
    if (cursor && cursor->snapshot)
        query = query.startAfterDocument(*cursor->snapshot);
    auto task = fetch(std::move(query));
    const core::QuerySnapshot page = co_await task;
    std::vector<Json> out;
    out.reserve(page.docs().size());
    for (const core::DocumentSnapshot &doc : page.docs())
        out.push_back(doc.data());
    co_return out;
}

QString statusText(const Json &doc)
{
    const auto it = doc.find("status");
    if (it == doc.end() || it->is_null())
        return {};
    // A status that is not text is tested as its JSON text, for example 5 as "5"; absent and null
    // give the empty string.
    return it->is_string() ? QString::fromStdString(it->get<std::string>())
                           : QString::fromStdString(it->dump());
}

// dateMs as a whole number, 0 when absent or unreadable.
qint64 dateMsOf(const Json &doc)
{
    const auto it = doc.find("dateMs");
    if (it == doc.end() || !it->is_number())
        return 0;
    // A fractional date is cut towards zero, so 1000.9 becomes 1000.
    return it->is_number_integer() ? it->get<qint64>() : qint64(it->get<double>());
}

// Adds one order document to the day it belongs to in `days`; skipped sales add nothing.
void addDocument(std::map<QString, DayFigures> &days, const Json &doc, qint64 dateMs,
        const LocalStats::Download &options, const QString &currency,
        core::rollup::LocalTimes &times)
{
    if (!doc.is_object() || !core::rollup::isCountedStatus(statusText(doc)))
        return;
    // The subscript creates the day on its first counted sale. A day with nothing but skipped
    // sales therefore has no entry, which `_recountTouched` relies on to recognise an empty day.
    DayFigures &day = days[core::rollup::dayKeyOfMs(dateMs, times)];
    core::rollup::addOrder(day, doc, options.costById, options.costForeignById, currency);
}

// A record read back as JSON, or none.
std::optional<Json> recordAt(const local_core::Box &box, const QString &key)
{
    // Text that does not parse gives none as well, so a damaged record is treated like a missing
    // one.
    const std::optional<QString> text = box.get(key);
    if (!text)
        return std::nullopt;
    return base::tryParseJson(text->toUtf8());
}

QString dumpRecord(const Json &record)
{
    return QString::fromUtf8(base::dumpJson(record));
}

} // namespace

// An entry in `_running` is the shop's lock, and `done` is what the waiting callers await.
struct LocalStats::Running
{
    base::SharedOutcome<> done;
};

double RollupRange::member(const char *name) const
{
    for (size_t i = 0; i < core::rollup::kMembers.size(); ++i) {
        // The first member reads -1 when no rollup was there at all, which sets it apart from a
        // true total of 0. A name outside `kMembers` gives 0.
        if (qstrcmp(core::rollup::kMembers[i], name) == 0)
            return i == 0 && absent ? -1.0 : sums[i];
    }
    return 0;
}

LocalStats::LocalStats(Options options)
    : _o(options)
{ }

LocalStats::~LocalStats() = default;

// Box, mark and cost signature belong together. The mark says which orders the box already holds,
// so a new prefix must go into all three names; an empty new box beside an old mark would miss
// every earlier order.
QString LocalStats::boxName(const QString &shopId)
{
    return QStringLiteral("localstats_v3_") + shopId;
}

QString LocalStats::markKey(const QString &shopId)
{
    return QStringLiteral("localstats_v3_lastMs_") + shopId;
}

QString LocalStats::signatureKey(const QString &shopId)
{
    return QStringLiteral("localstats_v3_costsig_") + shopId;
}

std::shared_ptr<local_core::Box> LocalStats::_box(const QString &shopId)
{
    // The box store opens a box synchronously and keeps one object per name, so no open is
    // ever pending between two callers here: the cache alone shares the box.
    const QString name = boxName(shopId);
    try {
        const auto found = _boxes.constFind(name);
        // A cached box that has been closed is not handed out; the code falls through and opens it
        // again.
        if (found != _boxes.constEnd() && (*found)->isOpen())
            return *found;
        // Null means no box can be had. Callers then answer with empty figures instead of failing.
        if (!_o.boxes || !_o.boxes->isOpen())
            return nullptr;
        std::shared_ptr<local_core::Box> box = _o.boxes->openBox(name);
        _boxes.insert(name, box);
        return box;
    } catch (const std::exception &e) {
        base::logLine(QStringLiteral("LocalStats box: ") + base::errorText(e));
        return nullptr;
    }
}

QCoro::Task<> LocalStats::_acquire(QString shopId)
{
    // A loop, because one completion wakes all waiters: the first to resume takes the lock, and
    // the others must find its entry and wait again.
    while (const std::shared_ptr<Running> running = _running.value(shopId)) {
        const base::SharedOutcome<> done = running->done;
        co_await done;
    }
    // There is no suspension between the last test and this insert, so on the single event-loop
    // thread two callers cannot both get here for one shop.
    _running.insert(shopId, std::make_shared<Running>());
}

void LocalStats::_release(const QString &shopId)
{
    // The entry is removed before completion is signalled; a waiter resumed by `complete` has to
    // find the shop free, or it would wait on an outcome that is already over.
    if (const std::shared_ptr<Running> running = _running.take(shopId))
        running->done.complete();
}

QCoro::Task<Json> LocalStats::download(QString shopId, Download options, QString currency)
{
    auto wait = _acquire(shopId);
    co_await wait;
    // Set up only once the lock is held, and run on return as well as on an exception, so a failed
    // download does not block the shop's later ones.
    auto release = qScopeGuard([this, shopId] { _release(shopId); });
    auto task = _download(shopId, std::move(options), currency);
    co_return co_await task;
}

QCoro::Task<Json> LocalStats::_download(QString shopId, Download options, QString currency)
{
    const std::shared_ptr<local_core::Box> box = _box(shopId);
    if (!box)
        co_return Json{{"scanned", 0}};
    base::Prefs &prefs = *_o.prefs;
    qint64 mark = prefs.getInt(markKey(shopId), 0);

    // Stored records contain costs worked out from the old prices and cannot be corrected in
    // place, so a changed signature empties the box and counting restarts from zero. An empty cost
    // map skips the test, which keeps a product list that is not loaded from wiping the records.
    if (!options.costById.isEmpty()) { // invariant 3
        const QString sig = core::rollup::costSignature(options.costById, options.costForeignById);
        if (sig != prefs.getString(signatureKey(shopId))) {
            if (mark > 0) {
                box->clear();
                prefs.remove(markKey(shopId));
                mark = 0;
            }
            // Written after the clearing: a run cut short earlier still finds the signatures
            // different and clears again.
            prefs.setString(signatureKey(shopId), sig);
        }
    }

    // Must come before the pages. The recount overwrites a day's record with orders up to the
    // mark, and the pages add those above it; the other way round, the overwrite would lose what
    // the pages had just added.
    auto recount = _recountTouched(shopId, box, mark, options, currency);
    co_await recount;

    // Kept apart from `mark`, which stays the lower bound of every page query in this run while
    // the cursor moves forward.
    qint64 highWater = mark;
    int scanned = 0;
    core::rollup::LocalTimes times;
    std::optional<PageCursor> cursor;
    const auto *local = dynamic_cast<const RepoFsBackend *>(_o.docs->backend().get());
    base::Clock &clock = *_o.clock;
    // The facade's last document, where its next page starts.
    std::optional<core::DocumentSnapshot> lastSnapshot;
    const std::function<QCoro::Task<core::QuerySnapshot>(core::Query)> fetchPage =
            [&clock, &lastSnapshot](core::Query query) -> QCoro::Task<core::QuerySnapshot> {
        auto fetch = fetchWithTries(std::move(query), clock);
        core::QuerySnapshot page = co_await fetch;
        // Stays none when the device's own store is read, since that path does not call the
        // fetcher; the cursor then works by date and id alone.
        if (!page.isEmpty())
            lastSnapshot = page.docs().back();
        co_return page;
    };
    for (;;) {
        // Asked between pages only. Pages merged before the cancellation remain counted, and the
        // next download goes on from their mark.
        if (options.cancelled && options.cancelled())
            break;
        auto read = nextOrdersPage(*_o.docs, local, shopId, mark, cursor, fetchPage);
        const std::vector<Json> page = co_await read;
        if (page.empty())
            break;

        // Grouped per page, so a day spanning two pages is merged twice: a page with 3 of its
        // bills and one with 2 leave 5 in the record.
        std::map<QString, DayFigures> days;
        for (const Json &data : page) {
            ++scanned;
            const qint64 ms = dateMsOf(data);
            highWater = std::max(highWater, ms); // skipped sales move the mark too
            addDocument(days, data, ms, options, currency, times);
        }

        std::vector<std::pair<QString, QString>> merged;
        merged.reserve(days.size());
        for (const auto &[key, figures] : days) {
            const Json stored = recordAt(*box, key).value_or(Json());
            merged.emplace_back(key, dumpRecord(core::rollup::mergeRecord(stored, figures)));
        }
        // Written before the mark moves, so the mark does not cover orders whose figures are not
        // in the box yet.
        box->putAll(merged);
        prefs.setInt(markKey(shopId), highWater); // invariant 2
        const auto lastDate = page.back().find("dateMs");
        cursor = PageCursor{lastSnapshot, lastDate != page.back().end() ? *lastDate : Json(),
                docIdOf(page.back())};
        if (options.onProgress)
            options.onProgress(scanned);
        // Gives the event loop time between pages, so a long first download does not hold up the
        // rest of the program.
        if (_o.pauseMs > 0)
            co_await base::delay(*_o.clock, _o.pauseMs);
        // A page below full size is the last. If the number of orders is an exact multiple of the
        // page size, one more read returns an empty page and ends the loop above.
        if (int(page.size()) < kPageSize)
            break;
    }
    co_return Json{{"scanned", scanned}};
}

QCoro::Task<> LocalStats::_recountTouched(QString shopId, std::shared_ptr<local_core::Box> box,
        qint64 mark, Download options, QString currency)
{
    if (!_o.journal)
        co_return;
    const RollupJournal::Taken taken = _o.journal->touched(shopId);
    if (taken.days.empty())
        co_return;
    // Local days that hold orders at or below the mark; the pages above it add the rest.
    std::set<QDate> localDays;
    // With no mark the set stays empty: the pages are about to count every order anyway, and the
    // notes only need forgetting.
    if (mark > 0) {
        for (const RollupJournal::Taken::Day &noted : taken.days) {
            if (noted.minMs > mark)
                continue; // only orders above the mark changed: the pages count them
            const qint64 utcDay = noted.utcDay;
            // The journal notes UTC days while records are kept by local day, so both ends are
            // converted. At UTC+7, UTC day 1 runs from 2 January 07:00 to 3 January 06:59 local
            // time, and both dates are recounted.
            for (const qint64 ms : {utcDay * kStatsDayMs, utcDay * kStatsDayMs + kStatsDayMs - 1}) {
                const QDate day = QDateTime::fromMSecsSinceEpoch(ms).date();
                // A local day that begins after the mark is left to the pages; recounting it as
                // well would count its orders twice.
                if (core::ReportRange::dayStart(day).toMSecsSinceEpoch() <= mark)
                    localDays.insert(day);
            }
        }
    }
    core::rollup::LocalTimes times;
    for (const QDate &day : localDays) {
        const qint64 from = core::ReportRange::dayStart(day).toMSecsSinceEpoch();
        // On the day that contains the mark the recount stops there. If the mark is at 15:00,
        // orders up to 15:00 are counted here and later ones by the pages.
        const qint64 to = std::min(core::ReportRange::dayEnd(day).toMSecsSinceEpoch(), mark);
        core::Query query = shopOrders(*_o.docs, shopId)
                                    .where(QStringLiteral("dateMs"),
                                            {.isLessThanOrEqualTo = Json(to),
                                                    .isGreaterThanOrEqualTo = Json(from)});
        auto fetch = fetchWithTries(std::move(query), *_o.clock);
        const core::QuerySnapshot orders = co_await fetch;
        std::map<QString, DayFigures> days;
        for (const core::DocumentSnapshot &doc : orders.docs())
            addDocument(days, doc.data(), dateMsOf(doc.data()), options, currency, times);
        const QString key = core::rollup::dayKeyOfMs(from);
        const auto counted = days.find(key);
        // A day without counted orders and without a record needs nothing. If a record exists, it
        // is replaced by zeros below, as when the day's only bill was voided.
        if (counted == days.end() && !box->get(key))
            continue;
        // Replaces the record instead of merging, since the query has just read all of the day's
        // orders up to the mark.
        box->put(key,
                dumpRecord(core::rollup::recordOf(
                        counted == days.end() ? DayFigures() : counted->second)));
    }
    // Reached only after every noted day has been recounted; a failing query throws past it, and
    // the notes remain for the next download.
    _o.journal->forget(shopId, taken.upToSeq);
}

QCoro::Task<RollupRange> LocalStats::readRange(
        QString shopId, qint64 fromMs, qint64 toMs, QString currency)
{
    RollupRange out;
    try {
        const std::shared_ptr<local_core::Box> box = _box(shopId);
        // Returns the default range, which tells "no rollup yet" apart from a period without
        // sales.
        if (!box || box->isEmpty())
            co_return out;
        const QString fromKey = core::rollup::dayKeyOfMs(fromMs);
        const QString toKey = core::rollup::dayKeyOfMs(toMs);
        out.absent = false;
        // Keys are held in text order, so the range is one contiguous run of them.
        const auto &entries = box->entries();
        for (auto it = entries.lower_bound(fromKey); it != entries.end() && it->first <= toKey;
                ++it) {
            const std::optional<Json> record = base::tryParseJson(it->second.toUtf8());
            if (!record || !record->is_object())
                continue;
            bool whole = true;
            for (size_t i = 0; i < core::rollup::kMembers.size(); ++i) {
                const auto m = record->find(core::rollup::kMembers[i]);
                // A member the record does not have adds nothing, and the day still counts as
                // whole.
                if (m == record->end())
                    continue;
                if (!m->is_number()) {
                    whole = false; // the members added so far stay; the day is not counted
                    break;
                }
                out.sums[i] += m->get<double>();
            }
            if (whole)
                ++out.days;
        }
        // The positions follow the order of `kMembers`, so a change of that list must be repeated
        // here. Values are summed as plain numbers and turned into money once for the range, not
        // once for each day.
        out.sales = core::shopMoney(out.sums[0], currency);
        out.cogs = core::shopMoney(out.sums[2], currency);
        out.cash = core::shopMoney(out.sums[3], currency);
        out.transfer = core::shopMoney(out.sums[4], currency);
        out.ccy = {core::BahtAmount::fromDouble(out.sums[5]), out.sums[6],
                core::BahtAmount::fromDouble(out.sums[7]), out.sums[8]};
    } catch (const std::exception &e) {
        base::logLine(QStringLiteral("LocalStats.readRange: ") + base::errorText(e));
        // Throws away sums gathered before the failure, so the caller gets no partial total that
        // looks complete.
        out = RollupRange();
    }
    co_return out;
}

QCoro::Task<> LocalStats::reset(QString shopId)
{
    // Waits out a running download, whose next page would otherwise write records and a mark back
    // after the clearing.
    auto wait = _acquire(shopId); // invariant 1
    co_await wait;
    try {
        if (const std::shared_ptr<local_core::Box> box = _box(shopId))
            box->clear();
    } catch (const std::exception &e) {
        base::logLine(QStringLiteral("LocalStats.reset: ") + base::errorText(e));
    }
    try {
        // Without a mark the next download counts from the first order again. The cost signature
        // may stay, as it matters only while a mark exists.
        _o.prefs->remove(markKey(shopId));
    } catch (const std::exception &e) {
        base::logLine(QStringLiteral("LocalStats.reset: ") + base::errorText(e));
    }
    // Failures above are logged and not passed on, so the lock is given back after them too.
    _release(shopId);
}

QCoro::Task<qint64> LocalStats::totalBills(QString shopId)
{
    qint64 total = 0;
    try {
        const std::shared_ptr<local_core::Box> box = _box(shopId);
        if (!box)
            co_return 0;
        for (const auto &[key, text] : box->entries()) {
            const std::optional<Json> record = base::tryParseJson(text.toUtf8());
            if (!record || !record->is_object())
                continue;
            const auto bills = record->find("bills");
            // Adds up all days of the shop; records that are unreadable or lack a numeric `bills`
            // add nothing.
            if (bills == record->end())
                continue;
            if (bills->is_number())
                total += qint64(bills->get<double>());
        }
    } catch (const std::exception &e) {
        base::logLine(QStringLiteral("LocalStats.totalBills: ") + base::errorText(e));
        // Zero rather than the part added so far, which could pass for a real total in a
        // comparison with the shop's order count.
        co_return 0;
    }
    co_return total;
}

QCoro::Task<int> LocalStats::dayCount(QString shopId)
{
    const std::shared_ptr<local_core::Box> box = _box(shopId);
    // Counts records, so a day that a recount set to zeros is included; without a box the answer
    // is 0.
    co_return box ? box->size() : 0;
}

} // namespace data
