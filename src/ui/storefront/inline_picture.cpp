/*
 * Decodes picture text and crops it to exactly the box asked for.
 */
#include "ui/storefront/inline_picture.h"

#include <QByteArray>

namespace ui {

QPixmap inlinePictureCover(const QString &picture, QSize size)
{
    QPixmap pix;
    const qsizetype comma = picture.indexOf(QLatin1Char(','));
    if (!picture.startsWith(QLatin1String("data:image/")) || comma < 0
            || !pix.loadFromData(QByteArray::fromBase64(picture.mid(comma + 1).toLatin1())))
        return {};
    // Scaling fills the box and may overshoot one side: 200 by 100 into 48 by 48 gives 96 by 48,
    // cut from x = 24.
    const QPixmap cover = pix.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    return cover.copy((cover.width() - size.width()) / 2, (cover.height() - size.height()) / 2, size.width(),
            size.height());
}

} // namespace ui
