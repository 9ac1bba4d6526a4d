/*
 * Sorts a stock movement into one of four kinds by the words in its reason and gives each kind its
 * label. The word groups are tried in a fixed order and the first hit decides, so moving a group
 * changes how mixed reasons are counted.
 */
#include "core/stock/stock_move_kind.h"

#include <array>

namespace core {

namespace {

bool reasonHasAny(QStringView reason, std::initializer_list<QStringView> words)
{
    for (QStringView w : words) {
        if (reason.contains(w, Qt::CaseSensitive))
            return true;
    }
    return false;
}

} // namespace

StockMoveKind stockMoveKindOf(QStringView reason, qint64 quantityChange)
{
    if (reasonHasAny(reason,
                {u"ຂອງເສຍ", u"ຊຳຮຸດ", u"ເສຍຫາຍ", u"ໝົດອາຍຸ", u"ຫມດອາຢຸ", u"ແຕກ", u"ຫາຍ"}))
        return StockMoveKind::Waste;
    if (reasonHasAny(reason, {u"ປັບ", u"ປຣັບ", u"ນັບ"}))
        return StockMoveKind::Adjust;
    // Must stay ahead of the sale words: "Void Sale" holds words of both groups and has to count
    // as stock coming back.
    if (reasonHasAny(reason,
                {u"ຮັບເຂົ້າ", u"ຮັບເຄື່ອງ", u"ເຕີມສະຕັອກ", u"ເປີດສະຕັອກ", u"Restock", u"ຍົກເລີກ",
                        u"Void", u"ຄືນ"}))
        return StockMoveKind::Receive;
    if (reasonHasAny(reason, {u"ຂາຍ", u"Sale", u"Delivery"}))
        return StockMoveKind::Sale;
    // With an empty reason, -2 becomes Adjust, while 0 and 2 become Receive.
    return quantityChange < 0 ? StockMoveKind::Adjust : StockMoveKind::Receive;
}

QString stockMoveKindLabel(StockMoveKind kind)
{
    switch (kind) {
    case StockMoveKind::Receive:
        return QStringLiteral("ຮັບເຂົ້າ");
    case StockMoveKind::Sale:
        return QStringLiteral("ຂາຍອອກ");
    case StockMoveKind::Adjust:
        return QStringLiteral("ປັບປຸງ");
    case StockMoveKind::Waste:
        return QStringLiteral("ເສຍຫາຍ");
    }
    return {};
}

} // namespace core
