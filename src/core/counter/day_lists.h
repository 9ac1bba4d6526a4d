#pragma once

// Today's sales and expenses as the counter lists them. A reload puts the freshly read
// records first and keeps the earlier ones whose ids were not read again, so reading twice
// never duplicates a sale. Unreadable documents are skipped. Stateless; any thread.

#include "base/json.h"
#include "core/sale/expense.h"
#include "core/sale/order.h"

#include <QList>

#include <vector>

namespace core {

// Orders of store documents; an order whose own id is empty takes the document's "id". An
// unreadable date is the time of reading, from `clock`.
QList<Order> ordersFromDocs(
        const std::vector<base::Json> &docs, const QString &currency, const base::Clock &clock);
// Expenses whose "dateMs" (truncated; missing is 0) is at least `fromMs`, their amounts in
// `currency`.
QList<Expense> expensesFromDocs(const std::vector<base::Json> &docs, qint64 fromMs,
        const QString &currency, const base::Clock &clock);

// `loaded`, then the records of `earlier` whose ids are not in `loaded`.
QList<Order> mergeById(const QList<Order> &loaded, const QList<Order> &earlier);
QList<Expense> mergeById(const QList<Expense> &loaded, const QList<Expense> &earlier);

} // namespace core
