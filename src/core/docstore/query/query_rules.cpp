/*
 * Decides in memory which documents a query returns and in what order. fsApplyQuery filters the
 * list, looks up the order values of each kept document once, sorts on them, skips up to the
 * cursor and cuts to the limit. The sort, the cursor checks and both public compare functions go
 * through compareKeyed, so a page boundary falls exactly where the sort puts it.
 */
#include "core/docstore/query/query_rules.h"

#include "core/docstore/backend/fs_values.h"

#include <algorithm>

namespace core {

namespace {

// A document with its order values looked up in advance, so the sort does not search paths at each
// comparison. The pointers lead into doc.data and hold only while that data lives unchanged.
struct Keyed
{
    FsDoc doc;
    std::vector<const base::Json *> values; // one per order; nullptr when absent
};

const base::Json &nullJson()
{
    static const base::Json n;
    return n;
}

int compareIds(const QString &a, const QString &b)
{
    const int c = QString::compare(a, b, Qt::CaseSensitive); // UTF-16 code units
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int compareKeyed(const std::vector<const base::Json *> &va, const QString &ida,
        const std::vector<const base::Json *> &vb, const QString &idb,
        const std::vector<FsOrder> &orders)
{
    for (size_t i = 0; i < orders.size(); ++i) {
        // An absent value counts as null; fsApplyQuery drops such documents before sorting, but
        // its cursor document may still lack a field.
        const int c = compareFsValues(va[i] ? *va[i] : nullJson(), vb[i] ? *vb[i] : nullJson());
        if (c != 0)
            return orders[i].descending ? -c : c;
    }
    const int c = compareIds(ida, idb);
    // Ties follow the direction of the last order: with price descending and equal prices, ids a
    // and b compare as -1, flipped to 1, so b comes first. Without orders, ids ascend.
    return !orders.empty() && orders.back().descending ? -c : c;
}

std::vector<const base::Json *> valuesOf(
        const base::Json &data, const std::vector<std::string> &fields)
{
    std::vector<const base::Json *> v;
    v.reserve(fields.size());
    for (const auto &f : fields)
        v.push_back(findPath(data, f));
    return v;
}

} // namespace

bool fsHoldsField(const base::Json &data, const QString &field)
{
    return findPath(data, field.toStdString()) != nullptr;
}

bool fsFilterMatches(const base::Json &data, const FsFilter &filter)
{
    const base::Json *v = findPath(data, filter.field.toStdString());
    if (!v)
        return false;
    const base::Json &w = filter.value;
    const QString &op = filter.op;
    if (op == QLatin1String("=="))
        return fsKindOf(*v) == fsKindOf(w) && compareFsValues(*v, w) == 0;
    // There is no kind check here, so a value of another kind matches as long as compareFsValues
    // tells the two apart. A stored null does not match.
    if (op == QLatin1String("!="))
        return !v->is_null() && compareFsValues(*v, w) != 0;
    const bool range = op == QLatin1String("<") || op == QLatin1String("<=")
            || op == QLatin1String(">") || op == QLatin1String(">=");
    // An unknown operator ends here as no match, which leaves only ">=" for the last return.
    if (!range || v->is_null() || w.is_null() || fsKindOf(*v) != fsKindOf(w))
        return false;
    const int c = compareFsValues(*v, w);
    if (op == QLatin1String("<"))
        return c < 0;
    if (op == QLatin1String("<="))
        return c <= 0;
    if (op == QLatin1String(">"))
        return c > 0;
    return c >= 0;
}

std::vector<FsOrder> fsEffectiveOrders(
        const std::vector<FsOrder> &orders, const std::vector<FsFilter> &filters)
{
    if (!orders.empty())
        return orders;
    for (const auto &f : filters)
        if (f.op != QLatin1String("=="))
            return {FsOrder{f.field, false}};
    return {};
}

int fsCompareDocs(const FsDoc &a, const FsDoc &b, const std::vector<FsOrder> &orders)
{
    std::vector<std::string> fields;
    for (const auto &o : orders)
        fields.push_back(o.field.toStdString());
    return compareKeyed(valuesOf(a.data, fields), a.id, valuesOf(b.data, fields), b.id, orders);
}

int fsCompareToCursor(const FsDoc &doc, const FsOrder &order, const FsCursor &cursor)
{
    const std::vector<FsOrder> orders{order};
    const base::Json *v = findPath(doc.data, order.field.toStdString());
    return compareKeyed({v}, doc.id, {&cursor.value}, cursor.documentId, orders);
}

std::vector<FsDoc> fsApplyQuery(std::vector<FsDoc> docs, const std::vector<FsFilter> &filters,
        const std::vector<FsOrder> &effectiveOrders, const std::optional<FsDoc> &startAfter,
        std::optional<int> limit)
{
    std::vector<std::string> fields;
    for (const auto &o : effectiveOrders)
        fields.push_back(o.field.toStdString());

    std::vector<Keyed> kept;
    kept.reserve(docs.size());
    for (auto &d : docs) {
        const bool matches = std::all_of(filters.begin(), filters.end(),
                [&d](const FsFilter &f) { return fsFilterMatches(d.data, f); });
        if (!matches)
            continue;
        Keyed k{std::move(d), {}};
        // Taken from k.doc after the move, because d no longer owns the data the pointers must
        // lead into.
        k.values = valuesOf(k.doc.data, fields);
        // A stored null gives a non-null pointer and stays; only a missing field drops the
        // document.
        if (std::any_of(k.values.begin(), k.values.end(), [](const base::Json *v) { return !v; }))
            continue;
        kept.push_back(std::move(k));
    }
    // Moving a Keyed moves its FsDoc, whose Json keeps its heap storage, so the cached value
    // pointers stay valid through the sort.
    std::sort(kept.begin(), kept.end(), [&effectiveOrders](const Keyed &a, const Keyed &b) {
        return compareKeyed(a.values, a.doc.id, b.values, b.doc.id, effectiveOrders) < 0;
    });

    std::vector<FsDoc> out;
    out.reserve(kept.size());
    std::vector<const base::Json *> cursorValues;
    if (startAfter)
        cursorValues = valuesOf(startAfter->data, fields);
    for (auto &k : kept) {
        // With price ascending and the cursor at (20, b), the documents (20, a) and (20, b) go,
        // while (20, c) and (30, a) stay. The cursor document need not be in the list.
        if (startAfter
                && compareKeyed(k.values, k.doc.id, cursorValues, startAfter->id, effectiveOrders)
                        <= 0)
            continue;
        out.push_back(std::move(k.doc));
    }
    if (limit) {
        // Clamping comes before the cast, since -1 as size_t would be a huge number and cut
        // nothing; a negative limit returns no documents.
        const size_t n = size_t(std::max(0, *limit));
        if (n < out.size())
            out.resize(n);
    }
    return out;
}

} // namespace core
