#pragma once

// The on-device daily sales rollup of each shop: one record of figures per local calendar
// day in the box "localstats_v3_" + shop id (core/reports/daily_rollup.h has the record),
// filled page by page from the shop's order documents above a high-water mark, and read by
// period for the sales dashboard and the local-data screen.
//
// Invariants (cited as "invariant N"):
//  1. One download or reset of a shop at a time: a second one waits for the running one, so
//     no order is added twice and no download saves its mark into a box a reset cleared.
//  2. The mark ("localstats_v3_lastMs_" + shop id) is saved only after the page it covers
//     was merged: an interrupted download resumes after its last merged page.
//  3. A changed cost signature ("localstats_v3_costsig_" + shop id) with a mark set clears
//     the box and the mark, so the next pages rebuild the rollup at the new costs. Only a
//     download given costs checks or stores the signature.
//  4. Days the order journal noted as changed at or below the mark are counted again from
//     their orders at or below the mark before the pages above it are read, so a voided,
//     edited or late-synced bill is put right by the next download.
//
// Orders are read through the document facade (shops/{id}/orders). Made once in app and
// handed to the screens that need it; borrows everything it is given. Event-loop thread.

#include "base/json.h"
#include "base/money.h"
#include "core/money/ccy_split.h"
#include "core/reports/cost_maps.h"
#include "core/reports/daily_rollup.h"

#include <QCoro/QCoroTask>

#include <QHash>
#include <QString>

#include <functional>
#include <memory>

namespace base {
class Clock;
class Prefs;
template<typename T>
class SharedOutcome;
} // namespace base

namespace core {
class FirebaseFirestore;
}

namespace local_core {
class Box;
class BoxStore;
} // namespace local_core

namespace data {

class RollupJournal;

// The rollup's sums over a range of days. Without a box, an empty box or on a failure it is
// "absent": its money is zero, member("sales") gives -1 and days 0.
struct RollupRange
{
    core::rollup::DayFigures sums; // the records' members added up, as stored
    // The money members in the shop's currency, made once from `sums` (each day holds whole
    // units); the currency split's members as the records hold them.
    base::Money sales;
    base::Money cogs;
    base::Money cash;
    base::Money transfer;
    core::CcySplit ccy;
    int days = 0;
    bool absent = true;

    qint64 bills() const { return qint64(sums[1]); }
    double member(const char *name) const;
    // Sales at least 0 and at least one day read.
    bool usable() const { return !absent && !sales.isNegative() && days > 0; }
};

class LocalStats
{
public:
    struct Options
    {
        local_core::BoxStore *boxes = nullptr; // required
        core::FirebaseFirestore *docs = nullptr; // required: where the orders are read
        base::Prefs *prefs = nullptr; // required
        base::Clock *clock = nullptr; // required: the waits between tries and pages
        RollupJournal *journal = nullptr; // optional (invariant 4)
        qint64 pauseMs = 10; // between pages
    };
    struct Download
    {
        std::function<bool()> cancelled; // asked before each page
        core::CostMap costById;
        core::CostMap costForeignById;
        std::function<void(int scanned)> onProgress; // after each page
    };

    static constexpr int kPageSize = 25;
    static constexpr int kTries = 4;

    explicit LocalStats(Options options);
    ~LocalStats();

    static QString boxName(const QString &shopId);
    static QString markKey(const QString &shopId);
    static QString signatureKey(const QString &shopId);

    // Reads the orders above the mark into the box; {"scanned": documents read}. Without a
    // box {"scanned": 0}. A page that fails its 4 tries (waiting 0.9, 1.8 and 2.7 s between
    // them) ends the download with that failure; what was merged before stays.
    QCoro::Task<base::Json> download(QString shopId, Download options, QString currency);

    // The sums of the days from the day of fromMs to the day of toMs, both included.
    QCoro::Task<RollupRange> readRange(
            QString shopId, qint64 fromMs, qint64 toMs, QString currency);
    // Empties the box and forgets the mark (the signature stays); never throws.
    QCoro::Task<> reset(QString shopId);
    // Bills over the whole box, each record's cut to a whole number; 0 on a failure.
    QCoro::Task<qint64> totalBills(QString shopId);
    // Records in the box; 0 on a failure.
    QCoro::Task<int> dayCount(QString shopId);

private:
    struct Running;

    // The shop's box, opened once and kept; null when the store cannot give it.
    std::shared_ptr<local_core::Box> _box(const QString &shopId);
    // Waits until no download or reset of the shop runs, then marks one running (invariant 1).
    QCoro::Task<> _acquire(QString shopId);
    void _release(const QString &shopId);
    QCoro::Task<base::Json> _download(QString shopId, Download options, QString currency);
    QCoro::Task<> _recountTouched(QString shopId, std::shared_ptr<local_core::Box> box, qint64 mark,
            Download options, QString currency);

    Options _o;
    QHash<QString, std::shared_ptr<local_core::Box>> _boxes;
    QHash<QString, std::shared_ptr<Running>> _running;
};

} // namespace data
