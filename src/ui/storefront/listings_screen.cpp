/*
 * Shows the products that can be listed, with a visibility switch on each row, and an editor for
 * one product's listing. The list writes a switch change to the store at once and draws itself
 * again, while the editor works on a private draft that reaches the store when save() accepts it.
 * Photos, flash sale and delivery window go into the draft as they change; the text fields are
 * collected by pull() just before the draft is used. When an editor is destroyed the list
 * refreshes, which is how saved changes appear there. Picking a photo and making a post picture
 * are coroutines, so the editor may be gone when they resume.
 */
#include "ui/storefront/listings_screen.h"

#include "base/async.h"
#include "base/clock.h"
#include "core/catalogue/variants/variant_axes.h"
#include "core/money/shop_currency.h"
#include "core/money/thousands_formatter.h"
#include "data/images/custom_image.h"
#include "data/images/image_loader.h"
#include "data/storefront/listing_store.h"
#include "ui/images/cached_net_image.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/widgets/clear_layout.h"
#include "ui/kit/theme/material_icons.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/pages/navigator.h"
#include "ui/kit/pages/page_bar.h"
#include "ui/kit/dialogs/shared_dialogs.h"
#include "ui/kit/theme/style_role.h"
#include "ui/storefront/eta_editors.h"
#include "ui/storefront/inline_picture.h"
#include "ui/storefront/flash_editor.h"
#include "ui/storefront/post_image_flow.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

namespace {

// A thumbnail of an image reference: an inline picture, a web picture through `images`'
// network cache, else the image icon.
QWidget *listingThumb(const QString &ref, int side, data::ImageLoader *images, QWidget *parent)
{
    // "http" covers both http and https links. Without a loader or its network cache, a web link
    // falls through to the label below, where it cannot be decoded and ends as the icon.
    if (images && images->netCache() && ref.startsWith(QLatin1String("http"))) {
        auto *view = new CachedNetImage(images->netCache(), QString(), parent);
        view->setObjectName(QStringLiteral("listingThumb"));
        view->setFixedSize(side, side);
        view->setBoxSize(side, side);
        view->setFit(data::ImageFit::Cover);
        view->setUrl(ref);
        return view;
    }
    auto *l = new QLabel(parent);
    l->setObjectName(QStringLiteral("listingThumb"));
    l->setFixedSize(side, side);
    l->setAlignment(Qt::AlignCenter);
    const QPixmap pix = inlinePictureCover(ref, QSize(side, side));
    // The icon is drawn at half the side, 24 pixels in a 48-pixel thumbnail, centred by the
    // label's alignment.
    l->setPixmap(!pix.isNull() ? pix
                               : materialIcon(QStringLiteral("image"), l->palette().color(QPalette::PlaceholderText))
                                         .pixmap(side / 2, side / 2));
    return l;
}

// Pops just when `page` is on top. pop() removes the top page, so without the test a page opened
// above this one would be closed in its place.
void closeListingPage(QWidget *page)
{
    if (Navigator *nav = Navigator::of(page); nav && nav->top() == page)
        nav->pop();
}

} // namespace

// --- The listings page -----------------------------------------------------------------------

ListingsScreen::ListingsScreen(ListingContext context, QString currency, QWidget *parent)
    : QWidget(parent)
    , _context(std::move(context))
    , _currency(std::move(currency))
{
    setObjectName(QStringLiteral("listingsScreen"));
    // Read once: refresh() fetches the listings again but not the products, so a product added or
    // renamed later does not show until the screen is built anew.
    _products = _context.store->listableProducts(_currency);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    PageBar bar = makePageBar(this, QStringLiteral("listingsBack"), QString());
    _title = bar.title;
    _title->setObjectName(QStringLiteral("listingsTitle"));
    layout->addWidget(bar.bar);
    auto *search = new QLineEdit(this);
    search->setObjectName(QStringLiteral("listingsSearch"));
    search->setPlaceholderText(QStringLiteral("ຄົ້ນຫາສິນຄ້າ"));
    search->addAction(materialIcon(QStringLiteral("search"), palette().color(QPalette::PlaceholderText)),
            QLineEdit::LeadingPosition);
    layout->addWidget(search);
    connect(search, &QLineEdit::textChanged, this, [this](const QString &t) {
        // Trimmed and lowercased here, and compared with a lowercased name in refresh(), so case
        // and outer spaces do not matter: " Tea " finds "green tea".
        _search = t.trimmed().toLower();
        refresh();
    });
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    _rows = new QWidget(scroll);
    new QVBoxLayout(_rows);
    scroll->setWidget(_rows);
    layout->addWidget(scroll, 1);
    refresh();
}

