/*
 * Shows one shop's stock room as tabs of products, low stock and movements, plus a ledger tab that
 * exists while the cashier may see costs. The three list tabs draw from one core::StockRoomModel:
 * searches, chips and summary cards call the model, and its change signals run the refresh
 * functions, which throw away the old rows and build new ones. Work on a product or on the whole
 * stock goes out through the Actions callbacks or opens a page. The rights shape what is built, so
 * they must be read before a part is drawn, and a change of cashier reads them again and redraws.
 * The constructor builds the tabs before it connects the model, because the refresh functions use
 * the tabs' widgets without null checks.
 */
#include "ui/stock/stock_management_screen.h"

#include "core/staff/active_cashier.h"

#include "base/async.h"
#include "base/clock.h"
#include "base/money.h"
#include "base/prefs.h"
#include "core/catalogue/categories/category_list.h"
#include "core/common/num_input.h"
#include "core/money/shop_finance.h"
#include "ui/kit/widgets/category_text.h"
#include "data/images/image_loader.h"
#include "ui/catalogue/catalogue_widgets.h"
#include "ui/images/custom_image_view.h"
#include "ui/kit/inputs/chips.h"
#include "ui/kit/widgets/label_text.h"
#include "ui/kit/pages/navigator.h"
#include "ui/kit/pages/page_bar.h"
#include "ui/kit/pages/placeholder_page.h"
#include "ui/kit/theme/style_role.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

