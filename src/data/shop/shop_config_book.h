#pragma once

// The shop configuration's writes that reach beyond its own document: the save that merges
// the document and, with it, reprices foreign-priced products or converts the catalogue to a
// baht base; the later conversion of a baht shop's catalogue. Each is one store transaction:
// a failure leaves the document and every product as they were. Products are read in the
// currency of the shop's money settings as they are at the call (a save reads them in the base
// currency it sets). Borrows the repository and the settings; event-loop thread.

#include "base/json.h"
#include "core/money/baht_convert_plan.h"

#include <QList>
#include <QString>

#include <map>
#include <optional>

namespace core {
class ShopFinance;
}

namespace data {

class PosRepository;

class ShopConfigBook
{
public:
    using BahtConversion = core::BahtConversion;

    ShopConfigBook(PosRepository &repo, const core::ShopFinance &finance);

    // Every product document of the shop, ingredients included, as stored maps.
    QList<base::Json> productDocs();

    // Merges `config` into the shop's document; then, when `reprice` is given, recomputes the
    // kip prices of foreign-priced products from those rates; then, when `conversion` is
    // given, converts the catalogue to baht. One transaction; returns the products written.
    int save(const base::Json &config, const std::optional<std::map<QString, double>> &reprice,
            const std::optional<BahtConversion> &conversion);
    // Converts the catalogue of a shop already counting in baht; returns the products written.
    int convertToBaht(const BahtConversion &conversion);
    // Adds the car-wash categories the document lacks (after its own, in their order) and the
    // ten sample services under new ids, in one transaction; returns the services added.
    int seedCarWash();

private:
    int convertProducts(const BahtConversion &conversion);
    int repriceProducts(const std::map<QString, double> &rates);

    PosRepository &_repo;
    const core::ShopFinance &_finance;
};

} // namespace data
