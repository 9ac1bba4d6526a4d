#pragma once

// The fixed table of expense categories: the key stored in an expense's `category`, its Lao
// label, its icon (a Material icon name) and its opaque colour (0xAARRGGBB). Shops cannot
// add, rename or hide categories; the order is the order of menus and buttons.

#include <QString>
#include <QStringView>

#include <span>

namespace core {

struct ExpenseCat
{
    QStringView key;
    QStringView label;
    QStringView icon;
    quint32 color;
};

// The twelve rows in order; "other" is the last.
std::span<const ExpenseCat> expenseCats();

// The row whose key equals `key` exactly (case and spacing count), else "other".
const ExpenseCat &expenseCatOf(QStringView key);

} // namespace core
