#pragma once

// The intro animation comes in three sizes of the same picture, largest first. A screen gets
// the largest size that is not much wider than its height (the picture is drawn to cover or
// fit the screen, so more pixels than that are decoded for nothing); a slow machine steps
// down further while playing (IntroPlayer).

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace ui {

struct IntroAsset
{
    int width;
    QString asset; // resource path without the leading ":/"
};

// (1920, "assets/intro.webp"), (1280, "assets/intro_1280.webp"), (960, "assets/intro_960.webp").
const QList<IntroAsset> &introAssets();

// The smallest size, used however slow decoding is.
constexpr int kLastIntroTier = 2;

// The tier for a screen `physicalHeight` device pixels high (none: taken as 1920): the first
// whose width is at most 1.1 times that height, else the smallest.
int tierForScreen(std::optional<int> physicalHeight);

// The primary screen's height in device pixels, or none without a screen.
std::optional<int> primaryScreenHeight();

// The bytes of the tier's picture from the application's resources (empty when missing).
QByteArray loadIntroAsset(int tier);

} // namespace ui
