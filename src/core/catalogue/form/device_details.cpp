/*
 * Supplies the fixed choices of the device form and the device type that a category starts with.
 * The lists are built on the first call and then shared by reference, while the mapping looks at
 * the category's value alone.
 */
#include "core/catalogue/form/device_details.h"

namespace core {

const QList<DeviceTypeOption> &deviceTypeOptions()
{
    // A function-local static is initialized once, even with several threads, and lives until the
    // program ends, so callers may keep the reference.
    static const QList<DeviceTypeOption> options = {
            {QStringLiteral("phone"), QStringLiteral("📱 ມືຖື")},
            {QStringLiteral("computer"), QStringLiteral("💻 ຄອມ/ໂນ໊ດບຸກ")},
            {QStringLiteral("tablet"), QStringLiteral("📲 ແທັບເລັດ")},
            {QStringLiteral("printer"), QStringLiteral("🖨️ ເຄື່ອງພິມ")},
            {QStringLiteral("accessory"), QStringLiteral("🎧 ອຸປະກອນເສີມ")},
            {QStringLiteral("other"), QStringLiteral("📦 ອື່ນໆ")},
    };
    return options;
}

QString deviceTypeForCategory(const CategoryDef &category)
{
    // A category labelled "Laptop" but stored as "c1" gives "phone".
    const QString &value = category.value();
    if (value == u"laptop" || value == u"computer")
        return QStringLiteral("computer");
    if (value == u"tablet")
        return QStringLiteral("tablet");
    if (value == u"it_acc")
        return QStringLiteral("accessory");
    if (value == u"it_part")
        return QStringLiteral("other");
    return QStringLiteral("phone");
}

const QStringList &brandSuggestions()
{
    static const QStringList brands = {QStringLiteral("acer"), QStringLiteral("ASUS"),
            QStringLiteral("HP"), QStringLiteral("Dell"), QStringLiteral("Lenovo"),
            QStringLiteral("Apple"), QStringLiteral("MSI"), QStringLiteral("Samsung"),
            QStringLiteral("Huawei"), QStringLiteral("Xiaomi"), QStringLiteral("OPPO"),
            QStringLiteral("vivo"), QStringLiteral("realme")};
    return brands;
}

} // namespace core
