#pragma once

// The shop's staff as the server knows them, and deleting a staff account there. The staff
// screen lists its local copy of the user records (`root:users` of the device scope); that
// copy can miss accounts made on other devices, so the screen asks the server with `list` and
// merges the answer with applyStaffList. A server without the staff endpoint (404) is asked
// for the plain user records instead; only an Admin's such listing is taken as the whole
// staff (`complete()`), so only then are local records the server no longer has removed.
// Never throws; event loop only.

#include "data/net/json_request.h"

#include <QCoro/QCoroTask>

#include <QString>

#include <optional>
#include <vector>

class QNetworkAccessManager;

namespace data {

class PosRepository;

class StaffApi
{
public:
    static constexpr int kTimeoutMs = 10000;

    // `baseUrl` without a trailing "/"; may be empty when no server is set.
    StaffApi(QString baseUrl, TokenProvider tokenProvider, QNetworkAccessManager &nam, int timeoutMs = kTimeoutMs);

    // Authorization with the session's token as it is; none without a server or a token.
    std::optional<QList<QPair<QByteArray, QByteArray>>> headers() const;

    // The shop's staff rows (maps whose `id` is a text, in the server's order), or none when
    // the server gave no useful answer; no request without headers.
    QCoro::Task<std::optional<std::vector<base::Json>>> list(bool isAdmin, QString shopId);
    // Whether the last list is the shop's whole staff.
    bool complete() const { return _complete; }

    // Deletes the account `uid` on the server: none on success (also when it is already
    // gone), else a Lao message for the user.
    QCoro::Task<std::optional<QString>> remove(QString uid);

private:
    QString _baseUrl;
    TokenProvider _token;
    QNetworkAccessManager *_nam;
    int _timeoutMs;
    bool _complete = true;
};

// Merges fetched staff rows into `repository`'s `root:users` (the device scope), each written
// as the server's version (nothing queued): `email` (kept when the row's is empty), `name` and
// `phone` (only when the row's are not empty), `role` (the row's, else "Cashier"), `shopId`;
// every other stored key stays. When `complete`, records of `shopId` the list does not hold
// are removed locally, never `myUid`'s or another shop's.
void applyStaffList(PosRepository &repository, const QString &shopId, const std::vector<base::Json> &rows,
                    bool complete, const QString &myUid);

} // namespace data
