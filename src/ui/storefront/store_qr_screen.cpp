/*
 * Turns one storefront link into on-screen previews, printable pages and shareable pictures.
 * StoreQrModel holds the texts, pictures and sticker count; the previews ask it for a fresh set of
 * texts at each paint, so an edit only has to change the model and call refresh(). Printing and
 * sharing pass through run(), which stores the texts, locks the action buttons, performs the
 * action and reports a failure. The work is asynchronous, so after a wait the code checks through
 * a QPointer that the screen still exists before touching it.
 */
#include "ui/storefront/store_qr_screen.h"

#include "base/async.h"
#include "base/error.h"
#include "data/images/image_loader.h"
#include "data/store/pos_repository.h"
#include "data/storefront/storefront_settings_store.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/theme/material_icons.h"
#include "ui/kit/dialogs/message_bar_host.h"
#include "ui/kit/pages/page_bar.h"
#include "ui/kit/theme/style_role.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ui {

namespace {

// Points in a millimetre, as page sizes are given in points: 48 mm becomes about 136.1 pt and 29
// mm about 82.2 pt.
constexpr double kMmPt = 72.0 / 25.4;

// Falls back to `def` when the document is no object, the key is missing or the value is not a
// string. A stored empty string counts as a value and is returned, so a text the user cleared
// stays cleared instead of turning back into the default.
QString qrStoredText(const base::Json &sf, const char *key, const QString &def)
{
    if (!sf.is_object() || !sf.contains(key))
        return def;
    const base::Json &v = sf[key];
    return v.is_string() ? QString::fromStdString(v.get<std::string>()) : def;
}

// A material drawn scaled to fit its box, from the same display list that is rendered.
class QrMaterialView : public QWidget
{
public:
    // The box height is given and the width follows the canvas proportions, cut to whole pixels: a
    // 400 × 600 canvas in a 300 high box becomes 200 wide. `texts` is kept as a function, not a
    // result, so a plain update() shows the newest texts.
    QrMaterialView(QString id, std::function<core::StoreQrTexts()> texts, int boxHeight, QWidget *parent)
        : QWidget(parent)
        , _id(std::move(id))
        , _texts(std::move(texts))
    {
        // Reads the member, since the `id` parameter has already been moved from.
        setObjectName(QStringLiteral("qr-tpl-") + _id);
        const QSizeF canvas = core::storeQrMaterial(_id).canvas;
        setFixedSize(int(canvas.width() * boxHeight / canvas.height()), boxHeight);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const core::Picture pic = core::storeQrPicture(_id, _texts());
        // One factor for both axes, taken from the height, keeps the QR squares square; the width
        // fits because the constructor sized the widget by the same proportions.
        const double scale = height() / pic.size().height();
        p.scale(scale, scale);
        pic.paint(p);
    }

private:
    QString _id;
    std::function<core::StoreQrTexts()> _texts;
};

// The link's own code, drawn at its size.
class QrLinkCodeView : public QWidget
{
public:
    // Calls `texts` at once to find its size, so the function must already work during
    // construction. The size is then fixed: later repaints draw new content but do not resize the
    // widget.
    QrLinkCodeView(std::function<core::StoreQrTexts()> texts, QWidget *parent)
        : QWidget(parent)
        , _texts(std::move(texts))
    {
        setObjectName(QStringLiteral("qrLinkCode"));
        setFixedSize(core::storeQrLinkPicture(_texts()).size().toSize());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        core::storeQrLinkPicture(_texts()).paint(p);
    }

private:
    std::function<core::StoreQrTexts()> _texts;
};

} // namespace

