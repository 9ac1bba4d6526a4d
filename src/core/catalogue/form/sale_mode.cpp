/*
 * Lists the sale modes with their selector texts and proposes a starting mode for a category.
 * Hints are looked up in the same list the selector shows, so a mode's texts are changed in one
 * place. The proposal goes by the category's value first and by its icon only when no value list
 * matches.
 */
#include "core/catalogue/form/sale_mode.h"

#include <QStringList>

namespace core {

const QList<SaleModeOption> &saleModeOptions()
{
    // Shared by "ml" and "sml", and declared before the list because the list copies it.
    static const QString madeToOrder = QStringLiteral(
            "ເຮັດຕາມສັ່ງ (ອາຫານ/ເຄື່ອງດື່ມ) · ທຸກຂະໜາດໃຊ້ສະຕັອກ/ສູດ ກອງດຽວ");
    static const QList<SaleModeOption> options = {
        {SaleMode::single, QStringLiteral("ລາຄາດຽວ"), QStringLiteral("ສິນຄ້າມີລາຄາດຽວ")},
        {SaleMode::ml, QStringLiteral("2 ລາຄາ (M/L)"), madeToOrder},
        {SaleMode::sml, QStringLiteral("3 ລາຄາ (S/M/L)"), madeToOrder},
        {SaleMode::units, QStringLiteral("ຫຼາຍໜ່ວຍ"),
                QStringLiteral("ຂາຍເປັນ ອັນ/ແພັກ/ແກັດ · ສະຕັອກກອງດຽວ ຕັດຕາມຈຳນວນໃນແພັກ")},
        {SaleMode::variants, QStringLiteral("ຫຼາຍແບບ (ສະຕັອກແຍກ)"),
                QStringLiteral("ແຕ່ລະແບບມີ ລາຄາ + ສະຕັອກ + ບາໂຄດ ແຍກ · ເຊັ່ນ ເຂົ້າໜົມນ້ອຍ/ໃຫຍ່ · "
                               "ໄຊເສື້ອ")},
        {SaleMode::it, QStringLiteral("📱 ໄອທີ/ອຸປະກອນ"), QString()},
    };
    return options;
}

QString saleModeHint(const QString &mode)
{
    for (const SaleModeOption &o : saleModeOptions()) {
        if (o.code == mode)
            return o.hint;
    }
    // Reached for a code not in the list; "it" is found above but carries an empty hint.
    return {};
}

QString modeForCategory(const CategoryDef &category)
{
    // These lists hold stored category values, not labels, and compare case-sensitively: "Drink"
    // matches, "drink" does not.
    static const QStringList devices = {QStringLiteral("phone"), QStringLiteral("laptop"),
        QStringLiteral("computer"), QStringLiteral("tablet"), QStringLiteral("it_acc"),
        QStringLiteral("it_part")};
    static const QStringList clothing = {QStringLiteral("shirt"), QStringLiteral("pants"),
        QStringLiteral("shoes"), QStringLiteral("bag"), QStringLiteral("dress"),
        QStringLiteral("sportwear"), QStringLiteral("sportshoes")};
    static const QStringList drinks
            = {QStringLiteral("Drink"), QStringLiteral("Coffee"), QStringLiteral("milktea")};
    const QString &value = category.value();
    // The value outranks the icon: a category "bag" with the icon "phone" still gives "variants".
    if (devices.contains(value))
        return SaleMode::it;
    if (clothing.contains(value))
        return SaleMode::variants;
    if (drinks.contains(value))
        return SaleMode::ml;
    // Covers categories whose value is in no list: one with the icon "coffee" starts in "ml". The
    // modes "sml" and "units" are never proposed, only chosen or read from data.
    const QString &icon = category.icon();
    if (icon == u"phone")
        return SaleMode::it;
    if (icon == u"shirt")
        return SaleMode::variants;
    if (icon == u"drink" || icon == u"coffee")
        return SaleMode::ml;
    return SaleMode::single;
}

} // namespace core
