/*
 * Builds the counter's screen around one signed-in user and joins the parts that run it. The
 * constructor starts the session model and opens the counter; if that yields lists, it creates the
 * counter model and its companions, otherwise the same frame shows just a plain bar. build() makes
 * the widgets, then bindCounter() ties models and helpers to them, so that order matters. From
 * there, model signals lead to refresh functions that read the models afresh, while taps, keys and
 * typed text go to the counter model or, through the screen's own signals, to the entry, desk and
 * menu. The first show starts the notices and the onboarding.
 */
#include "ui/pos/pos_screen.h"

#include "base/async.h"
#include "base/async/shared_outcome.h"
#include "base/clock.h"
#include "base/log.h"
#include "base/random.h"
#include "core/counter/barcode_lookup.h"
#include "core/staff/till_staff.h"
#include "data/images/image_pick.h"
#include "data/images/image_picker.h"
#include "ui/backoffice/shift_manager.h"
#include "ui/cart/cart_panel.h"
#include "ui/cart/counter_lists.h"
#include "ui/cart/counter_model.h"
#include "ui/cart/counter_settings.h"
#include "ui/cart/low_ingredients_dialog.h"
#include "ui/checkout/checkout_flow.h"
#include "ui/desk/counter_desk.h"
#include "ui/entry/counter_entry.h"
#include "ui/entry/scan_key_filter.h"
#include "ui/holds/counter_holds.h"
#include "ui/images/file_dialog_image_picker.h"
#include "ui/intro/getting_started_card.h"
#include "ui/kit/dialogs/action_dialog.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/theme/category_icons.h"
#include "ui/kit/widgets/label_text.h"
#include "ui/kit/widgets/lao_label.h"
#include "ui/kit/theme/material_icons.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/dialogs/modal_dialog.h"
#include "ui/kit/pages/navigator.h"
#include "ui/kit/pages/root_window.h"
#include "ui/kit/dialogs/shared_dialogs.h"
#include "ui/kit/pages/state_view.h"
#include "ui/kit/theme/style_role.h"
#include "ui/notices/counter_notices.h"
#include "ui/notices/display_push.h"
#include "ui/pos/counter_bar.h"
#include "ui/pos/counter_documents.h"
#include "ui/pos/getting_started_model.h"
#include "ui/pos/product_grid_model.h"
#include "ui/pos/product_grid_view.h"
#include "ui/pos/profile_photo_sheet.h"
#include "ui/sidemenu/counter_menu.h"
#include "ui/tables/counter_tables.h"
#include "ui/watches/counter_watches.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace ui {

namespace {

// The getting-started card's place: it asks for the card's whole height, as the card would
// alone, again each time the card is rebuilt (a scroll area keeps its first, empty, content's
// size and caps it at a few lines); when the screen has less, the layout gives it less and the
// card scrolls.
class GettingStartedPlace final : public QScrollArea
{
public:
    using QScrollArea::QScrollArea;
    QSize sizeHint() const override
    {
        // An empty place asks for its frame alone. With a card the frame is added on both sides: a
        // 300 by 400 content in a frame of 1 asks for 302 by 402.
        const QSize inner = widget() ? widget()->sizeHint() : QSize(0, 0);
        return inner + QSize(2 * frameWidth(), 2 * frameWidth());
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // QScrollArea::setWidget() puts this object as event filter on the content, which is how
        // the request gets here. updateGeometry() makes the outer layout ask sizeHint() again;
        // without it the place would keep the height of the card before. The event still goes on
        // to the base class, which resizes the content.
        if (watched == widget() && event->type() == QEvent::LayoutRequest)
            updateGeometry();
        return QScrollArea::eventFilter(watched, event);
    }
};

// What the checkout needs of this counter, over the screen's models (which outlive it).
class ScreenCheckoutCounter final : public CheckoutCounter
{
public:
    ScreenCheckoutCounter(CounterModel &counter, CounterLists &lists, CounterSettings &settings)
        : _counter(counter)
        , _lists(lists)
        , _settings(settings)
    {
    }

    CartModel &cartModel() const override { return _counter.cartModel(); }
    bool shiftOpen() const override { return _counter.shiftOpen(); }
    QString actingName() const override { return _counter.actingName(); }
    bool isNarrow() const override { return _counter.isNarrow(); }
    core::CounterPrefs prefs() const override { return _settings.prefs(); }
    QString paymentEmv() const override { return _settings.paymentEmv(); }
    bool sendPosToKitchen() const override { return _settings.sendPosToKitchen(); }
    QList<core::Member> members() const override { return _lists.members(); }
    int salesToday() const override { return int(_lists.sales().size()); }
    void saleBooked(const core::Order &order) override
    {
        // The sale is handed to the lists before the cart is emptied, so whoever reacts to the
        // empty cart reads lists that were already given the sale, and salesToday() with them.
        _lists.addSale(order);
        _counter.clearCart();
    }

private:
    CounterModel &_counter;
    CounterLists &_lists;
    CounterSettings &_settings;
};

// What the side menu needs of this counter: the screen and the parts that answer its items.
class ScreenMenuCounter final : public MenuCounter
{
public:
    explicit ScreenMenuCounter(PosScreen &screen)
        : _screen(screen)
    {
    }

    QWidget &screen() const override { return _screen; }
    PosScreenModel &model() const override { return *_screen.model(); }
    int newOnlineOrderCount() const override
    {
        // The parts behind these calls are looked up on the screen at each call, not kept. The
        // menu is created in bindCounter() before the holds and the tables, so a part can be null
        // here, and the item then does nothing, or counts 0.
        return _screen.notices() ? _screen.notices()->watches().newOnlineOrderCount() : 0;
    }
    void onlineOrdersOpened() override
    {
        GettingStartedModel *gs = _screen.gettingStarted();
        // setFlag() stores the flag and reads them all again, so a second visit to the online
        // orders is spared that work.
        if (gs && !gs->onlineOpened())
            gs->setFlag(u"gs_online"_s, true);
    }
    // Raised as the screen's own signal, so the menu item ends in the same desk slot as the bar's
    // shift button; the cashier switch below works the same way.
    void manageShift() override { Q_EMIT _screen.manageShiftRequested(); }
    void switchCashier() override { Q_EMIT _screen.switchCashierRequested(); }
    void openDisplaySetup() override
    {
        if (_screen.notices())
            _screen.notices()->openDisplaySetup();
    }
    void openTables() override
    {
        if (_screen.tables())
            _screen.tables()->openTables();
    }
    void openHolds() override
    {
        if (_screen.holds())
            _screen.holds()->openHolds();
    }
    void openDocuments(const QString &title) override
    {
        if (_screen.documents())
            _screen.documents()->openDocuments(title);
    }
    QCoro::Task<> editProfilePhoto() override { return _screen.editProfilePhoto(); }

private:
    PosScreen &_screen;
};

} // namespace

