#pragma once

#include <QCoro/QCoroTask>

#include <QDialog>
#include <QPointer>
#include <QStandardPaths>
#include <QString>

#include <optional>

namespace ui {

// Waits, without a nested event loop, until `dialog` (already shown with open()) finishes,
// and gives its result code. A dialog destroyed before it finished (its parent closed) counts
// as rejected, so the waiting task always resumes.
QCoro::Task<int> dialogFinished(QPointer<QDialog> dialog);

// Asks for one existing file in a file dialog named `objectName` over `parent`, starting in
// `start`; its path, or nothing when the dialog was cancelled or went away.
QCoro::Task<std::optional<QString>> pickOneFile(QWidget *parent, QString title, QString objectName,
        QString nameFilter, QStandardPaths::StandardLocation start);

} // namespace ui
