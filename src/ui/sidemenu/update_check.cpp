/*
 * Fetches the update manifest, weighs it against the running version and tells the user as much as
 * the way of asking calls for. check() gets the address, awaits the request, makes sure that it
 * and the screen still exist, and turns the verdict into a dialog, a message bar or silence. A
 * newer version is shown for both kinds of check; `manual` matters only for the other outcomes.
 * The update dialog stays open after check() has ended, so its buttons hold their own guarded
 * pointer and their own copy of the address.
 */
#include "ui/sidemenu/update_check.h"

#include "base/clock.h"
#include "base/error.h"
#include "base/http.h"
#include "base/log.h"
#include "core/counter/app_version.h"
#include "core/print/transport/system_printing.h"
#include "ui/kit/theme/style_role.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/dialogs/modal_dialog.h"
#include "ui/kit/pages/navigator.h"
#include "ui/kit/dialogs/shared_dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace ui {

// The screen is the parent and so deletes this object with itself. The clock and the opener are
// borrowed and must outlive it.
UpdateCheck::UpdateCheck(QWidget *screen, std::function<QString()> serverUrl, base::Clock &clock,
        core::UrlOpener &urls)
    : QObject(screen)
    , _screen(screen)
    , _serverUrl(std::move(serverUrl))
    , _clock(clock)
    , _urls(&urls)
    , _nam(new QNetworkAccessManager(this))
{ }

QCoro::Task<> UpdateCheck::check(bool manual)
{
    // The source is asked at each check, so a changed server address counts from the next one; an
    // unset source is treated as an empty address.
    const std::optional<QUrl> url = core::updateManifestUrl(
            _serverUrl ? _serverUrl() : QString(), _clock.nowMs());
    if (!url)
        co_return; // no server: no request and no message, manual or not
    // Taken before the first wait, because `this` may be deleted while the request is under way.
    QPointer<UpdateCheck> self(this);
    base::HttpRequest req;
    req.url = *url;
    req.timeoutMs = kTimeoutMs;
    req.maxBodyBytes = core::UpdateManifest::kMaxBodyBytes;
    // When send throws, this default reply goes on to the verdict, so a failed request passes
    // through the same switch as an answered one.
    base::HttpReply reply;
    try {
        reply = co_await base::send(*_nam, req);
    } catch (const std::exception &e) {
        base::logLine(u"update check: "_s + base::errorText(e));
    }
    // `self` has to be tested first: _screen is a member and may be read only while the object
    // lives.
    if (!self || !_screen || !isMounted(_screen))
        co_return;
    // A body past the cap is no manifest, not a missing server.
    const core::UpdateVerdict verdict = reply.tooLarge
            ? core::UpdateVerdict::Ignore
            : core::updateVerdict(reply.status, reply.body, core::appVersion());
    switch (verdict) {
    case core::UpdateVerdict::NoAnswer: {
        if (!manual)
            co_return;
        ActionDialogOptions options;
        options.actionLabel = u"ລອງໃໝ່"_s;
        options.actionIcon = u"refresh"_s;
        QPointer<ModalDialog> dialog = showActionDialog(_screen, u"wifi_off"_s,
                u"ກວດອິນເຕີເນັດ ແລ້ວລອງອີກຄັ້ງ — ການຂາຍໃຊ້ໄດ້ປົກກະຕິ ບໍ່ຕ້ອງມີເນັດ"_s,
                u"ເຊື່ອມຕໍ່ບໍ່ໄດ້"_s, options);
        const bool again = co_await dialogResult(dialog);
        // The dialog can stay open for any length of time, so the object and the screen are tested
        // again before the retry.
        if (again && self && _screen && isMounted(_screen))
            co_await check(true);
        co_return;
    }
    case core::UpdateVerdict::Ignore:
        co_return;
    case core::UpdateVerdict::Newer:
        // The verdict carries no manifest, so the body is parsed here; if that gives none, no
        // dialog appears.
        if (const auto manifest = core::UpdateManifest::fromBody(reply.body))
            showUpdateDialog(*manifest);
        co_return;
    case core::UpdateVerdict::UpToDate:
        if (manual)
            showMessageBar(_screen, u"✓ ໃຊ້ເວີຊັນລ່າສຸດແລ້ວ (v"_s + core::appVersion() + u')',
                    MessageKind::Success);
        co_return;
    }
}

void UpdateCheck::showUpdateDialog(const core::UpdateManifest &manifest)
{
    auto *dialog = new ModalDialog;
    dialog->setObjectName(u"updateDialog"_s);
    dialog->setMaxCardWidth(440);
    auto *layout = new QVBoxLayout(dialog->card());
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(10);
    auto *title = new QLabel(u"ມີເວີຊັນໃໝ່ v"_s + manifest.latest + u" 🎉"_s, dialog->card());
    title->setObjectName(u"updateTitle"_s);
    // The version comes from the server. QLabel would otherwise detect rich text by itself and
    // render markup found in it; the note below is treated the same way.
    title->setTextFormat(Qt::PlainText);
    kit::setRole(title, u"dialogTitle"_s);
    layout->addWidget(title);
    auto *current = new QLabel(u"ເວີຊັນປັດຈຸບັນຂອງທ່ານ: v"_s + core::appVersion(), dialog->card());
    kit::setRole(current, u"muted"_s);
    layout->addWidget(current);
    if (!manifest.note.isEmpty()) {
        auto *note = new QLabel(manifest.note, dialog->card());
        note->setObjectName(u"updateNote"_s);
        note->setTextFormat(Qt::PlainText);
        note->setWordWrap(true);
        layout->addWidget(note);
    }
    auto *hint = new QLabel(u"ດາວໂຫຼດມາຕິດຕັ້ງທັບໄດ້ເລີຍ (ຂໍ້ມູນບໍ່ຫາຍ · ຢູ່ Cloud)"_s, dialog->card());
    kit::setRole(hint, u"muted"_s);
    hint->setWordWrap(true);
    layout->addWidget(hint);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *later = new QPushButton(u"ພາຍຫຼັງ"_s, dialog->card());
    later->setObjectName(u"updateLater"_s);
    buttons->addWidget(later);
    auto *download = new QPushButton(u"ອັບເດດ / ດາວໂຫຼດ"_s, dialog->card());
    download->setObjectName(u"updateDownload"_s);
    kit::setRole(download, u"primary"_s);
    buttons->addWidget(download);
    layout->addLayout(buttons);
    // Using the dialog as context ends the connection together with it.
    connect(later, &QPushButton::clicked, dialog, [dialog] { dialog->done(false); });
    // Copied out now, since the manifest belongs to check() and is gone by the time a button is
    // clicked.
    const QUrl url = manifest.downloadUrl().value_or(QUrl());
    QPointer<UpdateCheck> self(this);
    // The opener is read at the click, so one set through setUrlOpener while the dialog is open is
    // the one used.
    connect(download, &QPushButton::clicked, dialog, [self, url] {
        if (self && !self->_urls->openUrl(url)) // the dialog stays open either way
            base::logLine(u"update check: no browser for the download"_s);
    });
    dialog->open(_screen);
}

} // namespace ui

#include "moc_update_check.cpp"
