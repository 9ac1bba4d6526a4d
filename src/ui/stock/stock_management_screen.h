#pragma once

// The stock room of one shop: the product stock tab (summary cards, search, category chips,
// one row of stock actions per product), the low-stock tab, the latest movements and, for
// whom may see costs, the stock ledger. Every list is live on the shop's documents; the
// filters and figures live in core::StockRoomModel. Which buttons show follows core::Perms,
// read at each build. UI thread.

#include "core/catalogue/product.h"
#include "core/stock/stock_room_model.h"
#include "ui/kit/pages/page_registry.h"

#include <QWidget>

#include <functional>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QVBoxLayout;

namespace base {
class Clock;
class Prefs;
}

namespace core {
class ActiveCashier;
class CategoryStore;
class ShopFinance;
}

namespace data {
class ImageLoader;
}

namespace ui {

class StockManagementScreen : public QWidget
{
    Q_OBJECT
public:
    // What each stock action does. A hook left empty leaves its button without effect.
    struct Actions
    {
        std::function<void(QWidget *screen, const core::Product &)> variants;
        std::function<void(QWidget *screen, const core::Product &)> receiveUnits;
        std::function<void(QWidget *screen, const core::Product &)> restock;
        std::function<void(QWidget *screen, const core::Product &)> stockOut;
        std::function<void(QWidget *screen, const core::Product &)> printLabels;
        std::function<void(QWidget *screen, const core::Product &)> edit;
        std::function<void(QWidget *screen)> add;
        std::function<void(QWidget *screen)> find;
        std::function<void(QWidget *screen)> reconcile;
        std::function<void(QWidget *screen)> exportStock;
        // The fourth tab, for whom may see costs; none: an empty page.
        std::function<QWidget *(StockManagementScreen *screen)> ledger;
    };

    struct Services
    {
        core::StockRoomSource &source;
        core::CategoryStore &categories;
        const base::Prefs &prefs;
        const base::Clock &clock;
        const core::Perms &perms; // what the person at the till may do, read at each refresh
        const core::ShopFinance &finance; // the shop's base currency, of the stock's value
        ShopArgs args; // what the screen was opened with, handed to the pages it opens
        data::ImageLoader *images = nullptr; // the product pictures; none: the broken-picture mark
        // Who is at the till: a PIN switch redraws what the rights show (the add button, the
        // ledger tab, the action bar, the view-only banner) at once. None: drawn once.
        const core::ActiveCashier *cashier = nullptr;
    };

    StockManagementScreen(const QString &shopId, Services services, Actions actions,
            QWidget *parent = nullptr);
    ~StockManagementScreen() override;

    core::StockRoomModel &model() { return *_model; }
    const QString &shopId() const { return _shopId; }
    // Find by code's hand-off: the name in the search field, filters back to all.
    void showOnly(const QString &name);

private:
    QWidget *buildProductTab();
    QWidget *buildLowStockTab();
    QWidget *buildMovementsTab();
    QWidget *actionBar();
    // Shows what the rights of the person now at the till allow; `redrawBar` draws the action
    // bar again (after a PIN switch).
    void applyRights(bool redrawBar);
    void rebuildChips();
    void syncCategoryChips();
    void refreshProducts();
    void refreshSummary();
    void refreshProductList();
    void appendProductRows();
    void refreshLowStock();
    void refreshMovements();
    QWidget *productRow(const core::Product &product);
    void openReceive(const core::Product &product);

    QString _shopId;
    Services _services;
    Actions _actions;
    core::StockRoomModel *_model;
    core::StockRoomRights _rights;

    QTabWidget *_tabs = nullptr;
    QWidget *_addButton = nullptr;
    QWidget *_ledgerTab = nullptr;
    QWidget *_actionBar = nullptr;
    QWidget *_viewOnly = nullptr;
    QLineEdit *_search = nullptr;
    QWidget *_chipRow = nullptr;
    QWidget *_summary = nullptr;
    QHBoxLayout *_summaryLayout = nullptr;
    QWidget *_productLoading = nullptr;
    QLabel *_productEmpty = nullptr;
    QScrollArea *_productScroll = nullptr;
    QVBoxLayout *_productRows = nullptr;
    QList<core::Product> _shownProducts;
    int _builtRows = 0;

    QWidget *_lowLoading = nullptr;
    QWidget *_lowEmpty = nullptr;
    QLabel *_lowBand = nullptr;
    QScrollArea *_lowScroll = nullptr;
    QVBoxLayout *_lowRows = nullptr;

    QWidget *_moveLoading = nullptr;
    QLabel *_moveEmpty = nullptr;
    QScrollArea *_moveScroll = nullptr;
    QVBoxLayout *_moveRows = nullptr;
    QWidget *_dayChips = nullptr;
};

} // namespace ui
