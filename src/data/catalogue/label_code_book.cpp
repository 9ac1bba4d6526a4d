#include "data/catalogue/label_code_book.h"

#include "data/store/pos_repository.h"

namespace data {

namespace {

// `made` code `i` where the stored entry `i` still has none.
template <class Entry>
bool fillLabelCodes(QList<Entry> &stored, const QList<Entry> &made)
{
    bool changed = false;
    for (qsizetype i = 0; i < stored.size() && i < made.size(); ++i)
        if (stored[i].barcode.trimmed().isEmpty() && !made[i].barcode.trimmed().isEmpty()) {
            stored[i].barcode = made[i].barcode;
            changed = true;
        }
    return changed;
}

} // namespace

LabelCodeBook::LabelCodeBook(PosRepository &repo)
    : _repo(repo)
{
}

QList<core::LabelItem> LabelCodeBook::ensureAndBuild(
        const QList<core::Product> &products, core::LabelCopyMode mode, int count)
{
    core::LabelPlan plan;
    _repo.atomically([&] {
        QSet<QString> shopCodes;
        const auto note = [&](const QString &code) {
            if (const QString c = code.trimmed(); !c.isEmpty())
                shopCodes.insert(c);
        };
        for (const core::Product &p : _repo.loadProducts(PosRepository::Ingredients::Include)) {
            note(p.barcode);
            for (const core::ProductVariant &v : p.variants)
                note(v.barcode);
            for (const core::ProductUnit &u : p.units)
                note(u.barcode);
        }
        plan = core::planLabelItems(products, mode, count, std::move(shopCodes));
        for (const core::LabelCodeUpdate &u : std::as_const(plan.updates)) {
            std::optional<core::Product> stored = _repo.productById(u.productId);
            if (!stored)
                continue; // deleted meanwhile: its lines still print with the made codes
            bool changed = false;
            if (u.variants)
                changed = fillLabelCodes(stored->variants, *u.variants);
            else if (u.units)
                changed = fillLabelCodes(stored->units, *u.units);
            else if (u.barcode && stored->barcode.trimmed().isEmpty()) {
                stored->barcode = *u.barcode;
                changed = true;
            }
            if (changed)
                _repo.saveProduct(*stored);
        }
    });
    return plan.items;
}

} // namespace data