PosScreen::PosScreen(core::ShopUser user, const SignInServices &signIn, CounterServices services,
        QWidget *parent)
    : QWidget(parent)
    , _model(new PosScreenModel(std::move(user), signIn, this))
    , _services(services)
{
    // The staff comes with the sign-in, not with the services, and has to be filled in before
    // _services is passed on: openCounter(), the notices and the parts in bindCounter() receive
    // this struct.
    _services.staff = signIn.staff;
    setObjectName(u"posScreen"_s);
    _model->start();
    _model->openCounter(_services);
    // openCounter() may leave the lists null. Then _counter, _gs and _notices stay null together,
    // bindCounter() is not run, and the functions below test for null before they touch them.
    if (_model->lists()) {
        _counter = new CounterModel(*_services.repo, *_model->lists(), *_model->settings(),
                _model->user().name, _model->user().username, signIn.auth, signIn.docs, this);
        // The empty last member leaves the pull to the repository's own.
        _gs = new GettingStartedModel({*_services.repo, *_services.prefs, *_services.clock, {}},
                _model->user().shopId, this);
        _counter->listenToMyRole();
        _notices = new CounterNotices(this, _services, *_model, *_counter);
    }
    // The default opener; setOnboardingOpener() can put another in its place. It has to be set
    // before build() only by habit of order, but before the first show by need, since that is when
    // it is read.
    _openOnboarding = [this] { return openOnboardingPage(); };
    // Comes after the counter model, because build() adds the cart panel only when there is a
    // counter, and before the connections, which need _bar.
    build();
    if (_counter)
        bindCounter();

    connect(_model, &PosScreenModel::shopNameChanged, this, [this] { refreshFrame(); });
    // The button is off while a sign-out runs, so a second tap cannot start another one beside it.
    connect(_model, &PosScreenModel::signingOutChanged, this,
            [this](bool busy) { _bar->signOutButton()->setEnabled(!busy); });
    connect(_model, &PosScreenModel::signedOut, this, &PosScreen::onSignedOut);
    connect(_bar, &CounterBar::signOutTapped, this,
            [this] { base::spawn(_model->signOut(), u"PosScreen: sign-out"_s); });
    // Runs on its own while the frame is drawn at once below; when the name changes,
    // shopNameChanged draws the frame again.
    base::spawn(_model->loadShopName(), u"PosScreen: shop name"_s);
    refreshFrame();
}

PosScreen::~PosScreen()
{
    // The parts stop in the reverse order of their creation: the notices work on the counter and
    // the model, and the counter on the model's lists and settings. The models are children of the
    // screen, so they are deleted later, in the base class destructors, and still exist during
    // these calls.
    if (_notices)
        _notices->dispose();
    if (_counter)
        _counter->dispose();
    _model->dispose();
}

const core::ShopUser &PosScreen::user() const
{
    return _model->user();
}

void PosScreen::setOnboardingOpener(std::function<QCoro::Task<>()> opener)
{
    // maybeOnboard() gets a copy of the opener just after the first show, so an opener set later
    // than that has no effect.
    _openOnboarding = std::move(opener);
}

// --- Building ------------------------------------------------------------------------------

