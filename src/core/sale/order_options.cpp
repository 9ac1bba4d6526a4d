/*
 * Holds what the cashier picks for one product and turns it into a cart line. The constructor
 * settles the category kind, which decides the toppings on offer and whether ice or spiciness
 * reaches the line. The setters and toggles then change the choices, and line() reads them all at
 * once, so it can be called again after any change.
 */
#include "core/sale/order_options.h"

#include "base/money.h"
#include "core/catalogue/categories/category_kind.h"
#include "core/money/shop_currency.h"
#include "core/sale/sale_route.h"

namespace core {

OrderOptions::OrderOptions(Product product, const QList<Product> &toppingChoices,
        std::optional<QString> kind, TextMap sizeNames)
    : _product(std::move(product))
    , _sizeNames(std::move(sizeNames))
{
    // Reads _product, not the parameter, which has already been moved from. The kind must be set
    // before the loop that filters the toppings by it.
    _kind = kind ? *kind : inferCategoryKind(_product.category, _product.category);
    for (const Product &t : toppingChoices)
        if (suitsKind(t, _kind))
            _offered << t;
}

bool OrderOptions::isDrink() const
{
    return _kind == CatKind::drink;
}

bool OrderOptions::isSpicy() const
{
    return _kind == CatKind::spicy;
}

QStringList OrderOptions::sizeCodes() const
{
    QStringList codes;
    if (_product.priceS.isPositive())
        codes << QStringLiteral("S");
    // "M" is listed even when neither other size is priced, so the list is never empty.
    codes << QStringLiteral("M");
    if (_product.priceL.isPositive())
        codes << QStringLiteral("L");
    return codes;
}

QString OrderOptions::sizeLabel(const QString &code) const
{
    const QString name = _sizeNames.value(code).trimmed();
    return name.isEmpty() ? code : name;
}

QString OrderOptions::sizeChipText(const QString &code, const QString &currency) const
{
    // Only priced sizes have a chip (sizeCodes()).
    const base::Money price = shopMoney(_product.priceForSize(code).toDouble(), currency);
    return sizeLabel(code) + QStringLiteral(" (") + price.format() + u')';
}

const QStringList &OrderOptions::spicinessLevels()
{
    static const QStringList levels = {QStringLiteral("ບໍ່ເຜັດ"), QStringLiteral("ປົກກະຕິ"),
            QStringLiteral("ເຜັດກາງ"), QStringLiteral("ເຜັດຫຼາຍ")};
    return levels;
}

const QStringList &OrderOptions::iceLevels()
{
    static const QStringList levels = {
            QStringLiteral("ປົກກະຕິ"), QStringLiteral("ໜ້ອຍ"), QStringLiteral("ປັ່ນ")};
    return levels;
}

void OrderOptions::lower()
{
    // Stops at 1: a call at quantity 1 changes nothing.
    if (canLower())
        --_quantity;
}

bool OrderOptions::isSelected(const Product &topping) const
{
    for (const Product &t : _selected)
        if (t.id == topping.id)
            return true;
    return false;
}

void OrderOptions::toggleTopping(const Product &topping)
{
    for (qsizetype i = 0; i < _selected.size(); ++i) {
        if (_selected[i].id == topping.id) {
            _selected.removeAt(i);
            // Leaves at once, as the removal has shifted the indices. An id is never held twice,
            // because adding happens only when no match was found.
            return;
        }
    }
    _selected << topping;
}

UnitCost OrderOptions::unitPrice() const
{
    // At 15,000 for the size with toppings of 3,000 and 2,000, a piece costs 20,000. Toppings
    // count at their priceM whatever the size.
    base::Money perPiece = _product.priceForSize(_size);
    for (const Product &t : _selected)
        perPiece += t.priceM;
    return UnitCost(perPiece.toDouble());
}

CartItem OrderOptions::line(const QString &currency) const
{
    QString note = _note;
    if (isSpicy()) {
        if (!note.isEmpty())
            note += QStringLiteral(", ");
        // Spiciness has no field of its own on the line, so it travels in the note. Lines that
        // differ only in spiciness therefore get different signatures and are not folded together.
        note += QStringLiteral("ເຜັດ: ") + _spiciness;
    }
    CartItem item(_product, hasSizes() ? _size : QStringLiteral("Normal"),
            isDrink() ? _ice : QString(), _selected, _quantity, lineTotal(currency));
    item.note = note;
    // Set only when the shop's name differs from the code; size itself keeps the code.
    if (hasSizes() && sizeLabel(_size) != _size)
        item.sizeLabel = sizeLabel(_size);
    return item;
}

} // namespace core
