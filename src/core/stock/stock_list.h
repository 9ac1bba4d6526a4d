#pragma once

// What the stock room lists: the product tab's filters, order and summary cards, the low-stock
// list, and the movements tab's narrowing of the newest movements. All pure; the screen's
// model feeds them the live lists. Any thread.

#include "base/json.h"
#include "base/money.h"
#include "core/catalogue/product.h"
#include "core/common/date_time.h"

#include <QList>
#include <QString>

#include <optional>

namespace base {
class Clock;
}

namespace core {

// The product tab's stock filter, also the summary cards' keys.
enum class StockFilter { All, Low, Out, Expiry };

QString stockFilterKey(StockFilter filter); // "all", "low", "out", "expiry"
// A card tapped: back to All when the card's filter is already on, else the card's filter.
StockFilter toggledStockFilter(StockFilter current, StockFilter card);

// The variants' sum when the product has variants, else its own stock.
double stockOf(const Product &product);
// Tracks stock or has a variant: these count in the value, low and out figures.
bool isCountedStock(const Product &product);
// A counted product's stock at its cost, in `currency`, rounded once (negative stock gives a
// negative value); zero for a product that is not counted. The stock tab's value and the stock
// workbook add these.
base::Money stockValueOf(const Product &product, const QString &currency);

// Tracked products first by their own stock ascending, then the others by name (code units);
// stable. The stock workbook lists in the same order.
void sortForStockList(QList<Product> &products);

struct StockListFilter
{
    QString search; // lower-cased
    QString category = QStringLiteral("All");
    StockFilter stock = StockFilter::All;
};

// The products the tab lists, in list order. The stock filters look at the product's own
// stock field, not at its variants.
QList<Product> filterStockList(const QList<Product> &products, const StockListFilter &filter,
        const base::Clock &clock);

struct StockSummary
{
    base::Money value; // the counted products' stockValueOf summed; negative stock lowers it
    int products = 0;
    int low = 0;
    int out = 0;
    int expiry = 0; // expiry known and at most 30 days away, expired included
};
StockSummary summarizeStock(const QList<Product> &products, const base::Clock &clock, const QString &currency);

// The stock line of a product row: "👕 n ໄຊ/ສີ · ລວມ s ອັນ" (tone "ok"/"out"), "ສະຕ໊ອກ: s"
// (tone "out", "low" or "ok", with its pack breakdown and the "ໃກ້ໝົດ" badge when low), or
// "ບໍ່ນັບສະຕ໊ອກ" (tone "none").
struct StockRowLook
{
    QString text;
    QString tone;
    QString breakdown;
    bool lowBadge = false;
};
StockRowLook stockRowLook(const Product &product);

// What a product row offers to receive stock, and what the low-stock tab's receive opens.
enum class StockReceive { None, Variants, Serial, Restock };
StockReceive receiveActionFor(const Product &product);

// The first product, in document-id order, whose barcode or one of whose pack units' barcodes,
// trimmed, equals the trimmed code exactly; variants are not searched. None for a blank code.
std::optional<Product> findProductByCode(const QList<Product> &products, const QString &code);

// Tracked products whose own stock is at or below their threshold, lowest first.
QList<Product> lowStockList(const QList<Product> &products);

// One card of the movements tab, read leniently from a movement document.
struct StockMoveCard
{
    QString productName; // "" when missing
    QString reason;
    QString userId;
    QString supplier;
    std::optional<DateTime> date;
    qint64 change = 0; // whole part
    UnitCost cost; // per piece
    QString newStock; // as stored, "" when missing

    static StockMoveCard fromMap(const base::Json &map);
    bool incoming() const { return change > 0; }
    QString title() const; // the product name, "Unknown" when missing
    QString changeText() const; // "+3", "-3", "0"
    // "5/3/2025 9:07", "" without a readable date.
    QString dateText() const;
};

// The movements window: 0 all, 1 today from local midnight, 7 and 30 that many 24 hours back.
std::optional<qint64> movementCutoffMs(int windowDays, const base::Clock &clock);
// The cards of `docs` (already newest first) that match the trimmed search and the window.
QList<StockMoveCard> filterStockMoves(const QList<base::Json> &docs, const QString &search,
        int windowDays, const base::Clock &clock);

} // namespace core
