#pragma once

#include "base/error.h"
#include "core/docstore/argument_error.h"

namespace core {

// A failure of an authentication call, with a code callers can test ("invalid-credential",
// "network-request-failed", ...) and a Lao message for the user. Its text form is
// "[auth/<code>] <message>".
class FirebaseAuthException : public base::Error
{
public:
    FirebaseAuthException(QString code, QString message, QString detail = {})
        : base::Error(std::move(message), std::move(detail)), _code(std::move(code)),
          _text(QStringLiteral("[auth/%1] %2").arg(_code, this->message()).toStdString())
    {}
    const QString &code() const { return _code; }
    QString toString() const { return QString::fromStdString(_text); }
    const char *what() const noexcept override { return _text.c_str(); }

private:
    QString _code;
    std::string _text;
};

// A server address that is refused or malformed is a core::ArgumentError (one class for the
// whole layer, shared with the document facade's path checks).

namespace authtext {
inline QString notConfigured() { return QStringLiteral("ຍັງບໍ່ໄດ້ຕັ້ງເຊີເວີ"); }
inline QString serverAddressNotSet()
{
    return QStringLiteral("ຍັງບໍ່ໄດ້ຕັ້ງທີ່ຢູ່ເຊີເວີ — ກົດ \"ຕັ້ງທີ່ຢູ່ເຊີເວີ\" ຢູ່ຫົວໜ້າ");
}
} // namespace authtext

} // namespace core
