#include "core/tax/vat_report.h"

#include "base/json.h"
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
    // The stored amount of the order's last row (in the caller's rows), made money once.
    const base::Json *billField = nullptr;
    double value = 0;
    double exempt = 0;
};

// The rows' keys are snake case, which have no other spelling to look under.
const base::Json *vatRowField(const base::Json &row, std::string_view key)
{
    return base::jFind(row, key);
}

QString vatRowText(const base::Json &row, std::string_view key)
{
    const base::Json *v = vatRowField(row, key);
    return v ? FieldReader::textOf(*v) : QString();
}

double vatNumberOf(const base::Json *v)
{
    return v ? FieldReader::numberOf(*v).value_or(0.0) : 0.0;
}

template <class Rows>
VatReport vatReportOver(const Rows &rows, const TaxSettings &settings, const QString &currency)
{
    // Per order in first-seen order. The rows of an order mostly come together: the place is
    // looked up again only when the id changes.
    std::vector<OrderValues> byPlace;
    QHash<QString, qsizetype> placeOf;
    placeOf.reserve(qsizetype(rows.size() / 2));
    QString lastId;
    // The last row's id as stored, when it was a text: a row of the same order is known by
    // its bytes, without making its id a QString.
    std::string lastRawId;
    bool lastWasText = false;
    qsizetype last = -1;
    const bool anyExempt = !settings.exempt().isEmpty();
    for (const base::Json &row : rows) {
        if (!row.is_object())
            continue;
        const base::Json *idField = vatRowField(row, "order_id");
        const bool idIsText = idField && idField->is_string();
        const bool sameAsLast = last >= 0 && idIsText && lastWasText
                && idField->get_ref<const std::string &>() == lastRawId;
        if (!sameAsLast) {
            QString id = idField ? FieldReader::textOf(*idField) : QString();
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
            lastWasText = idIsText;
            if (idIsText)
                lastRawId = idField->get_ref<const std::string &>();
        }
        OrderValues &v = byPlace[size_t(last)];
        v.billField = vatRowField(row, "final_amount");
        const double value = vatNumberOf(vatRowField(row, "value"));
        v.value += value;
        if (anyExempt && settings.exempt().contains(vatRowText(row, "product_id")))
            v.exempt += value;
    }
    // A bill's VAT to the decimals its receipt shows, added in hundredths so the sum is exact;
    // the sums, whole in a kip shop, become money once.
    const int decimals = currency == u"LAK" ? 0 : 2;
    const auto hundredths = [](double x) { return qint64(base::roundHalfAway(x * 100, 0)); };
    VatReport report;
    report.totalSales = base::Money::ofUnits(0, currency);
    qint64 exemptHundredths = 0;
    qint64 vatHundredths = 0;
    for (const OrderValues &v : byPlace) {
        const base::Money bill = base::Money::fromDouble(vatNumberOf(v.billField), currency);
        report.totalSales += bill;
        const VatSplit split =
                vatIncluded(decimals, v.exempt, bill, v.value, settings.vatRate());
        exemptHundredths += hundredths(split.exempt);
        vatHundredths += hundredths(split.vat);
    }
    report.exemptTotal = base::Money::fromDouble(double(exemptHundredths) / 100, currency);
    report.vatTotal = base::Money::fromDouble(double(vatHundredths) / 100, currency);
    report.orders = qint64(byPlace.size());
    return report;
}

} // namespace

VatReport vatReport(const QList<base::Json> &rows, const TaxSettings &settings, const QString &currency)
{
    return vatReportOver(rows, settings, currency);
}

VatReport vatReport(const std::vector<base::Json> &rows, const TaxSettings &settings, const QString &currency)
{
    return vatReportOver(rows, settings, currency);
}

} // namespace core
