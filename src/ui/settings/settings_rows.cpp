#include "ui/settings/settings_rows.h"

#include "ui/kit/page_registry.h"

using namespace Qt::StringLiterals;

namespace ui {

namespace {

// Which rights a card needs.
enum class SettingsShown { Always, Shop, Printers };

struct ShownSection
{
    SettingsShown shown;
    SettingsSection section;
};

QList<ShownSection> allSections()
{
    using Tool = SettingsTool;
    return {
            {SettingsShown::Shop, {"Shop", "store", u"ຮ້ານ & ໃບບິນ"_s,
                    {{"ShopConfig", "store", u"ຕັ້ງຄ່າຮ້ານ & ໃບບິນ"_s,
                             u"ຊື່ຮ້ານ · ໂລໂກ້ · QR ຮັບເງິນ · ໂຕະ/ຫ້ອງ · ພື້ນທີ່ສັ່ງ QR"_s, pages::shopConfig},
                            {"Setup", "rocket_launch", u"ຕັ້ງຄ່າຮ້ານເລີ່ມຕົ້ນ (Setup)"_s,
                                    u"ເລືອກປະເພດຮ້ານ + ຂໍ້ມູນ + QR (ເຮັດໃໝ່ໄດ້)"_s, pages::onboarding},
                            {"Zones", "table_restaurant", u"ໂຊນ & ໂຕະ/ຫ້ອງ"_s,
                                    u"ແບ່ງໂຊນ · ເລກໂຕະ/ຫ້ອງ ຂອງແຕ່ລະໂຊນ"_s, pages::zoneSettings},
                            {"MenuEditor", "tune", u"ຈັດເມນູດ້ານຂ້າງ"_s,
                                    u"ເລືອກລາຍການທີ່ສະແດງໃນເມນູ"_s, {}, Tool::EditMenu}}}},
            {SettingsShown::Shop, {"Sales", "point_of_sale", u"ການຂາຍ"_s,
                    {{"Rewards", "card_giftcard", u"ຕັ້ງຄ່າລາງວັນ"_s, u"ວົງລໍ້ລຸ້ນໂຊກ (Lucky Wheel)"_s, {},
                            Tool::Rewards}}}},
            {SettingsShown::Shop, {"Products", "category", u"ສິນຄ້າ & ໝວດໝູ່"_s,
                    {{"Categories", "category", u"ໝວດໝູ່ສິນຄ້າ"_s,
                             u"ປັບໝວດເອງ (ຮ້ານຢາ · ຮ້ານຂອງຊຳ · ເຄື່ອງສຳອາງ)"_s, pages::categoryManager},
                            {"Expiry", "event_busy", u"ວັນໝົດອາຍຸ / ໃກ້ໝົດ"_s,
                                    u"ເຊັກສິນຄ້າໃກ້ໝົດອາຍຸ (ຮ້ານຢາ/ຂອງຊຳ)"_s, pages::expiryOverview},
                            {"VariantSales", "bar_chart", u"ຂາຍດີ ໄຊ/ສີ"_s,
                                    u"ຍອດຂາຍຕາມໄຊ ແລະ ສີ ຂອງສິນຄ້າ"_s, pages::variantSales}}}},
            {SettingsShown::Printers, {"Printers", "print", u"ເຄື່ອງພິມ & ແຈ້ງເຕືອນ"_s,
                    {{"Printer", "bluetooth_audio", u"ເຊື່ອມຕໍ່ເຄື່ອງພິມ"_s, u"ຈັບຄູ່ Bluetooth printer"_s,
                             pages::printerSettings},
                            {"PrintRoles", "kitchen", u"ໃຜພິມຫຍັງ (ໃບບິນ · ໃບຄົວ · ຈຸດຄົວ)"_s,
                                    u"ເລືອກເຄື່ອງພິມໃບຄົວ ແລະ ເວລາພິມອັດຕະໂນມັດ (ຊຳລະ · ສົ່ງເຂົ້າໂຕະ · QR)"_s,
                                    pages::printRoles},
                            {"LabelPrinter", "qr_code", u"ເຄື່ອງພິມບາໂຄດ / ສະຕິກເກີ"_s,
                                    u"ຂະໜາດເຈ້ຍ (1–4 ດວງ) · ເລືອກເຄື່ອງພິມ · ພິມທົດສອບ"_s,
                                    pages::labelPrinterSettings},
                            {"DocPrinter", "description", u"ເຄື່ອງພິມເອກະສານ A4 / A5"_s,
                                    u"ໃບສະເໜີ · ແຈ້ງໜີ້ · ໃບຮັບງານ A5 (ພິມລົງ A4 ໄດ້) · ພິມທົດສອບ"_s,
                                    pages::docPrinterSettings}}}},
            {SettingsShown::Shop, {"Backup", "cloud_sync", u"ຂໍ້ມູນ (Backup)"_s,
                    {{"Backup", "upload", u"Backup Data"_s, u"ສົ່ງອອກຂໍ້ມູນເປັນໄຟລ໌ (Export)"_s, {},
                             Tool::Backup},
                            {"Restore", "download", u"Restore Data"_s, u"ກູ້ຄືນຂໍ້ມູນຈາກໄຟລ໌ (Import)"_s, {},
                                    Tool::Restore}}}},
            {SettingsShown::Shop, {"LocalData", "storage", u"ຂໍ້ມູນໃນເຄື່ອງ (ໄວຂຶ້ນ)"_s,
                    {{"LocalData", "download_for_offline", u"ໂຫຼດບິນລົງເຄື່ອງ"_s,
                            u"ໂຫຼດເອງ → ລາຍງານ/ກວດບິນ ໄວທັນໃຈ + ໃຊ້ໄດ້ຕອນເນັດຊ້າ"_s, pages::localData},
                            {"Quarantine", "report", u"ບັນທຶກທີ່ຊິງຄ໌ລົງເຄື່ອງບໍ່ໄດ້"_s,
                                    u"ບັນທຶກຈາກເຊີເວີທີ່ແຍກໄວ້ ພ້ອມເຫດຜົນ"_s, pages::quarantine}}}},
    };
}

} // namespace

QList<SettingsSection> settingsSections(SettingsRights rights)
{
    QList<SettingsSection> out;
    for (const ShownSection &s : allSections()) {
        if ((s.shown == SettingsShown::Shop && !rights.editShop)
                || (s.shown == SettingsShown::Printers && !rights.setUpPrinters))
            continue;
        out.append(s.section);
    }
    return out;
}

} // namespace ui
