#pragma once

// The state of the spreadsheet import screen: the mode (products or a stock count), the rows
// of the last file read, the duplicate choice, and the steps the screen runs (read a file,
// build the mode's template, save). Rights are asked of the till's core::Perms when a step
// needs them.
// Borrows the import's store, which must outlive it. Event-loop thread.

#include "base/module.h"
#include "core/catalogue/categories/category_choice.h"
#include "core/sheet/import_row.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

namespace core {
class Perms;
}

namespace data {
class ImportSaving;
}

namespace ui {

class ExcelImportModel : public QObject
{
    Q_OBJECT
public:
    struct Template
    {
        QByteArray bytes;
        QString fileName;
    };
    struct Choice
    {
        QString value;
        QString label;
    };
    struct SaveOutcome
    {
        bool refused = false; // no right to add products: nothing was written
        QString message;      // the green bar's text
    };
    enum class Tone { Same, Down, Up };
    struct StockLine
    {
        QString text;
        Tone tone = Tone::Same;
    };

    // The rights are asked of `perms` when a step needs them; prices show in `currency`, the
    // shop's base currency.
    // Templates encode through `modules` (the program's).
    ExcelImportModel(data::ImportSaving &saving, const core::Perms &perms, QString currency,
            QList<core::CategoryChoice> categories, base::Modules modules, QObject *parent = nullptr);

    core::ImportMode mode() const { return _mode; }
    // False, changing nothing, for the product mode without the right to add products.
    // Otherwise the rows and the file name are emptied; the duplicate choice stays.
    bool setMode(core::ImportMode mode);

    bool busy() const { return _busy; }
    void setBusy(bool busy);

    const QList<core::ImportRow> &rows() const { return _rows; }
    const QString &fileName() const { return _fileName; }
    // Stored rows of the sheet past the row limit, left unread.
    qint64 unreadRows() const { return _unread; }
    void clearRows();

    int readyCount() const;
    int errorCount() const;
    int duplicateCount() const;

    const QString &dupPolicy() const { return _dupPolicy; }
    void setDupPolicy(const QString &policy); // "" counts as "skip"
    // "skip", "update" (only with the right to edit products) and "add".
    QList<Choice> dupChoices() const;

    const QList<core::CategoryChoice> &categories() const { return _categories; }
    // Whether row `i` offers a category choice (its error is about the category).
    bool offersCategory(int i) const;
    // Ticks a row without an error; ignored for a row in error.
    void setSelected(int i, bool on);
    // Sets the row's category, clears its error and ticks it.
    void chooseCategory(int i, const QString &value);

    // Reads `bytes` as the current mode's sheet; the rows found (possibly none) replace the
    // rows shown. Throws (base::Error) when the file or the products cannot be read, leaving
    // the rows as they were.
    int read(const QString &fileName, const QByteArray &bytes);
    // The current mode's template; throws base::Error "ສ້າງແບບຟອມບໍ່ໄດ້" when the workbook
    // cannot be built.
    Template buildTemplate() const;
    // Saves the ready rows of the current mode; throws when the store refuses, keeping rows.
    SaveOutcome save();

    QString productLine(const core::ImportRow &row) const;
    static StockLine stockLine(const core::ImportRow &row);

Q_SIGNALS:
    void changed();

private:
    bool may(const char *key) const;

    data::ImportSaving &_saving;
    const core::Perms &_perms;
    QString _currency;
    QList<core::CategoryChoice> _categories;
    base::Modules _modules;
    core::ImportMode _mode;
    QList<core::ImportRow> _rows;
    bool _busy = false;
    QString _fileName;
    QString _dupPolicy = QStringLiteral("skip");
    qint64 _unread = 0;
};

} // namespace ui
