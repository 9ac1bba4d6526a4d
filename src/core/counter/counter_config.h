#pragma once

// The keys of the shop configuration (config/main) that steer the counter, read into typed
// values. Each key has its own rule for a missing value or one of another type (the counter
// keeps what it had, or takes a default), so an `optional` here means "leave the counter's
// field as it is". Reading never fails. Value type; any thread.

#include "base/json.h"
#include "core/catalogue/category_def.h"
#include "core/catalogue/categories/category_list.h"
#include "core/money/whole_units.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace core {

struct CounterConfig
{
    // Set only for a non-empty list with at least one map entry of a non-empty value.
    std::optional<QList<CategoryDef>> categories;
    // Trimmed texts; empty ones never erase a cached header value.
    QString shopName;
    QString shopAddress;
    QString shopPhone;
    QString logo;
    QString qr;
    bool sendPosToKitchen = false;
    bool agriMode = false;
    bool allowNegativeStock = false;
    std::optional<bool> useTableOrders; // only when the key is present
    std::optional<bool> useHoldBills;
    std::optional<QString> holdKind; // only when a text
    std::optional<QString> holdA5Style;
    std::optional<QString> holdTerms;
    std::optional<bool> carWashMode;
    std::optional<QStringList> carWashWorkers; // a comma list in a text
    std::optional<WholeUnits> carWashCommission; // only when a number, rounded once
    QString paymentEmvText; // trimmed; a baht shop uses none of it (paymentEmvFor)
    QString unitLabel = QStringLiteral("ໂຕະ"); // also for a blank label
    QString tableNumbers;
    QString stationsJson = QStringLiteral("[]");
    std::optional<bool> multiCurrency; // only when the key is present
    std::optional<double> rateThb; // numeric entries of exchangeRates
    std::optional<double> rateUsd;
    std::optional<double> rateCny;

    static CounterConfig read(const base::Json &config);

    // The payment payload in force: none for a shop that does not keep kip.
    QString paymentEmvFor(bool kipShop) const { return kipShop ? paymentEmvText : QString(); }
    // The `multi_currency` preference to write, if any: a baht shop always false.
    std::optional<bool> multiCurrencyFor(bool kipShop) const
    {
        return kipShop ? multiCurrency : std::optional<bool>(false);
    }
};

// Whether two category lists show the same tabs (value, label and icon at every position);
// then the tabs stay and only kinds and size names change.
bool sameTabs(const QList<CategoryDef> &a, const QList<CategoryDef> &b);
// The selected tab after a rebuild: kept when it still exists, else the first.
int tabIndexAfter(int current, qsizetype newCount);

// The JSON text of the category labels kept for receipts: [{"value", "label"}, ...].
QString categoryLabelsJson(const QList<CategoryDef> &categories);

} // namespace core
