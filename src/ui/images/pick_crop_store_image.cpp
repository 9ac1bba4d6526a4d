/*
 * Runs the crop dialog as a coroutine and turns a confirmed capture into a reference.
 */
#include "ui/images/pick_crop_store_image.h"

#include "data/images/image_pick.h"
#include "ui/images/dialog_finished.h"
#include "ui/images/image_crop_dialog.h"

#include <QPointer>

namespace ui {

QCoro::Task<std::optional<QString>> pickCropStoreImage(QWidget *context, QByteArray bytes)
{
    QPointer<ImageCropDialog> dialog = new ImageCropDialog(bytes, context);
    // The dialog must outlive its closing, because resultPng() is read afterwards; deleteLater()
    // below then frees it.
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->open();
    const int result = co_await dialogFinished(QPointer<QDialog>(dialog.data()));
    // Its parent may have destroyed it during the wait.
    if (!dialog)
        co_return std::nullopt;
    const std::optional<QByteArray> png =
            result == QDialog::Accepted ? dialog->resultPng() : std::nullopt;
    dialog->deleteLater();
    if (!png)
        co_return std::nullopt;
    co_return data::croppedPhotoToRef(*png);
}

} // namespace ui
