/*
 * Holds the lines being sold and puts the stock check ahead of each change that add and changeQty
 * make. Both measure demand with heldUnits and ask the gate before touching a line, so a refusal
 * leaves the cart as it was. Totals are not cached: total and thbPart walk the lines on each call,
 * and thbLine combines the two.
 */
#include "core/sale/cart.h"

#include "base/money.h"
#include "core/money/shop_currency.h"
#include "core/sale/line_merge.h"

namespace core {

namespace {

// Tests the label as heldUnits does, so the lines that ask the gate are among those being counted.
bool gated(const CartItem &line)
{
    return line.variantLabel.isEmpty() && line.product.trackStock;
}

} // namespace

GateAnswer gateAnswer(bool allowNegativeStock)
{
    return allowNegativeStock ? GateAnswer::Warn : GateAnswer::Block;
}

QString stockWarningText(const QString &name, qint64 available)
{
    return name + QStringLiteral(" ໃນລະບົບເຫຼືອ ") + QString::number(available)
            + QStringLiteral(" — ຂາຍໄດ້ (ສະຕັອກຈະຕິດລົບ) ຢ່າລືມເຕີມ");
}

QString outOfStockMessage(const QString &name, qint64 available, bool canManageStock)
{
    return name + u' '
            + (available < 1 ? QStringLiteral("ໝົດສະຕັອກແລ້ວ")
                             : QStringLiteral("ເຫຼືອພຽງ ") + QString::number(available))
            + QStringLiteral(" — ")
            + (canManageStock ? QStringLiteral("ເພີ່ມສະຕັອກກ່ອນ ຈຶ່ງຂາຍໄດ້")
                              : QStringLiteral("ແຈ້ງຫົວໜ້າຮ້ານໃຫ້ເພີ່ມສະຕັອກ"));
}

qint64 Cart::heldUnits(const QString &productId) const
{
    qint64 units = 0;
    // Sizes and packs of one product draw on the same stock: 2 singles and 1 pack of 6 make 8.
    for (const CartItem &l : _lines)
        if (l.variantLabel.isEmpty() && l.product.id == productId)
            units += l.quantity * l.unitQty;
    return units;
}

qint64 Cart::heldVariantUnits(const QString &productId, const QString &variantLabel) const
{
    qint64 units = 0;
    // An empty label matches nothing; without that test it would count the product's plain lines.
    for (const CartItem &l : _lines)
        if (!variantLabel.isEmpty() && l.variantLabel == variantLabel && l.product.id == productId)
            units += l.quantity * l.unitQty;
    return units;
}

bool Cart::add(const CartItem &line, const StockGate &gate)
{
    if (gated(line)) {
        const qint64 wanted = heldUnits(line.product.id) + line.quantity * line.unitQty;
        // The order matters: the gate may show a notice, so it runs only on a real shortage. With
        // 10 in stock and 8 held, a pack of 6 wants 14 and asks. An answer of false lets the line
        // in.
        if (line.product.stock < wanted && gate && gate(line.product.name, line.product.stock))
            return false;
    }
    if (line.imei.isEmpty()) {
        const QString sig = cartLineSig(line);
        for (CartItem &l : _lines) {
            if (l.imei.isEmpty() && cartLineSig(l) == sig) {
                l.quantity += line.quantity;
                // Adding the totals keeps exactly what both lines cost, with no unit price worked
                // out again.
                l.totalPrice += line.totalPrice;
                return true;
            }
        }
    }
    _lines << line;
    return true;
}

void Cart::changeQty(qsizetype index, qint64 change, const StockGate &gate)
{
    if (index < 0 || index >= _lines.size())
        return;
    CartItem &l = _lines[index];
    const qint64 qty = l.quantity + change;
    // Removal comes before the gate and must return at once, because `l` refers to the element
    // just removed.
    if (qty <= 0) {
        _lines.removeAt(index);
        return;
    }
    if (change > 0 && gated(l)) {
        // heldUnits already includes this line, so only the change is added. With 12 in stock and
        // one pack of 6 held, one more pack makes 12 and passes unasked. Decreases skip the check.
        const qint64 wanted = heldUnits(l.product.id) + change * l.unitQty;
        if (l.product.stock < wanted && gate && gate(l.product.name, l.product.stock))
            return;
    }
    l.setQuantity(qty);
}

void Cart::remove(qsizetype index)
{
    if (index >= 0 && index < _lines.size())
        _lines.removeAt(index);
}

base::Money Cart::total() const
{
    base::Money sum;
    for (const CartItem &l : _lines)
        sum += l.totalPrice;
    return sum;
}

CartThbPart Cart::thbPart() const
{
    CartThbPart part;
    for (const CartItem &l : _lines) {
        const Product &p = l.product;
        if (p.priceCurrency == QStringLiteral("THB") && p.priceForeign.isPositive()
                && p.priceM.isPositive()) {
            part.kip += l.totalPrice;
            // Converts at the product's own pair of prices: priceM 60,000 against 100 baht turns a
            // line total of 120,000 into 200 baht. The test above also keeps the divisor from
            // being zero.
            part.baht += l.totalPrice.toDouble() * p.priceForeign.perUnit() / p.priceM.toDouble();
        }
    }
    return part;
}

QString Cart::thbLine() const
{
    const CartThbPart part = thbPart();
    if (total().currency() != ShopCurrency::kip || part.baht <= 0)
        return {};
    // The baht lines are taken out of the kip figure so that nothing shows twice: a total of
    // 100,000 with 60,000 of baht lines leaves 40,000.
    return QStringLiteral("= ") + (total() - part.kip).format() + QStringLiteral(" ກີບ + ")
            + base::formatNumber(part.baht, u"#,##0.##") + QStringLiteral(" ບາດ");
}

} // namespace core
