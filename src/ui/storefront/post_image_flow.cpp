/*
 * Builds a product's post picture, shows it and lets the user save it as a PNG file.
 * showPostImage() runs the whole path: a progress dialog, the optional photo, the picture itself,
 * then a PostPreviewDialog that holds the finished bytes. The dialog writes them through
 * savePostPng() when its save button is pressed, so nothing reaches the chosen folder before that.
 */
#include "ui/storefront/post_image_flow.h"

#include "base/clock.h"
#include "base/log.h"
#include "data/images/image_loader.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/theme/material_icons.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/dialogs/shared_dialogs.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace ui {

// Uses the downloads folder, or the documents folder when the platform reports no downloads
// location.
QString postSaveFolder()
{
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    return downloads.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) : downloads;
}

// Returns the path written, or nothing on failure, with the reason in `error` if the caller passed
// one. The time makes the name: 1700000000000 gives "post-1700000000000.png".
std::optional<QString> savePostPng(const QByteArray &png, const QString &folder, qint64 nowMs, QString *error)
{
    const QString path = QDir(folder).filePath(QStringLiteral("post-%1.png").arg(nowMs));
    // QSaveFile writes to a temporary file and puts it in place on commit(), so a failed or short
    // write leaves no half-written picture under the final name.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(png) != png.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return std::nullopt;
    }
    return path;
}

PostPreviewDialog::PostPreviewDialog(QByteArray png, QString folder, base::Clock &clock)
    : ModalDialog(Placement::Center)
    , _png(std::move(png))
    , _folder(std::move(folder))
    , _clock(clock)
{
    setObjectName(QStringLiteral("postPreview"));
    auto *column = new QVBoxLayout(card());
    auto *picture = new QLabel(card());
    picture->setObjectName(QStringLiteral("postPreviewImage"));
    QPixmap pixmap;
    pixmap.loadFromData(_png, "PNG");
    // Scaled for display only; save() writes the untouched bytes in _png at their full size.
    picture->setPixmap(pixmap.scaledToWidth(360, Qt::SmoothTransformation));
    column->addWidget(picture, 0, Qt::AlignHCenter);
    auto *buttons = new QHBoxLayout;
    auto *close = kit::makeButton(kit::ButtonKind::Text, QStringLiteral("ປິດ"), card());
    close->setObjectName(QStringLiteral("postPreviewClose"));
    auto *save = kit::makeButton(kit::ButtonKind::Primary, QStringLiteral("ບັນທຶກຮູບ"), card());
    save->setObjectName(QStringLiteral("postPreviewSave"));
    save->setIcon(materialIcon(QStringLiteral("download"), Qt::white));
    buttons->addWidget(close);
    buttons->addWidget(save, 1);
    column->addLayout(buttons);
    connect(close, &QPushButton::clicked, this, [this] { done(false); });
    connect(save, &QPushButton::clicked, this, &PostPreviewDialog::save);
}

// Leaves the dialog open either way, so the user can read the message and press again; a later
// press takes a new time and so a new file name.
void PostPreviewDialog::save()
{
    QString error;
    if (const auto path = savePostPng(_png, _folder, _clock.nowMs(), &error)) {
        _lastMessage = QStringLiteral("ບັນທຶກແລ້ວ: ") + *path;
        showMessageBar(this, _lastMessage, MessageKind::Success, 3000);
    } else {
        _lastMessage = QStringLiteral("ບັນທຶກຮູບບໍ່ໄດ້: ") + error;
        showMessageBar(this, _lastMessage, MessageKind::Error, 4000);
    }
}

// `builder`, `imageRef` and `folder` are taken by value so they last across the wait. `clock` is a
// reference that the preview keeps too, so it must outlive that dialog.
QCoro::Task<> showPostImage(QWidget *context, PostBuilder builder, QString imageRef, data::ImageLoader *images,
        base::Clock &clock, QString folder)
{
    QPointer<QWidget> ctx(context);
    QPointer<ModalDialog> progress = new ModalDialog(ModalDialog::Placement::Center);
    progress->setObjectName(QStringLiteral("postProgress"));
    // The user cannot dismiss it, so each way out below has to close it with done().
    progress->setDismissible(false);
    auto *bar = new QProgressBar(progress->card());
    bar->setRange(0, 0);
    (new QVBoxLayout(progress->card()))->addWidget(bar);
    progress->open(context);

    std::optional<QByteArray> photo;
    // Without a loader or an image reference the photo stays empty, and the builder is called all
    // the same.
    if (images && !imageRef.isEmpty()) {
        try {
            // Listing photos are synced: a path never opens a file of this device.
            auto load = images->loadImageBytesAny(imageRef, data::ImageOrigin::Synced);
            photo = co_await load;
        } catch (const std::exception &e) {
            // A photo that fails to load is only logged; the picture is then built without it.
            base::logLine(QStringLiteral("post picture: photo not loaded: %1").arg(QString::fromUtf8(e.what())));
        }
    }
    QByteArray png;
    try {
        png = core::buildProductPostPng(builder(std::move(photo)));
    } catch (const std::exception &e) {
        // The progress dialog is closed before the error is shown, so it does not stay up beside
        // it.
        if (progress)
            progress->done(false);
        if (ctx)
            showErrorDialog(ctx, QStringLiteral("ສ້າງຮູບໂພສບໍ່ໄດ້"), e);
        co_return;
    }
    if (progress)
        progress->done(false);
    // The widget that asked may have been deleted during the wait; the picture is then dropped.
    if (!ctx)
        co_return;
    auto *preview = new PostPreviewDialog(std::move(png), folder.isEmpty() ? postSaveFolder() : folder, clock);
    preview->open(ctx);
}

} // namespace ui

#include "moc_post_image_flow.cpp"
