#pragma once

// Crop-buying sessions: a session opens with capital in four buckets (cash or transfer, kip or
// baht), records each purchase of produce as an entry drawing on its bucket, and closes with a
// summary of the weight bought per crop and of what was paid and what is left per bucket.
//
// Sessions are stored as documents (see data::CropSessionBook); these are their records and
// the figures worked out from them, pure and on any thread. Money is whole kip or baht
// (base::Money); weights are kilograms. Stored maps keep plain numbers.

#include "base/json.h"
#include "base/money.h"
#include "core/money/unit_cost.h"

#include <QString>
#include <QStringList>

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace core {

// The four buckets, in the order every stored map and every list of them keeps.
enum class CropBucket { CashKip = 0, CashBaht = 1, TransferKip = 2, TransferBaht = 3 };

inline constexpr std::array<CropBucket, 4> kCropBuckets = {
    CropBucket::CashKip, CropBucket::CashBaht, CropBucket::TransferKip, CropBucket::TransferBaht};

// "cashKip", "cashBaht", "transferKip", "transferBaht".
const char *cropBucketKey(CropBucket bucket);
// "LAK" or "THB".
QString cropBucketCurrency(CropBucket bucket);
bool isBahtBucket(CropBucket bucket);
// Transfer only for the method "transfer", baht only for the currency "THB"; any other
// value counts as cash and as kip.
CropBucket cropBucketOf(const QString &method, const QString &ccy);

// One amount per bucket, each in its bucket's currency.
class CropBuckets
{
public:
    CropBuckets();

    const base::Money &at(CropBucket bucket) const { return _amounts[size_t(bucket)]; }
    // Replaces the amount of `bucket`; `amount` is taken in that bucket's currency.
    void set(CropBucket bucket, qint64 units);
    void add(CropBucket bucket, const base::Money &amount);

    // A map of the four keys in bucket order; a missing or non-numeric value reads as 0.
    static CropBuckets fromJson(const base::Json &map);
    base::Json toJson() const;

    bool operator==(const CropBuckets &other) const = default;

private:
    std::array<base::Money, 4> _amounts;
};

// One purchase, as stored in a session's `entries` (in this field order).
struct CropEntry
{
    QString name;
    double weightKg = 0;
    UnitCost pricePerKg; // a rate: it may hold a fraction below the unit
    // weight × price in the entry's bucket currency, rounded once to the whole unit.
    base::Money amount;
    QString method = QStringLiteral("cash");
    QString ccy = QStringLiteral("LAK");
    qint64 ms = 0;

    // A new purchase; the amount is worked out from the weight and the price.
    static CropEntry purchase(const QString &name, double weightKg, UnitCost pricePerKg,
            const QString &method, const QString &ccy, qint64 ms);
    // Missing numbers read as 0, a name that is not text as empty.
    static CropEntry fromJson(const base::Json &map);
    base::Json toJson() const;

    CropBucket bucket() const { return cropBucketOf(method, ccy); }
};

// The crop names offered first, in their order; the first is preselected.
QStringList cropNames();

// The field of a session document that holds one entry: "entry_" + the entry's id. Each entry
// is a field of its own, so entries weighed on two devices of one session are two changes
// that both stay; older sessions keep theirs in the `entries` list.
inline constexpr char kCropEntryPrefix[] = "entry_";

// Where each entry of a stored session document sits, in the order CropSession lists them:
// `listIndex` in the older `entries` list, or the entry's own `field`.
struct CropEntrySlot
{
    std::string field; // empty for an entry of the list
    int listIndex = -1;
    CropEntry entry;
};
std::vector<CropEntrySlot> cropEntrySlots(const base::Json &data);

// A stored session document.
struct CropSession
{
    QString id;
    QString status; // "open" or "closed"
    qint64 openTimeMs = 0;
    QString openedBy;
    CropBuckets capital;
    // The `entries` list of an older session first, then the entry fields (kCropEntryPrefix)
    // by time; a field that is no map (a removed entry) is left out.
    std::vector<CropEntry> entries;
    qint64 closeTimeMs = 0; // 0 when missing
    QString closedBy;
    base::Json summary = base::Json::object();

    bool isOpen() const { return status == QLatin1String("open"); }
    // Missing fields read as empty maps, empty lists and 0.
    static CropSession fromJson(const QString &id, const base::Json &data);
};

// What a session's entries come to against its capital.
struct CropFigures
{
    CropBuckets capital;
    CropBuckets paid;
    // capital − paid per bucket; below zero when more was paid than was held.
    CropBuckets remaining;
    // Kilograms per crop name, in the order each name first occurs.
    std::vector<std::pair<QString, double>> weightBy;
    double totalWeightKg = 0;

    // A bucket's line is shown when it is a kip bucket, or when its capital or what was paid
    // from it is not zero.
    bool showsLine(CropBucket bucket) const;
    // The closing `summary` map: `weightBy`, `paid`, `remaining`.
    base::Json summaryJson() const;
};

CropFigures cropFigures(const CropBuckets &capital, const std::vector<CropEntry> &entries);
inline CropFigures cropFigures(const CropSession &session)
{
    return cropFigures(session.capital, session.entries);
}

// The figures a closed session stored: its `weightBy`, `paid` and `remaining` (missing:
// empty and 0).
CropFigures storedCropSummary(const CropSession &session);

} // namespace core
