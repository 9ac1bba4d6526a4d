#include "core/tax/vat_report.h"

#include "core/common/field_reader.h"
#include "core/tax/tax_settings.h"
#include "core/tax/vat_split.h"

#include <QHash>
#include <QStringList>

#include <vector>

namespace core {

namespace {

struct OrderValues
{
    double finalAmount = 0;
    double value = 0;
    double exempt = 0;
};

QString rowText(const base::Json &row, std::string_view key)
{
    return FieldReader(row).anyText(key);
}

double numberAt(const base::Json &row, std::string_view key)
{
    const base::Json *v = FieldReader(row).find(key);
    return v ? FieldReader::numberOf(*v).value_or(0.0) : 0.0;
}

template <class Rows>
VatReport vatReportOver(const Rows &rows, const TaxSettings &settings, int decimals)
{
    // Per order in first-seen order. The rows of an order mostly come together: the place is
    // looked up again only when the id changes.
    std::vector<OrderValues> byPlace;
    QHash<QString, qsizetype> placeOf;
    placeOf.reserve(qsizetype(rows.size() / 2));
    QString lastId;
    qsizetype last = -1;
    const bool anyExempt = !settings.exempt().isEmpty();
    for (const base::Json &row : rows) {
        if (!row.is_object())
            continue;
        QString id = rowText(row, "order_id");
        if (last < 0 || id != lastId) {
            const auto found = placeOf.constFind(id);
            if (found == placeOf.cend()) {
                last = qsizetype(byPlace.size());
                byPlace.emplace_back();
                placeOf.insert(id, last);
            } else {
                last = *found;
            }
            lastId = std::move(id);
        }
        OrderValues &v = byPlace[size_t(last)];
        v.finalAmount = numberAt(row, "final_amount");
        const double value = numberAt(row, "value");
        v.value += value;
        if (anyExempt && settings.exempt().contains(rowText(row, "product_id")))
            v.exempt += value;
    }
    VatReport report;
    for (const OrderValues &v : byPlace) {
        report.totalSales += v.finalAmount;
        const VatSplit split =
                vatIncluded(decimals, v.exempt, v.finalAmount, v.value, settings.vatRate());
        report.exemptTotal += split.exempt;
        report.vatTotal += split.vat;
    }
    report.orders = qint64(byPlace.size());
    return report;
}

} // namespace

VatReport vatReport(const QList<base::Json> &rows, const TaxSettings &settings, int decimals)
{
    return vatReportOver(rows, settings, decimals);
}

VatReport vatReport(const std::vector<base::Json> &rows, const TaxSettings &settings, int decimals)
{
    return vatReportOver(rows, settings, decimals);
}

} // namespace core
