#pragma once

// An argument the document facade refuses, such as a collection path with an even number of
// segments. The message is the user-facing text; the argument's name and value are kept for
// logs.

#include "base/error.h"

namespace core {

class ArgumentError : public base::Error
{
public:
    ArgumentError(QString name, QString invalidValue, QString message)
        : base::Error(std::move(message),
                QStringLiteral("invalid argument (%1): \"%2\"").arg(name, invalidValue))
        , _name(std::move(name))
        , _invalidValue(std::move(invalidValue))
    { }
    const QString &name() const { return _name; }
    const QString &invalidValue() const { return _invalidValue; }

private:
    QString _name;
    QString _invalidValue;
};

} // namespace core
