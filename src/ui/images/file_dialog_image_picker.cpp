#include "ui/images/file_dialog_image_picker.h"

#include "data/images/file_share.h"
#include "ui/images/dialog_finished.h"

#include <QFileDialog>
#include <QStandardPaths>

namespace ui {

FileDialogImagePicker::FileDialogImagePicker(QWidget *parent)
    : _parent(parent)
{ }

QCoro::Task<std::optional<data::PickedFile>> FileDialogImagePicker::pickImage(data::PickSource)
{
    QPointer<QFileDialog> dialog = new QFileDialog(_parent, QStringLiteral("ເລືອກຮູບ"));
    dialog->setObjectName(QStringLiteral("imagePickDialog"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setNameFilter(QStringLiteral("Images (*.png *.jpg *.jpeg *.webp *.bmp *.gif)"));
    dialog->setDirectory(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation));
    dialog->open();
    const int result = co_await dialogFinished(QPointer<QDialog>(dialog.data()));
    if (!dialog)
        co_return std::nullopt;
    const QStringList files = dialog->selectedFiles();
    dialog->deleteLater();
    if (result != QDialog::Accepted || files.isEmpty())
        co_return std::nullopt;
    co_return data::PickedFile{files.first(), data::FileShare::readFileBytes(files.first())};
}

} // namespace ui
