#pragma once

#include <QCoro/QCoroTask>

#include <QByteArray>
#include <QString>

#include <optional>

class QWidget;

namespace ui {

// Lets the user frame `bytes` in the crop dialog (a child of `context`) and gives the product
// photo reference to store (500 px wide JPEG); nullopt when cancelled.
QCoro::Task<std::optional<QString>> pickCropStoreImage(QWidget *context, QByteArray bytes);

} // namespace ui
