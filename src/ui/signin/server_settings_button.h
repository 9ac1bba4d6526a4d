#pragma once

// The login header's server address control. With the built-in address it is an invisible
// area 160 x 36 that opens the server dialog on a long press; with no address or another
// address it is a text button ("ຕັ້ງທີ່ຢູ່ເຊີເວີ" / "ເຊີເວີ") that opens it on a tap. It
// rebuilds when the dialog closes, so a newly set address shows or hides the button at once.
// Keys: serverSettingsButton (the control), serverButton (the visible button).

#include "ui/signin/server_settings_model.h"

#include <QWidget>

class QPushButton;

namespace ui {

class ServerSettingsButton : public QWidget
{
    Q_OBJECT
public:
    static constexpr qint64 kLongPressMs = 500;

    explicit ServerSettingsButton(SignInServices services, QWidget *parent = nullptr);

    // Shows the control for the current address.
    void refresh();
    bool isButtonShown() const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void openDialog();
    void cancelPress();

    SignInServices _services;
    ServerSettingsModel _model;
    QPushButton *_button;
    quint64 _pressTimer = 0;
};

} // namespace ui
