/*
 * Converts a ticket type into editable text fields and back, with no widget involved. `of` fills
 * the form from a stored type, `rate` derives the tariff from the current fields, and both
 * `example` and `save` work from that derived tariff, so the fees previewed belong to the tariff
 * that gets stored. Prices are checked in `save`; until then a field without a number counts as 0.
 */
#include "ui/tickets/ticket_type_form.h"

#include "core/common/num_input.h"
#include "core/tables/service_line.h"

namespace ui {

namespace {

QString groupedAmount(qint64 value)
{
    return core::groupThousands(QString::number(value));
}

} // namespace

TicketTypeForm TicketTypeForm::of(const std::optional<core::TicketType> &type)
{
    TicketTypeForm f;
    f.base = type;
    if (!type)
        return f;
    f.name = type->name;
    f.kind = type->kind;
    // Amounts of 0 become empty fields, and `number` reads an empty field as 0, so both directions
    // agree.
    f.price = type->price >= 1 ? groupedAmount(type->price) : QString();
    f.timed = type->kind == core::TicketKind::Parking && type->rate.has_value();
    if (type->rate) {
        f.hour = groupedAmount(type->rate->perHour);
        f.first = type->rate->firstHour >= 1 ? groupedAmount(type->rate->firstHour) : QString();
        f.cap = type->rate->dayCap >= 1 ? groupedAmount(type->rate->dayCap) : QString();
        f.block = type->rate->blockMin;
        f.grace = type->rate->graceMin;
    }
    f.icon = type->icon;
    f.color = type->color;
    f.active = type->active;
    return f;
}

qint64 TicketTypeForm::number(const QString &text)
{
    return core::tryParseInt(text.trimmed()).value_or(0);
}

void TicketTypeForm::setKind(core::TicketKind k)
{
    // The swap is one-way: going back to Entry leaves "moto" in place.
    kind = k;
    if (k == core::TicketKind::Parking && icon == u"ticket")
        icon = QStringLiteral("moto");
}

std::optional<core::TimeRate> TicketTypeForm::rate() const
{
    if (kind != core::TicketKind::Parking || !timed)
        return std::nullopt;
    // The values are positional and must stay in the order core::TimeRate takes them.
    return core::TimeRate{number(hour), number(first), block, 0, grace, number(cap), 500};
}

std::vector<std::pair<QString, QString>> TicketTypeForm::example(const QString &currencyWord) const
{
    const std::optional<core::TimeRate> r = rate();
    // Either price is enough for a tariff; `save` applies the same test.
    if (!r || (r->perHour <= 0 && r->firstHour <= 0))
        return {};
    std::vector<std::pair<QString, QString>> rows;
    for (const qint64 minutes : {8, 70, 190, 600}) {
        const core::Duration stay = std::chrono::minutes(minutes);
        rows.emplace_back(QStringLiteral("ຈອດ ") + core::durationText(stay),
                core::svcMoney(r->charge(stay)) + u' ' + currencyWord);
    }
    return rows;
}

std::variant<QString, core::TicketType> TicketTypeForm::save(qint64 nowMs) const
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("ໃສ່ຊື່ປະເພດ");
    const std::optional<core::TimeRate> r = rate();
    if (r && r->perHour <= 0 && r->firstHour <= 0)
        return QStringLiteral("ໃສ່ລາຄາຕໍ່ຊົ່ວໂມງ");
    if (!r && number(price) <= 0)
        return QStringLiteral("ໃສ່ລາຄາ");
    core::TicketType start;
    if (base) {
        start = *base;
    } else {
        start.id = core::newTicketTypeId(nowMs);
        start.name = trimmed;
    }
    core::TicketTypeChanges c;
    c.active = active;
    c.color = color;
    c.icon = icon;
    c.kind = kind;
    c.name = trimmed;
    // A tariff overrides the flat price: price 5000 with 3000 per hour stores price 0 and the
    // rate.
    c.price = r ? 0 : number(price);
    c.rate = r;
    return start.copyWith(c);
}

} // namespace ui
