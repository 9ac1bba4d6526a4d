/*
 * Describes the settings screen as data: a fixed list of cards with their rows, filtered by the
 * user's rights. Four small builders each fill in the SettingsRow members that one sort of row
 * needs and leave the others at their defaults; allSections lists the cards with the right each
 * one requires, and settingsSections copies out those the user may see. No widget is made here.
 * The screen reads `kind` first, then `tool`, to decide what a row looks like and what a tap does,
 * so the builders have to leave those two consistent.
 */
#include "ui/settings/settings_rows.h"

#include "ui/kit/pages/page_registry.h"

using namespace Qt::StringLiterals;

namespace ui {

namespace {

// Which rights a card needs.
enum class SettingsShown { Always, Shop, Printers };

// Pairs a card with the right it needs. The pairing stays in this file, so callers get plain
// SettingsSection values and need not repeat the rights test.
struct ShownSection
{
    SettingsShown shown;
    SettingsSection section;
};

// Leaves `tool` at None, which is what makes the screen open `page`. `forCurrentShop` picks the
// shop: true takes the one current at the moment of the tap, false the one in the user the screen
// was opened with. `key` and `icon` are kept as bare pointers and copied with the row, so they
// should be string literals.
SettingsRow pageRow(const char *key, const char *icon, QString title, QString subtitle, PageId<ShopArgs> page,
        bool forCurrentShop = false)
{
    // The braces fill the members in declaration order: key, icon, title, subtitle, page. Swapping
    // two members of the same type in SettingsRow, such as title and subtitle, would still compile
    // and mix up the texts.
    SettingsRow row{key, icon, std::move(title), std::move(subtitle), page};
    row.forCurrentShop = forCurrentShop;
    return row;
}

// `kind` stays Route, so a tool row looks and taps like a page row. Its `page` keeps the empty
// default id, which goes unused as long as `tool` is not None, because the screen tests the tool
// first.
SettingsRow toolRow(const char *key, const char *icon, QString title, QString subtitle, SettingsTool tool)
{
    SettingsRow row{key, icon, std::move(title), std::move(subtitle)};
    row.tool = tool;
    return row;
}

// `toggle` means something only together with the Switch kind set here; the other rows carry its
// default, Dark, so code has to test `kind` before reading it.
SettingsRow switchRow(const char *key, const char *icon, QString title, QString subtitle, SettingsSwitch which)
{
    SettingsRow row{key, icon, std::move(title), std::move(subtitle)};
    row.kind = SettingsRowKind::Switch;
    row.toggle = which;
    return row;
}

// For a row whose value control is built by the screen according to `kind`. The subtitle is left
// empty, and for these kinds the screen hides an empty subtitle label.
SettingsRow controlRow(const char *key, const char *icon, QString title, SettingsRowKind kind)
{
    SettingsRow row{key, icon, std::move(title), {}};
    row.kind = kind;
    return row;
}

QList<ShownSection> allSections()
{
    using Tool = SettingsTool;
    using Kind = SettingsRowKind;
    // Cards and rows appear in the order written here. Row keys must differ from one another,
    // because the screen names widgets after them and finds them again by name; a card and a row
    // may share a key, as with "Backup", which gives settingsSectionBackup and settingsBackup. Two
    // texts are empty on purpose: the dark switch's subtitle is filled in from its state, and the
    // point value's field brings its own label.
    return {
            {SettingsShown::Always, {"Display", "palette", u"ການສະແດງຜົນ"_s,
                    {switchRow("DarkMode", "dark_mode", u"ໂຫມດສີເຂັ້ມ (Dark Mode)"_s, {}, SettingsSwitch::Dark),
                            switchRow("FullScreen", "fullscreen", u"ເຕັມຈໍ (Full Screen)"_s,
                                    u"ເປີດໂປຣແກຣມເຕັມໜ້າຈໍ ບໍ່ມີຂອບ"_s, SettingsSwitch::FullScreen),
                            controlRow("Language", "language", u"ພາສາ (Language)"_s, Kind::Language)}}},
            {SettingsShown::Shop, {"Shop", "store", u"ຮ້ານ & ໃບບິນ"_s,
                    {pageRow("ShopConfig", "store", u"ຕັ້ງຄ່າຮ້ານ & ໃບບິນ"_s,
                             u"ຊື່ຮ້ານ · ໂລໂກ້ · QR ຮັບເງິນ · ໂຕະ/ຫ້ອງ · ພື້ນທີ່ສັ່ງ QR"_s, pages::shopConfig),
                            pageRow("Setup", "rocket_launch", u"ຕັ້ງຄ່າຮ້ານເລີ່ມຕົ້ນ (Setup)"_s,
                                    u"ເລືອກປະເພດຮ້ານ + ຂໍ້ມູນ + QR (ເຮັດໃໝ່ໄດ້)"_s, pages::onboarding, true),
                            pageRow("Zones", "table_restaurant", u"ໂຊນ & ໂຕະ/ຫ້ອງ"_s,
                                    u"ແບ່ງໂຊນ · ເລກໂຕະ/ຫ້ອງ ຂອງແຕ່ລະໂຊນ"_s, pages::zoneSettings),
                            toolRow("MenuEditor", "tune", u"ຈັດເມນູດ້ານຂ້າງ"_s, u"ເລືອກລາຍການທີ່ສະແດງໃນເມນູ"_s,
                                    Tool::EditMenu)}}},
            {SettingsShown::Shop, {"Sales", "point_of_sale", u"ການຂາຍ"_s,
                    {controlRow("Point", "stars", {}, Kind::PointValue),
                            toolRow("Rewards", "card_giftcard", u"ຕັ້ງຄ່າລາງວັນ"_s, u"ວົງລໍ້ລຸ້ນໂຊກ (Lucky Wheel)"_s,
                                    Tool::Rewards)}}},
            {SettingsShown::Shop, {"Products", "category", u"ສິນຄ້າ & ໝວດໝູ່"_s,
                    {pageRow("Categories", "category", u"ໝວດໝູ່ສິນຄ້າ"_s,
                             u"ປັບໝວດເອງ (ຮ້ານຢາ · ຮ້ານຂອງຊຳ · ເຄື່ອງສຳອາງ)"_s, pages::categoryManager, true),
                            pageRow("Expiry", "event_busy", u"ວັນໝົດອາຍຸ / ໃກ້ໝົດ"_s,
                                    u"ເຊັກສິນຄ້າໃກ້ໝົດອາຍຸ (ຮ້ານຢາ/ຂອງຊຳ)"_s, pages::expiryOverview, true),
                            pageRow("VariantSales", "bar_chart", u"ຂາຍດີ ໄຊ/ສີ"_s,
                                    u"ຍອດຂາຍຕາມໄຊ ແລະ ສີ ຂອງສິນຄ້າ"_s, pages::variantSales)}}},
            {SettingsShown::Printers, {"Printers", "print", u"ເຄື່ອງພິມ & ແຈ້ງເຕືອນ"_s,
                    {pageRow("Printer", "bluetooth_audio", u"ເຊື່ອມຕໍ່ເຄື່ອງພິມ"_s, u"ຈັບຄູ່ Bluetooth printer"_s,
                             pages::printerSettings),
                            switchRow("AutoPrint", "print", u"ພິມອັດຕະໂນມັດ (Auto Print)"_s,
                                    u"ພິມໃບບິນທັນທີເມື່ອຊຳລະເງິນ"_s, SettingsSwitch::AutoPrint),
                            switchRow("TwoCopies", "content_copy", u"ພິມ 2 ໃບ (ລູກຄ້າ + ຮ້ານ)"_s,
                                    u"ພິມໃບບິນອອກ 2 ໃບ ໃບລູກຄ້າ + ໃບເກັບໄວ້ທີ່ຮ້ານ"_s, SettingsSwitch::TwoCopies),
                            switchRow("ShowQr", "qr_code", u"ສະແດງ QR ທ້າຍໃບບິນ"_s,
                                    u"ປິດ = ບໍ່ພິມ QR ຮັບເງິນທ້າຍໃບບິນ (ເປີດໄວ້ = ພິມ QR ໃຫ້ລູກຄ້າສະແກນຈ່າຍ)"_s,
                                    SettingsSwitch::ShowQr),
                            switchRow("QueueCorner", "confirmation_number", u"ຄິວມຸມຂວາເທິງ (ໃນກອບ)"_s,
                                    u"ເປີດ = ຄິວຢູ່ມຸມຂວາເທິງໃນກອບ ໂຕໃຫຍ່+ໜາ (ແບບເກົ່າ) · ປິດ = ຄິວໂຕໃຫຍ່ກາງບິນ"_s,
                                    SettingsSwitch::QueueCorner),
                            switchRow("GroupCategory", "category", u"ຈັດກຸ່ມລາຍການຕາມໝວດໝູ່"_s,
                                    u"ໃບບິນສະແດງຊື່ໝວດເປັນຫົວຂໍ້ ──── ເສື້ອຜ້າ ──── ແລ້ວລາຍການໃນໝວດນັ້ນຢູ່ລຸ່ມ"_s,
                                    SettingsSwitch::GroupCategory),
                            pageRow("PrintRoles", "kitchen", u"ໃຜພິມຫຍັງ (ໃບບິນ · ໃບຄົວ · ຈຸດຄົວ)"_s,
                                    u"ເລືອກເຄື່ອງພິມໃບຄົວ ແລະ ເວລາພິມອັດຕະໂນມັດ (ຊຳລະ · ສົ່ງເຂົ້າໂຕະ · QR)"_s,
                                    pages::printRoles),
                            pageRow("LabelPrinter", "qr_code", u"ເຄື່ອງພິມບາໂຄດ / ສະຕິກເກີ"_s,
                                    u"ຂະໜາດເຈ້ຍ (1–4 ດວງ) · ເລືອກເຄື່ອງພິມ · ພິມທົດສອບ"_s,
                                    pages::labelPrinterSettings),
                            pageRow("DocPrinter", "description", u"ເຄື່ອງພິມເອກະສານ A4 / A5"_s,
                                    u"ໃບສະເໜີ · ແຈ້ງໜີ້ · ໃບຮັບງານ A5 (ພິມລົງ A4 ໄດ້) · ພິມທົດສອບ"_s,
                                    pages::docPrinterSettings),
                            controlRow("PaperSize", "straighten", u"ຂະໜາດເຈ້ຍ"_s, Kind::PaperSize),
                            controlRow("Sound", "notifications", u"ສຽງແຈ້ງເຕືອນອໍເດີໃໝ່"_s, Kind::Sound)}}},
            {SettingsShown::Shop, {"Backup", "cloud_sync", u"ຂໍ້ມູນ (Backup)"_s,
                    {toolRow("Backup", "upload", u"Backup Data"_s, u"ສົ່ງອອກຂໍ້ມູນເປັນໄຟລ໌ (Export)"_s, Tool::Backup),
                            toolRow("Restore", "download", u"Restore Data"_s, u"ກູ້ຄືນຂໍ້ມູນຈາກໄຟລ໌ (Import)"_s,
                                    Tool::Restore)}}},
            {SettingsShown::Shop, {"Repair", "healing", u"ຊ່ອມຂໍ້ມູນ"_s,
                    {toolRow("RepairOrders", "build", u"ຊ່ອມຍອດຂາຍເກົ່າ"_s,
                             u"ຖ້າຍອດຂາຍ/ໃບບິນເກົ່າຫາຍ ກົດເພື່ອໃຫ້ກັບມາ"_s, Tool::RepairOrders),
                            toolRow("StripImages", "compress", u"ບີບບິນເກົ່າ (ລບຮູບໃນບິນ)"_s,
                                    u"ຖ້າລາຍງານໂຫຼດຊ້າ/ຄ້າງ ຍ້ອນບິນເກົ່າມີຮູບຝັງ — ກົດເພື່ອບີບໃຫ້ເບົາ (ຄັ້ງດຽວ · ຂໍ້ມູນບໍ່ຫາຍ)"_s,
                                    Tool::StripImages)}}},
            {SettingsShown::Shop, {"LocalData", "storage", u"ຂໍ້ມູນໃນເຄື່ອງ (ໄວຂຶ້ນ)"_s,
                    {pageRow("LocalData", "download_for_offline", u"ໂຫຼດບິນລົງເຄື່ອງ"_s,
                             u"ໂຫຼດເອງ → ລາຍງານ/ກວດບິນ ໄວທັນໃຈ + ໃຊ້ໄດ້ຕອນເນັດຊ້າ"_s, pages::localData, true),
                            pageRow("Quarantine", "report", u"ບັນທຶກທີ່ຊິງຄ໌ລົງເຄື່ອງບໍ່ໄດ້"_s,
                                    u"ບັນທຶກຈາກເຊີເວີທີ່ແຍກໄວ້ ພ້ອມເຫດຜົນ"_s, pages::quarantine)}}},
    };
}

} // namespace

// Of the 8 cards, a user with neither right gets 1, with setUpPrinters alone 2, with editShop
// alone 7, and with both 8. The list is built anew on each call, so the result can be changed
// freely by the caller.
QList<SettingsSection> settingsSections(SettingsRights rights)
{
    QList<SettingsSection> out;
    for (const ShownSection &s : allSections()) {
        // A card is kept or dropped whole; a row that needs a different right belongs in another
        // card. `Always` matches neither test and so passes.
        if ((s.shown == SettingsShown::Shop && !rights.editShop)
                || (s.shown == SettingsShown::Printers && !rights.setUpPrinters))
            continue;
        out.append(s.section);
    }
    return out;
}

} // namespace ui
