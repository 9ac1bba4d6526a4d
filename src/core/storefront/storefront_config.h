#pragma once

// The shop's web storefront document `config/storefront`: one reader for every screen of the
// storefront (defaults, reading rules, the brand colour), the choices its settings offer, and
// the rules of the settings' payments card and save. Writes always merge, so keys a reader
// does not know survive. Pure functions over the stored map.
//
// Reading rules:
//  1. a missing document is an empty map, every key at its default;
//  2. texts: the value's text form, empty when missing or null;
//  3. whole numbers: truncated, the default when missing, null or not a number;
//  4. flags: `enabled` and `qr` are on unless stored false; the others only when stored true;
//  5. lists keep their JSON objects only (`couriers`: every entry's text form);
//  6. `color`: exactly 7 characters whose text after the first one is hexadecimal, its low
//     24 bits opaque; anything else the default orange.

#include "base/json.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

namespace core {

inline const QString kStorefrontDefaultColor = QStringLiteral("#F57C00");
inline constexpr int kMaxBanners = 5;

class StorefrontConfig
{
public:
    StorefrontConfig() = default;
    explicit StorefrontConfig(base::Json doc);
    const base::Json &json() const { return _doc; }

    bool enabled() const;
    QString text(const char *key) const;
    qint64 whole(const char *key, qint64 def = 0) const;
    bool flag(const char *key) const; // rule 4, by key

    QColor brandColor() const;
    // "classic", "soft" or "bold"; anything else "classic".
    QString style() const;
    // "basic", "social", "premium" or "lookbook"; anything else "basic".
    QString pageTemplate() const;
    // The chosen courier codes; "anousith" and "hal" when missing, not a list or empty.
    QStringList couriers() const;
    bool shippingIsFlat() const; // exactly "flat"
    std::vector<base::Json> banners() const;
    std::vector<base::Json> catImages() const;
    std::vector<base::Json> coupons() const;
    // The three texts of the printed QR materials, with their defaults.
    QString qrHeadline() const;
    QString qrSubline() const;
    QString qrFooter() const;

private:
    base::Json _doc = base::Json::object();
};

// "#" and six upper-case hexadecimal digits; alpha dropped.
QString storefrontHex(const QColor &color);
// The ten brand colours offered, in order.
const std::array<QColor, 10> &storefrontSwatches();

struct StorefrontChoice
{
    const char *value;
    const char *name;
    const char *description; // empty for couriers
};
// "classic", "soft", "bold" with their Lao names and descriptions.
const std::array<StorefrontChoice, 3> &storefrontStyles();
// "anousith", "hal", "mixay", "other" with their Lao names.
const std::array<StorefrontChoice, 4> &storefrontCouriers();
QString courierName(const QString &code);

// The courier list after ticking or unticking `code` (appended at the end); none when the
// change would leave no courier.
std::optional<QStringList> toggledCouriers(const QStringList &current, const QString &code, bool on);

// --- Payments and the cash-on-delivery guard -------------------------------------------------

// The shop can be paid by QR: `qrImage` or the shop's own "qr" picture (a link or a data
// picture), or a valid Lao QR "paymentEmv" in `config/main`. A payment text that does not
// parse as a Lao QR does not count: no customer could pay a deposit through it.
bool storefrontHasQr(const StorefrontConfig &sf, const base::Json &shopConfig);
// The picture the QR picker shows: `qrImage`, else the shop's "qr", when a link or a data
// picture; empty for none.
QString storefrontQrPicture(const StorefrontConfig &sf, const base::Json &shopConfig);
// A valid Lao QR "paymentEmv": the storefront puts the amount into the QR itself.
bool storefrontUsesEmv(const base::Json &shopConfig);

enum class CodDepositMode { None, Percent, Fixed };
inline constexpr std::array<int, 4> kCodDepositPercents{10, 20, 30, 40};
// Percent while `codDepositPct` > 0; else Fixed when the deposit field's digits give 1 or more.
CodDepositMode codDepositMode(qint64 depositPct, const QString &depositText);
// The fee a fixed deposit defaults to: the flat fee field as a whole number (commas ignored)
// with flat shipping, else 0.
qint64 codShippingFee(bool flatShipping, const QString &flatFeeText);
// The deposit field's text when "ຍອດຕາຍຕົວ" is chosen: kept when not empty, else the fee when
// 1 or more, else "20000".
QString codFixedDepositText(const QString &current, qint64 shippingFee);
// "ຕົວຢ່າງ: ຍອດ 500,000 ກີບ ມັດຈຳ 50,000 ກີບ" for 10 %.
QString codDepositExample(qint64 depositPct, const QString &currency);

// The settings' name for `core::normPhone` (the cash-on-delivery guard's phone form).
QString normCodPhone(const QString &phone);

// --- Saving the settings ---------------------------------------------------------------------

// The ten text fields of the settings screen, in their order.
inline constexpr std::array<const char *, 10> kStorefrontFields{
        "tagline", "contactPhone", "facebook", "note", "otherCourier",
        "flatFee", "announce", "freeShipOver", "minOrder", "codDeposit"};
// A field's text when the screen opens: texts as stored; `flatFee` empty for 0; the other
// numbers empty below 1.
QString storefrontFieldText(const StorefrontConfig &sf, const char *key);

// The first reason the settings cannot be saved: no flat fee, no name for the other courier,
// a COD deposit without a payment QR, a Facebook link not starting "https://".
std::optional<QString> storefrontSaveProblem(const StorefrontConfig &sf, const QStringList &fieldTexts,
                                             bool hasQr);
// The working copy with the fields put in (trimmed texts, digits of number fields) and
// `updatedMs`; the QR materials texts taken from `stored`, which that screen writes at once.
base::Json storefrontSaved(base::Json sf, const QStringList &fieldTexts, qint64 nowMs,
                           const std::optional<base::Json> &stored);

} // namespace core
