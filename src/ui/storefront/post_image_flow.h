#pragma once

// Making a product's post picture from the listing editor: the photo loaded behind a progress
// sheet, the picture built, previewed 360 wide and saved as "post-<ms>.png" in the Downloads
// folder (the Documents folder when the system has none) as often as wanted. Photos are
// synced references: a data URL or a web picture through the image cache, never a file of
// this device.

#include "core/render/post_image.h"
#include "ui/kit/dialogs/modal_dialog.h"

#include <QCoro/QCoroTask>

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

namespace base {
class Clock;
}
namespace data {
class ImageLoader;
}

namespace ui {

// Where a post picture is saved: Downloads, else Documents.
QString postSaveFolder();
// Writes `png` as folder/"post-<nowMs>.png"; the full path, or none with `error` set.
std::optional<QString> savePostPng(const QByteArray &png, const QString &folder, qint64 nowMs, QString *error);

class PostPreviewDialog : public ModalDialog
{
    Q_OBJECT
public:
    PostPreviewDialog(QByteArray png, QString folder, base::Clock &clock);
    // "ບັນທຶກຮູບ": a new file each time; says where, or why not (in red). The dialog stays.
    void save();
    const QString &lastMessage() const { return _lastMessage; }
    const QByteArray &png() const { return _png; }

private:
    QByteArray _png;
    QString _folder;
    base::Clock &_clock;
    QString _lastMessage;
};

using PostBuilder = std::function<core::ProductPost(std::optional<QByteArray> photo)>;

// The whole action; completes when the preview opened (or the building failed). `folder`
// empty: postSaveFolder().
QCoro::Task<> showPostImage(QWidget *context, PostBuilder builder, QString imageRef, data::ImageLoader *images,
        base::Clock &clock, QString folder = {});

} // namespace ui
