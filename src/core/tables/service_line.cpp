#include "core/tables/service_line.h"

namespace core {

QString chargeName(const QString &label)
{
    const bool asciiStart = !label.isEmpty() && label.at(0).unicode() < 128
            && label.at(0).isLetterOrNumber();
    return asciiStart ? QStringLiteral("ຄ່າ ") + label : QStringLiteral("ຄ່າ") + label;
}

CartItem serviceLine(const QString &key, const QString &name, const base::Money &price, const QString &note)
{
    // Product's defaults are the service product's: available, no stock tracking, threshold
    // 5, add-ons for "all", base currency, every price and count but priceM zero.
    Product product(QStringLiteral("svc_") + key, name, price, QStringLiteral("Service"), QString());
    CartItem line(std::move(product), QStringLiteral("Normal"), QString(), {}, 1, price);
    line.note = note;
    return line;
}

CartItem serviceLineQty(const QString &key, const QString &name, const base::Money &unitPrice, qint64 qty)
{
    CartItem line = serviceLine(key, name, unitPrice.times(double(qty)));
    line.quantity = qty;
    return line;
}

} // namespace core
