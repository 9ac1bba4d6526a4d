/*
 * Moves the choice of what a label shows between the preferences, JSON and a plain value, and
 * makes the texts drawn on the label. load hands the stored text through the JSON parser to
 * fromJson, while save goes back through toJson, so both must use the same key names. presetId
 * compares a style with the fixed list from labelPresets, whose order decides which match wins.
 * The text helpers stand apart from the storage, and labelFitText finds its size by repeated
 * layouts through labelText.
 */
#include "core/render/label_style.h"

#include "base/json.h"
#include "base/prefs.h"
#include "core/money/shop_currency.h"
#include "core/render/text_box.h"
#include "core/shop/shop_prefs.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace core {

namespace {

// The type is checked as well as the value, so a null, a number or a string counts as on: {"name":
// 0} keeps the name.
bool onUnlessFalse(const base::Json &map, const char *key)
{
    const auto it = map.find(key);
    return !(it != map.end() && it->is_boolean() && !it->get<bool>());
}

} // namespace

LabelStyle LabelStyle::fromJson(const base::Json &map)
{
    LabelStyle s;
    if (!map.is_object())
        return s;
    s.name = onUnlessFalse(map, "name");
    s.sub = onUnlessFalse(map, "sub");
    s.price = onUnlessFalse(map, "price");
    s.codeText = onUnlessFalse(map, "codeText");
    // The shop is tested the other way round, in line with its default of off: {"shop": 1} leaves
    // it off.
    const auto shop = map.find("shop");
    s.shop = shop != map.end() && shop->is_boolean() && shop->get<bool>();
    const auto code = map.find("code");
    // get throws on a value of another type, so is_string has to come first; any other type then
    // falls through to "barcode" like an unknown word.
    const QString kind = code != map.end() && code->is_string() ? base::toQ(code->get<std::string>()) : QString();
    s.code = kind == u"qr" || kind == u"none" || kind == u"barcode" ? kind : QStringLiteral("barcode");
    return s;
}

base::Json LabelStyle::toJson() const
{
    base::Json j = base::Json::object();
    j["name"] = name;
    j["sub"] = sub;
    j["price"] = price;
    j["codeText"] = codeText;
    j["shop"] = shop;
    j["code"] = base::toStd(code);
    return j;
}

// An empty optional keeps the present value, while one that holds false switches the field off.
LabelStyle LabelStyle::copyWith(const Changes &c) const
{
    LabelStyle s = *this;
    s.code = c.code.value_or(code);
    s.codeText = c.codeText.value_or(codeText);
    s.name = c.name.value_or(name);
    s.price = c.price.value_or(price);
    s.shop = c.shop.value_or(shop);
    s.sub = c.sub.value_or(sub);
    return s;
}

// codeText has no say here: with code "none" and codeText as the only field on, the style still
// counts as empty.
bool LabelStyle::isEmpty() const
{
    return !name && !sub && !price && !shop && code == u"none";
}

QString LabelStyle::presetId() const
{
    for (const LabelPreset &p : labelPresets()) {
        const LabelStyle &t = p.style;
        if (t.name != name || t.sub != sub || t.price != price || t.codeText != codeText || t.shop != shop)
            continue;
        // Apart from "priceTag", a preset accepts any symbol, so the "full" fields with "qr" still
        // give "full", but with "none" they match nothing.
        if (p.id == u"priceTag" ? code == u"none" : code != u"none")
            return p.id;
    }
    return {};
}

const base::PrefKey<QString> LabelStyle::prefKey{QLatin1String("label_style_v1"), base::textOrEmpty, base::textJson};

LabelStyle LabelStyle::load(const base::Prefs &prefs)
{
    const QString text = prefKey.read(prefs);
    if (text.isEmpty())
        return {};
    const std::optional<base::Json> parsed = base::tryParseJson(text.toUtf8());
    if (!parsed || !parsed->is_object())
        return {};
    return fromJson(*parsed);
}

void LabelStyle::save(base::Prefs &prefs) const
{
    prefKey.write(prefs, QString::fromUtf8(base::dumpJson(toJson())));
}

// Covers the same six fields that operator== compares, so equal styles hash alike.
size_t qHash(const LabelStyle &s, size_t seed)
{
    return qHashMulti(seed, s.name, s.sub, s.price, s.codeText, s.shop, s.code);
}

// Built on the first call and kept, so the returned reference stays valid. presetId tests for the
// id "priceTag" by name, so renaming it here changes the matching there.
const QList<LabelPreset> &labelPresets()
{
    static const QList<LabelPreset> presets = [] {
        const auto style = [](bool name, bool sub, bool price, bool codeText, const char *code) {
            LabelStyle s;
            s.name = name;
            s.sub = sub;
            s.price = price;
            s.codeText = codeText;
            s.shop = false;
            s.code = QString::fromLatin1(code);
            return s;
        };
        return QList<LabelPreset>{
                {"full", "ຄົບ", "ຊື່ + ລະຫັດ + ລາຄາ", style(true, true, true, true, "barcode")},
                {"code", "ສະເພາະລະຫັດ", "ລະຫັດໃຫຍ່ ສະແກນງ່າຍ", style(false, false, false, true, "barcode")},
                {"codePrice", "ລະຫັດ + ລາຄາ", "ບໍ່ມີຊື່", style(false, false, true, true, "barcode")},
                {"priceTag", "ປ້າຍລາຄາ", "ຊື່ + ລາຄາໃຫຍ່", style(true, true, true, false, "none")},
        };
    }();
    return presets;
}

QString labelShopName(const base::Prefs &prefs)
{
    return shopPrefs::shopName.read(prefs);
}

QString labelPriceText(const QString &price, const QString &currency)
{
    return price + u' ' + ccySign(currency);
}

TextBox labelText(const QString &text, double size, double maxW, bool bold, int maxLines)
{
    TextStyle style;
    style.pixelSize = size;
    style.weight = bold ? 700 : 400;
    style.align = Qt::AlignHCenter;
    style.lineHeight = 1.1;
    style.maxWidth = maxW;
    style.maxLines = maxLines;
    return TextBox(text, style);
}

// Each pass scales by the ratio of room to width, with 2% to spare and a cut of at most 30%. If
// width follows size, a 200 wide text at size 20 with maxW 100 goes to 14, then to 9.8, where it
// is 98 wide and fits. A starting size of 6 or less is used unchanged.
TextBox labelFitText(const QString &text, double size, double maxW, bool bold)
{
    double s = size;
    TextBox measured = labelText(text, s, 0, bold, 1);
    for (int layouts = 1; layouts < 24 && measured.width() > maxW && s > 6; ++layouts) {
        s = std::max(6.0, s * std::max(0.7, 0.98 * maxW / measured.width()));
        measured = labelText(text, s, 0, bold, 1);
    }
    // The trial layouts pass 0 instead of maxW; this last one carries the real limit, which
    // matters when the text is still too wide at size 6.
    return labelText(text, s, maxW, bold, 1);
}

} // namespace core