namespace {

// Rows are made as the list scrolls, a batch at a time, so a catalogue of thousands opens at once.
constexpr int kStockRowBatch = 60;

// Makes a scrolling column and hands its layout back through `rows`. The column ends in a stretch
// that keeps a short list at the top, so callers insert a row at count() - 1, just before the
// stretch, rather than adding it at the end.
QScrollArea *stockScroll(const QString &name, QVBoxLayout *&rows, QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setObjectName(name);
    scroll->setWidgetResizable(true);
    auto *inner = new QWidget;
    rows = new QVBoxLayout(inner);
    rows->setContentsMargins(8, 8, 8, 8);
    rows->addStretch(1);
    scroll->setWidget(inner);
    return scroll;
}

// Removes the layout's items but the last `keep` (a closing stretch), their widgets deleted.
void clearStockLayout(QLayout *layout, int keep = 0)
{
    // Items are taken from the front, so the ones left are the last `keep`. Only widgets held
    // directly are deleted: an item that is itself a layout would go without its widgets, so each
    // row has to be added as one widget.
    while (layout->count() > keep) {
        QLayoutItem *item = layout->takeAt(0);
        if (QWidget *w = item->widget()) {
            // The widget lives on until the event loop runs, so it is hidden now, or it would stay
            // painted over the new rows. The delayed deletion also matters because a tap on a
            // summary card can lead back here while that card's own click is still being handled.
            w->hide();
            w->deleteLater();
        }
        // takeAt gives up the layout's ownership of the item, and deleting the item does not
        // delete its widget, so the two are freed separately.
        delete item;
    }
}

// Keeps exactly the one closing stretch that stockScroll adds, so it suits only layouts made
// there. Afterwards count() - 1 is 0 and the next row goes to the top.
void clearStockRows(QVBoxLayout *rows)
{
    clearStockLayout(rows, 1);
}

QLabel *centredText(const QString &name, const QString &text, QWidget *parent)
{
    auto *label = roleLabel(text, "muted", parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// The button's text is only a symbol, so the tooltip is also given as the accessible name, which a
// screen reader can speak.
QToolButton *rowButton(const QString &name, const QString &icon, const QString &tip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(icon);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    kit::setRole(button, QStringLiteral("rowAction"));
    return button;
}

} // namespace

// The model and the rights are set up before the body runs because the tab builders use both: they
// connect inputs to the model, read its filter and categories, and choose buttons by right.
StockManagementScreen::StockManagementScreen(
        const QString &shopId, Services services, Actions actions, QWidget *parent)
    : QWidget(parent)
    , _shopId(shopId)
    , _services(services)
    , _actions(std::move(actions))
    , _model(new core::StockRoomModel(shopId, services.source, services.clock, services.finance.code(), this))
    , _rights(core::StockRoomRights::of(_services.perms))
{
    setObjectName(QStringLiteral("stock-screen"));
    _model->loadShopName(_services.prefs); // before the ledger tab takes it
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    PageBar bar = makePageBar(this, QStringLiteral("stock-back"), QStringLiteral("ຄັງສິນຄ້າ"));
    {
        auto *add = rowButton(QStringLiteral("stock-add-product"), QStringLiteral("+"),
                QStringLiteral("ເພີ່ມສິນຄ້າໃໝ່"), bar.bar);
        // The right is checked again at the click, against the latest `_rights`, and an unset
        // callback makes the click do nothing.
        connect(add, &QToolButton::clicked, this, [this] {
            if (_actions.add && _rights.add)
                _actions.add(this);
        });
        bar.row->addWidget(add);
        add->setVisible(_rights.add);
        _addButton = add;
    }
    layout->addWidget(bar.bar);

    _tabs = new QTabWidget(this);
    _tabs->setObjectName(QStringLiteral("stock-tabs"));
    _tabs->setUsesScrollButtons(true);
    _tabs->addTab(buildProductTab(), QStringLiteral("ສິນຄ້າ (Products)"));
    _tabs->addTab(buildLowStockTab(), QStringLiteral("ໃກ້ໝົດ / ສັ່ງຊື້"));
    _tabs->addTab(buildMovementsTab(), QStringLiteral("ປະຫວັດການເຄື່ອນໄຫວ"));
    // The action bar was just built with these same rights, so it is not redrawn. This call is
    // here for the ledger tab, which lands at index 3, after the three tabs added above.
    applyRights(false);
    _tabs->setCurrentIndex(0);
    layout->addWidget(_tabs, 1);

    // Both signals end in the same full redraw, since a new filter changes the outlined card and
    // the chosen chip as well as the list.
    connect(_model, &core::StockRoomModel::productsChanged, this, &StockManagementScreen::refreshProducts);
    connect(_model, &core::StockRoomModel::filtersChanged, this, &StockManagementScreen::refreshProducts);
    connect(_model, &core::StockRoomModel::movementsChanged, this, &StockManagementScreen::refreshMovements);
    connect(_model, &core::StockRoomModel::categoriesChanged, this, [this] {
        rebuildChips();
        refreshProductList(); // the rows name their category by its label
    });

    // Queued: the switch names the new cashier before it sets the rights.
    if (_services.cashier)
        connect(_services.cashier, &core::ActiveCashier::changesChanged, this, [this] {
            // The rights come first, because the two refreshes draw from them. Movements are
            // redrawn too, as their cost line depends on the right to see costs.
            applyRights(true);
            refreshProducts();
            refreshMovements();
        }, Qt::QueuedConnection);

    // The load is started without being waited for, so the two calls below draw whatever state the
    // model is in now. Chips and rows get their categories later through categoriesChanged.
    base::spawn(_model->loadCategories(&_services.categories), QStringLiteral("stock categories"));
    refreshProducts();
    refreshMovements();
}

// Brings every part that outlives a refresh in line with the current rights: the add button, the
// view-only banner, the action bar and the ledger tab. Rows and summary cards are not touched, so
// a caller that changes rights must refresh them afterwards. `redrawBar` is false when the bar was
// only just built.
void StockManagementScreen::applyRights(bool redrawBar)
{
    _rights = core::StockRoomRights::of(_services.perms);
    if (_addButton)
        _addButton->setVisible(_rights.add);
    if (_viewOnly)
        _viewOnly->setVisible(!_rights.manage);
    if (_actionBar && redrawBar) {
        // The new bar picks its buttons from `_rights`, so it can only be built after the rights
        // were read above.
        QWidget *fresh = actionBar();
        if (QLayout *holder = _actionBar->parentWidget() ? _actionBar->parentWidget()->layout() : nullptr) {
            // replaceWidget returns the old bar's layout item, which now belongs to the caller,
            // hence the delete. The old bar itself is not freed by this and is hidden and deleted
            // separately.
            delete holder->replaceWidget(_actionBar, fresh);
            _actionBar->hide();
            _actionBar->deleteLater();
            _actionBar = fresh;
        } else {
            // Without a layout to put it in, the new bar has no parent that would free it, so it
            // is dropped and the old bar stays.
            delete fresh;
        }
    }
    const bool ledger = _rights.seeCost();
    if (ledger && !_ledgerTab) {
        // With no ledger callback an empty page takes the tab's place. A callback that is set must
        // return a widget, because its object name is read straight away. A page that already has
        // a name keeps it.
        _ledgerTab = _actions.ledger ? _actions.ledger(this) : new QWidget;
        if (_ledgerTab->objectName().isEmpty())
            _ledgerTab->setObjectName(QStringLiteral("stock-ledger-tab"));
        _tabs->addTab(_ledgerTab, QStringLiteral("ບັນຊີຄຸມສະຕັອກ"));
    } else if (!ledger && _ledgerTab) {
        // removeTab takes the page out but does not delete it. Clearing the pointer afterwards is
        // what lets a later call build a new ledger when the right comes back.
        _tabs->removeTab(_tabs->indexOf(_ledgerTab));
        _ledgerTab->hide();
        _ledgerTab->deleteLater();
        _ledgerTab = nullptr;
    }
}

StockManagementScreen::~StockManagementScreen() = default;

void StockManagementScreen::showOnly(const QString &name)
{
    {
        // Setting the text would otherwise fire textChanged and call setSearch, so the model would
        // be changed twice. The block ends before the model is told, once, through showOnly. The
        // open tab is not switched here.
        const QSignalBlocker block(_search);
        _search->setText(name);
    }
    _model->showOnly(name);
}

// Builds the bar from the rights as they are at this moment, so a change of rights needs a new bar
// rather than an update. The result has no parent, and the caller must put it in a layout or
// delete it.
QWidget *StockManagementScreen::actionBar()
{
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("stock-action-bar"));
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *inner = new QWidget;
    auto *row = new QHBoxLayout(inner);
    row->setContentsMargins(8, 4, 8, 4);
    // Every button goes through this helper, which names it "stock-action-" plus the key. The
    // locals it captures by reference are used only while the bar is being built, whereas `run` is
    // moved into the connection and lives as long as the button.
    auto add = [&](const QString &key, const QString &icon, const QString &label, std::function<void()> run) {
        auto *button = variantButton(label, "tonal", inner, icon);
        button->setObjectName(QStringLiteral("stock-action-") + key);
        connect(button, &QPushButton::clicked, this, std::move(run));
        row->addWidget(button);
    };
    add(QStringLiteral("find"), QStringLiteral("qr_code_scanner"), QStringLiteral("ຍິງຫາສິນຄ້າ"), [this] {
        if (_actions.find)
            _actions.find(this);
    });
    if (_rights.manage)
        add(QStringLiteral("reconcile"), QStringLiteral("cloud_sync"), QStringLiteral("ດຶງຍອດຈາກເຊີເວີ"), [this] {
            if (_actions.reconcile)
                _actions.reconcile(this);
        });
    // The label and import pages offer the shop's categories in the order the chips show them.
    const auto choices = [this] {
        // The list is put together at the tap, not when the bar is built, so categories that
        // finished loading in between are included.
        QList<core::CategoryChoice> out;
        for (const core::CategoryDef &c : _model->categories())
            out.append({c.value(), c.label()});
        return out;
    };
    // `choices` is copied into the handler because the local one is gone once this function
    // returns. The copy holds only the screen pointer.
    add(QStringLiteral("labels"), QStringLiteral("qr_code"), QStringLiteral("ພິມປ້າຍ QR"), [this, choices] {
        openPageOrPlaceholder(this, pages::labelPrint, QStringLiteral("ພິມປ້າຍ QR"), LabelPrintArgs{_shopId, choices()});
    });
    add(QStringLiteral("variant-sales"), QStringLiteral("insights"), QStringLiteral("ຂາຍດີ ໄຊ/ສີ"), [this] {
        openPageOrPlaceholder(this, pages::variantSales, QStringLiteral("ຂາຍດີ ໄຊ/ສີ"), _services.args);
    });
    // Export hangs on the right to see costs, like the value card and the ledger tab, while
    // reconcile and import need the right to manage stock.
    if (_rights.seeCost())
        add(QStringLiteral("export"), QStringLiteral("table_view"), QStringLiteral("ສົ່ງອອກ Excel"), [this] {
            if (_actions.exportStock)
                _actions.exportStock(this);
        });
    if (_rights.manage)
        add(QStringLiteral("import"), QStringLiteral("upload_file"), QStringLiteral("ນຳເຂົ້າ Excel"), [this, choices] {
            openPageOrPlaceholder(this, pages::excelImport, QStringLiteral("ນຳເຂົ້າ Excel"), ExcelImportArgs{_shopId, choices()});
        });
    row->addStretch(1);
    scroll->setWidget(inner);
    // Measured only after the buttons are in, since the height comes from their size hint. Without
    // a fixed height the scroll area could take space from the list below. The extra 8 pixels are
    // spare room.
    scroll->setFixedHeight(inner->sizeHint().height() + 8);
    return scroll;
}

// Builds the tab once, and later refreshes only fill it or show and hide its parts. The loading
// pane, the empty text and the list share the same stretch, so whichever is visible fills the
// space under the chips.
QWidget *StockManagementScreen::buildProductTab()
{
    auto *tab = new QWidget;
    tab->setObjectName(QStringLiteral("stock-products-tab"));
    auto *layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    {
        auto *banner = new QFrame(tab);
        _viewOnly = banner;
        banner->setVisible(!_rights.manage);
        banner->setObjectName(QStringLiteral("stock-view-only"));
        kit::setRole(banner, QStringLiteral("infoBanner"));
        auto *row = new QHBoxLayout(banner);
        auto *eye = roleLabel(QStringLiteral("👁"), "infoBanner", banner);
        eye->setProperty("iconName", QStringLiteral("visibility"));
        row->addWidget(eye);
        auto *text = roleLabel(QStringLiteral("ເບິ່ງຢ່າງດຽວ — ເຕີມ/ຕັດ/ປັບສະຕັອກບໍ່ໄດ້ (ເຈົ້າຂອງຕັ້ງສິດໄວ້)"), "infoBanner", banner);
        text->setObjectName(QStringLiteral("stock-view-only-text"));
        text->setWordWrap(true);
        row->addWidget(text, 1);
        layout->addWidget(banner);
    }
    _actionBar = actionBar();
    layout->addWidget(_actionBar);

    _summary = new QWidget(tab);
    _summary->setObjectName(QStringLiteral("stock-summary"));
    _summaryLayout = new QHBoxLayout(_summary);
    _summaryLayout->setContentsMargins(8, 0, 8, 0);
    layout->addWidget(_summary);

    _search = new QLineEdit(tab);
    _search->setObjectName(QStringLiteral("stock-search"));
    _search->setPlaceholderText(QStringLiteral("ຄົ້ນຫາຊື່ສິນຄ້າ..."));
    _search->setClearButtonEnabled(true);
    // Typing goes straight to the model, and the list is redrawn from the model's signal rather
    // than from here.
    connect(_search, &QLineEdit::textChanged, _model, &core::StockRoomModel::setSearch);
    layout->addWidget(_search);

    auto *chips = new QScrollArea(tab);
    chips->setWidgetResizable(true);
    chips->setFrameShape(QFrame::NoFrame);
    chips->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _chipRow = new QWidget;
    // The constructor installs the layout on the chip row, which owns it. rebuildChips fetches it
    // again from there and relies on it being a QHBoxLayout.
    new QHBoxLayout(_chipRow);
    chips->setWidget(_chipRow);
    layout->addWidget(chips);
    // The chips have to exist before the height is taken from them on the next line. The "All"
    // chip is there even with no categories, so there is always a chip to measure, and chips added
    // later sit in the same single line.
    rebuildChips();
    chips->setFixedHeight(_chipRow->sizeHint().height() + 8);

    _productLoading = makeLoadingPane(tab, QStringLiteral("stock-products-loading"));
    layout->addWidget(_productLoading, 1);
    _productEmpty = centredText(QStringLiteral("stock-empty"), QStringLiteral("ບໍ່ພົບສິນຄ້າ"), tab);
    layout->addWidget(_productEmpty, 1);
    _productScroll = stockScroll(QStringLiteral("stock-list"), _productRows, tab);
    // The next batch is added once the view is within 200 pixels of the end: with a maximum of
    // 3000 that is from 2800 on. When all rows are built the call adds nothing.
    connect(_productScroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (value >= _productScroll->verticalScrollBar()->maximum() - 200)
            appendProductRows();
    });
    layout->addWidget(_productScroll, 1);
    return tab;
}

