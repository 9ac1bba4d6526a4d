/*
 * Looks up a label by key in a fixed table and returns its Lao or English text. The table is built
 * on the first call and only read afterwards.
 */
#include "ui/kit/theme/app_locale.h"

#include <map>

namespace ui {

namespace {

// Both pointers refer to string literals, which live as long as the program, so nothing is freed.
struct Entry
{
    const char *lo;
    const char *en;
};

const std::map<QString, Entry> &table()
{
    static const std::map<QString, Entry> t = {
            {QStringLiteral("pos"), {"ໜ້າຂາຍ (POS)", "Point of Sale"}},
            {QStringLiteral("expenses"), {"ບັນທຶກລາຍຈ່າຍ", "Expenses"}},
            {QStringLiteral("members"), {"ສະມາຊິກ (Members)", "Members"}},
            {QStringLiteral("settings"), {"ຕັ້ງຄ່າ & ສຳຮອງຂໍ້ມູນ", "Settings & Backup"}},
            {QStringLiteral("dashboard"), {"ສະຫຼຸບຍອດ", "Dashboard"}},
            {QStringLiteral("logout"), {"ອອກຈາກລະບົບ", "Logout"}},
            {QStringLiteral("drinks"), {"ເຄື່ອງດື່ມ", "Drinks"}},
            {QStringLiteral("food"), {"ອາຫານ", "Food"}},
            {QStringLiteral("dessert"), {"ຂອງຫວານ", "Desserts"}},
            {QStringLiteral("delivery"), {"ຈໍຈັດສົ່ງ (Delivery)", "Delivery Monitor"}},
            {QStringLiteral("branches"), {"ຈັດການສາຂາ (Branches)", "Manage Branches"}},
            {QStringLiteral("cart"), {"ເບິ່ງກະຕ່າ", "View Cart"}},
            {QStringLiteral("pay"), {"ຊຳລະເງິນ", "Pay"}},
            {QStringLiteral("language"), {"ປ່ຽນພາສາ", "Change Language"}},
    };
    return t;
}

} // namespace

QString AppLocale::get(const QString &key, const QString &language)
{
    const auto it = table().find(key);
    // An unknown key returns here, before the iterator is read.
    if (it == table().end())
        return key;
    // The match is exact: "en_US" or "EN" reads the Lao text. The literals are decoded as UTF-8.
    return QString::fromUtf8(language == QLatin1String("en") ? it->second.en : it->second.lo);
}

} // namespace ui