// Rebuilds the title and all rows from the store. It runs after a search edit, a switch click and
// the end of an editor.
void ListingsScreen::refresh()
{
    int listed = 0;
    QList<std::pair<core::Product, base::Json>> shown;
    for (const core::Product &p : std::as_const(_products)) {
        base::Json listing = _context.store->listing(p.id);
        // Counted before the search filter, so the title speaks of the whole shop: with 10
        // products, 4 of them visible and 2 matching the search, it says 4 / 10 above two rows.
        if (core::listingVisible(listing, _context.listAll))
            ++listed;
        if (_search.isEmpty() || p.name.toLower().contains(_search))
            shown.append({p, std::move(listing)});
    }
    _title->setText(QStringLiteral("ວາງຂາຍ %1 / %2").arg(listed).arg(_products.size()));
    kit::clearLayout(_rows->layout());
    // The cast relies on the constructor having given _rows a QVBoxLayout.
    auto *column = static_cast<QVBoxLayout *>(_rows->layout());
    QPointer<ListingsScreen> self(this);
    for (const auto &[p, listing] : shown) {
        // The whole row is a button that opens the editor. The checkbox inside takes its own
        // clicks, so switching visibility does not open it as well.
        auto *row = new QPushButton(_rows);
        row->setObjectName(QStringLiteral("listing-") + p.id);
        row->setFlat(true);
        // A push button takes its size hint from its text and not from the layout inside, so the
        // height has to be set to make room for the 48-pixel thumbnail.
        row->setMinimumHeight(64);
        auto *line = new QHBoxLayout(row);
        line->addWidget(listingThumb(core::listingCover(listing, p), 48, _context.images, row));
        auto *texts = new QVBoxLayout;
        texts->addWidget(new QLabel(p.name, row));
        auto *note = new QLabel(core::listingRowNote(listing), row);
        note->setObjectName(QStringLiteral("listingNote"));
        kit::setRole(note, QStringLiteral("muted"));
        texts->addWidget(note);
        line->addLayout(texts, 1);
        auto *toggle = new QCheckBox(row);
        toggle->setObjectName(QStringLiteral("listingSwitch"));
        toggle->setChecked(core::listingVisible(listing, _context.listAll));
        line->addWidget(toggle);
        const QString id = p.id;
        // clicked rather than toggled, so just the user's action writes to the store.
        connect(toggle, &QCheckBox::clicked, this, [this, id](bool on) {
            _context.store->setVisible(id, on);
            // Replaces the row this click came from; nothing after it may touch the checkbox or
            // its row.
            refresh();
        });
        // A copy for the handler, because `p` belongs to a local list that ends with this call.
        const core::Product product = p;
        connect(row, &QPushButton::clicked, this, [self, product] {
            Navigator *nav = self ? Navigator::of(self) : nullptr;
            if (!nav)
                return;
            auto *editor = new ListingEditor(self->_context, product, self->_currency);
            // Runs whether the editor saved or was left with Back. The list cannot tell the two
            // apart, so it reads the listings again in either case.
            connect(editor, &QObject::destroyed, self, [self] {
                if (self)
                    self->refresh();
            });
            nav->push(editor);
        });
        column->addWidget(row);
    }
    // Takes up the spare height, so that a short list stays at the top instead of being spread
    // out.
    column->addStretch(1);
}

// --- The listing editor ----------------------------------------------------------------------