void PosScreen::build()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    _stack = new QStackedWidget(this);
    outer->addWidget(_stack);

    // The loading page is added first and the counter page last, which makes them 0 and 1 in
    // _stack. refreshFrame() chooses between them by these numbers, so a page added in between
    // would break it.
    auto *loading = new QWidget(_stack);
    kit::setRole(loading, u"plainPage"_s);
    auto *loadingLayout = new QVBoxLayout(loading);
    auto *spinner = new QProgressBar(loading);
    spinner->setObjectName(u"posLoading"_s);
    // A range from 0 to 0 makes the bar a busy indicator without a value.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedWidth(120);
    loadingLayout->addStretch(1);
    loadingLayout->addWidget(spinner, 0, Qt::AlignCenter);
    loadingLayout->addStretch(1);
    _stack->addWidget(loading);

    auto *page = new QWidget(_stack);
    kit::setRole(page, u"counterPage"_s);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _bar = new CounterBar(page);
    column->addWidget(_bar);
    _tabs = new QTabBar(page);
    _tabs->setObjectName(u"posCategoryTabs"_s);
    kit::setRole(_tabs, u"categoryTabs"_s);
    _tabs->setFixedHeight(75);
    _tabs->setExpanding(false);
    _tabs->setUsesScrollButtons(true);
    _tabs->setDrawBase(false);
    _tabs->setIconSize(QSize(20, 20));
    column->addWidget(_tabs);

    _body = new QWidget(page);
    _body->setObjectName(u"posBody"_s);
    auto *bodyRow = new QHBoxLayout(_body);
    bodyRow->setContentsMargins(0, 0, 0, 0);
    bodyRow->setSpacing(0);
    auto *contentColumnHost = new QWidget(_body);
    auto *content = new QVBoxLayout(contentColumnHost);
    content->setContentsMargins(12, 10, 12, 0);
    content->setSpacing(8);

    _search = new QLineEdit(contentColumnHost);
    _search->setObjectName(u"posSearch"_s);
    _search->setPlaceholderText(u"ຄົ້ນຫາສິນຄ້າ / ບາໂຄດ..."_s);
    _search->setAccessibleName(u"ຄົ້ນຫາສິນຄ້າ / ບາໂຄດ"_s);
    _search->addAction(materialIcon(u"search"_s, AppColors::textMuted()),
            QLineEdit::LeadingPosition);
    // Created without an icon: refreshSearchTrailing(), called at the end of build(), gives it its
    // picture, tooltip and meaning.
    _searchTrailing = _search->addAction(QIcon(), QLineEdit::TrailingPosition);
    _searchTrailing->setObjectName(u"posSearchTrailing"_s);
    // The filter watches the field's focus, as the trailing button changes its meaning with it.
    _search->installEventFilter(this);
    content->addWidget(_search);

    _banner = new QFrame(contentColumnHost);
    _banner->setObjectName(u"posTableBanner"_s);
    kit::setRole(_banner, u"tableBanner"_s);
    auto *bannerRow = new QHBoxLayout(_banner);
    bannerRow->setContentsMargins(12, 6, 6, 6);
    auto *bannerIcon = new QLabel(materialGlyph(u"restaurant"_s), _banner);
    bannerIcon->setFont(materialFont(20));
    kit::setRole(bannerIcon, u"tableBannerText"_s);
    bannerRow->addWidget(bannerIcon);
    _bannerText = new QLabel(_banner);
    _bannerText->setObjectName(u"posTableBannerText"_s);
    kit::setRole(_bannerText, u"tableBannerText"_s);
    bannerRow->addWidget(_bannerText, 1);
    auto *cancel = new QPushButton(u"ຍົກເລີກ"_s, _banner);
    cancel->setObjectName(u"posTableBannerCancel"_s);
    cancel->setIcon(materialIcon(u"close"_s, AppColors::errorRed()));
    kit::setRole(cancel, u"dangerText"_s);
    bannerRow->addWidget(cancel);
    content->addWidget(_banner);
    _banner->hide();

    // The getting-started card scrolls inside its place: opened whole it is taller than what a
    // 600-high screen leaves above the grid, and it must not push the cart's pay button off it.
    auto *gsScroll = new GettingStartedPlace(contentColumnHost);
    gsScroll->setObjectName(u"posGettingStarted"_s);
    gsScroll->setWidgetResizable(true);
    gsScroll->setFrameShape(QFrame::NoFrame);
    // A scroll area accepts the keyboard focus by default. Here it must not take it, so that a
    // click or Tab does not move the keys to the card's surroundings.
    gsScroll->setFocusPolicy(Qt::NoFocus);
    gsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    gsScroll->viewport()->setAutoFillBackground(false);
    // This content stays for good while refreshGettingStarted() swaps cards in its layout. The
    // place's event filter listens to the scroll area's widget, so it is this body, not the card,
    // whose layout requests renew the height.
    _gsBody = new QWidget(gsScroll);
    _gsBody->setAutoFillBackground(false);
    auto *gsLayout = new QVBoxLayout(_gsBody);
    gsLayout->setContentsMargins(0, 0, 0, 0);
    gsScroll->setWidget(_gsBody);
    _gsHolder = gsScroll;
    content->addWidget(_gsHolder);
    _gsHolder->hide();

    _pullProgress = new QLabel(contentColumnHost);
    _pullProgress->setObjectName(u"posPullProgress"_s);
    kit::setRole(_pullProgress, u"muted"_s);
    content->addWidget(_pullProgress);
    _pullProgress->hide();
    // Started and stopped by refreshPullProgress() alone, so it runs only while there is progress
    // to show.
    _pullProgressCheck = new QTimer(this);
    _pullProgressCheck->setInterval(kPullProgressCheckMs);
    connect(_pullProgressCheck, &QTimer::timeout, this, &PosScreen::refreshPullProgress);

    _content = new QStackedWidget(contentColumnHost);
    _content->setObjectName(u"posContent"_s);
    // Builds a page with a grid and the message shown in its place when there is nothing to list,
    // once for the categories and once for the search. The last three parameters are references to
    // the screen's member pointers and are filled in here. The message's label gets the page's
    // name with "Text" added: "posSearchEmpty" gives "posSearchEmptyText".
    auto makeGridPage = [this](const char *pageName, const char *gridName, const char *emptyName,
                                const QString &emptyIcon, ProductGridModel *&model,
                                ProductGridView *&grid, kit::StateView *&empty) {
        auto *stack = new QStackedWidget(_content);
        stack->setObjectName(QString::fromLatin1(pageName));
        model = new ProductGridModel(this);
        grid = new ProductGridView(stack);
        grid->setObjectName(QString::fromLatin1(gridName));
        grid->setGridModel(model);
        empty = new kit::StateView(kit::StateView::Kind::Empty, emptyIcon, QString(), stack);
        empty->setObjectName(QString::fromLatin1(emptyName));
        empty->messageLabel()->setObjectName(QString::fromLatin1(emptyName) + u"Text"_s);
        stack->addWidget(grid);
        stack->addWidget(empty);
        _content->addWidget(stack);
        return stack;
    };
    _categoryPage = makeGridPage("posCategoryPage", "posCategoryGrid", "posCategoryEmpty",
            u"inventory_2"_s, _categoryModel, _categoryGrid, _categoryEmpty);
    _searchPage = makeGridPage("posSearchPage", "posSearchGrid", "posSearchEmpty",
            u"search_off"_s, _searchModel, _searchGrid, _searchEmpty);
    content->addWidget(_content, 1);
    // The stretches share the row 7 to 4 with the cart panel: of 1100 pixels the products get 700
    // and the cart 400, as long as the minimum widths allow it. With the panel hidden on a narrow
    // window the products take the whole row.
    bodyRow->addWidget(contentColumnHost, 7);

    if (_counter) {
        _cartPanel = new CartPanel(*_counter, _body);
        _cartPanel->setObjectName(u"posCartPanel"_s);
        bodyRow->addWidget(_cartPanel, 4);
    }
    column->addWidget(_body, 1);

    _bottomCart = new QPushButton(page);
    _bottomCart->setObjectName(u"posBottomCart"_s);
    _bottomCart->setIcon(materialIcon(u"shopping_cart"_s, AppColors::onFill()));
    _bottomCart->setMinimumHeight(52);
    kit::setRole(_bottomCart, u"bottomCart"_s);
    column->addWidget(_bottomCart);
    _bottomCart->hide();

    // A child of the body but in none of its layouts, so that it floats over the grid;
    // placeFloatingButton() has to set its position by hand.
    _addProduct = new QPushButton(_body);
    _addProduct->setObjectName(u"posAddProduct"_s);
    _addProduct->setIcon(materialIcon(u"add"_s, AppColors::onFill()));
    _addProduct->setIconSize(QSize(28, 28));
    _addProduct->setFixedSize(56, 56);
    _addProduct->setToolTip(u"ເພີ່ມສິນຄ້າ"_s);
    kit::setRole(_addProduct, u"fab"_s);
    _addProduct->hide();
    _stack->addWidget(page);

    connect(_tabs, &QTabBar::currentChanged, this, &PosScreen::onTabChanged);
    // The typed text takes a detour through the counter model: the grid changes when the model
    // answers with searchChanged, not here. The trailing button depends on the raw text and is
    // renewed at once.
    connect(_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (_counter)
            _counter->setSearchText(text);
        refreshSearchTrailing();
    });
    connect(_searchTrailing, &QAction::triggered, this, &PosScreen::onSearchTrailing);
    connect(_search, &QLineEdit::returnPressed, this, &PosScreen::onSearchEnter);
    connect(cancel, &QPushButton::clicked, this, [this] {
        if (_counter)
            _counter->setOrderFor(std::nullopt);
    });
    // The two grids share their handlers; the captured pointer tells which model a row number
    // belongs to, since row 3 of the search is another product than row 3 of a category.
    for (ProductGridView *grid : {_categoryGrid, _searchGrid}) {
        connect(grid, &ProductGridView::productTapped, this,
                [this, grid](int row) { onProductTapped(grid, row); });
        connect(grid, &ProductGridView::productEditRequested, this,
                [this, grid](int row) { onProductEdit(grid, row); });
    }
    // Passed on as a signal of the screen, which bindCounter() connects to the entry. The
    // getting-started card raises the same signal, so both ways end in the same place.
    connect(_addProduct, &QPushButton::clicked, this, &PosScreen::addProductRequested);
    connect(_bottomCart, &QPushButton::clicked, this, &PosScreen::showCartSheet);
    connect(_bar, &CounterBar::cartTapped, this, &PosScreen::showCartSheet);
    connect(_bar, &CounterBar::lowIngredientsTapped, this, &PosScreen::showLowIngredients);
    connect(_bar, &CounterBar::cashierChipTapped, this, &PosScreen::switchCashierRequested);
    connect(_bar, &CounterBar::shiftTapped, this, &PosScreen::manageShiftRequested);
    connect(_bar, &CounterBar::scanTapped, this, &PosScreen::scanRequested);
    connect(_bar, &CounterBar::branchTapped, this, &PosScreen::switchBranchRequested);
    connect(_bar, &CounterBar::reportTapped, this, [this] { openPage(pages::salesDashboard); });
    refreshSearchTrailing();
}

