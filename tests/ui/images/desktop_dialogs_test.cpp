/*
 * Drives the desktop's file dialogs as a user would, by finding them as named children of a window
 * and accepting, rejecting or clicking them. Each request is a coroutine collected into a Pending,
 * so a test starts it, acts on the open dialog and then spins the event loop until the result is
 * in. The save path, the note shown after saving and the choice of a picture are covered this way.
 */
#include "ui/images/desktop_share_ui.h"
#include "ui/images/file_dialog_image_picker.h"

#include <gtest/gtest.h>

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

#include "ui_image_test_util.h"

namespace {

TEST(DesktopShareUi, AsksForAPathAndOffersToOpenItsFolder)
{
    QTemporaryDir dir;
    QWidget window;
    QList<QUrl> opened;
    // The function that opens a folder is passed in, so the test records the address and no file
    // manager starts.
    ui::DesktopShareUi share(&window, [&](const QUrl &url) { opened.append(url); });

    uitest::Pending<std::optional<QString>> asked;
    uitest::collect(
            share.askSavePath(QStringLiteral("ບັນທຶກໄຟລ໌ລົງເຄື່ອງ"), QStringLiteral("stock.xlsx")),
            &asked);
    auto *dialog = window.findChild<QFileDialog *>(QStringLiteral("saveFileDialog"));
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("ບັນທຶກໄຟລ໌ລົງເຄື່ອງ"));
    EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
    const QString target = dir.filePath(QStringLiteral("stock"));
    dialog->selectFile(target);
    // QFileDialog makes accept() protected while QDialog has it public. The call is virtual, so
    // the file dialog's own handling still runs.
    static_cast<QDialog *>(dialog)->accept(); // the Save/Open button
    ASSERT_TRUE(testsupport::spinUntil([&] { return asked.done; }));
    EXPECT_EQ(*asked.value, std::optional<QString>(target));

    uitest::Pending<std::optional<QString>> cancelled;
    uitest::collect(share.askSavePath(QStringLiteral("t"), QStringLiteral("a.pdf")), &cancelled);
    testsupport::spin();
    // Both save dialogs share one object name, so this reaches the new one only if the first is no
    // longer a child of the window.
    window.findChild<QFileDialog *>(QStringLiteral("saveFileDialog"))->reject();
    ASSERT_TRUE(testsupport::spinUntil([&] { return cancelled.done; }));
    EXPECT_EQ(*cancelled.value, std::nullopt);

    bool saved = false;
    // The lambda takes parameters and captures nothing, because its closure is gone after this
    // statement while the coroutine still runs. Parameters are kept in the coroutine's own frame.
    auto announce = [](ui::DesktopShareUi *s, QString path, bool *flag) -> QCoro::Task<> {
        co_await s->fileSaved(path);
        *flag = true;
    }(&share, dir.filePath(QStringLiteral("stock.xlsx")), &saved);
    QMessageBox *box = nullptr;
    ASSERT_TRUE(testsupport::spinUntil([&] {
        box = window.findChild<QMessageBox *>(QStringLiteral("fileSavedMessage"));
        return box && box->isVisible();
    }));
    EXPECT_TRUE(box->text().startsWith(QStringLiteral("ບັນທຶກໄຟລ໌ແລ້ວ")));
    box->findChild<QPushButton *>(QStringLiteral("openFolderButton"))->click();
    ASSERT_TRUE(testsupport::spinUntil([&] { return saved; }));
    // What is opened is the folder of the saved file, not the file.
    EXPECT_EQ(opened, QList<QUrl>{QUrl::fromLocalFile(dir.path())});
}

TEST(FileDialogImagePicker, ReadsTheChosenPicture)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("photo.png"));
    ASSERT_TRUE(uitest::solid(8, 8).save(file));
    QWidget window;
    ui::FileDialogImagePicker picker(&window);
    uitest::Pending<std::optional<data::PickedFile>> picked;
    // Even a request for the camera opens the file dialog here.
    uitest::collect(picker.pickImage(data::PickSource::Camera), &picked);
    auto *dialog = window.findChild<QFileDialog *>(QStringLiteral("imagePickDialog"));
    ASSERT_TRUE(dialog);
    dialog->setDirectory(dir.path());
    dialog->selectFile(file);
    static_cast<QDialog *>(dialog)->accept(); // the Save/Open button
    ASSERT_TRUE(testsupport::spinUntil([&] { return picked.done; }));
    ASSERT_TRUE(*picked.value);
    EXPECT_EQ((*picked.value)->path, file);
    EXPECT_EQ(QImage::fromData((*picked.value)->bytes).size(), QSize(8, 8));
}

} // namespace
