/*
 * Works out which page template a storefront uses, and which categories and category pictures it
 * has. storeCategories builds its list from the products, with labels from the shop's config and a
 * picture found on the products; chosenCatImage looks up the picture stored for a category, and
 * withCatImage makes the new list when that changes. The two kinds of picture are not combined
 * here, so choosing between them is up to the caller.
 */
#include "core/storefront/storefront_template.h"

#include <QHash>

namespace core {

namespace {

QString templateText(const base::Json &map, const char *key)
{
    if (!map.is_object())
        return {};
    const auto it = map.find(key);
    // A value that is not a string counts as missing, so a number is not turned into a template id
    // or a category.
    return it != map.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

base::Json catImageEntries(const base::Json &storefront)
{
    base::Json out = base::Json::array();
    if (!storefront.is_object())
        return out;
    const auto it = storefront.find("catImages");
    if (it == storefront.end() || !it->is_array())
        return out;
    for (const base::Json &e : *it)
        if (e.is_object())
            out.push_back(e);
    return out;
}

} // namespace

const QList<StoreTemplate> &storeTemplates()
{
    static const QList<StoreTemplate> table{
            {QStringLiteral("basic"), QStringLiteral("ພື້ນຖານ"), QStringLiteral("ໜ້າເດີມ — ສີຮ້ານເຕັມຫົວ · ໝວດເປັນປຸ່ມ")},
            {QStringLiteral("social"), QStringLiteral("ໂຊຊຽວ"),
                    QStringLiteral("ໜ້າປົກ + ໂລໂກ້ຊ້ອນ + ຂາຍແລ້ວ/ເປີດມາ + ໝວດວົງມົນ")},
            {QStringLiteral("premium"), QStringLiteral("ພຣີມຽມ"),
                    QStringLiteral("ໜ້າປົກສູງ ຊື່ຮ້ານກາງຮູບ + ແຖບຕົວເລກ + ໝວດວົງມົນ")},
            {QStringLiteral("lookbook"), QStringLiteral("ລຸກບຸກ"),
                    QStringLiteral("ພື້ນຂາວ ຮູບສິນຄ້າຕັ້ງ 3:4 — ເໝາະເສື້ອຜ້າ ແຟຊັ່ນ")},
    };
    return table;
}

QString storeTemplateOf(const base::Json &storefront)
{
    const QString id = templateText(storefront, "template");
    for (const StoreTemplate &t : storeTemplates())
        if (t.id == id)
            return id;
    return QStringLiteral("basic");
}

bool templateUsesCover(const QString &id)
{
    return id == QLatin1String("social") || id == QLatin1String("premium");
}

QList<StoreCategory> storeCategories(const std::vector<Product> &products, const base::Json &shopConfig)
{
    QHash<QString, QString> labels;
    if (shopConfig.is_object()) {
        const auto it = shopConfig.find("categories");
        if (it != shopConfig.end() && it->is_array())
            for (const base::Json &e : *it) {
                const QString value = templateText(e, "value");
                const QString label = templateText(e, "label");
                // The first complete entry for a value wins. One without a label is passed over,
                // and a category left with no label shows its value instead.
                if (!value.isEmpty() && !label.isEmpty() && !labels.contains(value))
                    labels.insert(value, label);
            }
    }
    QList<StoreCategory> out;
    // Holds positions in the list, not pointers, because append may move the elements. Categories
    // keep the order in which the products first name them.
    QHash<QString, int> at;
    for (const Product &p : products) {
        const QString value = p.category.trimmed();
        if (value.isEmpty())
            continue;
        auto found = at.constFind(value);
        if (found == at.constEnd()) {
            found = at.insert(value, int(out.size()));
            out.append(StoreCategory{value, labels.value(value, value), QString()});
        }
        StoreCategory &c = out[*found];
        if (c.autoPicture.isEmpty()
                && (p.image.startsWith(QLatin1String("data:image/")) || p.image.startsWith(QLatin1String("http"))))
            c.autoPicture = p.image;
    }
    return out;
}

std::optional<QString> chosenCatImage(const base::Json &storefront, const QString &value)
{
    // A matching entry without an image text gives an empty string, which differs from nullopt,
    // the answer when no entry matches.
    for (const base::Json &e : catImageEntries(storefront))
        if (templateText(e, "cat") == value)
            return templateText(e, "image");
    return std::nullopt;
}

base::Json withCatImage(const base::Json &storefront, const QString &value, const std::optional<QString> &image)
{
    base::Json out = base::Json::array();
    // Leaves out each entry of the category, duplicates too, so at most one remains once the new
    // picture is added; that one goes to the end of the list.
    for (const base::Json &e : catImageEntries(storefront))
        if (templateText(e, "cat") != value)
            out.push_back(e);
    if (image)
        out.push_back(base::Json{{"cat", value.toStdString()}, {"image", image->toStdString()}});
    return out;
}

} // namespace core
