/*
 * Turns a variant list and two axis names into an editable table, and the table back into a list.
 * The constructor fills the values, rows, order, removed pairs and extras. Later edits of the
 * values, group 2, removals or extras change those sets and drop the cache through invalidate().
 * active() then rebuilds the active keys, the row pointers and the result rows in one pass.
 * Whatever reads these caches calls active() first, because they may be stale until then. Edits of
 * a row's texts go straight to the row and need no rebuild, since the caches hold pointers to it.
 */
#include "core/catalogue/variants/variants_editor_state.h"

#include "base/money.h"
#include "core/catalogue/variants/variant_axes.h"
#include "core/common/num_input.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace core {

namespace {

// Ends the axis-A part of every key, so addValues can match one whole value by prefix or suffix:
// "1" plus the separator does not match a key that starts with "10".
const QChar keySep(0x0001);

// Zero becomes an empty cell; a whole figure is shown without decimals and any other with two, so
// 1500 gives "1,500" and 12.5 gives "12.50".
QString priceCellText(UnitCost figure)
{
    const double v = figure.perUnit();
    if (v == 0)
        return {};
    return base::formatNumber(v, v == std::trunc(v) ? u"#,###" : u"#,##0.00");
}

QString groupedNumber(qint64 n)
{
    return groupThousands(QString::number(n));
}

} // namespace

// The separator is there even when a value is blank, so size "S" without a colour and colour "S"
// without a size get different keys.
QString variantRowKey(const QString &a, const QString &b)
{
    return a + keySep + b;
}

std::pair<QString, QString> splitVariantRowKey(const QString &key)
{
    // A text without the separator is taken whole as the axis-A value.
    const qsizetype at = key.indexOf(keySep);
    if (at < 0)
        return {key, QString()};
    return {key.left(at), key.mid(at + 1)};
}

VariantRow::VariantRow(QString a, QString b)
    : _a(std::move(a))
    , _b(std::move(b))
{ }

// Goes through the setters, so the row's numbers are the ones read back from the formatted texts.
// An empty cell reads back as 0.
VariantRow VariantRow::fromVariant(QString a, QString b, const FormVariant &variant)
{
    VariantRow row(std::move(a), std::move(b));
    row.setStock(variant.stock == 0 ? QString() : groupedNumber(variant.stock));
    row.setPrice(priceCellText(variant.price));
    row.setWholesale(priceCellText(variant.wholesale));
    row.setBarcode(variant.barcode);
    return row;
}

// Keeps the text exactly as typed, even when it is not a number; just the number beside it falls
// back to 0.
void VariantRow::setStock(const QString &text)
{
    _stock = text;
    _stockN = tryParseInt(text).value_or(0);
}

void VariantRow::setPrice(const QString &text)
{
    _price = text;
    _priceN = UnitCost(tryParseDouble(text).value_or(0));
}

void VariantRow::setWholesale(const QString &text)
{
    _wholesale = text;
    _wholesaleN = UnitCost(tryParseDouble(text).value_or(0));
}

void VariantRow::setBarcode(const QString &text)
{
    _barcode = text;
}

QString VariantRow::label() const
{
    if (_a.isEmpty())
        return _b;
    if (_b.isEmpty())
        return _a;
    return _a + QStringLiteral(" · ") + _b;
}

// The barcode is trimmed here and not in setBarcode, so the entry keeps what was typed while the
// reported variant has no blanks around it.
FormVariant VariantRow::toVariant() const
{
    return FormVariant(_a, _b, _stockN, _barcode.trimmed(), _priceN, _wholesaleN);
}

