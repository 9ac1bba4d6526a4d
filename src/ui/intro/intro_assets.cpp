/*
 * Picks which size of the intro picture suits a screen and reads its bytes from the resources; a
 * tier is an index into the one table here, whose widest-first order lets the search stop at the
 * first fit.
 */
#include "ui/intro/intro_assets.h"

#include <QFile>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace ui {

const QList<IntroAsset> &introAssets()
{
    static const QList<IntroAsset> assets = {
            {1920, QStringLiteral("assets/intro.webp")},
            {1280, QStringLiteral("assets/intro_1280.webp")},
            {960, QStringLiteral("assets/intro_960.webp")},
    };
    return assets;
}

int tierForScreen(std::optional<int> physicalHeight)
{
    // A height of 1080 allows 11880: 1920 and 1280 give 19200 and 12800, both too much, so 960
    // (9600) wins as tier 2.
    const qint64 height = physicalHeight.value_or(1920);
    const QList<IntroAsset> &assets = introAssets();
    for (int tier = 0; tier < assets.size(); ++tier) {
        // width <= 1.1 * height, in integers so that no boundary depends on rounding.
        if (qint64(assets[tier].width) * 10 <= height * 11)
            return tier;
    }
    return kLastIntroTier;
}

std::optional<int> primaryScreenHeight()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return std::nullopt;
    // Geometry is in device-independent pixels: 720 at a ratio of 1.5 is 1080 device pixels.
    return int(std::lround(screen->geometry().height() * screen->devicePixelRatio()));
}

QByteArray loadIntroAsset(int tier)
{
    if (tier < 0 || tier >= introAssets().size())
        return {};
    QFile file(QLatin1String(":/") + introAssets()[tier].asset);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace ui
