#include "ui/images/dialog_finished.h"

#include <QCoro/QCoroSignal>

#include <memory>

namespace ui {

namespace {

// Lives in the waiting coroutine's frame, so the queued resume that QCoro arranges can never
// be dropped with a dialog that died first.
class DialogRelay : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void done(int result);
};

} // namespace

QCoro::Task<int> dialogFinished(QPointer<QDialog> dialog)
{
    if (!dialog)
        co_return QDialog::Rejected;
    auto relay = std::make_unique<DialogRelay>();
    DialogRelay *r = relay.get();
    QObject::connect(dialog.data(), &QDialog::finished, r, &DialogRelay::done);
    QObject::connect(
            dialog.data(), &QObject::destroyed, r, [r] { Q_EMIT r->done(QDialog::Rejected); });
    const std::optional<int> result = co_await qCoro(r, &DialogRelay::done);
    co_return result.value_or(QDialog::Rejected);
}

} // namespace ui

#include "dialog_finished.moc"
