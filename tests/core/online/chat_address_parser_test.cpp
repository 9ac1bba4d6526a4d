// A pasted chat message split into the recipient's details, with the inferred fields marked.

#include "core/online/chat_address_parser.h"

#include <gtest/gtest.h>

namespace {

QString u8(const char *s)
{
    return QString::fromUtf8(s);
}

TEST(ChatAddressParser, ReadsTheSampleMessage)
{
    // One message fills nearly every field. The village keeps its prefix in the address while the
    // district loses its own, the short name of the capital becomes the full province name, and
    // the courier's Lao name becomes its code.
    const core::ParsedAddress r = core::parseChatAddress(
            u8("020 5555 1234 ບ້ານໂພນສະອາດ ເມືອງໄຊເສດຖາ ນະຄອນຫຼວງ ອານຸສິດ ສາຂາໂພນສະອາດ"));
    EXPECT_EQ(r.phone, u8("020 5555 1234"));
    EXPECT_EQ(r.address, u8("ບ້ານໂພນສະອາດ"));
    EXPECT_EQ(r.district, u8("ໄຊເສດຖາ"));
    EXPECT_EQ(r.province, u8("ນະຄອນຫຼວງວຽງຈັນ"));
    EXPECT_EQ(r.courier, u8("anousith"));
    EXPECT_EQ(r.branch, u8("ໂພນສະອາດ"));
    // cod has three states: true, false, and unset when the message says nothing about payment.
    EXPECT_FALSE(r.cod.has_value());
    // Only the branch counts as inferred; the other fields were found by clear markers and must
    // not be flagged.
    EXPECT_EQ(r.guessed, QSet<QString>{u8("branch")});
    EXPECT_TRUE(r.name.isEmpty());

    const core::ParsedAddress blank = core::parseChatAddress(u8(" \t\r "));
    EXPECT_TRUE(blank.phone.isEmpty() && blank.name.isEmpty() && blank.guessed.isEmpty());
    EXPECT_FALSE(blank.cod.has_value());
}

TEST(ChatAddressParser, FindsPhones)
{
    // Each number found comes back in one spacing, with the leading 0 restored. A run with extra
    // digits is rejected as a whole, and the search moves on to a later number. Brackets around
    // 020 are not accepted here, though "(0)" after +856 is.
    const struct { const char *text, *want; } cases[] = {
        {"+856 20 5555 1234", "020 5555 1234"},
        {"856-20-5555-1234", "020 5555 1234"},
        {"20-5555-1234", "020 5555 1234"},
        {"2055551234 ok", "020 5555 1234"},
        {"+856 (0) 20 5555 1234", "020 5555 1234"},
        {"030 555 1234", "030 555 1234"},
        {"020 0555 1234", ""},
        {"020 1555 1234", ""},
        {"(020) 5555 1234", ""},
        {"020 5555 1234 999", ""},
        {"020 5555 1234 99999 ໂທ 020 7777 8888", "020 7777 8888"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(core::chatPhoneOf(u8(c.text)).value_or(QString()), u8(c.want)) << c.text;
}

TEST(ChatAddressParser, ReadsPlacesPaymentAndNames)
{
    struct Case { const char *text, *field, *want; const char *guessed; };
    // Each row checks one field. The word for cod wins over a mention of a transfer, an incomplete
    // district name can still yield a guessed province, and a name without a title or label is
    // marked as guessed or not taken at all.
    const Case cases[] = {
        {"cod ແຕ່ຈະໂອນ", "cod", "true", ""},
        {"ສົ່ງ COD", "cod", "true", ""},
        {"ໂອນແລ້ວ", "cod", "false", ""},
        {"ບ້ານ: ໂພນສະອາດ. ", "address", "ບ້ານໂພນສະອາດ", ""},
        {"ເມືອງ ຈັນທະບູລີ", "province", "ນະຄອນຫຼວງວຽງຈັນ", "province"},
        {"ເມືອງ ວຽງຄຳ", "province", "", ""},
        {"ເມືອງ ໂພນທອງ", "district", "ໂພນທອງ", ""},
        {"ແຂວງ ວຽງຈັນ", "province", "ນະຄອນຫຼວງວຽງຈັນ", ""},
        {"ເມືອງ ຊຽງ", "district", "ຊຽງ", "district"},     // a prefix of several
        {"ເມືອງ ປາກຊ", "district", "ປາກຊ", "district"},   // ປາກຊັນ and ປາກຊ່ອງ
        {"ເມືອງ ປາກຊັ", "province", "ບໍລິຄຳໄຊ", "province"}, // one prefixed name
        {"ເມືອງ ໄຊ", "district", "ໄຊ", "province"},
        {"ສົ່ງໄປ ໄຊ ນາງ", "district", "", ""},
        {"ສະບາຍດີ ນາງແກ້ວ 020 5555 1234", "name", "ນາງ ແກ້ວ", ""},
        {"ທ້າວ ສົມສັກ", "name", "ທ້າວ ສົມສັກ", ""},
        {"ນາງ 020 5555 1234", "name", "ນາງ", "name"},
        {"ແກ້ວ\u00A0ມະນີ", "name", "ແກ້ວ", "name"},
        {"ຊື່: ບຸນມີ, ໂທ 020 5555 1234", "name", "ບຸນມີ", ""},
        {"020 5555 1234 ບຸນມີ", "name", "", ""},
        {"ສົ່ງ ບຸນມີ", "name", "", ""},
    };
    for (const Case &c : cases) {
        const core::ParsedAddress r = core::parseChatAddress(u8(c.text));
        const QString field = QString::fromLatin1(c.field);
        QString got;
        // The optional is turned into text so that it fits the same comparison; unset gives an
        // empty string.
        if (field == QLatin1String("cod"))
            got = r.cod ? (*r.cod ? QStringLiteral("true") : QStringLiteral("false")) : QString();
        else if (field == QLatin1String("address"))
            got = r.address;
        else if (field == QLatin1String("province"))
            got = r.province;
        else if (field == QLatin1String("district"))
            got = r.district;
        else
            got = r.name;
        EXPECT_EQ(got, u8(c.want)) << c.text;
        // An empty guessed column skips this check; it does not assert that nothing was guessed.
        if (*c.guessed)
            EXPECT_TRUE(r.guessed.contains(QString::fromLatin1(c.guessed))) << c.text;
    }
}

TEST(ChatAddressParser, ConstantsHoldEveryDistrict)
{
    // Adds up the list of each province, so a district name found under two provinces would count
    // twice.
    qsizetype names = 0;
    for (const auto &[province, districts] : core::laoDistricts())
        names += districts.size();
    EXPECT_EQ(core::laoProvinces().size(), 18);
    EXPECT_EQ(core::laoDistricts().size(), 18u);
    EXPECT_EQ(names, 148);
    // A listed district can have no answer here, so callers must handle the empty result; ປາກເຊ
    // does resolve to its province.
    EXPECT_FALSE(core::provinceOfDistrict(u8("ໂພນທອງ")));
    EXPECT_EQ(core::provinceOfDistrict(u8("ປາກເຊ")).value_or(QString()), u8("ຈຳປາສັກ"));
}

} // namespace
