/*
 * Maps a shop-type label to a starting choice of features, and a choice of features to the menu
 * ids it hides. Both steps rest on one static table that lists the menu ids under each feature.
 * The result of defaultFeaturesFor can be passed to hiddenFromFeatures to get the hidden set for a
 * new shop. Feature ids and menu ids are separate names even where they are spelt alike: "games"
 * governs "luckyGame" and "slot".
 */
#include "core/menu/menu_feature.h"

#include "core/menu/menu_entry.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace core {

namespace {

bool containsAny(const QString &text, std::initializer_list<QStringView> words)
{
    return std::any_of(
            words.begin(), words.end(), [&text](QStringView w) { return text.contains(w); });
}

} // namespace

const QList<MenuFeature> &menuFeatures()
{
    // The games row takes its icon from the entry table and uses the lookup's result directly, so
    // "luckyGame" must remain an id of that table.
    static const QList<MenuFeature> features = {
            {u"tables"_s, u"table_restaurant_outlined"_s, u"ໂຕະ & ຈໍຄົວ"_s,
                    u"ລູກຄ້ານັ່ງກິນ · ສົ່ງອໍເດີເຂົ້າຄົວ · QR ສັ່ງຢູ່ໂຕະ"_s,
                    {u"tables"_s, u"kitchen"_s, u"tableQr"_s}},
            {u"delivery"_s, u"delivery_dining_outlined"_s, u"ສົ່ງເດລິເວີຣີ"_s,
                    u"ລູກຄ້າສັ່ງຜ່ານ QR ເມນູ · ຈໍຈັດສົ່ງ"_s, {u"delivery"_s, u"qrMenu"_s}},
            {u"online"_s, u"storefront_outlined"_s, u"ຮ້ານອອນລາຍ"_s, u"ໜ້າເວັບຮ້ານ ໃຫ້ລູກຄ້າເລືອກຊື້ເອງ"_s,
                    {u"online"_s}},
            {u"stock"_s, u"inventory_2_outlined"_s, u"ສະຕັອກ & ສັ່ງຊື້ສິນຄ້າ"_s,
                    u"ນັບຂອງໃນສາງ · ສັ່ງຂອງຈາກຜູ້ສະໜອງ"_s, {u"stock"_s, u"purchasing"_s, u"catalog"_s}},
            {u"ingredients"_s, u"rice_bowl_outlined"_s, u"ວັດຖຸດິບ (ຄັງຄົວ)"_s,
                    u"ຕັດວັດຖຸດິບອັດຕະໂນມັດ ເມື່ອຂາຍເມນູ"_s, {u"ingredients"_s}},
            {u"members"_s, u"people_outline"_s, u"ສະມາຊິກ & ໂປຣໂມຊັນ"_s,
                    u"ສະສົມແຕ້ມ · ສ່ວນຫຼຸດ · ຊື້ 1 ແຖມ 1"_s, {u"members"_s, u"promo"_s}},
            {u"debt"_s, u"credit_card_outlined"_s, u"ຂາຍຕິດໜີ້"_s, u"ບັນທຶກລູກຄ້າຄ້າງຈ່າຍ"_s, {u"debt"_s}},
            {u"docs"_s, u"description_outlined"_s, u"ເອກະສານ A4"_s,
                    u"ໃບສະເໜີລາຄາ · ໃບແຈ້ງໜີ້ · ໃບຮັບເງິນ"_s, {u"docs"_s}},
            {u"display"_s, u"desktop_windows_outlined"_s, u"ຈໍລູກຄ້າ"_s, u"ຈໍທີສອງ ໃຫ້ລູກຄ້າເຫັນຍອດ/QR"_s,
                    {u"display"_s}},
            {u"games"_s, findMenuEntry(u"luckyGame"_s)->icon, u"ເກມລຸ້ນໂຊກ"_s,
                    u"ໃຫ້ສະມາຊິກໃຊ້ແຕ້ມຫຼິ້ນເກມ"_s, {u"luckyGame"_s, u"slot"_s}},
            {u"service"_s, u"confirmation_num_outlined"_s, u"ປີ້ & ຄ່າເຊົ່າ"_s,
                    u"ປີ້ QR ເຂົ້າງານ/ຝາກລົດ · ເກັບຄ່າແຜງຕະຫຼາດ/ຫ້ອງເຊົ່າ"_s, {u"tickets"_s, u"rent"_s}},
    };
    return features;
}

QSet<QString> allMenuFeatureIds()
{
    QSet<QString> ids;
    for (const MenuFeature &f : menuFeatures())
        ids.insert(f.id);
    return ids;
}

// Starts with nothing hidden and adds the ids of each feature not chosen, so an empty choice hides
// all governed ids and an unknown feature id has no effect. Each menu id stands under one feature;
// listed under two, it would be hidden as soon as either was off.
MenuIdSet hiddenFromFeatures(const QSet<QString> &features)
{
    MenuIdSet hidden;
    for (const MenuFeature &f : menuFeatures()) {
        if (features.contains(f.id))
            continue;
        for (const QString &id : f.menuIds)
            hidden.insert(id);
    }
    return hidden;
}

// Looks for the words anywhere in the label, so a longer label still matches. A food shop's
// choice, passed through hiddenFromFeatures, keeps 9 of the 19 governed ids and hides the other
// 10, among them stock and debt.
QSet<QString> defaultFeaturesFor(const std::optional<QString> &shopType)
{
    if (!shopType)
        return allMenuFeatureIds();
    const QString &t = *shopType;
    // First match wins: a label such as "food service" is a food shop, not a service.
    if (containsAny(t, {u"ກາເຟ", u"ອາຫານ", u"ຊານົມ", u"ເບເກີຣີ"}))
        return {u"tables"_s, u"delivery"_s, u"online"_s, u"ingredients"_s, u"members"_s};
    if (containsAny(t, {u"ລ້າງລົດ", u"ບໍລິການ"}))
        return {u"members"_s, u"debt"_s};
    // Of the label branches, this one alone selects "service", the feature that governs tickets
    // and rent.
    if (containsAny(t, {u"ຕະຫຼາດ", u"ຈອດລົດ", u"ສະຖານທີ່", u"ຫໍພັກ", u"ຫ້ອງເຊົ່າ"}))
        return {u"service"_s, u"members"_s, u"debt"_s};
    if (containsAny(t, {u"ຮາດແວ", u"ວັດສະດຸ", u"ໄອທີ"}))
        return {u"online"_s, u"stock"_s, u"members"_s, u"debt"_s, u"docs"_s};
    // Reached by an unmatched label, and by an empty one, which unlike nullopt does not select all
    // features.
    return {u"online"_s, u"stock"_s, u"members"_s, u"debt"_s};
}

} // namespace core
