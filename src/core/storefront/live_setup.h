#pragma once

// The rules of opening a live or adding items to one: the products offered (no toppings, no
// ingredients), the picker's search and preselected variants, one row per product or variant
// with its starting quantity and live price, the numbers as typed (digits and thousands
// separators only), the save's checks in order and the items sent. Plain values.

#include "core/catalogue/product.h"
#include "core/storefront/live_records.h"

#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace core {

// "1,500 ₭".
QString liveMoney(qint64 amount, const QString &currency);
// The digits of a typed number; none when it holds no digit.
std::optional<qint64> liveNumber(const QString &typed);

// The products a live may sell, in their order.
QList<Product> liveProducts(const std::vector<Product> &products);
// Name containing the trimmed lower-cased search, or a barcode equal to it; all when empty.
QList<Product> livePickerMatches(const QList<Product> &products, const QString &search);
// The variants preselected in the picker: those with stock above 0.
QList<int> livePreselected(const Product &product);
// "N ແບບ · ເຫຼືອ S" or "price[ · ເຫຼືອ stock]".
QString livePickerSubtitle(const Product &product, const QString &currency);

struct LiveRow
{
    Product product;
    int variant = -1;
    QString qty;   // as typed
    QString price; // as typed
    QString code;  // as typed, capitals

    static LiveRow of(const Product &product, int variant);
    double stock() const;
    QString label() const;
    // A variant row or a product that tracks stock is checked against its stock.
    bool counted() const { return variant >= 0 || product.trackStock; }
    LiveItemInput input() const;
};

class LiveSetupDraft
{
public:
    QList<LiveRow> rows;

    // Adds a row for each pair not already there (variant -1 for the product itself).
    void add(const Product &product, const QList<int> &variants);
    void remove(int index);

    // The first refusal: no rows, or a row whose quantity is not 1 or more.
    std::optional<QString> problem() const;
    // The rows whose quantity is above their stock, in order, each with its question.
    QList<std::pair<int, QString>> overStock() const;
    // The items sent: in add mode the open live's items first, codes kept.
    std::vector<LiveItemInput> inputs(const LiveDetail *open = nullptr) const;
};

} // namespace core