// Creates the helpers and wires them to the counter. The order counts: the desk comes before the
// checkout, the holds and the tables, which ask it for the open shift, and the entry before the
// holds, which listen to it. It runs once, after build(), and ends by drawing what the signals so
// far could not announce.
void PosScreen::bindCounter()
{
    _bar->setModel(_counter);
    CounterLists *lists = _model->lists();
    CounterSettings *settings = _model->settings();
    connect(_counter, &CounterModel::changed, this, &PosScreen::refreshFrame);
    connect(_counter, &CounterModel::searchChanged, this, &PosScreen::onSearchChanged);
    connect(_counter, &CounterModel::orderForChanged, this, &PosScreen::refreshBanner);
    // The product list is fetched through a guarded pointer at each call, so documents opened
    // later get the products of that moment, and an empty list once the lists are gone.
    _documents = new CounterDocuments(this, *_counter, _services, [lists = QPointer<CounterLists>(lists)] {
        return lists ? lists->products() : QList<core::Product>();
    });
    connect(_counter, &CounterModel::stockNotice, this, [this](const QString &text, bool blocked) {
        if (!blocked) // a refusal opens the entry's out-of-stock notice
            showMessageBar(this, text, MessageKind::Warning, 2000);
    });
    _entry = new CounterEntry(this, *_counter, *settings, *_services.repo, *_services.clock,
            _model->user());
    connect(this, &PosScreen::scanRequested, _entry, &CounterEntry::showScanSheet);
    connect(this, &PosScreen::addProductRequested, _entry, &CounterEntry::addProduct);
    connect(this, &PosScreen::editProductRequested, _entry, &CounterEntry::editProduct);
    _desk = new CounterDesk(*this, *_model, _services, *_counter);
    connect(this, &PosScreen::manageShiftRequested, _desk, &CounterDesk::manageShift);
    connect(this, &PosScreen::switchBranchRequested, _desk, &CounterDesk::switchBranch);
    connect(this, &PosScreen::switchCashierRequested, _desk, &CounterDesk::switchCashier);
    _menu = new CounterMenu(std::make_unique<ScreenMenuCounter>(*this), _services, *_counter);
    // The getting-started card's step asks for the menu's online orders page.
    connect(this, &PosScreen::onlineOrdersRequested, _menu, &CounterMenu::showOnlineOrders);
    connect(_bar, &CounterBar::menuTapped, _menu, &CounterMenu::open);
    connect(lists, &CounterLists::productsChanged, this, [this] {
        refreshCatalogue();
        refreshGettingStarted();
        refreshPullProgress();
    });
    refreshPullProgress(); // a pull under way when the counter opens
    connect(lists, &CounterLists::todayChanged, this, &PosScreen::refreshGettingStarted);
    // The checkout owns this adapter, but the adapter merely refers to the counter, lists and
    // settings, which have to outlive its last use.
    _checkout = new CheckoutFlow(this, std::make_unique<ScreenCheckoutCounter>(*_counter, *lists, *settings),
            _services, _model->user());
    // Paying needs the open shift: the desk's, and its dialog when none is open.
    QPointer<ShiftManager> shifts(&_desk->shift());
    _checkout->setShiftSource([shifts]() -> std::optional<core::Shift> {
        return shifts ? shifts->currentShift() : std::nullopt;
    });
    // A task has to be returned in either case, because the checkout awaits it; without a shift
    // manager it gets one that has nothing to wait for.
    _checkout->setShiftManager([shifts]() -> QCoro::Task<> {
        return shifts ? shifts->manageShift() : CheckoutFlow::noWait();
    });
    connect(_counter, &CounterModel::payRequested, _checkout, &CheckoutFlow::processPayment);
    _holds = new CounterHolds(this, _services, *_counter, *settings, _model->user(),
            [model = QPointer(_model)] { return model ? model->who() : QString(); });
    _holds->setShiftSource([shifts]() -> std::optional<core::Shift> {
        return shifts ? shifts->currentShift() : std::nullopt;
    });
    // The helper is the connection's context object, so the connection ends with it and the lambda
    // cannot run on a deleted helper. The tables' connection below does the same.
    connect(_counter, &CounterModel::holdRequested, _holds,
            [this] { base::spawn(_holds->holdCart(), u"PosScreen: hold the cart"_s); });
    connect(_entry, &CounterEntry::holdRequested, _holds,
            [this](const QString &id) { _holds->openHolds(id); });
    _tables = new CounterTables(this, *_counter, *settings, _services, _model->user(), this);
    _tables->setShiftSource([shifts]() -> std::optional<core::Shift> {
        return shifts ? shifts->currentShift() : std::nullopt;
    });
    if (_notices)
        _tables->setWatches(&_notices->watches());
    connect(_counter, &CounterModel::sendToTableRequested, _tables,
            [this] { base::spawn(_tables->sendToTable(), u"PosScreen: send to table"_s); });
    if (_notices) {
        // The watches belong to the notices, so the checkout gets a guarded pointer and sees no
        // promotions once they are gone.
        QPointer<CounterWatches> watches(&_notices->watches());
        _checkout->setPromotionSource([watches] {
            return watches ? watches->promotions() : QList<core::Promotion>();
        });
    }
    if (_notices) // one writer for the customer display: the counter's, which also brings the cart back
        _checkout->setPaidDisplay([this](const data::BookedSale &sale) {
            base::spawn(_notices->display().showPaid(DisplayPush::paidExtras(sale)), u"display: paid"_s);
        });
    connect(settings, &CounterSettings::tabsRebuilt, this, &PosScreen::rebuildTabs);
    connect(settings, &CounterSettings::configApplied, this, [this] {
        refreshContext();
        refreshGettingStarted();
    });
    connect(_gs, &GettingStartedModel::changed, this, &PosScreen::refreshGettingStarted);
    if (Navigator *nav = Navigator::of(this)) {
        connect(nav, &Navigator::topChanged, this, [this](QWidget *top) {
            if (top == this && _gs)
                _gs->load(); // back from the printer settings, say
        });
    }
    // Signals sent before the connections above were missed, so everything is drawn once by hand.
    // The tabs come first: refreshCatalogue() fills the category page for the tab that is current
    // by then.
    rebuildTabs();
    refreshCatalogue();
    refreshBanner();
    refreshGettingStarted();
}

