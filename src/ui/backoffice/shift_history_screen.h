#pragma once

// The shop's closed shifts, newest closing first (the 60 newest), live from the shop's
// `shifts`: one card per shift with its closing time, the stored cash result as a pill, the
// sales and the counted cash, and who opened and closed it; a card opens the shift's detail
// (the values stored at closing, never recomputed) with a reprint of its report on the
// receipt printer. Keys: "shiftHistoryLoading", "shiftHistoryError", "shiftHistoryEmpty",
// cards "shiftCard<i>" with "shiftCardTime", "shiftCardPill", "shiftCardSales",
// "shiftCardCounted", "shiftCardPeople"; the detail "shiftDetail" with "shiftDetailTimes",
// "shiftDetailDeposit", "shiftDetailResult", "shiftDetailForeign", "shiftDetailClose",
// "shiftDetailReprint". Event-loop thread.

#include "core/docstore/watch/snapshot_listener.h"
#include "core/shift/shift.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace base {
class Clock;
}

namespace core {
class FirebaseFirestore;
class QueryWatch;
struct PrintContext;
} // namespace core

class QVBoxLayout;

namespace ui {

struct ShiftHistoryArgs
{
    QString shopId;
    QString shopName;
    std::optional<QString> logoPath;
    QString printerSize;
    QString currency = QStringLiteral("LAK"); // the shop's base currency
};

class ShiftHistoryScreen : public QWidget
{
public:
    static constexpr int kLimit = 60;
    // What a reprint prints through: a fresh print service is made over it each time.
    using PrintContextSource = std::function<core::PrintContext()>;

    // A shift whose opening time does not read opens at the time of reading, from `clock`.
    ShiftHistoryScreen(ShiftHistoryArgs args, core::FirebaseFirestore &docs, const base::Clock &clock,
            PrintContextSource print, QWidget *parent = nullptr);
    ~ShiftHistoryScreen() override;

    const std::vector<core::Shift> &shifts() const { return _shifts; }
    void showDetail(const core::Shift &shift);

private:
    void setBody(QWidget *body);
    void showShifts(std::vector<core::Shift> shifts);
    QWidget *makeCard(const core::Shift &shift, int index, QWidget *parent);
    void reprint(core::Shift shift);

    ShiftHistoryArgs _args;
    core::FirebaseFirestore &_docs;
    const base::Clock &_clock;
    PrintContextSource _print;
    std::shared_ptr<core::QueryWatch> _watch;
    core::SnapshotListener _listener;
    std::vector<core::Shift> _shifts;
    QVBoxLayout *_outer;
    QWidget *_body = nullptr;
};

} // namespace ui
