/*
 * Turns stored documents into the day's orders and expenses, and joins a fresh read with the list
 * already held. A document that throws while being read is skipped alone, so the rest of the list
 * survives.
 */
#include "core/counter/day_lists.h"

#include "core/common/field_reader.h"

#include <nlohmann/json.hpp>

#include <QSet>

namespace core {

namespace {

template<typename T>
QList<T> merged(const QList<T> &loaded, const QList<T> &earlier)
{
    // Only the ids of the fresh read are collected, so on a shared id the fresh record wins:
    // loaded 2, 3 with earlier 1, 2 gives 2, 3, 1.
    QSet<QString> ids;
    for (const T &r : loaded)
        ids.insert(r.id);
    QList<T> out = loaded;
    for (const T &r : earlier)
        if (!ids.contains(r.id))
            out << r;
    return out;
}

} // namespace

QList<Order> ordersFromDocs(
        const std::vector<base::Json> &docs, const QString &currency, const base::Clock &clock)
{
    QList<Order> out;
    for (const base::Json &d : docs) {
        try {
            Order o = Order::fromJson(d, currency, clock);
            if (o.id.isEmpty())
                o.id = FieldReader(d).anyText("id");
            out << std::move(o);
        } catch (const std::exception &) {
            // An order that does not read is left out of the day's list.
        }
    }
    return out;
}

QList<Expense> expensesFromDocs(
        const std::vector<base::Json> &docs, qint64 fromMs, const QString &currency,
        const base::Clock &clock)
{
    QList<Expense> out;
    for (const base::Json &d : docs) {
        qint64 ms = 0;
        if (d.is_object())
            if (const auto it = d.find("dateMs"); it != d.end() && it->is_number())
                ms = qint64(it->get<double>());
        // The date is tested before the expense is built, so older ones cost no full read. A
        // missing or non-numeric "dateMs" stays 0 and is dropped whenever fromMs is positive.
        if (ms < fromMs)
            continue;
        try {
            out << Expense::fromJson(d, currency, clock);
        } catch (const std::exception &) {
        }
    }
    return out;
}

QList<Order> mergeById(const QList<Order> &loaded, const QList<Order> &earlier)
{
    return merged(loaded, earlier);
}

QList<Expense> mergeById(const QList<Expense> &loaded, const QList<Expense> &earlier)
{
    return merged(loaded, earlier);
}

} // namespace core
