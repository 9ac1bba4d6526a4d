#pragma once

// A stored picture text shown as a thumbnail: a "data:image/" text decoded from after its
// first comma and scaled to cover the box (the middle kept). Web links and anything else give
// a null pixmap: the caller shows its own placeholder.

#include <QPixmap>
#include <QSize>
#include <QString>

namespace ui {

QPixmap inlinePictureCover(const QString &picture, QSize size);

} // namespace ui