void StockManagementScreen::rebuildChips()
{
    auto *row = static_cast<QHBoxLayout *>(_chipRow->layout());
    // Nothing is kept, so the closing stretch goes as well and is added again at the end.
    clearStockLayout(row);
    auto add = [&](const QString &value, const QString &label) {
        QPushButton *chip = kit::makeChip(QString(), label, _chipRow);
        // The stored category value is part of the name, and syncCategoryChips finds the chosen
        // chip by comparing that name. Changing the prefix here means changing it there.
        chip->setObjectName(QStringLiteral("stock-chip-") + value);
        kit::selectChip(chip, _model->filter().category == value);
        connect(chip, &QPushButton::clicked, this, [this, value] {
            _model->setCategory(value);
            syncCategoryChips(); // the chosen chip stays chosen when tapped again
        });
        row->addWidget(chip);
    };
    add(QStringLiteral("All"), QStringLiteral("ທັງໝົດ"));
    for (const core::CategoryDef &c : _model->categories())
        add(c.value(), buttonText(c.label()));
    row->addStretch(1);
}

void StockManagementScreen::syncCategoryChips()
{
    // Chips that rebuildChips has removed may still be found here until the event loop deletes
    // them. They are hidden, so marking them has no visible effect.
    for (QPushButton *chip : _chipRow->findChildren<QPushButton *>())
        kit::selectChip(chip, chip->objectName() == QStringLiteral("stock-chip-") + _model->filter().category);
}

