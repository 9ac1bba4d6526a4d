#include "ui/images/desktop_share_ui.h"

#include "ui/images/dialog_finished.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>

namespace ui {

namespace {

QString savedText()
{
    return QStringLiteral("ບັນທຶກໄຟລ໌ແລ້ວ");
}

QString openFolderText()
{
    return QStringLiteral("ເປີດໂຟນເດີ");
}

QString closeText()
{
    return QStringLiteral("ປິດ");
}

QString copiedText()
{
    return QStringLiteral("ສຳເນົາຂໍ້ຄວາມແລ້ວ");
}

} // namespace

DesktopShareUi::DesktopShareUi(QWidget *parent, UrlOpener opener)
    : _parent(parent)
    , _opener(std::move(opener))
{
    if (!_opener)
        _opener = [](const QUrl &url) { QDesktopServices::openUrl(url); };
}

QCoro::Task<std::optional<QString>> DesktopShareUi::askSavePath(
        QString title, QString suggestedName)
{
    QPointer<QFileDialog> dialog = new QFileDialog(_parent, title);
    dialog->setObjectName(QStringLiteral("saveFileDialog"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setDirectory(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
    dialog->selectFile(suggestedName);
    // The whole application is locked while it is open (open() would lock only its window).
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->show();
    const int result = co_await dialogFinished(QPointer<QDialog>(dialog.data()));
    if (!dialog)
        co_return std::nullopt;
    const QStringList files = dialog->selectedFiles();
    dialog->deleteLater();
    if (result != QDialog::Accepted || files.isEmpty())
        co_return std::nullopt;
    co_return files.first();
}

QCoro::Task<> DesktopShareUi::fileSaved(QString path)
{
    co_await offerFolder(savedText() + QStringLiteral("\n") + QDir::toNativeSeparators(path), path);
}

QCoro::Task<> DesktopShareUi::shareFiles(QStringList paths, QString text)
{
    if (paths.isEmpty())
        co_return;
    QString message = text.isEmpty() ? savedText() : text;
    for (const QString &p : paths)
        message += QStringLiteral("\n") + QDir::toNativeSeparators(p);
    co_await offerFolder(message, paths.first());
}

QCoro::Task<> DesktopShareUi::shareText(QString text)
{
    QApplication::clipboard()->setText(text);
    QPointer<QMessageBox> box = new QMessageBox(
            QMessageBox::Information, QString(), copiedText(), QMessageBox::NoButton, _parent);
    box->setObjectName(QStringLiteral("shareTextMessage"));
    box->addButton(closeText(), QMessageBox::AcceptRole);
    box->open();
    co_await dialogFinished(QPointer<QDialog>(box.data()));
    if (box)
        box->deleteLater();
}

QCoro::Task<> DesktopShareUi::offerFolder(QString message, QString filePath)
{
    QPointer<QMessageBox> box = new QMessageBox(
            QMessageBox::Information, QString(), message, QMessageBox::NoButton, _parent);
    box->setObjectName(QStringLiteral("fileSavedMessage"));
    QPushButton *open = box->addButton(openFolderText(), QMessageBox::ActionRole);
    open->setObjectName(QStringLiteral("openFolderButton"));
    box->addButton(closeText(), QMessageBox::RejectRole);
    box->open();
    co_await dialogFinished(QPointer<QDialog>(box.data()));
    if (!box)
        co_return;
    const bool openFolder = box->clickedButton() == open;
    box->deleteLater();
    if (openFolder)
        _opener(QUrl::fromLocalFile(QFileInfo(filePath).absolutePath()));
}

} // namespace ui
