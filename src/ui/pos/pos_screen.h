#pragma once

// The counter screen a cashier works at all day, for the signed-in shop user: a spinner until
// the products are loaded, then the orange bar, the category tabs, the search bar, the table
// banner, the getting-started card and the product grids, with the cart panel beside the
// grid from 800 px on (content to cart 7 : 4) and, below that, a cart button at the bottom
// that opens the panel in a sheet. The "+" button floats at the lower left for owners and
// managers. Every rule lives in CounterModel and GettingStartedModel; this widget lays out
// and forwards. Other screens are opened by page id; requests that later parts of the
// counter answer leave as signals (the model's pay, hold and send-to-table, and the ones
// below). Signing out returns to a new login page in place of the whole navigation stack.
// Keys: posScreen, posLoading, posCategoryTabs, posSearch, posSearchTrailing (an action),
// posTableBanner, posTableBannerText, posTableBannerCancel, posGettingStarted, posContent,
// posCategoryPage, posCategoryGrid, posCategoryEmpty, posSearchPage, posSearchGrid,
// posSearchEmpty, posCartPanel, posAddProduct, posBottomCart, posCartSheet (and the bar's).
// Keyboard selling: Ctrl+F puts the focus in the search, and text typed while no field has
// the focus goes there; Enter in the search adds the product of an exact barcode, else the
// only product the search still shows, and clears the search for the next one. A code that
// names nothing (no product found, no space in it) gets the scanner's barcode-not-found dialog,
// so a scanner typing into the counter sells as it always did.

#include "core/catalogue/product.h"
#include "core/staff/shop_user.h"
#include "ui/kit/pages/page_registry.h"
#include "ui/cart/pos_screen_model.h"

#include <QCoro/QCoroTask>

#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QKeyEvent;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTabBar;
class QTimer;

namespace data {
class ImagePicker;
}

namespace ui {

class CartPanel;
class CheckoutFlow;
class CounterBar;
class CounterDesk;
class CounterEntry;
class CounterMenu;
class CounterHolds;
class CounterModel;
class CounterNotices;
class CounterTables;
class GettingStartedModel;
class CounterDocuments;
class ProductGridModel;
class ProductGridView;

namespace kit {
class StateView;
}

class PosScreen : public QWidget
{
    Q_OBJECT
public:
    // How often a shown first-pull figure is looked at again.
    static constexpr int kPullProgressCheckMs = 1000;

    // The counter over `services` (the shop's repository, the preferences, ...); with no
    // repository only the bar shows (the session still starts and signs out).
    // The session is the one of `signIn` (its account, server and sign-out); the counter works
    // with its staff, whatever `services` names.
    PosScreen(core::ShopUser user, const SignInServices &signIn, CounterServices services,
            QWidget *parent = nullptr);
    ~PosScreen() override;

    PosScreenModel *model() const { return _model; }
    const core::ShopUser &user() const;
    // Null without a runtime.
    CounterModel *counter() const { return _counter; }
    GettingStartedModel *gettingStarted() const { return _gs; }
    // Pickers, scans and product forms of the counter; null without a runtime.
    CounterEntry *entry() const { return _entry; }
    // Paying for the cart; null without a runtime.
    CheckoutFlow *checkout() const { return _checkout; }
    // The background watches, the alarm and the customer display; null without a runtime.
    CounterNotices *notices() const { return _notices; }
    // The shift, branch and cashier flows of the counter; null without a runtime.
    CounterDesk *desk() const { return _desk; }
    // The side menu and its tools; null without a runtime.
    CounterMenu *menu() const { return _menu; }
    // Holding the cart and the held bills list; null without a runtime.
    CounterHolds *holds() const { return _holds; }
    // The table monitor, sending to tables and pulled table bills; null without a runtime.
    CounterTables *tables() const { return _tables; }
    // The counter's documents host, the cart as a quotation, the documents home; null without a runtime.
    CounterDocuments *documents() const { return _documents; }

    // Replaces how the onboarding wizard is shown (the page "onboarding" by default); the
    // task completes when the wizard closed.
    void setOnboardingOpener(std::function<QCoro::Task<>()> opener);
    void showCartSheet();
    void showLowIngredients();
    // Changes the photo of the person at the counter (the side menu's header offers it);
    // completes when it was changed or the choice abandoned.
    QCoro::Task<> editProfilePhoto();
    // Where pictures are picked from (a file dialog by default).
    void setImagePicker(data::ImagePicker *picker) { _picker = picker; }

Q_SIGNALS:
    void addProductRequested();
    void editProductRequested(const core::Product &product);
    void manageShiftRequested();
    void switchCashierRequested();
    void switchBranchRequested();
    void scanRequested();
    void onlineOrdersRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void bindCounter();
    void onSignedOut();
    void refreshFrame();
    void refreshCatalogue();
    void refreshContext();
    void rebuildTabs();
    void onTabChanged(int index);
    void onSearchChanged();
    void refreshSearchTrailing();
    void onSearchTrailing();
    void onSearchEnter();
    bool takeCounterKey(QKeyEvent *key);
    void refreshBanner();
    void refreshPullProgress();
    void refreshGettingStarted();
    void onProductTapped(ProductGridView *view, int row);
    void onProductEdit(ProductGridView *view, int row);
    void placeFloatingButton();
    void openPage(PageId<ShopArgs> id);
    void showNotReady();
    QCoro::Task<> openOnboardingPage();
    void showHowTo();

    PosScreenModel *_model;
    CounterServices _services;
    CounterModel *_counter = nullptr;
    GettingStartedModel *_gs = nullptr;
    CounterEntry *_entry = nullptr;
    CheckoutFlow *_checkout = nullptr;
    CounterNotices *_notices = nullptr;
    CounterDesk *_desk = nullptr;
    CounterMenu *_menu = nullptr;
    CounterHolds *_holds = nullptr;
    CounterTables *_tables = nullptr;
    CounterDocuments *_documents = nullptr;
    std::function<QCoro::Task<>()> _openOnboarding;
    bool _onboardingStarted = false;

    QStackedWidget *_stack = nullptr;
    CounterBar *_bar = nullptr;
    QTabBar *_tabs = nullptr;
    QWidget *_body = nullptr;
    QLineEdit *_search = nullptr;
    QAction *_searchTrailing = nullptr;
    QFrame *_banner = nullptr;
    QLabel *_bannerText = nullptr;
    QLabel *_pullProgress = nullptr;
    QTimer *_pullProgressCheck = nullptr;
    QWidget *_gsHolder = nullptr;
    QWidget *_gsBody = nullptr;
    QWidget *_gsCard = nullptr;
    QStackedWidget *_content = nullptr;
    QStackedWidget *_categoryPage = nullptr;
    QStackedWidget *_searchPage = nullptr;
    ProductGridModel *_categoryModel = nullptr;
    ProductGridModel *_searchModel = nullptr;
    ProductGridView *_categoryGrid = nullptr;
    ProductGridView *_searchGrid = nullptr;
    kit::StateView *_categoryEmpty = nullptr;
    kit::StateView *_searchEmpty = nullptr;
    CartPanel *_cartPanel = nullptr;
    QPushButton *_addProduct = nullptr;
    QPushButton *_bottomCart = nullptr;
    bool _rebuildingTabs = false;
    data::ImagePicker *_picker = nullptr;
    std::unique_ptr<data::ImagePicker> _filePicker;
};

} // namespace ui