// Reads the documents once; later changes to them by others do not reach this model. With no
// config/storefront document an empty object stands in, so the three texts take their defaults.
// The shop name and logo come from the shop config instead, while the cover and tagline are read
// from the storefront copy when asked for.
StoreQrModel::StoreQrModel(data::PosRepository &repo, QString qrUrl, QColor brand)
    : _repo(repo)
    , _qrUrl(std::move(qrUrl))
    , _brand(std::move(brand))
{
    _sf = _repo.documents()
                  .doc(QStringLiteral("config"), QStringLiteral("storefront"))
                  .value_or(base::Json::object());
    headline = qrStoredText(_sf, "qrHeadline", QStringLiteral("ສະແກນສັ່ງອອນລາຍ"));
    subline = qrStoredText(_sf, "qrSubline", QStringLiteral("ສົ່ງທົ່ວລາວ · ໂອນ ຫຼື ຈ່າຍປາຍທາງ"));
    footer = qrStoredText(_sf, "qrFooter", QStringLiteral("ສັ່ງເອງໄດ້ 24 ຊົ່ວໂມງ"));
    const base::Json config = _repo.documents().shopConfig();
    _shopName = core::storeQrShopName(qrStoredText(config, "shopName", QString()));
    _logoRef = qrStoredText(config, "logo", QString());
}

// Builds a new snapshot at each call, so the result can be kept while the user types on. The
// headline, subline and footer go in exactly as typed, spaces included; only the tagline is
// trimmed here. Logo and cover are null images until setPictures() has run.
core::StoreQrTexts StoreQrModel::texts() const
{
    core::StoreQrTexts t;
    t.headline = headline;
    t.subline = subline;
    t.footer = footer;
    t.tagline = qrStoredText(_sf, "tagline", QString()).trimmed();
    t.shopName = _shopName;
    t.logo = _logo;
    t.cover = _cover;
    t.brand = _brand;
    t.qrLink = _qrUrl;
    return t;
}

// Replaces both pictures together; one that has no reference or could not be loaded arrives as a
// null image.
void StoreQrModel::setPictures(QImage logo, QImage cover)
{
    _logo = std::move(logo);
    _cover = std::move(cover);
}

QString StoreQrModel::logoRef() const
{
    return _logoRef;
}

QString StoreQrModel::coverRef() const
{
    return qrStoredText(_sf, "cover", QString());
}

// Clamped at both ends: a step of −1 at 1 stays 1, and +1 at 50 stays 50.
void StoreQrModel::stepStickers(int delta)
{
    _stickers = std::clamp(_stickers + delta, 1, kMaxStickers);
}

// Leaves `_sf` as it was read; that is harmless for the drawings, since texts() takes these three
// from the fields and not from `_sf`.
void StoreQrModel::rememberTexts()
{
    data::saveStorefrontQrTexts(_repo, headline, subline, footer);
}

// A4 is the answer for every id other than "tent" and "pack", so a new material gets A4 unless a
// case is added here.
QSizeF StoreQrModel::pageSizeOf(const QString &id)
{
    if (id == QLatin1String("tent"))
        return core::PageFormat::a5().sizePt;
    if (id == QLatin1String("pack"))
        return QSizeF(48 * kMmPt, 29 * kMmPt);
    return core::PageFormat::a4().sizePt;
}

// The picture is rendered once, whatever the count, and each page draws that same image. A count
// of 0 gives a document without pages.
core::PageDocument StoreQrModel::pages(const QString &id, int count) const
{
    const core::StoreQrMaterial &m = core::storeQrMaterial(id);
    const QImage image = core::renderPictureScaled(core::storeQrPicture(id, texts()), m.scale);
    const QSizeF page = pageSizeOf(id);
    core::PageDocument doc;
    for (int i = 0; i < count; ++i) {
        doc.addPage(page, QMarginsF());
        // Captures the image and page size by value because the document is handed on and drawn
        // after this function has returned. draw() takes no page argument, so it has to follow the
        // addPage() of its own page.
        doc.draw([image, page](QPainter &p) {
            // Fits the image inside the page without distortion and splits the spare room evenly:
            // a square image on the 136.1 × 82.2 pt sticker becomes 82.2 pt square, with about
            // 26.9 pt free on the left and right.
            const QSizeF fitted = QSizeF(image.size()).scaled(page, Qt::KeepAspectRatio);
            const QRectF target((page.width() - fitted.width()) / 2, (page.height() - fitted.height()) / 2,
                    fitted.width(), fitted.height());
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(target, image);
        });
    }
    return doc;
}

