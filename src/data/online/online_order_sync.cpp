/*
 * Carries a storefront order into the local books or back out of them, then reports the outcome to
 * the server. record and reverse share one shape: look for the order's id in the repository, let
 * the recorder change the local sale, and only then await report, so a step that throws is not
 * announced as done. An exception on the way becomes a failed note for the screen. fix chooses
 * between the two by the order's status.
 */
#include "data/online/online_order_sync.h"

#include "base/async.h"
#include "base/error.h"
#include "base/json_reader.h"
#include "data/online/online_order_recorder.h"
#include "data/store/pos_repository.h"
#include "data/storefront/storefront_api.h"

namespace data {

namespace {

// The spawned pull keeps only this pointer in its own frame, so the repository must stay alive
// until the pull ends.
QCoro::Task<> onlineSyncPull(PosRepository *repo)
{
    auto pull = repo->pullNow();
    co_await pull;
}

} // namespace

OnlineOrderSync::OnlineOrderSync(OnlineOrderRecorder &recorder, StorefrontApi &api, PosRepository &repository,
                                 QString staffName)
    : _recorder(recorder)
    , _api(api)
    , _repo(repository)
    , _staff(std::move(staffName))
{
}

QString OnlineOrderSync::noLocalSaleText()
{
    return QStringLiteral("ບໍ່ພົບບິນຂາຍຂອງອໍເດີນີ້ໃນເຄື່ອງນີ້ — ສະຕັອກບໍ່ໄດ້ຄືນ");
}

QCoro::Task<void> OnlineOrderSync::report(QString id, QString action)
{
    try {
        auto act = _api.act(std::move(id), std::move(action));
        co_await act;
    } catch (const std::exception &) {
        // Silent: the order keeps its warning until a repair reports again.
    }
    // Started after a failed report as well, and not awaited, so the caller gets its note without
    // waiting for the pull.
    base::spawn(onlineSyncPull(&_repo), QStringLiteral("online order pull"));
}

QString OnlineOrderSync::recordedElsewhereText()
{
    return QStringLiteral("ອໍເດີນີ້ລົງບິນຂາຍແລ້ວຢູ່ເຄື່ອງອື່ນ — ເຄື່ອງນີ້ບໍ່ໄດ້ຕັດສະຕັອກ");
}

QCoro::Task<OnlineSyncNote> OnlineOrderSync::record(base::Json order, QString currency)
{
    const QString id = base::jAnyText(order, "id");
    try {
        if (!id.isEmpty() && !_repo.orders().orderExists(id)) {
            // Only the device that wins the server's claim books the sale and takes its stock;
            // without an answer nothing is booked and the order keeps its warning.
            try {
                auto claim = _api.claimRecording(id, _repo.stockDeviceId());
                co_await claim;
            } catch (const StorefrontError &e) {
                // 409 is the answer when another device holds the claim. Any other code goes on to
                // the outer catch, which returns a failed note before anything is recorded or
                // reported.
                if (e.code() != 409)
                    throw;
                base::spawn(onlineSyncPull(&_repo), QStringLiteral("online order pull"));
                co_return OnlineSyncNote{recordedElsewhereText(), false};
            }
        }
        _recorder.record(order, _staff, currency);
    } catch (const std::exception &e) {
        co_return OnlineSyncNote{QStringLiteral("ລົງບິນບໍ່ໄດ້: ") + base::errorText(e), true};
    }
    // Also reached for a sale this device already held, which is how a repair resends a report
    // that was lost.
    auto sent = report(id, QStringLiteral("recorded"));
    co_await sent;
    co_return OnlineSyncNote{};
}

QCoro::Task<OnlineSyncNote> OnlineOrderSync::reverse(
        base::Json order, QString reason, QString currency)
{
    const QString id = base::jAnyText(order, "id");
    try {
        if (id.isEmpty() || !_repo.orders().orderExists(id)) {
            // The sale may have been made on another device and not pulled yet.
            auto pull = _repo.pullNow();
            co_await pull;
            if (id.isEmpty() || !_repo.orders().orderExists(id))
                co_return OnlineSyncNote{noLocalSaleText(), true};
        }
        _recorder.reverse(order, _staff, reason, currency);
    } catch (const std::exception &e) {
        co_return OnlineSyncNote{QStringLiteral("ຄືນສະຕັອກບໍ່ໄດ້: ") + base::errorText(e), true};
    }
    auto sent = report(id, QStringLiteral("reversed"));
    co_await sent;
    co_return OnlineSyncNote{};
}

QCoro::Task<OnlineSyncNote> OnlineOrderSync::fix(base::Json order, QString currency)
{
    const QString status = base::jAnyText(order, "status");
    OnlineSyncNote note;
    // Every status other than these two, an empty one included, goes to record.
    if (status == QLatin1String("cancelled") || status == QLatin1String("returned")) {
        auto t = reverse(order, base::jAnyText(order, "reason"), currency);
        note = co_await t;
    } else {
        auto t = record(order, currency);
        note = co_await t;
    }
    // Empty text is the sign of success here; a failed note and the recorded-elsewhere note keep
    // their own words.
    if (note.text.isEmpty())
        note.text = QStringLiteral("ແກ້ແລ້ວ");
    co_return note;
}

} // namespace data
