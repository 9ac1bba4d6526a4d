#pragma once

// The failure a document backend reports for a document that must exist and does not. Its
// text, "[plugin/code] message", is what screens show and what callers match on when they
// tell a missing document from other failures.

#include "base/error.h"

#include <QStringList>

namespace core {

class FirebaseException : public base::Error
{
public:
    FirebaseException(QString plugin, QString code, QString message);

    // plugin "local", code "not-found": an update of a document that does not exist.
    static FirebaseException notFound(const QStringList &documentPath);

    const QString &plugin() const { return _plugin; }
    const QString &code() const { return _code; }
    // The message without the bracketed plugin and code.
    const QString &reason() const { return _reason; }

private:
    QString _plugin;
    QString _code;
    QString _reason;
};

} // namespace core
