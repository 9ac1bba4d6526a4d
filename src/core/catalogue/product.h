#pragma once

// The catalogue record of the whole system: what the product grid shows, what a cart line
// carries, what stock counts refer to. toJson() is the stored form: the repository keeps it
// as the product's raw JSON, and other devices read it back with fromJson(). A product is not
// changed after construction by convention; copyWith() and withId() make changed copies.
// The prices are money in the currency the product was decoded in (the shop's): a stored
// fractional price reads as the money it shows, rounded once; costs and quantities are kept as
// stored. Value type; any thread.

#include "base/json.h"
#include "base/money.h"
#include "core/common/ordered_map.h"
#include "core/catalogue/product_unit.h"
#include "core/catalogue/product_variant.h"
#include "core/catalogue/recipe_line.h"
#include "core/money/unit_cost.h"

#include <QList>
#include <QString>

#include <optional>

namespace core {

struct Product
{
    QString id;
    QString name;
    QString category; // the category's stored value ("Drink", "Topping", ...)
    QString image; // empty, a web address, an "assets" path or a "data:image" URL
    base::Money priceM; // the price of size M, or the only price
    base::Money priceL; // 0: size L not offered
    UnitCost cost; // per stock unit, in the shop's currency
    base::Money priceS; // 0: size S not offered
    bool isCheese = false;
    bool isAvailable = true;
    bool trackStock = false;
    double stock = 0; // may go negative when selling below zero is allowed; recipe fractions
    qint64 lowStockThreshold = 5;
    QString toppingFor = QStringLiteral("all"); // "all", "drink" or "food"
    QString barcode;
    QString expiryDate; // ISO date text, empty when none
    QList<ProductUnit> units;
    QList<ProductVariant> variants; // when not empty, stock is held per variant
    bool serialized = false; // sold unit by unit with a serial number (IMEI)
    qint64 warrantyMonths = 0;
    QString deviceType; // "phone", "computer", "tablet", "printer", "accessory", "other"
    QString brand;
    bool isIngredient = false;
    QString unit;
    QList<RecipeLine> recipe;
    TextMap specs;
    base::Money wholesalePrice; // 0 when none
    QString priceCurrency = QStringLiteral("LAK"); // "LAK", "THB", "USD" or "CNY"
    UnitCost priceForeign; // per piece, in priceCurrency; a rate, 35.5 baht stays 35.5
    UnitCost costForeign; // per stock unit, in priceCurrency; 0 when none
    TextMap sizeNames; // keys "S", "M", "L"
    TextMap variantAxes; // keys "a", "b"

    Product() = default;
    Product(QString id, QString name, base::Money priceM, QString category, QString image)
        : id(std::move(id))
        , name(std::move(name))
        , category(std::move(category))
        , image(std::move(image))
        , priceM(priceM)
    { }

    // Reads a stored product map, its prices (its pack units' and variants' too) as money in
    // `currency`, the shop's; DecodeError when id, name, category or image is not a text,
    // priceM is not a number, or any other key holds a value of the wrong kind;
    // base::MoneyOverflow when a price is past what money holds.
    static Product fromJson(const base::Json &map, const QString &currency);
    // Reads a document of the shop's product collection: the id is the document's, missing
    // name, price and category take "", 0 and "Drink"; only wrong kinds, a price past what
    // money holds and a document without data are refused.
    static Product fromFirestore(const QString &docId, const base::Json &data, const QString &currency);
    static Product fromDoc(const QString &docId, const base::Json &data, const QString &currency)
    {
        return fromFirestore(docId, data, currency);
    }
    base::Json toJson() const;

    // Fields a copy may replace; the id and the low-stock threshold always stay.
    struct Changes
    {
        std::optional<QString> name{}, image{};
        std::optional<base::Money> priceM{}, priceS{}, priceL{};
        std::optional<UnitCost> cost{};
        std::optional<QString> category{};
        std::optional<bool> isCheese{}, isAvailable{}, trackStock{};
        std::optional<double> stock{};
        std::optional<QString> toppingFor{}, barcode{}, expiryDate{};
        std::optional<QList<ProductUnit>> units{};
        std::optional<QList<ProductVariant>> variants{};
        std::optional<TextMap> variantAxes{};
        std::optional<bool> serialized{};
        std::optional<qint64> warrantyMonths{};
        std::optional<QString> deviceType{}, brand{};
        std::optional<TextMap> specs{};
        std::optional<base::Money> wholesalePrice{};
        std::optional<QString> priceCurrency{};
        std::optional<UnitCost> priceForeign{};
        std::optional<UnitCost> costForeign{};
        std::optional<bool> isIngredient{};
        std::optional<QString> unit{};
        std::optional<QList<RecipeLine>> recipe{};
        std::optional<TextMap> sizeNames{};
    };
    Product copyWith(const Changes &changes) const;
    // The product written and read back under another id: every list and map a fresh copy.
    Product withId(const QString &newId) const;

    // The price of size "S" or "L" when offered, else priceM.
    base::Money priceForSize(const QString &size) const;
    // With variants, the sum of their positive stocks; otherwise `stock`.
    double sellableStock() const;
    bool lowStock() const;
    bool soldOut() const;
    // The names of the two variant axes; "ໄຊ" (size) and "ສີ" (colour) when not named.
    QString axisA() const;
    QString axisB() const;
};

// A stored price figure as money in `currency`, rounded once; a whole figure is taken as it is.
// Every price of a product map (its own, its pack units', its variants') is read through it.
base::Money storedProductPrice(double figure, const QString &currency);

} // namespace core
