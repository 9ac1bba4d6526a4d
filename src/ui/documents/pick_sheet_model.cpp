/*
 * Walks the entries once and stops when `limit` positions are collected. Labels are compared in
 * lower case on both sides, subtitles with the trimmed text as typed.
 */
#include "ui/documents/pick_sheet_model.h"

namespace ui::documents {

QList<int> pickMatches(const QList<PickEntry> &entries, const QString &search, int limit)
{
    const QString q = search.trimmed();
    const QString lower = q.toLower();
    QList<int> out;
    for (int i = 0; i < entries.size() && out.size() < limit; ++i) {
        const PickEntry &e = entries[i];
        if (q.isEmpty() || e.label.toLower().contains(lower) || e.subtitle.contains(q))
            out.append(i);
    }
    return out;
}

} // namespace ui::documents
