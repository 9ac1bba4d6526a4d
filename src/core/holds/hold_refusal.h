#pragma once

// A change to a held bill that the rules refuse: the message (and, for the action dialog, a
// title and a help text) are Lao and shown as they are. Nothing was written.

#include "base/error.h"

namespace core {

class HoldRefusal : public base::Error
{
public:
    explicit HoldRefusal(QString message, QString title = {}, QString help = {})
        : base::Error(std::move(message))
        , _title(std::move(title))
        , _help(std::move(help))
    { }
    const QString &title() const { return _title; }
    const QString &help() const { return _help; }

    // The ticket was paid or cancelled meanwhile (on this device or another).
    static HoldRefusal closed();
    // The ticket's document is gone.
    static HoldRefusal missing();

private:
    QString _title;
    QString _help;
};

} // namespace core
