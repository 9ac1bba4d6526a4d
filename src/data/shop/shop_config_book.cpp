#include "data/shop/shop_config_book.h"

#include "core/catalogue/product.h"
#include "core/money/baht_convert_plan.h"
#include "data/store/pos_repository.h"

namespace data {

namespace {

// Writes the changed fields of each product `change` gives; returns how many were written.
template <class Change>
int rewriteProducts(PosRepository &repo, const Change &change)
{
    int written = 0;
    for (const core::Product &p : repo.loadProducts(PosRepository::Ingredients::Include)) {
        base::Json stored = p.toJson();
        const std::optional<base::Json> fields = change(stored);
        if (!fields)
            continue;
        for (auto it = fields->begin(); it != fields->end(); ++it)
            stored[it.key()] = it.value();
        repo.saveProduct(core::Product::fromJson(stored));
        ++written;
    }
    return written;
}

} // namespace

ShopConfigBook::ShopConfigBook(PosRepository &repo)
    : _repo(repo)
{ }

QList<base::Json> ShopConfigBook::productDocs()
{
    QList<base::Json> out;
    for (const core::Product &p : _repo.loadProducts(PosRepository::Ingredients::Include))
        out.append(p.toJson());
    return out;
}

int ShopConfigBook::save(const base::Json &config, const std::optional<std::map<QString, double>> &reprice,
        const std::optional<BahtConversion> &conversion)
{
    int written = 0;
    _repo.atomically([&] {
        _repo.saveShopConfig(config);
        if (reprice)
            written += repriceProducts(*reprice);
        if (conversion)
            written += convertProducts(*conversion);
    });
    return written;
}

int ShopConfigBook::convertToBaht(const BahtConversion &conversion)
{
    int written = 0;
    _repo.atomically([&] { written = convertProducts(conversion); });
    return written;
}

int ShopConfigBook::convertProducts(const BahtConversion &conversion)
{
    return rewriteProducts(_repo, [&](const base::Json &p) {
        return core::productToBahtBase(p, conversion.convertKip, conversion.rate);
    });
}

int ShopConfigBook::repriceProducts(const std::map<QString, double> &rates)
{
    return rewriteProducts(_repo, [&](const base::Json &p) { return core::repriceForeign(p, rates); });
}

} // namespace data
