#include "core/menu/menu_entry.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace core {

const QList<MenuEntryRow> &menuEntries()
{
    using G = MenuGroup;
    static const QList<MenuEntryRow> rows = {
            {u"pos"_s, {G::Sell, u"point_of_sale_outlined"_s, u"ໜ້າຂາຍ"_s, u"Sell"_s}},
            {u"pending"_s,
                    {G::Sell, u"schedule_outlined"_s, u"ລໍຖ້າຊຳລະ (QR)"_s, u"Awaiting payment"_s}},
            {u"holds"_s,
                    {G::Sell, u"assignment_turned_in_outlined"_s, u"ບິນພັກ / ໃບຮັບງານ"_s,
                            u"Held bills / Job tickets"_s}},
            {u"tables"_s, {G::Sell, u"table_restaurant_outlined"_s, u"ແຜນຜັງໂຕະ"_s, u"Tables"_s}},
            {u"tickets"_s,
                    {G::Sell, u"confirmation_num_outlined"_s, u"ປີ້ & ສະແກນ (ເຂົ້າງານ · ຝາກລົດ)"_s,
                            u"Tickets & gate scan"_s}},
            {u"rent"_s,
                    {G::Sell, u"event_repeat_outlined"_s, u"ເກັບຄ່າເຊົ່າ (ແຜງ · ຫ້ອງ)"_s,
                            u"Rent collection"_s}},
            {u"kitchen"_s, {G::Sell, u"soup_kitchen_outlined"_s, u"ຈໍຄົວ"_s, u"Kitchen screen"_s}},
            {u"delivery"_s, {G::Sell, u"delivery_dining_outlined"_s, u"ຈໍຈັດສົ່ງ"_s, u"Delivery"_s}},
            {u"display"_s,
                    {G::Sell, u"desktop_windows_outlined"_s, u"ຈໍລູກຄ້າ"_s, u"Customer display"_s}},
            {u"backdate"_s,
                    {G::Sell, u"edit_calendar_outlined"_s, u"ບັນທຶກຂາຍຍ້ອນຫຼັງ"_s, u"Backdated sale"_s}},
            {u"pinSwitch"_s,
                    {G::Sell, u"swap_horiz"_s, u"ສະຫຼັບຄົນຂາຍ (PIN)"_s, u"Switch cashier (PIN)"_s}},
            {u"online"_s, {G::Online, u"storefront_outlined"_s, u"ຮ້ານອອນລາຍ"_s, u"Online store"_s}},
            {u"qrMenu"_s,
                    {G::Online, u"qr_code_2_outlined"_s, u"QR ເມນູລູກຄ້າ"_s, u"Customer QR menu"_s}},
            {u"tableQr"_s,
                    {G::Online, u"qr_code_scanner_outlined"_s, u"QR ສັ່ງຢູ່ໂຕະ"_s, u"Table QR"_s}},
            {u"shift"_s,
                    {G::Money, u"payments_outlined"_s, u"ເປີດ / ປິດກະ"_s, u"Open / close shift"_s}},
            {u"shiftHistory"_s, {G::Money, u"history"_s, u"ປະຫວັດກະ"_s, u"Shift history"_s}},
            {u"expenses"_s,
                    {G::Money, u"account_balance_wallet_outlined"_s, u"ລາຍຈ່າຍ"_s, u"Expenses"_s}},
            {u"report"_s, {G::Money, u"bar_chart"_s, u"ລາຍງານ"_s, u"Reports"_s}},
            {u"staffSales"_s,
                    {G::Money, u"leaderboard_outlined"_s, u"ຍອດຂາຍຕາມພະນັກງານ"_s,
                            u"Sales by staff"_s}},
            {u"docs"_s,
                    {G::Money, u"description_outlined"_s, u"ເອກະສານ A4 (ໃບສະເໜີ/ແຈ້ງໜີ້)"_s,
                            u"A4 documents"_s}},
            {u"commission"_s,
                    {G::Money, u"local_car_wash_outlined"_s, u"ຄ່າຄອມ (ລ້າງລົດ)"_s,
                            u"Car-wash commission"_s}},
            {u"members"_s, {G::Customers, u"people_outline"_s, u"ສະມາຊິກ"_s, u"Members"_s}},
            {u"debt"_s, {G::Customers, u"credit_card_outlined"_s, u"ລູກໜີ້ (ຕິດໜີ້)"_s, u"Debtors"_s}},
            {u"promo"_s,
                    {G::Customers, u"card_giftcard_outlined"_s, u"ໂປຣໂມຊັນ"_s, u"Promotions"_s}},
            {u"luckyGame"_s, {G::Customers, u"casino_outlined"_s, u"ເກມລຸ້ນໂຊກ"_s, u"Lucky draw"_s}},
            {u"slot"_s,
                    {G::Customers, u"videogame_asset_outlined"_s, u"ເກມສະລັອດ"_s, u"Slot game"_s}},
            {u"stock"_s, {G::Products, u"inventory_2_outlined"_s, u"ສະຕັອກ"_s, u"Stock"_s}},
            {u"catalog"_s,
                    {G::Products, u"menu_book_outlined"_s, u"ລາຍການຕາມຍີ່ຫໍ້"_s, u"Brand catalog"_s}},
            {u"ingredients"_s,
                    {G::Products, u"rice_bowl_outlined"_s, u"ວັດຖຸດິບ (ຄັງຄົວ)"_s, u"Ingredients"_s}},
            {u"purchasing"_s,
                    {G::Products, u"shopping_cart_outlined"_s, u"ຈັດຊື້ & ໜີ້ຜູ້ສະໜອງ"_s,
                            u"Purchasing"_s}},
            {u"agri"_s,
                    {G::Products, u"agriculture_outlined"_s, u"ຮັບຊື້ພືດ (ສາງ)"_s, u"Crop buying"_s}},
            {u"branches"_s, {G::Products, u"store_outlined"_s, u"ສາຂາ"_s, u"Branches"_s}},
            {u"staff"_s, {G::Shop, u"badge_outlined"_s, u"ພະນັກງານ"_s, u"Staff"_s}},
            {u"audit"_s,
                    {G::Shop, u"manage_history_outlined"_s, u"ປະຫວັດການແກ້ໄຂ"_s, u"Edit history"_s}},
            {u"settings"_s, {G::Shop, u"settings_outlined"_s, u"ຕັ້ງຄ່າ"_s, u"Settings"_s}},
            {u"ai"_s, {G::Shop, u"smart_toy_outlined"_s, u"ຜູ້ຊ່ວຍຮ້ານ AI"_s, u"AI assistant"_s}},
            {u"update"_s,
                    {G::Shop, u"system_update_outlined"_s, u"ກວດຫາອັບເດດ"_s,
                            u"Check for updates"_s}},
            {u"manual"_s, {G::Shop, u"help_outline"_s, u"ຄູ່ມືການໃຊ້ງານ"_s, u"User guide"_s}},
            {u"admin"_s,
                    {G::Shop, u"admin_panel_settings_outlined"_s, u"Admin — ຈັດການຮ້ານ"_s,
                            u"Admin — shops"_s}},
    };
    return rows;
}

const MenuEntry *findMenuEntry(const QString &id)
{
    static const QHash<QString, const MenuEntry *> index = [] {
        QHash<QString, const MenuEntry *> out;
        for (const MenuEntryRow &row : menuEntries())
            out.insert(row.id, &row.entry);
        return out;
    }();
    return index.value(id, nullptr);
}

} // namespace core