const QList<VariantPreset> &variantPresets()
{
    static const QList<VariantPreset> presets = [] {
        QStringList eyes = {QStringLiteral("0")};
        // Steps of 25 up to 500, then steps of 50 up to 800; with the leading 0 that makes 24
        // values.
        for (int v = 100; v <= 500; v += 25)
            eyes << QString::number(v);
        for (int v = 550; v <= 800; v += 50)
            eyes << QString::number(v);
        QStringList shoes;
        for (int v = 36; v <= 45; ++v)
            shoes << QString::number(v);
        return QList<VariantPreset>{
            {QStringLiteral("ໄຊເສື້ອ S – XXL"), QStringLiteral("ໄຊ"),
                    {QStringLiteral("S"), QStringLiteral("M"), QStringLiteral("L"),
                            QStringLiteral("XL"), QStringLiteral("XXL")}},
            {QStringLiteral("ເບີເກີບ 36 – 45"), QStringLiteral("ເບີ"), shoes},
            {QStringLiteral("ຄ່າສາຍຕາ 0 – 800"), QStringLiteral("ຄ່າສາຍຕາ"), eyes},
            {QStringLiteral("ສີພື້ນຖານ"), QStringLiteral("ສີ"),
                    {QStringLiteral("ດຳ"), QStringLiteral("ຂາວ"), QStringLiteral("ເທົາ"),
                            QStringLiteral("ແດງ"), QStringLiteral("ຟ້າ"), QStringLiteral("ບົວ")}},
            {QStringLiteral("ນ້ອຍ / ກາງ / ໃຫຍ່"), QStringLiteral("ຂະໜາດ"),
                    {QStringLiteral("ນ້ອຍ"), QStringLiteral("ກາງ"), QStringLiteral("ໃຫຍ່")}},
        };
    }();
    return presets;
}

const QStringList &variantAxisNameChoices()
{
    static const QStringList names = {QStringLiteral("ໄຊ"), QStringLiteral("ສີ"),
        QStringLiteral("ຂະໜາດ"), QStringLiteral("ເບີ"), QStringLiteral("ລາຍ"),
        QStringLiteral("ຄ່າສາຍຕາ"), QStringLiteral("ລົດຊາດ"), QStringLiteral("ຄວາມຈຸ"),
        QStringLiteral("ຮຸ່ນ")};
    return names;
}

// The count covers the whole list while the total skips stocks below 1: stocks 5, 0 and -2 give 3
// variants and a total of 5.
QString variantsCountLine(const QList<FormVariant> &variants)
{
    qint64 total = 0;
    for (const FormVariant &v : variants) {
        if (v.stock >= 1)
            total += v.stock;
    }
    return QStringLiteral("%1 ແບບ · ສະຕັອກ %2").arg(variants.size()).arg(groupedNumber(total));
}

// Loading:
//   1. A colour-only list (not empty; every size blank, every colour set) is read with its
//      colours as axis-A values; otherwise size is a and colour b, both trimmed.
//   2. Of duplicate pairs the first wins; a wholesale price turns the wholesale column on.
//   3. A colour-only list named only under "b" moves that name to axis A.
//   4. Group 2 is on when axis B found values.
//   5. Pairs the list did not hold start removed; incoming keys that are no pair are extras.
VariantsEditorState::VariantsEditorState(const QList<FormVariant> &variants, const TextMap &axes)
    : _nameA(axes.value(QStringLiteral("a")))
    , _nameB(axes.value(QStringLiteral("b")))
{
    // An empty list is not colour-only, so its axis names stay where they were given.
    bool colourOnly = !variants.isEmpty();
    for (const FormVariant &v : variants) {
        if (!v.size.trimmed().isEmpty() || v.color.trimmed().isEmpty()) {
            colourOnly = false;
            break;
        }
    }
    QSet<QString> incoming;
    for (const FormVariant &v : variants) {
        const QString a = colourOnly ? v.color.trimmed() : v.size.trimmed();
        const QString b = colourOnly ? QString() : v.color.trimmed();
        const QString key = variantRowKey(a, b);
        // A skipped duplicate has no effect at all: its values, stock and wholesale price are not
        // looked at.
        if (_rows.count(key))
            continue;
        _rows.emplace(key, VariantRow::fromVariant(a, b, v));
        appendOrder(key);
        incoming.insert(key);
        // A blank half is no value of its axis, yet the row is already stored. Such a row may
        // match no pair of the grid and then becomes an extra below.
        if (!a.isEmpty() && !_valuesA.contains(a))
            _valuesA << a;
        if (!b.isEmpty() && !_valuesB.contains(b))
            _valuesB << b;
        if (v.wholesale.isPositive())
            _showWholesale = true;
    }
    if (colourOnly && !axes.contains(QStringLiteral("a")) && axes.contains(QStringLiteral("b"))) {
        _nameA = _nameB;
        _nameB.clear();
        _axesReportDue = true;
    }
    // Must be set before gridKeys() runs below, which leaves out axis B while group 2 is off.
    _useB = !_valuesB.isEmpty();
    if (!variants.isEmpty()) {
        const QStringList pairs = gridKeys();
        const QSet<QString> pairSet(pairs.cbegin(), pairs.cend());
        for (const QString &key : pairs) {
            // Keeps loading from adding variants: from S·red and M·blue the grid also makes S·blue
            // and M·red, which start removed and can be restored.
            if (!incoming.contains(key))
                _removed.insert(key);
        }
        for (const QString &key : std::as_const(_order)) {
            // With S·red and a colourless M, the grid holds S·red and M·red. The plain M is no
            // pair, so it is kept as an extra and not lost from the result.
            if (!pairSet.contains(key)) {
                _extras << key;
                _extraSet.insert(key);
            }
        }
    }
}

