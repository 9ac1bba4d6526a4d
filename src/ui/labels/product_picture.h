#pragma once

// The picture of a product in the label pages' lists: its image reference through the shared
// image views (inline pictures, bundled ones and web addresses through the loader's cache), or
// the caller's placeholder icon when it has none, when there is no loader, or when the picture
// cannot be shown. Event-loop thread.

#include <QIcon>
#include <QString>

class QWidget;

namespace data {
class ImageLoader;
}

namespace ui {

// A `side` x `side` view named "productPicture"; the placeholder is a label named
// "productPicturePlaceholder" (inside the view when loading failed). `images` is borrowed and
// must outlive the view; null shows the placeholder.
QWidget *makeProductPicture(data::ImageLoader *images, const QString &image, int side,
        const QIcon &placeholder, QWidget *parent);

} // namespace ui
