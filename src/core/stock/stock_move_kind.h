#pragma once

// What a stock movement did to a product's stock, as the ledger, its stock card and the
// ledger workbook count it. Decided from the words of the movement's reason, the sign of the
// change deciding only when no word matches. Any thread.

#include <QString>
#include <QStringView>

namespace core {

// Declaration order is the stored index (0 to 3) the stock card and the workbook label by.
enum class StockMoveKind { Receive, Sale, Adjust, Waste };

// Case-sensitive substring tests on `reason`, waste words first, then adjustment, receipt
// and sale words; no word found: Adjust for a negative change, else Receive. Cancellations
// and returns ("ຍົກເລີກ", "Void", "ຄືນ") count as receipts.
StockMoveKind stockMoveKindOf(QStringView reason, qint64 quantityChange);

// "ຮັບເຂົ້າ", "ຂາຍອອກ", "ປັບປຸງ" or "ເສຍຫາຍ".
QString stockMoveKindLabel(StockMoveKind kind);

} // namespace core