// Builds the whole page, then calls refresh() and starts the picture loading last, when the
// previews and buttons they work on are registered in `_previews` and `_actions`. The page is
// usable before the pictures arrive.
StoreQrScreen::StoreQrScreen(data::PosRepository &repo, QString qrUrl, QColor brand, StoreQrOutputs outputs,
        data::ImageLoader *images, QWidget *parent)
    : QWidget(parent)
    , _model(repo, std::move(qrUrl), brand)
    , _outputs(std::move(outputs))
    , _images(images)
{
    setObjectName(QStringLiteral("storeQrScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    PageBar bar = makePageBar(this, QStringLiteral("qrBack"), QStringLiteral("QR ຮ້ານອອນລາຍ"));
    layout->addWidget(bar.bar);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    // Shared by the previews as their source of texts; it reads the model at call time, so no view
    // holds a copy that could grow stale.
    const auto texts = [this] { return _model.texts(); };

    auto *code = new QrLinkCodeView(texts, content);
    _previews << code;
    column->addWidget(code, 0, Qt::AlignHCenter);
    auto *link = new QLabel(_model.qrUrl(), content);
    link->setObjectName(QStringLiteral("qrLink"));
    link->setTextInteractionFlags(Qt::TextSelectableByMouse);
    link->setAlignment(Qt::AlignCenter);
    column->addWidget(link);
    auto *keep = new QLabel(QStringLiteral("ລິ້ງນີ້ບໍ່ປ່ຽນ ເຖິງຮ້ານປ່ຽນຊື່ລິ້ງ — ປ້າຍທີ່ພິມໄປແລ້ວໃຊ້ໄດ້ຕະຫຼອດ"), content);
    keep->setWordWrap(true);
    keep->setAlignment(Qt::AlignCenter);
    kit::setRole(keep, QStringLiteral("muted"));
    column->addWidget(keep);
    auto *copy = kit::makeButton(kit::ButtonKind::Secondary, QStringLiteral("ສຳເນົາລິ້ງ"), content);
    copy->setObjectName(QStringLiteral("qrCopy"));
    copy->setIcon(materialIcon(QStringLiteral("content_copy"), palette().color(QPalette::ButtonText)));
    connect(copy, &QPushButton::clicked, this, [this] {
        QGuiApplication::clipboard()->setText(_model.qrUrl());
        say(QStringLiteral("ສຳເນົາລິ້ງແລ້ວ"), false);
    });
    column->addWidget(copy, 0, Qt::AlignHCenter);

    auto *textsTitle = new QLabel(QStringLiteral("ຂໍ້ຄວາມໃນປ້າຍ (ແກ້ໄດ້)"), content);
    kit::setRole(textsTitle, QStringLiteral("strong"));
    column->addWidget(textsTitle);
    // Ties each editor to the model string it writes, so one loop builds all three.
    struct Field
    {
        const char *key;
        QString label;
        int max;
        QString *text;
    };
    for (const Field &f : {Field{"qr-head", QStringLiteral("ຫົວຂໍ້"), 30, &_model.headline},
                 Field{"qr-sub", QStringLiteral("ຂໍ້ຄວາມຮອງ"), 50, &_model.subline},
                 Field{"qr-foot", QStringLiteral("ແຖບລຸ່ມ (ປ້າຍຕັ້ງໂຕະ)"), 30, &_model.footer}}) {
        column->addWidget(new QLabel(f.label, content));
        auto *edit = new QLineEdit(*f.text, content);
        edit->setObjectName(QString::fromLatin1(f.key));
        edit->setMaxLength(f.max);
        // The pointer is copied out because `f` refers to an element of a temporary list that is
        // gone after the loop, while the model string lives as long as the screen.
        QString *target = f.text;
        connect(edit, &QLineEdit::textChanged, this, [this, target](const QString &t) {
            *target = t;
            refresh();
        });
        column->addWidget(edit);
    }

    QPointer<StoreQrScreen> self(this);
    for (const core::StoreQrMaterial &m : core::storeQrMaterials()) {
        auto *card = new QWidget(content);
        kit::setRole(card, QStringLiteral("outlinedCard"));
        auto *v = new QVBoxLayout(card);
        auto *title = new QLabel(m.title, card);
        kit::setRole(title, QStringLiteral("strong"));
        v->addWidget(title);
        auto *desc = new QLabel(m.description, card);
        kit::setRole(desc, QStringLiteral("muted"));
        v->addWidget(desc);
        auto *view = new QrMaterialView(m.id, texts, m.id == QLatin1String("pack") ? 150 : 300, card);
        _previews << view;
        v->addWidget(view, 0, Qt::AlignHCenter);
        auto *buttons = new QHBoxLayout;
        buttons->addStretch(1);
        const QString id = m.id;
        // The id decides the buttons: "tent" and "poster" print a single page, "pack" gets the
        // count stepper and its own print button, and others get no print button. Sharing is added
        // below for every material.
        if (id == QLatin1String("tent") || id == QLatin1String("poster")) {
            auto *print = kit::makeButton(kit::ButtonKind::Primary, QStringLiteral("ພິມ / PDF"), card);
            print->setObjectName(QStringLiteral("qr-print-") + id);
            print->setIcon(materialIcon(QStringLiteral("print"), Qt::white));
            connect(print, &QPushButton::clicked, this,
                    [self, id] { base::spawn(self->printPage(id), QStringLiteral("store QR: print")); });
            // Buttons in `_actions` are the ones refresh() disables during a run. The stepper
            // buttons are left out, so the sticker count can still change while a print is under
            // way.
            _actions << print;
            buttons->addWidget(print);
        } else if (id == QLatin1String("pack")) {
            // These three members are set only in this branch and stay null without a "pack"
            // material; refresh() tests `_count` for all of them.
            _minus = kit::makeButton(kit::ButtonKind::Secondary, QStringLiteral("−"), card);
            _minus->setObjectName(QStringLiteral("qr-minus"));
            _count = new QLabel(card);
            _count->setObjectName(QStringLiteral("qr-count"));
            kit::setRole(_count, QStringLiteral("strong"));
            _plus = kit::makeButton(kit::ButtonKind::Secondary, QStringLiteral("+"), card);
            _plus->setObjectName(QStringLiteral("qr-plus"));
            connect(_minus, &QPushButton::clicked, this, [this] {
                _model.stepStickers(-1);
                refresh();
            });
            connect(_plus, &QPushButton::clicked, this, [this] {
                _model.stepStickers(1);
                refresh();
            });
            auto *print = kit::makeButton(kit::ButtonKind::Primary, QStringLiteral("ພິມສະຕິກເກີ"), card);
            print->setObjectName(QStringLiteral("qr-print-pack"));
            print->setIcon(materialIcon(QStringLiteral("print"), Qt::white));
            connect(print, &QPushButton::clicked, this,
                    [self] { base::spawn(self->printStickers(), QStringLiteral("store QR: stickers")); });
            _actions << print;
            for (QWidget *w : {static_cast<QWidget *>(_minus), static_cast<QWidget *>(_count),
                         static_cast<QWidget *>(_plus), static_cast<QWidget *>(print)})
                buttons->addWidget(w);
        }
        auto *shareButton = kit::makeButton(kit::ButtonKind::Secondary,
                id == QLatin1String("story") ? QStringLiteral("ແຊຣ໌ / ບັນທຶກຮູບ") : QStringLiteral("ແຊຣ໌ຮູບ"), card);
        shareButton->setObjectName(QStringLiteral("qr-share-") + id);
        shareButton->setIcon(materialIcon(QStringLiteral("share"), palette().color(QPalette::ButtonText)));
        connect(shareButton, &QPushButton::clicked, this,
                [self, id] { base::spawn(self->share(id), QStringLiteral("store QR: share")); });
        _actions << shareButton;
        buttons->addWidget(shareButton);
        buttons->addStretch(1);
        v->addLayout(buttons);
        column->addWidget(card);
    }
    column->addStretch(1);
    scroll->setWidget(content);
    layout->addWidget(scroll, 1);
    // Gives the sticker label its first text and sets the stepper's limits; without it the label
    // would stay blank until the first change.
    refresh();
    base::spawn(loadPictures(), QStringLiteral("store QR: pictures"));
}

// The one place where the widgets catch up with the model and `_busy`, to be called after either
// changes. update() only schedules a repaint, so calling this on each keystroke is cheap.
void StoreQrScreen::refresh()
{
    for (QWidget *v : std::as_const(_previews))
        v->update();
    for (QPushButton *b : std::as_const(_actions))
        b->setEnabled(!_busy);
    // Mirrors the clamp in stepStickers(): minus is off at 1 and plus is off at kMaxStickers.
    if (_count) {
        _count->setText(QString::number(_model.stickers()) + QStringLiteral(" ດວງ"));
        _minus->setEnabled(_model.stickers() > 1);
        _plus->setEnabled(_model.stickers() < StoreQrModel::kMaxStickers);
    }
}

void StoreQrScreen::say(const QString &text, bool error)
{
    _lastMessage = text;
    showMessageBar(this, text, error ? MessageKind::Error : MessageKind::Success, error ? 4000 : 4000);
}

// Loads the logo, then the cover, into locals and hands both over at the end, so the previews
// change once. An empty reference is skipped, and a failed load or undecodable bytes leave a null
// image without a message.
QCoro::Task<> StoreQrScreen::loadPictures()
{
    if (!_images)
        co_return;
    QPointer<StoreQrScreen> self(this);
    data::ImageLoader *images = _images;
    const QString logoRef = _model.logoRef();
    const QString coverRef = _model.coverRef();
    QImage logo, cover;
    if (!logoRef.isEmpty()) {
        // The task is kept in a local so that it lives in this coroutine's frame for the whole
        // wait.
        auto load = images->loadImageBytesAny(logoRef, data::ImageOrigin::Synced);
        if (const auto bytes = co_await load)
            logo.loadFromData(*bytes);
    }
    // The screen may have been closed during the wait. The coroutine's locals survive that but the
    // members do not, so this check comes before further work.
    if (!self)
        co_return;
    if (!coverRef.isEmpty()) {
        auto load = images->loadImageBytesAny(coverRef, data::ImageOrigin::Synced);
        if (const auto bytes = co_await load)
            cover.loadFromData(*bytes);
    }
    if (!self)
        co_return;
    self->_model.setPictures(std::move(logo), std::move(cover));
    self->refresh();
}

// Wraps every print and share. A call made while another runs returns at once, without a message
// and without starting `action`. Exceptions from storing the texts or from the action end here as
// a red message prefixed with `failLabel`; the caller is not told of the failure, which is why
// printStickers() keeps its own flag.
QCoro::Task<> StoreQrScreen::run(QString failLabel, std::function<QCoro::Task<>()> action)
{
    if (_busy)
        co_return;
    QPointer<StoreQrScreen> self(this);
    // Set before the first wait, so a second click already finds it.
    _busy = true;
    refresh();
    // The failure is kept aside so that success and failure share one check that the screen still
    // exists before anything is shown.
    std::optional<QString> failure;
    try {
        // Inside the try, so a failure to store the texts is reported too and the action does not
        // start.
        _model.rememberTexts();
        // Calling the action may throw before it returns any task, as share() does without a share
        // function, so the call itself must be inside the try as well as the wait.
        auto task = action();
        co_await task;
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    if (failure)
        self->say(failLabel + QStringLiteral(": ") + *failure, true);
    self->_busy = false;
    self->refresh();
}

namespace {

// Turns the two ways of not printing, no print function and an outcome of Nothing, into exceptions
// that run() can show; other outcomes count as success. The arguments are taken by value so that
// the coroutine's frame owns them through the wait.
QCoro::Task<> printStoreQrDoc(std::function<QCoro::Task<core::PdfOutcome>(core::PageDocument)> print, core::PageDocument doc)
{
    if (!print)
        throw base::Error(QStringLiteral("ບໍ່ມີເຄື່ອງພິມ"), QStringLiteral("no printing"));
    auto task = print(std::move(doc));
    const core::PdfOutcome outcome = co_await task;
    if (outcome == core::PdfOutcome::Nothing)
        throw base::Error(QStringLiteral("ບໍ່ມີເຄື່ອງພິມທີ່ພິມໄດ້"), QStringLiteral("every way of printing failed"));
}

} // namespace

// The pages are built inside the action, after run() has passed its busy check and stored the
// texts, so a refused call renders nothing. The raw `model` pointer is used before the action's
// first wait, while the screen is still there.
QCoro::Task<> StoreQrScreen::printPage(QString id)
{
    auto print = _outputs.print;
    StoreQrModel *model = &_model;
    auto task = run(QStringLiteral("ພິມບໍ່ໄດ້"), [print, model, id]() { return printStoreQrDoc(print, model->pages(id)); });
    co_await task;
}

// Takes the count up front, so the printed number and the final message agree even if the user
// steps the count meanwhile.
QCoro::Task<> StoreQrScreen::printStickers()
{
    QPointer<StoreQrScreen> self(this);
    auto print = _outputs.print;
    const int count = _model.stickers();
    // Set only after printing succeeded. It stays false when run() refused the call or caught an
    // error, so no success message follows either.
    auto done = std::make_shared<bool>(false);
    StoreQrModel *model = &_model;
    auto task = run(QStringLiteral("ພິມບໍ່ໄດ້"), [print, model, count, done]() -> QCoro::Task<> {
        // The inner coroutine gets everything as parameters, which are copied into its frame;
        // captures would stay in the lambda object and depend on its lifetime.
        return [](auto print, core::PageDocument doc, std::shared_ptr<bool> ok) -> QCoro::Task<> {
            auto t = printStoreQrDoc(std::move(print), std::move(doc));
            co_await t;
            *ok = true;
        }(print, model->pages(QStringLiteral("pack"), count), done);
    });
    co_await task;
    if (self && *done)
        self->say(QStringLiteral("ສົ່ງພິມ %1 ດວງແລ້ວ").arg(count), false);
}

// Takes the texts before run() starts, so the picture and the accompanying message come from the
// same snapshot. The PNG is rendered only once the action runs; for "story" it is named
// "qr-story.png".
QCoro::Task<> StoreQrScreen::share(QString id)
{
    auto shareFn = _outputs.share;
    const core::StoreQrTexts t = _model.texts();
    auto task = run(QStringLiteral("ແຊຣ໌ບໍ່ໄດ້"), [shareFn, id, t]() -> QCoro::Task<> {
        if (!shareFn)
            throw base::Error(QStringLiteral("ແຊຣ໌ບໍ່ໄດ້"), QStringLiteral("no share"));
        return shareFn(core::storeQrPng(id, t), QStringLiteral("qr-") + id + QStringLiteral(".png"),
                t.shopName + QStringLiteral(" — ") + core::storeQrData(t.qrLink, id));
    });
    co_await task;
}

} // namespace ui

#include "moc_store_qr_screen.cpp"
