#pragma once

// The texts of the crop-buying screens, worked out from a session's records and figures:
// numbers as "#,###.##", typed numbers read with their thousands commas, the remaining line of
// each bucket, an entry's lines, the add dialog's preview and its rule, the close dialog's and
// the history card's lines. Baht figures carry "ບາດ" and kip ones "₭". Pure; any thread.

#include "core/agri/crop_session.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace core {

// "#,###.##": grouped, at most two decimals, no trailing zeros, "0" for zero.
QString cropNumber(double value);
// A typed number with its "," removed; 0 for text that is no number.
double cropInput(const QString &text);
// "₭" for a kip bucket or currency, "ບາດ" for baht.
QString cropUnit(CropBucket bucket);
QString cropUnitOf(const QString &ccy);

// The label of a bucket's line in the running view ("💵 ສົດ ກີບ", ...).
QString cropBucketLabel(CropBucket bucket);
// The bucket's remaining figure with its unit.
QString cropRemainingText(const CropFigures &figures, CropBucket bucket);

// "weight kg × price · 🏦 ໂອນ" (or "💵 ສົດ").
QString cropEntrySubtitle(const CropEntry &entry);
// The amount with its unit.
QString cropEntryAmount(const CropEntry &entry);

// The add dialog: "ຈຳນວນເງິນ = amount unit" of the unrounded product, and whether "ເພີ່ມ" may be
// pressed (weight and price a kilo above 0).
QString cropPreview(double weightKg, UnitCost pricePerKg, const QString &ccy);
bool cropCanAdd(double weightKg, UnitCost pricePerKg);
// The name an entry is stored under: the typed one (trimmed) for the custom chip, else the
// chip's; none when empty.
inline const QString kCropCustom = QStringLiteral("__custom__");
std::optional<QString> cropEntryName(const QString &chip, const QString &typed);

// "• name: weight kg" per crop.
QStringList cropWeightLines(const CropFigures &figures);
// "ສົດ: kip ₭ · baht ບາດ\nໂອນ: kip ₭ · baht ບາດ", a baht part only when it is not 0.
QString cropTwoLines(const CropBuckets &amounts);
// "dd/MM/yy HH:mm" of the closing time, "-" without one.
QString cropClosedAt(const CropSession &session);
// The history card's paid and remaining lines (kip buckets only).
QString cropHistoryPaid(const CropFigures &figures);
QString cropHistoryRemaining(const CropFigures &figures);

} // namespace core
