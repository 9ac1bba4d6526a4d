#pragma once

// Finished pictures (tickets, rent receipts) on the receipt printer, one after another on the
// paper set on this device ("printerSize", "80mm" when unset). The first failure ends the run:
// what is left is not printed and, while `context` is still shown, the printer dialog opens
// naming `what` ("ປີ້", "ໃບຮັບເງິນ"). Without preferences nothing prints and the dialog opens.
// Event-loop thread.

#include "ui/printing/printing_services.h"

#include <QCoro/QCoroTask>

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

namespace ui {

// `picture(i, paper)` draws the i-th of `count` pictures for the paper.
QCoro::Task<> printPictures(PrintingServices printing, QPointer<QWidget> context, int count,
        std::function<QByteArray(int index, const QString &paper)> picture, QString what);

} // namespace ui
