/*
 * Builds query values and runs them. Each builder copies the query, changes the copy and returns
 * it, so a query already handed out stays as it was. Reads through get(), a count or a live
 * snapshot end in snapshotNow(), which asks the backend for candidates and passes them through
 * fsApplyQuery. snapshots() shares one watch per watchKey() through the context unless a cursor is
 * set.
 */
#include "core/docstore/query/query.h"

#include "core/docstore/query/aggregate_query.h"
#include "core/docstore/fs_context.h"
#include "core/docstore/firebase_firestore.h"
#include "core/docstore/backend/fs_values.h"
#include "core/docstore/query/query_snapshot.h"
#include "core/docstore/watch/query_watch.h"

namespace core {

namespace {

// Taking the query by value gives the coroutine its own copy, and a StateError thrown inside it
// reaches the caller when the task is awaited, not out of get().
QCoro::Task<QuerySnapshot> runQuery(Query query)
{
    co_return query.snapshotNow();
}

// The value's type and text. Texts are written as JSON, quoted and escaped, so a separator
// inside a value cannot make two different queries share a key.
QString keyOf(const base::Json &value)
{
    const char *type = "Object";
    switch (value.type()) {
    case base::Json::value_t::null:
        type = "Null";
        break;
    case base::Json::value_t::boolean:
        type = "bool";
        break;
    case base::Json::value_t::number_integer:
    case base::Json::value_t::number_unsigned:
        type = "int";
        break;
    case base::Json::value_t::number_float:
        type = "double";
        break;
    case base::Json::value_t::string:
        type = "String";
        break;
    case base::Json::value_t::object:
        type = "Map";
        break;
    case base::Json::value_t::array:
        type = "List";
        break;
    default:
        break;
    }
    return QLatin1String(type) + QLatin1Char(':') + QString::fromStdString(value.dump());
}

} // namespace

Query Query::where(const QString &field, const Where &conditions) const
{
    Query q = *this;
    if (conditions.isEqualTo)
        q._filters.push_back(FsFilter{field, QStringLiteral("=="), *conditions.isEqualTo});
    const std::pair<const std::optional<base::Json> *, const char *> bounds[] = {
            {&conditions.isLessThanOrEqualTo, "<="}, {&conditions.isGreaterThan, ">"},
            {&conditions.isGreaterThanOrEqualTo, ">="}};
    // The first test asks whether the condition was given, the second drops a given null;
    // isGreaterThan 3 with isLessThanOrEqualTo 9 adds "<= 9" first, then "> 3".
    for (const auto &[value, op] : bounds)
        if (*value && !(*value)->is_null())
            q._filters.push_back(FsFilter{field, QLatin1String(op), **value});
    return q;
}

Query Query::orderBy(const QString &field, Direction direction) const
{
    Query q = *this;
    q._orders.push_back(FsOrder{field, direction == Direction::Descending});
    return q;
}

Query Query::limit(int n) const
{
    Query q = *this;
    q._limit = n;
    return q;
}

Query Query::startAfterDocument(const DocumentSnapshot &document) const
{
    Query q = *this;
    q._startAfter = document;
    return q;
}

QCoro::Task<QuerySnapshot> Query::get() const
{
    return runQuery(*this);
}

std::shared_ptr<QueryWatch> Query::snapshots() const
{
    const QString key = watchKey();
    if (_startAfter) {
        // A paged query is one screen's own: not shared, and it takes its feed at once.
        auto watch = std::make_shared<QueryWatch>(key, *this, SnapshotWatch::Sharing::Unshared);
        watch->subscribe();
        return watch;
    }
    if (!_context)
        throw noFsBackend();
    const Query self = *this;
    auto watch = _context->sharedWatch(key, [&key, &self] {
        return std::make_shared<QueryWatch>(key, self, SnapshotWatch::Sharing::Shared);
    });
    // The cast is unchecked, so a watch registered under a query key has to be a QueryWatch.
    return std::static_pointer_cast<QueryWatch>(watch);
}

AggregateQuery Query::count() const
{
    return AggregateQuery(*this);
}

QuerySnapshot Query::snapshotNow() const
{
    auto backend = requireFsBackend(_context.get());
    const std::vector<FsOrder> orders = fsEffectiveOrders(_orders, _filters);

    // A cursor document that does not exist has no fields, so its order values compare as null
    // while its id still counts.
    std::optional<FsDoc> cursorDoc;
    if (_startAfter)
        cursorDoc = FsDoc{_startAfter->id(),
                _startAfter->exists() ? _startAfter->data() : base::Json::object()};

    std::optional<FsPlan> plan;
    // A plan carries a single order, so with none or several the backend gets no plan, and order,
    // cursor and limit are left to fsApplyQuery.
    if (orders.size() == 1) {
        plan = FsPlan{orders.front().field, orders.front().descending, _limit, std::nullopt};
        if (cursorDoc)
            plan->startAfter =
                    FsCursor{readPath(cursorDoc->data, orders.front().field.toStdString()),
                            cursorDoc->id, false};
    }

    // Filters, cursor and limit are applied again even to a planned page, so extra documents
    // listed by the backend do not reach the caller.
    std::vector<FsDoc> docs = fsApplyQuery(
            backend->list(_segments, _filters, plan), _filters, orders, cursorDoc, _limit);
    std::vector<QueryDocumentSnapshot> snaps;
    snaps.reserve(docs.size());
    for (auto &d : docs) {
        QStringList path = _segments;
        path.append(d.id);
        snaps.emplace_back(DocumentReference(_context, std::move(path)), std::move(d.data));
    }
    return QuerySnapshot(std::move(snaps));
}

// Path "items", a == 5, order b descending and limit 10 give q<Map>:items|a==int:5|b-|10|false.
// The cursor is left out, so only queries without one may share by this key. Swapping two filters
// gives another key.
QString Query::watchKey() const
{
    QStringList filters;
    for (const auto &f : _filters)
        filters.append(f.field + f.op + keyOf(f.value));
    QStringList orders;
    for (const auto &o : _orders)
        orders.append(o.field + (o.descending ? QLatin1Char('-') : QLatin1Char('+')));
    return QStringLiteral("q<Map>:") + path() + QLatin1Char('|') + filters.join(QLatin1Char('&'))
            + QLatin1Char('|') + orders.join(QLatin1Char(',')) + QLatin1Char('|')
            + (_limit ? QString::number(*_limit) : QStringLiteral("null"))
            + QStringLiteral("|false");
}

} // namespace core