const QString &VariantsEditorState::name(VariantAxis axis) const
{
    return axis == VariantAxis::A ? _nameA : _nameB;
}

void VariantsEditorState::setName(VariantAxis axis, const QString &name)
{
    (axis == VariantAxis::A ? _nameA : _nameB) = name;
}

QString VariantsEditorState::label(VariantAxis axis) const
{
    const QString n = name(axis).trimmed();
    if (!n.isEmpty())
        return n;
    return axis == VariantAxis::A ? QStringLiteral("ໄຊ") : QStringLiteral("ສີ");
}

const QStringList &VariantsEditorState::values(VariantAxis axis) const
{
    return axis == VariantAxis::A ? _valuesA : _valuesB;
}

// Turning group 2 off keeps the axis-B values and the rows of their pairs, so turning it on again
// brings the same pairs back with their entries.
void VariantsEditorState::setUseB(bool on)
{
    if (_useB == on)
        return;
    _useB = on;
    invalidate();
}

QStringList VariantsEditorState::gridKeys() const
{
    // Without any value there is no row at all; otherwise an empty or unused axis counts as one
    // blank value, so the other axis still gives one row per value.
    if (_valuesA.isEmpty() && _valuesB.isEmpty())
        return {};
    const QStringList as = _valuesA.isEmpty() ? QStringList{QString()} : _valuesA;
    const QStringList bs = _useB && !_valuesB.isEmpty() ? _valuesB : QStringList{QString()};
    QStringList keys;
    keys.reserve(as.size() * bs.size());
    for (const QString &a : as) {
        for (const QString &b : bs)
            keys << variantRowKey(a, b);
    }
    return keys;
}

void VariantsEditorState::appendOrder(const QString &key)
{
    if (_orderSet.contains(key))
        return;
    _order << key;
    _orderSet.insert(key);
}

// Rebuilds the key list, the row pointers and the result rows together, so the three agree. The
// references and pointers it hands out describe the table up to the next change.
const QStringList &VariantsEditorState::active()
{
    if (_activeValid)
        return _active;
    _active.clear();
    _activeSet.clear();
    for (const QString &key : gridKeys()) {
        if (!_removed.contains(key) && !_activeSet.contains(key)) {
            _active << key;
            _activeSet.insert(key);
        }
    }
    for (const QString &key : std::as_const(_extras)) {
        // An extra whose key the current grid also forms is already in the set and is not listed
        // twice.
        if (_rows.count(key) && !_activeSet.contains(key)) {
            _active << key;
            _activeSet.insert(key);
        }
    }
    _activeRows.clear();
    for (const QString &key : std::as_const(_active)) {
        auto it = _rows.find(key);
        // A key seen before finds its old row with its entries; a new pair gets an empty row. Rows
        // are not erased from the map, so the pointers stored below stay good.
        if (it == _rows.end()) {
            auto [a, b] = splitVariantRowKey(key);
            it = _rows.emplace(key, VariantRow(a, b)).first;
        }
        appendOrder(key);
        _activeRows.append({&it->second, _extraSet.contains(key)});
    }
    // Runs after the loop above, which has put new keys into `_order`. If S·red and M·red were
    // loaded and blue is added, the table shows S·red, S·blue, M·red, M·blue, but the result is
    // S·red, M·red, S·blue, M·blue.
    _resultRows.clear();
    for (const QString &key : std::as_const(_order)) {
        if (_activeSet.contains(key))
            _resultRows.append(&_rows.at(key));
    }
    _activeValid = true;
    return _active;
}

