#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace data {

enum class ImageFit { Cover, Contain };

// What a view of an image reference should show, decided without widgets: the widget layer
// turns it into a view (ui::makeCustomImageView).
struct CustomImage
{
    enum class Kind {
        Inline, // `bytes` hold the picture
        Network, // `source` is the address; the view loads it through NetImageCache
        Asset, // `source` is the resource path
        LocalFile, // `source` is the file path on this device
        Unavailable, // nothing to show: the view shows its error builder
        Broken, // the reference is damaged: a grey "image not supported" icon of `iconSize`
    };

    Kind kind = Kind::Unavailable;
    QByteArray bytes;
    QString source;
    std::optional<double> width;
    std::optional<double> height;
    ImageFit fit = ImageFit::Cover;
    int decodeWidth = 0; // 0: decode at full size
    double iconSize = 50;
};

} // namespace data
