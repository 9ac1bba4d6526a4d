/*
 * Parses a sheet into rows, lets them be corrected and hands them to the store, in one of two
 * modes. The usual order is setMode(), read(), corrections by row index, then save(). Rows belong
 * to the mode they were parsed in, so a change of mode empties them. A call that changes the state
 * emits changed(), and a listener reads the new state back through the getters.
 */
#include "ui/imports/excel_import_model.h"

#include "base/error.h"
#include "base/money.h"
#include "core/money/shop_currency.h"
#include "core/sheet/import_rows.h"
#include "core/sheet/import_templates.h"
#include "core/sheet/sheet_import.h"
#include "core/staff/perms.h"
#include "data/stock/import_saving.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// Text that is neither "update" nor "add" falls back to Skip, the choice that leaves stored
// products as they are.
data::ImportSaving::DuplicatePolicy importPolicyOf(const QString &policy)
{
    if (policy == u"update")
        return data::ImportSaving::DuplicatePolicy::Update;
    if (policy == u"add")
        return data::ImportSaving::DuplicatePolicy::Add;
    return data::ImportSaving::DuplicatePolicy::Skip;
}

} // namespace

// _mode is worked out by may(), which reads _perms, so _perms has to stay declared before _mode.
// Without the right to add products the model starts in stock mode.
ExcelImportModel::ExcelImportModel(data::ImportSaving &saving, const core::Perms &perms,
        QString currency, QList<core::CategoryChoice> categories, base::Modules modules, QObject *parent)
    : QObject(parent)
    , _saving(saving)
    , _perms(perms)
    , _currency(std::move(currency))
    , _categories(std::move(categories))
    , _modules(std::move(modules))
    , _mode(may("product.add") ? core::ImportMode::Products : core::ImportMode::Stock)
{
}

bool ExcelImportModel::may(const char *key) const
{
    return _perms.can(QString::fromLatin1(key));
}

bool ExcelImportModel::setMode(core::ImportMode mode)
{
    if (mode == core::ImportMode::Products && !may("product.add"))
        return false;
    _mode = mode;
    _rows.clear();
    _fileName.clear();
    _unread = 0;
    Q_EMIT changed();
    return true;
}

void ExcelImportModel::setBusy(bool busy)
{
    // An unchanged flag emits nothing, which spares listeners a needless redraw.
    if (_busy == busy)
        return;
    _busy = busy;
    Q_EMIT changed();
}

void ExcelImportModel::clearRows()
{
    _rows.clear();
    _fileName.clear();
    _unread = 0;
    Q_EMIT changed();
}

int ExcelImportModel::readyCount() const
{
    return int(std::count_if(_rows.cbegin(), _rows.cend(), [](const core::ImportRow &r) { return r.isReady(); }));
}

int ExcelImportModel::errorCount() const
{
    return core::importErrorCount(_rows);
}

int ExcelImportModel::duplicateCount() const
{
    return core::importDuplicateCount(_rows);
}

// The text is stored unchecked; rights are not looked at here but passed to the store by save().
void ExcelImportModel::setDupPolicy(const QString &policy)
{
    _dupPolicy = policy.isEmpty() ? QStringLiteral("skip") : policy;
    Q_EMIT changed();
}

QList<ExcelImportModel::Choice> ExcelImportModel::dupChoices() const
{
    QList<Choice> out{{QStringLiteral("skip"), QStringLiteral("ຂ້າມ")}};
    if (may("product.edit"))
        out.append({QStringLiteral("update"), QStringLiteral("ອັບເດດທັບຂອງເດີມ")});
    out.append({QStringLiteral("add"), QStringLiteral("ເພີ່ມເປັນອັນໃໝ່")});
    return out;
}

bool ExcelImportModel::offersCategory(int i) const
{
    if (_mode != core::ImportMode::Products || _categories.isEmpty() || i < 0 || i >= _rows.size())
        return false;
    // The kind of error is known only by a word in its message. If the parser's wording loses that
    // word, the row no longer offers a choice.
    const std::optional<QString> &error = _rows[i].error;
    return error && error->contains(u"ໝວດໝູ່");
}

void ExcelImportModel::setSelected(int i, bool on)
{
    if (i < 0 || i >= _rows.size() || _rows[i].error)
        return;
    _rows[i].selected = on;
    Q_EMIT changed();
}

void ExcelImportModel::chooseCategory(int i, const QString &value)
{
    if (i < 0 || i >= _rows.size())
        return;
    core::ImportRow &row = _rows[i];
    row.category = value;
    row.filled.insert(QStringLiteral("category"));
    // Clears the error whatever it was about, so callers ask offersCategory() first. `value` is a
    // category's value, not its label, and is not checked against the list.
    row.error.reset();
    row.selected = true;
    Q_EMIT changed();
}

