/*
 * Draws small sketches of the storefront templates and builds the section where one is chosen,
 * together with the cover and category pictures of templates that use them. The section keeps no
 * settings of its own: it reads the working copy through the copy hook and writes single keys
 * through the set hook. Each change is written first and followed by a full rebuild, which reads
 * the copy again, so the widgets show what was stored. Picture choices run as coroutines that may
 * outlive the section, so they check it is still there after waiting.
 */
#include "ui/storefront/storefront_template.h"

#include "base/async.h"
#include "core/storefront/storefront_template.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/widgets/clear_layout.h"
#include "ui/kit/theme/material_icons.h"
#include "ui/kit/theme/style_role.h"
#include "ui/storefront/inline_picture.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace ui {

namespace {

// Neutral opaque shades for the parts of a sketch that stand for content; the shop's brand colour
// is drawn beside them, so they stay the same whatever the brand.
constexpr QRgb kSketchGrey = 0xFFE3DDD6;
constexpr QRgb kSketchDark = 0xFF6B6B6B;
constexpr QRgb kSketchInk = 0xFF1F2430;

// Blends two colours channel by channel into an opaque one, ignoring their own alpha. With alpha
// 0.35 over white, a channel of 0 becomes 0.65 and a channel of 1 stays 1, which gives a pale tint
// of the brand.
QColor sketchOver(QColor top, double alpha, QColor under)
{
    return QColor::fromRgbF(top.redF() * alpha + under.redF() * (1 - alpha), top.greenF() * alpha + under.greenF() * (1 - alpha),
            top.blueF() * alpha + under.blueF() * (1 - alpha));
}

// Fills a path directly, so the pen and brush that sketchDot leaves set on the painter have no
// effect here.
void sketchBar(QPainter &p, QRectF r, QColor c, double radius = 2)
{
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    p.fillPath(path, c);
}

// Takes a diameter, while drawEllipse wants radii, hence the halves. The ring is stroked centred
// on the edge, so it reaches 0.75 beyond the diameter. Both pen and brush are set on each call, so
// nothing carries over from an earlier dot.
void sketchDot(QPainter &p, QPointF centre, double d, QColor fill, std::optional<QColor> ring = {})
{
    p.setBrush(fill);
    p.setPen(ring ? QPen(*ring, 1.5) : Qt::NoPen);
    p.drawEllipse(centre, d / 2, d / 2);
}

// Two grey blocks side by side, inset 5; returns the y below them.
double sketchGrid(QPainter &p, double y, double w, double h)
{
    // Takes off the two margins of 5 and the gap of 4, then halves the rest: at w = 100 each block
    // is 43 wide, from 5 to 48 and from 52 to 95.
    const double half = (w - 10 - 4) / 2;
    sketchBar(p, QRectF(5, y, half, h), QColor::fromRgba(kSketchGrey));
    sketchBar(p, QRectF(5 + half + 4, y, half, h), QColor::fromRgba(kSketchGrey));
    return y + h + 5;
}

// Draws a row of four circles, the first two ringed in the brand colour, and returns the y for
// what follows, 16 below the start.
double sketchCircles(QPainter &p, double y, double w, QColor brand)
{
    // Splits the width inside the margins into four equal cells and centres a circle in each: at w
    // = 90 a cell is 20 wide and the centres lie at 15, 35, 55 and 75.
    const double step = (w - 10) / 4;
    for (int i = 0; i < 4; ++i)
        sketchDot(p, QPointF(5 + step * (i + 0.5), y + 5.5), 11, QColor::fromRgba(kSketchGrey),
                i < 2 ? brand : QColor::fromRgba(kSketchGrey));
    return y + 11 + 5;
}

// A thumbnail of a stored picture: inline ones drawn cropped to fill; others an image icon.
QLabel *templateThumb(const QString &ref, QSize size, QColor brand, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setFixedSize(size);
    l->setAlignment(Qt::AlignCenter);
    if (const QPixmap pix = inlinePictureCover(ref, size); !pix.isNull()) {
        l->setPixmap(pix);
    } else {
        // The icon takes half the box height, so it is 29 in the cover box of 58 and 20 in a
        // category box of 40.
        l->setPixmap(materialIcon(QStringLiteral("image"), brand).pixmap(size.height() / 2, size.height() / 2));
    }
    return l;
}

} // namespace

StoreTemplatePreview::StoreTemplatePreview(QString id, QColor brand, QWidget *parent)
    : QWidget(parent)
    , _id(std::move(id))
    , _brand(std::move(brand))
{
    // Fixed because paintEvent places its shapes at absolute heights; only widths follow the
    // widget. The card's minimum height in rebuild counts on the same 124.
    setFixedHeight(124);
}

