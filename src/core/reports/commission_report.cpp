/*
 * Groups a list of order documents by worker in one pass, then ranks the groups and sums them into
 * the report's totals. Documents are read leniently: a non-object is skipped and an unreadable
 * amount counts as 0, so one odd bill doesn't stop the report.
 */
#include "core/reports/commission_report.h"

#include "core/common/field_reader.h"

#include <algorithm>
#include <map>

namespace core {

namespace {

base::Money commissionAmount(const base::Json &doc, std::string_view key, const QString &currency)
{
    const base::Json *v = FieldReader(doc).find(key);
    return base::Money::fromDouble(v ? FieldReader::numberOf(*v).value_or(0.0) : 0.0, currency);
}

} // namespace

CommissionReport CommissionReport::tally(
        const std::vector<base::Json> &orders, const QString &currency)
{
    CommissionReport report;
    report.commission = base::Money::ofUnits(0, currency);
    // Compares the raw number of documents, before skipping, because the limit applies to what was
    // fetched and not to what is counted.
    report.limitReached = orders.size() >= size_t(kLimit);
    std::map<QString, size_t> index;
    for (const base::Json &doc : orders) {
        if (!doc.is_object())
            continue;
        const base::Json *status = FieldReader(doc).find("status");
        const QString state = status ? FieldReader::textOf(*status) : QString();
        if (state == QLatin1String("voided") || state == QLatin1String("awaiting"))
            continue;
        const base::Json *worker = FieldReader(doc).find("workerName");
        const QString name = worker ? FieldReader::textOf(*worker).trimmed() : QString();
        if (name.isEmpty())
            continue;
        // The map holds positions in the workers list. emplace keeps an existing entry, so a known
        // name returns its old position and a new one gets the slot about to be appended.
        auto [it, added] = index.emplace(name, report.workers.size());
        if (added)
            report.workers.push_back(
                    {name, 0, base::Money::ofUnits(0, currency), base::Money::ofUnits(0, currency)});
        // Taken only after the append, which may move the list's elements.
        WorkerCommission &w = report.workers[it->second];
        ++w.bills;
        w.commission += commissionAmount(doc, "workerCommission", currency);
        w.sales += commissionAmount(doc, "finalAmount", currency);
    }
    // Equal commissions keep the order in which the workers first appeared. Sorting makes the
    // positions in the map stale, so it must come after the last lookup.
    std::stable_sort(report.workers.begin(), report.workers.end(),
            [](const WorkerCommission &a, const WorkerCommission &b) { return a.commission > b.commission; });
    for (const WorkerCommission &w : report.workers) {
        report.bills += w.bills;
        report.commission += w.commission;
    }
    return report;
}

} // namespace core