// Reads the rights first, since the value card, the row buttons and the receive buttons are drawn
// from them. The action bar and the ledger tab are left to applyRights.
void StockManagementScreen::refreshProducts()
{
    _rights = core::StockRoomRights::of(_services.perms);
    syncCategoryChips();
    refreshSummary();
    refreshProductList();
    refreshLowStock();
}

// Rebuilds the cards from nothing each time. The strip stays hidden until the products are loaded,
// so no zero totals show while they are on the way.
void StockManagementScreen::refreshSummary()
{
    clearStockLayout(_summaryLayout);
    _summary->setVisible(_model->productsLoaded());
    if (!_model->productsLoaded())
        return;
    const core::StockSummary s = _model->summary(_services.finance.code());
    const core::StockFilter current = _model->filter().stock;
    auto card = [&](const QString &key, const QString &title, const QString &value, const QString &tone,
                        core::StockFilter filter, bool wide) {
        auto *button = new QPushButton(title + QLatin1Char('\n') + value, _summary);
        button->setObjectName(QStringLiteral("stock-card-") + key);
        kit::setRole(button, QStringLiteral("statCard"));
        button->setProperty("tone", tone);
        button->setProperty("wide", wide);
        // The value and products cards both carry the All filter, so neither is outlined when
        // nothing is filtered. With the Low filter on, only the low card is.
        kit::setState(button, "outlined", filter != core::StockFilter::All && current == filter);
        connect(button, &QPushButton::clicked, this, [this, filter] { _model->tapCard(filter); });
        // The stretch gives the wide card twice the share of the others: 2 of 6 parts when all
        // five cards show. Without the cost right the four remaining cards share evenly.
        _summaryLayout->addWidget(button, wide ? 2 : 1);
    };
    if (_rights.seeCost())
        card(QStringLiteral("value"), QStringLiteral("💰 ມູນຄ່າສະຕັອກ"),
                s.value.format() + QLatin1Char(' ') + _services.finance.sign(),
                QStringLiteral("green"), core::StockFilter::All, true);
    card(QStringLiteral("products"), QStringLiteral("📦 ສິນຄ້າ"), QString::number(s.products),
            QStringLiteral("blueGrey"), core::StockFilter::All, false);
    card(QStringLiteral("low"), QStringLiteral("🟠 ໃກ້ໝົດ"), QString::number(s.low), QStringLiteral("orange"),
            core::StockFilter::Low, false);
    card(QStringLiteral("out"), QStringLiteral("🔴 ໝົດສະຕັອກ"), QString::number(s.out), QStringLiteral("red"),
            core::StockFilter::Out, false);
    card(QStringLiteral("expiry"), QStringLiteral("⏳ ໃກ້ໝົດອາຍຸ"), QString::number(s.expiry),
            QStringLiteral("deepOrange"), core::StockFilter::Expiry, false);
}

