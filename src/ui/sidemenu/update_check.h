#pragma once

// Whether a newer desktop build has been published, from the update manifest under the server
// address (core/counter/update_manifest.h). Automatic checks say nothing unless there is a newer
// version; a check started from the side menu also says the program is up to date or that
// the server could not be reached, and offers to ask again. The program never downloads or
// installs anything itself: the update dialog opens the download address in the browser.
// Nothing is kept between checks, and two may run at once. Every dialog and message waits
// for the screen: none appears once it has closed. Owned by the counter; event-loop thread.
// Keys: updateDialog, updateTitle, updateNote, updateLater, updateDownload.

#include "core/counter/update_manifest.h"

#include <QCoro/QCoroTask>

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QNetworkAccessManager;
class QWidget;

namespace base {
class Clock;
}

namespace core {
class UrlOpener;
}

namespace ui {

class UpdateCheck : public QObject
{
    Q_OBJECT
public:
    static constexpr int kTimeoutMs = 8000;

    // `serverUrl` gives the server address at each check; `urls` opens the download.
    UpdateCheck(QWidget *screen, std::function<QString()> serverUrl, base::Clock &clock,
            core::UrlOpener &urls);

    void setServerUrlSource(std::function<QString()> serverUrl) { _serverUrl = std::move(serverUrl); }
    void setUrlOpener(core::UrlOpener &urls) { _urls = &urls; }

    // Never fails: every error ends the check quietly or in its connection dialog.
    QCoro::Task<> check(bool manual);

private:
    void showUpdateDialog(const core::UpdateManifest &manifest);

    QPointer<QWidget> _screen;
    std::function<QString()> _serverUrl;
    base::Clock &_clock;
    core::UrlOpener *_urls;
    QNetworkAccessManager *_nam;
};

} // namespace ui
