#pragma once

// Reading local files and saving generated files (spreadsheets, PDF, backups, catalogues).
// A file is saved where the user picks through the save dialog; when that fails, a copy is
// written to the temporary folder and shared instead. A given file name is only ever a name:
// it is reduced to its last component so it cannot climb out of the folder it is written to.
// Event-loop thread.

#include <QCoro/QCoroTask>

#include <QByteArray>
#include <QRectF>
#include <QString>
#include <QStringList>

class QWindow;

namespace data {

class ShareUi;

class FileShare
{
public:
    enum class SaveOutcome { Saved, Cancelled, Shared };

    // `ui` is borrowed and must outlive this; `tempFolder` is where the fallback copy goes.
    explicit FileShare(ShareUi *ui, QString tempFolder = {});

    // The whole file; throws base::Error when it cannot be read.
    static QByteArray readFileBytes(const QString &path);
    // Whether a regular file exists at `path`; false on any error.
    static bool localFileExists(const QString &path);

    // The last component of `name` ("/" and "\" both separate); "file" when nothing usable
    // is left.
    static QString safeFileName(const QString &name);
    // `picked` with the extension of `name` appended when it does not already end with it
    // (compared without case). An extension is the text from the last "." when that "." is
    // not the first character.
    static QString withExtensionOf(const QString &picked, const QString &name);

    // Saves `bytes` through the save dialog, suggesting `name`; see the file comment. Throws
    // only when the fallback copy cannot be written either.
    QCoro::Task<SaveOutcome> saveAndShareBytes(QByteArray bytes, QString name, QString text);

    QCoro::Task<> shareFiles(QStringList paths, QString text);
    QCoro::Task<> shareText(QString text);

    // Where a share popover is anchored: a 1x1 rectangle at the centre of the first window,
    // or (0, 0, 1, 1) when there is none or it has no area.
    static QRectF shareOrigin();
    static QRectF shareOriginFor(const QWindow *window);

private:
    ShareUi *_ui;
    QString _tempFolder;
};

} // namespace data
