#pragma once

// The fixed table of side-menu entries: one row per menu id, in display order within each
// group, declared once in VEXLO_MENU_ENTRIES. This layer reads its names, groups and order;
// the side menu reads the page each opens and the rule that offers it.

#include "core/menu/menu_group.h"

#include <QList>
#include <QString>

// The side menu's entries, declared once: X(id, group, icon, Lao label, English label, page,
// offer), one row per entry in display order within each group. `icon` is a Material icon
// name. `page` is the ui::pages id of the page the entry opens (`none`: the counter's menu runs
// the entry itself, ui/sidemenu/counter_menu.cpp) and `offer` the rule under which the person
// at the till is given it (ui/sidemenu/side_menu_model.cpp); both are read by the side menu
// alone, which resolves them, so a misspelt one does not build.
#define VEXLO_MENU_ENTRIES(X) \
    X("pos", Sell, "point_of_sale_outlined", "ໜ້າຂາຍ", \
            "Sell", none, always) \
    X("pending", Sell, "schedule_outlined", "ລໍຖ້າຊຳລະ (QR)", \
            "Awaiting payment", pendingPayments, always) \
    X("holds", Sell, "assignment_turned_in_outlined", "ບິນພັກ / ໃບຮັບງານ", \
            "Held bills / Job tickets", none, holdBills) \
    X("tables", Sell, "table_restaurant_outlined", "ແຜນຜັງໂຕະ", \
            "Tables", none, always) \
    X("tickets", Sell, "confirmation_num_outlined", "ປີ້ & ສະແກນ (ເຂົ້າງານ · ຝາກລົດ)", \
            "Tickets & gate scan", tickets, always) \
    X("rent", Sell, "event_repeat_outlined", "ເກັບຄ່າເຊົ່າ (ແຜງ · ຫ້ອງ)", \
            "Rent collection", rent, always) \
    X("kitchen", Sell, "soup_kitchen_outlined", "ຈໍຄົວ", \
            "Kitchen screen", kitchen, always) \
    X("delivery", Sell, "delivery_dining_outlined", "ຈໍຈັດສົ່ງ", \
            "Delivery", deliveryMonitor, always) \
    X("display", Sell, "desktop_windows_outlined", "ຈໍລູກຄ້າ", \
            "Customer display", none, always) \
    X("backdate", Sell, "edit_calendar_outlined", "ບັນທຶກຂາຍຍ້ອນຫຼັງ", \
            "Backdated sale", backdatedSale, backdateRight) \
    X("pinSwitch", Sell, "swap_horiz", "ສະຫຼັບຄົນຂາຍ (PIN)", \
            "Switch cashier (PIN)", none, pinSwitch) \
    X("online", Online, "storefront_outlined", "ຮ້ານອອນລາຍ", \
            "Online store", none, always) \
    X("qrMenu", Online, "qr_code_2_outlined", "QR ເມນູລູກຄ້າ", \
            "Customer QR menu", none, always) \
    X("tableQr", Online, "qr_code_scanner_outlined", "QR ສັ່ງຢູ່ໂຕະ", \
            "Table QR", tableQr, tableQrRight) \
    X("shift", Money, "payments_outlined", "ເປີດ / ປິດກະ", \
            "Open / close shift", none, always) \
    X("shiftHistory", Money, "history", "ປະຫວັດກະ", \
            "Shift history", shiftHistory, always) \
    X("expenses", Money, "account_balance_wallet_outlined", "ລາຍຈ່າຍ", \
            "Expenses", expenses, expenseRight) \
    X("report", Money, "bar_chart", "ລາຍງານ", \
            "Reports", salesDashboard, reportRight) \
    X("staffSales", Money, "leaderboard_outlined", "ຍອດຂາຍຕາມພະນັກງານ", \
            "Sales by staff", staffSales, reportRight) \
    X("docs", Money, "description_outlined", "ເອກະສານ A4 (ໃບສະເໜີ/ແຈ້ງໜີ້)", \
            "A4 documents", none, always) \
    X("commission", Money, "local_car_wash_outlined", "ຄ່າຄອມ (ລ້າງລົດ)", \
            "Car-wash commission", commission, carWash) \
    X("members", Customers, "people_outline", "ສະມາຊິກ", \
            "Members", none, always) \
    X("debt", Customers, "credit_card_outlined", "ລູກໜີ້ (ຕິດໜີ້)", \
            "Debtors", debt, always) \
    X("promo", Customers, "card_giftcard_outlined", "ໂປຣໂມຊັນ", \
            "Promotions", promotions, promoRight) \
    X("luckyGame", Customers, "casino_outlined", "ເກມລຸ້ນໂຊກ", \
            "Lucky draw", none, always) \
    X("slot", Customers, "videogame_asset_outlined", "ເກມສະລັອດ", \
            "Slot game", none, always) \
    X("stock", Products, "inventory_2_outlined", "ສະຕັອກ", \
            "Stock", stock, stockRight) \
    X("catalog", Products, "menu_book_outlined", "ລາຍການຕາມຍີ່ຫໍ້", \
            "Brand catalog", catalog, always) \
    X("ingredients", Products, "rice_bowl_outlined", "ວັດຖຸດິບ (ຄັງຄົວ)", \
            "Ingredients", ingredients, always) \
    X("purchasing", Products, "shopping_cart_outlined", "ຈັດຊື້ & ໜີ້ຜູ້ສະໜອງ", \
            "Purchasing", purchasing, purchasingRight) \
    X("agri", Products, "agriculture_outlined", "ຮັບຊື້ພືດ (ສາງ)", \
            "Crop buying", agri, agriMode) \
    X("branches", Products, "store_outlined", "ສາຂາ", \
            "Branches", branchManagement, branchRight) \
    X("staff", Shop, "badge_outlined", "ພະນັກງານ", \
            "Staff", staff, staffRight) \
    X("audit", Shop, "manage_history_outlined", "ປະຫວັດການແກ້ໄຂ", \
            "Edit history", audit, adminRole) \
    X("settings", Shop, "settings_outlined", "ຕັ້ງຄ່າ", \
            "Settings", none, always) \
    X("ai", Shop, "smart_toy_outlined", "ຜູ້ຊ່ວຍຮ້ານ AI", \
            "AI assistant", none, never) \
    X("update", Shop, "system_update_outlined", "ກວດຫາອັບເດດ", \
            "Check for updates", none, always) \
    X("manual", Shop, "help_outline", "ຄູ່ມືການໃຊ້ງານ", \
            "User guide", none, always) \
    X("admin", Shop, "admin_panel_settings_outlined", "Admin — ຈັດການຮ້ານ", \
            "Admin — shops", admin, vendor)

namespace core {

struct MenuEntry
{
    MenuGroup group = MenuGroup::Shop;
    QString icon; // Material icon name
    QString lo;
    QString en;

    QString label(const QString &lang) const { return pickLang(lang, lo, en); }
};

struct MenuEntryRow
{
    QString id;
    MenuEntry entry;
};

// The 39 rows of VEXLO_MENU_ENTRIES, in table order.
const QList<MenuEntryRow> &menuEntries();

// The row of `id`, or null when the id is not in the table.
const MenuEntry *findMenuEntry(const QString &id);

} // namespace core
