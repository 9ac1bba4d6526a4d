/*
 * Lets the cashier pick a variant and a quantity and hands the resulting line to the add callback.
 * One-axis products get tiles that are built once and only re-marked; two-axis products get a
 * chooser that is replaced on every refresh. Both kinds report a choice as an index into the shown
 * variants of _choice, which holds the selection and the quantity. Each input changes _choice
 * first and calls or queues refresh() after it, which redraws the rest.
 */
#include "ui/entry/variant_picker.h"

#include "core/common/num_input.h"
#include "core/catalogue/product_labels.h"
#include "core/money/shop_currency.h"
#include "core/catalogue/variants/variant_axes.h"
#include "core/catalogue/variants/variant_pick.h"
#include "ui/catalogue/flow_layout.h"
#include "ui/catalogue/variant_axis_picker.h"
#include "ui/kit/inputs/buttons.h"
#include "ui/kit/widgets/label_text.h"
#include "ui/kit/widgets/lao_label.h"
#include "ui/kit/theme/style_role.h"
#include "ui/cart/picker_parts.h"
#include "ui/cart/qty_stepper.h"

#include <QGraphicsOpacityEffect>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace ui {

namespace {

// A round dot in the variant's own colour: data, not a theme colour, so it is painted.
class ColorDot : public QWidget
{
public:
    ColorDot(QColor color, QWidget *parent)
        : QWidget(parent)
        , _color(color)
    {
        setFixedSize(16, 16);
        // The dot lies on top of the tile, so it lets mouse events through; otherwise a click on
        // it would not reach the tile's button.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    QColor color() const { return _color; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The thin, mostly transparent black outline keeps pale colours such as white visible on a
        // light tile.
        p.setPen(QPen(QColor(0, 0, 0, 60), 1));
        p.setBrush(_color);
        // Drawn one pixel inside the 16 by 16 widget so that the outline is not cut off at the
        // edges.
        p.drawEllipse(rect().adjusted(1, 1, -1, -1));
    }

private:
    QColor _color;
};

} // namespace

// Looks the name up as a whole, so "Red " finds red, but a compound name such as "dark red" finds
// nothing and its tile goes without a dot.
std::optional<QColor> variantDotColor(const QString &colorName)
{
    // Built on the first call and shared by later ones. Keys have to be lower case, because the
    // lookup lower-cases the name before searching.
    static const QHash<QString, QRgb> table = [] {
        QHash<QString, QRgb> t;
        const auto put = [&t](std::initializer_list<const char16_t *> names, QRgb rgb) {
            for (const char16_t *n : names)
                t.insert(QString::fromUtf16(n), rgb);
        };
        put({u"ດຳ", u"black"}, 0x222222);
        put({u"ຂາວ", u"white"}, 0xFAFAFA);
        put({u"ແດງ", u"red"}, 0xE53935);
        put({u"ຟ້າ"}, 0x42A5F5);
        put({u"ນ້ຳເງິນ", u"blue"}, 0x1E88E5);
        put({u"ຂຽວ", u"green"}, 0x43A047);
        put({u"ເຫຼືອງ", u"yellow"}, 0xFDD835);
        put({u"ສົ້ມ", u"orange"}, 0xFB8C00);
        put({u"ຊົມພູ", u"pink"}, 0xEC407A);
        put({u"ມ່ວງ", u"purple"}, 0x8E24AA);
        put({u"ເທົາ", u"gray", u"grey"}, 0x9E9E9E);
        put({u"ນ້ຳຕານ", u"brown"}, 0x8D6E63);
        put({u"ຄຣີມ"}, 0xFFE0B2);
        return t;
    }();
    const auto it = table.constFind(colorName.trimmed().toLower());
    if (it == table.constEnd())
        return std::nullopt;
    // The table values carry no alpha; fromRgb ignores that byte and gives an opaque colour.
    return QColor::fromRgb(*it);
}