// --- Keeping the frame up to date ------------------------------------------------------------

void PosScreen::refreshFrame()
{
    // Without a counter there is no cart panel, and the bar has no model to refresh from, so this
    // branch must return before the lines below. It goes straight to the counter page, as no
    // products are being loaded.
    if (!_counter) {
        const core::ShopUser &u = _model->user();
        const QString name = _model->shopName();
        _bar->showFallback(name.isEmpty() ? u"Vexlo Plondi"_s : name,
                u.name + u" ("_s + roleLabel(u.role) + u')');
        _tabs->hide();
        _body->hide();
        _stack->setCurrentIndex(1);
        return;
    }
    _stack->setCurrentIndex(_model->lists()->loadingProducts() ? 0 : 1);
    _bar->refresh();
    const bool narrow = _counter->isNarrow();
    _cartPanel->setVisible(!narrow);
    _bottomCart->setVisible(_counter->showBottomCart());
    _bottomCart->setText(buttonText(_counter->bottomCartText()));
    // The button looks different while the order is for a table; the state is a style matter only
    // and does not change what a tap does.
    kit::setState(_bottomCart, "table", _counter->orderFor().has_value());
    _addProduct->setVisible(_counter->showAddProduct());
    // Showing the button again does not place it, and a cart panel or bottom bar that came or went
    // may have changed the body's size.
    placeFloatingButton();
    const bool canEdit = _counter->canEditProducts();
    _categoryGrid->setCanEdit(canEdit);
    _searchGrid->setCanEdit(canEdit);
    refreshGettingStarted();
}

void PosScreen::refreshCatalogue()
{
    const QList<core::Product> &products = _model->lists()->products();
    // The context with the stock rule, ingredients and categories goes in before the products, so
    // the grids do not receive the new list under the old rules. The tab and search handlers are
    // then called directly, because they choose between grid and message by the number of rows,
    // which may just have changed.
    refreshContext();
    _categoryModel->setCatalogue(products);
    _searchModel->setCatalogue(products);
    onTabChanged(_tabs->currentIndex());
    onSearchChanged();
    refreshFrame();
}

void PosScreen::refreshContext()
{
    CounterSettings *settings = _model->settings();
    for (ProductGridModel *m : {_categoryModel, _searchModel})
        m->setContext(settings->allowNegativeStock(), _counter->ingredients(),
                settings->categories(), _services.clock, settings->finance().code());
}

void PosScreen::rebuildTabs()
{
    CounterSettings *settings = _model->settings();
    // QTabBar sends currentChanged while tabs are removed and added. Were onTabChanged() to act on
    // it, it would store those passing positions with setTabIndex(), and the tab the cashier was
    // on would be forgotten: the first tab added becomes current, so index 0 would replace, say,
    // 3.
    _rebuildingTabs = true;
    while (_tabs->count() > 0)
        _tabs->removeTab(0);
    for (const core::CategoryDef &c : settings->categories())
        _tabs->addTab(buttonText(c.label()));
    _rebuildingTabs = false;
    // There may be fewer categories than before: a stored index of 6 with 4 tabs becomes 3. With
    // no tabs the upper bound is held at 0 rather than -1, as std::clamp needs a range that is not
    // reversed.
    const int index = std::clamp(settings->tabIndex(), 0, std::max(0, _tabs->count() - 1));
    _tabs->setCurrentIndex(index);
    // Called by hand, because setCurrentIndex() sends nothing when that tab is already current, as
    // tab 0 is after the rebuild. If the signal did come, the second run just repeats the same
    // result.
    onTabChanged(index);
}

void PosScreen::onTabChanged(int index)
{
    if (_rebuildingTabs || !_counter)
        return;
    CounterSettings *settings = _model->settings();
    const QList<core::CategoryDef> &categories = settings->categories();
    // Icons are recoloured for all tabs, since both the tab left and the tab entered change. Both
    // bounds are checked, as the settings may hold a new category list before the tabs are
    // rebuilt.
    for (int i = 0; i < _tabs->count() && i < categories.size(); ++i) {
        const QColor color = i == index ? AppColors::onFill() : AppColors::textMuted();
        _tabs->setTabIcon(i, iconForCategory(categories.at(i).icon(), color));
    }
    // An index of -1 comes from a tab bar without tabs, and index 0 with no categories from
    // rebuildTabs(). Both show the message instead of a grid and leave the stored tab index alone.
    if (index < 0 || index >= categories.size()) {
        _categoryModel->showCategory(QString());
        _categoryPage->setCurrentWidget(_categoryEmpty);
        return;
    }
    settings->setTabIndex(index);
    const QString value = categories.at(index).value();
    _categoryModel->showCategory(value);
    ui::setWrappedText(_categoryEmpty->messageLabel(), u"ຍັງບໍ່ມີເມນູໃນໝວດ "_s + value);
    // The row count is right only after showCategory() above has filtered the model. The casts
    // give both branches one type, which the conditional operator needs.
    _categoryPage->setCurrentWidget(_categoryModel->rowCount() > 0
                    ? static_cast<QWidget *>(_categoryGrid)
                    : static_cast<QWidget *>(_categoryEmpty));
}

