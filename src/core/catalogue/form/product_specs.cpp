/*
 * Holds the fixed detail names of each device type and builds the ordered list of a product's
 * details from them. orderedSpecs first brings the stored keys to their current spelling with
 * normalizeSpecKey, then takes the names of specLabelsOf in order, then whatever is left. Names
 * are matched as exact strings, so the name lists and the rename table have to agree letter for
 * letter.
 */
#include "core/catalogue/form/product_specs.h"

#include "core/catalogue/product.h"

#include <QStringList>

namespace core {

QStringList specLabelsOf(const QString &deviceType)
{
    if (deviceType == u"phone")
        return {QStringLiteral("ຄວາມຈຸ"), QStringLiteral("RAM"), QStringLiteral("ສີ"),
                QStringLiteral("ຈໍ"), QStringLiteral("ກ້ອງ"), QStringLiteral("ແບັດ")};
    if (deviceType == u"computer")
        return {QStringLiteral("CPU"), QStringLiteral("RAM"), QStringLiteral("SSD/ບ່ອນເກັບ"),
                QStringLiteral("ກາດຈໍ"), QStringLiteral("ຈໍ")};
    if (deviceType == u"tablet")
        return {QStringLiteral("ຄວາມຈຸ"), QStringLiteral("RAM"), QStringLiteral("ສີ"),
                QStringLiteral("ຈໍ")};
    if (deviceType == u"printer")
        return {QStringLiteral("ປະເພດ (ເລເຊີ/ອິ້ງ)"), QStringLiteral("ຮຸ່ນ"), QStringLiteral("ຟັງຊັນ")};
    if (deviceType == u"accessory" || deviceType == u"other")
        return {QStringLiteral("ລາຍລະອຽດ")};
    // An unlisted code has no names, so orderedSpecs leaves every detail to its second loop.
    return {};
}

QString normalizeSpecKey(const QString &name)
{
    // Whole names are compared, not parts of them. Each right-hand spelling must also stand in
    // specLabelsOf; one that differed would drop out of its type's order and land among the shop's
    // own names.
    static const QList<QPair<QString, QString>> renames = {
            {QStringLiteral("ຈອ"), QStringLiteral("ຈໍ")},
            {QStringLiteral("ກລ້ອງ"), QStringLiteral("ກ້ອງ")},
            {QStringLiteral("ແບຕ"), QStringLiteral("ແບັດ")},
            {QStringLiteral("ກາຣ໌ດຈອ"), QStringLiteral("ກາດຈໍ")},
            {QStringLiteral("SSD/ທີ່ເກັບ"), QStringLiteral("SSD/ບ່ອນເກັບ")},
            {QStringLiteral("ຣຸ່ນ"), QStringLiteral("ຮຸ່ນ")},
            {QStringLiteral("ຟັງກ໌ຊັນ"), QStringLiteral("ຟັງຊັນ")},
            {QStringLiteral("ປຣະເພທ (ເລເຊອຣ໌/ອິງຄ໌)"), QStringLiteral("ປະເພດ (ເລເຊີ/ອິ້ງ)")},
            {QStringLiteral("ຣາຢລະເອີຢດ"), QStringLiteral("ລາຍລະອຽດ")},
    };
    for (const auto &[older, current] : renames)
        if (name == older)
            return current;
    return name;
}

QList<QPair<QString, QString>> orderedSpecs(const Product &product)
{
    TextMap normalized;
    // An older and a current spelling of one name, such as "ຈອ" and "ຈໍ", meet under the same key
    // here, so the detail gets one row.
    for (const auto &[k, v] : product.specs)
        normalized.insert(normalizeSpecKey(k), v);

    QList<QPair<QString, QString>> out;
    const QStringList typeNames = specLabelsOf(product.deviceType);
    for (const QString &name : typeNames) {
        const QString value = normalized.value(name).trimmed();
        if (!value.isEmpty())
            out.append({name, value});
    }
    for (const auto &[name, raw] : normalized) {
        // The first loop has already listed these names or dropped them as blank; without the skip
        // they would appear twice.
        if (typeNames.contains(name))
            continue;
        const QString value = raw.trimmed();
        if (!value.isEmpty())
            out.append({name, value});
    }
    return out;
}

} // namespace core
