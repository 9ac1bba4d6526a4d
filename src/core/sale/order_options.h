#pragma once

// The choices of the product options dialog (size, spiciness, ice, toppings, note, quantity)
// and the cart line they make. The dialog draws from here and hands line() to its caller.
// Value type; event-loop thread.

#include "core/catalogue/product.h"
#include "core/common/ordered_map.h"
#include "core/money/unit_cost.h"
#include "core/sale/cart_item.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace core {

class OrderOptions
{
public:
    // `kind` absent: inferred from the product's category. `toppingChoices`: the candidates
    // (the products of category "Topping"); only those suiting the kind are offered.
    OrderOptions(Product product, const QList<Product> &toppingChoices,
            std::optional<QString> kind, TextMap sizeNames);

    const Product &product() const { return _product; }
    const QString &kind() const { return _kind; }
    bool isDrink() const;
    bool isSpicy() const;
    bool hasSizes() const { return _product.priceL.isPositive() || _product.priceS.isPositive(); }
    // The size chips in order: "S" when priced, "M", "L" when priced.
    QStringList sizeCodes() const;
    // The shop's name for a size code, trimmed, else the code itself.
    QString sizeLabel(const QString &code) const;
    // "ຈອກກາງ (15,000)": the chip text of a size, its price in `currency`.
    QString sizeChipText(const QString &code, const QString &currency) const;
    static const QStringList &spicinessLevels(); // the stored values
    static const QStringList &iceLevels();
    const QList<Product> &offeredToppings() const { return _offered; }

    const QString &size() const { return _size; }
    void setSize(const QString &code) { _size = code; }
    const QString &ice() const { return _ice; }
    void setIce(const QString &ice) { _ice = ice; }
    const QString &spiciness() const { return _spiciness; }
    void setSpiciness(const QString &level) { _spiciness = level; }
    qint64 quantity() const { return _quantity; }
    bool canLower() const { return _quantity >= 2; }
    void lower();
    void raise() { ++_quantity; }
    const QList<Product> &selectedToppings() const { return _selected; }
    // Adds the topping, or takes it away when already picked (by id).
    void toggleTopping(const Product &topping);
    bool isSelected(const Product &topping) const;
    const QString &note() const { return _note; }
    void setNote(const QString &note) { _note = note; }

    // The size's price (priceS, priceL when priced, else priceM) plus the toppings', a piece.
    UnitCost unitPrice() const;
    // The quantity at unitPrice() in `currency`, rounded once.
    base::Money lineTotal(const QString &currency) const
    {
        return unitPrice().of(double(_quantity), currency);
    }
    // The finished line: hidden sections fall back ("Normal", no ice, no spiciness text).
    CartItem line(const QString &currency) const;

private:
    Product _product;
    QString _kind;
    TextMap _sizeNames;
    QList<Product> _offered;
    QString _size = QStringLiteral("M");
    QString _ice = QStringLiteral("ປົກກະຕິ");
    QString _spiciness = QStringLiteral("ປົກກະຕິ");
    qint64 _quantity = 1;
    QList<Product> _selected;
    QString _note;
};

} // namespace core
