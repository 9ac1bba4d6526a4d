/*
 * Plans barcode labels by settling a code for each line, then listing the lines to print and the
 * products whose codes must be stored. planLabelItems first gathers the codes in use, then walks
 * the products, where LabelCodeMaker tries madeLabelCode with rising attempts until a code is
 * free. labelPrintData turns the planned lines into plain text records for printing.
 */
#include "core/catalogue/lists/label_items.h"

#include "base/money.h"
#include "core/money/shop_currency.h"

#include <QByteArray>

#include <cstdint>

namespace core {

namespace {

// FNV-1a over the UTF-8 bytes: the same value for the same text on every run and device.
std::uint32_t labelIdHash(const QString &text)
{
    // The 32-bit FNV start value and, below, its prime; other numbers would give different codes
    // for the same ids.
    std::uint32_t h = 2166136261u;
    for (const char c : text.toUtf8()) {
        // The cast matters because char may be signed: a byte above 127 would otherwise extend its
        // sign into the upper bits and change the hash between platforms.
        h ^= std::uint8_t(c);
        h *= 16777619u;
    }
    return h;
}

class LabelCodeMaker
{
public:
    explicit LabelCodeMaker(QSet<QString> taken)
        : _taken(std::move(taken))
    { }

    QString make(const QString &productId, int suffix)
    {
        for (int attempt = 0;; ++attempt) {
            QString code = madeLabelCode(productId, suffix, attempt);
            if (!_taken.contains(code)) {
                // Reserved at once, so two ids whose hashes share the last six digits still get
                // different codes within one plan.
                _taken.insert(code);
                return code;
            }
        }
    }

private:
    QSet<QString> _taken;
};

QString variantLabelOf(const ProductVariant &v)
{
    // Either part may be missing, giving "M · Red", "M" or an empty text. Blankness is tested on
    // trimmed text, but the stored text is shown.
    QStringList parts;
    if (!v.size.trimmed().isEmpty())
        parts << v.size;
    if (!v.color.trimmed().isEmpty())
        parts << v.color;
    return parts.join(QStringLiteral(" · "));
}

int copiesFor(LabelCopyMode mode, int count, double stock)
{
    switch (mode) {
    case LabelCopyMode::One: return 1;
    case LabelCopyMode::Fixed: return count;
    // Whole pieces only: 3.7 gives 3 labels and 0.4 gives none. Callers drop lines whose result is
    // not above 0.
    case LabelCopyMode::ByStock: return stock > 0 ? int(stock) : 0;
    }
    return 1;
}

} // namespace

QString madeLabelCode(const QString &productId, int suffix, int attempt)
{
    // The attempt goes into the hashed text, not into the code, so a retry keeps the code's
    // length.
    const QString key = attempt > 0 ? productId + QLatin1Char('#') + QString::number(attempt)
                                    : productId;
    // Zero padding keeps the width fixed: a remainder of 42 with suffix 7 gives "2", "000042" and
    // "07", so "200004207".
    const QString six = QStringLiteral("%1").arg(labelIdHash(key) % 1000000u, 6, 10, QLatin1Char('0'));
    return QLatin1Char('2') + six + QStringLiteral("%1").arg(suffix, 2, 10, QLatin1Char('0'));
}

LabelPlan planLabelItems(const QList<Product> &products, LabelCopyMode mode, int count,
        const QString &currency, QSet<QString> shopCodes)
{
    // Codes already on the products of this call count as taken too.
    for (const Product &p : products) {
        // All products are gathered before any code is made, so an early product cannot be given a
        // code that a later one already carries.
        shopCodes.insert(p.barcode.trimmed());
        for (const ProductVariant &v : p.variants)
            shopCodes.insert(v.barcode.trimmed());
        for (const ProductUnit &u : p.units)
            shopCodes.insert(u.barcode.trimmed());
    }
    // Blank barcodes were inserted along with the rest; they are no codes and are taken out again.
    shopCodes.remove(QString());
    LabelCodeMaker maker(std::move(shopCodes));

    LabelPlan plan;
    for (const Product &p : products) {
        // Variants take precedence: a product that also has units gets labels for its variants
        // alone.
        if (!p.variants.isEmpty()) {
            QList<ProductVariant> kept;
            bool changed = false;
            for (int i = 0; i < int(p.variants.size()); ++i) {
                ProductVariant v = p.variants[i];
                v.barcode = v.barcode.trimmed();
                if (v.barcode.isEmpty()) {
                    // The suffix is the variant's position. The code is made before the copies are
                    // counted, so a variant without stock is still given one to store.
                    v.barcode = maker.make(p.id, i);
                    changed = true;
                }
                kept << v;
                const int copies = copiesFor(mode, count, double(v.stock));
                if (copies > 0)
                    plan.items << LabelItem{p.name, variantLabelOf(v), v.barcode,
                            shopMoney((v.price.isPositive() ? v.price : p.priceM).toDouble(),
                                    currency),
                            copies};
            }
            // The update carries the full list, not just the changed variants. Trimming a stored
            // code alone causes no update.
            if (changed)
                plan.updates << LabelCodeUpdate{p.id, kept, std::nullopt, std::nullopt};
        } else if (!p.units.isEmpty()) {
            QList<ProductUnit> all;
            bool changed = false;
            for (int i = 0; i < int(p.units.size()); ++i) {
                ProductUnit u = p.units[i];
                u.barcode = u.barcode.trimmed();
                if (u.barcode.isEmpty()) {
                    // Starting at 50 keeps unit suffixes apart from the plain product's 0 and from
                    // the first fifty variants.
                    u.barcode = maker.make(p.id, 50 + i);
                    changed = true;
                }
                all << u;
                // No stock is read for a pack unit, so ByStock gives one label, as One does.
                const int copies = mode == LabelCopyMode::Fixed ? count : 1;
                if (copies > 0)
                    plan.items << LabelItem{p.name, u.name, u.barcode,
                            shopMoney(u.price.toDouble(), currency), copies};
            }
            if (changed)
                plan.updates << LabelCodeUpdate{p.id, std::nullopt, all, std::nullopt};
        } else {
            QString code = p.barcode.trimmed();
            if (code.isEmpty()) {
                code = maker.make(p.id, 0);
                plan.updates << LabelCodeUpdate{p.id, std::nullopt, std::nullopt, code};
            }
            // Without tracking, the stock number does not decide the copies, so ByStock prints one
            // label; a tracked product with none left gets no line.
            const int copies = mode == LabelCopyMode::ByStock && !p.trackStock
                    ? 1
                    : copiesFor(mode, count, double(p.stock));
            if (copies > 0)
                plan.items << LabelItem{
                        p.name, QString(), code, shopMoney(p.priceM.toDouble(), currency), copies};
        }
    }
    return plan;
}

QList<LabelPrintData> labelPrintData(const QList<LabelItem> &items)
{
    QList<LabelPrintData> out;
    out.reserve(items.size());
    for (const LabelItem &i : items)
        out << LabelPrintData{i.name, i.sub, i.code, i.price.format(), i.copies};
    return out;
}

} // namespace core
