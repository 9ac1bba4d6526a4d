/*
 * Carries out the shop configuration changes that also touch the catalogue. The public writing
 * methods open the store transaction; the private helpers open none and rely on being called
 * inside one. Both helpers go through rewriteProducts, which loads the products, asks a change
 * function about each and saves those it answers for. The currency is taken from the borrowed
 * money settings at the time of each call.
 */
#include "data/shop/shop_config_book.h"

#include "core/catalogue/category_def.h"
#include "core/catalogue/product.h"
#include "core/money/baht_convert_plan.h"
#include "core/money/shop_currency.h"
#include "core/money/shop_finance.h"
#include "data/store/pos_repository.h"

#include <algorithm>

namespace data {

namespace {

// Writes the changed fields of each product `change` gives, read and written back in
// `currency`, the shop's; returns how many were written.
template <class Change>
int rewriteProducts(PosRepository &repo, const QString &currency, const Change &change)
{
    int written = 0;
    for (const core::Product &p : repo.catalogue().loadProducts(currency, PosRepository::Ingredients::Include)) {
        base::Json stored = p.toJson();
        // No value means the product needs no change; it is neither saved nor counted.
        const std::optional<base::Json> fields = change(stored);
        if (!fields)
            continue;
        // Lays the returned keys over the product's full map, so the fields the change does not
        // name are saved back with the values they were loaded with.
        for (auto it = fields->begin(); it != fields->end(); ++it)
            stored[it.key()] = it.value();
        // Must use the same currency as the load above, or the amounts would be read back in
        // another unit than they were written in.
        repo.catalogue().saveProduct(core::Product::fromJson(stored, currency));
        ++written;
    }
    return written;
}

// `name` is UTF-8 text for display, while `category` is the plain key of one of
// carWashCategories().
struct SampleService
{
    const char *name;
    const char *category;
    qint64 kip; // its price
};

// Each category key used here has to exist in carWashCategories(), otherwise the seeded service
// would point to a category the seeding does not add.
constexpr SampleService kCarWashServices[] = {{"ລ້າງລົດເກ໋ງ", "wash", 40000}, {"ລ້າງລົດກຣະບະ", "wash", 50000},
        {"ລ້າງລົດ SUV/ຕູ້", "wash", 60000}, {"ລ້າງ + ດູດຝຸ່ນ (ເກ໋ງ)", "wash", 60000},
        {"ດູດຝຸ່ນ/ທຳຄວາມສະອາດພາຍໃນ", "vacuum", 30000}, {"ຟອກເບາະ", "vacuum", 150000},
        {"ລ້າງເຄຣື່ອງ", "cw_addon", 50000}, {"ຢາງດຳ/ຂັດຢາງ", "cw_addon", 20000},
        {"ເຄືອບແກ້ວ/ຂັດເຄລືອບສີ", "coat", 300000}, {"ຂັດສີ", "coat", 250000}};

QList<core::CategoryDef> carWashCategories()
{
    return {{QStringLiteral("wash"), QStringLiteral("ລ້າງລົດ"), QStringLiteral("clean")},
            {QStringLiteral("vacuum"), QStringLiteral("ດູດຝຸ່ນ/ພາຍໃນ"), QStringLiteral("clean")},
            {QStringLiteral("coat"), QStringLiteral("ເຄືອບ/ຂັດສີ"), QStringLiteral("star")},
            {QStringLiteral("cw_addon"), QStringLiteral("ບໍລິການເສີມ"), QStringLiteral("tool")}};
}

} // namespace

ShopConfigBook::ShopConfigBook(PosRepository &repo, const core::ShopFinance &finance)
    : _repo(repo)
    , _finance(finance)
{ }

QList<base::Json> ShopConfigBook::productDocs()
{
    QList<base::Json> out;
    for (const core::Product &p :
            _repo.catalogue().loadProducts(_finance.code(), PosRepository::Ingredients::Include))
        out.append(p.toJson());
    return out;
}

int ShopConfigBook::save(const base::Json &config, const std::optional<std::map<QString, double>> &reprice,
        const std::optional<BahtConversion> &conversion)
{
    int written = 0;
    _repo.atomically([&] {
        // The order matters: the document first, then the reprice, then the conversion, which
        // loads the products again and so works on the prices just recomputed.
        _repo.documents().saveShopConfig(config);
        if (reprice)
            written += repriceProducts(*reprice);
        // The result counts writes, not distinct products: one that is repriced and then converted
        // adds 2.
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

// The categories are checked against those already there, the services are not: a second run adds
// no category but ten more products.
int ShopConfigBook::seedCarWash()
{
    int added = 0;
    _repo.atomically([&] {
        const base::Json config = _repo.documents().shopConfig();
        QList<core::CategoryDef> categories;
        // A missing list, or one that is not an array, starts empty. Entries that are not objects
        // are passed over, and as the whole list is written back below, they do not return to the
        // document.
        if (const auto it = config.find("categories"); it != config.end() && it->is_array()) {
            for (const base::Json &entry : *it)
                if (entry.is_object())
                    categories.append(core::CategoryDef::fromJson(entry));
        }
        for (const core::CategoryDef &wash : carWashCategories()) {
            // Compared by value() alone, so a category the shop already has under the same value
            // keeps its own other fields.
            const bool present = std::any_of(categories.begin(), categories.end(),
                    [&](const core::CategoryDef &c) { return c.value() == wash.value(); });
            if (!present)
                categories.append(wash);
        }
        base::Json list = base::Json::array();
        for (const core::CategoryDef &c : categories)
            list.push_back(c.toJson());
        _repo.documents().saveShopConfig(base::Json{{"categories", list}});
        for (const SampleService &s : kCarWashServices) {
            core::Product p;
            p.name = QString::fromUtf8(s.name);
            p.category = QString::fromLatin1(s.category);
            p.priceM = core::shopMoney(double(s.kip), core::ShopCurrency::kip);
            // A service has no stock to run down.
            p.trackStock = false;
            p.isAvailable = true;
            p.lowStockThreshold = 5;
            p.toppingFor = QStringLiteral("all");
            _repo.catalogue().saveNewProduct(p);
            ++added;
        }
    });
    return added;
}

// Call inside a transaction: products are saved one by one, and a failure halfway would otherwise
// leave part of the catalogue converted.
int ShopConfigBook::convertProducts(const BahtConversion &conversion)
{
    return rewriteProducts(_repo, _finance.code(), [&](const base::Json &p) {
        return core::productToBahtBase(p, conversion.convertKip, conversion.rate);
    });
}

// Needs the caller's transaction just as convertProducts does; products for which
// core::repriceForeign gives nothing stay untouched.
int ShopConfigBook::repriceProducts(const std::map<QString, double> &rates)
{
    return rewriteProducts(
            _repo, _finance.code(), [&](const base::Json &p) { return core::repriceForeign(p, rates); });
}

} // namespace data
