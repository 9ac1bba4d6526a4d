/*
 * Offers the server settings dialog through a visible button or through a long press on an empty
 * area. refresh chooses the form from the model's button mode: at construction, after the dialog
 * closes and when the login page asks for it. While the button is hidden, this widget's own mouse
 * handlers time the press with the clock service. _pressTimer holds the pending timer's id, and
 * zero means that none is running.
 */
#include "ui/signin/server_settings_button.h"

#include "base/clock.h"
#include "ui/kit/theme/material_icons.h"
#include "ui/signin/dialog_keys.h"
#include "ui/signin/server_settings_dialog.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace ui {

ServerSettingsButton::ServerSettingsButton(SignInServices services, QWidget *parent)
    : QWidget(parent)
    , _services(std::move(services))
    , _model(_services)
    , _button(new QPushButton(this))
{
    setObjectName(u"serverSettingsButton"_s);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _button->setObjectName(u"serverButton"_s);
    _button->setCursor(Qt::PointingHandCursor);
    const QColor faded(255, 255, 255, 178); // white at 70 %
    _button->setIcon(materialIcon(u"lan"_s, faded));
    _button->setIconSize(QSize(18, 18));
    _button->setProperty("variant", u"onBrandQuiet"_s);
    connect(_button, &QPushButton::clicked, this, &ServerSettingsButton::openDialog);
    layout->addWidget(_button, 0, Qt::AlignCenter);
    refresh();
}

bool ServerSettingsButton::isButtonShown() const
{
    // isHidden reports the button's own state, so the answer holds even before the page is on
    // screen, when isVisible would be false.
    return !_button->isHidden();
}

void ServerSettingsButton::refresh()
{
    const auto mode = _model.buttonMode();
    if (mode == ServerSettingsModel::ButtonMode::Hidden) {
        _button->hide();
        // With its only button hidden the layout has no size of its own, so a fixed one leaves an
        // area to press.
        setFixedSize(160, 36);
    } else {
        _button->setText(ServerSettingsModel::buttonLabel(mode));
        _button->show();
        // setFixedSize set both the minimum and the maximum; unless both are lifted, the control
        // would stay 160 wide whatever its label needs.
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        setFixedHeight(36);
    }
}

void ServerSettingsButton::mousePressEvent(QMouseEvent *event)
{
    if (isButtonShown() || event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Accepting the press makes sure the release comes to this widget, where it cancels a press
    // shorter than kLongPressMs.
    event->accept();
    cancelPress();
    _pressTimer = _services.clock->callAfter(kLongPressMs, this, [this] {
        // The timer has fired, so its id is dropped before the dialog opens; the release that
        // follows then has nothing to cancel.
        _pressTimer = 0;
        openDialog();
    });
}

void ServerSettingsButton::mouseReleaseEvent(QMouseEvent *event)
{
    cancelPress();
    QWidget::mouseReleaseEvent(event);
}

void ServerSettingsButton::cancelPress()
{
    if (_pressTimer)
        _services.clock->cancel(_pressTimer);
    _pressTimer = 0;
}

void ServerSettingsButton::openDialog()
{
    // Noted before the dialog takes the focus, so that it can be given back on closing.
    QWidget *before = window()->focusWidget();
    ServerSettingsDialog *dialog = showServerSettingsDialog(this, _services);
    if (!dialog)
        return;
    bindDialogKeys(dialog, nullptr, before);
    QPointer<ServerSettingsButton> self(this);
    connect(dialog, &ModalDialog::finished, this, [self] {
        if (self)
            self->refresh();
    });
}

} // namespace ui

#include "moc_server_settings_button.cpp"
