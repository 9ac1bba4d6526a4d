/*
 * Shows a shop's products in collapsible sections, filtered by a category chip and a search text,
 * and exports the same selection as a PDF to a printer or to the share service. The handlers
 * change one piece of state (_search, _chip, _grouping, _collapsed or _busy) and then call
 * rebuild(), which throws the old list away and builds a new one from sections(). A tap on a
 * product that is not sold out closes the page and hands the product to the caller's callback. The
 * export is a coroutine that may outlive the page, so it watches the page through a guarded
 * pointer.
 */
#include "ui/labels/brand_catalog_screen.h"

#include "base/async.h"
#include "base/money.h"
#include "core/catalogue/form/product_specs.h"
#include "core/common/image_png.h"
#include "core/money/shop_currency.h"
#include "core/print/pages/doc_printer.h"
#include "core/render/catalog_pages.h"
#include "data/images/file_share.h"
#include "ui/images/desktop_share_ui.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/theme/category_icons.h"
#include "ui/kit/inputs/chips.h"
#include "ui/kit/widgets/label_text.h"
#include "ui/kit/theme/material_icons.h"
#include "ui/kit/pages/navigator.h"
#include "ui/kit/pages/page_bar.h"
#include "ui/kit/dialogs/shared_dialogs.h"
#include "ui/kit/theme/style_role.h"
#include "ui/kit/inputs/tap_frame.h"
#include "ui/labels/product_picture.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

