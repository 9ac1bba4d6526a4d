/*
 * Serves the document facade from the shop repositories. Each call first turns its path into a
 * repository (_scope) and a location (_collection or _doc), then switches on the location's kind
 * to reach the documents, orders or catalogue operations. set and update first read the stored
 * document through _splitIncrements, because field values and increments are resolved against it.
 * list may hand the store a narrowed query, but its narrowing only has to keep every match, as the
 * facade filters again. commit runs set, update and remove inside one transaction of the root
 * repository's database.
 */
#include "data/docstore/repo_fs_backend.h"

#include "base/error.h"
#include "core/docstore/firebase_exception.h"
#include "core/docstore/backend/fs_values.h"
#include "core/catalogue/product.h"
#include "core/money/shop_finance.h"
#include "data/store/pos_repository.h"

#include <cmath>
#include <set>

namespace data {

namespace {

using base::Json;

// The shop's settings live in this one document; the facade shows it under the path shops/{id},
// with the shop's id in place of "main".
const QString kConfig = QStringLiteral("config");
const QString kMain = QStringLiteral("main");

// The stored value of `field` (top level, taken literally) plus `amount`; a stored value
// that is not a number fails the write, as an increment of a shop document does.
Json incremented(const Json &stored, const std::string &field, const Json &amount)
{
    const auto current = stored.find(field);
    // A missing field is handed on as null, so addToNumber decides what an increment starts from;
    // no sum at all is what makes the write fail.
    const std::optional<Json> sum =
            core::addToNumber(current == stored.end() ? Json() : *current, amount);
    if (!sum)
        throw base::DecodeError(QStringLiteral("ຂໍ້ມູນບໍ່ຖືກຕ້ອງ: ") + QString::fromStdString(field),
                QStringLiteral("increment of %1, which is not a number")
                        .arg(QString::fromStdString(field)));
    return *sum;
}

// Shallow: a nested map in `fields` replaces the one in `into` whole. {"a": {"x": 1}, "b": 2}
// overlaid with {"a": {"y": 3}} becomes {"a": {"y": 3}, "b": 2}.
void overlay(Json &into, const Json &fields)
{
    for (auto it = fields.begin(); it != fields.end(); ++it)
        into[it.key()] = it.value();
}

// A missing id or one that is not text gives an empty string instead of throwing, so one odd
// record cannot make a whole listing fail.
QString idOf(const Json &map)
{
    const auto it = map.find("id");
    return it != map.end() && it->is_string() ? QString::fromStdString(it->get<std::string>())
                                              : QString();
}

// The operators that bound a range. _docRange uses this for indexed fields of any meaning, not
// just dates; other operators are left to the facade.
bool isDateOp(const QString &op)
{
    return op == u"<" || op == u"<=" || op == u">" || op == u">=" || op == u"==";
}

PosRepository::Merge mergeOf(core::FsSetMode mode)
{
    return mode == core::FsSetMode::Merge ? PosRepository::Merge::Yes : PosRepository::Merge::No;
}

} // namespace

// `finance` is kept as a pointer, so it must outlive the backend.
RepoFsBackend::RepoFsBackend(PosRepository &root, const core::ShopFinance &finance)
    : _root(root)
    , _finance(&finance)
{ }

RepoFsBackend::RepoFsBackend(PosRepository &root)
    : _root(root)
{ }

QString RepoFsBackend::_productCurrency() const
{
    if (!_finance)
        throw base::Error(QStringLiteral(
                "product documents through a backend without the shop's money settings"));
    // Asked for at each use and not cached, so a change of the shop's currency takes effect with
    // the next product read.
    return _finance->code();
}

// Any path that does not name a shop, the bare "shops" included, belongs to the device scope:
// {"shops", "s1", "orders"} goes to the repository of s1, {"users", "u7"} to the one of
// deviceShopId().
PosRepository &RepoFsBackend::_scope(const QStringList &path) const
{
    if (path.size() >= 2 && path.at(0) == u"shops")
        return _root.forShop(path.at(1));
    return _root.forShop(PosRepository::deviceShopId());
}

// Goes through _scope so that a direct reader gets the same repository as the facade paths of that
// shop.
PosRepository &RepoFsBackend::shopRepository(const QString &shopId) const
{
    return _scope({QStringLiteral("shops"), shopId});
}

// Only the exact three-part paths reach the order and product tables; anything deeper is an
// ordinary document collection. shops/s1/orders is Kind::Orders, shops/s1/orders/o1/items is
// Kind::Docs with "orders/o1/items", and users becomes "root:users". The "root:" prefix keeps
// device collections apart from a shop's own of the same name.
RepoFsBackend::Loc RepoFsBackend::_collection(const QStringList &path)
{
    if (path.size() == 1 && path.at(0) == u"shops")
        return {Kind::Shops, {}};
    if (path.size() >= 3 && path.at(0) == u"shops") {
        if (path.size() == 3 && path.at(2) == u"orders")
            return {Kind::Orders, {}};
        if (path.size() == 3 && path.at(2) == u"products")
            return {Kind::Products, {}};
        return {Kind::Docs, path.mid(2).join(QLatin1Char('/'))};
    }
    return {Kind::Docs, QStringLiteral("root:") + path.join(QLatin1Char('/'))};
}

std::pair<RepoFsBackend::Loc, QString> RepoFsBackend::_doc(const QStringList &path)
{
    const QString id = path.isEmpty() ? QString() : path.constLast();
    // Has to come before the general rule: the parent of shops/s1 is "shops", which would
    // otherwise give Kind::Shops. With this test in front, _doc never returns that kind.
    if (path.size() == 2 && path.at(0) == u"shops")
        return {{Kind::ShopConfig, {}}, id};
    return {_collection(path.mid(0, path.size() - 1)), id};
}

RepoFsBackend::Prepared RepoFsBackend::_splitIncrements(
        const QStringList &documentPath, const Json &data)
{
    Prepared out;
    // Read through get, so products and orders are resolved against the same form the facade
    // shows. A product path on a backend without money settings therefore throws here, before
    // anything is written.
    const std::optional<core::FsDoc> current = get(documentPath);
    // Kept apart from `stored`, which is an empty map both for a missing and for an empty
    // document; update needs to tell the two apart.
    out.exists = current.has_value();
    out.stored = current ? current->data : Json::object();
    // Field values are resolved before the split: what remains is plain data to store, plus
    // amounts each caller applies in the way its kind of record needs.
    core::FsSplitWrite split =
            core::splitIncrements(core::resolveFieldValues(out.stored, data, _root.clock()));
    out.plain = std::move(split.plain);
    out.increments = std::move(split.increments);
    return out;
}

// Builds the whole product from `base`, the fields and the increments, then saves it once. `base`
// is the stored product for a merge or an update and an empty map for a replacement. `increments`
// is taken by value because the stock entry is removed from it.
void RepoFsBackend::_writeProduct(PosRepository &repo, const QString &id, const Json &base,
        const Json &fields, Increments increments)
{
    // Stock travels as a change of its own (stock_delta), never inside the product document,
    // so a stock increment is applied after the product is saved.
    std::optional<Json> stockIncrement;
    for (auto it = increments.begin(); it != increments.end(); ++it) {
        if (it->first == "stock") {
            stockIncrement = it->second;
            increments.erase(it);
            // Erasing invalidates the iterator, so the loop has to stop here.
            break;
        }
    }
    Json m = base.is_object() ? base : Json::object();
    overlay(m, fields);
    // Amounts are added to the value in `base`, not to the one in m: with a stored "sold" of 5 and
    // an increment of 2, the field becomes 7.
    for (const auto &[field, amount] : increments)
        m[field] = incremented(base, field, amount);

    // A stock value in m is a copy of what some screen showed; it never sets the stock of a
    // stored product (a new one starts with it). Only an increment moves stock, with the save.
    const double stockChange = stockIncrement && stockIncrement->is_number()
            ? stockIncrement->get<double>()
            : 0.0;
    // Whoever increments the stock through the document store adds its movement itself.
    // The merged document is read in the shop's currency, as `base` was.
    repo.catalogue().saveProduct(core::Product::fromFirestore(id, m, _productCurrency()),
            stockChange, {},
            {QString(), QString(), RepositoryCatalogue::StockNote::Movement::ByCaller});
}

Json RepoFsBackend::_cleanOrder(Json order)
{
    // Whether the server has the order is the store's business, not a field of the document.
    order.erase("synced");
    return order;
}

// Narrows the orders read when _orderPlan finds no exact query. Several bounds are intersected:
// "dateMs" > 1000.5 and < 2000.5 yields 1000 to 2001, and adding >= 1500 raises the lower end to
// 1500. A side without a usable bound stays open.
RepoFsBackend::DateBounds RepoFsBackend::_dateRange(const std::vector<core::FsFilter> &filters)
{
    // Strict bounds are used as inclusive ones: the facade's own filtering drops the
    // boundary. Fractions round outwards, so the range never loses a matching order.
    std::optional<double> lower;
    std::optional<double> upper;
    for (const core::FsFilter &f : filters) {
        if (f.field != u"dateMs" || !f.value.is_number())
            continue;
        const double v = f.value.get<double>();
        if (f.op == u">=" || f.op == u">") {
            lower = lower ? std::max(*lower, v) : v;
        } else if (f.op == u"<=" || f.op == u"<") {
            upper = upper ? std::min(*upper, v) : v;
        } else if (f.op == u"==") {
            lower = v;
            upper = v;
        }
    }
    auto toMs = [](std::optional<double> v) -> std::optional<qint64> {
        // Converting a double outside the range of qint64 is undefined, so infinities, NaN and
        // values near the limit drop the bound; that only widens the range.
        if (!v || !std::isfinite(*v) || std::abs(*v) >= 9.2e18)
            return std::nullopt;
        return qint64(*v);
    };
    return {toMs(lower ? std::optional<double>(std::floor(*lower)) : std::nullopt),
            toMs(upper ? std::optional<double>(std::ceil(*upper)) : std::nullopt)};
}

// Takes the first text equality on `field`. A comparison with a value that is not text gives no
// hint and is left to the facade.
std::optional<QString> RepoFsBackend::_eqHint(
        const std::vector<core::FsFilter> &filters, const char *field)
{
    for (const core::FsFilter &f : filters) {
        if (f.field == QLatin1String(field) && f.op == u"==" && f.value.is_string())
            return QString::fromStdString(f.value.get<std::string>());
    }
    return std::nullopt;
}

// The first usable filter settles which field and which kind of value the range covers; later
// filters can only tighten that range. For an indexed field f, f >= 3, f > 5 and f <= 9 give a
// lower bound of 5 and an upper bound of 9.
std::optional<std::pair<QString, local_core::DocFieldRange>> RepoFsBackend::_docRange(
        const QString &col, const std::vector<core::FsFilter> &filters)
{
    using Kind = local_core::DocFieldRange::Kind;
    std::optional<std::pair<QString, local_core::DocFieldRange>> out;
    for (const core::FsFilter &f : filters) {
        // Skipping a filter is harmless to the result: the range just holds more documents than
        // match, and the facade drops the rest.
        if (!isDateOp(f.op) || !local_core::DocumentsStore::indexed(col, f.field))
            continue;
        // A range filter matches values of its own kind only (query_rules.h), and a text
        // or a number is what the store's index compares as the facade does.
        Kind kind;
        if (f.value.is_string()
                && local_core::DocumentsStore::comparesAsUtf16(
                        f.value.get_ref<const std::string &>()))
            kind = Kind::Text;
        else if (f.value.is_number() && std::isfinite(f.value.get<double>()))
            kind = Kind::Number;
        else
            continue;
        if (!out)
            out.emplace(f.field, local_core::DocFieldRange{kind, {}, {}});
        if (out->first != f.field || out->second.kind != kind)
            continue; // another field, or a filter no document of this kind can match
        // Strict bounds are kept inclusive: the facade's own filtering drops the boundary.
        local_core::DocFieldRange &r = out->second;
        // Stated by exclusion so that "==" binds both ends, leaving a range of one value.
        const bool bindsLower = f.op != u"<" && f.op != u"<=";
        const bool bindsUpper = f.op != u">" && f.op != u">=";
        // The tighter bound wins: a lower bound is replaced only by a greater value, an upper one
        // only by a smaller.
        if (bindsLower && (!r.lower || core::compareFsValues(f.value, *r.lower) > 0))
            r.lower = f.value;
        if (bindsUpper && (!r.upper || core::compareFsValues(f.value, *r.upper) < 0))
            r.upper = f.value;
    }
    return out;
}

// All or nothing: a single filter the store cannot apply gives up the plan. A limit applied in the
// store ahead of such a filter would count orders the filter later drops, and the page would come
// out short. Without a plan, list falls back to a date range and no limit.
std::optional<local_core::OrderFilter> RepoFsBackend::_orderPlan(
        const std::vector<core::FsFilter> &filters, const std::optional<core::FsPlan> &plan)
{
    if (!plan || plan->orderField != u"dateMs")
        return std::nullopt;
    local_core::OrderFilter out;
    for (const core::FsFilter &f : filters) {
        // Whole milliseconds only; a fractional bound fails both tests of this loop and ends the
        // plan.
        if (f.field == u"dateMs" && f.value.is_number_integer() && isDateOp(f.op)) {
            out.dateOps.emplace_back(f.op, f.value.get<qint64>());
            continue;
        }
        // These equalities are accepted here but not copied into `out`; list fills them in through
        // _eqHint.
        const bool textEquality = (f.field == u"status" || f.field == u"paymentMethod"
                                          || f.field == u"id")
                && f.op == u"==" && f.value.is_string();
        if (!textEquality)
            return std::nullopt;
    }
    // The cursor pairs the date with the document id, since several orders may share a
    // millisecond. A cursor that is not a whole number cannot be placed in this order.
    if (plan->startAfter) {
        if (!plan->startAfter->value.is_number_integer())
            return std::nullopt;
        out.after = local_core::OrderPosition{
                plan->startAfter->value.get<qint64>(), plan->startAfter->documentId, false};
    }
    out.ascending = !plan->descending;
    // -1 stands for no limit, as in list's fallback.
    out.limit = plan->limit ? *plan->limit : -1;
    // The facade orders ids of one millisecond in UTF-16, the store in bytes: the store cuts
    // between milliseconds and the facade applies the cursor and the limit in its order.
    out.wholeMilliseconds = true;
    return out;
}

// Returns nullopt for a document that is not stored. The id in the result is the one from the
// path, so the configuration document carries its shop's id and not "main".
std::optional<core::FsDoc> RepoFsBackend::get(const QStringList &documentPath)
{
    PosRepository &repo = _scope(documentPath);
    const auto [loc, id] = _doc(documentPath);
    switch (loc.kind) {
    case Kind::ShopConfig:
        if (std::optional<Json> d = repo.documents().doc(kConfig, kMain))
            return core::FsDoc{id, std::move(*d)};
        return std::nullopt;
    case Kind::Orders:
        if (std::optional<Json> o = repo.orders().orderDoc(id))
            return core::FsDoc{id, _cleanOrder(std::move(*o))};
        return std::nullopt;
    case Kind::Products:
        if (const std::optional<core::Product> p =
                        repo.catalogue().productById(id, _productCurrency()))
            return core::FsDoc{id, p->toJson()};
        // Products are served as the decoded product writes itself, not as raw stored data.
        return std::nullopt;
    case Kind::Docs:
        if (std::optional<Json> d = repo.documents().doc(loc.col, id))
            return core::FsDoc{id, std::move(*d)};
        return std::nullopt;
    case Kind::Shops:
        break;
    }
    return std::nullopt;
}

// Writes by kind of location. In Replace mode the stored data is left out of the document that is
// built; in Merge mode fields not named in `data` survive.
void RepoFsBackend::set(const QStringList &documentPath, const Json &data, core::FsSetMode mode)
{
    PosRepository &repo = _scope(documentPath);
    const auto [loc, id] = _doc(documentPath);
    const Prepared w = _splitIncrements(documentPath, data);
    const bool merge = mode == core::FsSetMode::Merge;
    switch (loc.kind) {
    case Kind::Docs:
    case Kind::ShopConfig: {
        const QString col = loc.kind == Kind::Docs ? loc.col : kConfig;
        const QString docId = loc.kind == Kind::Docs ? id : kMain;
        // The plain fields go first: a replacement made after the increments would wipe out the
        // fields they had just changed. The increments then reach the store as increments, one
        // call for each field.
        repo.documents().setDoc(col, docId, w.plain, mergeOf(mode));
        for (const auto &[field, amount] : w.increments)
            repo.documents().incField(col, docId, QString::fromStdString(field), amount);
        break;
    }
    case Kind::Orders: {
        Json order = merge ? w.stored : Json::object();
        overlay(order, w.plain);
        for (const auto &[field, amount] : w.increments)
            order[field] = incremented(w.stored, field, amount);
        // The path decides the id. An "id" in the data that differs from it would otherwise save
        // the order under another key.
        order["id"] = id.toStdString();
        repo.orders().saveOrderMap(order);
        break;
    }
    case Kind::Products:
        _writeProduct(repo, id, merge ? w.stored : Json::object(), w.plain, w.increments);
        break;
    case Kind::Shops:
        break;
    }
}

// Changes the named fields of an existing document and leaves the others as stored.
void RepoFsBackend::update(const QStringList &documentPath, const Json &data)
{
    PosRepository &repo = _scope(documentPath);
    const auto [loc, id] = _doc(documentPath);
    const Prepared w = _splitIncrements(documentPath, data);
    // Tested before the first write, so a missing document is neither created nor half written.
    if (!w.exists)
        throw core::FirebaseException::notFound(documentPath);
    // Dotted names are worked out against the stored data here, because the writes below take
    // top-level fields.
    const Json fields = core::expandDottedInto(w.stored, w.plain);
    switch (loc.kind) {
    case Kind::Docs:
    case Kind::ShopConfig: {
        const QString col = loc.kind == Kind::Docs ? loc.col : kConfig;
        const QString docId = loc.kind == Kind::Docs ? id : kMain;
        // An update made only of increments skips the merge, which would otherwise be a write
        // without content.
        if (!fields.empty())
            repo.documents().setDoc(col, docId, fields, PosRepository::Merge::Yes);
        for (const auto &[field, amount] : w.increments)
            repo.documents().incField(col, docId, QString::fromStdString(field), amount);
        break;
    }
    case Kind::Orders: {
        // Only the changed fields go to updateOrder; set, by contrast, hands over the complete
        // order.
        Json changes = fields;
        for (const auto &[field, amount] : w.increments)
            changes[field] = incremented(w.stored, field, amount);
        repo.orders().updateOrder(id, changes);
        break;
    }
    case Kind::Products:
        // The stored product is the base, so fields the update does not name are saved again with
        // their stored values.
        _writeProduct(repo, id, w.stored, fields, w.increments);
        break;
    case Kind::Shops:
        break;
    }
}

// Does not ask whether the document exists. Removing shops/{id} deletes only the configuration
// document, not the shop's orders, products or other collections.
void RepoFsBackend::remove(const QStringList &documentPath)
{
    PosRepository &repo = _scope(documentPath);
    const auto [loc, id] = _doc(documentPath);
    switch (loc.kind) {
    case Kind::Docs:
        repo.documents().deleteDoc(loc.col, id);
        break;
    case Kind::Products:
        repo.catalogue().deleteProduct(id);
        break;
    case Kind::Orders:
        repo.orders().deleteOrder(id);
        break;
    case Kind::ShopConfig:
        repo.documents().deleteDoc(kConfig, kMain);
        break;
    case Kind::Shops:
        break;
    }
}

// Reads a collection for the facade. The filters and the plan serve to read less from the store;
// for products and shops they are not looked at, and the full set is returned.
std::vector<core::FsDoc> RepoFsBackend::list(const QStringList &collectionPath,
        const std::vector<core::FsFilter> &filters, const std::optional<core::FsPlan> &plan)
{
    PosRepository &repo = _scope(collectionPath);
    const Loc loc = _collection(collectionPath);
    std::vector<core::FsDoc> out;
    switch (loc.kind) {
    case Kind::Shops: {
        // The device's shop is listed even when it has no settings yet: shopConfig then gives an
        // empty object, whereas get on shops/{id} finds no document.
        PosRepository &device = _root.forShop(PosRepository::deviceShopId());
        out.push_back({device.shopId(), device.documents().shopConfig()});
        break;
    }
    case Kind::Products:
        for (const core::Product &p :
                repo.catalogue().loadProducts(
                        _productCurrency(), PosRepository::Ingredients::Include))
            out.push_back({p.id, p.toJson()});
        break;
    case Kind::Docs: {
        // Without a usable range the whole collection is read.
        const auto range = _docRange(loc.col, filters);
        for (Json &d : range ? repo.documents().docsInRange(loc.col, range->first, range->second)
                             : repo.documents().docs(loc.col)) {
            // The id is taken out first, because the next line moves the document away.
            QString id = idOf(d);
            out.push_back({std::move(id), std::move(d)});
        }
        break;
    }
    case Kind::Orders: {
        std::optional<local_core::OrderFilter> filter = _orderPlan(filters, plan);
        if (!filter) {
            // Every order of the shop in the date range, newest first; the facade filters,
            // sorts and limits what it gets.
            filter.emplace();
            const DateBounds bounds = _dateRange(filters);
            filter->fromMs = bounds.fromMs;
            filter->toMs = bounds.toMs;
            filter->limit = -1;
        }
        // Set for both routes: with an exact plan they carry the text equalities _orderPlan
        // accepted, in the fallback they just narrow the read.
        filter->status = _eqHint(filters, "status");
        filter->paymentMethod = _eqHint(filters, "paymentMethod");
        filter->id = _eqHint(filters, "id");
        for (Json &o : repo.orders().orderDocs(*filter)) {
            QString id = idOf(o);
            out.push_back({std::move(id), _cleanOrder(std::move(o))});
        }
        break;
    }
    case Kind::ShopConfig:
        break;
    }
    return out;
}

// Keeps a caller's own id for orders and products only, and only if it is free: {"id": "INV-7"}
// yields "INV-7" while no such record exists, otherwise a fresh id, so adding does not overwrite a
// held record. Every other collection gets a fresh id.
QString RepoFsBackend::newId(const QStringList &collectionPath, const std::optional<Json> &data)
{
    PosRepository &repo = _scope(collectionPath);
    const Loc loc = _collection(collectionPath);
    if ((loc.kind == Kind::Orders || loc.kind == Kind::Products) && data && data->is_object()) {
        const QString given = idOf(*data);
        if (!given.isEmpty()) {
            const bool held = loc.kind == Kind::Orders
                    ? repo.orders().orderExists(given)
                    : repo.catalogue().productById(given, _productCurrency()).has_value();
            if (!held)
                return given;
        }
    }
    return repo.newId();
}

// Translates the path into the name the store reports changes under. Both "shops" and a shop's
// settings listen to "config", since that collection holds what they show.
std::unique_ptr<core::FsChangeFeed> RepoFsBackend::changes(const QStringList &collectionPath)
{
    PosRepository &repo = _scope(collectionPath);
    const Loc loc = _collection(collectionPath);
    QString name;
    switch (loc.kind) {
    case Kind::Shops:
    case Kind::ShopConfig:
        name = kConfig;
        break;
    case Kind::Orders:
        name = QStringLiteral("orders");
        break;
    case Kind::Products:
        name = QStringLiteral("products");
        break;
    case Kind::Docs:
        name = loc.col;
        break;
    }
    auto feed = std::make_unique<core::FsChangeFeed>();
    // The raw pointer is captured because the unique_ptr is moved out to the caller; the object
    // itself stays where it is. The feed passes on that something changed, not what.
    core::FsChangeFeed *target = feed.get();
    // The feed is the connection's context: destroying it ends the subscription.
    repo.documents().changes(
            target, [target](const QString &) { target->notify(); }, name);
    return feed;
}

// Applies the writes in the order given. Any exception leaves the transaction, which undoes the
// batch, and then goes on to the caller.
void RepoFsBackend::commit(const std::vector<core::FsWrite> &writes)
{
    // No push may start before the transaction ends: it would take jobs a rollback removes.
    const PosRepository::PushHold hold(_root);
    // Declared outside the try block so that the handler can still see which repositories took
    // part.
    std::set<PosRepository *> touched;
    try {
        _root.localDb().atomically([&] {
            for (const core::FsWrite &w : writes) {
                // Noted before the write runs, so the repository of the failing write is counted
                // again too.
                touched.insert(&_scope(w.path));
                switch (w.op) {
                case core::FsWrite::Op::Set:
                    set(w.path, w.data, core::FsSetMode::Replace);
                    break;
                case core::FsWrite::Op::Update:
                    update(w.path, w.data);
                    break;
                case core::FsWrite::Op::Remove:
                    remove(w.path);
                    break;
                }
            }
        });
    } catch (...) {
        // The writes before the failing one counted their orders as pending; count again
        // now that the rollback took them back.
        for (PosRepository *repo : touched)
            repo->refreshPending();
        throw;
    }
}

} // namespace data
