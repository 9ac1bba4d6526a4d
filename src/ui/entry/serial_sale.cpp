/*
 * Turns a raw IMEI into a cart line and reports the outcome as a value, so the caller decides what
 * to show.
 */
#include "ui/entry/serial_sale.h"

#include "core/common/num_input.h"
#include "core/sale/sale_route.h"

namespace ui {

qint64 warrantyMonthsFrom(const QString &text)
{
    // The text " 1,200 " becomes 1200; text that does not parse gives 0 instead of stopping the
    // sale.
    const std::optional<qint64> months = core::tryParseInt(core::stripThousands(text.trimmed()));
    return months.value_or(0);
}

SerialAdd addImei(const core::Cart &cart, const core::Product &product, const QString &imei,
        const QString &variantLabel, const QString &warrantyText, const QString &currency,
        const std::function<bool(const core::CartItem &)> &add)
{
    // The trimmed code is what gets compared, put on the line and shown, so " 123 " and "123"
    // count as the same unit.
    const QString code = imei.trimmed();
    if (code.isEmpty())
        return {SerialAdd::Kind::Blank, QStringLiteral("ສະແກນ/ພິມ IMEI ກ່ອນ")};
    for (const core::CartItem &line : cart.lines())
        if (line.product.id == product.id && line.imei == code)
            return {SerialAdd::Kind::InCart, QStringLiteral("ເຄື່ອງນີ້ຢູ່ໃນກະຕ່າແລ້ວ: ") + code};
    const core::CartItem line = core::serialLine(
            product, code, variantLabel, warrantyMonthsFrom(warrantyText), currency);
    if (!add(line))
        return {SerialAdd::Kind::Refused, {}};
    return {SerialAdd::Kind::Added,
            QStringLiteral("✅ ເພີ່ມ ") + product.name + QStringLiteral(" (IMEI: ") + code + u')'};
}

} // namespace ui
