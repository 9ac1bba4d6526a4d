#pragma once

// The PIN pad: a small dialog with an on-screen keypad. In check mode it asks for the PIN of
// one known staff member and tries the entry with the caller's check at 4, 5 and 6 digits,
// closing by itself once the check accepts; a wrong entry is cleared only at the sixth digit,
// with "PIN ບໍ່ຖືກ — ລອງໃໝ່". In create mode it asks for a new PIN twice ("ຕໍ່ໄປ", then
// "ບັນທຶກ PIN") and hands it back. It never sees a stored PIN or hash. Digits come only from
// the keys; every failure shakes the dots. Keys: pinPad, pinTitle, pinSubtitle, pin-dot-0..5,
// pinError, pin-key-0..9, pinCancel, pinDelete, pinNext (create mode). Event-loop thread.

#include "ui/kit/dialogs/modal_dialog.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace ui {

// The entry and its error, driven by the keys; no widgets.
class PinPadModel : public QObject
{
    Q_OBJECT
public:
    using Check = std::function<bool(const QString &)>;
    // Check mode with a check; create mode without one.
    explicit PinPadModel(Check check, QObject *parent = nullptr);

    bool creating() const { return !_check; }
    const QString &entry() const { return _entry; }
    const QString &error() const { return _error; }
    void tap(int digit);
    void back();
    // Create mode: the first entry held, then the confirmation; `pin` once accepted.
    void next();
    bool canNext() const;
    QString createSubtitle() const;
    QString nextLabel() const;
    const QString &pin() const { return _pin; }

    // The dots' sideways offset at `t` (0..1) of the shake: (1 − t) × 10 × s, s −1 when the
    // whole part of 8t is odd.
    static double shakeOffset(double t);

Q_SIGNALS:
    void changed();
    void accepted();
    void failed(); // the row of dots shakes

private:
    void fail(const QString &message);

    Check _check;
    QString _entry;
    QString _error;
    std::optional<QString> _first;
    QString _pin;
};

class PinPadDialog : public ModalDialog
{
    Q_OBJECT
public:
    PinPadDialog(const QString &title, const QString &subtitle, PinPadModel::Check check);
    PinPadModel *model() const { return _model; }

private:
    void refresh();
    void shake();

    PinPadModel *_model;
    QList<QLabel *> _dots;
    QWidget *_dotRow;
    QLabel *_subtitle = nullptr;
    QLabel *_error;
    QPushButton *_next = nullptr;
};

// Opens the pad in create mode titled `title`; the confirmed PIN, or none on cancel.
QCoro::Task<std::optional<QString>> showPinCreate(QWidget *context, QString title);

// Opens the pad for `name` with the prompt "ໃສ່ PIN ເພື່ອຂາຍໃນຊື່ນີ້"; true only when the check
// accepted an entry, false on cancel, a tap outside, or when no root window could show it.
QCoro::Task<bool> showPinCheck(QWidget *context, PinPadModel::Check check, QString name);

} // namespace ui
