#include "ui/labels/product_picture.h"

#include "data/images/image_loader.h"
#include "ui/images/custom_image_view.h"

#include <QLabel>

namespace ui {

QWidget *makeProductPicture(data::ImageLoader *images, const QString &image, int side,
        const QIcon &placeholder, QWidget *parent)
{
    const auto placeholderView = [placeholder, side](QWidget *owner, const QString &) -> QWidget * {
        auto *label = new QLabel(owner);
        label->setObjectName(QStringLiteral("productPicturePlaceholder"));
        label->setAlignment(Qt::AlignCenter);
        label->setPixmap(placeholder.pixmap(side, side));
        return label;
    };
    const QString ref = image.trimmed();
    QWidget *view = nullptr;
    if (images && !ref.isEmpty()) {
        const data::CustomImage custom = images->buildCustomImage(ref, side, side);
        // A damaged reference cannot be shown either: the placeholder, as for a picture that
        // fails to load, not the grey "not supported" mark.
        if (custom.kind != data::CustomImage::Kind::Broken) {
            view = makeCustomImageView(custom, images->netCache(), placeholderView, parent);
            view->setObjectName(QStringLiteral("productPicture"));
        }
    }
    if (!view)
        view = placeholderView(parent, QString());
    view->setFixedSize(side, side);
    return view;
}

} // namespace ui
