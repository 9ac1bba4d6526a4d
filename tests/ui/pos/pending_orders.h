/*
 * Builds the order in memory through the core types and hands back its JSON, so a test can store a
 * document in the form toJson() writes without spelling out the fields.
 */
#pragma once

// Orders awaiting payment as other devices save them: one line of noodle soup, status
// "pending", dated at the given time.

#include "base/json.h"
#include "support/money_values.h"
#include "core/money/shop_currency.h"
#include "core/sale/order.h"

#include <QString>

#include <optional>

namespace pendingtest {

inline base::Json pendingOrder(const QString &id, qint64 dateMs, const QString &orderType = {},
        std::optional<QString> table = std::nullopt, qint64 queueNumber = 0)
{
    const core::Product soup(QStringLiteral("p-soup"), QStringLiteral("ເຝີ"), testmoney::kip(30000),
            QStringLiteral("Food"), QString());
    core::Order o(id, QStringLiteral("Noy"), core::DateTime::fromMs(dateMs),
            {core::CartItem(soup, QString(), QString(), {}, 1,
                    base::Money::fromDouble(30000, core::ShopCurrency::kip))},
            QStringLiteral("Pending"), base::Money::fromDouble(30000, core::ShopCurrency::kip),
            base::Money::fromDouble(0, core::ShopCurrency::kip),
            base::Money::fromDouble(30000, core::ShopCurrency::kip), queueNumber);
    // Set after construction and in lower case; the `Pending` given to the constructor is a
    // separate argument.
    o.status = QStringLiteral("pending");
    // An empty type leaves the order's own default in place.
    if (!orderType.isEmpty())
        o.orderType = orderType;
    o.tableName = std::move(table);
    return o.toJson();
}

} // namespace pendingtest