// Paints one sketch from top to bottom, with y carrying the position from one helper to the next.
// Offsets within a branch depend on each other, so moving one shape means checking those below it
// against the fixed height.
void StoreTemplatePreview::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = width();
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 10, 10);
    // Set before the first fill, so the background and the full-width bands are cut to the rounded
    // corners too.
    p.setClipPath(clip);
    const QColor white(Qt::white);
    const QColor grey = QColor::fromRgba(kSketchGrey);
    p.fillRect(rect(), _id == QLatin1String("lookbook") ? white : QColor::fromRgba(0xFFF7F5F2));
    double y = 0;
    if (_id == QLatin1String("social")) {
        p.fillRect(QRectF(0, 0, w, 30), sketchOver(_brand, 0.35, white));
        // Centred on the lower edge of the band, so half of the dot overlaps it. It ends at 39,
        // just above the bars that start at 42.
        sketchDot(p, QPointF(6 + 9, 30), 18, white, _brand);
        y = 42;
        sketchBar(p, QRectF(6, y, 34, 4), QColor::fromRgba(kSketchDark));
        sketchBar(p, QRectF(6, y + 7, 24, 4), grey);
        y = sketchCircles(p, y + 16, w, _brand);
        sketchGrid(p, y, w, 18);
    } else if (_id == QLatin1String("premium")) {
        // Black at 0.45 over the brand scales each brand channel to 0.55, a darker shade on which
        // the white dot and bar stand out.
        p.fillRect(QRectF(0, 0, w, 46), sketchOver(Qt::black, 0.45, _brand));
        sketchDot(p, QPointF(w / 2, 16), 14, white);
        sketchBar(p, QRectF(w / 2 - 15, 27, 30, 4), white);
        y = 50;
        // Centres three bars of width 10 in equal thirds: at w = 120 the centres are 20, 60 and
        // 100, and the bars start at 15, 55 and 95.
        for (int i = 0; i < 3; ++i)
            sketchBar(p, QRectF(w * (i + 0.5) / 3 - 5, y, 10, 4), grey);
        y = sketchCircles(p, y + 8, w, _brand);
        sketchGrid(p, y, w, 18);
    } else if (_id == QLatin1String("lookbook")) {
        sketchBar(p, QRectF(6, 8, 36, 5), QColor::fromRgba(kSketchInk));
        p.fillRect(QRectF(6, 19, 12, 2), QColor::fromRgba(kSketchInk));
        sketchBar(p, QRectF(23, 19, 10, 2), grey);
        sketchBar(p, QRectF(38, 19, 10, 2), grey);
        const double half = (w - 10 - 4) / 2;
        sketchBar(p, QRectF(5, 27, half, 52), grey);
        sketchBar(p, QRectF(5 + half + 4, 27, half, 52), grey);
    } else { // "basic" and any other id
        p.fillRect(QRectF(0, 0, w, 40), _brand);
        sketchDot(p, QPointF(6 + 8, 20), 16, white);
        sketchBar(p, QRectF(27, 13, 26, 4), white);
        QColor soft = white;
        soft.setAlphaF(0.7);
        sketchBar(p, QRectF(27, 20, 18, 4), soft);
        y = 45;
        sketchBar(p, QRectF(5, y, 14, 6), _brand, 3);
        sketchBar(p, QRectF(22, y, 12, 6), grey);
        sketchBar(p, QRectF(37, y, 12, 6), grey);
        // The first grid starts at 56 and returns 56 + 22 + 5 = 83, where the second starts; that
        // one ends at 97, inside the height of 124.
        y = sketchGrid(p, y + 11, w, 22);
        sketchGrid(p, y, w, 14);
    }
}

StoreTemplateSection::StoreTemplateSection(StoreTemplateHooks hooks, QWidget *parent)
    : QWidget(parent)
    , _hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("sfTemplates"));
    // Must exist before rebuild, which empties and refills this same layout each time.
    _column = new QVBoxLayout(this);
    _column->setContentsMargins(0, 0, 0, 0);
    rebuild();
}

