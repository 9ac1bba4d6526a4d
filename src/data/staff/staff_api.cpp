/*
 * Asks the server for a shop's staff, deletes accounts there, and folds a fetched list into the
 * local user records. list() gives the rows and notes in `_complete` whether they stand for the
 * whole staff; the caller hands both to applyStaffList, which removes local records only on a
 * complete list. Read complete() after list() has finished and before the next one starts, since
 * each request sets it anew. remove() changes the server alone and leaves the local copy as it is.
 */
#include "data/staff/staff_api.h"

#include "base/json_reader.h"
#include "data/store/pos_repository.h"

#include <QRegularExpression>
#include <QSet>
#include <QUrl>

namespace data {

namespace {

const QString kStaffUsers = QStringLiteral("root:users");

} // namespace

StaffApi::StaffApi(QString baseUrl, TokenProvider tokenProvider, QNetworkAccessManager &nam, int timeoutMs)
    : _baseUrl(std::move(baseUrl)), _token(std::move(tokenProvider)), _nam(&nam), _timeoutMs(timeoutMs)
{}

std::optional<QList<QPair<QByteArray, QByteArray>>> StaffApi::headers() const
{
    return sessionHeaders(_baseUrl, _token);
}

QCoro::Task<std::optional<std::vector<base::Json>>> StaffApi::list(bool isAdmin, QString shopId)
{
    // Returns before `_complete` is touched, so complete() still speaks of the earlier list.
    if (!headers())
        co_return std::nullopt;
    // Set again for each request, because an earlier fallback may have left it false.
    _complete = true;
    try {
        JsonRequest req;
        req.path = QStringLiteral("/api/vexlo/staff");
        req.timeoutMs = _timeoutMs;
        auto first = sendJsonRequest(*_nam, _baseUrl, _token, std::move(req));
        std::optional<JsonReply> reply = co_await first;
        if (reply && reply->status == 404 && !shopId.isEmpty()) {
            // No staff endpoint: the user records, of which only an Admin sees the whole staff.
            _complete = isAdmin;
            static const QRegularExpression unsafe(QStringLiteral("[^a-zA-Z0-9_-]"));
            // The id goes between quotes in the filter below, so characters that could end the
            // quoted text are dropped: ab"c becomes abc.
            const QString cleaned = QString(shopId).remove(unsafe);
            JsonRequest fallback;
            fallback.path = QStringLiteral("/api/collections/users/records");
            fallback.query.addQueryItem(QStringLiteral("filter"),
                                        QStringLiteral("shopId = \"%1\"").arg(cleaned));
            fallback.query.addQueryItem(QStringLiteral("perPage"), QStringLiteral("500"));
            fallback.query.addQueryItem(QStringLiteral("fields"), QStringLiteral("id,email,name,phone,role"));
            fallback.timeoutMs = _timeoutMs;
            auto second = sendJsonRequest(*_nam, _baseUrl, _token, std::move(fallback));
            reply = co_await second;
        }
        // Checks whichever reply came last, the staff endpoint's or the fallback's. A 404 with an
        // empty `shopId` also ends here, since the fallback has nothing to filter by.
        if (!reply || reply->status != 200 || !reply->json || !reply->json->is_object())
            co_return std::nullopt;
        const auto items = reply->json->find("items");
        if (items == reply->json->end() || !items->is_array())
            co_return std::nullopt;
        // An empty `items` array gives an empty list, which is an answer, unlike none, which means
        // the request failed.
        std::vector<base::Json> rows;
        for (const base::Json &row : *items) {
            if (!row.is_object())
                continue;
            const auto id = row.find("id");
            if (id != row.end() && id->is_string())
                rows.push_back(row);
        }
        co_return rows;
    } catch (const std::exception &) {
        // Any failure on the way becomes none, so the awaiting screen needs no handler of its own.
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<QString>> StaffApi::remove(QString uid)
{
    if (!headers())
        co_return QStringLiteral("ຍັງບໍ່ໄດ້ເຊື່ອມເຊີເວີ");
    try {
        JsonRequest req;
        req.method = "DELETE";
        // One path segment whatever the id holds.
        req.path = QStringLiteral("/api/collections/users/records/") + QString::fromLatin1(QUrl::toPercentEncoding(uid));
        req.timeoutMs = _timeoutMs;
        auto sending = sendJsonRequest(*_nam, _baseUrl, _token, std::move(req));
        const std::optional<JsonReply> reply = co_await sending;
        // Status 0 is treated like no reply at all and gets the connection message, not the one
        // that shows a status number.
        if (!reply || reply->status == 0)
            co_return QStringLiteral("ເຊື່ອມເຊີເວີບໍ່ໄດ້ — ກວດອິນເຕີເນັດ ແລ້ວລອງໃໝ່");
        switch (reply->status) {
        case 200:
        case 204:
        case 404:
            co_return std::nullopt;
        case 401:
        case 403:
            co_return QStringLiteral("ບໍ່ມີສິດລົບ (ຕ້ອງເຂົ້າລະບົບດ້ວຍບັນຊີເຈົ້າຂອງ)");
        default:
            co_return QStringLiteral("ເຊີເວີຕອບ ") + QString::number(reply->status);
        }
    } catch (const std::exception &) {
        co_return QStringLiteral("ເຊື່ອມເຊີເວີບໍ່ໄດ້ — ກວດອິນເຕີເນັດ ແລ້ວລອງໃໝ່");
    }
}

// Call with the rows and the completeness of the same list() answer: `complete` paired with a
// partial list would remove staff who still exist.
void applyStaffList(PosRepository &repository, const QString &shopId, const std::vector<base::Json> &rows,
                    bool complete, const QString &myUid)
{
    QSet<QString> fetched;
    for (const base::Json &row : rows) {
        const QString uid = base::jAnyText(row, "id");
        if (uid.isEmpty())
            continue;
        fetched.insert(uid);
        // Starts from the local record, so keys the server row does not carry survive the write.
        base::Json record =
                repository.documents().doc(kStaffUsers, uid).value_or(base::Json::object());
        if (!record.is_object())
            record = base::Json::object();
        const QString email = base::jAnyText(row, "email");
        // An empty e-mail in the row keeps the stored one; when neither side has one, the key is
        // still written, as empty text.
        record["email"] = email.isEmpty() ? base::jAnyText(record, "email").toStdString() : email.toStdString();
        for (const char *key : {"name", "phone"}) {
            const QString value = base::jAnyText(row, key);
            if (!value.isEmpty())
                record[key] = value.toStdString();
        }
        const QString role = base::jAnyText(row, "role");
        // Unlike the name and phone, the stored role is not kept: a local "Admin" whose row has no
        // role becomes "Cashier".
        record["role"] = role.isEmpty() ? std::string("Cashier") : role.toStdString();
        record["shopId"] = shopId.toStdString();
        record.erase("id");
        repository.documents().applyRemoteDoc(kStaffUsers, uid, record);
    }
    // In a partial list a missing account proves nothing, so no record may be removed on its
    // account.
    if (!complete)
        return;
    for (const base::Json &doc : repository.documents().docs(kStaffUsers)) {
        const QString uid = base::jAnyText(doc, "id");
        // With a and b fetched, and a, b, c of this shop and d of another stored locally, only c
        // is removed. The signed-in account stays even when the list lacks it.
        if (uid.isEmpty() || fetched.contains(uid) || uid == myUid || base::jAnyText(doc, "shopId") != shopId)
            continue;
        repository.documents().applyRemoteDocDelete(uid);
    }
}

} // namespace data
