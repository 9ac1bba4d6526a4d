#include "core/tax/vat_report.h"

#include "core/common/field_reader.h"
#include "core/tax/tax_settings.h"
#include "core/tax/vat_split.h"

#include <QHash>
#include <QStringList>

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

} // namespace

VatReport vatReport(const QList<base::Json> &rows, const TaxSettings &settings, int decimals)
{
    QStringList order; // first-seen order of the order ids
    QHash<QString, OrderValues> byOrder;
    for (const base::Json &row : rows) {
        if (!row.is_object())
            continue;
        const QString id = rowText(row, "order_id");
        if (!byOrder.contains(id))
            order << id;
        OrderValues &v = byOrder[id];
        v.finalAmount = numberAt(row, "final_amount");
        const double value = numberAt(row, "value");
        v.value += value;
        if (settings.exempt().contains(rowText(row, "product_id")))
            v.exempt += value;
    }
    VatReport report;
    for (const QString &id : order) {
        const OrderValues &v = byOrder[id];
        report.totalSales += v.finalAmount;
        const VatSplit split =
                vatIncluded(decimals, v.exempt, v.finalAmount, v.value, settings.vatRate());
        report.exemptTotal += split.exempt;
        report.vatTotal += split.vat;
    }
    report.orders = order.size();
    return report;
}

} // namespace core
