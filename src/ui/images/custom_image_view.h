#pragma once

// Widgets for image references: the view described by data::ImageLoader::buildCustomImage,
// and the view of a local file.

#include "ui/images/image_pane.h"

#include <optional>

namespace data {
struct CustomImage;
class NetImageCache;
} // namespace data

namespace ui {

// The view of `image`; `net` (borrowed) serves web pictures.
QWidget *makeCustomImageView(const data::CustomImage &image, data::NetImageCache *net,
        ImageErrorBuilder errorBuilder, QWidget *parent);

// A local file's picture covering a box of the given size, decoded at 500 px wide; the error
// view when it cannot be shown. Only for paths from this device's own preferences or pickers.
ImagePane *localFileImage(const QString &path, ImageErrorBuilder errorBuilder,
        std::optional<double> height, std::optional<double> width, QWidget *parent);

} // namespace ui