void StockManagementScreen::refreshProductList()
{
    const bool loaded = _model->productsLoaded();
    _productLoading->setVisible(!loaded && !_model->productError());
    clearStockRows(_productRows);
    // The counter is an index into `_shownProducts`, so it must go back to 0 together with the
    // clearing of the rows and before the new list is drawn. Otherwise the first products would be
    // skipped.
    _builtRows = 0;
    _shownProducts = loaded ? _model->visibleProducts() : QList<core::Product>{};
    if (_model->productError())
        _productEmpty->setText(*_model->productError());
    else
        _productEmpty->setText(QStringLiteral("ບໍ່ພົບສິນຄ້າ"));
    // An error uses the same label as the empty result, and shows whether or not products are
    // loaded.
    _productEmpty->setVisible((loaded && _shownProducts.isEmpty()) || _model->productError());
    _productScroll->setVisible(loaded && !_shownProducts.isEmpty());
    appendProductRows();
}

void StockManagementScreen::appendProductRows()
{
    // Continues where the last call stopped and never runs past the list. With 130 products the
    // calls build up to 60, then 120, then 130 rows, and after that nothing.
    const int end = std::min<int>(_builtRows + kStockRowBatch, int(_shownProducts.size()));
    for (; _builtRows < end; ++_builtRows)
        _productRows->insertWidget(_productRows->count() - 1, productRow(_shownProducts[_builtRows]));
}

