#include "data/catalogue/label_code_book.h"

#include "data/store/pos_repository.h"

#include <QHash>
#include <QSet>

namespace data {

namespace {

// Made codes that lost to a code stored meanwhile, each with the stored code the label prints
// instead.
using StoredLabelCodes = QHash<QString, QString>;

// Whether a stored entry is still the one the caller's copy had at its place: only then does
// its code stand for the caller's line (another device may have added or removed variants).
bool sameLabelCodeEntry(const core::ProductVariant &stored, const core::ProductVariant &given)
{
    return stored.size.trimmed() == given.size.trimmed()
            && stored.color.trimmed() == given.color.trimmed();
}

bool sameLabelCodeEntry(const core::ProductUnit &stored, const core::ProductUnit &given)
{
    return stored.name.trimmed() == given.name.trimmed();
}

// Fills a blank stored code with the planned one. Where a code made here (none of `given`)
// meets a stored code of the same entry, that stored code is what the label must carry.
void settleLabelCode(QString &stored, const QString &planned, bool sameEntry,
        const QSet<QString> &given, StoredLabelCodes &winners, bool &changed)
{
    const QString code = planned.trimmed();
    if (code.isEmpty())
        return;
    if (stored.trimmed().isEmpty()) {
        stored = planned;
        changed = true;
    } else if (sameEntry && !given.contains(code) && stored.trimmed() != code) {
        winners.insert(code, stored.trimmed());
    }
}

// `planned` code `i` where the stored entry `i` still has none.
template <class Entry>
bool fillLabelCodes(QList<Entry> &stored, const QList<Entry> &planned, const QSet<QString> &given,
        StoredLabelCodes &winners)
{
    bool changed = false;
    for (qsizetype i = 0; i < stored.size() && i < planned.size(); ++i)
        settleLabelCode(stored[i].barcode, planned[i].barcode,
                sameLabelCodeEntry(stored[i], planned[i]), given, winners, changed);
    return changed;
}

} // namespace

LabelCodeBook::LabelCodeBook(PosRepository &repo)
    : _repo(repo)
{
}

QList<core::LabelItem> LabelCodeBook::ensureAndBuild(const QList<core::Product> &products,
        core::LabelCopyMode mode, int count, const QString &currency)
{
    core::LabelPlan plan;
    _repo.atomically([&] {
        QSet<QString> shopCodes;
        const auto note = [&](const QString &code) {
            if (const QString c = code.trimmed(); !c.isEmpty())
                shopCodes.insert(c);
        };
        for (const core::Product &p :
                _repo.catalogue().loadProducts(currency, PosRepository::Ingredients::Include)) {
            note(p.barcode);
            for (const core::ProductVariant &v : p.variants)
                note(v.barcode);
            for (const core::ProductUnit &u : p.units)
                note(u.barcode);
        }
        plan = core::planLabelItems(products, mode, count, currency, std::move(shopCodes));
        // The codes the caller's products carry: never counted as made here. A made code is
        // unique in the shop and in this call, so it names one line's product entry alone.
        QSet<QString> given;
        for (const core::Product &p : products) {
            given.insert(p.barcode.trimmed());
            for (const core::ProductVariant &v : p.variants)
                given.insert(v.barcode.trimmed());
            for (const core::ProductUnit &u : p.units)
                given.insert(u.barcode.trimmed());
        }
        StoredLabelCodes winners;
        for (const core::LabelCodeUpdate &u : std::as_const(plan.updates)) {
            std::optional<core::Product> stored = _repo.catalogue().productById(u.productId, currency);
            if (!stored)
                continue; // deleted meanwhile: its lines still print with the made codes
            bool changed = false;
            if (u.variants)
                changed = fillLabelCodes(stored->variants, *u.variants, given, winners);
            else if (u.units)
                changed = fillLabelCodes(stored->units, *u.units, given, winners);
            else if (u.barcode)
                settleLabelCode(stored->barcode, *u.barcode, true, given, winners, changed);
            if (changed)
                _repo.catalogue().saveProduct(*stored);
        }
        // A label carries the code a scan finds in the store, not the one that lost.
        for (core::LabelItem &item : plan.items)
            if (const auto won = winners.constFind(item.code); won != winners.cend())
                item.code = *won;
    });
    return plan.items;
}

} // namespace data
