#pragma once

// A table's bill pulled into the counter's cart. Its rounds and seat clock stay stored, each
// carrying the pull's mark in "pulledBy", until the sale (or the held bill, or a new round of
// the table) that takes them over deletes them in its own transaction; clearing the cart
// without that takes the mark off again, so the bill is back on its table. A mark starts with
// its owner (the device and the run of the program that pulled), so a run that starts anew
// can give back what an earlier run of the device left marked. Value type.

#include <QList>
#include <QString>
#include <QStringList>

namespace core {

// The field of a round and of a seat clock that holds the mark of the pull that took it.
inline constexpr const char *kPulledByKey = "pulledBy";

struct TablePullMark
{
    QString id; // the mark, owner + ":" + a number of the pull
    QStringList roundIds;
    QString clockKey; // the spot whose clock was marked; empty when it had none
};

using TablePullMarks = QList<TablePullMark>;

} // namespace core
