/*
 * Checks how FileShare saves bytes to a path the user picks and falls back to sharing a temporary
 * copy when that fails. A fake ShareUi supplies the dialog's answer or its failure and records
 * what it was asked to show, so the tests can tell saved, cancelled and shared apart. Other tests
 * cover the file name rules, local file reading and the rectangle used as the origin of a share.
 */
#include "data/images/file_share.h"

#include "base/error.h"
#include "data/images/share_ui.h"
#include "support/async_test.h"
#include "support/temp_dir_test.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QWindow>

namespace {

class FakeShareUi : public data::ShareUi
{
public:
    // Records the request before it may throw, so the title and name can be checked even for a
    // failing dialog. An empty answer means that the user cancelled, which is not the same as a
    // failure.
    QCoro::Task<std::optional<QString>> askSavePath(QString title, QString suggestedName) override
    {
        askedTitle = title;
        askedName = suggestedName;
        if (failDialog)
            throw base::Error(QStringLiteral("no dialog"));
        co_return answer;
    }
    QCoro::Task<> fileSaved(QString path) override
    {
        savedPaths.append(path);
        co_return;
    }
    QCoro::Task<> shareFiles(QStringList paths, QString text) override
    {
        sharedFiles = paths;
        sharedText = text;
        co_return;
    }
    QCoro::Task<> shareText(QString text) override
    {
        sharedText = text;
        co_return;
    }

    std::optional<QString> answer;
    bool failDialog = false;
    QString askedTitle;
    QString askedName;
    QStringList savedPaths;
    QStringList sharedFiles;
    QString sharedText;
};

// A file that cannot be opened reads as empty, so comparing with non-empty bytes also proves that
// the file exists.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The extension is the part from the name's last dot, so backup.tar.gz adds just .gz. Letter case
// is ignored when checking whether the path already has it, and the picked spelling is kept.
TEST(FileShare, AppendsTheNamesExtensionOnlyWhenMissing)
{
    struct Case
    {
        const char *picked;
        const char *name;
        const char *expected;
    };
    const Case cases[] = {
            {"C:\\out\\stock", "stock.xlsx", "C:\\out\\stock.xlsx"},
            {"C:\\out\\STOCK.XLSX", "stock.xlsx", "C:\\out\\STOCK.XLSX"},
            {"/home/a/report.pdf", "report.pdf", "/home/a/report.pdf"},
            {"/home/a/backup", "backup.tar.gz", "/home/a/backup.gz"},
            {"/home/a/x", ".hidden", "/home/a/x"}, // a leading "." is no extension
            {"/home/a/x", "noext", "/home/a/x"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.picked);
        EXPECT_EQ(data::FileShare::withExtensionOf(
                          QString::fromUtf8(c.picked), QString::fromUtf8(c.name)),
                QString::fromUtf8(c.expected));
    }
}

// Both slash kinds split a name, whatever the platform. When nothing usable is left, as with "..",
// an empty name or a trailing slash, the name becomes "file".
TEST(FileShare, ReducesNamesToTheirLastComponent)
{
    struct Case
    {
        const char *name;
        const char *expected;
    };
    const Case cases[] = {
            {"stock.xlsx", "stock.xlsx"},
            {"../../etc/passwd", "passwd"},
            {"..\\..\\evil.bat", "evil.bat"},
            {"C:\\Windows\\x.dll", "x.dll"},
            {"..", "file"},
            {"", "file"},
            {"dir/", "file"},
            {"ລາຍງານ.pdf", "ລາຍງານ.pdf"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(data::FileShare::safeFileName(QString::fromUtf8(c.name)),
                QString::fromUtf8(c.expected));
    }
}

class FileShareSave : public testsupport::TempDirTest
{
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        QDir(dirPath()).mkpath(QStringLiteral("tmp"));
        QDir(dirPath()).mkpath(QStringLiteral("out"));
    }
    // The share object is given a pointer to ui, so ui is declared first and destroyed last. Both
    // are built before SetUp runs, which is when the tmp folder is made.
    FakeShareUi ui;
    data::FileShare share{&ui, path(QStringLiteral("tmp"))};
};

TEST_F(FileShareSave, WritesThePickedPathWithTheExtension)
{
    ui.answer = path(QStringLiteral("out/stock"));
    const auto outcome = testsupport::run(share.saveAndShareBytes(
            "xlsx-bytes", QStringLiteral("stock.xlsx"), QStringLiteral("Stock")));
    EXPECT_EQ(outcome, data::FileShare::SaveOutcome::Saved);
    EXPECT_EQ(ui.askedTitle, QStringLiteral("ບັນທຶກໄຟລ໌ລົງເຄື່ອງ"));
    EXPECT_EQ(ui.askedName, QStringLiteral("stock.xlsx"));
    EXPECT_EQ(readAll(path(QStringLiteral("out/stock.xlsx"))), QByteArray("xlsx-bytes"));
    // The UI is told the path really written, with the extension added, not the one picked in the
    // dialog.
    EXPECT_EQ(ui.savedPaths, QStringList{path(QStringLiteral("out/stock.xlsx"))});
    EXPECT_TRUE(ui.sharedFiles.isEmpty());
}

TEST_F(FileShareSave, CancelWritesNothing)
{
    ui.answer = std::nullopt;
    const auto outcome =
            testsupport::run(share.saveAndShareBytes("x", QStringLiteral("a.pdf"), {}));
    EXPECT_EQ(outcome, data::FileShare::SaveOutcome::Cancelled);
    // Cancelling must not fall through to the sharing path, so no copy may appear in the temporary
    // folder either.
    EXPECT_TRUE(QDir(path(QStringLiteral("tmp"))).isEmpty());
    EXPECT_TRUE(QDir(path(QStringLiteral("out"))).isEmpty());
    EXPECT_TRUE(ui.sharedFiles.isEmpty());
}

TEST_F(FileShareSave, FailedSaveSharesACopyInsideTheTemporaryFolder)
{
    // A dialog that throws and a write that fails must end the same way: the outcome is Shared and
    // no save is reported.
    for (const bool dialogFails : {true, false}) {
        SCOPED_TRACE(dialogFails ? "dialog fails" : "write fails");
        ui.failDialog = dialogFails;
        // A folder that does not exist makes the write fail.
        ui.answer = path(QStringLiteral("missing/dir/report"));
        const auto outcome = testsupport::run(share.saveAndShareBytes(
                "pdf", QStringLiteral("../../report.pdf"), QStringLiteral("ລາຍງານ")));
        EXPECT_EQ(outcome, data::FileShare::SaveOutcome::Shared);
        // The suggested name tries to climb out of the folder. It is cut to report.pdf before
        // being joined to tmp, so the copy stays inside.
        const QString copy =
                QDir(path(QStringLiteral("tmp"))).filePath(QStringLiteral("report.pdf"));
        EXPECT_EQ(ui.sharedFiles, QStringList{copy});
        EXPECT_EQ(ui.sharedText, QStringLiteral("ລາຍງານ"));
        EXPECT_EQ(readAll(copy), QByteArray("pdf"));
        EXPECT_TRUE(ui.savedPaths.isEmpty());
    }
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("report.pdf"))));
}

