#pragma once

// Product labels (barcode stickers, price tags): the device-wide style of what labels show,
// its presets and storage, and the texts labels are made of (the record of one label to print
// is core/catalogue/lists/label_print_data.h). The style is kept in the preference
// `label_style_v1` as JSON. Value types.

#include "base/pref_key.h"
#include "core/catalogue/lists/label_print_data.h"

#include <QHashFunctions>
#include <QList>
#include <QString>

#include <nlohmann/json_fwd.hpp>

#include <optional>

namespace base {
class Prefs;
}

namespace core {

class TextBox;

class LabelStyle
{
public:
    bool name = true;
    bool sub = true;
    bool price = true;
    bool codeText = true;
    bool shop = false;
    QString code = QStringLiteral("barcode"); // "barcode" (Code 128), "qr" or "none"

    static const base::PrefKey<QString> prefKey; // "label_style_v1", empty

    // name, sub, price, codeText on unless exactly false; shop on only when exactly true; an
    // unknown code is "barcode".
    static LabelStyle fromJson(const nlohmann::ordered_json &map);
    nlohmann::ordered_json toJson() const; // keys name, sub, price, codeText, shop, code

    struct Changes
    {
        std::optional<QString> code{};
        std::optional<bool> codeText{}, name{}, price{}, shop{}, sub{};
    };
    LabelStyle copyWith(const Changes &changes) const;

    // Nothing to show: name, sub, price and shop off and no symbol.
    bool isEmpty() const;
    // The first preset this style matches, else "".
    QString presetId() const;

    // An absent, empty or unreadable preference gives the default style, silently.
    static LabelStyle load(const base::Prefs &prefs);
    void save(base::Prefs &prefs) const;

    bool operator==(const LabelStyle &other) const = default;
};

size_t qHash(const LabelStyle &style, size_t seed = 0);

struct LabelPreset
{
    QString id;
    QString title;
    QString hint;
    LabelStyle style;
};

// "full", "code", "codePrice", "priceTag", in that order.
const QList<LabelPreset> &labelPresets();

// The preference `shop_name`, or "".
QString labelShopName(const base::Prefs &prefs);

// The price, a blank and the shop's currency sign.
QString labelPriceText(const QString &price, const QString &currency);

// A label line: centred, line height 1.1, at most `maxLines` lines with "…".
TextBox labelText(const QString &text, double size, double maxW, bool bold = false, int maxLines = 1);
// One line shrunk until it fits `maxW` (never below 6, at most 24 layouts).
TextBox labelFitText(const QString &text, double size, double maxW, bool bold = false);

} // namespace core
