#pragma once

// The search of a pick sheet: an item matches when the trimmed search text is empty, when its
// label holds it without regard to case, or when its subtitle holds it exactly. At most the
// first `limit` matches are kept, in list order.

#include <QList>
#include <QString>

namespace ui::documents {

inline constexpr int kPickSheetRows = 200;

struct PickEntry
{
    QString label;
    QString subtitle;
};

// The positions in `entries` of the matches of `search`.
QList<int> pickMatches(const QList<PickEntry> &entries, const QString &search,
        int limit = kPickSheetRows);

} // namespace ui::documents
