#pragma once

// Display colours of the colour words shop owners type on a variant's second axis ("ດຳ",
// "red"), for the small dot lists of variants show beside the word. Pure; any thread.

#include <QRgb>
#include <QString>

#include <optional>

namespace core {

// The colour of a known colour word, matched exactly after trimming and lower-casing (Lao
// letters have no case); none for any other word, so the caller shows no dot.
std::optional<QRgb> colorFromName(const QString &word);

} // namespace core
