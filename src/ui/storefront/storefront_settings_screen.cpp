/*
 * Shows the storefront settings as one scrolling page of cards and passes the user's actions to
 * the model. The constructor builds the cards, which fill the widget pointers that refresh() later
 * dereferences, so refresh() and setPublicAddress() need a fully built page. Data runs in a loop:
 * a control calls a model setter, the model emits changed, and refresh() reads the copy back into
 * the controls, with _refreshing muting the switches meanwhile. Text fields stand outside that
 * loop, writing on textChanged and being set back through fieldTextSet. The create() functions add
 * the parts the page owns (store, listings, image loader, picker), and the opened pages and sheets
 * borrow from those and from the model.
 */
#include "ui/storefront/storefront_settings_screen.h"

#include "data/images/image_loader.h"
#include "data/storefront/listing_store.h"
#include "ui/kit/widgets/label_text.h"
#include "ui/storefront/inline_picture.h"
#include "ui/storefront/listings_screen.h"
#include "ui/storefront/store_qr_screen.h"
#include "ui/storefront/storefront_template.h"

#include "base/async.h"
#include "base/json_reader.h"
#include "base/money.h"
#include "core/money/shop_currency.h"
#include "core/storefront/storefront_eta.h"
#include "data/images/image_picker.h"
#include "data/storefront/storefront_settings_store.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/theme/courier_logo.h"
#include "ui/kit/theme/style_role.h"
#include "ui/images/cached_net_image.h"
#include "data/images/custom_image.h"
#include "ui/kit/widgets/card.h"
#include "ui/kit/inputs/chips.h"
#include "ui/kit/inputs/text_field.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/theme/material_icons.h"
#include "ui/kit/pages/navigator.h"
#include "ui/kit/pages/page_bar.h"
#include "ui/kit/dialogs/shared_dialogs.h"
#include "ui/storefront/coupons_editor.h"
#include "ui/storefront/eta_editors.h"
#include "ui/storefront/layout_rows.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

namespace {

using M = StorefrontSettingsModel;

// The key becomes the object name, which is how the card can be found from outside. The heading
// goes into the body first, so whatever a builder adds later lands below it.
kit::Card *sfCard(QWidget *parent, const QString &key, const QString &title)
{
    auto *card = new kit::Card(parent);
    card->setObjectName(key);
    auto *heading = new QLabel(title, card);
    heading->setProperty("role", QStringLiteral("title"));
    card->body()->addWidget(heading);
    return card;
}

// Title and subtitle share one check box label, split by a line break, so a click on either line
// toggles the box. Without a subtitle the line break is left out too, which keeps the box one line
// high.
QCheckBox *sfSwitch(QWidget *parent, const QString &key, const QString &title, const QString &subtitle = {})
{
    auto *box = new QCheckBox(subtitle.isEmpty() ? title : title + QLatin1Char('\n') + subtitle, parent);
    box->setObjectName(key);
    return box;
}

// The label wraps, so a long hint grows downwards instead of forcing the card wider than the
// scroll area. The deposit example starts with empty text and gets its words in refresh().
QLabel *sfMuted(QWidget *parent, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setProperty("role", QStringLiteral("muted"));
    label->setWordWrap(true);
    return label;
}

} // namespace

