/*
 * Holds the loaded products in a hash by id and the ticks as a separate list of ids, so filtering,
 * reloading and ticking do not disturb one another. Filters, mode, ticks and reloads end in
 * changed(), on which a view asks again for visible() and the counts. Both product lists are
 * worked out on each call from that state, so there is no cached result to keep in step.
 */
#include "ui/labels/label_print_model.h"

#include "core/common/num_input.h"
#include "data/store/pos_repository.h"
#include "ui/printing/printing_services.h"

#include <algorithm>

namespace ui {

LabelPrintModel::LabelPrintModel(data::PosRepository &repo, const PrintingServices &printing,
        QList<core::CategoryChoice> categories, QObject *parent)
    : QObject(parent)
    , _repo(repo)
    , _printing(printing)
    , _categories(std::move(categories))
{
    _repo.documents().changes(
            this, [this](const QString &) { reload(); }, QStringLiteral("products"));
    reload();
}

void LabelPrintModel::reload()
{
    // _order is left as it is: a ticked product that leaves the store and comes back later is
    // ticked again.
    _byId.clear();
    // In the currency the labels are built in, the shop's.
    for (const core::Product &p : _repo.catalogue().loadProducts(_printing.currency()))
        _byId.insert(p.id, p);
    Q_EMIT changed();
}

void LabelPrintModel::setCategory(const QString &value)
{
    _category = value;
    Q_EMIT changed();
}

void LabelPrintModel::setSearch(const QString &text)
{
    _search = text.toLower();
    Q_EMIT changed();
}

void LabelPrintModel::setMode(core::LabelCopyMode mode)
{
    _mode = mode;
    Q_EMIT changed();
}

void LabelPrintModel::setCountText(const QString &text)
{
    // No changed() here: the text comes from the field that shows it, and no row depends on it.
    // count() reads it when printing starts.
    _countText = text;
}

int LabelPrintModel::count() const
{
    // Clamped while still 64 bits wide, so 3000000000 becomes 2147483647 instead of wrapping to a
    // negative number.
    const std::optional<qint64> n = core::tryParseInt(_countText);
    return n ? int(std::clamp<qint64>(*n, INT_MIN, INT_MAX)) : 1;
}

QList<core::Product> LabelPrintModel::visible() const
{
    QList<core::Product> out;
    // An empty _search is contained in every name, so it filters nothing.
    for (const core::Product &p : _byId)
        if ((_category == u"All" || p.category == _category) && p.name.toLower().contains(_search))
            out.append(p);
    // A hash has no dependable order. Equal names fall back to the id, so rows keep their places
    // between rebuilds.
    std::sort(out.begin(), out.end(), [](const core::Product &a, const core::Product &b) {
        return a.name < b.name || (a.name == b.name && a.id < b.id);
    });
    return out;
}

bool LabelPrintModel::allVisibleSelected() const
{
    const QList<core::Product> shown = visible();
    // all_of is true for an empty list, so without the first test a page with no rows would count
    // as fully selected.
    return !shown.isEmpty()
            && std::all_of(shown.cbegin(), shown.cend(), [&](const core::Product &p) { return isSelected(p.id); });
}

void LabelPrintModel::setAllVisible(bool on)
{
    for (const core::Product &p : visible()) {
        // A product already ticked keeps its earlier place in the print order.
        if (on && !_order.contains(p.id))
            _order.append(p.id);
        else if (!on)
            _order.removeAll(p.id);
    }
    Q_EMIT changed();
}

void LabelPrintModel::setSelected(const QString &id, bool on)
{
    if (on && !_order.contains(id))
        _order.append(id);
    else if (!on)
        _order.removeAll(id);
    Q_EMIT changed();
}

QList<core::Product> LabelPrintModel::selectedProducts() const
{
    QList<core::Product> out;
    for (const QString &id : _order)
        if (const auto it = _byId.constFind(id); it != _byId.cend())
            out.append(*it);
    return out;
}

QString LabelPrintModel::subline(const core::Product &p)
{
    // The first match wins: a product with 3 variants and a barcode shows the variants line.
    if (!p.variants.isEmpty())
        return QStringLiteral("👕 %1 ໄຊ/ສີ").arg(p.variants.size());
    if (!p.units.isEmpty())
        return QStringLiteral("📦 %1 ໜ່ວຍ").arg(p.units.size());
    if (!p.barcode.trimmed().isEmpty())
        return QStringLiteral("ບາໂຄດ: ") + p.barcode;
    return QStringLiteral("ບາໂຄດ: ຈະສ້າງໃຫ້");
}

} // namespace ui

#include "moc_label_print_model.cpp"
