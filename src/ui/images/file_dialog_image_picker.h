#pragma once

// Picking pictures on the desktop: a file dialog over the picture files. There is no camera
// to take a photo with, so a camera pick opens the same dialog.

#include "data/images/image_picker.h"

#include <QPointer>
#include <QWidget>

namespace ui {

class FileDialogImagePicker : public data::ImagePicker
{
public:
    // `parent` owns the dialog while it is open; it may go away meanwhile.
    explicit FileDialogImagePicker(QWidget *parent);

    QCoro::Task<std::optional<data::PickedFile>> pickImage(data::PickSource source) override;

private:
    QPointer<QWidget> _parent;
};

} // namespace ui
