#pragma once

// Keeps a storefront order and its local sale in step: records or voids the sale, then tells
// the storefront ("recorded" / "reversed") and starts a pull so the order's flags come back.
// A failed report is silent: the order's warning stays until a repair reports again. Returns
// what the screen shows. Event-loop thread; everything handed in must outlive the tasks.

#include "base/json.h"

#include <QString>

#include <qcorotask.h>

namespace data {

class OnlineOrderRecorder;
class PosRepository;
class StorefrontApi;

// What the screen shows after an operation: nothing when `text` is empty.
struct OnlineSyncNote
{
    QString text;
    bool failed = false;
};

class OnlineOrderSync
{
public:
    OnlineOrderSync(OnlineOrderRecorder &recorder, StorefrontApi &api, PosRepository &repository, QString staffName);

    // Records the sale (a second time gives nothing new) and reports "recorded". A sale this
    // device does not hold yet is booked only once the server's claim of the order names
    // this device: another device's claim books nothing here and says so
    // (recordedElsewhereText); no answer (offline) books nothing and fails, so the repair
    // waits until the claim can be made.
    QCoro::Task<OnlineSyncNote> record(base::Json order, QString currency);
    // Voids the sale and reports "reversed". When this device holds no sale of the order it
    // pulls first; still none, nothing is reported (the stock never came back here) and the
    // note says so. An already voided sale still reports.
    QCoro::Task<OnlineSyncNote> reverse(base::Json order, QString reason, QString currency);
    // Runs whichever of the two the order's status needs; "ແກ້ແລ້ວ" when it went through.
    QCoro::Task<OnlineSyncNote> fix(base::Json order, QString currency);

    static QString noLocalSaleText();
    static QString recordedElsewhereText();

private:
    QCoro::Task<void> report(QString id, QString action);

    OnlineOrderRecorder &_recorder;
    StorefrontApi &_api;
    PosRepository &_repo;
    QString _staff;
};

} // namespace data
