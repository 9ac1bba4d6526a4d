#pragma once

// Size names in the product dialogs: the summary row with its "ປ່ຽນ" button, the dialog in
// which the product's own names are chosen, and the hint that all sizes share one stock.
// The row and the hint keep nothing: the dialog passes its state again with setState. UI
// thread.

#include "core/catalogue/form/size_names_choice.h"
#include "core/common/ordered_map.h"
#include "ui/kit/dialogs/modal_dialog.h"

#include <QHash>
#include <QWidget>

#include <array>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ui {

// The dialog "ຊື່ຂະໜາດ (ສິນຄ້ານີ້)". It reports through the chosen callback only on "ຕົກລົງ";
// "ຍົກເລີກ", Escape and a tap outside close it without a result.
class ProductSizeNamesDialog : public ModalDialog
{
    Q_OBJECT
public:
    ProductSizeNamesDialog(const core::TextMap &productNames, const core::TextMap &categoryNames,
            std::function<void(const core::TextMap &)> onChosen);

    const core::SizeNamesChoice &choice() const { return _choice; }

private:
    void pick(const QString &choice);
    void sync();

    core::SizeNamesChoice _choice;
    std::function<void(const core::TextMap &)> _onChosen;
    QHash<QString, QPushButton *> _chips; // by choice
    QWidget *_customRow;
    std::array<QLineEdit *, 3> _fields;
};

class ProductSizeNamesRow : public QWidget
{
    Q_OBJECT
public:
    using ChangeCallback = std::function<void(const core::TextMap &)>;

    ProductSizeNamesRow(const core::TextMap &categoryNames, const QString &saleMode,
            ChangeCallback onChange, const core::TextMap &productNames, QWidget *parent = nullptr);

    void setState(const core::TextMap &categoryNames, const QString &saleMode,
            ChangeCallback onChange, const core::TextMap &productNames);

    // Opens the size-names dialog over this row's window; null when none can be shown.
    ProductSizeNamesDialog *openDialog();

private:
    core::TextMap _categoryNames;
    core::TextMap _productNames;
    ChangeCallback _onChange;
    QLabel *_text;
};

ProductSizeNamesRow *productSizeNamesRow(QWidget *context, const core::TextMap &categoryNames,
        const QString &saleMode, ProductSizeNamesRow::ChangeCallback onChange,
        const core::TextMap &productNames);

// The box saying all sizes share one stock, with "ປ່ຽນເປັນ ຫຼາຍແບບ" calling `onSwitch`.
QWidget *sizeStockHint(std::function<void()> onSwitch, QWidget *parent = nullptr);

} // namespace ui
