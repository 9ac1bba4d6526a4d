#pragma once

#include <QCoro/QCoroTask>

#include <QString>
#include <QStringList>

#include <optional>

namespace data {

// The platform half of saving and sharing files. A desktop has no share sheet: the widget
// implementation asks for a path with a file dialog and offers to open the folder of a file it
// wrote; tests fill it with a fake. Event-loop thread.
class ShareUi
{
public:
    virtual ~ShareUi() = default;

    // Asks where to save `suggestedName`; nullopt when the user cancelled. Throws when no
    // dialog can be shown.
    virtual QCoro::Task<std::optional<QString>> askSavePath(
            QString title, QString suggestedName) = 0;

    // Tells the user a file was written to `path` and offers to open its folder.
    virtual QCoro::Task<> fileSaved(QString path) = 0;

    // Hands files (and a text to go with them) to the user by the platform's nearest means.
    virtual QCoro::Task<> shareFiles(QStringList paths, QString text) = 0;

    // Hands a text to the user (the desktop copies it to the clipboard).
    virtual QCoro::Task<> shareText(QString text) = 0;
};

} // namespace data
