// The catalogue of a repository (its products, read through the store's cache of decoded
// products) and the stock area's moves of stored stock.

#include "base/clock.h"
#include "base/json_reader.h"
#include "base/log.h"
#include "core/catalogue/product.h"
#include "core/docstore/backend/fs_values.h"
#include "core/money/shop_currency.h"
#include "data/audit/audit_log.h"
#include "data/images/net_image_cache.h"
#include "data/store/pos_repository.h"
#include "data/store/product_cache.h"
#include "data/store/repository_catalogue.h"
#include "data/store/repository_stock.h"
#include "data/store/stock_book.h"
#include "local_core/local_product.h"
#include "local_core/store/catalogue_store.h"
#include "local_core/store/documents_store.h"
#include "local_core/store/outbox_store.h"
#include "local_core/store/pulls_store.h"
#include "local_core/sync/sync_engine.h"

#include <QPointer>

#include <algorithm>
#include <cmath>
#include <set>

namespace data {

namespace {

using base::Json;

QString columnText(const Json &row, const char *name)
{
    const auto it = row.find(name);
    return it != row.end() && it->is_string() ? QString::fromStdString(it->get<std::string>())
                                              : QString();
}

qint64 columnInt(const Json &row, const char *name, qint64 def = 0)
{
    const auto it = row.find(name);
    if (it == row.end() || !it->is_number())
        return def;
    const double v = it->get<double>();
    return std::isfinite(v) ? qint64(std::trunc(v)) : def;
}

double columnReal(const Json &row, const char *name)
{
    const auto it = row.find(name);
    return it != row.end() && it->is_number() ? it->get<double>() : 0.0;
}

// Sets a text only where it differs: a product copied from a decoded one, whose texts came
// from the same columns, goes on sharing them with it (the repository's cache and a list
// holding the whole catalogue would otherwise hold every name twice).
void overlayText(QString &field, QString value)
{
    if (field != value || field.isNull() != value.isNull())
        field = std::move(value);
}

// The price column as money in `currency`, where it differs from the decoded price (a product
// decoded from its row read the same column); a figure past what money holds keeps the price.
void overlayPrice(base::Money &price, const Json &row, const QString &currency)
{
    const double column = columnReal(row, "price_m");
    if (column == price.toDouble() && price.currency() == currency)
        return;
    try {
        price = core::shopMoney(column, currency);
    } catch (const base::MoneyOverflow &) {
    }
}

// The column values of a products row, which win over the stored JSON; a managed product
// shows this device's warehouse stock.
void overlayColumns(core::Product &p, const Json &row, const std::map<QString, qint64> &stocks,
        const QString &currency)
{
    overlayText(p.id, columnText(row, "id"));
    overlayText(p.name, columnText(row, "name"));
    overlayText(p.category, columnText(row, "category"));
    p.cost = core::UnitCost(columnReal(row, "cost"));
    overlayText(p.barcode, columnText(row, "barcode"));
    overlayPrice(p.priceM, row, currency);
    const auto warehouse = stocks.find(p.id);
    p.stock = warehouse != stocks.end() ? double(warehouse->second) : columnReal(row, "stock");
    p.lowStockThreshold = columnInt(row, "low_stock");
    p.trackStock = columnInt(row, "track_stock", 0) == 1;
    p.isAvailable = columnInt(row, "is_available", 1) == 1;
    p.isIngredient = columnInt(row, "is_ingredient", 0) == 1;
}

// Stored product JSON; anything that is not a JSON map reads as an empty map, and the product
// is then built from its columns.
Json decodeRaw(const Json &row)
{
    const auto it = row.find("raw_json");
    if (it == row.end() || !it->is_string())
        return Json::object();
    std::optional<Json> v = base::tryParseJson(QByteArray::fromStdString(it->get<std::string>()));
    return v && v->is_object() ? std::move(*v) : Json::object();
}

// A text field of an inventory document; none when missing. A value of another kind fails
// the read: the warehouse figures cannot be trusted then.
std::optional<QString> inventoryText(const Json &doc, const char *key)
{
    const auto it = doc.find(key);
    if (it == doc.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        throw base::DecodeError(QStringLiteral("ຂໍ້ມູນສາງບໍ່ຖືກຕ້ອງ: ") + QString::fromLatin1(key),
                QStringLiteral("inventory document: %1 is not a text").arg(QLatin1String(key)));
    return QString::fromStdString(it->get<std::string>());
}

qint64 inventoryQuantity(const Json &doc)
{
    const auto it = doc.find("quantity");
    if (it == doc.end() || it->is_null())
        return 0;
    if (!it->is_number())
        throw base::DecodeError(QStringLiteral("ຂໍ້ມູນສາງບໍ່ຖືກຕ້ອງ: quantity"),
                QStringLiteral("inventory balance: quantity is not a number"));
    const double v = it->get<double>();
    return std::isfinite(v) ? qint64(std::trunc(v)) : 0;
}

// A product from its row's columns over its stored JSON, its prices as money in `currency`;
// none, with why, when it cannot be read (a price past what money holds included). Pure:
// decodeCatalogueRows runs it on a worker thread.
std::optional<core::Product> productOfRow(
        const Json &row, const Json &raw, const QString &currency, QString *why)
{
    const QString id = columnText(row, "id");
    Json m = raw.is_object() ? raw : Json::object();
    m["id"] = base::toStd(id);
    m["name"] = base::toStd(columnText(row, "name"));
    m["category"] = base::toStd(columnText(row, "category"));
    m["cost"] = base::jReal(columnReal(row, "cost"));
    m["barcode"] = base::toStd(columnText(row, "barcode"));
    m["priceM"] = base::jReal(columnReal(row, "price_m"));
    m["stock"] = columnInt(row, "stock");
    m["lowStockThreshold"] = columnInt(row, "low_stock");
    m["trackStock"] = columnInt(row, "track_stock", 0) == 1;
    m["isAvailable"] = columnInt(row, "is_available", 1) == 1;
    m["isIngredient"] = columnInt(row, "is_ingredient", 0) == 1;
    // A product built from its columns alone has no image; the stored form needs the key.
    if (!m.contains("image") || m["image"].is_null())
        m["image"] = "";
    const auto failed = [why](const base::Error &e) {
        if (why)
            *why = e.detail().isEmpty() ? e.message() : e.detail();
        return std::nullopt;
    };
    try {
        return core::Product::fromJson(m, currency);
    } catch (const base::DecodeError &e) {
        return failed(e);
    } catch (const base::MoneyOverflow &e) {
        return failed(e);
    }
}

} // namespace

DecodedCatalogue decodeCatalogueRows(CatalogueRows rows)
{
    DecodedCatalogue out;
    out.shopId = std::move(rows.shopId);
    out.currency = rows.currency;
    out.revision = rows.revision;
    out.updates.reserve(rows.rows.size());
    static const std::map<QString, qint64> kNoStocks;
    const std::map<QString, qint64> &stocks = rows.stocks ? *rows.stocks : kNoStocks;
    for (CatalogueRows::Row &r : rows.rows) {
        CatalogueUpdate u{r.id, std::nullopt};
        if (r.row) {
            std::optional<core::Product> p;
            if (r.cached) {
                p = std::move(*r.cached);
            } else {
                QString why;
                p = productOfRow(*r.row, decodeRaw(*r.row), rows.currency, &why);
                out.decoded.emplace_back(r.id, p);
                if (!p)
                    out.unreadable.emplace_back(r.id, why);
            }
            if (p) {
                overlayColumns(*p, *r.row, stocks, rows.currency);
                u.now = CatalogueEntry{std::move(*p), columnInt(*r.row, "sort_order")};
            }
        }
        out.updates.push_back(std::move(u));
    }
    return out;
}

std::map<QString, qint64> RepositoryCatalogue::branchStocks()
{
    local_core::LocalDb &store = localDb();
    std::map<QString, qint64> out;
    const std::vector<Json> managed = store.documents().docs(shopId(), QStringLiteral("inventory_products"));
    if (managed.empty())
        return out;
    for (const Json &d : managed) {
        if (const std::optional<QString> id = inventoryText(d, "productId"))
            out.emplace(*id, 0);
    }
    const std::optional<Json> device =
            store.documents().doc(shopId(), QStringLiteral("inventory_devices"), repo().stockDeviceId());
    if (!device)
        return out;
    const auto warehouse = device->find("warehouseId");
    if (warehouse == device->end() || warehouse->is_null())
        return out;
    for (const Json &b : store.documents().docs(shopId(), QStringLiteral("inventory_balances"))) {
        const auto w = b.find("warehouseId");
        if (w == b.end() || *w != *warehouse)
            continue;
        const std::optional<QString> id = inventoryText(b, "productId");
        if (id)
            out[*id] += inventoryQuantity(b);
    }
    // Stock changes of this device that the server has not heard of yet count at once.
    for (const auto &[id, delta] : store.pulls().pendingStockDeltas(shopId())) {
        const auto entry = out.find(id);
        if (entry != out.end() && std::isfinite(delta))
            entry->second += qint64(std::trunc(delta));
    }
    return out;
}

std::optional<core::Product> RepositoryCatalogue::decodeProduct(
        const Json &row, const Json &raw, const QString &currency)
{
    QString why;
    std::optional<core::Product> p = productOfRow(row, raw, currency, &why);
    if (!p) {
        // Invariant 5: one product written wrongly (by an older device, say) must not take
        // the whole catalogue down with it.
        const QString key = shopId() + QLatin1Char('/') + columnText(row, "id");
        if (productCache().reportedBad.insert(key).second)
            base::logLine(QStringLiteral("products: skipped unreadable product %1: %2").arg(key, why));
    }
    return p;
}

std::optional<core::Product> RepositoryCatalogue::productFrom(const Json &row, const Json &raw,
        const std::map<QString, qint64> &stocks, const QString &currency)
{
    std::optional<core::Product> p = decodeProduct(row, raw, currency);
    if (p)
        overlayColumns(*p, row, stocks, currency);
    return p;
}

std::optional<core::Product> RepositoryCatalogue::toProduct(const Json &row, const QString &currency)
{
    return productFrom(row, decodeRaw(row), branchStocks(), currency);
}

void RepositoryCatalogue::refreshProductCache(const QString &currency)
{
    local_core::LocalDb &store = localDb();
    if (productCache().currency != currency) {
        // Decoded in another currency: every product is decoded again in this one.
        productCache().products.clear();
        productCache().reportedBad.clear();
        productCache().currency = currency;
    }
    const int revision = store.productsRevision();
    if (revision == productCache().revision)
        return;
    // Only the products written since are decoded again: a pulled page of a large
    // catalogue must not throw away the thousands decoded before it.
    const std::optional<std::vector<QString>> changed = productCache().revision < 0
            ? std::nullopt
            : store.productsChangedSince(productCache().revision);
    if (changed) {
        for (const QString &key : *changed) {
            productCache().products.erase(key);
            productCache().reportedBad.erase(key);
        }
    } else {
        productCache().products.clear();
        productCache().reportedBad.clear();
    }
    productCache().revision = revision;
}

std::vector<CatalogueEntry> RepositoryCatalogue::loadCatalogue(
        const QString &currency, Ingredients ingredients)
{
    local_core::LocalDb &store = localDb();
    refreshProductCache(currency);
    const QString prefix = shopId() + QLatin1Char('/');
    // The list query leaves the stored JSON out; the JSON is read only for products not
    // decoded yet: row by row for a few, in one pass over the shop for many.
    const std::vector<Json> rows =
            store.catalogue().products(shopId(), ingredients, local_core::LocalDb::WithRaw::No);
    std::vector<QString> missing;
    for (const Json &row : rows) {
        const QString id = columnText(row, "id");
        if (!productCache().products.count(prefix + id))
            missing.push_back(id);
    }
    if (missing.size() > 64 && missing.size() * 4 > rows.size()) {
        for (const Json &row : store.catalogue().products(shopId(), ingredients))
            productCache().products[prefix + columnText(row, "id")] =
                    decodeProduct(row, decodeRaw(row), currency);
    } else {
        for (const QString &id : missing) {
            if (const std::optional<Json> row = store.catalogue().productRow(shopId(), id))
                productCache().products[prefix + id] =
                        decodeProduct(*row, decodeRaw(*row), currency);
        }
    }
    const std::map<QString, qint64> stocks = branchStocks();
    std::vector<CatalogueEntry> out;
    out.reserve(rows.size());
    for (const Json &row : rows) {
        const auto cached = productCache().products.find(prefix + columnText(row, "id"));
        std::optional<core::Product> p = cached != productCache().products.end()
                ? cached->second
                : decodeProduct(row, Json::object(), currency);
        if (!p)
            continue;
        overlayColumns(*p, row, stocks, currency);
        out.push_back({std::move(*p), columnInt(row, "sort_order")});
    }
    return out;
}

std::vector<core::Product> RepositoryCatalogue::loadProducts(
        const QString &currency, Ingredients ingredients)
{
    std::vector<CatalogueEntry> entries = loadCatalogue(currency, ingredients);
    std::vector<core::Product> out;
    out.reserve(entries.size());
    for (CatalogueEntry &e : entries)
        out.push_back(std::move(e.product));
    return out;
}

std::vector<CatalogueUpdate> RepositoryCatalogue::productsByIds(
        const QStringList &ids, const QString &currency, Ingredients ingredients)
{
    if (ids.isEmpty())
        return {};
    return keepDecoded(decodeCatalogueRows(readCatalogueRows(ids, currency, ingredients)));
}

CatalogueRows RepositoryCatalogue::readCatalogueRows(
        const QStringList &ids, const QString &currency, Ingredients ingredients)
{
    local_core::LocalDb &store = localDb();
    refreshProductCache(currency);
    CatalogueRows out;
    out.shopId = shopId();
    out.currency = currency;
    out.revision = productCache().revision;
    if (ids.isEmpty())
        return out;
    out.stocks = std::make_shared<const std::map<QString, qint64>>(branchStocks());
    const QString prefix = shopId() + QLatin1Char('/');
    std::set<QString> seen;
    out.rows.reserve(size_t(ids.size()));
    for (const QString &id : ids) {
        if (!seen.insert(id).second)
            continue;
        CatalogueRows::Row r{id, store.catalogue().productRow(shopId(), id), std::nullopt};
        const bool ingredient = r.row && columnInt(*r.row, "is_ingredient", 0) == 1;
        const bool listed = r.row
                && (ingredients == Ingredients::Include
                        || (ingredients == Ingredients::Only) == ingredient);
        if (!listed)
            r.row.reset();
        else if (const auto cached = productCache().products.find(prefix + id);
                 cached != productCache().products.end())
            r.cached = cached->second;
        out.rows.push_back(std::move(r));
    }
    return out;
}

std::vector<CatalogueUpdate> RepositoryCatalogue::keepDecoded(DecodedCatalogue decoded)
{
    if (decoded.shopId != shopId() || decoded.currency != productCache().currency)
        return std::move(decoded.updates);
    refreshProductCache(decoded.currency);
    const QString prefix = shopId() + QLatin1Char('/');
    for (const auto &[id, why] : decoded.unreadable) {
        // Invariant 5, as decodeProduct logs it.
        if (productCache().reportedBad.insert(prefix + id).second)
            base::logLine(QStringLiteral("products: skipped unreadable product %1: %2").arg(prefix + id, why));
    }
    // What was decoded from rows written over since is not kept: the next read decodes them.
    if (decoded.revision == productCache().revision)
        for (auto &[id, product] : decoded.decoded)
            productCache().products[prefix + id] = std::move(product);
    return std::move(decoded.updates);
}

std::vector<local_core::ProductKeys> RepositoryCatalogue::productKeys()
{
    return localDb().catalogue().productKeys(shopId());
}

QStringList RepositoryCatalogue::catalogueIds(Ingredients ingredients)
{
    return localDb().catalogue().productIds(shopId(), ingredients);
}

std::optional<qint64> RepositoryCatalogue::firstPullTotal()
{
    bool ok = false;
    const qint64 total = localDb()
                                 .getMeta(local_core::SyncEngine::firstPullTotalKey(shopId()))
                                 .value_or(QString())
                                 .toLongLong(&ok);
    return ok && total > 0 ? std::optional<qint64>(total) : std::nullopt;
}

quint64 RepositoryCatalogue::catalogueReads() const
{
    return localDb().catalogue().catalogueReads();
}

std::optional<core::Product> RepositoryCatalogue::productById(const QString &id, const QString &currency)
{
    const std::optional<Json> row = localDb().catalogue().productRow(shopId(), id);
    if (!row)
        return std::nullopt;
    return toProduct(*row, currency);
}

RepositoryCatalogue::VariantStockChanges RepositoryCatalogue::variantStockChanges(
        const core::Product &shown, const core::Product &edited)
{
    VariantStockChanges out;
    for (const core::ProductVariant &e : edited.variants) {
        for (const core::ProductVariant &s : shown.variants) {
            if (s.label() == e.label()) {
                if (e.stock != s.stock)
                    out.insert(e.label(), e.stock - s.stock);
                break;
            }
        }
    }
    return out;
}

QString RepositoryCatalogue::editStockInReason()
{
    return QStringLiteral("ຮັບເຄື່ອງ/ເຕີມສະຕັອກ");
}

QString RepositoryCatalogue::editStockOutReason()
{
    return QStringLiteral("ປັບສະຕັອກ (ແກ້ເອງ)");
}

void RepositoryCatalogue::saveProduct(const core::Product &given, double stockChange,
        const VariantStockChanges &variantChanges, const StockNote &note)
{
    const auto reasonOf = [&note](double stockDelta) {
        if (!note.reason.isEmpty())
            return note.reason;
        return stockDelta > 0 ? editStockInReason() : editStockOutReason();
    };
    std::vector<StockMovement> movements; // left empty when the caller writes them
    local_core::LocalDb &store = localDb();
    const std::optional<Json> row = store.catalogue().productRow(shopId(), given.id);
    const std::optional<core::Product> before =
            row && ((audit() && audit()->enabled()) || !given.variants.isEmpty())
            ? toProduct(*row, given.priceM.currency())
            : std::nullopt;
    // Variant stock as stored, moved only by what was asked; a variant new to the product
    // starts from its stock as one change from zero.
    core::Product p = given;
    std::vector<std::pair<QString, double>> variantDeltas;
    for (core::ProductVariant &v : p.variants) {
        const QString label = v.label();
        const core::ProductVariant *stored = nullptr;
        if (before) {
            for (const core::ProductVariant &s : before->variants)
                if (s.label() == label) {
                    stored = &s;
                    break;
                }
        }
        const double moved = (stored ? 0.0 : v.stock) + variantChanges.value(label, 0.0);
        v.stock = (stored ? stored->stock : 0.0) + moved;
        if (moved != 0)
            variantDeltas.emplace_back(label, moved);
        if (stored && moved != 0 && note.movement == StockNote::Movement::Written)
            movements.emplace_back(p.id, p.name + QStringLiteral(" (") + label + QLatin1Char(')'),
                    moved, stored->stock, reasonOf(moved), note.user);
    }
    // A save never sets stock: a product the store holds keeps its stock as stored, fraction
    // included (another counter's sale may have arrived since the editor opened it), and
    // only the change asked for travels, as stock_delta; the product document on the server
    // never carries stock. A new product starts with its stock as one change from zero.
    const double stockMoved = (row ? 0.0 : double(p.stock)) + stockChange;
    const double stored = row ? columnReal(*row, "stock") : 0.0;
    if (row && stockChange != 0 && note.movement == StockNote::Movement::Written) {
        const std::optional<RepositoryStock::StoredStock> shown = repo().stock().storedStock(p.id);
        movements.emplace_back(p.id, p.name, stockChange, shown ? shown->stock : stored,
                reasonOf(stockChange), note.user);
    }

    const Json json = p.toJson();
    local_core::LocalProduct lp;
    lp.shopId = shopId();
    lp.id = p.id;
    lp.name = p.name;
    lp.category = p.category;
    lp.priceM = p.priceM.toDouble();
    lp.cost = p.cost.perUnit();
    lp.stock = stored + stockMoved;
    lp.lowStock = p.lowStockThreshold;
    lp.trackStock = p.trackStock;
    lp.isAvailable = p.isAvailable;
    lp.isIngredient = p.isIngredient;
    lp.barcode = p.barcode;
    lp.sortOrder = row ? columnInt(*row, "sort_order") : 0;
    lp.raw = json;

    Json data = core::encodeFsMap(json);
    data.erase("stock");
    // The document as this device held it: the push lays only what this save changed over a
    // newer copy on the server (another device's edit meanwhile), instead of overwriting it.
    std::optional<Json> held;
    if (row) {
        if (const std::optional<core::Product> stored =
                        before ? before : toProduct(*row, given.priceM.currency())) {
            held = core::encodeFsMap(stored->toJson());
            held->erase("stock");
        }
    }

    const auto write = [&] {
        store.atomically([&] { // invariant 2
            store.catalogue().upsertProduct(lp);
            store.outbox().enqueueDocPut(shopId(), QStringLiteral("products"), p.id, data, std::nullopt, held);
            if (stockMoved != 0)
                store.outbox().enqueueStockDelta(shopId(), p.id, stockMoved);
            for (const auto &[label, delta] : variantDeltas)
                store.outbox().enqueueStockDelta(shopId(), p.id, delta, label);
        });
    };
    if (movements.empty()) {
        write();
    } else {
        // The changes and their movements together (StockBook invariant 2).
        repo().atomically([&] {
            write();
            for (const StockMovement &m : movements)
                StockBook::write(repo(), m);
        });
    }

    if (AuditLog *log = audit())
        log->productSaved(log->enabled() ? before : std::nullopt, p);
    afterWrite();
}

QString RepositoryCatalogue::saveNewProduct(const core::Product &product)
{
    if (!product.id.isEmpty()) {
        saveProduct(product);
        return product.id;
    }
    const core::Product withId = product.withId(newId());
    saveProduct(withId);
    return withId.id;
}

void RepositoryCatalogue::deleteProduct(const QString &id)
{
    local_core::LocalDb &store = localDb();
    if (AuditLog *log = audit(); log && log->enabled()) {
        // The entry names the product as its row does; nothing of it needs decoding.
        if (const std::optional<Json> row = store.catalogue().productRow(shopId(), id))
            log->record(QStringLiteral("delete"), QStringLiteral("product"), id,
                    columnText(*row, "name"));
    }
    store.atomically([&] { // invariant 2
        store.catalogue().deleteProduct(shopId(), id);
        store.outbox().enqueueDocDelete(shopId(), QStringLiteral("products"), id);
    });
    afterWrite();
}

void RepositoryStock::adjustStock(
        const QString &productId, double delta, const QString &sale, const QString &once)
{
    if (productId.isEmpty() || delta == 0)
        return;
    local_core::LocalDb &store = localDb();
    store.atomically([&] { // invariant 2
        store.catalogue().applyStockDeltaLocal(shopId(), productId, delta);
        store.outbox().enqueueStockDelta(shopId(), productId, delta, {}, sale, once);
    });
    afterWrite();
}

bool RepositoryStock::adjustVariantStock(const QString &productId, const QString &variantLabel,
        double delta, const QString &sale, const QString &once)
{
    if (productId.isEmpty())
        return false;
    if (delta == 0)
        return storedVariantStock(productId, variantLabel).has_value();
    local_core::LocalDb &store = localDb();
    bool found = false;
    store.atomically([&] { // invariant 2
        found = store.catalogue().applyVariantStockDeltaLocal(shopId(), productId, variantLabel, delta);
        if (found)
            store.outbox().enqueueStockDelta(shopId(), productId, delta, variantLabel, sale, once);
    });
    if (found)
        afterWrite();
    return found;
}

std::optional<double> RepositoryStock::storedVariantStock(
        const QString &productId, const QString &variantLabel)
{
    // Found as the store finds the variant it moves (CatalogueStore::applyVariantStockDeltaLocal).
    const std::optional<Json> row = localDb().catalogue().productRow(shopId(), productId);
    if (!row)
        return std::nullopt;
    const Json raw = decodeRaw(*row);
    const auto variants = raw.find("variants");
    if (variants == raw.end() || !variants->is_array())
        return std::nullopt;
    for (const Json &v : *variants) {
        if (!v.is_object()
                || local_core::variantLabelOf(base::jAnyText(v, "size"), base::jAnyText(v, "color"))
                        != variantLabel)
            continue;
        const auto stock = v.find("stock");
        return stock != v.end() && stock->is_number() ? stock->get<double>() : 0.0;
    }
    return std::nullopt;
}

void RepositoryStock::logStockMove(const StockMove &move)
{
    if (move.productId.isEmpty() || move.qty == 0)
        return;
    const Json data = {{"productId", base::toStd(move.productId)},
            {"productName", base::toStd(move.productName)}, {"type", base::toStd(move.type)},
            {"qty", move.qty}, {"balanceAfter", move.balanceAfter},
            {"reason", base::toStd(move.reason)}, {"byUser", base::toStd(move.byUser)},
            {"dateMs", clock().nowMs()}};
    localDb().documents().putDoc(shopId(), QStringLiteral("stock_moves"), newId(), data);
    // A ledger entry changes no order: the pending count stays as it is.
    requestPush();
}

QStringList RepositoryCatalogue::productImageUrls(const QStringList &ids, const QString &currency)
{
    QStringList urls;
    for (const CatalogueUpdate &u : productsByIds(ids, currency, Ingredients::Include)) {
        if (u.now && u.now->product.image.startsWith(QLatin1String("http")))
            urls << u.now->product.image;
    }
    return urls;
}

QStringList RepositoryCatalogue::shopImageUrls()
{
    QStringList urls = imageUrlsIn(repo().documents().shopConfig());
    for (const Json &d : repo().documents().docs(QStringLiteral("promotions")))
        urls << imageUrlsIn(d);
    return urls;
}

QCoro::Task<int> RepositoryCatalogue::prefetchImages(QString currency)
{
    if (!images())
        co_return 0;
    QStringList urls;
    try {
        for (const core::Product &p : loadProducts(currency, Ingredients::Include)) {
            if (p.image.startsWith(QLatin1String("http")))
                urls << p.image;
        }
        urls << shopImageUrls();
    } catch (const std::exception &e) {
        base::logLine(QStringLiteral("images: prefetch skipped: ") + base::errorText(e));
        co_return 0;
    }
    co_return co_await prefetchImageUrls(std::move(urls));
}

QCoro::Task<int> RepositoryCatalogue::prefetchImageUrls(QStringList urls)
{
    const QPointer<NetImageCache> cache = images();
    if (!cache || urls.isEmpty())
        co_return 0;
    urls.removeDuplicates();
    try {
        co_return co_await cache->prefetch(urls);
    } catch (const std::exception &e) {
        base::logLine(QStringLiteral("images: prefetch failed: ") + base::errorText(e));
        co_return 0;
    }
}

} // namespace data
