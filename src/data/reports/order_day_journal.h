#pragma once

// The days of a shop whose stored orders changed, noted by the store itself: triggers on the
// orders table write a row in the same transaction as every insert, change of the figures
// and delete, whoever writes (a sale, a void, a bill edit, a pulled or late-synced order).
// The daily rollup only adds orders above its high-water mark, so without this a voided or
// edited bill kept its old figures and an order synced in below the mark was never counted.
// The rollup takes the noted days, counts them again, and then forgets what it took.
//
// A row holds the order's UTC day (date_ms / 86,400,000) and the earliest order time changed
// on it: one row per shop and day, given a newer sequence number on every new change, so a
// change made while a recount runs survives that recount's forget. New sales above the mark
// are noted too but need no recount (their earliest time lies above the mark). Owns its table and triggers (created when missing);
// borrows the store, which must outlive it. Event-loop thread.

#include <QString>

#include <vector>

namespace local_core {
class LocalDb;
}

namespace data {

// What the rollup needs of the journal; LocalStats runs without one (tests, no store).
class RollupJournal
{
public:
    virtual ~RollupJournal() = default;

    struct Taken
    {
        struct Day
        {
            qint64 utcDay = 0; // date_ms / 86,400,000 of the changed orders
            qint64 minMs = 0; // the earliest date_ms changed that day
        };
        std::vector<Day> days;
        qint64 upToSeq = 0; // what forget() removes
    };
    virtual Taken touched(const QString &shopId) = 0;
    virtual void forget(const QString &shopId, qint64 upToSeq) = 0;
};

class OrderDayJournal final : public RollupJournal
{
public:
    explicit OrderDayJournal(local_core::LocalDb &store);

    Taken touched(const QString &shopId) override;
    void forget(const QString &shopId, qint64 upToSeq) override;

private:
    local_core::LocalDb &_store;
};

} // namespace data
