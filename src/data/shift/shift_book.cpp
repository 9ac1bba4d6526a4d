/*
 * Keeps shifts as documents in the repository: opening adds one, closing settles it, and the rest
 * finds the open shift or changes its branch. Closing works out the totals, compares the cash
 * counted with the cash expected, and writes the result back in one atomically() call. Settled
 * figures are merged in as whole values, while the sales figures go in as increments. Those two
 * ways of writing must not be mixed up, because other counters may still add to the same shift.
 */
#include "data/shift/shift_book.h"

#include "base/error.h"
#include "base/log.h"
#include "core/common/field_reader.h"
#include "data/store/pos_repository.h"

#include <nlohmann/json.hpp>

namespace data {

namespace {

const QString kShiftDocs = QStringLiteral("shifts");

} // namespace

QString ShiftBook::open(const base::Json &shift) const
{
    return _repo->documents().addDoc(kShiftDocs, shift);
}

ShiftBook::Closed ShiftBook::close(const Close &c) const
{
    Closed out;
    _repo->atomically([&] {
        // Only an explicit false counts as closed. A shift missing from the store, or one without
        // the field, goes on to be closed. The check comes before every write, so a second close
        // leaves the first one's figures alone.
        const std::optional<base::Json> stored = _repo->documents().doc(kShiftDocs, c.shiftId);
        if (stored && stored->is_object() && stored->value("isOpen", base::Json()) == base::Json(false))
            throw base::Error(kClosedAlready, QStringLiteral("shift %1 is closed already").arg(c.shiftId));
        try {
            out.totals = shiftTotalsFromStore(*_repo, c.shiftId, c.openMs, c.currency);
        } catch (const std::exception &e) {
            // Without a fallback the error leaves close() before anything is written. With one,
            // the shift still closes and fromMemory tells the caller where the totals came from.
            if (!c.fallback)
                throw;
            base::logLine(QStringLiteral("⚠️ shift totals from the store failed → the counter's own: ")
                    + base::errorText(e));
            out.totals = *c.fallback;
            out.fromMemory = true;
        }
        out.expected = out.totals.expectedCash(c.startCash);
        // Negative when cash is missing: 480 counted against 500 expected gives -20.
        out.difference = c.counted - out.expected;

        base::Json fields = base::Json::object();
        fields["closeTime"] = c.closeTime;
        fields["endCash"] = base::jReal(c.counted.toDouble());
        fields["expectedCash"] = base::jReal(out.expected.toDouble());
        fields["cashExpenses"] = base::jReal(out.totals.cashExpenses.toDouble());
        if (!out.totals.depositCash.isZero())
            fields["depositCash"] = base::jReal(out.totals.depositCash.toDouble());
        // `debtCash` stays as the payments' increments made it: a value written here would
        // undo a payment another counter sends later.
        fields["cashDifference"] = base::jReal(out.difference.toDouble());
        fields["totalExpenses"] = base::jReal(out.totals.totalExpenses.toDouble());
        fields["foreignCash"] = core::moneyMapJson(out.totals.foreignCash);
        if (!c.countedForeign.isEmpty())
            fields["countedForeign"] = core::moneyMapJson(c.countedForeign);
        fields["isOpen"] = false;
        fields["closedBy"] = base::toStd(c.closedBy);
        // The merge leaves fields not named here as stored, which the debtCash rule above and the
        // sales increments below rely on.
        _repo->documents().setDoc(kShiftDocs, c.shiftId, fields, PosRepository::Merge::Yes);
        // The sales figures go in as the change from what the shift stores: a delivery paid
        // on another counter raises them by an increment, which a whole value written here
        // would undo when it reaches the server after this close.
        for (const auto &[key, total] : {std::pair{"cashSales", out.totals.cashSales},
                     std::pair{"totalSales", out.totals.totalSales}}) {
            // The value read at the start is still right here, since the merge above wrote neither
            // sales field. A missing one counts as 0. With 100 stored and a total of 130, the
            // increment is 30; another counter's later 20 then makes 150 instead of being lost.
            const double was = stored ? core::FieldReader(*stored).numeric(key).value_or(0) : 0;
            const double delta = total.toDouble() - was;
            if (delta != 0)
                _repo->documents().incField(kShiftDocs, c.shiftId, QString::fromLatin1(key), base::jReal(delta));
        }
        _repo->documents().setDoc(QStringLiteral("meta"), QStringLiteral("shift_lock"),
                base::Json{{"openShiftId", nullptr}}, PosRepository::Merge::Yes);
    });
    return out;
}

std::optional<QString> ShiftBook::openShiftId() const
{
    // The first open shift in the order docs() gives wins; a document whose isOpen is missing or
    // not a true boolean is passed over.
    for (const base::Json &doc : _repo->documents().docs(kShiftDocs))
        if (core::FieldReader(doc).isExactlyTrue("isOpen"))
            return core::FieldReader(doc).optText("id");
    return std::nullopt;
}

void ShiftBook::setBranch(const QString &shiftId, const std::optional<QString> &branchId) const
{
    // No branch is written as an explicit null, because a field left out of a merge would keep the
    // old branch.
    _repo->documents().setDoc(kShiftDocs, shiftId,
            base::Json{{"branchId", branchId ? base::Json(base::toStd(*branchId)) : base::Json()}},
            PosRepository::Merge::Yes);
}

} // namespace data
