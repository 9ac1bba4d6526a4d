#pragma once

// The stock room's action bar tools and product editing: find by code (the scan sheet), the
// stock reconcile with the server (ask, progress, result), the stock workbook export, and the
// product add and edit through the catalogue's product flow. Also the reconcile result dialog,
// which the counter's notice opens as the page `stockReconcileResult`. UI thread.

#include "core/catalogue/product.h"
#include "data/sync/stock_reconcile_result.h"
#include "ui/stock/stock_management_screen.h"

#include <QCoro/QCoroTask>

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

namespace core {
class Perms;
}

namespace data {
class PosRepository;
}

namespace ui {

class ModalDialog;
class ProductFormFlow;
class ProductForms;

// The reconcile result over `context`: its title, body line and rows, 420 wide and scrolling,
// closed by "ຕົກລົງ". Returned for a caller that waits on its `finished`.
ModalDialog *showStockReconcileResult(QWidget *context, const data::StockReconcileResult &result);

// The last reconcile's result as a page of its own.
class StockReconcileResultPage : public QWidget
{
    Q_OBJECT
public:
    explicit StockReconcileResultPage(
            const std::optional<data::StockReconcileResult> &result, QWidget *parent = nullptr);
};

class StockRoomTools : public std::enable_shared_from_this<StockRoomTools>
{
public:
    // Hands the products to the stock workbook and its save step; throws what they throw.
    using ExportFn = std::function<QCoro::Task<>(QList<core::Product>)>;

    // `repo`, `forms` and `perms` borrowed, outliving the tools.
    StockRoomTools(data::PosRepository &repo, ProductForms &forms, const core::Perms &perms,
            ExportFn exportStock);
    ~StockRoomTools();

    void scanToFind(StockManagementScreen *screen);
    void findByCode(StockManagementScreen *screen, const QString &code);
    void reconcile(StockManagementScreen *screen);
    void exportStock(StockManagementScreen *screen);
    void editProduct(StockManagementScreen *screen, const core::Product &product);
    void addProduct(StockManagementScreen *screen);

    // Fills the screen's tool and product hooks.
    static void install(const std::shared_ptr<StockRoomTools> &tools, StockManagementScreen::Actions &actions);

private:
    QCoro::Task<> runReconcile(QPointer<StockManagementScreen> screen);
    QCoro::Task<> runExport(QPointer<StockManagementScreen> screen);

    data::PosRepository &_repo;
    ExportFn _export;
    std::unique_ptr<ProductFormFlow> _flow;
};

} // namespace ui
