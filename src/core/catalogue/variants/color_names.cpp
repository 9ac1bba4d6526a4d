/*
 * Looks up a typed colour word, in Lao or English, in a fixed table of opaque display colours.
 * Words for the same colour share one value, so the dot looks the same in either language.
 */
#include "core/catalogue/variants/color_names.h"

#include <QHash>

namespace core {

// The table is built on the first call and only read afterwards. Its keys must be lower-case,
// because the word is lowered before the lookup; a key with a capital would never match.
std::optional<QRgb> colorFromName(const QString &word)
{
    // The Lao "ຟ້າ" (sky) and "ນ້ຳເງິນ" (dark) are two blues; English "blue" is the dark one.
    static const QHash<QString, QRgb> table = {
            {QStringLiteral("ດຳ"), 0xFF222222},
            {QStringLiteral("black"), 0xFF222222},
            {QStringLiteral("ຂາວ"), 0xFFFAFAFA},
            {QStringLiteral("white"), 0xFFFAFAFA},
            {QStringLiteral("ແດງ"), 0xFFE53935},
            {QStringLiteral("red"), 0xFFE53935},
            {QStringLiteral("ຟ້າ"), 0xFF42A5F5},
            {QStringLiteral("ນ້ຳເງິນ"), 0xFF1E88E5},
            {QStringLiteral("blue"), 0xFF1E88E5},
            {QStringLiteral("ຂຽວ"), 0xFF43A047},
            {QStringLiteral("green"), 0xFF43A047},
            {QStringLiteral("ເຫຼືອງ"), 0xFFFDD835},
            {QStringLiteral("yellow"), 0xFFFDD835},
            {QStringLiteral("ສົ້ມ"), 0xFFFB8C00},
            {QStringLiteral("orange"), 0xFFFB8C00},
            {QStringLiteral("ຊົມພູ"), 0xFFEC407A},
            {QStringLiteral("pink"), 0xFFEC407A},
            {QStringLiteral("ມ່ວງ"), 0xFF8E24AA},
            {QStringLiteral("purple"), 0xFF8E24AA},
            {QStringLiteral("ເທົາ"), 0xFF9E9E9E},
            {QStringLiteral("gray"), 0xFF9E9E9E},
            {QStringLiteral("grey"), 0xFF9E9E9E},
            {QStringLiteral("ນ້ຳຕານ"), 0xFF8D6E63},
            {QStringLiteral("brown"), 0xFF8D6E63},
            {QStringLiteral("ຄຣີມ"), 0xFFFFE0B2},
    };
    // " Red " finds "red", but a phrase such as "dark red" finds nothing, as the whole text has to
    // be a key.
    const auto it = table.constFind(word.trimmed().toLower());
    if (it == table.constEnd())
        return std::nullopt;
    return *it;
}

} // namespace core
