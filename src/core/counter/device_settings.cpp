/*
 * Defines the device's stored settings as typed keys, and the rules that turn their values into
 * what the settings screen shows and back. The readers replace a missing value or one of the wrong
 * kind with a default, but do not check that a text is one of the choices offered. That check is a
 * separate step, as in shownSound. The functions below the keys keep no state and write no
 * preference; storing a result is up to the caller.
 */
#include "core/counter/device_settings.h"

#include "core/common/num_input.h"
#include "core/money/shop_currency.h"

#include <cmath>

namespace core {

namespace {

// Read as base::Prefs' typed getters read: a missing key or a value of another kind gives
// the default.
template <bool Default>
bool storedBool(const std::optional<base::Json> &stored)
{
    return stored && stored->is_boolean() ? stored->get<bool>() : Default;
}

base::Json boolJson(const bool &value)
{
    return base::Json(value);
}

// The fallback stands in only for a missing or non-text value; a stored empty text is returned as
// it is.
QString storedString(const std::optional<base::Json> &stored, const QString &fallback)
{
    return stored && stored->is_string() ? QString::fromStdString(stored->get<std::string>()) : fallback;
}

} // namespace

namespace devicePrefs {

const base::PrefKey<bool> darkMode{QLatin1String("darkMode"), storedBool<false>, boolJson};
const base::PrefKey<bool> fullScreen{QLatin1String("full_screen"), storedBool<false>, boolJson};
const base::PrefKey<QString> language{QLatin1String("language"),
        [](const std::optional<base::Json> &stored) { return storedString(stored, QStringLiteral("lo")); },
        base::textJson};
const base::PrefKey<double> pointValue{QLatin1String("pointValue"),
        [](const std::optional<base::Json> &stored) {
            // Accepts an integer as well as a decimal, so 100 and 100.0 read the same.
            return stored && stored->is_number() ? stored->get<double>() : 100.0;
        },
        [](const double &value) { return base::Json(value); }};
const base::PrefKey<bool> autoPrint{QLatin1String("autoPrint"), storedBool<false>, boolJson};
const base::PrefKey<bool> printTwoCopies{QLatin1String("print_two_copies"), storedBool<false>, boolJson};
// The one switch here that is on until the device stores false.
const base::PrefKey<bool> receiptShowQr{QLatin1String("receipt_show_qr"), storedBool<true>, boolJson};
const base::PrefKey<bool> receiptQueueCorner{QLatin1String("receipt_queue_corner"), storedBool<false>, boolJson};
const base::PrefKey<bool> receiptGroupCategory{
        QLatin1String("receipt_group_category"), storedBool<false>, boolJson};
const base::PrefKey<QString> printerSize{QLatin1String("printerSize"),
        [](const std::optional<base::Json> &stored) { return storedString(stored, QStringLiteral("80mm")); },
        base::textJson};
const base::PrefKey<QString> notificationSound{QLatin1String("notification_sound"),
        [](const std::optional<base::Json> &stored) { return storedString(stored, QStringLiteral("bell.mp3")); },
        base::textJson};
const base::PrefKey<QString> windowGeometry{QLatin1String("window_geometry"), base::textOrEmpty, base::textJson};
const base::PrefKey<bool> gameMuted{QLatin1String("game_muted"), storedBool<false>, boolJson};
const base::PrefKey<QString> aiModel{QLatin1String("gemini_model"),
        [](const std::optional<base::Json> &stored) {
            const QString model = storedString(stored, QString());
            // Tested apart from storedString's fallback, which would let a stored empty text
            // through and leave the assistant without a model name.
            return model.isEmpty() ? QStringLiteral("gemini-2.5-flash") : model;
        },
        base::textJson};
const base::PrefKey<QString> ticketGate{QLatin1String("ticket_gate"), base::textOrEmpty, base::textJson};
const base::PrefKey<bool> ingredientIntroSeen{QLatin1String("seen_ingredient_intro"), storedBool<false>, boolJson};

} // namespace devicePrefs

QStringList newOrderSoundChoices()
{
    return {QStringLiteral("bell.mp3"), QStringLiteral("ding.mp3"), QStringLiteral("chime.mp3")};
}

QString soundLabel(const QString &fileName)
{
    QString label = fileName;
    // The match is case-sensitive and the 4 is the length of ".mp3"; a name with another ending is
    // returned whole.
    if (label.endsWith(QLatin1String(".mp3")))
        label.chop(4);
    return label;
}

QString shownSound(const QStringList &choices, const QString &current)
{
    // A stored name that is no longer offered falls to the first choice, for display only; the
    // preference itself is not changed.
    if (choices.contains(current))
        return current;
    return choices.isEmpty() ? QString() : choices.first();
}

QString soundAsset(const QString &fileName)
{
    return QStringLiteral("sounds/") + fileName;
}

QStringList paperSizes()
{
    return {QStringLiteral("58mm"), QStringLiteral("80mm")};
}

double pointValueFromText(const QString &text)
{
    const std::optional<double> value = tryParseDouble(text);
    // An infinite or NaN result counts as no number, so it cannot reach the stored point value.
    return value && std::isfinite(*value) ? *value : 100.0;
}

QString pointValueText(double value)
{
    // Rounds to a whole number for display, so 1234.6 shows as "1,235" and reading the field back
    // gives the rounded value.
    return groupThousands(QString::number(value, 'f', 0));
}

QString pointSavedMessage(double value, const QString &currency)
{
    return QStringLiteral("✅ ບັນທຶກມູນຄ່າແຕ້ມ: ") + QString::number(value, 'f', 0) + QLatin1Char(' ')
            + ccyWord(currency);
}

QString pointFieldLabel(const QString &currency)
{
    return QStringLiteral("ມູນຄ່າແຕ້ມ (1 ແຕ້ມ = ? ") + ccyWord(currency) + QLatin1Char(')');
}

int settingsSideMargin(int width)
{
    // 844 is 820 plus two margins of 12, so the two branches meet without a jump: (844 - 820) / 2
    // is 12. A window 1000 wide gets 90 on each side.
    return width > 844 ? (width - 820) / 2 : 12;
}

} // namespace core
