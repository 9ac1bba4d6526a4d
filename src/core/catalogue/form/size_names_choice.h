#pragma once

// Size names in the product dialogs: the category a product takes its names from, the
// summary line the dialogs show, and the state of the dialog where the product's own names
// are chosen (inherit the category's, a preset, or typed). Values; UI thread or any.

#include "core/catalogue/category_def.h"
#include "core/common/ordered_map.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

namespace core {

// The size names of the first category whose value is `key`; empty when none has it.
TextMap categorySizeNames(const QList<CategoryDef> &categories, const QString &key);

// The size codes a mode sells: S, M, L in "sml", else M and L.
QStringList sizeCodesOf(const QString &saleMode);

// "ຊື່ຂະໜາດ: M / L  (ຕາມໝວດ)": the names of the mode's sizes (with the two-size rule in
// "ml"), then whether they are the category's or the product's own.
QString sizeNamesSummary(
        const TextMap &categoryNames, const QString &saleMode, const TextMap &productNames);

// The chip that keeps the category's names: "ຕາມໝວດ (S / M / L)" by the category's names.
QString inheritChipLabel(const TextMap &categoryNames);

// The state of the size-names dialog while it is open.
class SizeNamesChoice
{
public:
    static inline const QString inherit = QStringLiteral("inherit");
    static inline const QString custom = QString(); // typed names

    // Opens on "inherit" for a product without names, else on the preset with exactly its
    // names, else on the typed names; the three texts take the product's names.
    explicit SizeNamesChoice(const TextMap &productNames);

    const QString &choice() const { return _choice; }
    // The text of "S", "M" or "L".
    QString text(const QString &code) const;
    void setText(const QString &code, const QString &text);

    // Chooses "inherit", the typed names, or a preset by id; a preset fills the three texts
    // ("sml" with the letters themselves).
    void pick(const QString &choice);

    // The map the dialog closes with on "ຕົກລົງ": empty for "inherit", else the texts
    // trimmed, empty ones left out, cut to 12 characters.
    TextMap result() const;

private:
    QString _choice;
    std::array<QString, 3> _texts; // S, M, L
};

} // namespace core
