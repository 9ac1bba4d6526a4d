/*
 * Builds the error text from plugin, code and message, and keeps the three parts for callers.
 */
#include "core/docstore/firebase_exception.h"

namespace core {

// The base is built first, so the text is complete before the parts are moved away.
FirebaseException::FirebaseException(QString plugin, QString code, QString message)
    : base::Error(QStringLiteral("[%1/%2] %3").arg(plugin, code, message))
    , _plugin(std::move(plugin))
    , _code(std::move(code))
    , _reason(std::move(message))
{ }

FirebaseException FirebaseException::notFound(const QStringList &documentPath)
{
    return FirebaseException(QStringLiteral("local"), QStringLiteral("not-found"),
            QStringLiteral("ບໍ່ພົບເອກະສານ ") + documentPath.join(QLatin1Char('/')));
}

} // namespace core
