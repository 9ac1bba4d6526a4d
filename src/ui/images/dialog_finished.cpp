#include "ui/images/dialog_finished.h"

#include "base/async/shared_outcome.h"

namespace ui {

QCoro::Task<int> dialogFinished(QPointer<QDialog> dialog)
{
    const std::optional<int> result = co_await base::untilSignal(dialog.data(), &QDialog::finished);
    co_return result.value_or(QDialog::Rejected);
}

} // namespace ui
