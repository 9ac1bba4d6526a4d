#pragma once

// What the live control page shows of one live: its bar title, the four figures, the number
// of code columns for a width, the buyers in their order, the claim rows' texts and menus, the
// share text, and the gate that keeps a late reply from bringing back an older live. Plain
// values over the server's records.

#include "core/storefront/live_records.h"

#include <QString>

#include <optional>
#include <vector>

namespace core {

// "ໄລບ໌" before anything is read; then "🔴 <title>" while open, the title alone once closed,
// "ໄລບ໌" standing for an empty title.
QString liveBarTitle(const std::optional<LiveDetail> &live);

struct LiveFigures
{
    qint64 claimed = 0;      // claims held or ordered
    qint64 buyers = 0;
    qint64 paid = 0;         // buyers with an order
    qint64 orderedTotal = 0; // each ordered claim at the price of the first item of its code
};
LiveFigures liveFigures(const LiveDetail &live);

// Columns of the codes grid for the width the tab has: 4 above 900, 3 above 560, else 2.
int liveCodeColumns(int width);

// Buyers holding something first, each group in the server's order.
std::vector<LiveBuyer> liveBuyersInOrder(const LiveDetail &live);
// "<name>" or "<name> · <phone>".
QString liveBuyerTitle(const LiveBuyer &buyer);

// "<code> · <name>", then " · <phone>" when there is one.
QString liveCfTitle(const LiveCf &cf);
// After the status: "ກົດເອງ" (claimed on the live page) or "ຮ້ານລົງ", then for a held claim
// with a time " · ຈ່າຍກ່ອນ dd/MM HH:mm" in local time.
QString liveCfSource(const LiveCf &cf);
// Held and waiting claims have a menu; only a held one can be extended.
bool liveCfHasMenu(const LiveCf &cf);
bool liveCfCanExtend(const LiveCf &cf);

// The share sheet's text: "🔴 ໄລບ໌ສົດ", the title in quotes when there is one, the call to
// claim and, on the next line, the live page link.
QString liveShareText(const LiveDetail &live);
// The overlay on a green ground, for apps that cut the green out.
QString liveGreenOverlay(const QString &overlayUrl);

// Replies that replace the live on screen come back in any order: each request takes the
// next number when it starts, and a reply is shown only when no reply of a later request was
// shown before it.
class LiveReplyGate
{
public:
    quint64 issue() { return ++_issued; }
    // Whether the reply of request `seq` may be shown; when it may, it becomes the newest shown.
    bool accept(quint64 seq)
    {
        if (seq < _shown)
            return false;
        _shown = seq;
        return true;
    }

private:
    quint64 _issued = 0;
    quint64 _shown = 0;
};

} // namespace core
