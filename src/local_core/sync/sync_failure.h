#pragma once

#include "base/error.h"

namespace local_core {

// How a failed sync step goes on: `retryable` failures pass by themselves (no network, a
// time-out, a refused login, a busy server) and end the pass; `permanent` ones mean the
// server refused this change, and the engine goes on with the next job.
enum class SyncFailureKind { retryable, permanent };

// A failure of the server or the network, raised by every SyncTarget operation. The message
// is shown to the user and stored on the job (as text()).
class SyncFailure : public base::Error
{
public:
    SyncFailure(SyncFailureKind kind, QString message, QString detail = {})
        : base::Error(std::move(message), std::move(detail))
        , _kind(kind)
    { }

    SyncFailureKind kind() const { return _kind; }
    bool isRetryable() const { return _kind == SyncFailureKind::retryable; }
    // A refusal the server gives this change on every try (the account lacks the right to
    // make it): its job parks at once, keeping its change and this message, instead of
    // spending its tries first. Only for permanent failures.
    SyncFailure &parkingAtOnce()
    {
        _parksAtOnce = _kind == SyncFailureKind::permanent;
        return *this;
    }
    bool parksAtOnce() const { return _parksAtOnce; }
    // The kind's name, ": " and the message.
    QString text() const;

    // "retryable" or "permanent".
    static QString kindName(SyncFailureKind kind);
    // "SyncFailureKind." followed by the name.
    static QString kindText(SyncFailureKind kind);

private:
    SyncFailureKind _kind;
    bool _parksAtOnce = false;
};

} // namespace local_core
