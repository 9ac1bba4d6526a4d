#pragma once

// The page layouts, each a white box 794 wide holding one column as tall as its content.

#include "docs/doc_page_kit.h"

namespace docs {

pg::BlockP accentLayout(const PageKit &kit);
pg::BlockP deliveryLayout(const PageKit &kit);
pg::BlockP warrantyLayout(const PageKit &kit);

// The colour of the accent, delivery and warranty layouts: the look's own, ocean without one.
QRgb lookColor(const QString &templateKey);

} // namespace docs

namespace docs {

pg::BlockP minimalLayout(const PageKit &kit);
pg::BlockP businessLayout(const PageKit &kit);
pg::BlockP corporateLayout(const PageKit &kit);
pg::BlockP modernLayout(const PageKit &kit);
pg::BlockP boldLayout(const PageKit &kit);

} // namespace docs

namespace docs {

pg::BlockP officialLayout(const PageKit &kit);
pg::BlockP letterLayout(const PageKit &kit);

} // namespace docs
