#pragma once

// The add and edit product dialogs: one form (core::ProductForm) in six sale modes inside the
// framed dialog, closing with the product the caller stores; the dialogs write nothing.
//
//     auto *dialog = new AddProductDialog(category, categories, ingredients, {&prefs});
//     std::optional<core::Product> made = co_await openProductDialog(this, dialog);
//
// Or without a coroutine: open(context), then read product() in a finished(bool) handler.
// "ບັນທຶກ" closes with the product (nothing happens for a new product without a name); the
// close button, Escape and a tap outside close without one. The edit dialog's "ລົບ" runs the
// delete callback and leaves closing to the caller. UI thread.

#include "core/catalogue/category_def.h"
#include "core/catalogue/product.h"
#include "core/catalogue/form/product_form.h"
#include "ui/kit/dialogs/styled_dialog.h"

#include <QCoro/QCoroTask>

#include <QHash>
#include <QList>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace base {
class Prefs;
}

namespace data {
class ImageLoader;
class ImagePicker;
} // namespace data

namespace ui {

class ProductModeSelector;
class ProductSizeNamesRow;
class RecipeSection;

// What the dialogs borrow from the program; each may be left out.
struct ProductDialogServices
{
    base::Prefs *prefs = nullptr; // the device's exchange rates; none: prices in kip only
    data::ImagePicker *picker = nullptr; // none: a file dialog
    data::ImageLoader *images = nullptr; // none: no web pictures
    std::function<qint64()> nowMicros; // the time a new product's id is made from; none: now
};

class ProductDialog : public StyledDialog
{
    Q_OBJECT
public:
    ~ProductDialog() override;

    const core::ProductForm &form() const { return _form; }
    // The product the dialog closed with; none until "ບັນທຶກ" closed it.
    const std::optional<core::Product> &product() const { return _product; }

    // The form's actions, as the buttons run them.
    void save();
    void pickImage();
    void pickExpiry();
    void sizesToVariants();
    void editVariants();

Q_SIGNALS:
    // Just before finished(true).
    void productSaved(const core::Product &product);

protected:
    struct Parts;
    ProductDialog(Parts parts, core::ProductForm form, QList<core::Product> ingredients,
            ProductDialogServices services, std::function<void()> onDelete);
    static Parts makeParts(bool edit);

private:
    QWidget *buildForm();
    QWidget *buildOtherBrand(QWidget *parent);
    QWidget *buildItSection(QWidget *parent);
    QWidget *buildPrices(QWidget *parent);
    QWidget *buildStockBlock(QWidget *parent);
    QWidget *buildAdvanced(QWidget *parent);
    QLineEdit *moneyField(const QString &name, QString core::ProductForm::*text, bool decimals,
            QWidget *parent);
    void rebuildSpecs();
    void rebuildImage();
    // Brings every widget in line with the form ("rebuild"); fields being typed in keep their
    // text and caret.
    void sync();

    core::ProductForm _form;
    QList<core::Product> _ingredients;
    ProductDialogServices _services;
    std::function<void()> _onDelete;
    std::unique_ptr<data::ImagePicker> _ownPicker;
    std::unique_ptr<data::ImageLoader> _ownImages;
    std::optional<core::Product> _product;
    bool _syncing = false;

    QWidget *_content;
    QPushButton *_imageTile = nullptr;
    QWidget *_imageView = nullptr;
    QComboBox *_category = nullptr;
    QLineEdit *_name = nullptr;
    ProductModeSelector *_modes = nullptr;
    QWidget *_otherBrand = nullptr;
    QPushButton *_brandOpen = nullptr;
    QWidget *_brandFieldBox = nullptr;
    QLineEdit *_brandField = nullptr;
    QWidget *_itSection = nullptr;
    QComboBox *_deviceType = nullptr;
    QLineEdit *_itBrand = nullptr;
    QLineEdit *_itPrice = nullptr;
    QCheckBox *_serial = nullptr;
    QLineEdit *_warranty = nullptr;
    QWidget *_itStockBox = nullptr;
    QLineEdit *_itStock = nullptr;
    QWidget *_specsBox = nullptr;
    QVBoxLayout *_specsLayout = nullptr;
    QString _specsType; // the device type the detail fields were made for
    QLabel *_serialNote = nullptr;
    QWidget *_otherModes = nullptr;
    QWidget *_priceRow = nullptr;
    QHash<QString, QWidget *> _priceBoxes; // by size code
    QHash<QString, QLabel *> _priceCaptions;
    QHash<QString, QLineEdit *> _prices;
    ProductSizeNamesRow *_sizeNames = nullptr;
    QVBoxLayout *_listHost = nullptr; // the units editor or the variants card
    QWidget *_listWidget = nullptr;
    QString _listMode; // the mode _listWidget was made for
    QString _variantsKey; // the variants the card was made for
    QCheckBox *_available = nullptr;
    QWidget *_stockBlock = nullptr;
    QCheckBox *_trackStock = nullptr;
    QWidget *_sizeStockHint = nullptr;
    QWidget *_stockBox = nullptr;
    QLineEdit *_stock = nullptr;
    RecipeSection *_recipe = nullptr;
    QPushButton *_advancedToggle = nullptr;
    QWidget *_advanced = nullptr;
    QLineEdit *_barcode = nullptr;
    QPushButton *_expiryRow = nullptr;
    QPushButton *_expiryClear = nullptr;
    QLabel *_costCaption = nullptr;
    QLineEdit *_cost = nullptr;
    QWidget *_currencyRow = nullptr;
    QComboBox *_currency = nullptr;
    QLabel *_rateNote = nullptr;
    QLineEdit *_wholesale = nullptr;
    QCheckBox *_cheese = nullptr;
    QWidget *_toppingRow = nullptr;
    QComboBox *_toppingFor = nullptr;
};

// "ເພີ່ມສິນຄ້າ": a new product in `defaultCategory` (the first category, else "Drink", when
// the list lacks it). `ingredients` are offered to the recipe.
class AddProductDialog : public ProductDialog
{
    Q_OBJECT
public:
    AddProductDialog(const QString &defaultCategory, QList<core::CategoryDef> categories,
            QList<core::Product> ingredients, ProductDialogServices services = {});
};

// "ແກ້ໄຂສິນຄ້າ": `product` changed; what the form does not cover is kept. `onDelete` runs on
// "ລົບ" (asking and deleting are the caller's).
class EditProductDialog : public ProductDialog
{
    Q_OBJECT
public:
    EditProductDialog(const core::Product &product, std::function<void()> onDelete,
            QList<core::CategoryDef> categories, QList<core::Product> ingredients,
            ProductDialogServices services = {});
};

// Opens `dialog` over the window of `context` and completes with the product it closed with,
// or none when it was dismissed (or could not be shown).
QCoro::Task<std::optional<core::Product>> openProductDialog(
        QWidget *context, QPointer<ProductDialog> dialog);

} // namespace ui
