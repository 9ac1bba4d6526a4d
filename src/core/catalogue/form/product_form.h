#pragma once

// The form of the add and edit product dialogs: every text, flag and list the user edits,
// the sale mode with the category and mode rules, prices in a foreign currency, the device
// details, and the product the form saves. The dialogs bind their widgets to this and hold no
// rules; the form writes nothing, the caller stores what save() returns.
//
// Invariants:
//  1. The units list is empty unless the sale mode is "units", the variants list unless it is
//     "variants", from the first category or mode change on. Before any change an edited
//     product keeps its lists (a device with variants keeps them).
//  2. The two-size flag is on exactly in "ml" and "sml" after a category or mode change; an
//     edited product starts with it on when it had a small or large price, so such a price
//     survives a save in any mode.
//  3. Money texts are in the price currency; save() stores base-currency (kip) amounts. The
//     cost is converted unrounded, every price to a whole number (the main one rounded once
//     where it becomes money).
//  4. A product priced in a currency this device has no rate for is shown in that currency
//     through the product's own ratio of foreign to base price, and saved back through the
//     same ratio: amounts that were not changed keep their stored base value exactly.
//  5. Detail texts of names the current device type does not show stay in the form, so
//     switching back shows them again; only the current type's names are saved.
// Value type; UI thread.

#include "core/catalogue/category_def.h"
#include "core/catalogue/form/form_rows.h"
#include "core/catalogue/product.h"
#include "core/common/ordered_map.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace base {
class Prefs;
}

namespace core {

// "2026-03-05 14:07:09.123", with three more digits when the microseconds are not zero: the
// id of a product added at that local time.
QString productIdAt(qint64 epochMicros);

// A figure as a form shows it, in the product's price currency (which may hold satang): whole
// figures as their digits, others with exactly two decimals, grouped by thousands ("53,750",
// "2.50").
QString formMoneyText(UnitCost figure);

class ProductForm
{
public:
    enum class Kind { Add, Edit };

    struct Choice
    {
        QString value;
        QString label;
        friend bool operator==(const Choice &, const Choice &) = default;
    };

    struct ExpiryRange
    {
        QDate first;
        QDate last;
        QDate initial;
    };

    // A new product in `defaultCategory` when the list has it, else the first category, else
    // "Drink"; the mode and device type the category proposes.
    static ProductForm forAdd(const QString &defaultCategory, QList<CategoryDef> categories);
    // The product's values, its prices in its own currency, and the mode its data shows.
    static ProductForm forEdit(const Product &product, QList<CategoryDef> categories);

    Kind kind() const { return _kind; }
    bool isEdit() const { return _kind == Kind::Edit; }
    const QList<CategoryDef> &categories() const { return _categories; }

    // --- Texts and flags bound to fields ---------------------------------------------------
    QString name;
    QString priceMText; // the main price (size M, the starting price, or the only one)
    QString priceSText;
    QString priceLText;
    QString costText;
    QString wholesaleText;
    QString stockText;
    QString barcode;
    QString warrantyText;
    QString lowStockText; // never shown
    QString brand;
    QString unit; // the counting unit of an ingredient
    QString expiry; // "2027-03-05", empty when none
    QString image;
    QString toppingFor = QStringLiteral("all");
    bool cheese = false;
    bool available = true; // edit only
    bool trackStock = false;
    bool brandOpen = false;
    bool isIngredient = false;
    QList<FormUnit> units; // prices in the price currency
    QList<FormVariant> variants; // prices in the price currency
    QList<RecipeLine> recipe;
    TextMap sizeNames;
    TextMap variantAxes;

    // --- Category and sale mode -------------------------------------------------------------
    const QString &category() const { return _category; }
    // The category's record, or a stand-in (icon "box") for a value the list lacks.
    CategoryDef categoryRecord() const;
    // The drop-down's items in list order; the edit form adds its lost category as
    // "<value> (ເກົ່າ)".
    QList<Choice> categoryChoices() const;
    // Takes the category and the mode, device type and serial flag it proposes (invariant 1).
    void chooseCategory(const QString &value);
    const QString &saleMode() const { return _saleMode; }
    // The user's pick, the current one too: serial on exactly in "it"; the device type stays.
    void chooseMode(const QString &mode);
    bool twoSizes() const { return _twoSizes; }
    // The icon key of the picture placeholder: the category's, "box" when it is not listed.
    QString placeholderIcon() const;