// Takes ownership of the model but not of what the model borrows; create() hands those parts over
// after construction. _parts is therefore still empty while this runs, and anything called from
// here has to work without it.
StorefrontSettingsScreen::StorefrontSettingsScreen(
        std::unique_ptr<StorefrontSettingsModel> model, QString currency, QWidget *parent)
    : QWidget(parent)
    , _model(std::move(model))
    , _currency(std::move(currency))
{
    setObjectName(QStringLiteral("sfSettingsPage"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    PageBar bar = makePageBar(this, QStringLiteral("sfBack"), QStringLiteral("ຕັ້ງຄ່າໜ້າຮ້ານ"));
    // The back arrow asks first while there are unsaved changes.
    QObject::disconnect(bar.back, &QToolButton::clicked, this, nullptr);
    // Has to follow the disconnect above, which removes all connections from the arrow's click to
    // this page and would take this one with it.
    connect(bar.back, &QToolButton::clicked, this, &StorefrontSettingsScreen::leave);
    auto *saveTop = kit::makeButton(kit::ButtonKind::Text, QStringLiteral("ບັນທຶກ"), bar.bar);
    saveTop->setObjectName(QStringLiteral("sfSave"));
    bar.row->addWidget(saveTop);
    column->addWidget(bar.bar);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    auto *content = new QWidget(scroll);
    auto *cards = new QVBoxLayout(content);
    cards->setContentsMargins(12, 12, 12, 12);
    // The builders also fill the member pointers used by refresh(), for example _slug, _bannerRows
    // and _depositChips. A card dropped from this list would leave its pointers unset, so its part
    // of refresh() has to go as well.
    cards->addWidget(buildLinkCard());
    cards->addWidget(buildShopCard());
    cards->addWidget(buildDecorationCard());
    cards->addWidget(buildShippingCard());
    cards->addWidget(buildPaymentsCard());
    cards->addWidget(buildCouponsCard());
    cards->addWidget(buildProductsCard());
    auto *saveBottom = kit::makeButton(kit::ButtonKind::Primary, QStringLiteral("ບັນທຶກການຕັ້ງຄ່າ"), content);
    saveBottom->setObjectName(QStringLiteral("sfSaveBottom"));
    saveBottom->setMinimumHeight(56);
    cards->addWidget(saveBottom);
    cards->addStretch();
    scroll->setWidget(content);
    column->addWidget(scroll, 1);

    connect(saveTop, &QPushButton::clicked, this, &StorefrontSettingsScreen::save);
    connect(saveBottom, &QPushButton::clicked, this, &StorefrontSettingsScreen::save);
    connect(_model.get(), &StorefrontSettingsModel::changed, this, &StorefrontSettingsScreen::refresh);
    // Carries a text set by the model, such as a deposit chip's amount, into its input. setText()
    // raises textChanged, which hands the same text back to setFieldText(). The comparison skips
    // inputs that already show the text, so their cursor and selection are not reset.
    connect(_model.get(), &StorefrontSettingsModel::fieldTextSet, this, [this](int f) {
        if (_fields[f] && _fields[f]->text() != _model->fieldText(M::Field(f)))
            _fields[f]->setText(_model->fieldText(M::Field(f)));
    });
    // Runs once before the link is requested, so the page starts with the stored settings and the
    // loading text. When the link or an error arrives, the model's changed signal leads here
    // again.
    refresh();
    base::spawn(_model->loadLink(), QStringLiteral("storefront link"));
}

// Defined here rather than in the header because deleting through a unique_ptr needs the complete
// type, and this file includes the headers of the owned classes. The same holds for the destructor
// of Parts below.
StorefrontSettingsScreen::~StorefrontSettingsScreen() = default;

StorefrontSettingsScreen::Parts::~Parts() = default;

// Builds its own network manager and API client, then lets the other overload do the rest. Both
// objects live on the heap, so moving the unique_ptrs into _parts does not move the objects: the
// references held by the client and by the model stay valid. The hand-over has to come after the
// inner call, since that is what creates _parts.
StorefrontSettingsScreen *StorefrontSettingsScreen::create(data::PosRepository &repository,
        const QString &serverUrl, data::StorefrontApi::TokenGetter token, base::Clock &clock,
        const QString &currency, const PickerFactory &makePicker)
{
    auto network = std::make_unique<QNetworkAccessManager>();
    auto api = std::make_unique<data::StorefrontApi>(serverUrl, std::move(token), *network);
    StorefrontSettingsScreen *screen = create(repository, *api, clock, currency, makePicker);
    screen->_parts->network = std::move(network);
    screen->_parts->api = std::move(api);
    return screen;
}

// Here the API client stays the caller's and has to outlive the page, as do the repository and the
// clock. The store, the listings and the image loader are made here and belong to the page through
// _parts.
StorefrontSettingsScreen *StorefrontSettingsScreen::create(data::PosRepository &repository,
        data::StorefrontApi &api, base::Clock &clock, const QString &currency,
        const PickerFactory &makePicker)
{
    auto parts = std::make_unique<Parts>();
    parts->store = std::make_unique<data::StorefrontSettingsStore>(repository, clock, currency);
    parts->listings = std::make_unique<data::ListingStore>(repository);
    parts->repository = &repository;
    // Starts without a web image cache; setNetImages() later replaces this loader by one that has
    // it.
    parts->images = std::make_unique<data::ImageLoader>(nullptr);
    // The picker is made for the page, so the model gets it once the page exists.
    auto model = std::make_unique<StorefrontSettingsModel>(*parts->store, api, clock, nullptr);
    // The unique_ptr is empty once the model has moved into the page, so this plain pointer is
    // kept to hand over the picker afterwards.
    StorefrontSettingsModel *raw = model.get();
    auto *screen = new StorefrontSettingsScreen(std::move(model), currency);
    // Without a factory the model keeps its null picker and no picture can be chosen; the rest of
    // the page works the same.
    if (makePicker) {
        parts->picker = makePicker(screen);
        raw->setPicker(parts->picker.get());
    }
    // Moving the struct's owner leaves the store at its address, so the model's reference to it,
    // taken before this line, still holds.
    screen->_parts = std::move(parts);
    screen->setPublicAddress(api.baseUrl());
    return screen;
}

// Returns one of two widget kinds with the same name and size. With an image cache set, a
// non-empty picture that does not start with "data:image/" goes to a view that loads it by
// address. Anything else is decoded at once into a label, and if that gives no pixmap the label
// stays as an empty box, so the row keeps its layout. Since the kind depends on the picture,
// callers build a new thumb on refresh instead of updating the old one.
QWidget *StorefrontSettingsScreen::thumb(const QString &name, const QString &picture, QSize size, QWidget *parent) const
{
    if (_netImages && !picture.isEmpty() && !picture.startsWith(QLatin1String("data:image/"))) {
        auto *view = new CachedNetImage(_netImages, QString(), parent);
        view->setObjectName(name);
        view->setFixedSize(size);
        view->setBoxSize(size.width(), size.height());
        view->setFit(data::ImageFit::Cover);
        view->setUrl(picture);
        return view;
    }
    auto *box = new QLabel(parent);
    box->setObjectName(name);
    box->setFixedSize(size);
    box->setAlignment(Qt::AlignCenter);
    if (const QPixmap pixmap = inlinePictureCover(picture, size); !pixmap.isNull())
        box->setPixmap(pixmap);
    return box;
}

void StorefrontSettingsScreen::setNetImages(data::NetImageCache *images)
{
    _netImages = images;
    // The listings and QR pages opened from here load their web pictures through it too.
    if (_parts)
        _parts->images = std::make_unique<data::ImageLoader>(images);
    // The thumbs choose their widget kind when they are built, so the banner rows and the QR thumb
    // have to be rebuilt to start using the new cache.
    refresh();
}

// Shows the fixed part of the link in front of the name input. Trailing slashes go first, so
// "host//" gives "host/s/" and not "host///s/". An address that is empty after trimming, or made
// of slashes alone, hides the prefix. The label comes from buildLinkCard(), so this can be called
// only on a built page.
void StorefrontSettingsScreen::setPublicAddress(const QString &address)
{
    QString base = address.trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    _slugPrefix->setText(base.isEmpty() ? QString() : base + QStringLiteral("/s/"));
    _slugPrefix->setVisible(!base.isEmpty());
}

// Makes the input for one model field and registers it in _fields, where refresh() and the
// fieldTextSet handler look it up. The enum value also indexes core::kStorefrontFields for the
// object name, so that table and Field have to stay in the same order; a new field needs an entry
// in both.
kit::TextField *StorefrontSettingsScreen::field(M::Field f, const QString &label, int maxLength, bool digits,
                                                QWidget *parent)
{
    auto *tf = new kit::TextField(label, parent);
    tf->setObjectName(QStringLiteral("sfField") + QString::fromLatin1(core::kStorefrontFields[f]));
    tf->edit()->setMaxLength(maxLength);
    if (digits) {
        // The pattern accepts the empty string, so a number can be cleared completely. It filters
        // what the user enters; text put in with setText() is not checked by a validator. The edit
        // is the validator's parent and deletes it, as setValidator() does not take ownership.
        tf->edit()->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), tf->edit()));
        tf->edit()->setInputMethodHints(Qt::ImhDigitsOnly);
    }
    // Set before the connection below, so filling in the stored text is not reported to the model
    // as an edit.
    tf->setText(_model->fieldText(f));
    connect(tf->edit(), &QLineEdit::textChanged, this, [this, f](const QString &text) { _model->setFieldText(f, text); });
    _fields[f] = tf;
    return tf;
}