QWidget *StockManagementScreen::productRow(const core::Product &p)
{
    auto *row = new QFrame;
    row->setObjectName(QStringLiteral("stock-row-") + p.id);
    kit::setRole(row, QStringLiteral("listRow"));
    auto *layout = new QHBoxLayout(row);
    // The broken-picture mark stands for a picture that cannot be drawn.
    const auto broken = [](QWidget *parent, const QString &) -> QWidget * {
        auto *mark = roleLabel(QStringLiteral("🖼"), "rowIcon", parent);
        mark->setObjectName(QStringLiteral("stock-row-broken-image"));
        mark->setAlignment(Qt::AlignCenter);
        return mark;
    };
    // Without an image service the mark is used directly. Otherwise it is passed along as the
    // fallback. The fixed size below keeps the texts aligned in both cases.
    QWidget *picture = _services.images
            ? makeCustomImageView(_services.images->buildCustomImage(p.image, 60, 60), _services.images->netCache(),
                      broken, row)
            : broken(row, {});
    picture->setFixedSize(60, 60);
    layout->addWidget(picture);

    auto *texts = new QVBoxLayout;
    auto *title = roleLabel(p.name, "rowTitle", row);
    title->setObjectName(QStringLiteral("stock-row-title"));
    texts->addWidget(title);
    // A person reads the category's label, as the chips and the sale grid's tabs show it.
    auto *category = roleLabel(
            QStringLiteral("ໝວດໝູ່: ") + categoryText(_model->categories(), p.category), "hint", row);
    category->setObjectName(QStringLiteral("stock-row-category"));
    texts->addWidget(category);
    // The wording, tone, breakdown and low badge are decided in core from the product, and the row
    // only lays them out.
    const core::StockRowLook look = core::stockRowLook(p);
    auto *stockLine = new QHBoxLayout;
    auto *stock = roleLabel(look.text, "stockLine", row);
    stock->setObjectName(QStringLiteral("stock-row-stock"));
    stock->setProperty("tone", look.tone);
    stockLine->addWidget(stock);
    if (!look.breakdown.isEmpty()) {
        auto *breakdown = roleLabel(look.breakdown, "hint", row);
        breakdown->setObjectName(QStringLiteral("stock-row-breakdown"));
        stockLine->addWidget(breakdown);
    }
    if (look.lowBadge) {
        auto *badge = roleLabel(QStringLiteral("ໃກ້ໝົດ"), "lowBadge", row);
        badge->setObjectName(QStringLiteral("stock-row-low-badge"));
        stockLine->addWidget(badge);
    }
    stockLine->addStretch(1);
    texts->addLayout(stockLine);
    layout->addLayout(texts, 1);

    auto button = [&](const QString &key, const QString &icon, const QString &tip,
                          const std::function<void(QWidget *, const core::Product &)> &hook) {
        auto *b = rowButton(QStringLiteral("stock-") + key + QLatin1Char('-') + p.id, icon, tip, row);
        // The callback and the product are copied into the handler, because both references may be
        // gone by the time of a tap. The callback therefore gets the product as it was when the
        // row was drawn.
        connect(b, &QToolButton::clicked, this, [this, hook, p] {
            if (hook)
                hook(this, p);
        });
        layout->addWidget(b);
    };
    // A product with variants gets only the variants button for stock work. A plain one gets the
    // serial button if serialized, else restock and out. With neither variants nor tracked stock
    // it gets none of these, and just the label button and, with the right, edit.
    const bool plain = p.variants.isEmpty() && p.trackStock;
    if (_rights.manage && !p.variants.isEmpty())
        button(QStringLiteral("variants"), QStringLiteral("👕"), QStringLiteral("ຈັດການໄຊ/ສີ"), _actions.variants);
    if (_rights.manage && plain && p.serialized)
        button(QStringLiteral("serial"), QStringLiteral("📱"), QStringLiteral("ຮັບເຄື່ອງ (IMEI)"), _actions.receiveUnits);
    if (_rights.manage && plain && !p.serialized) {
        button(QStringLiteral("restock"), QStringLiteral("+"), QStringLiteral("ຮັບເຂົ້າ / ເຕີມສະຕ໊ອກ"), _actions.restock);
        button(QStringLiteral("out"), QStringLiteral("−"), QStringLiteral("ຕັດອອກ / ປັບສະຕັອກ"), _actions.stockOut);
    }
    button(QStringLiteral("label"), QStringLiteral("🏷"), QStringLiteral("ພິມປ້າຍບາໂຄດ"), _actions.printLabels);
    if (_rights.edit)
        button(QStringLiteral("edit"), QStringLiteral("✎"), QStringLiteral("ແກ້ໄຂສິນຄ້າ"), _actions.edit);
    return row;
}

// Holds three states that refreshLowStock switches between: loading, nothing low, or the band with
// the list. Exactly one shows at a time.
QWidget *StockManagementScreen::buildLowStockTab()
{
    auto *tab = new QWidget;
    tab->setObjectName(QStringLiteral("stock-low-tab"));
    auto *layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    _lowLoading = makeLoadingPane(tab, QStringLiteral("stock-low-loading"));
    layout->addWidget(_lowLoading, 1);
    _lowEmpty = new QWidget(tab);
    _lowEmpty->setObjectName(QStringLiteral("stock-low-empty"));
    auto *emptyLayout = new QVBoxLayout(_lowEmpty);
    emptyLayout->addStretch(1);
    auto *check = roleLabel(QStringLiteral("✔"), "bigCheck", _lowEmpty);
    check->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(check);
    emptyLayout->addWidget(centredText(QStringLiteral("stock-low-empty-text"),
            QStringLiteral("ສະຕ໊ອກພຽງພໍທຸກລາຍການ 👍"), _lowEmpty));
    emptyLayout->addStretch(1);
    layout->addWidget(_lowEmpty, 1);
    _lowBand = roleLabel(QString(), "warnBand", tab);
    _lowBand->setObjectName(QStringLiteral("stock-low-band"));
    layout->addWidget(_lowBand);
    _lowScroll = stockScroll(QStringLiteral("stock-low-list"), _lowRows, tab);
    layout->addWidget(_lowScroll, 1);
    return tab;
}

