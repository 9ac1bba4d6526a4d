/*
 * Reads and edits the listing documents that sit beside the catalogue's products. Products come
 * from the catalogue and are filtered by the core rule, while listing fields live in a document
 * keyed by the product's id. Both writers merge, so the switch and the editor can change the same
 * document without wiping each other's keys.
 */
#include "data/storefront/listing_store.h"

#include "core/storefront/listing.h"
#include "data/store/pos_repository.h"

namespace data {

namespace {

const QString kListings = QStringLiteral("listings");

} // namespace

ListingStore::ListingStore(PosRepository &repository)
    : _repo(repository)
{ }

QList<core::Product> ListingStore::listableProducts(const QString &currency)
{
    QList<core::Product> out;
    for (core::Product &p : _repo.catalogue().loadProducts(currency))
        if (core::listableProduct(p))
            out.append(std::move(p));
    return out;
}

base::Json ListingStore::listing(const QString &productId)
{
    std::optional<base::Json> d = _repo.documents().doc(kListings, productId);
    if (!d || !d->is_object())
        return base::Json::object();
    // The document's id is taken out, leaving the caller the listing's own fields.
    d->erase("id");
    return *d;
}

void ListingStore::setVisible(const QString &productId, bool visible)
{
    _repo.documents().setDoc(
            kListings, productId, base::Json{{"visible", visible}}, PosRepository::Merge::Yes);
}

void ListingStore::save(const QString &productId, const base::Json &values)
{
    base::Json merge = values;
    // An editor may hold a copy read before the switch was changed; without this erase, saving it
    // would put the old "visible" back.
    merge.erase("visible");
    _repo.documents().setDoc(kListings, productId, merge, PosRepository::Merge::Yes);
}

QString ListingStore::shopName()
{
    const base::Json config = _repo.documents().shopConfig();
    const auto it = config.is_object() ? config.find("shopName") : config.end();
    // The type is tested before the text is taken, so a name stored as a number gives an empty
    // string instead of an exception.
    return config.is_object() && it != config.end() && it->is_string() ? QString::fromStdString(it->get<std::string>())
                                                                       : QString();
}

} // namespace data