void PosScreen::onSearchChanged()
{
    if (!_counter)
        return;
    const QString query = _counter->searchQuery();
    // The category page was left as it was during the search, so ending the search brings back the
    // same tab without filtering again.
    if (query.isEmpty()) {
        _content->setCurrentWidget(_categoryPage);
    } else {
        _searchModel->showSearch(query);
        ui::setWrappedText(_searchEmpty->messageLabel(), u"ບໍ່ພົບສິນຄ້າ \""_s + query + u'"');
        _searchPage->setCurrentWidget(_searchModel->rowCount() > 0
                        ? static_cast<QWidget *>(_searchGrid)
                        : static_cast<QWidget *>(_searchEmpty));
        _content->setCurrentWidget(_searchPage);
    }
    // The getting-started card gives way to the search results and comes back when the search
    // ends.
    refreshGettingStarted();
}

void PosScreen::refreshSearchTrailing()
{
    // Text made of spaces alone counts as text too, so it can be cleared. Text goes before focus:
    // a filled field offers to clear, whether or not it has the focus.
    if (!_search->text().trimmed().isEmpty() || !_search->text().isEmpty()) {
        _searchTrailing->setIcon(materialIcon(u"close"_s, AppColors::textMuted()));
        _searchTrailing->setToolTip(u"ລ້າງ"_s);
        // The action's data decides what a tap does, in onSearchTrailing(). It is set together
        // with the icon, so the button does what it shows.
        _searchTrailing->setData(u"clear"_s);
    } else if (_search->hasFocus()) {
        _searchTrailing->setIcon(materialIcon(u"keyboard_hide"_s, AppColors::textMuted()));
        _searchTrailing->setToolTip(u"ເຊື່ອງຄີບອດ"_s);
        _searchTrailing->setData(u"hide"_s);
    } else {
        _searchTrailing->setIcon(materialIcon(u"keyboard"_s, AppColors::textMuted()));
        _searchTrailing->setToolTip(u"ເປີດຄີບອດ"_s);
        _searchTrailing->setData(u"show"_s);
    }
}

void PosScreen::onSearchTrailing()
{
    const QString what = _searchTrailing->data().toString();
    if (what == u"clear") {
        _search->clear();
        _search->clearFocus();
    } else if (what == u"hide") {
        _search->clearFocus();
    } else {
        _search->setFocus(Qt::OtherFocusReason);
    }
    // Setting or clearing the focus also leads here through the event filter, but one turn of the
    // event loop later; this call changes the button at once.
    refreshSearchTrailing();
}

// Enter tries three readings of the text in turn: a barcode of a known product, then a code nobody
// knows, then a search that left exactly one sellable product. If none fits, the text and the
// results stay as they are, so the cashier can pick from the grid.
void PosScreen::onSearchEnter()
{
    if (!_counter || !_entry)
        return;
    const QString typed = _search->text().trimmed();
    if (typed.isEmpty())
        return;
    // A code typed or scanned into the search sells as the scanner's would.
    if (core::findBarcode(_counter->cartModel().products(), typed).kind
            != core::BarcodeMatch::Kind::None) {
        // The typed text is a copy, so it survives the clearing of the field.
        _search->clear();
        _entry->addByBarcode(typed);
        return;
    }
    // A space marks the text as a name rather than a code. "8850123" without a match gets the
    // not-found notice and the field is emptied; "iced tea" without a match falls through to the
    // next test and stays, with the search page's message under it.
    if (_searchModel->rowCount() == 0 && !typed.contains(u' ')) {
        // Nothing bears this code or this name: what the scanner's code would have said.
        _search->clear();
        _entry->showBarcodeNotFound(typed);
        return;
    }
    // With two or more results Enter does not guess, and a single one that cannot be sold is left
    // alone, as a tap on it would be.
    if (_searchModel->rowCount() != 1 || !_searchModel->cardAt(0).sellable)
        return;
    const core::Product product = _searchModel->productAt(0);
    _search->clear();
    _counter->openProductForSale(product);
}

// Decides on a key press that reached the window. True means the key was used and must go no
// further; false lets it run its normal course.
bool PosScreen::takeCounterKey(QKeyEvent *key)
{
    // Only the counter on top, with no dialog over it, takes keys meant for it.
    if (!_counter || !isVisible())
        return false;
    if (auto *root = qobject_cast<RootWindow *>(window()); !root || !root->openDialogs().isEmpty())
        return false;
    // The main button's key works from the search too: a cashier who typed and sold goes on
    // to the payment without reaching for the mouse.
    if (key->key() == CartPanel::kMainKey && key->modifiers() == Qt::NoModifier) {
        _counter->requestMainAction();
        return true;
    }
    // A key that arrives while some text field has the focus belongs to that field. The main key
    // was tested before this on purpose, as it must work from the search.
    if (isEditableText(QApplication::focusWidget()))
        return false;
    if (key->matches(QKeySequence::Find)) {
        _search->setFocus(Qt::ShortcutFocusReason);
        // The old text is selected, so typing replaces it.
        _search->selectAll();
        return true;
    }
    // Shift and the keypad flag are part of ordinary typing and are ignored: Shift+A and a keypad
    // 5 pass. Ctrl+A still has Ctrl left after the mask and is refused below, as are Enter and
    // Escape, whose text is empty or not printable.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    const QString text = key->text();
    if (mods != Qt::NoModifier || text.isEmpty() || !text.at(0).isPrint())
        return false;
    _search->setFocus(Qt::OtherFocusReason);
    // The event is swallowed by returning true, so its character has to be put in by hand, or the
    // first letter of the search would be lost. The keys after it go to the field directly, as it
    // now has the focus.
    _search->insert(text);
    return true;
}

bool PosScreen::eventFilter(QObject *watched, QEvent *event)
{
    // showEvent() installs the filter on the window, not on the screen itself, which is why both
    // comparisons are made.
    if (event->type() == QEvent::KeyPress && watched == window() && watched != this
            && takeCounterKey(static_cast<QKeyEvent *>(event)))
        return true;
    // A filter sees the event before the field does. The delay of 0 ms lets the focus change
    // finish before hasFocus() is read.
    if (watched == _search && (event->type() == QEvent::FocusIn
                                      || event->type() == QEvent::FocusOut))
        QTimer::singleShot(0, this, &PosScreen::refreshSearchTrailing);
    return QWidget::eventFilter(watched, event);
}