// Leads to the same callbacks as the product row's buttons, with core choosing which one fits the
// product. A None result or an unset callback does nothing.
void StockManagementScreen::openReceive(const core::Product &product)
{
    switch (core::receiveActionFor(product)) {
    case core::StockReceive::Variants:
        if (_actions.variants)
            _actions.variants(this, product);
        break;
    case core::StockReceive::Serial:
        if (_actions.receiveUnits)
            _actions.receiveUnits(this, product);
        break;
    case core::StockReceive::Restock:
        if (_actions.restock)
            _actions.restock(this, product);
        break;
    case core::StockReceive::None: break;
    }
}

void StockManagementScreen::refreshLowStock()
{
    const bool loaded = _model->productsLoaded();
    _lowLoading->setVisible(!loaded);
    clearStockRows(_lowRows);
    const QList<core::Product> low = loaded ? _model->lowStock() : QList<core::Product>{};
    _lowEmpty->setVisible(loaded && low.isEmpty());
    _lowBand->setVisible(!low.isEmpty());
    _lowScroll->setVisible(!low.isEmpty());
    // The old rows are already cleared and the visibility set by now, so an empty list needs no
    // more work.
    if (low.isEmpty())
        return;
    _lowBand->setText(QStringLiteral("⚠️ %1 ລາຍການຕ້ອງສັ່ງຊື້ (ສະຕ໊ອກໜ້ອຍ)").arg(low.size()));
    // Unlike the product list, all rows are built at once here.
    for (const core::Product &p : low) {
        auto *row = new QFrame;
        row->setObjectName(QStringLiteral("stock-low-row-") + p.id);
        kit::setRole(row, QStringLiteral("listRow"));
        // A stock of 0 or below is marked as out, while a listed product with 1 left is still only
        // low.
        const bool out = p.stock < 1;
        row->setProperty("tone", out ? "out" : "low");
        auto *layout = new QHBoxLayout(row);
        auto *icon = roleLabel(out ? QStringLiteral("🚫") : QStringLiteral("⚠"), "rowIcon", row);
        icon->setProperty("tone", out ? "out" : "low");
        layout->addWidget(icon);
        auto *texts = new QVBoxLayout;
        texts->addWidget(roleLabel(p.name, "rowTitle", row));
        auto *sub = roleLabel(QStringLiteral("ຄົງເຫຼືອ %1 · ຈຸດເຕືອນ %2")
                                      .arg(core::quantityText(p.stock))
                                      .arg(p.lowStockThreshold),
                out ? "stockLine" : "hint", row);
        sub->setObjectName(QStringLiteral("stock-low-subtitle"));
        sub->setProperty("tone", out ? "out" : "muted");
        texts->addWidget(sub);
        layout->addLayout(texts, 1);
        if (_rights.manage) {
            auto *receive = variantButton(QStringLiteral("ຮັບເຂົ້າ"), "primary", row, QStringLiteral("add"));
            receive->setObjectName(QStringLiteral("stock-low-receive-") + p.id);
            // The product is copied because `low` is a local list and ends with this function,
            // long before a tap.
            connect(receive, &QPushButton::clicked, this, [this, p] { openReceive(p); });
            layout->addWidget(receive);
        }
        _lowRows->insertWidget(_lowRows->count() - 1, row);
    }
}

QWidget *StockManagementScreen::buildMovementsTab()
{
    auto *tab = new QWidget;
    tab->setObjectName(QStringLiteral("stock-moves-tab"));
    auto *layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *search = new QLineEdit(tab);
    search->setObjectName(QStringLiteral("stock-move-search"));
    search->setPlaceholderText(QStringLiteral("ຄົ້ນຫາສິນຄ້າ..."));
    connect(search, &QLineEdit::textChanged, _model, &core::StockRoomModel::setMovementSearch);
    layout->addWidget(search);
    _dayChips = new QWidget(tab);
    auto *chips = new QHBoxLayout(_dayChips);
    // Each number is both the window passed to the model and the end of the chip's name, by which
    // refreshMovements finds the chosen chip. The first chip, for everything, uses 0.
    const std::pair<const char *, int> days[] = {{"ທັງໝົດ", 0}, {"ມື້ນີ້", 1}, {"7 ມື້", 7}, {"30 ມື້", 30}};
    for (const auto &[label, n] : days) {
        QPushButton *chip = kit::makeChip(QString(), QString::fromUtf8(label), _dayChips);
        chip->setObjectName(QStringLiteral("stock-move-day-%1").arg(n));
        // The copy `n = n` is needed because a structured binding cannot be captured by name
        // before C++20. The handler does not mark the chip itself, as refreshMovements does that
        // from the model's window.
        connect(chip, &QPushButton::clicked, this, [this, n = n] { _model->setMovementWindow(n); });
        chips->addWidget(chip);
    }
    chips->addStretch(1);
    layout->addWidget(_dayChips);
    _moveLoading = makeLoadingPane(tab, QStringLiteral("stock-moves-loading"));
    layout->addWidget(_moveLoading, 1);
    _moveEmpty = centredText(QStringLiteral("stock-moves-empty"), QStringLiteral("ຍັງບໍ່ມີປະຫວັດການເຄື່ອນໄຫວ"), tab);
    layout->addWidget(_moveEmpty, 1);
    _moveScroll = stockScroll(QStringLiteral("stock-moves-list"), _moveRows, tab);
    layout->addWidget(_moveScroll, 1);
    return tab;
}

