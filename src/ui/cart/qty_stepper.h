#pragma once

// The quantity row of the counter's pickers and sheets: a minus button, the number and a plus
// button. It holds no rule: the owner says what the number is and which buttons may be
// pressed, and hears the presses. Keys are the owner's (the add-on sheet's are fixed).
// UI thread.

#include <QWidget>

class QLabel;
class QPushButton;

namespace ui {

class QtyStepper : public QWidget
{
    Q_OBJECT
public:
    struct Keys
    {
        QString minus, qty, plus;
    };
    QtyStepper(const Keys &keys, QWidget *parent = nullptr);

    void setState(qint64 quantity, bool canLower, bool canRaise);
    QPushButton *minusButton() const { return _minus; }
    QPushButton *plusButton() const { return _plus; }

Q_SIGNALS:
    void lowerPressed();
    void raisePressed();

private:
    QPushButton *_minus;
    QLabel *_qty;
    QPushButton *_plus;
};

} // namespace ui
