#pragma once

// Saving and sharing on the desktop, which has no share sheet: the save dialog asks for the
// path with the application locked, and a written or shared file is announced in a message
// that offers to open its folder. Shared texts go to the clipboard.

#include "data/images/share_ui.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>

class QMessageBox;

namespace ui {

class DesktopShareUi : public data::ShareUi
{
public:
    using UrlOpener = std::function<void(const QUrl &)>;

    // `parent` owns the dialogs while they are open; `opener` opens a folder (by default
    // through the desktop's file manager).
    explicit DesktopShareUi(QWidget *parent, UrlOpener opener = {});

    QCoro::Task<std::optional<QString>> askSavePath(QString title, QString suggestedName) override;
    QCoro::Task<> fileSaved(QString path) override;
    QCoro::Task<> shareFiles(QStringList paths, QString text) override;
    QCoro::Task<> shareText(QString text) override;

private:
    QCoro::Task<> offerFolder(QString message, QString filePath);

    QPointer<QWidget> _parent;
    UrlOpener _opener;
};

} // namespace ui