// Holds two widgets that take turns: the status label while there is no link (loading, or the
// error) and the editor once there is one. refresh() switches between them.
QWidget *StorefrontSettingsScreen::buildLinkCard()
{
    auto *card = sfCard(this, QStringLiteral("sfLinkCard"), QStringLiteral("ລິ້ງຮ້ານ"));
    _linkStatus = new QLabel(QStringLiteral("ກຳລັງໂຫຼດ…"), card);
    _linkStatus->setObjectName(QStringLiteral("sfLinkStatus"));
    _linkStatus->setWordWrap(true);
    card->body()->addWidget(_linkStatus);
    _linkEditor = new QWidget(card);
    auto *col = new QVBoxLayout(_linkEditor);
    col->setContentsMargins(0, 0, 0, 0);
    _slug = new kit::TextField({}, _linkEditor);
    _slug->setObjectName(QStringLiteral("sfSlug"));
    _slug->edit()->setMaxLength(30);
    kit::nameInput(_slug->edit(), QStringLiteral("ລິ້ງຮ້ານ"));
    // textEdited fires for the user's edits and not for setText(), so writing the filtered text
    // back does not enter this handler again. Typing "Ab c" leaves "abc" in both the input and the
    // model. The text is written back only when the filter changed something, because setText()
    // moves the cursor to the end.
    connect(_slug->edit(), &QLineEdit::textEdited, this, [this](const QString &text) {
        const QString kept = StorefrontSettingsModel::filterSlug(text);
        if (kept != text)
            _slug->edit()->setText(kept);
        _model->setSlugText(kept);
    });
    auto *slugRow = new QHBoxLayout;
    _slugPrefix = new QLabel(_linkEditor);
    _slugPrefix->setObjectName(QStringLiteral("sfSlugPrefix"));
    kit::setRole(_slugPrefix, QStringLiteral("muted"));
    _slugPrefix->hide();
    slugRow->addWidget(_slugPrefix);
    slugRow->addWidget(_slug, 1);
    _slugCounter = new QLabel(QStringLiteral("0/30"), _linkEditor);
    _slugCounter->setObjectName(QStringLiteral("sfSlugCounter"));
    kit::setRole(_slugCounter, QStringLiteral("caption"));
    slugRow->addWidget(_slugCounter);
    // Uses textChanged, unlike the filter above, so the counter also follows text set by refresh()
    // or by the filter itself. With "abc" in the input it reads 3/30.
    connect(_slug->edit(), &QLineEdit::textChanged, _slugCounter, [this](const QString &text) {
        _slugCounter->setText(QStringLiteral("%1/%2").arg(text.size()).arg(_slug->edit()->maxLength()));
    });
    col->addLayout(slugRow);
    col->addWidget(sfMuted(_linkEditor, QStringLiteral("ພາສາອັງກິດ ຕົວເລກ ແລະ - (3–30 ຕົວ) · ປ່ຽນແລ້ວລິ້ງເກົ່າຈະໃຊ້ບໍ່ໄດ້")));
    auto *row = new QHBoxLayout();
    _claim = kit::makeButton(kit::ButtonKind::Primary, QString(), _linkEditor);
    _claim->setObjectName(QStringLiteral("sfClaim"));
    row->addWidget(_claim, 1);
    _copy = kit::makeButton(kit::ButtonKind::Secondary, QStringLiteral("ສຳເນົາ"), _linkEditor);
    _copy->setObjectName(QStringLiteral("sfCopy"));
    row->addWidget(_copy);
    col->addLayout(row);
    card->body()->addWidget(_linkEditor);

    connect(_claim, &QPushButton::clicked, this, [this] {
        QPointer self(this);
        // The lambda captures nothing on purpose. Its closure is gone when the click handler
        // returns, while the coroutine may still wait for the server; the parameter is copied into
        // the coroutine's frame and survives.
        auto run = [](QPointer<StorefrontSettingsScreen> screen) -> QCoro::Task<> {
            auto claiming = screen->_model->claim();
            const StorefrontSettingsModel::Outcome out = co_await claiming;
            // The page may have been closed while the claim was under way, so the guarded pointer
            // is tested again before the result is shown.
            if (screen)
                screen->message(out.message, out.error);
        };
        base::spawn(run(self), QStringLiteral("storefront link claim"));
    });
    connect(_copy, &QPushButton::clicked, this, [this] {
        if (_model->link())
            QGuiApplication::clipboard()->setText(_model->link()->url);
        message(QStringLiteral("ສຳເນົາລິ້ງແລ້ວ"), false);
    });
    auto *qr = kit::makeButton(kit::ButtonKind::Secondary, QStringLiteral("QR ຮ້ານ · ພິມປ້າຍ / ສະຕິກເກີ / Story"), card);
    qr->setObjectName(QStringLiteral("sfQrMaterials"));
    qr->setIcon(materialIcon(QStringLiteral("qr_code_2"), palette().color(QPalette::ButtonText)));
    connect(qr, &QPushButton::clicked, this, &StorefrontSettingsScreen::openQrMaterials);
    card->body()->addWidget(qr);
    _qrMaterials = qr;
    return card;
}

// Without a Navigator or the owned parts, as on a page built directly through the constructor,
// this does nothing. With them but without a QR address it tells the user to claim a link first.
// The colour and the address are read at the moment of opening.
void StorefrontSettingsScreen::openQrMaterials()
{
    Navigator *nav = Navigator::of(this);
    if (!nav || !_parts || !_parts->repository)
        return;
    if (!_model->link() || _model->link()->qrUrl.isEmpty()) {
        message(QStringLiteral("ຈອງລິ້ງຮ້ານກ່ອນ"), true);
        return;
    }
    nav->push(new StoreQrScreen(*_parts->repository, _model->link()->qrUrl, _model->config().brandColor(), _qrOutputs,
            _parts->images.get()));
}

QWidget *StorefrontSettingsScreen::buildShopCard()
{
    auto *card = sfCard(this, QStringLiteral("sfShopCard"), QStringLiteral("ໜ້າຮ້ານ"));
    _enabled = sfSwitch(card, QStringLiteral("sfEnabled"), QStringLiteral("ເປີດຮັບອໍເດີ"),
            QStringLiteral("ປິດຊົ່ວຄາວ = ລູກຄ້າເປີດລິ້ງບໍ່ໄດ້"));
    // Checked through toggled, which setChecked() raises as well. Without the _refreshing test,
    // showing a stored value would count as an edit and mark the page as changed. The other
    // switches on the page follow the same pattern.
    connect(_enabled, &QCheckBox::toggled, this, [this](bool on) {
        if (!_refreshing)
            _model->set("enabled", on);
    });
    card->body()->addWidget(_enabled);
    auto *tagline = field(M::Tagline, QStringLiteral("ຄຳແນະນຳຮ້ານສັ້ນໆ"), 200, false, card);
    tagline->edit()->setPlaceholderText(QStringLiteral("ເຊັ່ນ ເສື້ອຜ້າ ລາຄາສົ່ງ · ສົ່ງທົ່ວລາວ"));
    card->body()->addWidget(tagline);
    auto *phone = field(M::ContactPhone, QStringLiteral("ເບີຕິດຕໍ່ຮ້ານ"), 30, false, card);
    phone->edit()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    card->body()->addWidget(phone);
    auto *facebook = field(M::Facebook, QStringLiteral("ລິ້ງ Facebook ຂອງຮ້ານ"), 200, false, card);
    facebook->edit()->setPlaceholderText(QStringLiteral("https://www.facebook.com/yourshop"));
    card->body()->addWidget(facebook);
    auto *note = field(M::Note, QStringLiteral("ນະໂຍບາຍ / ໝາຍເຫດ (ສະແດງລຸ່ມໜ້າຮ້ານ)"), 1000, false, card);
    note->edit()->setPlaceholderText(QStringLiteral("ເຊັ່ນ ສັ່ງກ່ອນ 3 ໂມງແລງ ສົ່ງພາຍໃນມື້"));
    card->body()->addWidget(note);

    card->body()->addWidget(sfMuted(card, QStringLiteral("ສີຂອງໜ້າຮ້ານ")));
    auto *swatches = new QHBoxLayout();
    swatches->setSpacing(8);
    const auto &colours = core::storefrontSwatches();
    // Swatches are appended in the order of core::storefrontSwatches(), and refresh() pairs the
    // two lists by index when it marks the chosen colour.
    for (size_t i = 0; i < colours.size(); ++i) {
        const QString hex = core::storefrontHex(colours[i]);
        auto *swatch = kit::makeChip(QStringLiteral("sfSwatch%1").arg(i), hex, card);
        swatch->setFixedSize(34, 34);
        // The chip is made with the hex code as its text, then stripped to the icon alone. The
        // accessible name keeps the code, so a screen reader can still tell the swatches apart.
        swatch->setText(QString());
        swatch->setAccessibleName(hex);
        // The colour is the swatch's own value, so its dot is painted from it.
        QPixmap dot(22, 22);
        dot.fill(Qt::transparent);
        {
            // The painter lives in its own block so that it has finished before the pixmap is
            // copied into the icon. The circle is 20 wide in a 22 pixel square, leaving one pixel
            // on each side for the smoothed edge.
            QPainter p(&dot);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(colours[i]);
            p.drawEllipse(QRectF(1, 1, 20, 20));
        }
        swatch->setIcon(QIcon(dot));
        swatch->setIconSize(QSize(22, 22));
        swatches->addWidget(swatch);
        _swatches << swatch;
        connect(swatch, &QPushButton::clicked, this, [this, hex] { _model->set("color", hex.toStdString()); });
    }
    swatches->addStretch();
    card->body()->addLayout(swatches);
    return card;
}

