#pragma once

// The staff side of claims during a live: what a staff claim's reply says, the quantity
// dialog's reading (a whole number of 0 or more), the items sent when one code's quantity
// changes, and the featuring texts. Plain values.

#include "base/json.h"
#include "core/storefront/live_records.h"

#include <QString>

#include <optional>
#include <vector>

namespace core {

// "✓ <name> ໄດ້ <code>" for a held claim, else "⏳ <name> ຄິວສຳຮອງທີ <queue> · <code>".
QString liveCfMessage(const base::Json &reply, const QString &name, const QString &code);

struct LiveQtyAnswer
{
    std::optional<qint64> qty;    // the quantity to send
    std::optional<QString> error; // shown in the dialog, which stays open
};
// The dialog's text trimmed as a whole number (a leading sign accepted): none for anything
// else; a number below 0 is refused with "ຈຳນວນຕ້ອງ 0 ຂຶ້ນໄປ".
LiveQtyAnswer liveQtyAnswer(const QString &typed);

// Every item of `live` as sent, the first with `code` given `qty`; none when no item has it.
std::optional<std::vector<LiveItemInput>> liveQtyInputs(const LiveDetail &live, const QString &code, qint64 qty);

// The overlay's next code: empty when `code` is already featured, else `code`.
QString liveNextFeatured(const LiveDetail &live, const QString &code);
// "📺 ກຳລັງໂຊວ໌ <code> ຂຶ້ນຈໍ", or "ເອົາອອກຈາກຈໍແລ້ວ" when nothing is featured.
QString liveFeaturedMessage(const QString &featured);

} // namespace core
