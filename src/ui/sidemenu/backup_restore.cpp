/*
 * Carries the counter's five lists out to a single backup file and brings a chosen one back.
 * Backup encodes the current lists and passes the bytes to the share step. Restore waits for the
 * picker's bytes, decodes them into one result, and only then sets the lists and rewrites their
 * preference copies. The share and picker helpers are made on first use unless others were set.
 */
#include "ui/sidemenu/backup_restore.h"

#include "base/error.h"
#include "base/log.h"
#include "data/images/file_share.h"
#include "data/orders/counter_mirrors.h"
#include "ui/images/desktop_share_ui.h"
#include "ui/images/dialog_finished.h"
#include "ui/cart/counter_lists.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/pages/navigator.h"
#include "ui/kit/dialogs/shared_dialogs.h"

#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace ui {

FileDialogBackupPicker::FileDialogBackupPicker(QWidget *parent)
    : _parent(parent)
{ }

QCoro::Task<std::optional<QByteArray>> FileDialogBackupPicker::pickBackupFile()
{
    auto pick = pickOneFile(_parent, u"ເລືອກໄຟລ໌ສຳຮອງ"_s, u"backupPickDialog"_s, u"Backup (*.json *.txt)"_s,
            QStandardPaths::DocumentsLocation);
    const std::optional<QString> path = co_await std::move(pick);
    // A cancelled dialog is passed on as nullopt, which restoreData takes as a quiet end.
    if (!path)
        co_return std::nullopt;
    co_return data::FileShare::readFileBytes(*path);
}

BackupRestore::BackupRestore(QWidget *screen, CounterLists &lists, base::Prefs &prefs)
    : QObject(screen)
    , _screen(screen)
    , _lists(lists)
    , _prefs(prefs)
{ }

BackupRestore::~BackupRestore() = default;

QCoro::Task<> BackupRestore::backupData()
{
    // The lists are matched to the fields by position, so this order has to follow CounterBackup.
    const core::CounterBackup lists{_lists.products(), _lists.sales(), _lists.expenses(),
            _lists.members(), _lists.rewards()};
    const QByteArray bytes = core::encodeBackup(lists);
    // A share UI set from outside wins. Otherwise the desktop one is made once and kept:
    // _desktopShare owns it and _shareUi only points at it.
    if (!_shareUi) {
        if (!_desktopShare)
            _desktopShare = std::make_unique<DesktopShareUi>(_screen);
        _shareUi = _desktopShare.get();
    }
    data::FileShare files(_shareUi);
    co_await files.saveAndShareBytes(bytes, QString::fromLatin1(core::kBackupFileName),
            QString::fromLatin1(core::kBackupShareText));
}

QCoro::Task<> BackupRestore::restoreData()
{
    if (!_picker) {
        if (!_filePicker)
            _filePicker = std::make_unique<FileDialogBackupPicker>(_screen);
        _picker = _filePicker.get();
    }
    // This object is a child of the screen and can be deleted while the picker is open, so the
    // code after the wait tests self before touching a member.
    QPointer<BackupRestore> self(this);
    try {
        const std::optional<QByteArray> bytes = co_await _picker->pickBackupFile();
        if (!self || !bytes)
            co_return; // cancelled: not a failure
        // Every list is read and checked before any is replaced.
        const core::RestoredLists read = core::decodeBackup(*bytes, _lists.finance().code(), _lists.clock());
        if (_lists.isDisposed())
            co_return;
        // A list the file does not hold stays as it is: a backup with only products and members
        // replaces those two and leaves sales, expenses and rewards alone.
        if (read.products)
            _lists.setProducts(*read.products);
        if (read.sales)
            _lists.setSales(*read.sales);
        if (read.expenses)
            _lists.setExpenses(*read.expenses);
        if (read.members)
            _lists.setMembers(*read.members);
        if (read.rewards)
            _lists.setRewards(*read.rewards);
        saveMirrors();
        if (_screen && isMounted(_screen))
            showMessageBar(_screen, core::restoreSuccessText(read), MessageKind::Success, 4000);
    } catch (const std::exception &e) {
        base::logLine(u"restore: "_s + base::errorText(e));
        // self is tested first because _screen is itself a member; the log line above needs
        // neither.
        if (self && _screen && isMounted(_screen))
            showErrorDialog(_screen, u"ເກີດຂໍ້ຜິດພາດ"_s, e);
    }
}

void BackupRestore::saveMirrors()
{
    data::CounterMirrors::saveProducts(_prefs, _lists.products());
    data::CounterMirrors::saveSales(_prefs, _lists.sales());
    data::CounterMirrors::saveExpenses(_prefs, _lists.expenses());
    data::CounterMirrors::saveMembers(_prefs, _lists.members());
    data::CounterMirrors::saveRewards(_prefs, _lists.rewards());
}

} // namespace ui

#include "moc_backup_restore.cpp"
