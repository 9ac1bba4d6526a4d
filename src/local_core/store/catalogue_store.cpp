/*
 * Reads and writes the rows of the products table, one shop at a time, through statements kept by
 * the database handle. A product is held twice in its row, as plain columns for filtering and
 * sorting and as its whole JSON in raw_json, and variant stock exists only in the JSON. Changes
 * run in a fixed order: the row is written, the products revision is raised if the decoded JSON
 * has become stale, and listeners are then told through fire. The private helpers stop short of
 * fire, leaving it to the public methods that wrap them.
 */
#include "local_core/store/catalogue_store.h"

#include "base/clock.h"
#include "base/json_reader.h"
#include "base/sqlite.h"
#include "local_core/savepoint.h"
#include "local_core/sql_values.h"

namespace local_core {

namespace {

using base::Json;

// Takes its argument by value, so the caller's JSON keeps its stock. Only the top-level key goes:
// stock inside the variants stays, so a change there still counts as a change of the product.
Json withoutStock(Json v)
{
    if (v.is_object())
        v.erase("stock");
    return v;
}

} // namespace

// Must compare with the stored JSON before the upsert, which overwrites it. Does not notify
// listeners; upsertProduct does that.
void CatalogueStore::writeProductRow(const LocalProduct &p)
{
    const std::string json = dumpText(p.raw);
    // The revision tells the repository to drop its cache of decoded products, so it moves
    // for every change but one of the stock alone (selling keeps the cache valid).
    std::optional<std::string> stored;
    {
        auto &st = _db->cached("SELECT raw_json FROM products WHERE shop_id = ? AND id = ?");
        // The cached statement outlives this call, so it is reset on every way out. The enclosing
        // block ends this read before the upsert below begins.
        ResetOnExit reset(st);
        st.bindAll(p.shopId, p.id);
        if (st.step())
            stored = st.textStd(0);
    }
    if (!stored) {
        raiseProductsRevision(p.shopId, p.id);
    } else if (*stored != json) {
        // Stored {"name":"Tea","stock":5} against a new stock of 4 leaves {"name":"Tea"} on both
        // sides, so the revision stays; a new name would raise it. Stored text that does not
        // decode to an object counts as changed.
        const std::optional<Json> old = decodeObject(*stored);
        if (!old || dumpText(withoutStock(*old)) != dumpText(withoutStock(p.raw)))
            raiseProductsRevision(p.shopId, p.id);
    }
    // The conflict key is shop and id together, so two shops can hold the same product id. The
    // values are bound in the order of the column list, id before shop_id, the reverse of the
    // WHERE clauses elsewhere here.
    _db->cached("INSERT INTO products (id, shop_id, name, category, price_m, cost, stock,"
                " low_stock, track_stock, is_available, is_ingredient, barcode, sort_order,"
                " raw_json, updated_ms) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"
                " ON CONFLICT(shop_id, id) DO UPDATE SET name = excluded.name,"
                " category = excluded.category, price_m = excluded.price_m,"
                " cost = excluded.cost, stock = excluded.stock, low_stock = excluded.low_stock,"
                " track_stock = excluded.track_stock, is_available = excluded.is_available,"
                " is_ingredient = excluded.is_ingredient, barcode = excluded.barcode,"
                " sort_order = excluded.sort_order, raw_json = excluded.raw_json,"
                " updated_ms = excluded.updated_ms")
            .bindAll(p.id, p.shopId, p.name, p.category, p.priceM, p.cost, p.stock, p.lowStock,
                    p.trackStock, p.isAvailable, p.isIngredient, p.barcode, p.sortOrder, json,
                    _clock.nowMs())
            .run();
}

void CatalogueStore::upsertProduct(const LocalProduct &product)
{
    writeProductRow(product);
    fire(QStringLiteral("products"), {product.id});
}

std::vector<Json> CatalogueStore::products(const QString &shopId, Ingredients ingredients, WithRaw withRaw)
{
    if (ingredients != Ingredients::Only)
        ++_catalogueReads;
// A macro rather than a constant, so that the list joins the neighbouring literals at compile
// time. It leaves out shop_id and raw_json, which spares reads without the raw JSON from loading
// it.
#define VX_PRODUCT_COLUMNS                                                                         \
  "id, shop_id, name, category, price_m, cost, stock, low_stock, track_stock, is_available,"       \
  " is_ingredient, barcode, sort_order, updated_ms"
    const bool all = ingredients == Ingredients::Include;
    const bool raw = withRaw == WithRaw::Yes;
    // Picks one of six fixed texts: three ingredient filters, each with or without the raw JSON.
    // The last branch is the one that leaves ingredients out.
    auto &st = ingredients == Ingredients::Only
            ? (raw ? _db->cached("SELECT * FROM products WHERE shop_id = ?"
                                 " AND is_ingredient = 1 ORDER BY sort_order, name")
                   : _db->cached("SELECT " VX_PRODUCT_COLUMNS " FROM products"
                                 " WHERE shop_id = ? AND is_ingredient = 1"
                                 " ORDER BY sort_order, name"))
            : all ? (raw ? _db->cached("SELECT * FROM products WHERE shop_id = ?"
                                        " ORDER BY sort_order, name")
                          : _db->cached("SELECT " VX_PRODUCT_COLUMNS " FROM products"
                                        " WHERE shop_id = ? ORDER BY sort_order, name"))
                   : (raw ? _db->cached("SELECT * FROM products WHERE shop_id = ?"
                                        " AND is_ingredient = 0 ORDER BY sort_order, name")
                          : _db->cached("SELECT " VX_PRODUCT_COLUMNS " FROM products"
                                        " WHERE shop_id = ? AND is_ingredient = 0"
                                        " ORDER BY sort_order, name"));
#undef VX_PRODUCT_COLUMNS
    ResetOnExit reset(st);
    st.bind(1, shopId);
    std::vector<Json> rows;
    while (st.step())
        rows.push_back(rowJson(st));
    return rows;
}

QStringList CatalogueStore::productIds(const QString &shopId, Ingredients ingredients)
{
    if (ingredients != Ingredients::Only)
        ++_catalogueReads;
    // The filters and the ORDER BY repeat those of products(); a change to one has to be made in
    // the other, or the ids no longer line up with the rows.
    auto &st = ingredients == Ingredients::Include
            ? _db->cached("SELECT id FROM products WHERE shop_id = ? ORDER BY sort_order, name")
            : ingredients == Ingredients::Only
            ? _db->cached("SELECT id FROM products WHERE shop_id = ? AND is_ingredient = 1"
                          " ORDER BY sort_order, name")
            : _db->cached("SELECT id FROM products WHERE shop_id = ? AND is_ingredient = 0"
                          " ORDER BY sort_order, name");
    ResetOnExit reset(st);
    st.bind(1, shopId);
    QStringList ids;
    while (st.step())
        ids << st.text(0);
    return ids;
}

std::vector<ProductKeys> CatalogueStore::productKeys(const QString &shopId)
{
    // The statement and order of products() for Ingredients::Include, so ties of sort order
    // and name come in the same order.
    auto &st = _db->cached(
            "SELECT id, name, barcode FROM products WHERE shop_id = ? ORDER BY sort_order, name");
    ResetOnExit reset(st);
    st.bind(1, shopId);
    std::vector<ProductKeys> out;
    while (st.step())
        out.push_back({st.text(0), st.text(1), st.text(2)});
    return out;
}

std::optional<Json> CatalogueStore::productRow(const QString &shopId, const QString &id)
{
    // Every column is selected because addVariantStock takes raw_json out of this row.
    auto &st = _db->cached("SELECT * FROM products WHERE shop_id = ? AND id = ?");
    ResetOnExit reset(st);
    st.bindAll(shopId, id);
    if (!st.step())
        return std::nullopt;
    return rowJson(st);
}

std::optional<CatalogueStore::NameAndStock> CatalogueStore::productNameAndStock(
        const QString &shopId, const QString &id)
{
    auto &st = _db->cached("SELECT name, stock FROM products WHERE shop_id = ? AND id = ?");
    ResetOnExit reset(st);
    st.bindAll(shopId, id);
    // No result means no such product; a product whose stock is not a number still gives a result,
    // with an empty stock.
    if (!st.step())
        return std::nullopt;
    NameAndStock out;
    // SQLite can hold a value of another kind in a column, and reading a number as text would
    // convert it, so the kind is checked first.
    const base::Statement::ColumnKind nameKind = st.columnKind(0);
    if (nameKind == base::Statement::ColumnKind::Text
            || nameKind == base::Statement::ColumnKind::Blob)
        out.name = QString::fromStdString(st.textStd(0));
    switch (st.columnKind(1)) {
    case base::Statement::ColumnKind::Integer:
        out.stock = double(st.int64(1));
        break;
    case base::Statement::ColumnKind::Real:
        out.stock = st.real(1);
        break;
    // Stock stays unset rather than 0, so the caller can tell an unknown stock from an empty
    // shelf.
    case base::Statement::ColumnKind::Text:
    case base::Statement::ColumnKind::Blob:
    case base::Statement::ColumnKind::Null:
        break;
    }
    return out;
}

// The revision is raised and listeners are told even when no row matched the id.
void CatalogueStore::deleteProduct(const QString &shopId, const QString &id)
{
    _db->cached("DELETE FROM products WHERE shop_id = ? AND id = ?").bindAll(shopId, id).run();
    raiseProductsRevision(shopId, id);
    fire(QStringLiteral("products"), {id});
}

// The addition happens inside the UPDATE, so nothing is read first. There is no floor: a stock of
// 1 with a delta of -3 becomes -2, while a NULL stock stays NULL and an unknown id changes
// nothing. Neither raw_json nor the revision is touched.
void CatalogueStore::addStock(const QString &shopId, const QString &productId, double delta)
{
    _db->cached("UPDATE products SET stock = stock + ? WHERE shop_id = ? AND id = ?")
            .bindAll(delta, shopId, productId)
            .run();
}

// Reads the product's JSON, changes one variant in it and writes the whole text back. The
// product's own stock column is left as it was.
bool CatalogueStore::addVariantStock(const QString &shopId, const QString &productId,
        const QString &variantLabel, double delta)
{
    const std::optional<Json> row = productRow(shopId, productId);
    if (!row)
        return false;
    const auto rawText = row->find("raw_json");
    std::optional<Json> raw =
            rawText != row->end() && rawText->is_string() ? decodeObject(rawText->get<std::string>())
                                                          : std::nullopt;
    if (!raw)
        return false;
    const auto variants = raw->find("variants");
    if (variants == raw->end() || !variants->is_array())
        return false;
    // Iterates by reference, so the edit lands in the JSON that is dumped below. The first variant
    // with the label takes the delta, and a later one with the same label is left alone.
    for (Json &v : *variants) {
        if (!v.is_object()
                || variantLabelOf(base::jAnyText(v, "size"), base::jAnyText(v, "color"))
                        != variantLabel)
            continue;
        const auto stock = v.find("stock");
        // A missing or non-numeric stock counts as 0, so a delta of 4 gives 4.
        const double before = stock != v.end() && stock->is_number() ? stock->get<double>() : 0.0;
        v["stock"] = base::jQuantity(before + delta);
        _db->cached("UPDATE products SET raw_json = ?, updated_ms = ? WHERE shop_id = ? AND id = ?")
                .bindAll(dumpText(*raw), _clock.nowMs(), shopId, productId)
                .run();
        // Variant stock lives in the product's JSON, which the repository caches decoded.
        raiseProductsRevision(shopId, productId);
        return true;
    }
    return false;
}

bool CatalogueStore::applyVariantStockDeltaLocal(const QString &shopId, const QString &productId,
        const QString &variantLabel, double delta)
{
    // Listeners hear of the change only if a variant was really updated.
    if (!addVariantStock(shopId, productId, variantLabel, delta))
        return false;
    fire(QStringLiteral("products"), {productId});
    return true;
}

// Unlike the variant form, this reports nothing back and notifies even when the product is not
// stored.
void CatalogueStore::applyStockDeltaLocal(const QString &shopId, const QString &productId, double delta)
{
    addStock(shopId, productId, delta);
    fire(QStringLiteral("products"), {productId});
}

} // namespace local_core