ListingEditor::ListingEditor(
        ListingContext context, core::Product product, QString currency, QWidget *parent)
    : QWidget(parent)
    , _context(std::move(context))
    , _currency(std::move(currency))
    , _product(std::move(product))
    , _draft(core::ListingDraft::fromJson(_context.store->listing(_product.id)))
{
    setObjectName(QStringLiteral("listingEditor"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    PageBar bar = makePageBar(this, QStringLiteral("listingBack"), _product.name);
    auto *postTop = new QToolButton(bar.bar);
    postTop->setObjectName(QStringLiteral("listingPostTop"));
    postTop->setToolTip(QStringLiteral("ສ້າງຮູບໂພສ Facebook"));
    postTop->setIcon(materialIcon(QStringLiteral("campaign"), palette().color(QPalette::ButtonText)));
    auto *saveTop = kit::makeButton(kit::ButtonKind::Primary, QStringLiteral("ບັນທຶກ"), bar.bar);
    saveTop->setObjectName(QStringLiteral("listingSaveTop"));
    bar.row->addWidget(postTop);
    bar.row->addWidget(saveTop);
    layout->addWidget(bar.bar);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    auto *note = new QLabel(QStringLiteral("ຮູບສິນຄ້າ (ສູງສຸດ 8 ຮູບ · ຮູບທຳອິດ = ໜ້າປົກ)"), content);
    column->addWidget(note);
    _photos = new QWidget(content);
    new QVBoxLayout(_photos);
    _photos->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_photos);

    column->addWidget(new QLabel(QStringLiteral("🔗 ລິ້ງຕົວຢ່າງ / ວິດີໂອ (ຖ້າມີ)"), content));
    _preview = new QLineEdit(_draft.preview, content);
    _preview->setObjectName(QStringLiteral("listingPreview"));
    _preview->setPlaceholderText(QStringLiteral("https://…"));
    _preview->setInputMethodHints(Qt::ImhUrlCharactersOnly | Qt::ImhNoPredictiveText);
    column->addWidget(_preview);
    auto *explain = new QLabel(QStringLiteral("ປຶ້ມພິກ · YouTube · TikTok · Facebook — ລູກຄ້າກົດ \"ເບິ່ງຕົວຢ່າງ\" ໃນໜ້າຮ້ານ"), content);
    explain->setWordWrap(true);
    kit::setRole(explain, QStringLiteral("muted"));
    column->addWidget(explain);
    auto *post = kit::makeButton(kit::ButtonKind::Secondary, QStringLiteral("📣 ສ້າງຮູບໂພສ Facebook (ມີ QR ໄປໜ້າສິນຄ້າ)"), content);
    post->setObjectName(QStringLiteral("listingPost"));
    column->addWidget(post);

    // The pointer is copied, so `now` does not depend on the editor itself; the clock has to
    // outlive the widgets that hold `now`.
    base::Clock *clock = _context.clock;
    const auto now = [clock] { return clock->nowMs(); };
    QPointer<ListingEditor> self(this);
    // The price is cut to a whole number, 12000.75 to 12000, and save() converts it in the same
    // way, so the sale is checked against the same normal price in both places.
    column->addWidget(new FlashEditor(
            qint64(_product.priceM.toDouble()), _draft.flash,
            [self](const std::optional<core::FlashSale> &sale) {
                // The callback can be held by another object, so it goes through the QPointer and
                // does nothing once the editor is gone.
                if (self)
                    self->_draft.flash = sale;
            },
            now, _currency, content));
    column->addWidget(new ListingEtaEditor(_draft.eta, _draft.preorder,
            [self](std::optional<core::EtaDays> eta) {
                if (self)
                    self->_draft.eta = eta;
            },
            [self](bool on) {
                if (self)
                    self->_draft.preorder = on;
            },
            now, content));

    column->addWidget(new QLabel(QStringLiteral("ລາຄາກ່ອນຫຼຸດ (ຖ້າມີ)"), content));
    _compare = new QLineEdit(_draft.compareText, content);
    _compare->setObjectName(QStringLiteral("listingCompare"));
    // The limit counts the group separators as well: 10,000,000 is ten characters and fills the
    // box.
    _compare->setMaxLength(10);
    _compare->setInputMethodHints(Qt::ImhDigitsOnly);
    _compare->setValidator(new core::ThousandsFormatter(core::ThousandsFormatter::Decimals::Whole, _compare));
    column->addWidget(_compare);
    auto *priceNote = new QLabel(QStringLiteral("ລາຄາຂາຍ ")
                    + core::postMoney(core::shopMoney(_product.priceM.toDouble(), _currency))
                    + QLatin1Char(' ') + core::ccyWord(_currency)
                    + QStringLiteral(" · ໃສ່ລາຄາເກົ່າທີ່ສູງກວ່າ ໜ້າຮ້ານຈະຂີດຂ້າ ແລະ ຂຶ້ນ -%"),
            content);
    priceNote->setWordWrap(true);
    kit::setRole(priceNote, QStringLiteral("muted"));
    column->addWidget(priceNote);

    column->addWidget(new QLabel(QStringLiteral("ລາຍລະອຽດສິນຄ້າ"), content));
    _description = new QPlainTextEdit(_draft.description, content);
    _description->setObjectName(QStringLiteral("listingDescription"));
    _description->setPlaceholderText(QStringLiteral("ເຊັ່ນ ຂະໜາດ ວັດສະດຸ ວິທີໃຊ້ ການຮັບປະກັນ"));
    // QPlainTextEdit has no length limit of its own, so one is applied after the fact. The cut is
    // made at the end: text pasted into the middle of a full description stays, and the tail is
    // lost.
    connect(_description, &QPlainTextEdit::textChanged, this, [this] {
        if (_description->toPlainText().size() > core::kListingMaxDescription) {
            QString t = _description->toPlainText().left(core::kListingMaxDescription);
            // setPlainText() would otherwise emit textChanged and enter this handler again.
            const QSignalBlocker quiet(_description);
            _description->setPlainText(t);
            // setPlainText() leaves the cursor at the start; moving it to the end lets typing go
            // on from there.
            _description->moveCursor(QTextCursor::End);
        }
    });
    column->addWidget(_description);
    auto *save = kit::makeButton(kit::ButtonKind::Primary, QStringLiteral("ບັນທຶກ"), content);
    save->setObjectName(QStringLiteral("listingSave"));
    column->addWidget(save);
    column->addStretch(1);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);

    // The top bar and the end of the form each have a save button. Inside the handler `this->` is
    // needed, because the local button `save` hides the method of that name.
    for (QAbstractButton *b : {static_cast<QAbstractButton *>(saveTop), static_cast<QAbstractButton *>(save)})
        connect(b, &QAbstractButton::clicked, this, [this] { this->save(); });
    // makePost() is a coroutine and a click cannot wait for it, so it is spawned to run on by
    // itself.
    for (QAbstractButton *b : {static_cast<QAbstractButton *>(postTop), static_cast<QAbstractButton *>(post)})
        connect(b, &QAbstractButton::clicked, this,
                [self] { base::spawn(self->makePost(), QStringLiteral("listing: post picture")); });
    rebuildPhotos();
}

