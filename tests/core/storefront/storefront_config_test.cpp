// The storefront document's reader, the payments card's rules and what the settings' save
// writes.

#include "core/storefront/storefront_config.h"

#include "core/money/lao_qr.h"
#include "core/money/shop_currency.h"

#include <gtest/gtest.h>

namespace {

using base::Json;
using core::CodDepositMode;
using core::StorefrontConfig;

// The defaults differ from key to key, and a value of the wrong type must fall back to the default
// of its own key.
TEST(StorefrontConfig, ReadsEveryKeyByItsRules)
{
    const StorefrontConfig empty;
    EXPECT_TRUE(empty.enabled());
    // Flags do not share one default: "qr" is on when absent, "cod" and "listAll" are off.
    EXPECT_TRUE(empty.flag("qr"));
    EXPECT_FALSE(empty.flag("cod"));
    EXPECT_FALSE(empty.flag("listAll"));
    EXPECT_EQ(empty.style(), QStringLiteral("classic"));
    EXPECT_EQ(empty.pageTemplate(), QStringLiteral("basic"));
    EXPECT_FALSE(empty.shippingIsFlat());
    EXPECT_EQ(empty.qrHeadline(), QStringLiteral("ສະແກນສັ່ງອອນລາຍ"));

    const QStringList fallback{QStringLiteral("anousith"), QStringLiteral("hal")};
    // A null, an empty list and a bare text all count as no choice of couriers, so the default
    // pair is used.
    for (const Json &couriers : {Json(), Json::array(), Json("mixay")}) {
        SCOPED_TRACE(couriers.dump());
        EXPECT_EQ(StorefrontConfig(Json{{"couriers", couriers}}).couriers(), fallback);
    }
    // A list with entries replaces the defaults entirely, and a number in it reads as its text.
    EXPECT_EQ(StorefrontConfig(Json{{"couriers", Json::array({"mixay", 3})}}).couriers(),
              (QStringList{QStringLiteral("mixay"), QStringLiteral("3")}));

    struct Colour
    {
        const char *stored;
        const char *expected;
    };
    // A value that is no six-digit hex colour, such as "#F57" or "#GGGGGG", gives the default
    // #F57C00. Valid ones come out in capitals, "#1e88e5" as "#1E88E5".
    for (const Colour &c : {Colour{"#F57", "#F57C00"}, Colour{"F57C00", "#F57C00"}, Colour{"#1e88e5", "#1E88E5"},
                            Colour{"#GGGGGG", "#F57C00"}, Colour{"#43A047", "#43A047"}}) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(core::storefrontHex(StorefrontConfig(Json{{"color", c.stored}}).brandColor()),
                  QString::fromUtf8(c.expected));
    }

    // Near misses on purpose: "no" is not false, 1 is not true, and "Flat" with a capital is not
    // "flat".
    const StorefrontConfig stored(Json{{"enabled", "no"}, {"qr", false}, {"cod", 1}, {"shippingMode", "Flat"},
                                       {"flatFee", 5000}, {"freeShipOver", 0.0}, {"style", "soft"},
                                       {"banners", Json::array({Json{{"image", "x"}}, "y"})}});
    EXPECT_TRUE(stored.enabled()); // only false turns it off
    EXPECT_FALSE(stored.flag("qr"));
    EXPECT_FALSE(stored.flag("cod")); // only true turns it on
    EXPECT_FALSE(stored.shippingIsFlat());
    EXPECT_EQ(stored.style(), QStringLiteral("soft"));
    // The second banner is a text and not an object, so it is skipped.
    EXPECT_EQ(stored.banners().size(), 1u);
    // A stored amount fills its field as plain digits without grouping, while a stored 0, whole or
    // fractional, shows as an empty field.
    EXPECT_EQ(core::storefrontFieldText(stored, "flatFee"), QStringLiteral("5000"));
    EXPECT_EQ(core::storefrontFieldText(StorefrontConfig(Json{{"flatFee", 0}}), "flatFee"), QString());
    EXPECT_EQ(core::storefrontFieldText(stored, "freeShipOver"), QString());
}

