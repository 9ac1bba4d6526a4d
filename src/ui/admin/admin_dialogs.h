#pragma once

// The console's two dialogs: the creation form of a customer's shop (owner's name, phone,
// login e-mail, a proposed password shown in clear), and the result with the welcome text to
// copy or send by chat.

#include "data/admin/admin_api.h"
#include "ui/kit/dialogs/modal_dialog.h"

#include <QString>
#include <QUrl>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ui {

class CreateShopDialog : public ModalDialog
{
    Q_OBJECT
public:
    explicit CreateShopDialog(const QString &proposedPassword);
    // The form as typed.
    data::NewShopForm form() const;

private:
    QLineEdit *_name;
    QLineEdit *_phone;
    QLineEdit *_email;
    QLineEdit *_password;
    QLabel *_error;
};

class ShopCreatedDialog : public ModalDialog
{
    Q_OBJECT
public:
    // `chat` empty: no chat button. `onCopy` and `onChat` run on their buttons.
    ShopCreatedDialog(const QString &welcome, const QUrl &chat, std::function<void()> onCopy,
            std::function<void()> onChat);
};

} // namespace ui