// Draws the photo grid, the per-value picture choices and the own-image note from the draft. The
// handlers made here carry positions in the photo list, so each change to the photos must be
// followed by another call, or a button would act on the wrong photo.
void ListingEditor::rebuildPhotos()
{
    kit::clearLayout(_photos->layout());
    auto *column = static_cast<QVBoxLayout *>(_photos->layout());
    auto *strip = new QWidget(_photos);
    auto *grid = new QGridLayout(strip);
    grid->setContentsMargins(0, 0, 0, 0);
    const int perRow = 4;
    QPointer<ListingEditor> self(this);
    for (int i = 0; i < _draft.photos.size(); ++i) {
        auto *cell = new QWidget(strip);
        cell->setObjectName(QStringLiteral("listingPhoto-%1").arg(i));
        auto *v = new QVBoxLayout(cell);
        v->setContentsMargins(0, 0, 0, 0);
        v->addWidget(listingThumb(_draft.photos[i], 96, _context.images, cell));
        auto *tools = new QHBoxLayout;
        // The first photo is already the cover, so it gets no star.
        if (i > 0) {
            auto *star = new QToolButton(cell);
            star->setObjectName(QStringLiteral("listingPhotoStar-%1").arg(i));
            star->setIcon(materialIcon(QStringLiteral("star"), palette().color(QPalette::ButtonText)));
            connect(star, &QToolButton::clicked, this, [this, i] {
                _draft.starPhoto(i);
                rebuildPhotos();
            });
            tools->addWidget(star);
        }
        tools->addStretch(1);
        auto *remove = new QToolButton(cell);
        remove->setObjectName(QStringLiteral("listingPhotoRemove-%1").arg(i));
        remove->setIcon(materialIcon(QStringLiteral("close"), palette().color(QPalette::ButtonText)));
        connect(remove, &QToolButton::clicked, this, [this, i] {
            // Removal shifts the later photos: without the second of three, the third becomes
            // index 1. The rebuild below gives the buttons their new positions.
            _draft.removePhoto(i);
            rebuildPhotos();
        });
        tools->addWidget(remove);
        v->addLayout(tools);
        // Four to a row: photo index 5 lands in row 1, column 1.
        grid->addWidget(cell, i / perRow, i % perRow);
    }
    if (_draft.canAddPhoto()) {
        auto *add = new QToolButton(strip);
        add->setObjectName(QStringLiteral("listingAddPhoto"));
        add->setFixedSize(96, 96);
        add->setIcon(materialIcon(QStringLiteral("photo_camera"), palette().color(QPalette::ButtonText)));
        add->setIconSize(QSize(32, 32));
        connect(add, &QToolButton::clicked, this,
                [self] { base::spawn(self->addPhoto(), QStringLiteral("listing: add a photo")); });
        // The add button takes the cell after the last photo: with 4 photos that is row 1, column
        // 0.
        const int n = int(_draft.photos.size());
        grid->addWidget(add, n / perRow, n % perRow);
    }
    column->addWidget(strip);

    // Pictures per value make sense just for products with two variant axes, and there must be a
    // photo to choose from.
    if (core::isTwoAxis(_product.variants) && !_draft.photos.isEmpty()) {
        auto *card = new QWidget(_photos);
        card->setObjectName(QStringLiteral("listingAxis"));
        kit::setRole(card, QStringLiteral("outlinedCard"));
        auto *v = new QVBoxLayout(card);
        const QString a = _product.axisA();
        const QString b = _product.axisB();
        v->addWidget(new QLabel(QStringLiteral("🖼️ ຮູບຂອງແຕ່ລະ") + a, card));
        auto *hint = new QLabel(QStringLiteral("ລູກຄ້າກົດ") + a + QStringLiteral("ໃດ ຈະເຫັນຮູບນັ້ນ · ແລ້ວເລືອກ") + b
                        + QStringLiteral("ຈາກຕາຕະລາງ"),
                card);
        kit::setRole(hint, QStringLiteral("muted"));
        hint->setWordWrap(true);
        v->addWidget(hint);
        for (const QString &value : core::axisAValues(_product.variants)) {
            auto *line = new QHBoxLayout;
            auto *name = new QLabel(value, card);
            name->setFixedWidth(90);
            name->setWordWrap(true);
            line->addWidget(name);
            // The choice is stored as the picture's text, not its position, so moving another
            // photo to the front does not change it. A value without a choice gives an empty text,
            // which selects the first button.
            const QString chosen = _draft.axisChoices.value(value);
            // One button more than there are photos: k = 0 stands for no picture and k = 3 for
            // photos[2].
            for (int k = 0; k <= _draft.photos.size(); ++k) {
                auto *pick = new QPushButton(card);
                pick->setObjectName(QStringLiteral("listingAxisPick-%1-%2").arg(value).arg(k));
                pick->setFixedSize(52, 52);
                pick->setCheckable(true);
                if (k == 0) {
                    pick->setText(QStringLiteral("ບໍ່ມີ"));
                    pick->setChecked(chosen.isEmpty());
                } else {
                    pick->setIcon(QIcon(inlinePictureCover(_draft.photos[k - 1], QSize(48, 48))));
                    pick->setIconSize(QSize(48, 48));
                    pick->setChecked(!chosen.isEmpty() && chosen == _draft.photos[k - 1]);
                }
                kit::setRole(pick, pick->isChecked() ? QStringLiteral("selected") : QString());
                // A checkable button flips by itself when clicked, so tapping the chosen one again
                // would leave it unchecked. The rebuild sets the marks from the draft again, which
                // also clears the mark on the previous choice.
                connect(pick, &QPushButton::clicked, this, [this, value, k] {
                    if (k == 0)
                        _draft.axisChoices.remove(value);
                    else
                        _draft.axisChoices.insert(value, _draft.photos[k - 1]);
                    rebuildPhotos();
                });
                line->addWidget(pick);
            }
            line->addStretch(1);
            v->addLayout(line);
        }
        column->addWidget(card);
    }
    // Tells the user that the product's own image takes over while the listing has none;
    // makePost() falls back to it in the same way.
    if (_draft.photos.isEmpty() && !_product.image.isEmpty()) {
        auto *own = new QLabel(QStringLiteral("ບໍ່ມີຮູບ = ໃຊ້ຮູບຂອງສິນຄ້າໃນ POS"), _photos);
        own->setObjectName(QStringLiteral("listingOwnImage"));
        kit::setRole(own, QStringLiteral("muted"));
        column->addWidget(own);
    }
}

