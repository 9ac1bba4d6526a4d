/*
 * Reads the storefront document through StorefrontConfig, and works out what the settings screen
 * shows, refuses and saves. The class holds the map, and its getters apply the defaults at each
 * read, so the stored map itself stays unchanged. The payment helpers take the shop's config
 * beside it, since a QR may come from either. On saving, the field texts, in the order of
 * kStorefrontFields, go through storefrontSaveProblem for the first reason to refuse and through
 * storefrontSaved for the map to write; storefrontSaved makes none of those checks itself.
 */
#include "core/storefront/storefront_config.h"

#include "core/storefront/cod_guard.h"

#include "base/json_reader.h"
#include "base/money.h"
#include "core/common/num_input.h"
#include "core/money/lao_qr.h"
#include "core/money/shop_currency.h"
#include "core/storefront/reply_fields.h"

#include <cmath>

namespace core {

namespace {

bool isPictureText(const QString &s)
{
    return s.startsWith(QLatin1String("http")) || s.startsWith(QLatin1String("data:image/"));
}

// Takes JSON strings only, unlike text(), which would turn a number into its text form.
QString pictureOf(const base::Json &map, const char *key)
{
    const base::Json *v = map.is_object() ? base::jFind(map, key) : nullptr;
    return v && v->is_string() ? QString::fromStdString(v->get<std::string>()) : QString();
}

} // namespace

// Anything but an object is ignored and _doc stays the empty object, so the getters can look keys
// up without testing its type again.
StorefrontConfig::StorefrontConfig(base::Json doc)
{
    if (doc.is_object())
        _doc = std::move(doc);
}

QString StorefrontConfig::text(const char *key) const
{
    return replyText(_doc, key);
}

qint64 StorefrontConfig::whole(const char *key, qint64 def) const
{
    return replyWhole(_doc, key).value_or(def);
}

bool StorefrontConfig::flag(const char *key) const
{
    const base::Json *v = base::jFind(_doc, key);
    const std::string_view k(key);
    // These two start switched on, so a missing or non-boolean value must read as true; another
    // flag with that default would have to join this test.
    if (k == "enabled" || k == "qr")
        return !(v && v->is_boolean() && !v->get<bool>());
    return v && v->is_boolean() && v->get<bool>();
}

bool StorefrontConfig::enabled() const
{
    return flag("enabled");
}

QColor StorefrontConfig::brandColor() const
{
    const QString c = text("color");
    if (c.size() == 7) {
        bool ok = false;
        // The text after the first character is read as one number: "1E88E5" is split by the
        // shifts into 30, 136 and 229.
        const uint v = c.mid(1).toUInt(&ok, 16);
        if (ok)
            return QColor::fromRgb((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    }
    return QColor(kStorefrontDefaultColor);
}

QString StorefrontConfig::style() const
{
    const QString s = text("style");
    return s == QLatin1String("soft") || s == QLatin1String("bold") ? s : QStringLiteral("classic");
}

QString StorefrontConfig::pageTemplate() const
{
    const QString t = text("template");
    return t == QLatin1String("social") || t == QLatin1String("premium") || t == QLatin1String("lookbook")
            ? t
            : QStringLiteral("basic");
}

QStringList StorefrontConfig::couriers() const
{
    QStringList out;
    const base::Json *v = base::jFind(_doc, "couriers");
    if (v && v->is_array())
        for (const base::Json &c : *v)
            out << base::jTextOf(c);
    // An empty list counts as unset, so there is always a courier to offer; toggledCouriers
    // refuses a change that would produce one.
    if (out.isEmpty())
        out = {QStringLiteral("anousith"), QStringLiteral("hal")};
    return out;
}

bool StorefrontConfig::shippingIsFlat() const
{
    return text("shippingMode") == QLatin1String("flat");
}

std::vector<base::Json> StorefrontConfig::banners() const
{
    return replyObjects(_doc, "banners");
}

std::vector<base::Json> StorefrontConfig::catImages() const
{
    return replyObjects(_doc, "catImages");
}

std::vector<base::Json> StorefrontConfig::coupons() const
{
    return replyObjects(_doc, "coupons");
}

// Presence of the key decides, not its text: a stored empty text stays empty instead of bringing
// the default back. The two getters below work the same way.
QString StorefrontConfig::qrHeadline() const
{
    return base::jFind(_doc, "qrHeadline") ? text("qrHeadline") : QStringLiteral("ສະແກນສັ່ງອອນລາຍ");
}

QString StorefrontConfig::qrSubline() const
{
    return base::jFind(_doc, "qrSubline") ? text("qrSubline") : QStringLiteral("ສົ່ງທົ່ວລາວ · ໂອນ ຫຼື ຈ່າຍປາຍທາງ");
}

QString StorefrontConfig::qrFooter() const
{
    return base::jFind(_doc, "qrFooter") ? text("qrFooter") : QStringLiteral("ສັ່ງເອງໄດ້ 24 ຊົ່ວໂມງ");
}

// Padding to six digits keeps leading zeros: the swatch 0x00, 0x89, 0x7B gives "#00897B", a form
// brandColor reads back to the same colour.
QString storefrontHex(const QColor &color)
{
    return QStringLiteral("#%1").arg(color.rgb() & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
}

const std::array<QColor, 10> &storefrontSwatches()
{
    static const std::array<QColor, 10> swatches{QColor(0xF5, 0x7C, 0x00), QColor(0xE5, 0x39, 0x35),
                                                 QColor(0xD8, 0x1B, 0x60), QColor(0x8E, 0x24, 0xAA),
                                                 QColor(0x39, 0x49, 0xAB), QColor(0x1E, 0x88, 0xE5),
                                                 QColor(0x00, 0x89, 0x7B), QColor(0x43, 0xA0, 0x47),
                                                 QColor(0x6D, 0x4C, 0x41), QColor(0x37, 0x47, 0x4F)};
    return swatches;
}

const std::array<StorefrontChoice, 3> &storefrontStyles()
{
    static const std::array<StorefrontChoice, 3> styles{{
            {"classic", "ມາດຕະຖານ", "ມົນພໍດີ ມີເງົາອ່ອນ — ເໝາະທຸກຮ້ານ"},
            {"soft", "ນຸ່ມນວນ", "ມົນຫຼາຍ ບໍ່ມີເສັ້ນຂອບ — ເໝາະເສື້ອຜ້າ ເຄື່ອງສຳອາງ"},
            {"bold", "ໜັກແໜ້ນ", "ຂອບແຫຼມ ເສັ້ນເຂັ້ມ ຕົວໜາ — ເໝາະອາໄຫຼ່ ເຄື່ອງໃຊ້"},
    }};
    return styles;
}

const std::array<StorefrontChoice, 4> &storefrontCouriers()
{
    static const std::array<StorefrontChoice, 4> couriers{{
            {"anousith", "ອານຸສິດ", ""},
            {"hal", "ຮຸ່ງອາລຸນ", ""},
            {"mixay", "ມີໄຊ", ""},
            {"other", "ອື່ນໆ (ຕັ້ງຊື່ເອງ)", ""},
    }};
    return couriers;
}

QString courierName(const QString &code)
{
    for (const StorefrontChoice &c : storefrontCouriers())
        if (code == QLatin1String(c.value))
            return QString::fromUtf8(c.name);
    return code;
}

std::optional<QStringList> toggledCouriers(const QStringList &current, const QString &code, bool on)
{
    QStringList next = current;
    if (on) {
        if (!next.contains(code))
            next << code;
    } else {
        // Also clears a code that was stored twice.
        next.removeAll(code);
    }
    if (next.isEmpty())
        return std::nullopt;
    return next;
}

bool storefrontUsesEmv(const base::Json &shopConfig)
{
    const QString emv = replyText(shopConfig, "paymentEmv").trimmed();
    return !emv.isEmpty() && laoQrIsValid(emv);
}

bool storefrontHasQr(const StorefrontConfig &sf, const base::Json &shopConfig)
{
    return isPictureText(pictureOf(sf.json(), "qrImage")) || isPictureText(pictureOf(shopConfig, "qr"))
            || storefrontUsesEmv(shopConfig);
}

QString storefrontQrPicture(const StorefrontConfig &sf, const base::Json &shopConfig)
{
    const QString own = pictureOf(sf.json(), "qrImage");
    if (isPictureText(own))
        return own;
    const QString shop = pictureOf(shopConfig, "qr");
    return isPictureText(shop) ? shop : QString();
}

// A percentage wins over a fixed amount still standing in the field: 20 with "5000" is Percent, 0
// with "5000" is Fixed.
CodDepositMode codDepositMode(qint64 depositPct, const QString &depositText)
{
    if (depositPct > 0)
        return CodDepositMode::Percent;
    return wholeOfDigits(depositText) >= 1 ? CodDepositMode::Fixed : CodDepositMode::None;
}

qint64 codShippingFee(bool flatShipping, const QString &flatFeeText)
{
    return flatShipping ? tryParseInt(flatFeeText).value_or(0) : 0;
}

QString codFixedDepositText(const QString &current, qint64 shippingFee)
{
    if (!current.isEmpty())
        return current;
    return shippingFee >= 1 ? QString::number(shippingFee) : QStringLiteral("20000");
}

QString codDepositExample(qint64 depositPct, const QString &currency)
{
    // Rounded to the nearest 100: for 10 the deposit is 50000, divided to 500, rounded, and
    // multiplied back to 50000.
    const qint64 example = qint64(std::llround(double(depositPct) * 500000.0 / 100.0 / 100.0)) * 100;
    return QStringLiteral("ຕົວຢ່າງ: ຍອດ 500,000 %1 ມັດຈຳ %2 %1")
            .arg(ccyWord(currency), base::formatInteger(example));
}

QString normCodPhone(const QString &phone)
{
    return normPhone(phone);
}

QString storefrontFieldText(const StorefrontConfig &sf, const char *key)
{
    const std::string_view k(key);
    // The same four keys as in storefrontSaved, which stores them as numbers; a key added only
    // there would show its 0 as text here instead of an empty field.
    if (k == "flatFee" || k == "freeShipOver" || k == "minOrder" || k == "codDeposit") {
        const qint64 v = sf.whole(key);
        return v >= 1 ? QString::number(v) : QString();
    }
    return sf.text(key);
}

std::optional<QString> storefrontSaveProblem(const StorefrontConfig &sf, const QStringList &fieldTexts, bool hasQr)
{
    // Finds a field's text by its position in kStorefrontFields, comparing key names by content; a
    // list that is too short reads as empty texts.
    auto field = [&fieldTexts](const char *key) {
        for (size_t i = 0; i < kStorefrontFields.size(); ++i)
            if (std::string_view(kStorefrontFields[i]) == key)
                return int(i) < fieldTexts.size() ? fieldTexts[int(i)] : QString();
        return QString();
    };
    if (sf.shippingIsFlat() && wholeOfDigits(field("flatFee")) < 1)
        return QStringLiteral("ກະລຸນາໃສ່ຄ່າສົ່ງ");
    if (sf.couriers().contains(QLatin1String("other")) && field("otherCourier").trimmed().isEmpty())
        return QStringLiteral("ກະລຸນາໃສ່ຊື່ຂົນສົ່ງອື່ນ");
    // A deposit matters only with cash on delivery switched on, so amounts left in the fields do
    // not block the save when it is off.
    if ((wholeOfDigits(field("codDeposit")) > 0 || sf.whole("codDepositPct") > 0) && sf.flag("cod") && !hasQr)
        return QStringLiteral("ມັດຈຳ COD ຕ້ອງມີ QR ຮັບເງິນ — ເລືອກຮູບ QR ກ່ອນ");
    const QString facebook = field("facebook").trimmed();
    if (!facebook.isEmpty() && !facebook.startsWith(QLatin1String("https://")))
        return QStringLiteral("ລິ້ງ Facebook ຕ້ອງຂຶ້ນຕົ້ນດ້ວຍ https://");
    return std::nullopt;
}

base::Json storefrontSaved(base::Json sf, const QStringList &fieldTexts, qint64 nowMs,
                           const std::optional<base::Json> &stored)
{
    // Setting a key on an array, a string or a number would throw, so anything but an object is
    // replaced first.
    if (!sf.is_object())
        sf = base::Json::object();
    for (size_t i = 0; i < kStorefrontFields.size(); ++i) {
        const char *key = kStorefrontFields[i];
        const QString text = int(i) < fieldTexts.size() ? fieldTexts[int(i)] : QString();
        const std::string_view k(key);
        if (k == "flatFee" || k == "freeShipOver" || k == "minOrder" || k == "codDeposit")
            sf[key] = wholeOfDigits(text);
        else
            sf[key] = text.trimmed().toStdString();
    }
    sf["updatedMs"] = nowMs;
    // The working copy may hold older QR texts than the store, so its own are discarded: a stored
    // text replaces them, and with none stored the key is removed from the result.
    for (const char *key : {"qrHeadline", "qrSubline", "qrFooter"}) {
        const base::Json *now = stored && stored->is_object() ? base::jFind(*stored, key) : nullptr;
        if (now)
            sf[key] = *now;
        else
            sf.erase(key);
    }
    return sf;
}

} // namespace core
