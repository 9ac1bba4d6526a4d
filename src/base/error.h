#pragma once

#include <QString>

#include <exception>
#include <string>

namespace base {

// Root of the system's own failure types. The message is user-facing (usually Lao); the
// detail is for logs only and never holds a token, password or PIN.
class Error : public std::exception
{
public:
    explicit Error(QString message, QString detail = {})
        : _message(std::move(message)), _detail(std::move(detail)), _what(_message.toStdString())
    {}
    const char *what() const noexcept override { return _what.c_str(); }
    const QString &message() const { return _message; }
    const QString &detail() const { return _detail; }

private:
    QString _message;
    QString _detail;
    std::string _what;
};

// A stored or received value that does not have the shape a reader expects.
class DecodeError : public Error
{
public:
    using Error::Error;
};

// Message of any exception, for logs and error dialogs.
QString errorText(const std::exception &e);

} // namespace base
