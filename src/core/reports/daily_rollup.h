#pragma once

// The daily sales rollup's record and rules: one record of figures per shop and local
// calendar day, kept as JSON text under its day key ("2025-03-07") and filled from stored
// order maps. The store and the download live in data::LocalStats; this is the arithmetic.
//
// Record members, in the order a new record is written: sales, bills, cogs, cash, transfer,
// thbSales, thbSalesKip, thbCogs, thbCogsKip. A record read back keeps its own order and
// gains missing members at its end. Readers look members up by name, a missing one 0.
//
// Figures are numbers of the base currency (the baht members in baht). Each order's amount,
// its payment parts and each line's cost are rounded once to the unit of the base currency
// as they are read (as the dashboard's detail reads them), so a day holds whole units and a
// period's sum is the exact sum of its days; the baht members are the currency split's sums
// as it made them. Any thread.

#include "base/json.h"
#include "base/money.h"
#include "core/common/date_time.h"
#include "core/reports/cost_maps.h"

#include <QDate>
#include <QString>
#include <QTimeZone>

#include <array>
#include <optional>

namespace core::rollup {

// Local calendar dates and hours of many instants, exactly as QDateTime's local time gives
// them, without a zone conversion for each: the local zone's offset is taken once for a
// stretch of time in which the zone changes no offset (at most a few hundred days), and an
// instant outside every stretch learned, or in years the zone's history makes odd, goes
// through the full conversion. One object per run of readings; not shared between threads.
class LocalTimes
{
public:
    struct DayHour
    {
        QDate date;
        int hour = 0;
    };
    DayHour at(qint64 ms);

private:
    void learn(qint64 ms, int offsetSeconds);

    ZoneStretchFinder _stretches;
    qint64 _from = 0; // [_from, _to): where _offsetMs holds; empty at first
    qint64 _to = 0;
    qint64 _offsetMs = 0;
};

// The day key of an instant: its local calendar date as year (unpadded), "-", month and day
// as two digits each. Keys of four-digit years sort as texts in calendar order.
QString dayKeyOfMs(qint64 ms);
// The same key, the local date read through `times`.
QString dayKeyOfMs(qint64 ms, LocalTimes &times);

// "count-fnv1a": the signature of the two cost maps the rollup was filled with. Each entry
// becomes "id=cost" (foreign ones "id~cost"), the cost in the shortest text that reads back
// to the same number with ".0" after whole values; the texts are sorted by UTF-16 code
// units, joined by ";" and hashed with 32-bit FNV-1a over their code units.
QString costSignature(const CostMap &costById, const CostMap &costForeignById);

// Countable sale: no status, or one other than "voided", "pending" and "awaiting".
bool isCountedStatus(const QString &status);

// The nine members of a record, in their written order.
inline constexpr std::array<const char *, 9> kMembers = {"sales", "bills", "cogs", "cash",
        "transfer", "thbSales", "thbSalesKip", "thbCogs", "thbCogsKip"};

struct DayFigures
{
    std::array<double, 9> v{}; // by kMembers
    double &operator[](size_t i) { return v[i]; }
    double operator[](size_t i) const { return v[i]; }
};

// Adds one stored order map to `day` (which the caller picked by the order's day key), its
// amounts in `currency`, the shop's base currency. Returns false, adding nothing, for an
// order that does not count. A field of the wrong kind ends the order where it stands: what
// was added for it stays (the figures of a bad document are kept as far as they were read),
// and the failure is swallowed.
bool addOrder(DayFigures &day, const base::Json &order, const CostMap &costById,
        const CostMap &costForeignById, const QString &currency);

// `stored` (a record read back, or anything else) plus `page`: an object keeps its member
// order and gains missing members at its end; anything else starts from a fresh record.
base::Json mergeRecord(const base::Json &stored, const DayFigures &page);

// A fresh record of `figures`, members in the written order.
base::Json recordOf(const DayFigures &figures);

// The payment split of one sale by its method: "Split" with a splitPayments map gives its
// Cash and Transfer parts, "QR" and "Transfer" the whole amount as transfer, "Credit" the
// amount less the open creditBalance as cash, anything else the whole amount as cash. A
// split stores the parts as they were handed over; what they pay beyond the amount is the
// change, and it comes out of the cash part (95,000 paid 50,000 cash + 50,000 transfer is
// cash 45,000, transfer 50,000, change 5,000), as the shift's drawer counts it, so every
// report, the receipt and the drawer agree. The parts are in the currency of `finalAmount`,
// each stored part rounded once to its unit as it is read.
struct PaymentSplit
{
    base::Money cash;
    base::Money transfer;
    base::Money change; // of a split; zero for every other method
};
PaymentSplit paymentSplit(const base::Json &order, const base::Money &finalAmount);
// The same rule over an order's fields; `splitPayments` may be null (none stored).
PaymentSplit paymentSplit(const QString &method, const base::Json *splitPayments,
        const base::Money &finalAmount, const base::Money &creditBalance);

} // namespace core::rollup
