#include "ui/pos/product_card.h"

#include "base/clock.h"
#include "base/money.h"
#include "core/catalogue/category_kind.h"
#include "core/catalogue/product_expiry.h"
#include "core/catalogue/product_labels.h"
#include "core/catalogue/product_specs.h"
#include "core/sale/barcode_lookup.h"

#include <QStringList>

namespace ui {

namespace {

const core::CategoryDef *categoryOf(
        const core::Product &product, const QList<core::CategoryDef> *categories)
{
    if (!categories)
        return nullptr;
    for (const core::CategoryDef &c : *categories)
        if (c.value() == product.category)
            return &c;
    return nullptr;
}

void priceBlock(const core::Product &p, const QList<core::CategoryDef> &categories, CardInfo &out)
{
    if (!p.variants.isEmpty()) {
        qint64 stock = 0;
        for (const core::ProductVariant &v : p.variants)
            stock += v.stock;
        out.priceLine = core::productAmountText(p, p.priceM);
        out.secondLine = QStringLiteral("%1 ໄຊ/ສີ · ເຫຼືອ %2").arg(p.variants.size()).arg(stock);
        return;
    }
    if (!p.units.isEmpty()) {
        out.priceLine = core::productAmountText(p, p.units.first().price);
        out.secondLine = p.units.first().name;
        if (p.units.size() >= 2)
            out.secondLine += QStringLiteral(" +%1").arg(p.units.size() - 1);
        return;
    }
    out.priceLine = core::productPriceLabel(p);
    if (!p.deviceType.isEmpty() && p.trackStock) {
        out.secondLine = (p.serialized ? QStringLiteral("📱 ") : QStringLiteral("🎧 "))
                + QString::number(p.stock) + u' '
                + (p.serialized ? QStringLiteral("ເຄື່ອງ") : QStringLiteral("ອັນ"));
        out.secondLineAlert = p.stock <= 0;
        return;
    }
    const SizeNames names = sizeNamesOf(p, categories);
    if (p.priceS > 0) {
        out.secondLine = QStringLiteral("%1: %2 · %3: %4")
                                 .arg(names.s, base::formatWhole(p.priceS), names.l,
                                         base::formatWhole(p.priceL));
    } else if (p.priceL > 0) {
        out.secondLine = QStringLiteral("%1: %2").arg(names.l, base::formatWhole(p.priceL));
    }
}

} // namespace

SizeNames sizeNamesOf(const core::Product &product, const QList<core::CategoryDef> &categories,
        const core::CategoryDef *category)
{
    if (!category)
        category = categoryOf(product, &categories);
    const core::TextMap catNames = category ? category->sizeNames() : core::TextMap();
    const core::SizeMode mode = product.priceS > 0 ? core::SizeMode::ThreeSizes
                                                   : core::SizeMode::TwoSizes;
    auto name = [&](const char *code) {
        return core::sizeName(QString::fromLatin1(code), catNames, product.sizeNames, mode);
    };
    return {name("S"), name("M"), name("L")};
}

CardInfo describeCard(const core::Product &p, const CardContext &context)
{
    static const QList<core::Product> none;
    static const QList<core::CategoryDef> noCategories;
    const QList<core::CategoryDef> &categories
            = context.categories ? *context.categories : noCategories;
    CardInfo out;
    out.name = p.name;
    out.image = p.image.trimmed();
    const core::CategoryDef *category = categoryOf(p, &categories);
    out.iconKey = category ? category->icon() : QStringLiteral("box");

    if (!context.allowNegativeStock) {
        out.soldOut = p.soldOut()
                || core::recipeOutOfStock(p, context.ingredients ? *context.ingredients : none);
    }
    out.sellable = !out.soldOut && p.isAvailable;
    out.recipeBadge = !p.recipe.isEmpty();
    if (p.lowStock())
        out.lowStock = p.sellableStock();

    const base::Clock &clock = context.clock ? *context.clock : base::Clock::system();
    if (const auto days = core::daysUntilExpiry(p.expiryDate, clock); days && *days <= 30) {
        out.expired = *days < 0;
        out.expiryText = out.expired ? QStringLiteral("ໝົດອາຍຸ")
                                     : QStringLiteral("ໃກ້ໝົດ %1ວ").arg(*days);
    }

    if (!p.deviceType.isEmpty() && !p.specs.isEmpty()) {
        QStringList values;
        for (const auto &[name, value] : core::orderedSpecs(p)) {
            if (values.size() == 4)
                break;
            values << value;
        }
        out.specLine = values.join(QStringLiteral(" · "));
    }
    priceBlock(p, categories, out);
    return out;
}

} // namespace ui
