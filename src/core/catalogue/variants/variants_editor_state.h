#pragma once

// What the variants page edits: the names and values of a product's two axes and one row per
// pair of values, each row the texts of one variant's stock, prices and barcode. Rows are
// never forgotten while the page is open, so a value removed and added back brings its
// entries back. The result follows the order in which rows first joined the table: incoming
// variants first, then new pairs as they appear.
//
// Invariants:
//   1. `_order` holds each key at most once; only the deletion of an extra row removes one.
//   2. Every active key has a row and is in `_order` (active() makes sure of it).
//   3. The active keys are cached and worked out again only after a change of the values,
//      group 2, `_removed` or `_extras`, so a keystroke in a stock entry costs no walk of
//      the pairs.
// Value type; UI thread.

#include "core/catalogue/form/form_rows.h"
#include "core/common/ordered_map.h"
#include "core/money/unit_cost.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>

namespace core {

enum class VariantAxis { A, B };

// A row's key: the axis-A value, U+0001 and the axis-B value.
QString variantRowKey(const QString &a, const QString &b);
// The two values of a key, split at its first U+0001.
std::pair<QString, QString> splitVariantRowKey(const QString &key);

// One row of the table: the pair and the four texts, with their numbers read once per edit.
class VariantRow
{
public:
    VariantRow() = default;
    VariantRow(QString a, QString b);
    // The texts of an incoming variant: stock and amounts grouped, empty when 0; amounts with
    // a fraction keep two decimals.
    static VariantRow fromVariant(QString a, QString b, const FormVariant &variant);

    const QString &a() const { return _a; }
    const QString &b() const { return _b; }
    const QString &stock() const { return _stock; }
    const QString &price() const { return _price; }
    const QString &wholesale() const { return _wholesale; }
    const QString &barcode() const { return _barcode; }
    void setStock(const QString &text);
    void setPrice(const QString &text);
    void setWholesale(const QString &text);
    void setBarcode(const QString &text);

    // The stock entry as a whole number; 0 when empty or not whole ("2.5").
    qint64 stockN() const { return _stockN; }
    // The non-empty values joined with " · ".
    QString label() const;
    FormVariant toVariant() const;

private:
    QString _a;
    QString _b;
    QString _stock;
    QString _price;
    QString _wholesale;
    QString _barcode;
    qint64 _stockN = 0;
    // In the product's price currency, which may be baht with satang: a figure, not yet money.
    UnitCost _priceN;
    UnitCost _wholesaleN;
};

// A ready list of values for an axis, offered in both groups.
struct VariantPreset
{
    QString label;
    QString axisName;
    QStringList values;
};
const QList<VariantPreset> &variantPresets();
// The names offered for an axis, in menu order.
const QStringList &variantAxisNameChoices();

// "${n} ແບບ · ສະຕັອກ ${total}" of a variant list, counting only stocks of 1 or more.
QString variantsCountLine(const QList<FormVariant> &variants);

class VariantsEditorState
{
public:
    // Reads the incoming list and axis names once (see the loading rules in the .cpp).
    VariantsEditorState(const QList<FormVariant> &variants, const TextMap &axes);

    const QString &name(VariantAxis axis) const;
    void setName(VariantAxis axis, const QString &name);
    // The trimmed name, or "ໄຊ" / "ສີ" when empty.
    QString label(VariantAxis axis) const;
    const QStringList &values(VariantAxis axis) const;
    bool useB() const { return _useB; }
    void setUseB(bool on);

    // Every pair of the current values, axis A outer, each in list order.
    QStringList gridKeys() const;
    // The keys shown and returned: pairs not removed, then extras (invariant 2).
    const QStringList &active();
    bool isActive(const QString &key);
    bool isExtra(const QString &key) const { return _extraSet.contains(key); }

    // The variant list to report: `_order` filtered by the active keys.
    QList<FormVariant> variants();
    // The axis names to report: "b" only while group 2 is in use, through parseVariantAxes.
    TextMap axes() const;
    // True once after loading moved colour-only names to axis A: the page must learn the moved
    // names together with the first variant list, or it would keep a map naming only axis B.
    bool takeAxesReportDue();

    // Adds the comma-separated values that are new (1-40 characters after trimming) and
    // brings back their pairs; true when any was added.
    bool addValues(VariantAxis axis, const QString &text);
    // The active rows holding `value` on `axis` and their stock, for the removal question.
    struct Impact
    {
        int rows = 0;
        qint64 stock = 0;
    };
    Impact removalImpact(VariantAxis axis, const QString &value);
    // Removes the value; the rows stay. True when it turned group 2 off.
    bool removeValue(VariantAxis axis, const QString &value);
    // Fills an empty name from the preset (true then) and adds its values.
    struct PresetResult
    {
        bool nameFilled = false;
        bool valuesAdded = false;
    };
    PresetResult applyPreset(VariantAxis axis, int index);

    VariantRow *row(const QString &key);

    // The table.
    bool grouped() const;
    bool showWholesale() const { return _showWholesale; }
    void setShowWholesale() { _showWholesale = true; }
    QString bulkStock;
    QString bulkPrice;
    std::optional<QString> bulkFilter; // none: all rows
    // The filter bulk apply uses: none when its value is gone or the drop-down is hidden.
    std::optional<QString> effectiveBulkFilter() const;
    // Fills the active rows (those of the filter); the number filled, or none when both bulk
    // entries are empty.
    std::optional<int> applyBulk();
    // Sets the stock entry to its number plus `delta`.
    void stepStock(const QString &key, int delta);
    // Removed pair keys of the current values, which the restore button brings back.
    int restorableCount() const;
    void restoreAll();
    // An extra row goes for good; a pair row into `_removed`.
    void deleteRow(const QString &key);

    // "${n} ແບບ · ສະຕັອກລວມ ${total}" of the active rows.
    QString summaryText();
    // "${a}  ·  ${n} ແບບ · ສະຕັອກ ${total}" of the active pair rows of `a`.
    QString groupHeadText(const QString &a);
    // The title of the row in the table.
    QString rowTitle(const QString &key);

private:
    void invalidate() { _activeValid = false; }
    void appendOrder(const QString &key);

    QString _nameA;
    QString _nameB;
    QStringList _valuesA;
    QStringList _valuesB;
    bool _useB = false;
    std::map<QString, VariantRow> _rows; // node-based: row pointers stay valid
    QStringList _order;
    QSet<QString> _orderSet;
    QSet<QString> _removed;
    QStringList _extras; // in the order they were added
    QSet<QString> _extraSet;
    bool _showWholesale = false;
    bool _axesReportDue = false;

    bool _activeValid = false;
    QStringList _active;
    QSet<QString> _activeSet;
    struct ActiveRow
    {
        VariantRow *row;
        bool extra;
    };
    QList<ActiveRow> _activeRows; // in active order
    QList<const VariantRow *> _resultRows; // the active rows in `_order`
};

} // namespace core
