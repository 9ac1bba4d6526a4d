#pragma once

// Turning pictures into inline image references small enough to live inside synced
// documents: picked pictures at a width each caller chooses, avatars as 256 px squares,
// product photos from the crop dialog at 500 px, list thumbnails at 72 px. A picture that
// cannot be decoded is stored as picked rather than lost (picked files and crops only).

#include <QCoro/QCoroTask>

#include <QByteArray>
#include <QString>

#include <optional>

namespace data {

class ImagePicker;
struct PickedFile;
enum class PickSource;

struct PickedImage
{
    std::optional<QString> dataUrl;
    bool tooLarge = false;
};

inline constexpr qint64 kMaxRawImageBytes = 2097152; // 2 MiB

// Picked bytes as a JPEG data URL at most `maxWidth` wide (quality 82). Bytes that do not
// decode are kept as they are, unless there are none or more than `maxRawBytes`.
PickedImage imageToDataUrl(
        const QByteArray &bytes, int maxWidth, qint64 maxRawBytes = kMaxRawImageBytes);

// A picture from the gallery as a JPEG reference at most `maxWidth` wide; nullopt when
// cancelled. `picker` is borrowed and must outlive the task.
QCoro::Task<std::optional<QString>> pickImageAsBase64(
        ImagePicker *picker, int maxWidth, int quality = 82);

// A photo as the largest centred square, at most 256 x 256, JPEG 80; nullopt when cancelled
// or not a picture.
QCoro::Task<std::optional<QString>> pickAvatarBase64(ImagePicker *picker, PickSource source);

// Bytes of a picture as an avatar reference (what pickAvatarBase64 stores).
std::optional<QString> avatarFromBytes(const QByteArray &bytes);

// A 72 px wide JPEG 60 thumbnail of an inline reference; empty for any other reference or on
// any failure. No state: safe on a worker thread.
QString makeThumb(const QString &ref);

// The text stored for a picked file: the path of the program's own copy of it in the data
// folder ("pictures/"), or the picked path when no copy could be written.
QString xfileToStoredPath(const PickedFile &file);

// The PNG from the crop dialog as a product photo reference: JPEG 80 at most 500 px wide, or
// the PNG itself when it does not decode.
QString croppedPhotoToRef(const QByteArray &png);

} // namespace data