namespace {

// Lets the template section and the listings page pick a picture through the model without holding
// the page. The guarded pointer is passed by value, so the coroutine has its own copy. If the
// model is already gone the answer is none, the same as for a cancelled pick.
QCoro::Task<std::optional<QString>> pickListingPicture(QPointer<StorefrontSettingsModel> model, int width)
{
    if (!model)
        co_return std::nullopt;
    auto pick = model->pickImage(width);
    co_return co_await pick;
}

} // namespace

QWidget *StorefrontSettingsScreen::buildDecorationCard()
{
    auto *card = sfCard(this, QStringLiteral("sfDecorationCard"), QStringLiteral("ຕົບແຕ່ງໜ້າຮ້ານ"));
    card->body()->addWidget(sfMuted(card, QStringLiteral("ຮູບແບບໜ້າຮ້ານ")));
    auto *group = new QButtonGroup(card);
    // The object name is more than a label here: refresh() finds the radio to check by comparing
    // its name with "sfStyle" plus the stored style. Changing the prefix in one place only would
    // leave the stored style unmarked.
    for (const core::StorefrontChoice &s : core::storefrontStyles()) {
        auto *radio = new QRadioButton(QString::fromUtf8(s.name) + QLatin1Char('\n') + QString::fromUtf8(s.description), card);
        const QString value = QString::fromLatin1(s.value);
        radio->setObjectName(QStringLiteral("sfStyle") + value);
        group->addButton(radio);
        card->body()->addWidget(radio);
        _styles << radio;
        // clicked is raised by the user and not by setChecked(), so the radios need no _refreshing
        // test, unlike the check boxes.
        connect(radio, &QRadioButton::clicked, this, [this, value] { _model->set("style", value.toStdString()); });
    }
    StoreTemplateHooks hooks;
    // The section is a child widget, deleted by the QWidget base after the page's members, so it
    // briefly outlives the model. Through the guarded pointer its hooks then see null: copy gives
    // an empty object and set does nothing.
    QPointer<StorefrontSettingsModel> model(_model.get());
    hooks.copy = [model] { return model ? model->copy() : base::Json::object(); };
    hooks.set = [model](const char *key, base::Json value) {
        if (model)
            model->set(key, std::move(value));
    };
    hooks.pickImage = [model](int width) { return pickListingPicture(model, width); };
    // The products, the shop's configuration and the brand colour are values taken once while the
    // page is built. The copy, by contrast, is read through its hook at every call and so includes
    // later edits.
    hooks.products = _model->products();
    hooks.shopConfig = _model->shopConfig();
    hooks.brand = _model->config().brandColor();
    card->body()->addWidget(new StoreTemplateSection(std::move(hooks), card));
    auto *announce = field(M::Announce, QStringLiteral("ແຖບປະກາດເທິງສຸດ (ຖ້າມີ)"), 120, false, card);
    announce->edit()->setPlaceholderText(
            QStringLiteral("ເຊັ່ນ ສົ່ງຟຣີເມື່ອຊື້ຄົບ 300,000 ") + core::ccyWord(_currency));
    card->body()->addWidget(announce);
    card->body()->addWidget(sfMuted(card, QStringLiteral("ປ້າຍໂຄສະນາ (ສູງສຸດ 5 ຮູບ · ແນະນຳຮູບນອນ 2:1 ເຊັ່ນ 1200×600)")));
    auto *rows = new QWidget(card);
    _bannerRows = new QVBoxLayout(rows);
    _bannerRows->setContentsMargins(0, 0, 0, 0);
    card->body()->addWidget(rows);
    _addBanner = kit::makeButton(kit::ButtonKind::Secondary, QStringLiteral("ເພີ່ມປ້າຍໂຄສະນາ"), card);
    _addBanner->setObjectName(QStringLiteral("sfAddBanner"));
    card->body()->addWidget(_addBanner);
    connect(_addBanner, &QPushButton::clicked, this, [this] {
        pickPicture(StorefrontSettingsModel::kBannerWidth, [](StorefrontSettingsModel &m, const QString &picture) {
            m.addBanner(picture);
        });
    });
    return card;
}

// Throws away all rows and builds them again from the model. The buttons capture their row number,
// which is right only until the list changes: after removing row 0 of three, the old row 1 is row
// 0. Rebuilding on the model's changed signal gives every button its current number.
void StorefrontSettingsScreen::rebuildBanners()
{
    clearRows(_bannerRows);
    const auto banners = _model->banners();
    for (int i = 0; i < int(banners.size()); ++i) {
        auto *row = new QWidget(_bannerRows->parentWidget());
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        const QString key = QStringLiteral("sfBanner%1").arg(i);
        layout->addWidget(thumb(key + QStringLiteral("Thumb"), base::jAnyText(banners[size_t(i)], "image"),
                QSize(112, 56), row));
        auto *linkButton = kit::makeButton(
                kit::ButtonKind::Text, buttonText(_model->bannerLinkText(banners[size_t(i)])), row);
        linkButton->setObjectName(key + QStringLiteral("Link"));
        layout->addWidget(linkButton, 1);
        connect(linkButton, &QPushButton::clicked, this, [this, i] { pickBannerLink(i); });
        // The first row gets no button for moving up, so moveBannerUp() is called from here with 1
        // or more.
        if (i > 0) {
            auto *up = kit::makeButton(kit::ButtonKind::Text, QStringLiteral("↑"), row);
            up->setObjectName(key + QStringLiteral("Up"));
            up->setToolTip(QStringLiteral("ຍ້າຍຂຶ້ນ"));
            up->setAccessibleName(QStringLiteral("ຍ້າຍຂຶ້ນ"));
            layout->addWidget(up);
            connect(up, &QPushButton::clicked, this, [this, i] { _model->moveBannerUp(i); });
        }
        auto *remove = kit::makeButton(kit::ButtonKind::Danger, QStringLiteral("ລຶບ"), row);
        remove->setObjectName(key + QStringLiteral("Delete"));
        remove->setToolTip(QStringLiteral("ລຶບ"));
        layout->addWidget(remove);
        connect(remove, &QPushButton::clicked, this, [this, i] { _model->removeBanner(i); });
        _bannerRows->addWidget(row);
    }
    // Hidden once core::kMaxBanners is reached and shown again after a removal, which keeps the
    // limit without a message.
    _addBanner->setVisible(int(banners.size()) < core::kMaxBanners);
}

