#pragma once

// The shop's ordered product categories as kept in the shop document (`categories`): the
// default list, how a stored list is read, and the manager's working list with its load and
// save through a CategoryStore (data::ShopCategoryStore over the shop document). Other screens
// read the same field.
//
// Reading keeps every entry that reads and skips only those that do not: one entry of the
// wrong kind must not turn the whole list into the default one, which a save would then
// write over the shop's real categories. For the same reason a shop document that cannot be
// read at all leaves the model without a list, and save is refused until a load succeeds.
// UI thread.

#include "core/catalogue/category_def.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace core {

// "Drink", "Food", "YumTum", "Dessert", "Topping": what a shop starts with, and what the
// manager offers when nothing usable is stored.
const QList<CategoryDef> &defaultCategories();

// The readable entries of a shop document's `categories` with a non-empty value, in stored
// order; the default list when none is.
QList<CategoryDef> categoriesFromShopDoc(const base::Json &shopDoc);

// Where the shop's category list is kept.
class CategoryStore
{
public:
    virtual ~CategoryStore() = default;
    // The shop's stored list as categoriesFromShopDoc reads it; the default list for a shop
    // without a document. Throws when the shop document cannot be read.
    virtual QCoro::Task<QList<CategoryDef>> load(QString shopId) = 0;
    // Writes `categories` alone into the shop's document as a merge.
    virtual QCoro::Task<> save(QString shopId, QList<CategoryDef> categories) = 0;
};

class CategoryManagerModel : public QObject
{
    Q_OBJECT
public:
    enum class PresetUse { Append, Replace };

    // `store` (borrowed) outlives the model.
    CategoryManagerModel(QString shopId, CategoryStore &store, QObject *parent = nullptr);

    const QList<CategoryDef> &categories() const { return _categories; }
    bool isLoading() const { return _loading; }
    bool isSaving() const { return _saving; }
    // The error of the last load when the shop document could not be read; saving is refused
    // while one is held.
    const std::optional<QString> &loadError() const { return _loadError; }

    QCoro::Task<> load();

    // Working-list edits (nothing is stored until save()).
    void resetToDefaults();
    void remove(int index);
    // Drop position `to` as a list reports it: the slot before which the row lands.
    void move(int from, int to);
    // Replaces the row at `index`, or appends when none.
    void put(const CategoryDef &category, std::optional<int> index);
    void usePreset(const QList<CategoryDef> &preset, PresetUse use);

    enum class SaveOutcome { Saved, EmptyList, NotLoaded, Busy };
    // Writes `categories` alone into the shop document as a merge; throws what the facade
    // throws, keeping the working list.
    QCoro::Task<SaveOutcome> save();

Q_SIGNALS:
    void changed();

private:
    QString _shopId;
    CategoryStore *_store;
    QList<CategoryDef> _categories;
    bool _loading = true;
    bool _saving = false;
    std::optional<QString> _loadError;
};

} // namespace core