void PosScreen::refreshPullProgress()
{
    // An empty text stands for nothing to show, whether the pull is over or there is no counter,
    // and takes the label away and stops the timer.
    const QString text = _counter ? _counter->pullProgressText() : QString();
    _pullProgress->setText(text);
    _pullProgress->setVisible(!text.isEmpty());
    // The server's count may include products it deleted, so the list can stay short of it
    // and no product change follows the pull's end: while shown, the figure is looked at
    // again now and then, and goes once the pull has read everything.
    if (text.isEmpty())
        _pullProgressCheck->stop();
    else if (!_pullProgressCheck->isActive())
        _pullProgressCheck->start();
}

void PosScreen::refreshBanner()
{
    if (!_counter)
        return;
    // An order for a table is told by a value being present. The banner's cancel button sets none,
    // and orderForChanged then leads back here and hides it.
    const bool show = _counter->orderFor().has_value();
    _banner->setVisible(show);
    _bannerText->setText(show ? u"ກຳລັງສັ່ງໃຫ້ "_s + _counter->tableText() : QString());
}

void PosScreen::refreshGettingStarted()
{
    if (!_counter || !_gs)
        return;
    // Three conditions hold together: the owner has not closed the card, the acting staff may
    // change the shop's settings, and no search is running. They are read anew each time, so a
    // change of rights takes effect at the next refresh.
    const bool show = _gs->isActive() && _services.staff->perms.can(u"settings.shop"_s)
            && !_counter->isSearching();
    _gsHolder->setVisible(show);
    if (!show) {
        if (_gsCard) {
            // Closing the card runs from a callback of the card itself, so it must not be deleted
            // on the spot. The pointer is set to null at once, so the next refresh does not hide
            // or delete it again.
            _gsCard->deleteLater();
            _gsCard = nullptr;
        }
        return;
    }
    GettingStartedModel::Progress progress;
    // One product that is not an ingredient is enough, so the search stops at the first; a shop
    // with ingredients alone has not done this step.
    for (const core::Product &p : _model->lists()->products()) {
        if (!p.isIngredient) {
            progress.hasProduct = true;
            break;
        }
    }
    progress.shiftOpen = _counter->shiftOpen();
    progress.hasSales = !_model->lists()->sales().isEmpty();
    progress.onlineHidden = _model->settings()->menuHidden().contains(u"online"_s);
    QList<StartStep> steps = _gs->steps(progress);
    // The model supplies the steps with their state, the screen their actions, matched by id. A
    // step with an id not listed here would be shown without an action.
    for (StartStep &s : steps) {
        if (s.id == u"product") {
            s.onGo = [this] { Q_EMIT addProductRequested(); };
        } else if (s.id == u"shift") {
            s.onGo = [this] { Q_EMIT manageShiftRequested(); };
        } else if (s.id == u"printer") {
            s.onGo = [this] { openPage(pages::printerSettings); };
            s.onSkip = [this] { _gs->setFlag(u"gs_noprinter"_s, true); };
        } else if (s.id == u"sale") {
            s.onGo = [this] { showHowTo(); };
        } else if (s.id == u"online") {
            // Opening the page counts as doing the step, so the flag is stored first, whatever the
            // cashier does there.
            s.onGo = [this] {
                _gs->setFlag(u"gs_online"_s, true);
                Q_EMIT onlineOrdersRequested();
            };
        }
    }
    // The card is built anew at each refresh rather than updated, so its steps and its open or
    // folded state come from one reading of the model. Its callbacks store a flag, and the model's
    // changed signal brings control back to this function.
    auto *card = new GettingStartedCard(
            steps, _gs->isExpanded(),
            [this] { _gs->setFlag(u"gs_expanded"_s, !_gs->isExpanded()); },
            [this] { _gs->setFlag(u"gs_active"_s, false); }, _gsBody);
    card->setObjectName(u"posGettingStartedCard"_s);
    if (_gsCard) {
        // Until the old card is really deleted, both are in the layout. Hidden it takes no room
        // there, and without its object name a lookup by name finds the new card.
        _gsCard->hide();
        _gsCard->setObjectName(QString());
        _gsCard->deleteLater(); // a callback may be running inside it
    }
    _gsCard = card;
    _gsBody->layout()->addWidget(card);
}

void PosScreen::showHowTo()
{
    ActionDialogOptions options;
    options.closeLabel = GettingStartedModel::howToClose();
    showActionDialog(this, u"touch_app"_s, GettingStartedModel::howToMessage(),
            GettingStartedModel::howToTitle(), options);
}

// --- Products ------------------------------------------------------------------------------

void PosScreen::onProductTapped(ProductGridView *view, int row)
{
    if (!_counter)
        return;
    ProductGridModel *model = view->gridModel();
    // The row was counted by the view and is checked against the model as it is now; the bounds
    // come first, because cardAt() needs a valid row.
    if (row < 0 || row >= model->rowCount() || !model->cardAt(row).sellable)
        return;
    // Only the focus goes; the text stays, unlike after Enter, so several products can be sold
    // from one search.
    _search->clearFocus();
    _counter->openProductForSale(model->productAt(row));
}

void PosScreen::onProductEdit(ProductGridView *view, int row)
{
    ProductGridModel *model = view->gridModel();
    // The right is asked again here, since the grids learn of a change only at the next
    // refreshFrame(). Whether the product can be sold is not asked: one that is out of stock can
    // still be edited.
    if (!_counter || !_counter->canEditProducts() || row < 0 || row >= model->rowCount())
        return;
    Q_EMIT editProductRequested(model->productAt(row));
}

// --- Layout --------------------------------------------------------------------------------

void PosScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The counter model decides from this width whether the screen is narrow, and with that
    // whether the cart stands beside the grid or behind a button.
    if (_counter)
        _counter->setWindowWidth(width());
    placeFloatingButton();
}

void PosScreen::placeFloatingButton()
{
    if (!_addProduct || !_body)
        return;
    // Sits 16 pixels from the left and bottom edges: in a body 600 high the 56-pixel button starts
    // at 528. A body lower than 72 would give a negative position, so the button then stays at the
    // top.
    _addProduct->move(16, std::max(0, _body->height() - _addProduct->height() - 16));
    _addProduct->raise();
}

void PosScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Keys that no field took reach the window: the search's focus key and typed text.
    if (QWidget *w = window(); w != this) {
        // A show can come many times, and the screen may sit in another window by then. Taking the
        // filter off first keeps it at one per window, so a key is not handled twice.
        w->removeEventFilter(this);
        w->installEventFilter(this);
    }
    if (_counter)
        _counter->setWindowWidth(width());
    if (_notices)
        _notices->start(); // once: the watches need the screen on show
    if (_gs && !_onboardingStarted) {
        // After the first frame, as the counter has opened.
        _onboardingStarted = true;
        // The screen is the timer's context, so the timer does not fire once it is gone. The
        // onboarding, however, waits for a pull and a wizard and may outlast the screen, which is
        // why its callbacks test this guarded pointer.
        QPointer<PosScreen> self(this);
        QTimer::singleShot(0, this, [this, self] {
            base::spawn(_gs->maybeOnboard(
                                _openOnboarding, [self] { return self && isMounted(self); },
                                [self] {
                                    if (self)
                                        self->_model->settings()->rereadHeader();
                                }),
                    u"PosScreen: onboarding"_s);
        });
    }
}

// --- Other screens -------------------------------------------------------------------------

void PosScreen::openPage(PageId<ShopArgs> id)
{
    Navigator *nav = Navigator::of(this);
    if (!nav)
        return;
    if (!nav->hasPage(id)) {
        showNotReady(); // that screen is not part of the program yet
        return;
    }
    ShopArgs args;
    args.user = _model->user();
    nav->pushPage(id, args);
}

void PosScreen::showNotReady()
{
    // A button whose screen has not come yet says so rather than doing nothing.
    showMessageBar(this, u"ຍັງບໍ່ພ້ອມໃຊ້ງານ — ໜ້ານີ້ຍັງບໍ່ມີໃນໂປຣແກຣມລຸ້ນນີ້"_s, MessageKind::Info, 3000);
}

QCoro::Task<> PosScreen::openOnboardingPage()
{
    Navigator *nav = Navigator::of(this);
    // Without a navigator or such a page the task completes at once, which its caller cannot tell
    // from a wizard that was opened and closed.
    if (!nav || !nav->hasPage(pages::onboarding))
        co_return;
    ShopArgs args;
    args.user = _model->user();
    QPointer<QWidget> page = nav->makePage(pages::onboarding, args);
    auto *dialog = qobject_cast<QDialog *>(page.data());
    // makePage() hands over a page of unknown kind. If it is not a dialog, there is no closing to
    // wait for and nobody else to take it, so it is deleted here.
    if (!dialog) {
        delete page.data();
        co_return;
    }
    // The flag is passed along because setting a parent would otherwise turn the dialog into an
    // ordinary child widget inside the window.
    dialog->setParent(window(), Qt::Dialog);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowState(Qt::WindowMaximized);
    // open() returns at once and the coroutine waits below, so no nested event loop runs. The
    // dialog deletes itself on closing, so it must not be used after the wait.
    dialog->open();
    co_await base::untilSignal(dialog, &QDialog::finished);
}

void PosScreen::showCartSheet()
{
    if (!_counter)
        return;
    auto *sheet = new ModalDialog(ModalDialog::Placement::Bottom);
    sheet->setObjectName(u"posCartSheet"_s);
    sheet->setMaxCardWidth(720);
    sheet->setMaxCardHeightRatio(0.85);
    kit::setRole(sheet->card(), u"sheetCard"_s);
    auto *layout = new QVBoxLayout(sheet->card());
    layout->setContentsMargins(0, 12, 0, 0);
    // A second panel over the same counter model as the one beside the grid, so both show one cart
    // and nothing has to be copied back when the sheet closes.
    auto *panel = new CartPanel(*_counter, sheet->card());
    panel->setObjectName(u"posCartSheetPanel"_s);
    panel->setMinimumHeight(420);
    layout->addWidget(panel);
    // The panel redraws itself with the model; the sheet follows its new height.
    connect(_counter, &CounterModel::cartChanged, sheet, [sheet] { sheet->relayout(); });
    sheet->open(this);
}

void PosScreen::showLowIngredients()
{
    if (!_counter)
        return;
    // Left empty when the ingredients page does not exist, so the dialog can tell that there is
    // nowhere to go. Otherwise it holds a guarded pointer, as the dialog may be answered after the
    // screen is gone.
    std::function<void()> restock;
    Navigator *nav = Navigator::of(this);
    if (nav && nav->hasPage(pages::ingredients))
        restock = [self = QPointer<PosScreen>(this)] {
            if (self)
                self->openPage(pages::ingredients);
        };
    auto *dialog = new LowIngredientsDialog(_counter->lowIngredients(), std::move(restock));
    dialog->open(this);
}

QCoro::Task<> PosScreen::editProfilePhoto()
{
    if (!_counter)
        co_return;
    QPointer<PosScreen> self(this);
    const QString choice = co_await askProfilePhotoChoice(
            this, _counter->actingName(), !_counter->myPhoto().isEmpty());
    // After each wait the screen may be deleted or no longer shown, so it is tested before any
    // member is used. An empty choice ends the matter with the photo unchanged.
    if (!self || !isMounted(self) || choice.isEmpty())
        co_return;
    QString photo; // "remove" stores none
    if (choice != u"remove") {
        // A picker given from outside goes first; the file dialog one is created at the first need
        // and kept for the next time.
        if (!_picker && !_filePicker)
            _filePicker = std::make_unique<FileDialogImagePicker>(this);
        data::ImagePicker *picker = _picker ? _picker : _filePicker.get();
        std::optional<QString> picked;
        try {
            picked = co_await data::pickAvatarBase64(picker,
                    choice == u"camera" ? data::PickSource::Camera : data::PickSource::Gallery);
        } catch (const std::exception &e) {
            if (self)
                showErrorDialog(self, u"ເກີດຂໍ້ຜິດພາດ"_s, e, u"ເລືອກຮູບບໍ່ໄດ້"_s);
            co_return;
        }
        // No value and an empty text differ: without a value nothing was picked and the stored
        // photo stays, while the empty text of "remove" goes on to be saved and clears it.
        if (!self || !isMounted(self) || !picked)
            co_return;
        photo = *picked;
    }
    self->_counter->saveProfilePhoto(photo);
}

void PosScreen::onSignedOut()
{
    Navigator *navigator = Navigator::of(this);
    if (!isMounted(this) || !navigator)
        return;
    // Replaces all pages, this screen among them, so it has to be the last thing done here.
    navigator->replaceAllWithPage(pages::login);
}

} // namespace ui

#include "moc_pos_screen.cpp"
