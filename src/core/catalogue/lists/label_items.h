#pragma once

// Barcode label lines of products: one per plain product, per variant or per pack unit, with
// a made code for every line that has none. Pure: the caller stores the returned code
// updates (all in one batch) and prints the lines.

#include "base/money.h"
#include "core/catalogue/lists/label_print_data.h"
#include "core/catalogue/product.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace core {

struct LabelItem
{
    QString name;
    QString sub; // the variant label, the pack unit's name, or empty
    QString code;
    base::Money price; // in the shop's currency
    int copies = 1;
};

// How many labels a line gets.
enum class LabelCopyMode { One = 0, Fixed = 1, ByStock = 2 };

// The fields of one product to store because codes were made for it.
struct LabelCodeUpdate
{
    QString productId;
    std::optional<QList<ProductVariant>> variants; // every variant, made codes filled in
    std::optional<QList<ProductUnit>> units; // every unit, made codes filled in
    std::optional<QString> barcode;
};

struct LabelPlan
{
    QList<LabelItem> items; // in the order made, copies above 0 only
    QList<LabelCodeUpdate> updates;
};

// "2", six digits of a stable hash of the id (of id + "#" + attempt for attempt above 0),
// then the suffix padded to two digits ("100" keeps three). The same on every device.
QString madeLabelCode(const QString &productId, int suffix, int attempt = 0);

// The label lines of `products` in order. `shopCodes` holds every barcode of the shop
// (products, variants, units): a made code that meets one of them, or one made earlier in
// this call, is made again from the id with "#1", "#2" ... until it is free, so a scan never
// finds two products. Codes already stored stay as they are (trimmed). Prices are money in
// `currency`, the shop's.
LabelPlan planLabelItems(const QList<Product> &products, LabelCopyMode mode, int count,
        const QString &currency, QSet<QString> shopCodes = {});

// What the label printer paths draw: the price as the money it is, grouped by thousands,
// without the currency sign.
QList<LabelPrintData> labelPrintData(const QList<LabelItem> &items);

} // namespace core
