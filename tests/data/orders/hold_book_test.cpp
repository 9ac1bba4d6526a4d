/*
 * Exercises the life of a hold ticket against a store opened from a file: numbering, saving,
 * merging an update, cancelling and refunding. The fixture builds a one-line form, a test saves it
 * through HoldBook, and the returned ticket or its id goes into the next call. Checks that matter
 * read the ticket back from the store, because the ticket in a form may be older than the stored
 * one.
 */
#include "data/orders/hold_book.h"
#include "support/money_values.h"

#include "core/holds/hold_refusal.h"
#include "data/repo_fixture.h"

#include <nlohmann/json.hpp>

using namespace repotest;

namespace {

class HoldBookTest : public RepoTest
{
protected:
    // Leaving out the existing ticket makes a save create a new one; passing a ticket makes the
    // save an update of it.
    core::HoldForm form(double total, std::optional<core::HoldTicket> existing = {})
    {
        core::CartItem line(core::Product("p1", "Screen", testmoney::money(total, "LAK"), "Service", ""), "M", "", {}, 1,
                base::Money::fromDouble(total, QStringLiteral("LAK")));
        core::HoldForm f({{line}, line.totalPrice, "Noy", "", QStringLiteral("sh1"), std::move(existing),
                "repair"});
        f.name = "Somchai";
        return f;
    }
};

} // namespace

TEST_F(HoldBookTest, NumbersCountFromOneAndOnlySavesConsumeThem)
{
    EXPECT_EQ(data::nextHoldNo(*shop), 1);
    // The sequence document holds the last number handed out, so it reads 1 after the first call
    // and the next caller gets 2.
    EXPECT_EQ(shop->documents().doc("meta", "hold_seq").value()["n"], 1);
    EXPECT_EQ(data::nextHoldNo(*shop), 2);

    data::HoldBook book(*shop, random);
    core::HoldForm bad = form(10000);
    bad.name.clear();
    EXPECT_THROW(book.save(bad, QStringLiteral("LAK")), core::HoldRefusal);
    const core::HoldTicket t = book.save(form(10000), QStringLiteral("LAK"));
    EXPECT_EQ(t.no, 3) << "the refused save took no number";
    EXPECT_TRUE(t.id.startsWith("HLD-"));

    // Written whole and read back after a restart of the store.
    device.reset();
    // The old device must be gone before the same file is opened again, and shop has to be fetched
    // anew because it came from that device.
    device = openAt(path(QStringLiteral("vexlo_pos.db")));
    shop = &device->forShop(QStringLiteral("s1"));
    const QList<core::HoldTicket> all = data::loadHolds(*shop, QStringLiteral("LAK"));
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all[0].toMap(), t.toMap());
}

TEST_F(HoldBookTest, WritesMergeIntoTheStoredTicket)
{
    data::HoldBook book(*shop, random);
    const core::HoldTicket loaded = book.save(form(50000), QStringLiteral("LAK"));
    clock.advance(1000);
    book.setJob(
            loaded.id, "working", "Keo", QStringLiteral("LAK")); // another view moves the job on

    // The form still holds the ticket as first loaded; its update keeps the step.
    core::HoldForm update = form(60000, loaded);
    update.phone = "020 999";
    const core::HoldTicket saved = book.save(update, QStringLiteral("LAK"));
    EXPECT_EQ(saved.job, "working");
    // The form still carries the history from the first save, so a plain overwrite would drop the
    // step added by setJob.
    EXPECT_EQ(saved.history.size(), 2);
    EXPECT_DOUBLE_EQ(saved.total.toDouble(), 60000);
    EXPECT_EQ(saved.phone, "020 999");

    // Cancelled meanwhile: an update, a step and a second cancel are refused.
    book.cancel(loaded.id, "", false, std::nullopt, "Keo", QStringLiteral("LAK"));
    EXPECT_THROW(book.save(form(70000, loaded), QStringLiteral("LAK")), core::HoldRefusal);
    EXPECT_THROW(book.setJob(loaded.id, "ready", "Keo", QStringLiteral("LAK")), core::HoldRefusal);
    EXPECT_THROW(book.cancel(loaded.id, "", false, std::nullopt, "Keo", QStringLiteral("LAK")),
            core::HoldRefusal);
    const core::HoldTicket stored = book.load(loaded.id, QStringLiteral("LAK")).value();
    EXPECT_EQ(stored.status, "cancelled");
    EXPECT_DOUBLE_EQ(stored.total.toDouble(), 60000);
}

TEST_F(HoldBookTest, CashRefundNeedsAShift)
{
    data::HoldBook book(*shop, random);
    core::HoldForm f = form(80000);
    f.depositOn = true;
    f.depositText = "50,000";
    const core::HoldTicket t = book.save(f, QStringLiteral("LAK"));
    EXPECT_EQ(t.depositShiftId, "sh1");
    EXPECT_THROW(book.cancel(t.id, "", true, std::nullopt, "Keo", QStringLiteral("LAK")),
            core::HoldRefusal);
    // The refusal must leave the ticket open, or the cancel that names a shift could not follow.
    EXPECT_TRUE(book.load(t.id, QStringLiteral("LAK"))->isOpen());
    book.cancel(t.id, " gone ", true, QStringLiteral("sh2"), "Keo", QStringLiteral("LAK"));
    const core::HoldTicket c = *book.load(t.id, QStringLiteral("LAK"));
    // The deposit typed as "50,000" comes back in full as 50000, booked on sh2 although sh1 took
    // it in.
    EXPECT_DOUBLE_EQ(c.refund.toDouble(), 50000);
    EXPECT_EQ(c.refundShiftId, "sh2");
    EXPECT_EQ(c.cancelReason, "gone");
}
