/*
 * Turns pack units into editable row texts and back, keeping the price in whatever currency the
 * form uses.
 */
#include "core/catalogue/form/unit_rows.h"

#include "base/money.h"
#include "core/common/num_input.h"

#include <cmath>

namespace core {

UnitRowTexts unitRowTexts(const FormUnit &unit)
{
    UnitRowTexts t;
    t.name = unit.name;
    t.pieces = groupThousands(QString::number(unit.qty));
    t.barcode = unit.barcode;
    const double figure = unit.price.perUnit();
    // A zero price stays an empty text, which unitsFromRows reads back as 0. 1500 shows as "1,500"
    // and 2.5 as "2.50".
    if (figure != 0)
        t.price = base::formatNumber(figure, figure == std::trunc(figure) ? u"#,###" : u"#,##0.00");
    return t;
}

QList<FormUnit> unitsFromRows(const QList<UnitRowTexts> &rows)
{
    QList<FormUnit> out;
    for (const UnitRowTexts &r : rows) {
        const QString name = r.name.trimmed();
        // A row without a name is dropped whole, even with a price or barcode filled in.
        if (name.isEmpty())
            continue;
        out.append(FormUnit(name, UnitCost(tryParseDouble(r.price).value_or(0)),
                tryParseInt(r.pieces).value_or(1), r.barcode.trimmed()));
    }
    return out;
}

} // namespace core