QWidget *StorefrontSettingsScreen::buildShippingCard()
{
    auto *card = sfCard(this, QStringLiteral("sfShippingCard"), QStringLiteral("ຂົນສົ່ງ"));
    for (const core::StorefrontChoice &c : core::storefrontCouriers()) {
        const QString code = QString::fromLatin1(c.value);
        auto *row = new QHBoxLayout;
        auto *box = new QCheckBox(QString::fromUtf8(c.name), card);
        // refresh() cuts the prefix "sfCourier" off this name to get the code back, so a box named
        // "sfCourierother" stands for "other". Name and prefix length have to change together.
        box->setObjectName(QStringLiteral("sfCourier") + code);
        row->addWidget(box, 1);
        auto *logo = new CourierLogo(code, 32, card);
        logo->setObjectName(QStringLiteral("sfCourierLogo") + code);
        row->addWidget(logo);
        card->body()->addLayout(row);
        _couriers << box;
        connect(box, &QCheckBox::toggled, this, [this, code](bool on) {
            if (!_refreshing)
                _model->setCourier(code, on);
        });
    }
    card->body()->addWidget(field(M::OtherCourier, QStringLiteral("ຊື່ຂົນສົ່ງອື່ນ"), 60, false, card));
    auto *fee = new QLabel(QStringLiteral("ຄ່າສົ່ງ"), card);
    fee->setProperty("role", QStringLiteral("strong"));
    card->body()->addWidget(fee);
    // The group makes the two radios exclusive, and refresh() relies on this when it sets them one
    // after the other.
    auto *group = new QButtonGroup(card);
    _shipDestination = new QRadioButton(QStringLiteral("ລູກຄ້າຈ່າຍປາຍທາງ\nຈ່າຍຄ່າສົ່ງຕອນໄປຮັບເຄື່ອງທີ່ສາຂາ"), card);
    _shipDestination->setObjectName(QStringLiteral("sfShipDestination"));
    _shipFlat = new QRadioButton(QStringLiteral("ລາຄາດຽວ (ລວມໃນຍອດ)"), card);
    _shipFlat->setObjectName(QStringLiteral("sfShipFlat"));
    group->addButton(_shipDestination);
    group->addButton(_shipFlat);
    card->body()->addWidget(_shipDestination);
    card->body()->addWidget(_shipFlat);
    connect(_shipDestination, &QRadioButton::clicked, this, [this] { _model->set("shippingMode", "destination"); });
    connect(_shipFlat, &QRadioButton::clicked, this, [this] { _model->set("shippingMode", "flat"); });
    const QString word = core::ccyWord(_currency);
    card->body()->addWidget(field(M::FlatFee, QStringLiteral("ຄ່າສົ່ງ (%1)").arg(word), 9, true, card));
    // Ten digits allow amounts up to 9,999,999,999, which do not fit in 32 bits; the flat fee
    // above stops at nine digits. Clearing the input is allowed and means that there is no such
    // limit, as the label says.
    auto *free = field(M::FreeShipOver, QStringLiteral("ສົ່ງຟຣີ ເມື່ອຊື້ຄົບ (%1 · ວ່າງ = ບໍ່ມີ)").arg(word), 10, true, card);
    free->edit()->setPlaceholderText(QStringLiteral("ເຊັ່ນ 300000 — ຮ້ານອອກຄ່າສົ່ງເອງ"));
    card->body()->addWidget(free);
    auto *min = field(M::MinOrder, QStringLiteral("ຍອດສັ່ງຂັ້ນຕ່ຳ (%1 · ວ່າງ = ບໍ່ກຳນົດ)").arg(word), 10, true, card);
    min->edit()->setPlaceholderText(QStringLiteral("ເຊັ່ນ 50000 — ຍອດສິນຄ້າບໍ່ຄົບ ລູກຄ້າສັ່ງບໍ່ໄດ້"));
    card->body()->addWidget(min);

    StorefrontSettingsModel *model = _model.get();
    // The editor sends a patch that can hold several keys and is merged in one step. Its view of
    // the settings comes back through showConfig() in refresh(), so it needs no access to the
    // model beyond these two functions.
    _eta = new ShopEtaEditor([model](const base::Json &patch) { model->merge(patch); }, [model] { return model->nowMs(); },
            card);
    card->body()->addWidget(_eta);
    return card;
}