// The items come from _in and not from the parameter, which has been moved from by then. The
// starting grouping is chosen from those items.
BrandCatalogScreen::BrandCatalogScreen(Services services, Input input, QWidget *parent)
    : QWidget(parent)
    , _s(std::move(services))
    , _in(std::move(input))
    , _items(core::catalogItems(_in.products))
    , _grouping(core::defaultCatalogGrouping(_items))
{
    setObjectName(QStringLiteral("brandCatalogScreen"));
    // When the caller brings no share service the page makes its own and keeps it, so the plain
    // pointer in _s stays valid as long as the page does.
    if (!_s.share) {
        _ownShare = std::make_unique<DesktopShareUi>(this);
        _s.share = _ownShare.get();
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    const PageBar bar = makePageBar(this, QStringLiteral("catalogBack"), QStringLiteral("ລາຍການສິນຄ້າ (Catalog)"));
    _print = kit::makeIconButton(QStringLiteral("catalogPrint"), QStringLiteral("print"), AppColors::textStrong(), bar.bar);
    _print->setToolTip(QStringLiteral("ພິມ"));
    _share = kit::makeIconButton(QStringLiteral("catalogShare"), QStringLiteral("share"), AppColors::textStrong(), bar.bar);
    _share->setToolTip(QStringLiteral("ສົ່ງອອກ PDF / ແຊຣ໌"));
    connect(_print, &QToolButton::clicked, this,
            [this] { base::spawn(exportPages(true), QStringLiteral("catalogue: print")); });
    connect(_share, &QToolButton::clicked, this,
            [this] { base::spawn(exportPages(false), QStringLiteral("catalogue: share")); });
    bar.row->addWidget(_print);
    bar.row->addWidget(_share);
    layout->addWidget(bar.bar);

    _searchField = new QLineEdit(this);
    _searchField->setObjectName(QStringLiteral("catalogSearch"));
    _searchField->setClearButtonEnabled(true);
    // The hint offers a search by specs when the catalogue has device types, and by barcode when
    // it has none.
    _searchField->setPlaceholderText(core::catalogHasDeviceTypes(_items) ? QStringLiteral("ຄົ້ນຫາ ຊື່/ຍີ່ຫໍ້/ສະເປັກ...")
                                                                        : QStringLiteral("ຄົ້ນຫາ ຊື່/ຍີ່ຫໍ້/ບາໂຄດ..."));
    _searchField->addAction(materialIcon(QStringLiteral("search"), AppColors::textMuted()), QLineEdit::LeadingPosition);
    // Every change of the text, the clear button included, filters the list at once.
    connect(_searchField, &QLineEdit::textChanged, this, [this](const QString &t) {
        _search = t;
        rebuild();
    });
    layout->addWidget(_searchField);

    _chips = new QWidget(this);
    auto *chipRow = new QHBoxLayout(_chips);
    // The chips are made once, from the unfiltered items, so searching never removes one;
    // rebuild() only changes which of them is marked.
    for (const core::CategoryChoice &c : core::catalogChips(_items, _in.categories)) {
        QPushButton *chip = kit::makeChip(QStringLiteral("catalogChip_") + c.value, buttonText(c.label), _chips);
        // Kept on the button so that rebuild() can compare it with _chip without a separate table
        // of buttons.
        chip->setProperty("chip", c.value);
        connect(chip, &QPushButton::clicked, this, [this, value = c.value] {
            _chip = value;
            rebuild();
        });
        chipRow->addWidget(chip);
    }
    chipRow->addStretch();
    layout->addWidget(_chips);

    // The list gets its own layout with all the stretch, so rebuild() can swap it while the bar,
    // the search field with its cursor, and the chips stay in place.
    _bodyLayout = new QVBoxLayout;
    layout->addLayout(_bodyLayout, 1);
    rebuild();
}

BrandCatalogScreen::~BrandCatalogScreen() = default;

// The one place where chip, search text and grouping are applied. List and export both read it, so
// they hold the same products.
QList<core::CatalogSection> BrandCatalogScreen::sections() const
{
    return core::catalogSections(_items, _in.categories, _grouping, _chip, _search);
}

// Brings chips, export buttons and list in line with the current state. It has to be called after
// each change of that state, as nothing here updates itself.
void BrandCatalogScreen::rebuild()
{
    for (QPushButton *chip : _chips->findChildren<QPushButton *>())
        kit::selectChip(chip, chip->property("chip").toString() == _chip);
    _print->setEnabled(!_busy);
    _share->setEnabled(!_busy);
    // Null on the first call, from the constructor. Later calls often come from a tap handler of a
    // widget inside this very body, so it must not be deleted at once; it is hidden because the
    // deferred deletion would leave it visible beside the new list.
    if (_body) {
        _bodyLayout->removeWidget(_body);
        _body->hide();
        _body->deleteLater();
    }
    const QList<core::CatalogSection> groups = sections();
    // With no match the label takes the place of the whole list, summary and grouping switch
    // included; the search field and the chips remain to widen the selection.
    if (groups.isEmpty()) {
        auto *empty = kit::namedLabel(QStringLiteral("ບໍ່ພົບສິນຄ້າ"), "catalogEmpty", this, "muted");
        empty->setAlignment(Qt::AlignCenter);
        _body = empty;
        _bodyLayout->addWidget(_body);
        return;
    }
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("catalogList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *page = new QWidget(scroll);
    auto *column = new QVBoxLayout(page);

    auto *summary = new QHBoxLayout;
    // Counts the products of the sections shown, collapsed ones too: sections of 3 and 5 products
    // give 8 items in 2 groups.
    int count = 0;
    for (const core::CatalogSection &g : groups)
        count += int(g.products.size());
    const bool byBrand = _grouping == core::CatalogGrouping::Brand;
    summary->addWidget(kit::namedLabel(QStringLiteral("ລວມ %1 ລາຍການ · %2 %3")
                                            .arg(count)
                                            .arg(groups.size())
                                            .arg(byBrand ? QStringLiteral("ຍີ່ຫໍ້") : QStringLiteral("ໝວດ")),
                               "catalogSummary", page, "muted"),
            1);
    // Switching to brands is offered only if the catalogue has some. The test uses the unfiltered
    // items, so a search that leaves only products without a brand does not take the switch away.
    if (core::catalogHasBrands(_items)) {
        const std::pair<core::CatalogGrouping, QString> segments[] = {
                {core::CatalogGrouping::Category, QStringLiteral("ຕາມໝວດ")},
                {core::CatalogGrouping::Brand, QStringLiteral("ຕາມຍີ່ຫໍ້")}};
        for (const auto &[grouping, text] : segments) {
            QPushButton *seg = kit::makeChip(
                    grouping == core::CatalogGrouping::Brand ? QStringLiteral("catalogByBrand") : QStringLiteral("catalogByCategory"),
                    text, page);
            kit::selectChip(seg, grouping == _grouping);
            connect(seg, &QPushButton::clicked, this, [this, grouping] {
                _grouping = grouping;
                // The set holds section names of the old grouping; kept, a brand with the same
                // name as a collapsed category would start out collapsed.
                _collapsed.clear();
                rebuild();
            });
            summary->addWidget(seg);
        }
    }
    column->addLayout(summary);

    for (const core::CatalogSection &g : groups) {
        auto *header = new kit::TapFrame;
        header->setParent(page);
        header->setObjectName(QStringLiteral("catalogSection"));
        header->setProperty("section", g.name);
        kit::setRole(header, QStringLiteral("sectionHeader"));
        auto *h = new QHBoxLayout(header);
        QIcon icon = byBrand ? materialIcon(QStringLiteral("sell"), AppColors::primaryDark())
                             : materialIcon(QStringLiteral("category"), AppColors::primaryDark());
        // A section carries only its name, so its category is found by label, and the first match
        // wins. A section that matches none keeps the general category icon.
        if (!byBrand)
            for (const core::CategoryDef &c : std::as_const(_in.categories))
                if (c.label() == g.name) {
                    icon = iconForCategory(c.icon(), AppColors::primaryDark());
                    break;
                }
        auto *iconLabel = new QLabel(header);
        iconLabel->setPixmap(icon.pixmap(20, 20));
        h->addWidget(iconLabel);
        h->addWidget(kit::namedLabel(g.name, "catalogSectionName", header, "strong"), 1);
        h->addWidget(kit::namedLabel(QString::number(g.products.size()), "catalogSectionCount", header, "countBadge"));
        const bool collapsed = _collapsed.contains(g.name);
        auto *chevron = new QLabel(header);
        chevron->setPixmap(materialIcon(collapsed ? QStringLiteral("expand_more") : QStringLiteral("expand_less"),
                AppColors::textMuted()).pixmap(20, 20));
        h->addWidget(chevron);
        // The name is copied because the sections are local to rebuild() and gone by the time of a
        // tap.
        header->onTap = [this, name = g.name] {
            // remove() tells whether the name was in the set, so one call both opens a collapsed
            // section and detects an open one, which is then added.
            if (!_collapsed.remove(name))
                _collapsed.insert(name);
            rebuild();
        };
        column->addWidget(header);
        // A collapsed section gets no tiles at all; they are made again when it is opened.
        if (!collapsed)
            for (const core::Product &p : g.products)
                column->addWidget(makeTile(p, page));
    }
    // Takes up the spare height, so a short list stays at the top instead of spreading out.
    column->addStretch();
    scroll->setWidget(page);
    _body = scroll;
    _bodyLayout->addWidget(_body);
}

// One product row: picture, texts with prices and stock, and a cart mark if it can be chosen. It
// reads _grouping, so tiles are valid only for the grouping they were built under.
QWidget *BrandCatalogScreen::makeTile(const core::Product &p, QWidget *parent)
{
    auto *tile = new kit::TapFrame;
    tile->setParent(parent);
    tile->setObjectName(QStringLiteral("catalogTile"));
    tile->setProperty("productId", p.id);
    kit::setRole(tile, QStringLiteral("tile"));
    auto *row = new QHBoxLayout(tile);
    const QIcon placeholder = !p.deviceType.isEmpty()
            ? materialIcon(QStringLiteral("devices"), AppColors::textMuted())
            : (core::catalogCategoryOf(p, _in.categories) != u"ອື່ນໆ"
                              ? iconForCategory([&] {
                                    for (const core::CategoryDef &c : std::as_const(_in.categories))
                                        if (c.value() == p.category)
                                            return c.icon();
                                    return QString();
                                }(),
                                        AppColors::textMuted())
                              : materialIcon(QStringLiteral("inventory_2"), AppColors::textMuted()));
    row->addWidget(makeProductPicture(_s.images, p.image, 64, placeholder, tile));

    auto *text = new QVBoxLayout;
    text->addWidget(kit::namedLabel(p.name, "catalogTileName", tile, "strong"));
    // Under brand grouping the section header already names the brand. A brand of spaces only
    // counts as none.
    if (_grouping == core::CatalogGrouping::Category && !p.brand.trimmed().isEmpty())
        text->addWidget(kit::namedLabel(p.brand.trimmed(), "catalogTileBrand", tile, "accent"));
    QStringList specs;
    for (const auto &[name, value] : core::orderedSpecs(p))
        specs << name + QStringLiteral(":") + value;
    if (!specs.isEmpty()) {
        QLabel *l = kit::namedLabel(specs.join(QStringLiteral(" · ")), "catalogTileSpecs", tile, "muted");
        l->setWordWrap(true);
        // Caps the wrapped specs at two lines so that long ones cannot stretch the tile: a line
        // spacing of 18 gives 18 * 2 + 2 = 38 pixels.
        l->setMaximumHeight(l->fontMetrics().lineSpacing() * 2 + 2);
        text->addWidget(l);
    }
    auto *priceRow = new QHBoxLayout;
    priceRow->addWidget(kit::namedLabel(core::shopMoney(p.priceM.toDouble(), _s.printing.currency()).format() + QStringLiteral(" ")
                    + core::ccySign(_s.printing.currency()),
            "catalogTilePrice", tile, "accentTitle"));
    // An empty text means there is no foreign price to show, and no label is added.
    if (const QString foreign = core::catalogForeignPrice(p.priceForeign, p.priceCurrency); !foreign.isEmpty())
        priceRow->addWidget(kit::namedLabel(foreign, "catalogTileForeign", tile, "muted"));
    priceRow->addStretch();
    // Sold out comes first, so such a product never shows a count as well. A count appears only if
    // stock is tracked; an untracked product that is not sold out shows neither.
    const bool soldOut = p.soldOut();
    if (soldOut)
        priceRow->addWidget(kit::namedLabel(QStringLiteral("ໝົດ"), "catalogTileStock", tile, "errorText"));
    else if (p.trackStock)
        priceRow->addWidget(kit::namedLabel(QStringLiteral("ຄົງເຫຼືອ ") + base::formatNumber(p.stock, u"#,###.##"),
                "catalogTileStock", tile, "success"));
    text->addLayout(priceRow);
    row->addLayout(text, 1);
    if (!soldOut) {
        auto *cart = new QLabel(tile);
        cart->setPixmap(materialIcon(QStringLiteral("add_shopping_cart"), AppColors::brandOrange()).pixmap(24, 24));
        row->addWidget(cart);
        // The product is copied into the handler, as the section list it comes from ends with
        // rebuild(). A sold-out tile gets no handler.
        tile->onTap = [this, p] { choose(p); };
    }
    return tile;
}

void BrandCatalogScreen::choose(const core::Product &product)
{
    // Copied before the pop, so that the call below does not have to read _in from a page that has
    // been closed.
    const auto openForSale = _in.openForSale;
    // Pops only if this page is on top, so another page is never closed in its place. Without a
    // navigator the callback still runs.
    if (Navigator *nav = Navigator::of(this); nav && nav->top() == this)
        nav->pop();
    if (openForSale)
        openForSale(product);
}

// Builds the PDF of the current selection and prints it, or saves and shares it when `print` is
// false. Failures end in a dialog and do not reach the caller.
QCoro::Task<> BrandCatalogScreen::exportPages(bool print)
{
    if (_busy)
        co_return; // one export at a time
    QPointer<BrandCatalogScreen> self(this);
    _busy = true;
    // Shows the buttons disabled while the export runs.
    rebuild();
    // Runs on every way out below, also after an exception, or the buttons would stay disabled.
    // The page may have been closed during a wait, hence the check of the guarded pointer.
    auto done = qScopeGuard([self] {
        if (self) {
            self->_busy = false;
            self->rebuild();
        }
    });
    try {
        QImage logo;
        if (!_in.logo.trimmed().isEmpty()) {
            // The inner try keeps a logo failure away from the outer handler; the pages are then
            // built with a null image.
            try { // a missing or broken logo never fails the export
                if (std::optional<QImage> decoded = core::decodeUiImage(data::FileShare::readFileBytes(_in.logo)))
                    logo = *decoded;
            } catch (const std::exception &) {
            }
        }
        // Collapsing affects the screen only: products of collapsed sections are exported too.
        QList<core::CatalogGroup> groups;
        for (const core::CatalogSection &s : sections())
            groups.append({s.name, s.products});
        const core::PageDocument doc = core::picturePagesPdf(core::buildCatalogPngs(
                groups, logo, _in.shopName, _in.phone, _s.printing.currency()));
        if (print) {
            auto printing = core::printDocumentPdf(doc, QStringLiteral("Vexlo_Catalog"), _s.printing.system());
            co_await printing;
        } else {
            // The share object is a local of the coroutine, so it lives until the awaited saving
            // has finished.
            data::FileShare share(_s.share);
            auto saving = share.saveAndShareBytes(doc.toPdf(), core::catalogFileName(_in.shopName),
                    QStringLiteral("ລາຍກາຣສິນຄ້າ — ") + _in.shopName);
            co_await saving;
        }
    } catch (const std::exception &e) {
        showErrorDialog(self, QStringLiteral("ສ້າງ Catalog ບໍ່ໄດ້"), e);
    }
}

} // namespace ui

#include "moc_brand_catalog_screen.cpp"
