#include "core/catalogue/form/unit_rows.h"

#include "base/money.h"
#include "core/common/num_input.h"

#include <cmath>

namespace core {

UnitRowTexts unitRowTexts(const ProductUnit &unit)
{
    UnitRowTexts t;
    t.name = unit.name;
    t.pieces = groupThousands(QString::number(unit.qty));
    t.barcode = unit.barcode;
    if (unit.price != 0) {
        t.price = base::formatNumber(unit.price,
                unit.price == std::trunc(unit.price) ? u"#,###" : u"#,##0.00");
    }
    return t;
}

QList<ProductUnit> unitsFromRows(const QList<UnitRowTexts> &rows)
{
    QList<ProductUnit> out;
    for (const UnitRowTexts &r : rows) {
        const QString name = r.name.trimmed();
        if (name.isEmpty())
            continue;
        out.append(ProductUnit(name, tryParseDouble(r.price).value_or(0),
                tryParseInt(r.pieces).value_or(1), r.barcode.trimmed()));
    }
    return out;
}

} // namespace core