// The card has two independent halves, QR transfer and cash on delivery. The widgets below each
// switch are all created here and refresh() alone decides which of them show, so a new one needs
// its visibility rule there.
QWidget *StorefrontSettingsScreen::buildPaymentsCard()
{
    auto *card = sfCard(this, QStringLiteral("sfPaymentsCard"), QStringLiteral("ການຊຳລະ"));
    _qrSwitch = sfSwitch(card, QStringLiteral("sfQrSwitch"), QStringLiteral("ຮັບໂອນ QR (ລູກຄ້າແນບສະລິບ)"));
    connect(_qrSwitch, &QCheckBox::toggled, this, [this](bool on) {
        if (!_refreshing)
            _model->set("qr", on);
    });
    card->body()->addWidget(_qrSwitch);
    _emvBox = new QLabel(QStringLiteral("ໃຊ້ QR ມາດຕະຖານ (EMV) ຂອງຮ້ານ — ໜ້າຮ້ານສ້າງ QR ທີ່ຝັງຍອດເງິນໃຫ້ ລູກຄ້າບໍ່ຕ້ອງພິມຍອດເອງ"), card);
    _emvBox->setObjectName(QStringLiteral("sfEmvBox"));
    _emvBox->setProperty("role", QStringLiteral("success"));
    _emvBox->setWordWrap(true);
    card->body()->addWidget(_emvBox);
    _qrPicker = new QWidget(card);
    auto *picker = new QHBoxLayout(_qrPicker);
    picker->setContentsMargins(0, 0, 0, 0);
    _qrThumbHolder = new QWidget(_qrPicker);
    // A layout made with a parent installs itself, so no pointer is kept; refresh() reaches it
    // through layout() when it replaces the thumb.
    new QVBoxLayout(_qrThumbHolder);
    _qrThumbHolder->layout()->setContentsMargins(0, 0, 0, 0);
    picker->addWidget(_qrThumbHolder);
    _qrNote = new QLabel(_qrPicker);
    _qrNote->setObjectName(QStringLiteral("sfQrNote"));
    _qrNote->setWordWrap(true);
    picker->addWidget(_qrNote, 1);
    auto *pick = kit::makeButton(kit::ButtonKind::Text, QStringLiteral("ເລືອກຮູບ QR"), _qrPicker);
    pick->setObjectName(QStringLiteral("sfPickQr"));
    picker->addWidget(pick);
    card->body()->addWidget(_qrPicker);
    // The picture goes only into the working copy, so the customers' page keeps the old one until
    // save().
    connect(pick, &QPushButton::clicked, this, [this] {
        pickPicture(StorefrontSettingsModel::kQrWidth, [](StorefrontSettingsModel &m, const QString &picture) {
            m.set("qrImage", picture.toStdString());
        });
    });

    _codSwitch = sfSwitch(card, QStringLiteral("sfCodSwitch"), QStringLiteral("ເກັບເງິນປາຍທາງ (COD)"),
            QStringLiteral("ຂົນສົ່ງເກັບເງິນແທນຮ້ານ"));
    connect(_codSwitch, &QCheckBox::toggled, this, [this](bool on) {
        if (!_refreshing)
            _model->set("cod", on);
    });
    card->body()->addWidget(_codSwitch);

    auto *guard = new kit::Card(card, kit::Card::Look::Tint);
    guard->setObjectName(QStringLiteral("sfGuardBox"));
    _guardBox = guard;
    auto *heading = new QLabel(QStringLiteral("ກັນລູກຄ້າສັ່ງຫຼິ້ນ (COD)"), guard);
    heading->setProperty("role", QStringLiteral("strong"));
    guard->body()->addWidget(heading);
    guard->body()->addWidget(sfMuted(guard, QStringLiteral("ມັດຈຳກ່ອນສົ່ງ — ລູກຄ້າໂອນຜ່ານ QR ກ່ອນ ສ່ວນທີ່ເຫຼືອເກັບປາຍທາງ")));
    auto *chips = new QHBoxLayout();
    // The order of _depositChips is a contract with refresh(): "none" first, then one chip for
    // each entry of core::kCodDepositPercents, and the fixed amount last. A chip inserted
    // elsewhere would shift the marks.
    auto *none = kit::makeChip(QStringLiteral("sfDepNone"), QStringLiteral("ບໍ່ມີ"), guard);
    chips->addWidget(none);
    _depositChips << none;
    connect(none, &QPushButton::clicked, this, [this] { _model->chooseNoDeposit(); });
    for (int pct : core::kCodDepositPercents) {
        auto *chip = kit::makeChip(QStringLiteral("sfDep%1").arg(pct), QStringLiteral("%1%").arg(pct), guard);
        chips->addWidget(chip);
        _depositChips << chip;
        connect(chip, &QPushButton::clicked, this, [this, pct] { _model->chooseDepositPct(pct); });
    }
    auto *fixed = kit::makeChip(QStringLiteral("sfDepFixed"), QStringLiteral("ຍອດຕາຍຕົວ"), guard);
    chips->addWidget(fixed);
    _depositChips << fixed;
    connect(fixed, &QPushButton::clicked, this, [this] { _model->chooseFixedDeposit(); });
    chips->addStretch();
    guard->body()->addLayout(chips);
    guard->body()->addWidget(field(M::CodDeposit,
            QStringLiteral("ມັດຈຳ (%1)").arg(core::ccyWord(_currency)), 9, true, guard));
    _depositFee = kit::makeButton(kit::ButtonKind::Secondary, QString(), guard);
    _depositFee->setObjectName(QStringLiteral("sfDepFee"));
    guard->body()->addWidget(_depositFee);
    // The amount written by the model reaches the deposit input through fieldTextSet, as refresh()
    // does not copy field texts.
    connect(_depositFee, &QPushButton::clicked, this, [this] { _model->depositEqualsFee(); });
    _depositExample = sfMuted(guard, {});
    _depositExample->setObjectName(QStringLiteral("sfDepExample"));
    guard->body()->addWidget(_depositExample);
    _depositNoQr = new QLabel(QStringLiteral("ຕ້ອງມີຮູບ QR ຮັບເງິນ ຈຶ່ງຮັບມັດຈຳໄດ້"), guard);
    _depositNoQr->setObjectName(QStringLiteral("sfDepNoQr"));
    _depositNoQr->setProperty("role", QStringLiteral("error"));
    guard->body()->addWidget(_depositNoQr);
    _skipRegular = sfSwitch(guard, QStringLiteral("sfSkipRegular"), QStringLiteral("ລູກຄ້າປະຈຳບໍ່ຕ້ອງມັດຈຳ"),
            QStringLiteral("ເບີທີ່ເຄີຍຮັບເຄື່ອງແລ້ວ ແລະ ບໍ່ເຄີຍຕີກັບ"));
    connect(_skipRegular, &QCheckBox::toggled, this, [this](bool on) {
        if (!_refreshing)
            _model->set("codDepositSkipRegular", on);
    });
    guard->body()->addWidget(_skipRegular);
    _blocked = kit::makeButton(kit::ButtonKind::Text, QString(), guard);
    _blocked->setObjectName(QStringLiteral("sfBlocked"));
    guard->body()->addWidget(_blocked);
    connect(_blocked, &QPushButton::clicked, this, &StorefrontSettingsScreen::openBlocked);
    card->body()->addWidget(guard);
    return card;
}

// The editor keeps its own list and reports it whole on each change, and the model stores it under
// one key. Use counts and the time are asked for through functions, so the editor does not depend
// on the model's type.
QWidget *StorefrontSettingsScreen::buildCouponsCard()
{
    auto *card = sfCard(this, QStringLiteral("sfCouponsCard"), QStringLiteral("ໂຄ້ດສ່ວນຫຼຸດ"));
    StorefrontSettingsModel *model = _model.get();
    _coupons = new CouponsEditor([model](const QString &code) { return model->couponUsed(code); },
            [model] { return model->nowMs(); }, _currency, card);
    _coupons->setObjectName(QStringLiteral("sfCoupons"));
    connect(_coupons, &CouponsEditor::listChanged, this, [this](const base::Json &list) { _model->set("coupons", list); });
    card->body()->addWidget(_coupons);
    return card;
}

QWidget *StorefrontSettingsScreen::buildProductsCard()
{
    auto *card = sfCard(this, QStringLiteral("sfProductsCard"), QStringLiteral("ສິນຄ້າທີ່ວາງຂາຍ"));
    _listAll = sfSwitch(card, QStringLiteral("sfListAll"), QStringLiteral("ວາງຂາຍທຸກສິນຄ້າ"),
            QStringLiteral("ປິດ = ເລືອກເອງເປັນລາຍການ"));
    connect(_listAll, &QCheckBox::toggled, this, [this](bool on) {
        if (!_refreshing)
            _model->set("listAll", on);
    });
    card->body()->addWidget(_listAll);
    auto *listings = kit::makeButton(kit::ButtonKind::Secondary, QStringLiteral("ຈັດການສິນຄ້າ · ຮູບ · ລາຍລະອຽດ"), card);
    listings->setObjectName(QStringLiteral("sfListings"));
    connect(listings, &QPushButton::clicked, this, &StorefrontSettingsScreen::openListings);
    card->body()->addWidget(listings);
    return card;
}

// The page opened here works on the listing store owned by _parts, not on the working copy of the
// settings. listAll, the link and the colour are read from the model now, unsaved edits included,
// and are passed as values.
void StorefrontSettingsScreen::openListings()
{
    Navigator *nav = Navigator::of(this);
    if (!nav || !_parts || !_parts->listings)
        return;
    ListingContext context;
    context.store = _parts->listings.get();
    context.listAll = _model->config().flag("listAll");
    QPointer<StorefrontSettingsModel> model(_model.get());
    context.pickImage = [model](int width) { return pickListingPicture(model, width); };
    context.shopLink = _model->link() ? _model->link()->url : QString();
    context.brand = _model->config().brandColor().rgba();
    context.images = _parts->images.get();
    context.clock = &_model->clock();
    nav->push(new ListingsScreen(std::move(context), _currency));
}