bool VariantsEditorState::isActive(const QString &key)
{
    active();
    return _activeSet.contains(key);
}

QList<FormVariant> VariantsEditorState::variants()
{
    active();
    QList<FormVariant> out;
    out.reserve(_resultRows.size());
    for (const VariantRow *r : std::as_const(_resultRows))
        out << r->toVariant();
    return out;
}

TextMap VariantsEditorState::axes() const
{
    nlohmann::ordered_json map = nlohmann::ordered_json::object();
    map["a"] = _nameA.toStdString();
    map["b"] = _useB ? _nameB.toStdString() : std::string();
    return parseVariantAxes(map);
}

bool VariantsEditorState::takeAxesReportDue()
{
    const bool due = _axesReportDue;
    _axesReportDue = false;
    return due;
}

// A value that is already present is skipped before its removal marks are touched, so retyping it
// does not bring deleted pairs back.
bool VariantsEditorState::addValues(VariantAxis axis, const QString &text)
{
    QStringList &values = axis == VariantAxis::A ? _valuesA : _valuesB;
    bool added = false;
    for (const QString &raw : text.split(u',')) {
        const QString v = raw.trimmed();
        if (v.isEmpty() || v.size() > 40 || values.contains(v))
            continue;
        values << v;
        added = true;
        // Adding a value clears the marks of all its pairs, including those deleted one by one
        // before the value was removed.
        const QString prefix = v + keySep;
        const QString suffix = keySep + v;
        for (auto it = _removed.begin(); it != _removed.end();) {
            const bool match = axis == VariantAxis::A ? it->startsWith(prefix) : it->endsWith(suffix);
            // erase() returns the next element; stepping on from an erased iterator would be
            // invalid.
            it = match ? _removed.erase(it) : std::next(it);
        }
    }
    if (added)
        invalidate();
    return added;
}

// Looks at the active rows, extras included, and compares the row's own values, so pairs already
// removed do not count.
VariantsEditorState::Impact VariantsEditorState::removalImpact(
        VariantAxis axis, const QString &value)
{
    Impact impact;
    for (const QString &key : active()) {
        const VariantRow &r = _rows.at(key);
        if ((axis == VariantAxis::A ? r.a() : r.b()) == value) {
            ++impact.rows;
            impact.stock += r.stockN();
        }
    }
    return impact;
}

bool VariantsEditorState::removeValue(VariantAxis axis, const QString &value)
{
    QStringList &values = axis == VariantAxis::A ? _valuesA : _valuesB;
    values.removeAll(value);
    // Walks backwards, so that removing an entry does not shift the ones still to be visited. The
    // pair rows need no such step, since the grid stops forming them.
    for (qsizetype i = _extras.size() - 1; i >= 0; --i) {
        const VariantRow &r = _rows.at(_extras[i]);
        if ((axis == VariantAxis::A ? r.a() : r.b()) == value) {
            _extraSet.remove(_extras[i]);
            _extras.removeAt(i);
        }
    }
    invalidate();
    // Tells the caller that the switch of group 2 has changed along with the values.
    if (axis == VariantAxis::B && _valuesB.isEmpty() && _useB) {
        _useB = false;
        return true;
    }
    return false;
}

// An index outside the list changes nothing and returns both flags false. A name already entered
// is kept.
VariantsEditorState::PresetResult VariantsEditorState::applyPreset(VariantAxis axis, int index)
{
    PresetResult result;
    if (index < 0 || index >= variantPresets().size())
        return result;
    const VariantPreset &p = variantPresets().at(index);
    if (name(axis).trimmed().isEmpty()) {
        setName(axis, p.axisName);
        result.nameFilled = true;
    }
    // The values are joined with the comma that addValues splits at, so a preset value must not
    // contain one.
    result.valuesAdded = addValues(axis, p.values.join(u','));
    return result;
}

// Also finds rows that are not active at the moment; null for a key that has had no row yet.
VariantRow *VariantsEditorState::row(const QString &key)
{
    const auto it = _rows.find(key);
    return it == _rows.end() ? nullptr : &it->second;
}

