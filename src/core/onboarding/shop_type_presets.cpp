/*
 * Holds the fixed table of shop kinds and looks up the categories of one kind by its label. The
 * table is built on the first call of `shopTypePresets` and shared from then on;
 * `categoriesOfShopType` searches that same table, so a kind added there can be found at once.
 * Small local helpers turn the rows of text into `CategoryDef` objects.
 */
#include "core/onboarding/shop_type_presets.h"

#include <initializer_list>

using namespace Qt::StringLiterals;

namespace core {

namespace {

// One row of the table as plain text. Being an aggregate, it can be written as three braced
// strings in the order value, label, icon; all three have the same type, so swapping two of them
// still compiles.
struct Cat
{
    // Identifies the category. Presets that share a value give it the same label and icon: "Drink"
    // appears in the café, food, minimart and bakery kinds with identical text each time. Keep
    // such rows equal when editing one of them.
    QString value;
    // The Lao text, which does not identify a category: "electric" of the hardware kind and
    // "con_elec" of the building materials kind both read "ໄຟຟ້າ".
    QString label;
    // The name of an icon, not a picture. Several categories may use one icon: in the clothing
    // kind "shirt", "pants", "shoes" and "bag" all use "shirt".
    QString icon;
};

// Converts the rows one by one and keeps their order. The initializer list lets each preset be
// written in place, without naming `CategoryDef` in every row. Values are not checked for
// duplicates, so two rows with the same value would both end up in the list.
QList<CategoryDef> categories(std::initializer_list<Cat> cats)
{
    QList<CategoryDef> out;
    for (const Cat &c : cats)
        out << CategoryDef(c.value, c.label, c.icon);
    return out;
}

} // namespace

// Returns a reference to the one shared table, so repeated calls copy nothing. The reference stays
// valid while the program runs, and the list is const, so a caller that wants to change categories
// must work on a copy.
const QList<ShopTypePreset> &shopTypePresets()
{
    // A local static is built once, when the function is first called, and the language makes that
    // step thread-safe. Row order matters, as it is the display order. Each label is also the
    // search key, so it must be unique, and its emoji, spaces and slash count as part of it:
    // changing any of them makes a label saved earlier unknown to `categoriesOfShopType`.
    static const QList<ShopTypePreset> presets = {
            {u"☕ ກາເຟ / ຊານົມ"_s,
                    categories({
                            {u"Drink"_s, u"ເຄື່ອງດື່ມ"_s, u"drink"_s},
                            {u"Coffee"_s, u"ກາເຟ"_s, u"coffee"_s},
                            {u"Dessert"_s, u"ຂອງຫວານ"_s, u"cake"_s},
                            {u"Topping"_s, u"ທັອບປິ້ງ"_s, u"topping"_s},
                            {u"Snack"_s, u"ເຂົ້າໜົມ"_s, u"snack"_s},
                    })},
            {u"🍜 ອາຫານ / ຕາມສັ່ງ"_s,
                    categories({
                            {u"Food"_s, u"ອາຫານ"_s, u"food"_s},
                            {u"YumTum"_s, u"ຍຳ&ຕຳ"_s, u"dining"_s},
                            {u"Drink"_s, u"ເຄື່ອງດື່ມ"_s, u"drink"_s},
                            {u"Dessert"_s, u"ຂອງຫວານ"_s, u"cake"_s},
                    })},
            {u"🧋 ຊານົມໄຂ່ມຸກ"_s,
                    categories({
                            {u"milktea"_s, u"ຊານົມ"_s, u"drink"_s},
                            {u"Topping"_s, u"ທັອບປິ້ງ"_s, u"topping"_s},
                            {u"Snack"_s, u"ເຂົ້າໜົມ"_s, u"snack"_s},
                    })},
            {u"💊 ຮ້ານຂາຍຢາ"_s,
                    categories({
                            {u"med_tab"_s, u"ຢາເມັດ"_s, u"pill"_s},
                            {u"med_liq"_s, u"ຢານ້ຳ"_s, u"health"_s},
                            {u"med_sup"_s, u"ອາຫານເສີມ"_s, u"health"_s},
                            {u"med_eq"_s, u"ອຸປະກອນການແພດ"_s, u"health"_s},
                            {u"general"_s, u"ຂອງໃຊ້"_s, u"grocery"_s},
                    })},
            {u"🛒 ຂອງຊຳ / ມິນິມາດ"_s,
                    categories({
                            {u"Drink"_s, u"ເຄື່ອງດື່ມ"_s, u"drink"_s},
                            {u"Snack"_s, u"ເຂົ້າໜົມ"_s, u"snack"_s},
                            {u"home"_s, u"ຂອງໃຊ້ໃນບ້ານ"_s, u"clean"_s},
                            {u"fresh"_s, u"ຂອງສົດ"_s, u"grocery"_s},
                            {u"season"_s, u"ເຄື່ອງປຸງ"_s, u"grocery"_s},
                    })},
            {u"💄 ເຄື່ອງສຳອາງ"_s,
                    categories({
                            {u"skincare"_s, u"ບຳລຸງຜິວ"_s, u"cosmetic"_s},
                            {u"makeup"_s, u"ແຕ່ງໜ້າ"_s, u"cosmetic"_s},
                            {u"perfume"_s, u"ນ້ຳຫອມ"_s, u"cosmetic"_s},
                            {u"beauty_tool"_s, u"ອຸປະກອນ"_s, u"tool"_s},
                    })},
            {u"👕 ເສື້ອຜ້າ / ແຟຊັ່ນ"_s,
                    categories({
                            {u"shirt"_s, u"ເສື້ອ"_s, u"shirt"_s},
                            {u"pants"_s, u"ກາງເກງ/ກະໂປ່ງ"_s, u"shirt"_s},
                            {u"shoes"_s, u"ເກີບ"_s, u"shirt"_s},
                            {u"bag"_s, u"ກະເປົາ"_s, u"shirt"_s},
                            {u"jewelry"_s, u"ເຄື່ອງປະດັບ"_s, u"star"_s},
                    })},
            {u"📱 ໄອທີ / ມືຖື"_s,
                    categories({
                            {u"phone"_s, u"ມືຖື"_s, u"phone"_s},
                            {u"laptop"_s, u"ຄອມ/ໂນດບຸກ"_s, u"phone"_s},
                            {u"it_acc"_s, u"ອຸປະກອນເສີມ"_s, u"phone"_s},
                            {u"it_part"_s, u"ອາໄຫຼ່"_s, u"tool"_s},
                    })},
            {u"⚽ ກິລາ / ອຸປະກອນກິລາ"_s,
                    categories({
                            {u"sportwear"_s, u"ເສື້ອຜ້າກິລາ"_s, u"shirt"_s},
                            {u"sportshoes"_s, u"ເກີບກິລາ"_s, u"shirt"_s},
                            {u"sport_eq"_s, u"ອຸປະກອນກິລາ"_s, u"tool"_s},
                            {u"supplement"_s, u"ອາຫານເສີມ"_s, u"health"_s},
                    })},
            {u"🧁 ເບເກີຣີ / ເຄ້ກ"_s,
                    categories({
                            {u"cake"_s, u"ເຄ້ກ"_s, u"cake"_s},
                            {u"bakery"_s, u"ເບເກີຣີ"_s, u"snack"_s},
                            {u"Drink"_s, u"ເຄື່ອງດື່ມ"_s, u"drink"_s},
                    })},
            {u"🐶 ສັດລ້ຽງ"_s,
                    categories({
                            {u"pet_food"_s, u"ອາຫານສັດ"_s, u"pet"_s},
                            {u"pet_eq"_s, u"ອຸປະກອນ"_s, u"pet"_s},
                            {u"pet_toy"_s, u"ຂອງຫຼິ້ນ"_s, u"pet"_s},
                    })},
            {u"✏️ ເຄື່ອງຂຽນ / ໜັງສື"_s,
                    categories({
                            {u"stationery"_s, u"ເຄື່ອງຂຽນ"_s, u"book"_s},
                            {u"book"_s, u"ໜັງສື"_s, u"book"_s},
                            {u"office"_s, u"ອຸປະກອນສຳນັກງານ"_s, u"tool"_s},
                    })},
            {u"🌸 ດອກໄມ້ / ຂອງຂວັນ"_s,
                    categories({
                            {u"flower"_s, u"ດອກໄມ້"_s, u"flower"_s},
                            {u"gift"_s, u"ຂອງຂວັນ"_s, u"star"_s},
                            {u"card"_s, u"ກາດ"_s, u"book"_s},
                    })},
            {u"🔧 ຮາດແວຣ໌ / ຊ່າງ"_s,
                    categories({
                            {u"tool"_s, u"ເຄື່ອງມື"_s, u"tool"_s},
                            {u"electric"_s, u"ໄຟຟ້າ"_s, u"tool"_s},
                            {u"plumb"_s, u"ປະປາ"_s, u"tool"_s},
                            {u"general"_s, u"ຂອງໃຊ້"_s, u"grocery"_s},
                    })},
            {u"🧱 ວັດສະດຸກໍ່ສ້າງ"_s,
                    categories({
                            {u"cement"_s, u"ປູນ/ຊາຍ/ຫີນ"_s, u"tool"_s},
                            {u"steel"_s, u"ເຫຼັກ"_s, u"tool"_s},
                            {u"pipe"_s, u"ທໍ່/ປະປາ"_s, u"tool"_s},
                            {u"paint"_s, u"ສີ"_s, u"tool"_s},
                            {u"con_elec"_s, u"ໄຟຟ້າ"_s, u"tool"_s},
                            {u"con_tool"_s, u"ເຄື່ອງມື"_s, u"tool"_s},
                            {u"con_gen"_s, u"ຂອງໃຊ້"_s, u"grocery"_s},
                    })},
            {u"🍼 ແມ່ ແລະ ເດັກ"_s,
                    categories({
                            {u"baby_food"_s, u"ນົມ/ອາຫານເດັກ"_s, u"baby"_s},
                            {u"diaper"_s, u"ຜ້າອ້ອມ"_s, u"baby"_s},
                            {u"baby_use"_s, u"ຂອງໃຊ້ເດັກ"_s, u"baby"_s},
                            {u"toy"_s, u"ຂອງຫຼິ້ນ"_s, u"pet"_s},
                    })},
            {u"🚗 ລ້າງລົດ / ບໍລິການ"_s,
                    categories({
                            {u"wash"_s, u"ລ້າງລົດ"_s, u"clean"_s},
                            {u"vacuum"_s, u"ດູດຝຸ່ນ/ພາຍໃນ"_s, u"clean"_s},
                            {u"coat"_s, u"ເຄືອບ/ຂັດສີ"_s, u"star"_s},
                            {u"cw_addon"_s, u"ບໍລິການເສີມ"_s, u"tool"_s},
                    })},
    };
    return presets;
}

// Compares the whole label exactly, without trimming or case folding. "ກາເຟ / ຊານົມ" without its
// leading emoji is therefore not found, while "☕ ກາເຟ / ຊານົມ" gives the five café categories.
std::optional<QList<CategoryDef>> categoriesOfShopType(const QString &label)
{
    for (const ShopTypePreset &p : shopTypePresets()) {
        // The first match ends the search. The list is returned by value, so the caller may edit
        // it without touching the shared table.
        if (p.label == label)
            return p.categories;
    }
    // Having no result is kept apart from an empty list, so a caller can tell an unknown label
    // from a kind without categories.
    return std::nullopt;
}

} // namespace core
