/*
 * Carries a promotion through the editor: fresh() or of() fills the draft, the editor changes its
 * texts and days, and document() builds a new Promotion from them and returns its map. Figures
 * become text through fieldText and are parsed back by fieldValue. document() does not consult
 * refusal(), so a caller must ask that first.
 */
#include "core/checkout/promotion_draft.h"

#include "base/clock.h"
#include "core/checkout/promotion_summary.h"
#include "core/common/num_input.h"

#include <algorithm>

namespace core {

namespace {

// An untouched field of an edited promotion shows what was read (a value of 12.5 stays 12.5,
// the minimum as money shows it), so saving it unchanged writes back what was read.
QString fieldText(DiscountRate value)
{
    // Zero and negative values leave the field empty rather than showing a figure.
    return value.isPositive() ? promotionNumberText(value.figure()) : QString();
}

QString fieldText(const base::Money &minimum)
{
    return minimum.isPositive() ? minimum.format() : QString();
}

double fieldValue(const QString &text)
{
    // Text that does not parse counts as 0 and raises no error; as a minimum, 0 means none.
    return tryParseDouble(text).value_or(0);
}

} // namespace

PromotionDraft PromotionDraft::fresh(const base::Clock &clock)
{
    PromotionDraft d;
    d._start = QDateTime::fromMSecsSinceEpoch(clock.nowMs());
    d._end = QDateTime::fromMSecsSinceEpoch(clock.nowMs() + defaultLengthMs);
    return d;
}

PromotionDraft PromotionDraft::of(const Promotion &existing)
{
    PromotionDraft d;
    d._id = existing.id;
    d._isActive = existing.isActive;
    d.name = existing.name;
    d.type = existing.type;
    d.valueText = fieldText(existing.discountValue);
    d.minimumText = fieldText(existing.minOrderAmount);
    d.targetProductId = existing.targetProductId;
    d._start = existing.startDate;
    d._end = existing.endDate;
    // Keeps each weekday once, so [1, 1, 3] becomes [1, 3]: toggleDay removes a single entry, and
    // a second one would leave the day chosen.
    for (int day : existing.activeDays)
        if (!d._days.contains(day))
            d._days << day;
    return d;
}

void PromotionDraft::toggleDay(int day)
{
    if (!_days.removeOne(day))
        _days << day;
}

QList<int> PromotionDraft::days() const
{
    // Sorts a copy; `_days` itself keeps the order of choosing.
    QList<int> sorted = _days;
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

std::optional<QString> PromotionDraft::refusal() const
{
    if (name.trimmed().isEmpty())
        return QStringLiteral("ກະລຸນາໃສ່ຊື່ໂປຣ");
    // Without a target the engine gives nothing free for this type.
    if (type == Promotion::buyOneGetOne && targetProductId.isEmpty())
        return QStringLiteral("ຊື້1ແຖມ1 ຕ້ອງເລືອກສິນຄ້າເປົ້າໝາຍ");
    return std::nullopt;
}

base::Json PromotionDraft::document(const QString &currency) const
{
    Promotion p;
    p.name = name.trimmed();
    p.type = type;
    // A hidden field counts for nothing.
    p.discountValue = DiscountRate(takesValue() ? fieldValue(valueText) : 0);
    p.minOrderAmount = base::Money::fromDouble(fieldValue(minimumText), currency);
    p.targetProductId = targetProductId;
    p.activeDays = days();
    p.startDate = _start;
    p.endDate = _end;
    p.isActive = _isActive;
    base::Json doc = p.toJson();
    doc.erase("id"); // the document's id is the promotion's
    return doc;
}

} // namespace core
