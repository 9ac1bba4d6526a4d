#pragma once

// The rules of the login page's server address control and dialog, over the runtime's
// address (SignInServices): whether the control shows, and saving a new address.

#include "ui/signin/signin_services.h"

#include <QCoro/QCoroTask>

#include <QString>

#include <optional>

namespace ui {

class ServerSettingsModel
{
public:
    // Hidden: the built-in address is in use, and only a long press on an invisible area
    // opens the dialog. Unset: no server ("ຕັ້ງທີ່ຢູ່ເຊີເວີ"). Custom: another address ("ເຊີເວີ").
    enum class ButtonMode { Hidden, Unset, Custom };

    explicit ServerSettingsModel(SignInServices services);

    ButtonMode buttonMode() const;
    static QString buttonLabel(ButtonMode mode);
    QString currentUrl() const;
    // Shown under the field for an address that is not an http or https address at all.
    static QString invalidAddressText();
    // The address as the runtime keeps it: trimmed, without trailing slashes.
    static QString normalised(const QString &text);
    // Applies `text` as the new address: none when it is in use (an address equal to the one
    // in use is not stored again, so an address given only for this run is not pinned), else
    // the text to show under the field, with nothing changed. A refusal of an address that
    // names http or https shows the runtime's own reason (an internet server needs https, a
    // refused host); any other refusal the invalid-address text. The save goes on with its
    // own copy of the services if the model goes meanwhile.
    QCoro::Task<std::optional<QString>> save(QString text) const;

private:
    SignInServices _services;
};

} // namespace ui
