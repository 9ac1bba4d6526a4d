#pragma once

// One category of the shop as a screen offers it to choose from: the stored value products
// carry in `category` and its display label. Value type.

#include <QString>

namespace core {

struct CategoryChoice
{
    QString value;
    QString label;
};

} // namespace core