// A payable QR can come from a picture in the storefront document, a web address in the shop's
// settings, or a valid payment text. The deposit rules follow.
TEST(StorefrontConfig, DecidesPaymentsAndTheCodDeposit)
{
    const QString payload = QStringLiteral("00020101021153034185802LA6304");
    // The checksum is computed over the payload and appended to it, which makes the text valid.
    // The blank in front shows that surrounding space in the stored text does no harm.
    const Json emvShop{{"paymentEmv", (QStringLiteral(" ") + payload + core::emvCrcHex(payload)).toStdString()}};
    const StorefrontConfig none;
    EXPECT_FALSE(core::storefrontHasQr(none, Json::object()));
    // An embedded picture in the storefront document is enough even when the shop's settings are
    // empty.
    EXPECT_TRUE(core::storefrontHasQr(StorefrontConfig(Json{{"qrImage", "data:image/jpeg;base64,AA"}}), Json::object()));
    EXPECT_TRUE(core::storefrontHasQr(none, Json{{"qr", "https://x/qr.png"}}));
    // A local file path does not count as a QR picture, whereas the https address above does.
    EXPECT_FALSE(core::storefrontHasQr(none, Json{{"qr", "/home/qr.png"}}));
    // A long payment text that is no Lao QR does not make a payable QR.
    EXPECT_FALSE(core::storefrontHasQr(none, Json{{"paymentEmv", "0002010102113867001612345"}}));
    EXPECT_FALSE(core::storefrontUsesEmv(Json{{"paymentEmv", "0002010102113867001612345"}}));
    EXPECT_TRUE(core::storefrontUsesEmv(emvShop));
    EXPECT_TRUE(core::storefrontHasQr(none, emvShop));
    // A number under "qrImage" is no picture, so the shop's own address is used, and plain http is
    // accepted here.
    EXPECT_EQ(core::storefrontQrPicture(StorefrontConfig(Json{{"qrImage", 5}}), Json{{"qr", "http://a/b"}}),
              QStringLiteral("http://a/b"));

    // The percentage wins: with 20 set, the fixed 30000 is ignored. The fixed amount counts only
    // at 0 per cent, and a fixed "0" means no deposit.
    EXPECT_EQ(core::codDepositMode(20, QStringLiteral("30000")), CodDepositMode::Percent);
    EXPECT_EQ(core::codDepositMode(0, QStringLiteral("30000")), CodDepositMode::Fixed);
    EXPECT_EQ(core::codDepositMode(0, QStringLiteral("0")), CodDepositMode::None);
    // The typed fee is read without its comma, and only if the first argument is true; otherwise
    // the result is 0.
    EXPECT_EQ(core::codShippingFee(true, QStringLiteral("25,000")), 25000);
    EXPECT_EQ(core::codShippingFee(false, QStringLiteral("25,000")), 0);
    // A typed deposit is kept. An empty one takes the shipping fee, and with no fee either it
    // becomes 20000.
    EXPECT_EQ(core::codFixedDepositText({}, 25000), QStringLiteral("25000"));
    EXPECT_EQ(core::codFixedDepositText({}, 0), QStringLiteral("20000"));
    EXPECT_EQ(core::codFixedDepositText(QStringLiteral("7000"), 25000), QStringLiteral("7000"));
    // The example always works from 500,000, so 10 per cent gives 50,000 and 30 per cent gives
    // 150,000.
    EXPECT_EQ(core::codDepositExample(10, core::ShopCurrency::kip),
            QStringLiteral("ຕົວຢ່າງ: ຍອດ 500,000 ກີບ ມັດຈຳ 50,000 ກີບ"));
    EXPECT_EQ(core::codDepositExample(30, core::ShopCurrency::kip),
            QStringLiteral("ຕົວຢ່າງ: ຍອດ 500,000 ກີບ ມັດຈຳ 150,000 ກີບ"));

    // Only digits are kept, then the country code 856 gives way to a leading 0.
    EXPECT_EQ(core::normCodPhone(QStringLiteral("+856 20 5555 1234")), QStringLiteral("02055551234"));
    // A number starting with 20 gets the missing 0 in front, whatever its length: 2055-5512
    // becomes 020555512.
    EXPECT_EQ(core::normCodPhone(QStringLiteral("2055-5512")), QStringLiteral("020555512"));
    EXPECT_EQ(core::normCodPhone(QStringLiteral("abc")), QString());
}

// Builds the field texts in the order of kStorefrontFields, because the save functions take them
// as a plain list without keys. Keys that are not named get an empty text, and a name that is not
// in the list is silently ignored.
QStringList fieldsWith(std::initializer_list<std::pair<const char *, const char *>> set)
{
    QStringList texts;
    for (const char *key : core::kStorefrontFields) {
        QString t;
        // Comparing through a string_view compares the characters; two bare pointers would compare
        // addresses.
        for (const auto &[k, v] : set)
            if (std::string_view(k) == key)
                t = QString::fromUtf8(v);
        texts << t;
    }
    return texts;
}