// Copies the text fields into the draft. The other parts are kept current by their own handlers,
// so this must run before the draft is checked, saved or turned into a post.
void ListingEditor::pull()
{
    _draft.preview = _preview->text();
    _draft.compareText = _compare->text();
    _draft.description = _description->toPlainText();
}

QCoro::Task<> ListingEditor::addPhoto()
{
    // Nothing happens when no picker was supplied or when the draft is full.
    if (!_context.pickImage || !_draft.canAddPhoto())
        co_return;
    // The page can be closed while the picker is open. After the co_await the members are reached
    // through this pointer alone, never through `this`.
    QPointer<ListingEditor> self(this);
    auto pick = _context.pickImage(1000);
    const std::optional<QString> ref = co_await pick;
    // No reference means that nothing was picked, and the draft stays as it is.
    if (!self || !ref)
        co_return;
    self->_draft.addPhoto(*ref);
    self->rebuildPhotos();
}

// Returns true when the listing was written and the page told to close. A refusal leaves the page
// open with its entries, and returns false.
bool ListingEditor::save()
{
    // The page may live a little longer after it is popped; a second click in that time must not
    // write or pop again.
    if (_closed)
        return false;
    pull();
    if (const auto problem = _draft.saveProblem(qint64(_product.priceM.toDouble()), _currency)) {
        // Kept besides being shown, since the message bar disappears by itself.
        _lastMessage = *problem;
        showMessageBar(this, *problem, MessageKind::Error, 3000);
        return false;
    }
    _context.store->save(_product.id, _draft.toSaveJson());
    _closed = true;
    closeListingPage(this);
    return true;
}