int ExcelImportModel::read(const QString &fileName, const QByteArray &bytes)
{
    const core::Workbook book = core::decodeExcel(bytes);
    const QList<core::SheetTable> sheets = core::sheetTables(book);
    // Everything is gathered in locals and moved into the members at the end, so an exception on
    // the way leaves the old rows, file name and count together.
    qint64 unread = 0;
    QList<core::ImportRow> rows;
    if (_mode == core::ImportMode::Products) {
        // A row names its category by its value or by the label the screens and the category
        // choice show; a label takes its category's value. A label two categories share, or
        // one that is another category's value, names none by itself.
        QStringList values;
        for (const core::CategoryChoice &c : std::as_const(_categories))
            values << c.value;
        QHash<QString, QString> valueOfLabel;
        QSet<QString> shared;
        for (const core::CategoryChoice &c : std::as_const(_categories)) {
            // `shared` remembers labels already dropped; without it a third category with the same
            // label would be taken for a unique one. With a/Drinks, b/Drinks and c/Food, only Food
            // maps, to c, and the accepted names are a, b, c and Food.
            if (values.contains(c.label) || shared.contains(c.label))
                continue;
            if (valueOfLabel.contains(c.label)) {
                valueOfLabel.remove(c.label);
                shared.insert(c.label);
            } else {
                valueOfLabel.insert(c.label, c.value);
            }
        }
        QStringList accepted = values;
        accepted += valueOfLabel.keys();
        rows = core::parseProductRows(sheets, _saving.lookup(),
                values.isEmpty() ? values : accepted, _currency, &unread);
        // Labels equal to some category's value never entered the map, so a row that already holds
        // a value is not rewritten to another category.
        for (core::ImportRow &row : rows)
            if (const auto it = valueOfLabel.constFind(row.category); it != valueOfLabel.cend())
                row.category = *it;
    } else {
        rows = core::parseStockRows(sheets, _saving.storedById(_currency), &unread);
    }
    _fileName = fileName;
    _rows = std::move(rows);
    _unread = unread;
    Q_EMIT changed();
    return int(_rows.size());
}

ExcelImportModel::Template ExcelImportModel::buildTemplate() const
{
    // The stock template is filled from the products stored at the time of the call, the product
    // template from the category list.
    const core::WorkbookWriter book = _mode == core::ImportMode::Products
            ? core::productImportTemplate(_categories)
            : core::stockCountTemplate(_saving.storedProducts(_currency));
    Template out{book.encode(_modules), core::importTemplateFileName(_mode)};
    // A workbook that encodes to nothing is a failure like any other, not a silent stop.
    if (out.bytes.isEmpty())
        throw base::Error(QStringLiteral("ສ້າງແບບຟອມບໍ່ໄດ້"), book.lastError());
    return out;
}

ExcelImportModel::SaveOutcome ExcelImportModel::save()
{
    SaveOutcome out;
    if (_mode == core::ImportMode::Products) {
        // Rights are asked again here, at the moment of writing, and go along with the policy. All
        // rows are passed on, and the result's counts make up the message.
        const data::ImportSaving::ProductResult r = _saving.saveProducts(_rows, importPolicyOf(_dupPolicy),
                {may("product.add"), may("product.edit")});
        out.refused = r.refused;
        out.message = QStringLiteral("✅ ເພີ່ມ %1 · ອັບເດດ %2 · ຂ້າມ %3").arg(r.added).arg(r.updated).arg(r.skipped);
    } else {
        const data::ImportSaving::CountResult r = _saving.saveCounts(_rows);
        out.message = QStringLiteral("✅ ປັບຍອດ %1 ລາຍການ · ຂ້າມ %2").arg(r.adjusted).arg(r.skipped);
    }
    return out;
}

QString ExcelImportModel::productLine(const core::ImportRow &row) const
{
    QString line = row.category + QStringLiteral(" · ")
            + row.price.format() + QStringLiteral(" ")
            + core::ccyWord(_currency);
    if (row.trackStock)
        line += QStringLiteral(" · ສະຕັອກ ") + QString::number(row.stock);
    return line;
}

ExcelImportModel::StockLine ExcelImportModel::stockLine(const core::ImportRow &row)
{
    // A row without a count is treated as unchanged. With 10 in stock, a count of 7 gives -3 and
    // Down, and 12 gives +2 and Up; only the plus has to be added, as a negative number brings its
    // own sign.
    const qint64 counted = row.counted.value_or(row.current);
    const qint64 diff = counted - row.current;
    StockLine out;
    out.text = QStringLiteral("ເດີມ %1 → ນັບໄດ້ %2  (%3%4)")
                       .arg(row.current)
                       .arg(counted)
                       .arg(diff >= 1 ? QStringLiteral("+") : QString())
                       .arg(diff);
    out.tone = diff == 0 ? Tone::Same : (diff < 0 ? Tone::Down : Tone::Up);
    return out;
}

} // namespace ui

#include "moc_excel_import_model.cpp"
