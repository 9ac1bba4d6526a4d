#include "ui/images/dialog_finished.h"

#include <QFileDialog>

#include "base/async/shared_outcome.h"

namespace ui {

QCoro::Task<int> dialogFinished(QPointer<QDialog> dialog)
{
    const std::optional<int> result = co_await base::untilSignal(dialog.data(), &QDialog::finished);
    co_return result.value_or(QDialog::Rejected);
}

QCoro::Task<std::optional<QString>> pickOneFile(QWidget *parent, QString title, QString objectName,
        QString nameFilter, QStandardPaths::StandardLocation start)
{
    QPointer<QFileDialog> dialog = new QFileDialog(parent, title);
    dialog->setObjectName(objectName);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setNameFilter(nameFilter);
    dialog->setDirectory(QStandardPaths::writableLocation(start));
    dialog->open();
    QPointer<QDialog> shown(dialog.data()); // named: GCC 12 destroys temporaries of a co_await expression twice
    const int result = co_await dialogFinished(shown);
    if (!dialog)
        co_return std::nullopt;
    const QStringList files = dialog->selectedFiles();
    dialog->deleteLater();
    if (result != QDialog::Accepted || files.isEmpty())
        co_return std::nullopt;
    co_return files.first();
}

} // namespace ui