// Recreates the whole section from the current working copy. A missing copy hook counts as an
// empty object, so the section can still be built without one.
void StoreTemplateSection::rebuild()
{
    kit::clearLayout(_column);
    const base::Json sf = _hooks.copy ? _hooks.copy() : base::Json::object();
    const QString chosen = core::storeTemplateOf(sf);
    const auto muted = [this](const QString &text, const QString &name = {}) {
        auto *l = new QLabel(text, this);
        l->setObjectName(name);
        l->setWordWrap(true);
        kit::setRole(l, QStringLiteral("muted"));
        return l;
    };
    _column->addWidget(muted(QStringLiteral("ແມ່ແບບໜ້າຮ້ານ (Template)")));
    auto *cards = new QHBoxLayout;
    // Filled in the loop by the template whose id matches the chosen one; if none matches, the
    // description label stays empty.
    QString description;
    for (const core::StoreTemplate &t : core::storeTemplates()) {
        auto *card = new QPushButton(this);
        card->setObjectName(QStringLiteral("tpl-") + t.id);
        card->setCheckable(true);
        card->setChecked(t.id == chosen);
        kit::setRole(card, t.id == chosen ? QStringLiteral("selected") : QStringLiteral("outlinedCard"));
        auto *v = new QVBoxLayout(card);
        v->setContentsMargins(3, 3, 3, 3);
        v->addWidget(new StoreTemplatePreview(t.id, _hooks.brand, card));
        auto *name = new QLabel(t.name, card);
        name->setAlignment(Qt::AlignCenter);
        if (t.id == chosen)
            kit::setRole(name, QStringLiteral("strong"));
        v->addWidget(name);
        // A push button takes its size hint from its own text and icon, not from a layout put
        // inside it, so the room is reserved by hand: 124 for the preview and 30 for the name and
        // margins.
        card->setMinimumHeight(124 + 30);
        // Copied because the click handler runs long after the loop variable is gone.
        const QString id = t.id;
        connect(card, &QPushButton::clicked, this, [this, id] {
            if (_hooks.set)
                _hooks.set("template", id.toStdString());
            // Also restores the check marks: a click on the card already chosen would untick it,
            // and the rebuild sets it again from the stored template.
            rebuild();
        });
        cards->addWidget(card, 1);
        if (t.id == chosen)
            description = t.description;
    }
    _column->addLayout(cards);
    _column->addWidget(muted(description, QStringLiteral("tplDescription")));
    QPointer<StoreTemplateSection> self(this);
    // Cover and category pictures are offered just for templates that use a cover; for others
    // these rows are absent, but the stored values are left alone.
    if (core::templateUsesCover(chosen)) {
        // The type checks come before the read, so a missing cover or one that is not a string
        // becomes an empty string, which below means no cover.
        const QString cover = sf.is_object() && sf.contains("cover") && sf["cover"].is_string()
                ? QString::fromStdString(sf["cover"].get<std::string>())
                : QString();
        _column->addWidget(muted(QStringLiteral("ຮູບໜ້າປົກ (ແນະນຳຮູບນອນ ເຊັ່ນ 1200×500)")));
        auto *row = new QHBoxLayout;
        // About the same shape as the suggested 1200×500 picture: both are roughly 2.4 times as
        // wide as high.
        row->addWidget(templateThumb(cover, QSize(140, 58), _hooks.brand, this));
        auto *pick = kit::makeButton(kit::ButtonKind::Secondary, cover.isEmpty() ? QStringLiteral("ເລືອກຮູບ") : QStringLiteral("ປ່ຽນຮູບ"), this);
        pick->setObjectName(QStringLiteral("cover-pick"));
        pick->setIcon(materialIcon(QStringLiteral("add_photo_alternate"), palette().color(QPalette::ButtonText)));
        connect(pick, &QPushButton::clicked, this,
                [self] { base::spawn(self->pickCover(), QStringLiteral("storefront: pick the cover")); });
        row->addWidget(pick);
        if (!cover.isEmpty()) {
            auto *remove = new QToolButton(this);
            remove->setObjectName(QStringLiteral("cover-remove"));
            remove->setToolTip(QStringLiteral("ລຶບຮູບໜ້າປົກ"));
            remove->setIcon(materialIcon(QStringLiteral("delete"), QColor::fromRgba(0xFFC62828)));
            connect(remove, &QToolButton::clicked, this, [this] {
                if (_hooks.set)
                    _hooks.set("cover", "");
                rebuild();
            });
            row->addWidget(remove);
        }
        row->addStretch(1);
        _column->addLayout(row);
        if (cover.isEmpty())
            _column->addWidget(muted(QStringLiteral("ບໍ່ມີຮູບ = ໃຊ້ສີຂອງຮ້ານແທນ")));

        const QList<core::StoreCategory> cats = core::storeCategories(_hooks.products, _hooks.shopConfig);
        // With no category or a single one, a hint replaces the rows; from two on, each category
        // gets its own row.
        if (cats.size() < 2) {
            _column->addWidget(muted(QStringLiteral("⭕ ໝວດວົງມົນ ຈະສະແດງເມື່ອມີສິນຄ້າຢ່າງໜ້ອຍ 2 ໝວດ"), QStringLiteral("catTooFew")));
        } else {
            _column->addWidget(muted(QStringLiteral("ຮູບວົງມົນໝວດ (ບໍ່ເລືອກ = ໃຊ້ຮູບສິນຄ້າອັນທຳອິດຂອງໝວດ)")));
            for (const core::StoreCategory &c : cats) {
                // No value means the automatic picture is in use. The source label and the reset
                // button depend on whether a value exists, while the thumbnail also falls back to
                // the automatic picture when the value is empty.
                const std::optional<QString> picked = core::chosenCatImage(sf, c.value);
                auto *line = new QWidget(this);
                line->setObjectName(QStringLiteral("cat-") + c.value);
                auto *h = new QHBoxLayout(line);
                h->setContentsMargins(0, 0, 0, 0);
                h->addWidget(templateThumb(picked && !picked->isEmpty() ? *picked : c.autoPicture, QSize(40, 40),
                        _hooks.brand, line));
                auto *texts = new QVBoxLayout;
                auto *title = new QLabel(c.label, line);
                title->setObjectName(QStringLiteral("catTitle"));
                texts->addWidget(title);
                auto *sub = new QLabel(picked ? QStringLiteral("ຮູບທີ່ເລືອກເອງ") : QStringLiteral("ອັດຕະໂນມັດ"), line);
                sub->setObjectName(QStringLiteral("catSource"));
                kit::setRole(sub, QStringLiteral("muted"));
                texts->addWidget(sub);
                h->addLayout(texts, 1);
                auto *add = new QToolButton(line);
                add->setObjectName(QStringLiteral("cat-img-") + c.value);
                add->setToolTip(QStringLiteral("ເລືອກຮູບ"));
                add->setIcon(materialIcon(QStringLiteral("add_photo_alternate"), palette().color(QPalette::ButtonText)));
                const QString value = c.value;
                connect(add, &QToolButton::clicked, this, [self, value] {
                    base::spawn(self->pickCategory(value), QStringLiteral("storefront: pick a category picture"));
                });
                h->addWidget(add);
                if (picked) {
                    auto *reset = new QToolButton(line);
                    reset->setObjectName(QStringLiteral("cat-reset-") + c.value);
                    reset->setToolTip(QStringLiteral("ກັບໄປໃຊ້ຮູບອັດຕະໂນມັດ"));
                    reset->setIcon(materialIcon(QStringLiteral("restart_alt"), palette().color(QPalette::ButtonText)));
                    connect(reset, &QToolButton::clicked, this, [this, value] { setCatImage(value, std::nullopt); });
                    h->addWidget(reset);
                }
                _column->addWidget(line);
            }
        }
    }
    if (chosen == QLatin1String("lookbook"))
        _column->addWidget(muted(QStringLiteral("💡 ແນະນຳ: ຖ່າຍຮູບສິນຄ້າແນວຕັ້ງ (3:4) ພື້ນຫຼັງລຽບໆ — ໜ້າຮ້ານຈະເບິ່ງຄືແບຣນເສື້ອຜ້າ"),
                QStringLiteral("tplLookbookTip")));
}

