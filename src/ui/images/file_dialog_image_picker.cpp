#include "ui/images/file_dialog_image_picker.h"

#include "data/images/file_share.h"
#include "ui/images/dialog_finished.h"

#include <QStandardPaths>

namespace ui {

FileDialogImagePicker::FileDialogImagePicker(QWidget *parent)
    : _parent(parent)
{ }

QCoro::Task<std::optional<data::PickedFile>> FileDialogImagePicker::pickImage(data::PickSource)
{
    auto pick = pickOneFile(_parent, QStringLiteral("ເລືອກຮູບ"), QStringLiteral("imagePickDialog"),
            QStringLiteral("Images (*.png *.jpg *.jpeg *.webp *.bmp *.gif)"), QStandardPaths::PicturesLocation);
    const std::optional<QString> path = co_await std::move(pick);
    if (!path)
        co_return std::nullopt;
    co_return data::PickedFile{*path, data::FileShare::readFileBytes(*path)};
}

} // namespace ui