    // --- Sizes ------------------------------------------------------------------------------
    TextMap categorySizeNames() const;
    // The display name of size "S", "M" or "L" (M takes S's name in "ml").
    QString sizeLabel(const QString &code) const;
    QString priceLabel(const QString &code) const;
    // Turns the priced sizes into variants and moves to "variants" (the prices stay in the
    // price currency until the save converts them).
    void sizesToVariants();
    static QString sizesToVariantsMessage();

    // --- What the form shows ----------------------------------------------------------------
    bool showsOtherBrand() const; // the brand button or field outside "it"
    bool showsBrandButton() const; // "+ ຍີ່ຫໍ້ (ຖ້າມີ)" in place of the field
    bool showsStockBlock() const;
    bool showsSizeStockHint() const;

    // --- Devices ----------------------------------------------------------------------------
    const QString &deviceType() const { return _deviceType; }
    void setDeviceType(const QString &code); // empty: "phone"
    bool serialized() const { return _serialized; }
    void setSerialized(bool on) { _serialized = on; }
    // The detail names of the current type; "ລາຍລະອຽດ" alone for a type without names.
    QStringList specLabels() const;
    QString specText(const QString &label) const { return _specTexts.value(label); }
    // Makes the text of a name the first time it is shown.
    void ensureSpec(const QString &label);
    void setSpecText(const QString &label, const QString &text);
    const TextMap &specTexts() const { return _specTexts; }
    // The current type's non-blank details, trimmed, in name order.
    TextMap collectSpecs() const;

    // --- Currency ---------------------------------------------------------------------------
    // Reads the device's rates when foreign prices are switched on; else leaves none.
    void loadRates(const base::Prefs &prefs);
    const AmountMap &rates() const { return _rates; }
    bool showsCurrencyRow() const;
    // "₭ ກີບ" then each currency with a rate above 0.
    QList<Choice> currencyChoices() const;
    // " ລາຄາເປັນ THB (1 THB = 612 ກີບ)", empty for kip.
    QString rateNote() const;
    const QString &priceCurrency() const { return _priceCurrency; }
    void setPriceCurrency(const QString &code); // empty: "LAK"
    QString costLabel() const;
    // The edited product's foreign-to-base ratio; 1 for a new or kip product.
    double factor() const { return _factor; }
    double enteredKip() const;
    UnitCost enteredCostKip() const;
    // A price figure in the price currency as money in kip, rounded once; past what money
    // holds it throws base::MoneyOverflow.
    base::Money kipOf(UnitCost shown) const;
    UnitCost priceForeignVal() const;
    UnitCost costForeignVal() const;
    QList<ProductUnit> unitsKip() const;
    QList<ProductVariant> variantsKip() const;

    // --- Expiry -----------------------------------------------------------------------------
    // 1 January of last year to 1 January ten years on; opens on the set date, else today.
    ExpiryRange expiryRange(const QDate &today) const;
    void setExpiryDate(const QDate &date);
    QString expiryTitle() const;

    // --- Save -------------------------------------------------------------------------------
    // The product the dialog closes with; none for a new product without a name.
    std::optional<Product> save(qint64 epochMicros) const;

private:
    ProductForm() = default;
    void applyCategoryDefaults();
    // Invariant 4: the foreign currency without a rate on this device, read by the ratio.
    bool byOwnRatio() const;
    double baseOfUnrated(double shown, bool round) const;

    Kind _kind = Kind::Add;
    QList<CategoryDef> _categories;
    Product _original; // edit only
    QString _category;
    QString _saleMode = QStringLiteral("single");
    QString _deviceType = QStringLiteral("phone");
    bool _twoSizes = false;
    bool _serialized = false;
    TextMap _specTexts;
    QString _priceCurrency = QStringLiteral("LAK");
    AmountMap _rates;
    double _factor = 1;
    // Invariant 4: each amount as opened in the foreign currency, with its stored base value.
    QList<std::pair<double, double>> _openedAmounts;
};

} // namespace core
