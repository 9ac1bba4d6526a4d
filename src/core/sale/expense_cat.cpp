/*
 * Keeps the expense categories in one compile-time table, handed out whole or searched by key. The
 * views point at string literals, so returned rows stay valid for the whole run.
 */
#include "core/sale/expense_cat.h"

#include <array>

namespace core {

namespace {

// "other" must stay last, because expenseCatOf falls back to the last row. Keep the array size
// equal to the rows: a larger size would add blank rows at the end.
constexpr std::array<ExpenseCat, 12> kExpenseCats{{
        {u"stock", u"ວັດຖຸດິບ / ຮັບເຄື່ອງ", u"inventory_2", 0xFF6D4C41},
        {u"rent", u"ຄ່າເຊົ່າ", u"home_work", 0xFF00897B},
        {u"salary", u"ເງິນເດືອນ / ຄ່າແຮງ", u"groups", 0xFF3949AB},
        {u"staff_food", u"ອາຫານພະນັກງານ", u"restaurant", 0xFF7CB342},
        {u"utility", u"ຄ່ານ້ຳ-ໄຟ", u"bolt", 0xFFF9A825},
        {u"transport", u"ຄ່າຂົນສົ່ງ", u"local_shipping", 0xFF00838F},
        {u"marketing", u"ໂຄສະນາ / ການຕະຫຼາດ", u"campaign", 0xFFD81B60},
        {u"equipment", u"ອຸປະກອນ / ສ້ອມແປງ", u"build", 0xFF5E35B1},
        {u"fuel", u"ຄ່ານ້ຳມັນ", u"local_gas_station", 0xFFEF6C00},
        {u"tax", u"ພາສີ / ຄ່າທຳນຽມ", u"receipt_long", 0xFF546E7A},
        {u"supply", u"ຂອງໃຊ້ໃນຮ້ານ", u"shopping_basket", 0xFF8D6E63},
        {u"other", u"ອື່ນໆ", u"more_horiz", 0xFF757575},
}};

} // namespace

std::span<const ExpenseCat> expenseCats()
{
    return kExpenseCats;
}

const ExpenseCat &expenseCatOf(QStringView key)
{
    for (const ExpenseCat &cat : kExpenseCats) {
        if (cat.key == key)
            return cat;
    }
    return kExpenseCats.back();
}

} // namespace core
