#pragma once

// The rules of the login page's server address control and dialog, over the runtime's
// address (SignInServices): whether the control shows, and saving a new address.

#include <QCoro/QCoroTask>

#include <QString>

namespace ui {

class ServerSettingsModel
{
public:
    // Hidden: the built-in address is in use, and only a long press on an invisible area
    // opens the dialog. Unset: no server ("ຕັ້ງທີ່ຢູ່ເຊີເວີ"). Custom: another address ("ເຊີເວີ").
    enum class ButtonMode { Hidden, Unset, Custom };

    static ButtonMode buttonMode();
    static QString buttonLabel(ButtonMode mode);
    static QString currentUrl();
    // Shown under the field for any refusal, whatever its reason.
    static QString invalidAddressText();
    // Applies `text` as the new address; false when the runtime refused it (nothing changed).
    static QCoro::Task<bool> save(QString text);
};

} // namespace ui