// Makes the picture from what is on the page now, saved or not; it writes nothing to the store.
QCoro::Task<> ListingEditor::makePost()
{
    pull();
    // The picture carries a QR code to the product page, which needs the shop's link. Without one
    // a dialog explains this and the work ends here.
    if (_context.shopLink.isEmpty()) {
        ActionDialogOptions options;
        options.closeLabel = QStringLiteral("ເຂົ້າໃຈແລ້ວ");
        if (ModalDialog *d = showActionDialog(this, QStringLiteral("link"),
                    QStringLiteral("ຮູບໂພສມີ QR ໄປໜ້າສິນຄ້າ — ຈອງລິ້ງຮ້ານກ່ອນ ທີ່ ⚙️ ລິ້ງຮ້ານ (ດ້ານເທິງໜ້າຮ້ານອອນລາຍ)"),
                    QStringLiteral("ຍັງບໍ່ໄດ້ຈອງລິ້ງຮ້ານ"), options))
            d->setObjectName(QStringLiteral("listingNoLink"));
        co_return;
    }
    base::Clock &clock = *_context.clock;
    // From here on the flow works on copies: edits made while it is open do not alter the post,
    // and the render function below does not need the editor to exist.
    const core::ListingDraft draft = _draft;
    const core::Product product = _product;
    const QString link = _context.shopLink;
    const QString shopName = _context.store->shopName();
    const QRgb brand = _context.brand;
    // Read once, so each rendering of the post in this flow uses the same moment.
    const qint64 now = clock.nowMs();
    // The cover photo comes first, then the product's own image; both may be empty, in which case
    // an empty reference is passed on.
    const QString picture = draft.photos.isEmpty() ? product.image : draft.photos.first();
    auto flow = showPostImage(
            this,
            [draft, product, link, shopName, brand, now, currency = _currency](
                    std::optional<QByteArray> photo) {
                return draft.post(product, link, shopName, brand, now, std::move(photo), currency);
            },
            picture, _context.images, clock, _context.postFolder);
    // Nothing is read from the editor after this point, so it may be destroyed before the flow
    // ends.
    co_await flow;
}

} // namespace ui

#include "moc_listings_screen.cpp"