VariantPicker::VariantPicker(core::Product product, const core::Cart &cart, bool allowNegativeStock,
        QString currency, std::function<bool(const core::CartItem &)> add)
    : _choice(std::move(product), cart, allowNegativeStock)
    , _currency(std::move(currency))
    , _allowNegative(allowNegativeStock)
    , _add(std::move(add))
{
    setObjectName(u"variantPicker"_s);
    setMaxCardWidth(440);
    kit::setRole(card(), u"dialogCard"_s);
    const core::Product &p = _choice.product();
    auto *column = new QVBoxLayout(card());
    column->setContentsMargins(18, 16, 18, 14);
    column->setSpacing(8);
    column->addWidget(makePickerHeader(
            p, u"checkroom"_s, u"ເລືອກ"_s + p.axisA() + u'/' + p.axisB(), card()));

    // Holds either the tiles or the two-axis chooser. A separate area lets buildChoices() swap the
    // chooser without disturbing the header above or the footer below.
    _choiceArea = new QWidget(card());
    _choiceLayout = new QVBoxLayout(_choiceArea);
    _choiceLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_choiceArea);
    // For a two-axis product _tiles stays empty, which is how refresh() knows that it has to build
    // the chooser.
    if (!core::isTwoAxis(p.variants)) {
        auto *tiles = new QWidget(_choiceArea);
        auto *flow = new FlowLayout(tiles, 10, 10);
        const QList<core::ProductVariant> &shown = _choice.shownVariants();
        for (qsizetype i = 0; i < shown.size(); ++i) {
            const core::ProductVariant &v = shown[i];
            auto *tile = new ChoiceTile(Qt::Vertical, tiles);
            tile->setObjectName(u"variantTile%1"_s.arg(i));
            tile->setFixedWidth(96);
            if (const std::optional<QColor> dot = variantDotColor(v.color)) {
                auto *d = new ColorDot(*dot, tile);
                d->setObjectName(u"variantDot%1"_s.arg(i));
                tile->box()->addWidget(d, 0, Qt::AlignHCenter);
            }
            tile->addLabel(v.label(), u"strong"_s);
            // A variant without a positive price of its own is shown at the product's priceM: a
            // variant price of 0 with priceM 50 shows 50.
            tile->addLabel(
                    core::productAmountText(p,
                            core::shopMoney((v.price.isPositive() ? v.price : p.priceM).toDouble(),
                                    _currency)),
                    u"accent"_s);
            tile->addLabel(v.stock < 1 ? u"ໝົດ"_s : u"ເຫຼືອ "_s + core::quantityText(v.stock),
                    v.stock < 1 ? u"stockOut"_s : u"success"_s, 0,
                    u"variantTileStock%1"_s.arg(i));
            // Dimming goes by stock alone, while canPick decides whether the tile reacts. When
            // selling below zero is allowed, a tile can therefore be dimmed and still be
            // clickable.
            if (v.stock < 1) {
                auto *dim = new QGraphicsOpacityEffect(tile);
                dim->setOpacity(dimmedOpacity);
                tile->setGraphicsEffect(dim);
            }
            tile->setEnabled(_choice.canPick(i));
            // The index is captured by value and is the position in shownVariants(), the numbering
            // that choose() and chosen() use.
            connect(tile, &QPushButton::clicked, this, [this, i] {
                _choice.choose(i);
                refresh();
            });
            flow->addWidget(tile);
            _tiles.append(tile);
        }
        _choiceLayout->addWidget(tiles);
    }

    const PickerFooter foot = addPickerFooter(column, card(), u"variant"_s);
    _stepper = foot.stepper;
    _total = foot.total;
    _confirm = foot.confirm;
    QPushButton *cancel = foot.cancel;

    connect(_stepper, &QtyStepper::lowerPressed, this, [this] {
        _choice.lower();
        refresh();
    });
    connect(_stepper, &QtyStepper::raisePressed, this, [this] {
        _choice.raise();
        refresh();
    });
    // The line is built while the choice is still at hand, and the callback is copied; after
    // done() only these locals are used.
    connect(_confirm, &QPushButton::clicked, this, [this] {
        const core::CartItem line = _choice.line(_currency);
        auto add = _add;
        done(true);
        if (add)
            add(line);
    });
    connect(cancel, &QPushButton::clicked, this, [this] { done(false); });
    refresh();
}

// Replaces the two-axis chooser with one that shows the current choice. The old one goes through
// deleteLater, so it lives until control is back in the event loop.
void VariantPicker::buildChoices()
{
    // The two-axis chooser holds no selection: it is built again around each choice.
    if (_axisPicker)
        _axisPicker->deleteLater();
    core::Product shown = _choice.product();
    // The chooser gets only the shown variants, in the same order as _choice, so that positions
    // found below are valid for choose().
    shown.variants = _choice.shownVariants();
    std::optional<core::ProductVariant> selected;
    // Nothing is preselected when the current choice cannot be picked, for example when it is sold
    // out and negative stock is not allowed.
    if (_choice.canPick(_choice.chosen()))
        selected = shown.variants.value(_choice.chosen());
    auto *picker = new VariantAxisPicker(
            shown, selected,
            [this, variants = shown.variants](const core::ProductVariant &v) {
                // The chooser reports a variant, not a position, so the position is searched in
                // the copied list. If nothing matches, the earlier choice stays.
                for (qsizetype i = 0; i < variants.size(); ++i) {
                    if (core::sameVariant(variants[i], v)) {
                        _choice.choose(i);
                        break;
                    }
                }
                // Queued because this callback runs inside the chooser that refresh() is about to
                // replace. The picker is the context object, so the call is dropped if the dialog
                // is destroyed first.
                QMetaObject::invokeMethod(this, [this] { refresh(); }, Qt::QueuedConnection);
            },
            _allowNegative, _choiceArea);
    picker->setObjectName(u"variantAxes"_s);
    _choiceLayout->addWidget(picker);
    _axisPicker = picker;
}

// Brings all widgets in line with _choice. It runs at the end of construction and after each
// change of variant or quantity.
void VariantPicker::refresh()
{
    // A product with no variants to show has no tiles either; the second test keeps a chooser from
    // being built for it.
    if (_tiles.isEmpty() && !_choice.shownVariants().isEmpty())
        buildChoices();
    for (qsizetype i = 0; i < _tiles.size(); ++i)
        _tiles[i]->setChosen(i == _choice.chosen());
    _stepper->setState(_choice.quantity(), _choice.canLower(), _choice.canRaise());
    _total->setText(core::productAmountText(_choice.product(), _choice.total(_currency)));
    // The chosen index may be used only when the list has entries, so an empty list gives an empty
    // label.
    const QString label = _choice.shownVariants().isEmpty()
            ? QString()
            : _choice.shownVariants()[_choice.chosen()].label();
    _confirm->setText(u"ຢືນຢັນ ("_s + buttonText(label) + u')');
    _confirm->setEnabled(_choice.canConfirm());
    // Comes last, because the new chooser and the new texts may need a different amount of room.
    relayout();
}

} // namespace ui

#include "moc_variant_picker.cpp"
