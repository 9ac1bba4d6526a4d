#pragma once

// How products come into the counter's cart beyond a plain tap: the pickers and the options
// dialog a product needs, scanned codes (the application-wide wedge and the scan sheet), the
// out-of-stock notice of the stock gate, the barcode-not-found dialog, and the product forms
// opened from the counter. It listens to the counter screen's requests and the cart's gate;
// the rules live in core (sale_route, barcode_lookup) and in the pickers' choices. The
// counter's frame hands it the screen the dialogs open over and forwards its requests (scan,
// add and edit a product) to the calls below. Owned by the counter screen; event-loop thread.

#include "core/catalogue/product.h"
#include "core/staff/shop_user.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

namespace base {
class Clock;
}

namespace data {
class PosRepository;
}

namespace ui {

class CounterModel;
class CounterSettings;
class ProductFormFlow;
class ProductForms;
class ScanKeyFilter;

class CounterEntry : public QObject
{
    Q_OBJECT
public:
    CounterEntry(QWidget *screen, CounterModel &counter, CounterSettings &settings,
            data::PosRepository &repo, const base::Clock &clock, core::ShopUser user);
    ~CounterEntry() override;

    // Where the product forms come from: the catalogue's dialogs unless replaced; none: the
    // add and edit requests do nothing.
    void setProductForms(ProductForms *forms);

    // The route of a product that does not go straight into the cart.
    void openPicker(const core::Product &product);
    void showUnitPicker(const core::Product &product);
    void showVariantPicker(const core::Product &product);
    void showSerialPicker(const core::Product &product);
    void showOrderDialog(const core::Product &product);

    // A scanned or typed code: into the cart, or the dialog the code asks for.
    void addByBarcode(const QString &code);
    void showScanSheet();
    void showBarcodeNotFound(const QString &code);
    void showOutOfStock(const QString &name, qint64 available);

    void addProduct();
    void editProduct(const core::Product &product);

Q_SIGNALS:
    // A status link of a bill held by this shop: the held bills list, at that bill.
    void holdRequested(const QString &holdId);

private:
    QPointer<QWidget> _screen;
    CounterModel &_counter;
    CounterSettings &_settings;
    data::PosRepository &_repo;
    core::ShopUser _user;
    ScanKeyFilter *_keys;
    std::unique_ptr<ProductForms> _dialogForms;
    ProductForms *_forms = nullptr;
    ProductFormFlow *_flow = nullptr;
};

} // namespace ui