// Brings the controls in line with the model; runs after every changed signal. Apart from the link
// name, the text inputs keep their content, and only the visibility of some is set.
void StorefrontSettingsScreen::refresh()
{
    // Mutes the switches' toggled handlers until the flag is cleared on the last line. A return in
    // between would leave it set, and the switches would then stop reaching the model.
    _refreshing = true;
    const core::StorefrontConfig sf = _model->config();

    const auto &link = _model->link();
    _linkStatus->setVisible(!link);
    _linkStatus->setText(_model->linkError().isEmpty() ? QStringLiteral("ກຳລັງໂຫຼດ…") : _model->linkError());
    _linkEditor->setVisible(link.has_value());
    if (link) {
        // The name is not replaced while the input has the focus, so a refresh caused by something
        // else cannot overwrite what the user is typing.
        if (_slug->text() != _model->slugText() && !_slug->edit()->hasFocus())
            _slug->setText(_model->slugText());
        _claim->setText(link->slug.isEmpty() ? QStringLiteral("ຈອງລິ້ງນີ້") : QStringLiteral("ປ່ຽນລິ້ງ"));
        _copy->setVisible(!link->url.isEmpty());
    }
    // Needs both the QR address and a claimed name, so openQrMaterials() is normally reached with
    // a link to show.
    _qrMaterials->setVisible(link && !link->qrUrl.isEmpty() && !link->slug.isEmpty());
    // Disabled while a claim is under way, so a second click cannot start another one before the
    // first is answered.
    _claim->setEnabled(!_model->isClaiming());

    _enabled->setChecked(sf.enabled());
    // With no stored colour the default swatch is marked. A stored colour that matches none of the
    // swatches leaves them all unmarked.
    const QString colour = sf.json().contains("color") ? sf.text("color") : core::kStorefrontDefaultColor;
    for (int i = 0; i < _swatches.size(); ++i)
        kit::selectChip(_swatches[i], core::storefrontHex(core::storefrontSwatches()[size_t(i)]) == colour);
    // In an exclusive group Qt ignores setChecked(false) on the checked button. The old style is
    // cleared when the matching one is checked, so the order of the list does not matter.
    for (QRadioButton *r : _styles)
        r->setChecked(r->objectName() == QStringLiteral("sfStyle") + sf.style());
    rebuildBanners();

    const QStringList couriers = sf.couriers();
    for (QCheckBox *box : _couriers)
        box->setChecked(couriers.contains(box->objectName().mid(int(qstrlen("sfCourier")))));
    // Hiding an input does not clear it: its text stays in the model and shows again when the
    // courier is ticked once more. The flat fee below behaves the same way.
    _fields[M::OtherCourier]->setVisible(couriers.contains(QLatin1String("other")));
    _shipFlat->setChecked(sf.shippingIsFlat());
    _shipDestination->setChecked(!sf.shippingIsFlat());
    _fields[M::FlatFee]->setVisible(sf.shippingIsFlat());

    _eta->showConfig(sf.json());

    _qrSwitch->setChecked(sf.flag("qr"));
    // Three cases: with QR off both parts are hidden; with QR on and a standard code the green
    // note shows; with QR on and no such code the picture picker shows, its note in the error
    // style until a picture is set.
    const bool emv = _model->usesEmv();
    _emvBox->setVisible(sf.flag("qr") && emv);
    _qrPicker->setVisible(sf.flag("qr") && !emv);
    const bool picture = !_model->qrPicture().isEmpty();
    clearRows(_qrThumbHolder->layout());
    _qrThumbHolder->layout()->addWidget(thumb(QStringLiteral("sfQrThumb"), _model->qrPicture(), QSize(84, 84), _qrThumbHolder));
    _qrNote->setText(picture ? QStringLiteral("QR ທີ່ລູກຄ້າເຫັນຕອນໂອນ") : QStringLiteral("ຍັງບໍ່ມີຮູບ QR ຮັບເງິນ — ລູກຄ້າຈະໂອນບໍ່ໄດ້"));
    _qrNote->setProperty("role", picture ? QString() : QStringLiteral("error"));
    _codSwitch->setChecked(sf.flag("cod"));
    _guardBox->setVisible(sf.flag("cod"));
    const core::CodDepositMode mode = _model->depositMode();
    const qint64 pct = _model->depositPct();
    kit::selectChip(_depositChips.front(), mode == core::CodDepositMode::None);
    // Chip 0 is "none", so the percentage at position i belongs to chip i + 1: the first
    // percentage is marked on chip 1, the second on chip 2.
    for (int i = 0; i < int(core::kCodDepositPercents.size()); ++i)
        kit::selectChip(_depositChips[i + 1], pct == core::kCodDepositPercents[size_t(i)]);
    kit::selectChip(_depositChips.back(), mode == core::CodDepositMode::Fixed);
    _fields[M::CodDeposit]->setVisible(mode == core::CodDepositMode::Fixed);
    const qint64 fee = _model->shippingFee();
    // The shortcut that copies the shipping fee makes sense only for a fixed deposit and a fee of
    // at least 1; with a fee of 0 it would set a deposit of nothing.
    _depositFee->setVisible(mode == core::CodDepositMode::Fixed && fee >= 1);
    _depositFee->setText(QStringLiteral("ມັດຈຳ = ຄ່າສົ່ງ (%1)").arg(base::formatInteger(fee)));
    _depositExample->setVisible(mode == core::CodDepositMode::Percent);
    _depositExample->setText(core::codDepositExample(pct, _currency));
    _depositNoQr->setVisible(!_model->hasQr());
    _skipRegular->setChecked(sf.flag("codDepositSkipRegular"));
    _blocked->setText(QStringLiteral("ເບີທີ່ບລັອກ COD (%1)\nບລັອກໄດ້ຈາກໜ້າອໍເດີ · ເບີເຫຼົ່ານີ້ຕ້ອງໂອນກ່ອນ")
                              .arg(_model->blockedPhones().size()));

    // An edit made in the editor comes back here through the model. If both lists are equal the
    // editor is left as it is, so its rows are not rebuilt under the user's hands.
    if (_coupons->coupons() != sf.coupons())
        _coupons->setCoupons(sf.coupons());
    _listAll->setChecked(sf.flag("listAll"));
    _refreshing = false;
}

