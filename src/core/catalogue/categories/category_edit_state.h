#pragma once

// The state of the category edit dialog: name, icon, the kind the owner chose (none until a
// kind chip is tapped), the size-name preset and the three size texts, and the record the
// dialog saves. Value type; UI thread.

#include "core/catalogue/category_def.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace core {

// The 83 icon keys the dialog offers, in order.
const QStringList &categoryIconKeys();

// The four kinds offered (topping is reached only by inference) and what each does.
struct CategoryKindOption
{
    QString kind;
    QString explanation;
};
const QList<CategoryKindOption> &categoryKindOptions();
// The explanation of one of the four kinds; empty for any other.
QString categoryKindExplanation(const QString &kind);

class CategoryEditState
{
public:
    explicit CategoryEditState(std::optional<CategoryDef> existing = std::nullopt);

    bool isNew() const { return !_existing.has_value(); }
    QString name;
    QString icon = QStringLiteral("box");
    QString chosenKind; // empty: not chosen

    // The chosen kind, else what the name, key and icon suggest.
    QString shownKind() const;

    const QString &presetId() const { return _presetId; }
    // Takes a preset's names (empty where it has none); "sml" empties all three.
    void applyPreset(const QString &id);
    // The typed names; the texts stay.
    void chooseCustom() { _presetId.clear(); }
    QString sizeText(const QString &code) const;
    void setSizeText(const QString &code, const QString &text);

    // The record "ບັນທຶກ" closes with; none while the trimmed name is empty. The key stays on
    // rename; the kind only when chosen; the names through parseSizeNames.
    std::optional<CategoryDef> result() const;

private:
    std::optional<CategoryDef> _existing;
    QString _presetId;
    std::array<QString, 3> _sizes; // S, M, L
};

} // namespace core
