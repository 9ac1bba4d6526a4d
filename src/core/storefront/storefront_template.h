#pragma once

// The four layouts the web storefront can give the shop's page, which of them a storefront
// document selects and whether it uses a cover, and the category circles: the categories of
// the shop's products with their automatic pictures and the chosen pictures of "catImages".
// Plain values.

#include "base/json.h"
#include "core/catalogue/product.h"

#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace core {

struct StoreTemplate
{
    QString id;
    QString name;
    QString description;
};
// "basic", "social", "premium", "lookbook", in that order.
const QList<StoreTemplate> &storeTemplates();
// The stored "template" when it is one of the four ids exactly, else "basic".
QString storeTemplateOf(const base::Json &storefront);
bool templateUsesCover(const QString &id);

struct StoreCategory
{
    QString value;       // trimmed
    QString label;       // config/main's label, else the value
    QString autoPicture; // the first product's picture that is a data URL or a web link
};
// Distinct trimmed categories in the order of `products`.
QList<StoreCategory> storeCategories(const std::vector<Product> &products, const base::Json &shopConfig);
// The picture chosen for category `value` (possibly empty), none when it has no entry.
std::optional<QString> chosenCatImage(const base::Json &storefront, const QString &value);
// "catImages" with the entries of `value` replaced by one holding `image`, or removed.
base::Json withCatImage(const base::Json &storefront, const QString &value, const std::optional<QString> &image);

} // namespace core