// With fewer than two axis-A values a group head would say nothing the rows do not, so the table
// stays flat.
bool VariantsEditorState::grouped() const
{
    return _useB && !_valuesB.isEmpty() && _valuesA.size() >= 2;
}

// Leaves `bulkFilter` itself alone, so the choice applies again once its value is back.
std::optional<QString> VariantsEditorState::effectiveBulkFilter() const
{
    if (bulkFilter && _valuesA.size() >= 2 && _valuesA.contains(*bulkFilter))
        return bulkFilter;
    return std::nullopt;
}

// None means there was nothing to apply, while 0 means that no row matched. An entry left empty
// does not touch that column.
std::optional<int> VariantsEditorState::applyBulk()
{
    const QString stock = bulkStock.trimmed();
    const QString price = bulkPrice.trimmed();
    if (stock.isEmpty() && price.isEmpty())
        return std::nullopt;
    const std::optional<QString> filter = effectiveBulkFilter();
    // Old separators are taken out before grouping, so "1000" and "1,000" both become "1,000". A
    // price with a decimal point is kept as typed.
    const QString stockText = groupThousands(stripThousands(stock));
    const QString priceText
            = price.contains(u'.') ? price : groupThousands(stripThousands(price));
    int count = 0;
    for (const QString &key : active()) {
        VariantRow &r = _rows.at(key);
        if (filter && r.a() != *filter)
            continue;
        if (!stock.isEmpty())
            r.setStock(stockText);
        if (!price.isEmpty())
            r.setPrice(priceText);
        ++count;
    }
    return count;
}

// Steps from the number read and not from the text: an entry of "2.5" counts as 0, so a step of +1
// gives "1".
void VariantsEditorState::stepStock(const QString &key, int delta)
{
    if (VariantRow *r = row(key))
        r->setStock(groupedNumber(r->stockN() + delta));
}

// Counts through the grid because `_removed` may also hold keys of values that are gone or of an
// unused group 2, which a restore would not show.
int VariantsEditorState::restorableCount() const
{
    int n = 0;
    for (const QString &key : gridKeys()) {
        if (_removed.contains(key))
            ++n;
    }
    return n;
}

void VariantsEditorState::restoreAll()
{
    _removed.clear();
    invalidate();
}

// An extra leaves `_order` too, so if the grid forms the same pair later, it joins at the end of
// the result. A pair keeps its place in `_order` and returns there when restored.
void VariantsEditorState::deleteRow(const QString &key)
{
    if (_extraSet.contains(key)) {
        _extraSet.remove(key);
        _extras.removeAll(key);
        _order.removeAll(key);
        _orderSet.remove(key);
    } else {
        _removed.insert(key);
    }
    invalidate();
}

// Unlike variantsCountLine, this adds each active row's stock as it is, so 5 and -2 give 3.
QString VariantsEditorState::summaryText()
{
    active();
    qint64 total = 0;
    for (const ActiveRow &r : std::as_const(_activeRows))
        total += r.row->stockN();
    return QStringLiteral("%1 ແບບ · ສະຕັອກລວມ %2").arg(_active.size()).arg(groupedNumber(total));
}

QString VariantsEditorState::groupHeadText(const QString &a)
{
    active();
    int n = 0;
    qint64 total = 0;
    for (const ActiveRow &r : std::as_const(_activeRows)) {
        if (r.extra || r.row->a() != a)
            continue;
        ++n;
        total += r.row->stockN();
    }
    return QStringLiteral("%1  ·  %2 ແບບ · ສະຕັອກ %3").arg(a).arg(n).arg(groupedNumber(total));
}

// Under a group head the axis-A value is already shown, so a pair row is titled by its axis-B
// value alone. Extras stand outside the groups and need the full label; a row with both values
// blank shows a dash.
QString VariantsEditorState::rowTitle(const QString &key)
{
    const VariantRow *r = row(key);
    if (!r)
        return {};
    if (grouped() && !_extraSet.contains(key))
        return r->b().isEmpty() ? r->a() : r->b();
    const QString label = r->label();
    return label.isEmpty() ? QStringLiteral("—") : label;
}

} // namespace core
