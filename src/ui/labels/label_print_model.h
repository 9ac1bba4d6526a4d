#pragma once

// The state of the barcode label page: the shop's products (refilled from the store on every
// change, read in the currency the labels print in), the category and search filters, the
// selection in the order it was ticked, the copy mode and its count. Borrows the repository and
// the printing services, which must outlive it. Event-loop thread.

#include "core/catalogue/categories/category_choice.h"
#include "core/catalogue/lists/label_items.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

namespace data {
class PosRepository;
}

namespace ui {

struct PrintingServices;

class LabelPrintModel : public QObject
{
    Q_OBJECT
public:
    LabelPrintModel(data::PosRepository &repo, const PrintingServices &printing,
            QList<core::CategoryChoice> categories, QObject *parent = nullptr);

    const QList<core::CategoryChoice> &categories() const { return _categories; }
    const QString &category() const { return _category; } // "All" for every category
    void setCategory(const QString &value);
    void setSearch(const QString &text); // kept in lower case

    core::LabelCopyMode mode() const { return _mode; }
    void setMode(core::LabelCopyMode mode);
    const QString &countText() const { return _countText; }
    void setCountText(const QString &text);
    // The count field as a whole number; 1 when it is none.
    int count() const;

    // The products passing the filters, by name (character codes).
    QList<core::Product> visible() const;
    bool allVisibleSelected() const;
    // Adds every visible product (in shown order), or removes only the visible ones.
    void setAllVisible(bool on);
    bool isSelected(const QString &id) const { return _order.contains(id); }
    void setSelected(const QString &id, bool on);
    int selectedCount() const { return int(_order.size()); }
    // The selected products in the order they were ticked; ids no longer stored are left out.
    QList<core::Product> selectedProducts() const;

    // "👕 3 ໄຊ/ສີ", "📦 2 ໜ່ວຍ", "ບາໂຄດ: 885…" or "ບາໂຄດ: ຈະສ້າງໃຫ້".
    static QString subline(const core::Product &product);

    void reload();

Q_SIGNALS:
    void changed();

private:
    data::PosRepository &_repo;
    const PrintingServices &_printing;
    QList<core::CategoryChoice> _categories;
    QHash<QString, core::Product> _byId;
    QString _category = QStringLiteral("All");
    QString _search;
    core::LabelCopyMode _mode = core::LabelCopyMode::One;
    QString _countText = QStringLiteral("10");
    QList<QString> _order;
};

} // namespace ui
