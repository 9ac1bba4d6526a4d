#pragma once

// Backing up and restoring the counter's lists (core/counter/counter_backup.h) and their
// device-preference copies. A backup is saved through the save-or-share road of
// data::FileShare; a restore reads a chosen "json" or "txt" file, checks all five lists, and
// only then replaces the ones it holds, so a failed restore changes nothing. Neither touches
// the local database, the outbox or the server. Owned by the counter; event-loop thread.

#include "core/counter/counter_backup.h"

#include <QCoro/QCoroTask>

#include <QByteArray>
#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

class QWidget;

namespace base {
class Prefs;
}

namespace data {
class ShareUi;
}

namespace ui {

class CounterLists;

// Where a backup file to restore comes from: its bytes, or nullopt when the user cancelled.
class BackupFilePicker
{
public:
    virtual ~BackupFilePicker() = default;
    virtual QCoro::Task<std::optional<QByteArray>> pickBackupFile() = 0;
};

// The desktop's open dialog for one "json" or "txt" file.
class FileDialogBackupPicker final : public BackupFilePicker
{
public:
    explicit FileDialogBackupPicker(QWidget *parent);
    QCoro::Task<std::optional<QByteArray>> pickBackupFile() override;

private:
    QPointer<QWidget> _parent;
};

class BackupRestore : public QObject
{
    Q_OBJECT
public:
    BackupRestore(QWidget *screen, CounterLists &lists, base::Prefs &prefs);
    ~BackupRestore() override;

    // Replace the platform halves (tests); borrowed, they must outlive this.
    void setShareUi(data::ShareUi *ui) { _shareUi = ui; }
    void setPicker(BackupFilePicker *picker) { _picker = picker; }

    // Completes when the file was saved, shared or the save cancelled; no message follows.
    QCoro::Task<> backupData();
    // Never fails: a failure ends in the error dialog, a cancel in nothing.
    QCoro::Task<> restoreData();
    // The five preference copies from the current lists, in the order products, sales,
    // expenses, members, rewards.
    void saveMirrors();

private:
    QPointer<QWidget> _screen;
    CounterLists &_lists;
    base::Prefs &_prefs;
    data::ShareUi *_shareUi = nullptr;
    BackupFilePicker *_picker = nullptr;
    std::unique_ptr<data::ShareUi> _desktopShare;
    std::unique_ptr<BackupFilePicker> _filePicker;
};

} // namespace ui
