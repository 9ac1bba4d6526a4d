#pragma once

// The figures and texts of the stock room's dialogs: counts read from number fields, the
// previews, the restock cost field's opening text and the label copies' answer. Pure; any
// thread.

#include "core/money/unit_cost.h"

#include <QString>

#include <optional>

namespace core {

// A whole count typed in a number field, grouping commas removed; none for "", "abc", "1.5".
std::optional<qint64> typedWholeCount(const QString &text);
// The same, 0 when it is not a whole number.
qint64 typedCountOrZero(const QString &text);
// A cost per piece typed in a cost field, grouping commas and blanks removed; 0 when it is
// none.
UnitCost typedCost(const QString &text);

// "− 12 ອັນ  →  ສະຕັອກໃໝ່: -7 ⚠️ ຕິດລບ!"
QString stockOutPreview(double stock, qint64 pieces);
// "+ 36 ໜ່ວຍຖານ  →  ສະຕັອກໃໝ່: 36"
QString restockPreview(double stock, qint64 pieces);
// The restock cost field's opening text: the whole cost grouped ("1,200.5"), "" for no cost,
// so a field left as it opened keeps the cost it shows.
QString restockCostText(UnitCost cost);

// The label copies prompt's answer: the mode as chosen and the field's count (trimmed,
// grouping commas removed), 1 when it is none, held within 1 to 999.
struct LabelCopies
{
    int mode = 0; // 0 one each, 1 `copies` each, 2 by stock
    int copies = 1;
};
LabelCopies labelCopiesOf(int mode, const QString &countText);

} // namespace core
