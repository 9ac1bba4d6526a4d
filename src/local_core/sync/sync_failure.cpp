/*
 * Builds a failure's text forms, all taking the kind's word from kindName.
 */
#include "local_core/sync/sync_failure.h"

namespace local_core {

QString SyncFailure::text() const
{
    return kindName(_kind) + QStringLiteral(": ") + message();
}

QString SyncFailure::kindName(SyncFailureKind kind)
{
    // A kind added to the enum would read as permanent until handled here.
    return kind == SyncFailureKind::retryable ? QStringLiteral("retryable")
                                              : QStringLiteral("permanent");
}

QString SyncFailure::kindText(SyncFailureKind kind)
{
    return QStringLiteral("SyncFailureKind.") + kindName(kind);
}

} // namespace local_core
