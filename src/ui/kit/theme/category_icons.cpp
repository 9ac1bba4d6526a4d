/*
 * Turns the icon key of a category into a Material icon name, and that name into a tinted QIcon.
 * Both functions share one constant table of key and icon name pairs, which is scanned from the
 * top for each lookup, so nothing is cached or changed between calls. The icon function goes
 * through the name function, so the two agree on the icon for a key, the fallback included. A new
 * category icon needs just one more pair in the table.
 */
#include "ui/kit/theme/category_icons.h"

#include "ui/kit/theme/material_icons.h"

#include <utility>

namespace ui {

namespace {

// Order matters only for readability: keys are unique, first match wins.
const std::pair<const char *, const char *> categoryIcons[] = {
        {"noodle", "ramen_dining"},
        {"rice", "rice_bowl"},
        {"meat", "kebab_dining"},
        {"seafood", "set_meal"},
        {"egg", "egg"},
        {"bread", "breakfast_dining"},
        {"pizza", "local_pizza"},
        {"burger", "lunch_dining"},
        {"icecream", "icecream"},
        {"fruit", "eco"},
        {"veg", "grass"},
        {"tea", "emoji_food_beverage"},
        {"juice", "blender"},
        {"beer", "sports_bar"},
        {"wine", "wine_bar"},
        {"liquor", "liquor"},
        {"water", "water_drop"},
        {"ice", "ac_unit"},
        {"beauty", "auto_awesome"},
        {"hair", "content_cut"},
        {"spa", "spa"},
        {"soap", "soap"},
        {"bag", "shopping_bag"},
        {"shoe", "roller_skating"},
        {"watch", "watch"},
        {"jewel", "diamond"},
        {"glasses", "visibility"},
        {"laundry", "local_laundry_service"},
        {"computer", "computer"},
        {"tv", "tv"},
        {"game", "sports_esports"},
        {"headphone", "headphones"},
        {"camera", "photo_camera"},
        {"battery", "battery_charging_full"},
        {"cable", "cable"},
        {"bulb", "lightbulb"},
        {"sim", "sim_card"},
        {"car", "directions_car"},
        {"bike", "two_wheeler"},
        {"fuel", "local_gas_station"},
        {"tire", "tire_repair"},
        {"furniture", "chair"},
        {"bed", "bed"},
        {"kitchen", "kitchen"},
        {"paint", "format_paint"},
        {"garden", "yard"},
        {"agri", "agriculture"},
        {"wood", "carpenter"},
        {"pen", "edit"},
        {"print", "print"},
        {"paper", "description"},
        {"gift", "card_giftcard"},
        {"ticket", "confirmation_num"},
        {"money", "payments"},
        {"delivery", "local_shipping"},
        {"sport", "sports_soccer"},
        {"gym", "fitness_center"},
        {"toy", "toys"},
        {"music", "music_note"},
        {"party", "celebration"},
        {"fire", "local_fire_department"},
        {"smoke", "smoking_rooms"},
        {"drink", "local_drink"},
        {"food", "fastfood"},
        {"dining", "dining"},
        {"cake", "cake"},
        {"topping", "grid_view"},
        {"coffee", "coffee"},
        {"pill", "medication"},
        {"health", "local_hospital"},
        {"cosmetic", "face_retouching_natural"},
        {"grocery", "shopping_basket"},
        {"snack", "bakery_dining"},
        {"clean", "cleaning_services"},
        {"baby", "child_friendly"},
        {"pet", "pets"},
        {"tool", "build"},
        {"shirt", "checkroom"},
        {"phone", "devices_other"},
        {"book", "menu_book"},
        {"flower", "local_florist"},
        {"star", "star"},
};

} // namespace

// Scans the table linearly and returns at the first equal key, so "noodle" gives "ramen_dining"
// after one comparison. An unknown key costs a pass over the whole table, which is short enough
// for that. If a key were entered twice, the later pair would never be reached.
QString iconNameForCategory(const QString &key)
{
    for (const auto &[k, icon] : categoryIcons) {
        // The whole string is compared, not a prefix, so "ice" gives "ac_unit" although "icecream"
        // stands earlier in the table.
        if (key == QLatin1String(k))
            return QString::fromLatin1(icon);
    }
    // An empty or null key also ends here, because no pair has an empty key.
    return QStringLiteral("inventory_2");
}

// Has no failure path of its own for an unknown key: it is drawn as "inventory_2" in the same
// colour.
QIcon iconForCategory(const QString &key, const QColor &color)
{
    return materialIcon(iconNameForCategory(key), color);
}

} // namespace ui
