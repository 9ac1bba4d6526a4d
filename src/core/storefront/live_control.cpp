/*
 * Derives the live control page's figures, order and texts from a LiveDetail, its claims and its
 * buyers. Each function computes its answer afresh from the records it is given and changes none
 * of them, so a newer reply only needs the functions called again. Claims are tied to items by
 * code and are judged by their status text.
 */
#include "core/storefront/live_control.h"

#include "base/money.h"

#include <QDateTime>

#include <algorithm>

namespace core {

QString liveBarTitle(const std::optional<LiveDetail> &live)
{
    if (!live)
        return QStringLiteral("ໄລບ໌");
    const QString title = live->title().isEmpty() ? QStringLiteral("ໄລບ໌") : live->title();
    return live->isOpen() ? QStringLiteral("🔴 ") + title : title;
}

LiveFigures liveFigures(const LiveDetail &live)
{
    LiveFigures f;
    // An ordered claim counts in `claimed` and also adds a price. With A1 at 50,000, one held A1,
    // one ordered A1 and an ordered claim whose code has no item give claimed 3 and orderedTotal
    // 50,000.
    for (const LiveCf &cf : live.cfs) {
        const QString status = cf.status();
        if (status == QLatin1String("held") || status == QLatin1String("ordered"))
            ++f.claimed;
        if (status != QLatin1String("ordered"))
            continue;
        const auto item = std::find_if(live.items.begin(), live.items.end(),
                [&cf](const LiveItem &i) { return i.code() == cf.code(); });
        if (item != live.items.end())
            f.orderedTotal += item->price();
    }
    f.buyers = qint64(live.buyers.size());
    // Counted from the buyers' own `ordered` counts, not from the claims above.
    f.paid = std::count_if(live.buyers.begin(), live.buyers.end(), [](const LiveBuyer &b) { return b.ordered() > 0; });
    return f;
}

int liveCodeColumns(int width)
{
    // The limits are exclusive: 901 gives 4 columns, 900 gives 3 and 560 gives 2.
    if (width > 900)
        return 4;
    if (width > 560)
        return 3;
    return 2;
}

std::vector<LiveBuyer> liveBuyersInOrder(const LiveDetail &live)
{
    std::vector<LiveBuyer> out = live.buyers;
    // The partition must be stable to keep the server's order inside each group: held counts 0, 2,
    // 0, 1 come out as 2, 1, 0, 0.
    std::stable_partition(out.begin(), out.end(), [](const LiveBuyer &b) { return b.held() > 0; });
    return out;
}

QString liveBuyerTitle(const LiveBuyer &buyer)
{
    return buyer.phone().isEmpty() ? buyer.name() : buyer.name() + QStringLiteral(" · ") + buyer.phone();
}

QString liveCfTitle(const LiveCf &cf)
{
    QString out = cf.code() + QStringLiteral(" · ") + cf.name();
    if (!cf.phone().isEmpty())
        out += QStringLiteral(" · ") + cf.phone();
    return out;
}

QString liveCfSource(const LiveCf &cf)
{
    QString out = cf.source() == QLatin1String("page") ? QStringLiteral("ກົດເອງ") : QStringLiteral("ຮ້ານລົງ");
    // A time of 0 means none was given; without this test it would print as a date in 1970.
    if (cf.status() == QLatin1String("held") && cf.heldUntil() > 0)
        out += QStringLiteral(" · ຈ່າຍກ່ອນ ")
                + QDateTime::fromMSecsSinceEpoch(cf.heldUntil()).toString(QStringLiteral("dd/MM HH:mm"));
    return out;
}

bool liveCfHasMenu(const LiveCf &cf)
{
    const QString status = cf.status();
    return status == QLatin1String("held") || status == QLatin1String("wait");
}

bool liveCfCanExtend(const LiveCf &cf)
{
    return cf.status() == QLatin1String("held");
}

QString liveShareText(const LiveDetail &live)
{
    QString out = QStringLiteral("🔴 ໄລບ໌ສົດ");
    if (!live.title().isEmpty())
        out += QStringLiteral(" \"") + live.title() + QLatin1Char('"');
    return out + QStringLiteral(" — ກົດ CF ໄດ້ທີ່ນີ້ (ໃຜກ່ອນໄດ້ກ່ອນ):\n") + live.liveUrl;
}

QString liveGreenOverlay(const QString &overlayUrl)
{
    // Expects a non-empty address that has no query part yet, since the text is appended as it
    // stands.
    return overlayUrl + QStringLiteral("?bg=green");
}

} // namespace core
