/*
 * Reads a shop's categories and holds the list while the manager screen edits it. load() fills the
 * list from the store, the editing methods change it in memory only and emit changed(), and save()
 * writes the whole list back. A load that is running or has failed blocks save(), so a list that
 * was never read cannot overwrite the stored one. Both coroutines watch through a QPointer whether
 * the model still exists after the wait.
 */
#include "core/catalogue/categories/category_list.h"

#include "base/error.h"

#include <nlohmann/json.hpp>

#include <QPointer>
#include <QScopeGuard>

#include <algorithm>

namespace core {

const QList<CategoryDef> &defaultCategories()
{
    // No kind is given for these, so it is left to be inferred from the stored value.
    static const QList<CategoryDef> list = {
        CategoryDef(QStringLiteral("Drink"), QStringLiteral("ເຄື່ອງດື່ມ"), QStringLiteral("drink")),
        CategoryDef(QStringLiteral("Food"), QStringLiteral("ອາຫານ"), QStringLiteral("food")),
        CategoryDef(QStringLiteral("YumTum"), QStringLiteral("ຍຳ&ຕຳ"), QStringLiteral("dining")),
        CategoryDef(QStringLiteral("Dessert"), QStringLiteral("ຂອງຫວານ"), QStringLiteral("cake")),
        CategoryDef(QStringLiteral("Topping"), QStringLiteral("ທັອບປິ້ງ"), QStringLiteral("topping")),
    };
    return list;
}

QList<CategoryDef> categoriesFromShopDoc(const base::Json &shopDoc)
{
    QList<CategoryDef> out;
    const auto it = shopDoc.is_object() ? shopDoc.find("categories") : shopDoc.end();
    if (it != shopDoc.end() && it->is_array()) {
        for (const base::Json &entry : *it) {
            if (!entry.is_object())
                continue;
            try {
                CategoryDef c = CategoryDef::fromJson(entry);
                if (!c.value().isEmpty())
                    out << c;
            } catch (const base::Error &) {
                // An entry of the wrong kind is skipped; the others stay.
            }
        }
    }
    // A missing, empty or wholly unusable list gives the defaults, so callers get at least one
    // category.
    return out.isEmpty() ? defaultCategories() : out;
}

CategoryManagerModel::CategoryManagerModel(QString shopId, CategoryStore &store, QObject *parent)
    : QObject(parent)
    , _shopId(std::move(shopId))
    , _store(&store)
{ }

QCoro::Task<> CategoryManagerModel::load()
{
    QPointer<CategoryManagerModel> self(this);
    const QString shopId = _shopId;
    _loading = true;
    _loadError.reset();
    Q_EMIT changed();
    std::optional<QList<CategoryDef>> read;
    // The outcome is kept in locals because the model may be gone when the store answers; members
    // are touched only after the check of self.
    std::optional<QString> error;
    try {
        auto loading = _store->load(shopId);
        read = co_await std::move(loading);
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    _loading = false;
    // On failure the earlier list stays on show and only the error is set.
    if (read)
        _categories = *read;
    else
        _loadError = error;
    Q_EMIT changed();
}

void CategoryManagerModel::resetToDefaults()
{
    _categories = defaultCategories();
    Q_EMIT changed();
}

void CategoryManagerModel::remove(int index)
{
    if (index < 0 || index >= _categories.size())
        return;
    _categories.removeAt(index);
    Q_EMIT changed();
}

void CategoryManagerModel::move(int from, int to)
{
    // `to` is the gap to drop into, counted before the removal, so it may equal the size, meaning
    // after the last entry.
    if (from < 0 || from >= _categories.size() || to < 0 || to > _categories.size())
        return;
    // Taking the entry out shifts the later gaps down by one: in A, B, C, move(0, 2) inserts at 1
    // and gives B, A, C.
    if (from < to)
        --to;
    const CategoryDef c = _categories.takeAt(from);
    _categories.insert(to, c);
    Q_EMIT changed();
}

void CategoryManagerModel::put(const CategoryDef &category, std::optional<int> index)
{
    // Without an index, or with one that no longer fits the list, the category is added at the end
    // and not lost.
    if (index && *index >= 0 && *index < _categories.size())
        _categories[*index] = category;
    else
        _categories.append(category);
    Q_EMIT changed();
}

void CategoryManagerModel::usePreset(const QList<CategoryDef> &preset, PresetUse use)
{
    if (use == PresetUse::Replace) {
        _categories = preset;
    } else {
        for (const CategoryDef &c : preset) {
            // Entries are matched by stored value, so a renamed category counts as present and
            // keeps its label. Those just appended are compared too, so a value repeated in the
            // preset is added once.
            const bool present = std::any_of(_categories.cbegin(), _categories.cend(),
                    [&c](const CategoryDef &have) { return have.value() == c.value(); });
            if (!present)
                _categories.append(c);
        }
    }
    Q_EMIT changed();
}

QCoro::Task<CategoryManagerModel::SaveOutcome> CategoryManagerModel::save()
{
    if (_loading || _loadError)
        co_return SaveOutcome::NotLoaded;
    // An empty list is refused because categoriesFromShopDoc would read it back as the defaults.
    if (_categories.isEmpty())
        co_return SaveOutcome::EmptyList;
    if (_saving)
        co_return SaveOutcome::Busy;
    QPointer<CategoryManagerModel> self(this);
    _saving = true;
    Q_EMIT changed();
    // The guard clears the flag on success and also when the store throws; the exception itself
    // goes on to the caller.
    auto idle = qScopeGuard([self] {
        if (self) {
            self->_saving = false;
            Q_EMIT self->changed();
        }
    });
    auto saving = _store->save(_shopId, _categories);
    co_await std::move(saving);
    co_return SaveOutcome::Saved;
}

} // namespace core

#include "moc_category_list.cpp"
