#pragma once

// The editor of the idle promotion a customer display shows: the text, up to two pictures
// (84 by 60, each with a remove badge, then an add tile) and up to four product chips (then
// "ເລືອກສິນຄ້າ"). The add controls disappear at the limits. "ບັນທຶກ" replaces the shop's
// "displays"/"config"; "ຍົກເລີກ" and the close button leave it. Keys: idlePromoEditor,
// idlePromoText, idlePromoPicturesHeading, idlePromoPicture, idlePromoRemovePicture,
// idlePromoAddPicture, idlePromoProductsHeading, idlePromoProduct, idlePromoAddProduct,
// idlePromoSave, idlePromoCancel.

#include "core/catalogue/product.h"
#include "ui/display/idle_promo_model.h"
#include "ui/kit/dialogs/styled_dialog.h"

#include <QCoro/QCoroTask>

#include <QList>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace data {
class ImagePicker;
class PosRepository;
} // namespace data

namespace ui {

class IdlePromoEditor : public StyledDialog
{
    Q_OBJECT
public:
    struct Setup
    {
        data::PosRepository *repo = nullptr;
        data::ImagePicker *picker = nullptr; // pictures; none: the add tile picks nothing
        QList<core::Product> catalogue; // what the product picker lists
        QString currency; // the shop's, which the picker shows the prices in
    };

    // Reads "displays"/"config" now.
    explicit IdlePromoEditor(Setup setup);

    IdlePromoModel &model() { return _model; }

    // The add tile: a picture from the gallery, at most 800 wide, JPEG 70.
    QCoro::Task<> addPicture();
    // The product picker, then the chosen product appended (unless its name is listed).
    QCoro::Task<> addProduct();
    void save();
    // Shows the model again (pictures, chips, headings and the add controls).
    void rebuild();

private:
    static QWidget *buildContent();

    Setup _setup;
    IdlePromoModel _model;
    QPlainTextEdit *_text = nullptr;
    QLabel *_picturesHeading = nullptr;
    QHBoxLayout *_pictureRow = nullptr;
    QLabel *_productsHeading = nullptr;
    QHBoxLayout *_productRow = nullptr;
};

// The picker "ເລືອກສິນຄ້າ": a search field and at most 30 matching products; a tap finishes
// with that product. Keys: displayProductPicker, displayProductSearch, displayProductList.
class DisplayProductPicker : public StyledDialog
{
    Q_OBJECT
public:
    DisplayProductPicker(QList<core::Product> catalogue, QString currency);
    const std::optional<core::Product> &chosen() const { return _chosen; }
    // The rows shown now (indexes into the catalogue).
    const QList<int> &rows() const { return _rows; }
    void choose(int shownRow);

private:
    static QWidget *buildContent();
    void refilter(const QString &search);

    QList<core::Product> _catalogue;
    QString _currency;
    QList<int> _rows;
    std::optional<core::Product> _chosen;
};

} // namespace ui