TEST(FileShare, LocalFilesReadAndExist)
{
    QTemporaryDir dir;
    const QString file = QDir(dir.path()).filePath(QStringLiteral("a.bin"));
    EXPECT_FALSE(data::FileShare::localFileExists(file));
    EXPECT_FALSE(data::FileShare::localFileExists(dir.path())); // a folder is not a file
    EXPECT_FALSE(data::FileShare::localFileExists({}));
    // A missing file throws instead of giving empty bytes, so a caller can tell it from an empty
    // file.
    EXPECT_THROW(data::FileShare::readFileBytes(file), base::Error);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("abc");
    f.close();
    EXPECT_TRUE(data::FileShare::localFileExists(file));
    EXPECT_EQ(data::FileShare::readFileBytes(file), QByteArray("abc"));
}

TEST(FileShare, ShareOriginIsTheCentreOfTheWindow)
{
    EXPECT_EQ(data::FileShare::shareOriginFor(nullptr), QRectF(0, 0, 1, 1));
    QWindow window;
    window.resize(800, 600);
    // A 1 by 1 rectangle centred in the window: (800 - 1) / 2 = 399.5 and (600 - 1) / 2 = 299.5.
    // With no window, or one of zero width, it sits at the origin.
    EXPECT_EQ(data::FileShare::shareOriginFor(&window), QRectF(399.5, 299.5, 1, 1));
    window.resize(0, 600);
    EXPECT_EQ(data::FileShare::shareOriginFor(&window), QRectF(0, 0, 1, 1));
}

} // namespace