void StockManagementScreen::refreshMovements()
{
    for (QPushButton *chip : _dayChips->findChildren<QPushButton *>())
        kit::selectChip(chip, chip->objectName() == QStringLiteral("stock-move-day-%1").arg(_model->movementWindow()));
    const bool loaded = _model->movementsLoaded();
    _moveLoading->setVisible(!loaded && !_model->movementError());
    clearStockRows(_moveRows);
    const QList<core::StockMoveCard> cards = _model->visibleMovements();
    // One label serves both cases: the error text if there is one, else the notice that there are
    // no movements.
    _moveEmpty->setText(_model->movementError().value_or(QStringLiteral("ຍັງບໍ່ມີປະຫວັດການເຄື່ອນໄຫວ")));
    _moveEmpty->setVisible((loaded && cards.isEmpty()) || _model->movementError());
    _moveScroll->setVisible(!cards.isEmpty());
    // Read afresh rather than taken from `_rights`, because movementsChanged runs this function
    // without refreshProducts or applyRights before it.
    const bool seeCost = core::StockRoomRights::of(_services.perms).seeCost();
    int n = 0;
    for (const core::StockMoveCard &m : cards) {
        auto *row = new QFrame;
        // Numbered by place in the list now shown, starting at 0, so the same movement can have
        // another name after a search.
        row->setObjectName(QStringLiteral("stock-move-row-%1").arg(n++));
        kit::setRole(row, QStringLiteral("listRow"));
        const QString tone = m.incoming() ? QStringLiteral("in") : QStringLiteral("out");
        row->setProperty("tone", tone);
        auto *layout = new QHBoxLayout(row);
        auto *arrow = roleLabel(m.incoming() ? QStringLiteral("↑") : QStringLiteral("↓"), "moveArrow", row);
        arrow->setObjectName(QStringLiteral("stock-move-arrow"));
        arrow->setProperty("tone", tone);
        layout->addWidget(arrow);
        auto *texts = new QVBoxLayout;
        auto *title = roleLabel(m.title(), "rowTitle", row);
        title->setObjectName(QStringLiteral("stock-move-title"));
        texts->addWidget(title);
        texts->addWidget(roleLabel(QStringLiteral("ເຫດຜົນ: ") + m.reason, "hint", row));
        // The supplier is part of the cost line, so it is hidden along with the cost, both from a
        // cashier without the right and for a movement whose cost is zero.
        if (seeCost && m.cost.isPositive()) {
            QString line = QStringLiteral("ຕົ້ນທຶນ/ໜ່ວຍ: ") + base::formatWhole(m.cost.perUnit());
            if (!m.supplier.isEmpty())
                line += QStringLiteral(" · ຈາກ: ") + m.supplier;
            auto *cost = roleLabel(line, "moveCost", row);
            cost->setObjectName(QStringLiteral("stock-move-cost"));
            texts->addWidget(cost);
        }
        texts->addWidget(roleLabel(QStringLiteral("ຜູ້ເຮັດລາຍການ: ") + m.userId + QStringLiteral(" | ") + m.dateText(),
                "hint", row));
        layout->addLayout(texts, 1);
        auto *right = new QVBoxLayout;
        auto *change = roleLabel(m.changeText(), "moveChange", row);
        change->setObjectName(QStringLiteral("stock-move-change"));
        change->setProperty("tone", tone);
        change->setAlignment(Qt::AlignRight);
        right->addWidget(change);
        auto *left = roleLabel(QStringLiteral("ຄົງເຫຼືອ: ") + m.newStock, "hint", row);
        left->setAlignment(Qt::AlignRight);
        right->addWidget(left);
        layout->addLayout(right);
        _moveRows->insertWidget(_moveRows->count() - 1, row);
    }
}

} // namespace ui

#include "moc_stock_management_screen.cpp"
