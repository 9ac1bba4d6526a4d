/*
 * Turns a reconcile result into display text, choosing between failure, nothing changed and a list
 * of changes, in that order.
 */
#include "data/stock/stock_reconcile_view.h"

#include "base/money.h"

namespace data {

namespace {

QString reconcileFigure(const base::Json &change, const char *key)
{
    auto it = change.find(key);
    if (it == change.end() || !it->is_number())
        return QStringLiteral("0");
    return base::formatWhole(it->get<double>());
}

// A missing or null name gives an empty text; a name that is not a string is shown as its JSON
// text, so the number 12 reads "12".
QString reconcileName(const base::Json &change)
{
    auto it = change.find("name");
    if (it == change.end() || it->is_null())
        return {};
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    return QString::fromStdString(it->dump());
}

} // namespace

StockReconcileView stockReconcileView(const StockReconcileResult &result)
{
    StockReconcileView view;
    // A message marks a failure and is tested first, so the view then has no rows even if changes
    // are present.
    if (result.message) {
        view.title = QStringLiteral("ດຶງຍອດສະຕັອກບໍ່ສຳເລັດ");
        view.body = *result.message + QStringLiteral("\n\nກວດເນັດ ແລ້ວລອງໃໝ່");
        return view;
    }
    if (result.changes.empty()) {
        view.title = QStringLiteral("✅ ສະຕັອກກົງກັບເຊີເວີແລ້ວ");
        view.body = QStringLiteral("ບໍ່ມີສິນຄ້າໃດຕ້ອງປັບ");
        return view;
    }
    view.title = QStringLiteral("📦 ປັບສະຕັອກໃຫ້ກົງເຊີເວີ %1 ລາຍການ").arg(result.changes.size());
    view.body = QStringLiteral("ສະຕັອກໃນເຄື່ອງນີ້ບໍ່ກົງກັບເຊີເວີ — ປັບໃຫ້ແລ້ວ (ການຂາຍທີ່ຍັງບໍ່ສົ່ງ ນັບໃຫ້ຄືເກົ່າ):");
    for (const base::Json &change : result.changes) {
        // Without this skip, an entry that is no object would show as a nameless row "0 → 0".
        if (!change.is_object())
            continue;
        view.rows.append({reconcileName(change),
                reconcileFigure(change, "before") + QStringLiteral(" → ") + reconcileFigure(change, "after")});
    }
    return view;
}

} // namespace data
