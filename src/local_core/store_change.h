#pragma once

#include <QString>
#include <QStringList>

namespace local_core {

// What one event of the store's change stream says: the collection written and, where the
// writer knows them, the ids of the records it wrote (one for a single write, a page's worth
// for a pulled page). `everything` means any record of the collection may have changed
// (a writer that does not name its records); a listener then reads all it shows again.
struct StoreChange
{
    QString collection;
    QStringList ids;
    bool everything = false;

    // Adds what `other`, an event of the same collection, says.
    void absorb(const StoreChange &other)
    {
        if (everything)
            return;
        if (other.everything) {
            everything = true;
            ids.clear();
            return;
        }
        ids += other.ids;
    }
};

} // namespace local_core
