#pragma once

// An argument the system refuses: a collection path with an even number of segments, a
// server address that is malformed or not allowed. The message is the user-facing (Lao)
// text; the argument's name and value, when given, are kept for logs.

#include "base/error.h"

namespace core {

class ArgumentError : public base::Error
{
public:
    explicit ArgumentError(QString message, QString detail = {})
        : base::Error(std::move(message), std::move(detail))
    {}
    ArgumentError(QString name, QString invalidValue, QString message)
        : base::Error(std::move(message),
                      QStringLiteral("invalid argument (%1): \"%2\"").arg(name, invalidValue)),
          _name(std::move(name)), _invalidValue(std::move(invalidValue))
    {}
    const QString &name() const { return _name; }
    const QString &invalidValue() const { return _invalidValue; }

private:
    QString _name;
    QString _invalidValue;
};

} // namespace core
