#pragma once

// The live-selling endpoints of the shop server ("/api/live…"), one request each, all through
// StorefrontApi::send (token, time-out and refusals as there: every failure is a
// StorefrontError, passed on unchanged). Keys and claim ids go into their path segment
// percent-encoded. Holds nothing but the borrowed storefront client. Event-loop thread only.

#include "base/json.h"
#include "core/storefront/live_records.h"

#include <QCoro/QCoroTask>

#include <QString>

#include <optional>
#include <vector>

namespace data {

class StorefrontApi;

class LiveApi
{
public:
    // `api` must outlive this client.
    explicit LiveApi(StorefrontApi &api) : _api(&api) {}

    // GET /api/live: the open live and the recent ones.
    QCoro::Task<core::LiveStatus> status();
    // POST /api/live/sessions {title, items, holdHours, deposit, allowCod}. `deposit` is per
    // unit, 0 for none.
    QCoro::Task<core::LiveDetail> create(QString title, std::vector<core::LiveItemInput> items, qint64 holdHours,
                                         qint64 deposit, bool allowCod);
    QCoro::Task<core::LiveDetail> session(QString key);
    // {action: "update"; items when given (the whole list: every item kept, then new ones);
    // featured when given ("" clears it)}.
    QCoro::Task<core::LiveDetail> update(QString key, std::optional<std::vector<core::LiveItemInput>> items = {},
                                         std::optional<QString> featured = {});
    QCoro::Task<core::LiveDetail> close(QString key);
    // POST …/{key}/cf {code, name, phone when not empty}, sent as given: {"status": "held"} or
    // {"status": "wait", "queue": place in the backup queue}.
    QCoro::Task<base::Json> staffCf(QString key, QString code, QString name, QString phone);
    // POST /api/live/cfs/{id} {action: "extend", hours: 24} / {action: "cancel"}.
    QCoro::Task<base::Json> extendCf(QString id);
    QCoro::Task<base::Json> cancelCf(QString id);

private:
    QCoro::Task<core::LiveDetail> detailOf(QString method, QString path, std::optional<base::Json> body);

    StorefrontApi *_api;
};

} // namespace data
