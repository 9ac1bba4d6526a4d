/*
 * Reduces a cart line to a text key and does the rest of its work by that key. mergeCartLines
 * folds lines with equal keys, sentQtyOf totals quantities per key, and unsentLines takes such
 * totals off a bill to leave what is still to be sent. The totals only match a bill because both
 * sides build their keys with cartLineSig.
 */
#include "core/sale/line_merge.h"

#include "base/money.h"

#include <QStringList>

#include <algorithm>

namespace core {

QString cleanNote(const QString &note)
{
    static const QString marks = QStringLiteral("-–—_.,/\\|·");
    for (const QChar c : note)
        if (!c.isSpace() && !marks.contains(c))
            return note.trimmed();
    return {};
}

QString cartLineSig(const CartItem &line)
{
    QStringList toppingIds;
    for (const Product &t : line.toppings)
        toppingIds << t.id;
    // Sorted so that picking the same toppings in another order gives the same signature.
    std::sort(toppingIds.begin(), toppingIds.end());
    const qint64 unitPrice = line.unitPrice().units();
    return QStringList{line.product.id, line.size, line.sizeLabel, line.ice, cleanNote(line.note),
            line.variantLabel, QString::number(line.unitQty), QString::number(line.warrantyMonths),
            toppingIds.join(u','), QString::number(unitPrice), line.addOnTo}
            .join(u'|');
}

QList<CartItem> mergeCartLines(const QList<CartItem> &lines)
{
    QList<CartItem> out;
    // Holds indices into out, not references, because a later append may move the elements.
    QHash<QString, qsizetype> positionOf;
    for (const CartItem &line : lines) {
        CartItem copy = line;
        copy.note = cleanNote(line.note);
        if (!copy.imei.isEmpty()) {
            // No entry goes into positionOf, so a later line cannot fold into this one either.
            out.append(std::move(copy));
            continue;
        }
        const QString sig = cartLineSig(copy);
        const auto it = positionOf.constFind(sig);
        if (it == positionOf.constEnd()) {
            positionOf.insert(sig, out.size());
            out.append(std::move(copy));
        } else {
            CartItem &kept = out[*it];
            kept.quantity += copy.quantity;
            kept.totalPrice += copy.totalPrice;
        }
    }
    return out;
}

QHash<QString, qint64> sentQtyOf(const QList<CartItem> &lines)
{
    QHash<QString, qint64> out;
    for (const CartItem &line : lines)
        out[cartLineSig(line)] += line.quantity;
    return out;
}

QList<CartItem> unsentLines(const QList<CartItem> &lines, const QHash<QString, qint64> &sent)
{
    // A working copy that is used up line by line. With 3 sent and two like lines of 2 and 4, the
    // first takes 2 and drops out, the second takes the last 1 and is returned with 3.
    QHash<QString, qint64> left = sent;
    QList<CartItem> out;
    for (const CartItem &line : lines) {
        const QString sig = cartLineSig(line);
        const qint64 remaining = std::max<qint64>(left.value(sig, 0), 0);
        const qint64 used = std::min(remaining, line.quantity);
        left[sig] = remaining - used;
        const qint64 unsent = line.quantity - used;
        if (unsent < 1)
            continue;
        CartItem copy = line;
        copy.setQuantity(unsent); // line.quantity is at least unsent, so at least 1
        out.append(std::move(copy));
    }
    return out;
}

} // namespace core
