/*
 * Turns stored crop-session documents into typed records and works out their figures. Small
 * readers fetch one field each and fall back to 0, empty text or an empty container when it is
 * missing or of the wrong type, so the fromJson functions need no checks of their own. An entry's
 * method and currency choose its bucket, and the bucket in turn fixes the currency of the amount.
 * cropFigures adds the entries up afresh, while storedCropSummary reads back the keys that
 * summaryJson writes.
 */
#include "core/agri/crop_session.h"

#include <algorithm>
#include <cmath>

namespace core {

using base::Json;
using base::Money;

namespace {

// The value under `key` of a stored map; null when it or the map is missing.
const Json *cropFieldAt(const Json &map, const char *key)
{
    if (!map.is_object())
        return nullptr;
    auto it = map.find(key);
    return it == map.end() ? nullptr : &*it;
}

// A stored number as a double; anything else, missing or null, is 0.
double cropNumberAt(const Json &map, const char *key)
{
    const Json *v = cropFieldAt(map, key);
    if (!v || !v->is_number())
        return 0;
    const double d = v->get<double>();
    // Infinity or NaN would spread through every later sum, so it counts as 0.
    return std::isfinite(d) ? d : 0;
}

// Integers are read directly, without a detour through double that could lose digits above 2^53. A
// stored real is cut to its whole part: 1500.9 gives 1500.
qint64 cropMsAt(const Json &map, const char *key)
{
    const Json *v = cropFieldAt(map, key);
    if (v && v->is_number_integer())
        return v->get<qint64>();
    return qint64(cropNumberAt(map, key));
}

QString cropTextAt(const Json &map, const char *key)
{
    const Json *v = cropFieldAt(map, key);
    return v && v->is_string() ? base::toQ(v->get<std::string>()) : QString();
}

// Returns a copy that has the requested shape, array or object, so callers can iterate over it
// without testing. A map where a list is expected reads as an empty list.
Json cropChildAt(const Json &map, const char *key, bool list)
{
    const Json *v = cropFieldAt(map, key);
    if (v && (list ? v->is_array() : v->is_object()))
        return *v;
    return list ? Json::array() : Json::object();
}

} // namespace

const char *cropBucketKey(CropBucket bucket)
{
    switch (bucket) {
    case CropBucket::CashKip: return "cashKip";
    case CropBucket::CashBaht: return "cashBaht";
    case CropBucket::TransferKip: return "transferKip";
    case CropBucket::TransferBaht: return "transferBaht";
    }
    // Reached only by a value outside the enum; such a value falls back to the first bucket's key.
    return "cashKip";
}

bool isBahtBucket(CropBucket bucket)
{
    return bucket == CropBucket::CashBaht || bucket == CropBucket::TransferBaht;
}

QString cropBucketCurrency(CropBucket bucket)
{
    return isBahtBucket(bucket) ? QStringLiteral("THB") : QStringLiteral("LAK");
}

CropBucket cropBucketOf(const QString &method, const QString &ccy)
{
    const bool transfer = method == QLatin1String("transfer");
    const bool baht = ccy == QLatin1String("THB");
    if (transfer)
        return baht ? CropBucket::TransferBaht : CropBucket::TransferKip;
    return baht ? CropBucket::CashBaht : CropBucket::CashKip;
}

// Gives each slot a zero in its own currency, so the baht buckets hold THB before anything is set
// or added.
CropBuckets::CropBuckets()
{
    for (CropBucket b : kCropBuckets)
        _amounts[size_t(b)] = Money::ofUnits(0, cropBucketCurrency(b));
}

void CropBuckets::set(CropBucket bucket, qint64 units)
{
    _amounts[size_t(bucket)] = Money::ofUnits(units, cropBucketCurrency(bucket));
}

// Only the units of `amount` are used and its currency is not compared, so the caller must pass
// money already in the bucket's currency. cropFigures meets this because an entry's amount is
// built with the currency of that entry's own bucket.
void CropBuckets::add(CropBucket bucket, const Money &amount)
{
    set(bucket, at(bucket).units() + amount.units());
}

CropBuckets CropBuckets::fromJson(const Json &map)
{
    CropBuckets out;
    for (CropBucket b : kCropBuckets)
        out._amounts[size_t(b)] =
                Money::fromDouble(cropNumberAt(map, cropBucketKey(b)), cropBucketCurrency(b));
    return out;
}

Json CropBuckets::toJson() const
{
    Json out = Json::object();
    for (CropBucket b : kCropBuckets)
        out[cropBucketKey(b)] = at(b).toDouble();
    return out;
}

CropEntry CropEntry::purchase(const QString &name, double weightKg, UnitCost pricePerKg,
        const QString &method, const QString &ccy, qint64 ms)
{
    CropEntry e;
    e.name = name;
    e.weightKg = weightKg;
    e.pricePerKg = pricePerKg;
    e.method = method;
    e.ccy = ccy;
    e.ms = ms;
    // bucket() reads method and ccy, so both must be assigned before this line. For example, 12.5
    // kg at 1,000.5 kip is 12,506.25, kept as 12,506.
    e.amount = pricePerKg.of(weightKg, cropBucketCurrency(e.bucket()));
    return e;
}

CropEntry CropEntry::fromJson(const Json &map)
{
    CropEntry e;
    e.name = cropTextAt(map, "name");
    e.weightKg = cropNumberAt(map, "weight");
    e.pricePerKg = UnitCost(cropNumberAt(map, "pricePerKg"));
    e.method = cropTextAt(map, "method");
    e.ccy = cropTextAt(map, "ccy");
    e.ms = cropMsAt(map, "ms");
    // The stored amount is taken as it stands, not recomputed from weight and price, so an old
    // entry keeps the sum that was recorded. Like in purchase(), method and ccy have to be filled
    // in first.
    e.amount = Money::fromDouble(cropNumberAt(map, "amount"), cropBucketCurrency(e.bucket()));
    return e;
}

Json CropEntry::toJson() const
{
    Json out = Json::object();
    out["name"] = base::toStd(name);
    out["weight"] = base::jReal(weightKg);
    out["pricePerKg"] = base::jReal(pricePerKg.perUnit());
    out["amount"] = amount.toDouble();
    out["method"] = base::toStd(method);
    out["ccy"] = base::toStd(ccy);
    out["ms"] = ms;
    return out;
}

QStringList cropNames()
{
    return {QStringLiteral("ຢາງພາລາ"), QStringLiteral("ມັນຕົ້ນ"), QStringLiteral("ສາລີ"),
            QStringLiteral("ໝາກເດືອຍ"), QStringLiteral("ກາເຟ"), QStringLiteral("ຖົ່ວດິນ"),
            QStringLiteral("ເຂົ້າ")};
}

std::vector<CropEntrySlot> cropEntrySlots(const Json &data)
{
    std::vector<CropEntrySlot> slots;
    int index = 0;
    // The index advances for each list item, even one that is no map and reads as an empty entry,
    // so it stays equal to the item's position in the stored array.
    for (const Json &item : cropChildAt(data, "entries", true))
        slots.push_back({std::string(), index++, CropEntry::fromJson(item)});
    std::vector<CropEntrySlot> own;
    if (data.is_object())
        for (auto it = data.begin(); it != data.end(); ++it)
            if (it.key().starts_with(kCropEntryPrefix) && it.value().is_object())
                own.push_back({it.key(), -1, CropEntry::fromJson(it.value())});
    // Entries with equal times are ordered by field name, so the result does not depend on how the
    // document orders its keys: at the same ms, "entry_a" comes before "entry_b".
    std::stable_sort(own.begin(), own.end(), [](const CropEntrySlot &a, const CropEntrySlot &b) {
        return a.entry.ms != b.entry.ms ? a.entry.ms < b.entry.ms : a.field < b.field;
    });
    for (CropEntrySlot &slot : own)
        slots.push_back(std::move(slot));
    return slots;
}

CropSession CropSession::fromJson(const QString &id, const Json &data)
{
    CropSession s;
    s.id = id;
    s.status = cropTextAt(data, "status");
    s.openTimeMs = cropMsAt(data, "openTimeMs");
    s.openedBy = cropTextAt(data, "openedBy");
    s.capital = CropBuckets::fromJson(cropChildAt(data, "capital", false));
    // Only the entries are kept here; a caller that needs to know where each one is stored uses
    // cropEntrySlots itself.
    for (CropEntrySlot &slot : cropEntrySlots(data))
        s.entries.push_back(std::move(slot.entry));
    s.closeTimeMs = cropMsAt(data, "closeTimeMs");
    s.closedBy = cropTextAt(data, "closedBy");
    s.summary = cropChildAt(data, "summary", false);
    return s;
}

bool CropFigures::showsLine(CropBucket bucket) const
{
    return !isBahtBucket(bucket) || !capital.at(bucket).isZero() || !paid.at(bucket).isZero();
}

Json CropFigures::summaryJson() const
{
    Json weights = Json::object();
    for (const auto &[name, kg] : weightBy)
        weights[base::toStd(name)] = base::jReal(kg);
    Json out = Json::object();
    out["weightBy"] = std::move(weights);
    out["paid"] = paid.toJson();
    out["remaining"] = remaining.toJson();
    return out;
}

CropFigures cropFigures(const CropBuckets &capital, const std::vector<CropEntry> &entries)
{
    CropFigures f;
    f.capital = capital;
    for (const CropEntry &e : entries) {
        f.paid.add(e.bucket(), e.amount);
        // A linear search instead of a sorted map keeps the crops in order of first purchase.
        // Names must match exactly to share a line: 10 kg and 5 kg under one name make 15 kg.
        auto it = std::find_if(f.weightBy.begin(), f.weightBy.end(),
                [&](const auto &line) { return line.first == e.name; });
        if (it == f.weightBy.end())
            f.weightBy.emplace_back(e.name, e.weightKg);
        else
            it->second += e.weightKg;
        f.totalWeightKg += e.weightKg;
    }
    // Runs after the loop, once paid is complete. Capital of 1,000,000 with 400,000 and 700,000
    // paid leaves -100,000; the shortfall is kept, not clamped to 0.
    for (CropBucket b : kCropBuckets)
        f.remaining.set(b, capital.at(b).units() - f.paid.at(b).units());
    return f;
}

// Nothing is recomputed from the entries, and `remaining` is read rather than derived, so the
// result is what was stored at closing even if the entries say otherwise. Only the total weight is
// summed here, since the summary holds no such key.
CropFigures storedCropSummary(const CropSession &session)
{
    CropFigures f;
    f.capital = session.capital;
    f.paid = CropBuckets::fromJson(cropChildAt(session.summary, "paid", false));
    f.remaining = CropBuckets::fromJson(cropChildAt(session.summary, "remaining", false));
    const Json weights = cropChildAt(session.summary, "weightBy", false);
    for (auto it = weights.begin(); it != weights.end(); ++it) {
        // A weight that is no number counts as 0, but its crop still gets a line.
        const double kg = it->is_number() ? it->get<double>() : 0;
        f.weightBy.emplace_back(base::toQ(it.key()), kg);
        f.totalWeightKg += kg;
    }
    return f;
}

} // namespace core