// The first part runs the checks that can stop a save, the second looks at the document that a
// save produces.
TEST(StorefrontConfig, ChecksAndWritesTheSave)
{
    struct Case
    {
        const char *name;
        Json sf;
        QStringList fields;
        bool hasQr;
        const char *problem; // nullptr: saves
    };
    const Case cases[] = {
            {"flat without a fee", Json{{"shippingMode", "flat"}}, fieldsWith({}), true, "ກະລຸນາໃສ່ຄ່າສົ່ງ"},
            {"destination without a fee", Json::object(), fieldsWith({}), true, nullptr},
            {"other courier unnamed", Json{{"couriers", Json::array({"other"})}}, fieldsWith({{"otherCourier", "  "}}), true,
                    "ກະລຸນາໃສ່ຊື່ຂົນສົ່ງອື່ນ"},
            {"deposit without QR", Json{{"cod", true}}, fieldsWith({{"codDeposit", "5000"}}), false,
                    "ມັດຈຳ COD ຕ້ອງມີ QR ຮັບເງິນ — ເລືອກຮູບ QR ກ່ອນ"},
            {"percent without QR", Json{{"cod", true}, {"codDepositPct", 20}}, fieldsWith({}), false,
                    "ມັດຈຳ COD ຕ້ອງມີ QR ຮັບເງິນ — ເລືອກຮູບ QR ກ່ອນ"},
            {"deposit, COD off", Json::object(), fieldsWith({{"codDeposit", "5000"}}), false, nullptr},
            {"http link", Json::object(), fieldsWith({{"facebook", "http://fb.com/x"}}), true,
                    "ລິ້ງ Facebook ຕ້ອງຂຶ້ນຕົ້ນດ້ວຍ https://"},
            {"capital HTTPS", Json::object(), fieldsWith({{"facebook", "HTTPS://fb.com/x"}}), true,
                    "ລິ້ງ Facebook ຕ້ອງຂຶ້ນຕົ້ນດ້ວຍ https://"},
            {"https link", Json::object(), fieldsWith({{"facebook", " https://fb.com/x "}}), true, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // An empty optional means the document may be saved; otherwise it holds the message to
        // show.
        const auto problem = core::storefrontSaveProblem(StorefrontConfig(c.sf), c.fields, c.hasQr);
        if (c.problem)
            EXPECT_EQ(problem, QString::fromUtf8(c.problem));
        else
            EXPECT_FALSE(problem) << problem->toStdString();
    }

    // A first save of an empty copy writes the ten fields and the time, nothing else.
    EXPECT_EQ(core::storefrontSaved(Json::object(), fieldsWith({}), 77, std::nullopt).dump(),
              R"({"tagline":"","contactPhone":"","facebook":"","note":"","otherCourier":"","flatFee":0,)"
              R"("announce":"","freeShipOver":0,"minOrder":0,"codDeposit":0,"updatedMs":77})");
    // Texts trimmed, digits kept, unknown keys kept, and the QR texts as stored now.
    const Json saved = core::storefrontSaved(Json{{"keep", 1}, {"qrHeadline", "old"}, {"qrFooter", "gone"}},
            fieldsWith({{"tagline", " Hi "}, {"flatFee", "25,000"}}), 5,
            Json{{"qrHeadline", "new"}, {"qrSubline", "sub"}});
    // The copy being edited is the base, so a key this code does not know survives the save.
    EXPECT_EQ(saved["keep"], 1);
    EXPECT_EQ(saved["tagline"], "Hi");
    // The typed "25,000" is written as a number, not as text.
    EXPECT_EQ(saved["flatFee"], 25000);
    // The QR texts come from the last argument, so "new" replaces the older "old" in the edited
    // copy.
    EXPECT_EQ(saved["qrHeadline"], "new");
    EXPECT_EQ(saved["qrSubline"], "sub");
    // The stored document has no footer any more, so the one in the edited copy is removed and not
    // brought back.
    EXPECT_FALSE(saved.contains("qrFooter"));
}

TEST(StorefrontConfig, KeepsAtLeastOneCourier)
{
    const QStringList one{QStringLiteral("hal")};
    // Switching off the last courier gives no list at all, so the caller can tell a refusal from a
    // change.
    EXPECT_FALSE(core::toggledCouriers(one, QStringLiteral("hal"), false));
    // A courier switched on goes to the end, and the existing order stays.
    EXPECT_EQ(core::toggledCouriers(one, QStringLiteral("other"), true),
              (QStringList{QStringLiteral("hal"), QStringLiteral("other")}));
    EXPECT_EQ(core::courierName(QStringLiteral("mixay")), QStringLiteral("ມີໄຊ"));
}

} // namespace
