#pragma once

// When two cart lines are the same thing, folding them into one, and which quantities of a
// table's bill the kitchen has not been sent yet. Two lines are alike exactly when their
// signatures are equal: product, size and its label, ice, cleaned note, variant, pack unit,
// warranty, the sorted topping ids, the unit price to the whole kip, and the product an add-on
// belongs to. Serial-numbered lines (IMEI) are never folded: each is one physical unit.
// Stateless; any thread.

#include "core/sale/cart_item.h"

#include <QHash>
#include <QList>
#include <QString>

namespace core {

// A note of only blanks and dash-like marks ("-", "–", "—", "_", ".", ",", "/", "\", "|",
// "·") becomes empty; any other note is trimmed.
QString cleanNote(const QString &note);

QString cartLineSig(const CartItem &line);

// Lines with equal signatures folded into the first of them (its other fields kept, the
// quantities and totals added), in order of first appearance.
QList<CartItem> mergeCartLines(const QList<CartItem> &lines);

// Total quantity per signature.
QHash<QString, qint64> sentQtyOf(const QList<CartItem> &lines);

// The part of each line not covered by `sent`; sent quantities are used up by the earliest
// lines of a signature. Lines fully sent are left out.
QList<CartItem> unsentLines(const QList<CartItem> &lines, const QHash<QString, qint64> &sent);

} // namespace core