// Sets a category's picture, or returns it to the automatic one when image is nullopt. The copy is
// fetched here, not taken from the last rebuild, so the new catImages value builds on the current
// settings even after a long wait in the picker.
void StoreTemplateSection::setCatImage(const QString &value, const std::optional<QString> &image)
{
    if (_hooks.set)
        _hooks.set("catImages", core::withCatImage(_hooks.copy ? _hooks.copy() : base::Json::object(), value, image));
    rebuild();
}

// Asks for a picture and stores it as the cover. Without a pickImage hook it ends at once and
// changes nothing.
QCoro::Task<> StoreTemplateSection::pickCover()
{
    if (!_hooks.pickImage)
        co_return;
    QPointer<StoreTemplateSection> self(this);
    auto pick = _hooks.pickImage(1200);
    const std::optional<QString> image = co_await pick;
    // The section may have been destroyed during the wait, so from here on members are reached
    // through self, not this. A picker that returns no picture leaves the stored cover as it was.
    if (!self || !image)
        co_return;
    if (self->_hooks.set)
        self->_hooks.set("cover", image->toStdString());
    self->rebuild();
}

// Takes the category by value so that the coroutine owns its copy while suspended; the button
// whose handler passed it in may be gone by then after a rebuild.
QCoro::Task<> StoreTemplateSection::pickCategory(QString value)
{
    if (!_hooks.pickImage)
        co_return;
    QPointer<StoreTemplateSection> self(this);
    auto pick = _hooks.pickImage(400);
    const std::optional<QString> image = co_await pick;
    if (!self || !image)
        co_return;
    // Writes and rebuilds through setCatImage, the same path as the reset button, but with a
    // picture instead of nullopt.
    self->setCatImage(value, image);
}

} // namespace ui

#include "moc_storefront_template.cpp"