// Blocking and unblocking take effect at once, so the sheet has no save step and closing it
// cancels nothing. The list is read from the model again after each change instead of being
// patched row by row.
void StorefrontSettingsScreen::openBlocked()
{
    auto *sheet = new ModalDialog(ModalDialog::Placement::Bottom);
    sheet->setObjectName(QStringLiteral("sfBlockedSheet"));
    auto *column = new QVBoxLayout(sheet->card());
    column->setContentsMargins(16, 16, 16, 16);
    auto *title = new QLabel(QStringLiteral("ເບີທີ່ບລັອກ COD"), sheet->card());
    title->setProperty("role", QStringLiteral("title"));
    column->addWidget(title);
    auto *list = new QWidget(sheet->card());
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    column->addWidget(list);
    auto *row = new QHBoxLayout();
    auto *input = new QLineEdit(sheet->card());
    input->setObjectName(QStringLiteral("sfBlockedInput"));
    input->setPlaceholderText(QStringLiteral("ເພີ່ມເບີ ເຊັ່ນ 020 5555 1234"));
    input->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    kit::nameInput(input, QStringLiteral("ເພີ່ມເບີ"));
    row->addWidget(input, 1);
    auto *add = kit::makeButton(kit::ButtonKind::Primary, QStringLiteral("ບລັອກ"), sheet->card());
    add->setObjectName(QStringLiteral("sfBlockedAdd"));
    row->addWidget(add);
    column->addLayout(row);

    QPointer<StorefrontSettingsScreen> self(this);
    // Held by a shared_ptr because the button handlers call it again later. The function keeps
    // only a weak pointer to itself: a strong one would form a cycle and the function would never
    // be freed. The strong copies sit in the connections made below for the add button and for the
    // closing of the sheet.
    auto fill = std::make_shared<std::function<void()>>();
    *fill = [self, rows, sheet, fill = std::weak_ptr<std::function<void()>>(fill)] {
        if (!self)
            return;
        clearRows(rows);
        const auto phones = self->_model->blockedPhones();
        if (phones.empty())
            rows->addWidget(sfMuted(rows->parentWidget(), QStringLiteral("ຍັງບໍ່ມີ")));
        for (size_t i = 0; i < phones.size(); ++i) {
            const QString phone = base::jAnyText(phones[i], "phone");
            const QString name = base::jAnyText(phones[i], "name");
            auto *line = new QWidget(rows->parentWidget());
            auto *h = new QHBoxLayout(line);
            h->setContentsMargins(0, 0, 0, 0);
            h->addWidget(new QLabel(name.isEmpty() ? phone : phone + QLatin1Char('\n') + name, line), 1);
            auto *undo = kit::makeButton(kit::ButtonKind::Text, QStringLiteral("ຍົກເລີກ"), line);
            undo->setObjectName(QStringLiteral("sfBlockedRemove%1").arg(i));
            h->addWidget(undo);
            // Captures the number itself, not the row index, so the handler does not depend on the
            // row's position in the list.
            QObject::connect(undo, &QPushButton::clicked, sheet, [self, phone, fill] {
                if (!self)
                    return;
                self->_model->unblock(phone);
                if (auto f = fill.lock())
                    (*f)();
            });
            rows->addWidget(line);
        }
        // The number of rows has changed, so the sheet's size is worked out again.
        sheet->relayout();
    };
    (*fill)();
    // When block() refuses the number, the input keeps its text so that the user can correct it;
    // it is cleared only after success.
    connect(add, &QPushButton::clicked, sheet, [self, input, fill] {
        if (self && self->_model->block(input->text())) {
            input->clear();
            (*fill)();
        }
    });
    connect(sheet, &ModalDialog::finished, this, [this, fill](bool) {
        (void)fill; // the sheet's filler lives as long as the sheet
        // Updates the count on the button that opened the sheet, since the numbers may have
        // changed meanwhile.
        refresh();
    });
    sheet->open(this);
}

// Offers "no link" first, stored as an empty product id, then the products the model allows. The
// index is the banner's row at the time of the click and is used again when a choice is made.
void StorefrontSettingsScreen::pickBannerLink(int index)
{
    auto *sheet = new ModalDialog(ModalDialog::Placement::Bottom);
    sheet->setObjectName(QStringLiteral("sfBannerLinkSheet"));
    sheet->setMaxCardHeightRatio(0.6);
    auto *list = new QWidget;
    auto *rows = new QVBoxLayout(list);
    QPointer<StorefrontSettingsScreen> self(this);
    // Captures by reference, which is fine because it is called only inside this function. The
    // click handler within outlives the function and therefore copies what it needs.
    auto choice = [&](const QString &name, const QString &title, const QString &productId) {
        auto *row = kit::makeButton(kit::ButtonKind::Text, title, list);
        row->setObjectName(name);
        rows->addWidget(row);
        QObject::connect(row, &QPushButton::clicked, sheet, [self, sheet, index, productId] {
            if (self)
                self->_model->setBannerLink(index, productId);
            sheet->done(true);
        });
    };
    choice(QStringLiteral("sfBannerLinkNone"), QStringLiteral("ບໍ່ລິ້ງ"), QString());
    const auto products = _model->linkableProducts();
    for (size_t j = 0; j < products.size(); ++j)
        choice(QStringLiteral("sfBannerLinkProduct%1").arg(j), buttonText(products[j].name), products[j].id);
    rows->addStretch();
    auto *column = new QVBoxLayout(sheet->card());
    column->addWidget(sheet->setScrollBody(list, QStringLiteral("sfBannerLinkList")));
    _linkSheet = sheet;
    sheet->open(this);
}

// Picks a picture and hands it to `use` together with the model, so the banner and QR buttons
// share the waiting and the error handling. As in the claim handler, the coroutine gets everything
// as parameters, because the lambda is gone by the time the user has chosen.
void StorefrontSettingsScreen::pickPicture(int width, PictureUse use)
{
    auto run = [](QPointer<StorefrontSettingsScreen> screen, int maxWidth, PictureUse then) -> QCoro::Task<> {
        auto picking = screen->_model->pickImage(maxWidth);
        const std::optional<QString> picture = co_await picking;
        // Closing the page while the picker is open ends the work here: the picture is dropped and
        // `then` is not called, since the model went with the page.
        if (!screen)
            co_return;
        // No picture has two meanings. With a refusal text the reason is shown as an error; with
        // an empty one the user cancelled, and nothing is said.
        if (picture)
            then(*screen->_model, *picture);
        else if (!screen->_model->lastPickRefusal().isEmpty())
            screen->message(screen->_model->lastPickRefusal(), true);
    };
    base::spawn(run(QPointer(this), width, std::move(use)), QStringLiteral("storefront picture"));
}

void StorefrontSettingsScreen::message(const QString &text, bool error)
{
    _lastMessage = text;
    showMessageBar(this, text, error ? MessageKind::Error : MessageKind::Success);
}

// Both save buttons lead here. A problem found by the model is shown as it comes and the page
// stays open with the edits, so the user can correct them and save again. Saving does not leave
// the page.
void StorefrontSettingsScreen::save()
{
    if (auto problem = _model->save()) {
        message(*problem, true);
        return;
    }
    message(QStringLiteral("ບັນທຶກແລ້ວ"), false);
}

// Leaves at once when nothing is unsaved; otherwise the user has to confirm first. Changes already
// stored outside the copy, such as blocked phones or a claimed link, do not trigger the question.
void StorefrontSettingsScreen::leave()
{
    // The page may be gone by the time the dialog is answered, so the step back tests a guarded
    // pointer. It also does nothing when the page is not inside a Navigator.
    QPointer self(this);
    auto pop = [self] {
        if (!self)
            return;
        if (Navigator *nav = Navigator::of(self))
            nav->pop();
    };
    if (!_model->isDirty()) {
        pop();
        return;
    }
    ActionDialogOptions options;
    options.actionLabel = QStringLiteral("ອອກ");
    options.closeLabel = QStringLiteral("ກັບຄືນ");
    ActionDialog *dialog = showActionDialog(this, QStringLiteral("warning"), QStringLiteral("ອອກໂດຍບໍ່ບັນທຶກບໍ?"),
            QStringLiteral("ຍັງບໍ່ໄດ້ບັນທຶກ"), options);
    // Tested because there may be no dialog to connect to; the page then simply stays open.
    // finished carries true when the user chose to leave, and any other way of closing keeps the
    // page and its edits.
    if (dialog)
        connect(dialog, &ModalDialog::finished, this, [pop](bool leaveNow) {
            if (leaveNow)
                pop();
        });
}

} // namespace ui

#include "moc_storefront_settings_screen.cpp"
