#pragma once

// The PIN pad in check mode: a small dialog with an on-screen keypad that asks for the PIN of
// one known staff member and tries the entry with the caller's check at 4, 5 and 6 digits,
// closing by itself once the check accepts. It never sees a stored PIN or hash. A wrong entry
// is cleared only at the sixth digit, with "PIN ບໍ່ຖືກ — ລອງໃໝ່". Digits come only from the
// keys. Keys: pinPad, pinTitle, pinSubtitle, pin-dot-0..5, pinError, pin-key-0..9, pinCancel,
// pinDelete. Event-loop thread.

#include "ui/kit/modal_dialog.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QLabel;

namespace ui {

// The entry and its error, driven by the keys; no widgets.
class PinPadModel : public QObject
{
    Q_OBJECT
public:
    using Check = std::function<bool(const QString &)>;
    explicit PinPadModel(Check check, QObject *parent = nullptr);

    const QString &entry() const { return _entry; }
    const QString &error() const { return _error; }
    void tap(int digit);
    void back();

Q_SIGNALS:
    void changed();
    void accepted();
    void failed(); // the row of dots shakes

private:
    Check _check;
    QString _entry;
    QString _error;
};

class PinPadDialog : public ModalDialog
{
    Q_OBJECT
public:
    PinPadDialog(const QString &title, const QString &subtitle, PinPadModel::Check check);
    PinPadModel *model() const { return _model; }

private:
    void refresh();

    PinPadModel *_model;
    QList<QLabel *> _dots;
    QLabel *_error;
};

// Opens the pad for `name` with the prompt "ໃສ່ PIN ເພື່ອຂາຍໃນຊື່ນີ້"; true only when the check
// accepted an entry, false on cancel, a tap outside, or when no root window could show it.
QCoro::Task<bool> showPinCheck(QWidget *context, PinPadModel::Check check, QString name);

} // namespace ui
