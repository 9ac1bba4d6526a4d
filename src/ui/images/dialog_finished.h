#pragma once

#include <QCoro/QCoroTask>

#include <QDialog>
#include <QPointer>

namespace ui {

// Waits, without a nested event loop, until `dialog` (already shown with open()) finishes,
// and gives its result code. A dialog destroyed before it finished (its parent closed) counts
// as rejected, so the waiting task always resumes.
QCoro::Task<int> dialogFinished(QPointer<QDialog> dialog);

} // namespace ui
