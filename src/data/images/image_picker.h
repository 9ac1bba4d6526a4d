#pragma once

#include <QCoro/QCoroTask>

#include <QByteArray>
#include <QString>

#include <optional>

namespace data {

enum class PickSource { Gallery, Camera };

// A picture the user chose: where it lives on this device and its bytes.
struct PickedFile
{
    QString path;
    QByteArray bytes;
};

// Lets the user choose a picture. The desktop implementation is a file dialog (it has no
// camera to take a photo with, so both sources open the dialog); tests fill it with a fake.
class ImagePicker
{
public:
    virtual ~ImagePicker() = default;
    // nullopt when the user cancelled; throws when the chosen file cannot be read.
    virtual QCoro::Task<std::optional<PickedFile>> pickImage(PickSource source) = 0;
};

} // namespace data
