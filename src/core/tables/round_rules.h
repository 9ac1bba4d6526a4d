#pragma once

// The rules of a table's rounds: each send of the counter's cart to a spot, and each add-on of
// the detail sheet, is one pending order (a round) of the table name "Table <key>". These make
// a new round's document and its queue number from what is stored, and change the lines of a
// stored round; data::TableRounds reads and writes them. Values only; any thread.

#include "base/json.h"
#include "core/sale/cart_item.h"
#include "core/sale/table_pull_mark.h"

#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace core {

// Who saves a round.
struct RoundAuthor
{
    QString cashierName;
    QString cashierId;
    std::optional<QString> branchId; // the open shift's
};

// The queue number a new round of a table takes from the table's stored pending rounds: the
// smallest positive `queueNumber` among those not pulled into a cart (a round pulled by one of
// `replaces` still counts, the new round takes its place); 0 when none has one.
qint64 tableRoundQueue(const std::vector<base::Json> &rounds, const TablePullMarks &replaces);

// The document of a new round `id` of the table: status "pending", payment "Pending", order
// type "Dine-in", kitchen status "waiting", dated `nowMs`, both totals the sum of its lines and
// the queue number given.
base::Json tableRoundData(const QString &id, const QString &tableName,
        const QList<CartItem> &lines, const RoundAuthor &author, qint64 nowMs, qint64 queue);

enum class LineEdit { Step, Remove };

// The result of changing one line of a round's stored lines.
struct ItemEdit
{
    enum class Result { Unchanged, Update, Delete };
    Result result = Result::Unchanged;
    base::Json items = base::Json::array(); // the new lines (Update)
    base::Money total; // the sum of their totalPrice, each as money (Update)
};

// Changes line `lineIndex` of `items` by `delta` (or removes it with LineEdit::Remove). The
// line's new total is totalPrice × the new quantity / the old one (a quantity of 0 dividing by
// 1), made money once in `currency`, the shop's base currency; a missing quantity is 1 and a
// missing total 0. The other fields of every line are kept. An index outside the list changes
// nothing.
ItemEdit editItems(const base::Json &items, int lineIndex, qint64 delta, const QString &currency,
        LineEdit mode = LineEdit::Step);

} // namespace core
