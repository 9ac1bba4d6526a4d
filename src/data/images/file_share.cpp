/*
 * Reads local files and delivers generated ones, first through a save dialog and otherwise by
 * sharing a temporary copy. A save reduces the suggested name to its last component, asks for a
 * path, puts back a missing extension and writes the bytes. Cancelling the dialog ends the save,
 * while an error on the way leads to the fallback copy. The dialogs and sharing go through the
 * borrowed ShareUi.
 */
#include "data/images/file_share.h"

#include "base/error.h"
#include "base/log.h"
#include "data/images/share_ui.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>
#include <QWindow>

namespace data {

namespace {

const char *const kSaveTitle = "ບັນທຶກໄຟລ໌ລົງເຄື່ອງ";

base::Error saveFailed(const QString &detail)
{
    return base::Error(QStringLiteral("ບັນທຶກໄຟລ໌ບໍ່ໄດ້"), detail);
}

// Written whole or not at all, so a failed save never leaves a truncated spreadsheet behind.
void writeFileBytes(const QString &path, const QByteArray &bytes)
{
    // QSaveFile writes to a temporary file that replaces the target only in commit(). If open or
    // write fails, commit() is not reached and an existing file at `path` keeps its contents.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw saveFailed(QStringLiteral("write %1: %2").arg(path, file.errorString()));
}

} // namespace

FileShare::FileShare(ShareUi *ui, QString tempFolder)
    : _ui(ui)
    , _tempFolder(tempFolder.isEmpty() ? QDir::tempPath() : std::move(tempFolder))
{ }

QByteArray FileShare::readFileBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw base::Error(QStringLiteral("ອ່ານໄຟລ໌ບໍ່ໄດ້"),
                QStringLiteral("read %1: %2").arg(path, file.errorString()));
    return file.readAll();
}

bool FileShare::localFileExists(const QString &path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    return info.exists() && info.isFile();
}

QString FileShare::safeFileName(const QString &name)
{
    // Names come from screens and sometimes from documents: a "..\..\x" from either must
    // still land in the folder the user picked or in the temporary folder.
    const qsizetype cut =
            std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    // Without a separator both searches give -1, so mid(0) keeps the whole name. "..\..\x.xlsx"
    // has its last separator at index 5 and becomes "x.xlsx"; "reports/" leaves nothing and
    // becomes "file".
    QString base = name.mid(cut + 1).trimmed();
    if (base.isEmpty() || base == QLatin1String(".") || base == QLatin1String(".."))
        return QStringLiteral("file");
    return base;
}

QString FileShare::withExtensionOf(const QString &picked, const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Covers both no dot (-1) and a leading dot (0), as in ".env". With "report.xlsx" as the name,
    // a picked "sales" becomes "sales.xlsx", "sales.XLSX" stays, and "sales.csv" becomes
    // "sales.csv.xlsx".
    if (dot <= 0)
        return picked;
    const QString ext = name.mid(dot);
    if (picked.endsWith(ext, Qt::CaseInsensitive))
        return picked;
    return picked + ext;
}

QCoro::Task<FileShare::SaveOutcome> FileShare::saveAndShareBytes(
        QByteArray bytes, QString name, QString text)
{
    const QString fileName = safeFileName(name);
    QString saved;
    // The error text is kept for after the handler because C++ does not allow co_await inside a
    // catch block, and the fallback has to await the share.
    QString failure;
    try {
        if (!_ui)
            throw saveFailed(QStringLiteral("no share ui"));
        const std::optional<QString> picked =
                co_await _ui->askSavePath(QString::fromUtf8(kSaveTitle), fileName);
        // Leaving here skips the fallback: a user who cancelled gets no shared copy.
        if (!picked || picked->isEmpty())
            co_return SaveOutcome::Cancelled;
        const QString target = withExtensionOf(*picked, fileName);
        writeFileBytes(target, bytes);
        // Set only once the write has succeeded, so a non-empty `saved` is what tells success from
        // failure below.
        saved = target;
    } catch (const std::exception &e) {
        failure = base::errorText(e);
    }
    if (!saved.isEmpty()) {
        // The file is written; a failure to offer its folder must not make a second copy.
        try {
            co_await _ui->fileSaved(saved);
        } catch (const std::exception &e) {
            base::logLine(QStringLiteral("saveAndShareBytes: ") + base::errorText(e));
        }
        co_return SaveOutcome::Saved;
    }
    base::logLine(QStringLiteral("saveAndShareBytes: save failed, sharing a copy: ") + failure);
    const QString copy = QDir(_tempFolder).filePath(fileName);
    // Outside any try, so a failure here reaches the awaiting caller. An earlier copy of the same
    // name is replaced.
    writeFileBytes(copy, bytes);
    QStringList files; // built by append: GCC 12 miscompiles an initializer list in a coroutine
    files.append(copy);
    co_await shareFiles(files, text);
    co_return SaveOutcome::Shared;
}

QCoro::Task<> FileShare::shareFiles(QStringList paths, QString text)
{
    if (_ui)
        co_await _ui->shareFiles(paths, text);
}

QCoro::Task<> FileShare::shareText(QString text)
{
    if (_ui)
        co_await _ui->shareText(text);
}

QRectF FileShare::shareOriginFor(const QWindow *window)
{
    if (!window)
        return {0, 0, 1, 1};
    // QWindow sizes are already logical pixels.
    const QSize size = window->size();
    if (size.width() <= 0 || size.height() <= 0)
        return {0, 0, 1, 1};
    // Half a pixel is taken off each centre coordinate so that the 1x1 rectangle sits around the
    // centre: 800x600 gives (399.5, 299.5).
    return {size.width() / 2.0 - 0.5, size.height() / 2.0 - 0.5, 1, 1};
}

QRectF FileShare::shareOrigin()
{
    const auto windows = QGuiApplication::topLevelWindows();
    return shareOriginFor(windows.isEmpty() ? nullptr : windows.first());
}

} // namespace data
