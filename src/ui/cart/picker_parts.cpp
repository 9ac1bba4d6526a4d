/*
 * Builds the shared parts of the pickers and leaves their behaviour to the caller. The header
 * shows a product's embedded picture or falls back to an icon glyph, the tile is a button whose
 * content is child labels in a layout, and the footer is returned as pointers for the caller to
 * fill and connect. No signal is connected here, and the widgets belong to the parent passed in.
 */
#include "ui/cart/picker_parts.h"

#include "ui/kit/inputs/buttons.h"
#include "ui/kit/widgets/lao_label.h"
#include "ui/kit/theme/style_role.h"
#include "ui/kit/widgets/line_clamp_label.h"
#include "ui/cart/qty_stepper.h"
#include "ui/kit/theme/material_icons.h"

#include <QBoxLayout>
#include <QByteArray>
#include <QImage>
#include <QLabel>
#include <QPixmap>

using namespace Qt::StringLiterals;

namespace ui {

namespace {

// An embedded picture ("data:image/...;base64,..."); a null image for anything else.
QImage embeddedImage(const QString &ref)
{
    // Any other reference, such as a web address, gives a null image and so leads
    // makePickerHeader() to the icon; nothing is fetched.
    if (!ref.startsWith(u"data:image"))
        return {};
    // The payload starts after the first comma: in "data:image/png;base64,iVBO" the comma is at
    // index 21, so mid(22) gives "iVBO".
    const qsizetype comma = ref.indexOf(u',');
    if (comma < 0)
        return {};
    // Bytes that do not decode as a picture also give a null image, so the caller needs just one
    // test.
    return QImage::fromData(QByteArray::fromBase64(ref.mid(comma + 1).toLatin1()));
}

} // namespace

QWidget *makePickerHeader(const core::Product &product, const QString &fallbackIcon,
        const QString &subtitle, QWidget *parent, int size)
{
    auto *header = new QWidget(parent);
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto *picture = new QLabel(header);
    picture->setFixedSize(size, size);
    picture->setAlignment(Qt::AlignCenter);
    const QImage image = embeddedImage(product.image);
    if (!image.isNull()) {
        // Expanding covers the whole square and keeps the proportions: at size 56 a 200 × 100
        // picture becomes 112 × 56, and the centred label of fixed size shows its middle part.
        picture->setPixmap(QPixmap::fromImage(image.scaled(size, size,
                Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation)));
    } else {
        picture->setText(materialGlyph(fallbackIcon));
        picture->setFont(materialFont(size / 2));
        kit::setRole(picture, u"tileIcon"_s);
    }
    row->addWidget(picture);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *name = new LineClampLabel(product.name, 2, header);
    kit::setRole(name, u"dialogTitle"_s);
    texts->addWidget(name);
    auto *sub = new kit::LaoLabel(subtitle, kit::Tone::Muted, header);
    sub->setObjectName(u"pickerSubtitle"_s);
    texts->addWidget(sub);
    row->addLayout(texts, 1);
    return header;
}

// The layout is installed on the button itself, so the labels added later become its content and
// the button's own text stays empty.
ChoiceTile::ChoiceTile(Qt::Orientation orientation, QWidget *parent)
    : QPushButton(parent)
    , _box(new QBoxLayout(orientation == Qt::Horizontal ? QBoxLayout::LeftToRight
                                                        : QBoxLayout::TopToBottom,
              this))
{
    kit::setRole(this, u"tile"_s);
    _box->setContentsMargins(12, 8, 12, 8);
    _box->setSpacing(orientation == Qt::Horizontal ? 10 : 2);
}

QLabel *ChoiceTile::addLabel(const QString &text, const QString &role, int stretch,
        const QString &key)
{
    auto *label = new QLabel(text, this);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (!role.isEmpty())
        kit::setRole(label, role);
    if (!key.isEmpty())
        label->setObjectName(key);
    // A vertical tile centres its labels both ways; in a horizontal one they are centred in height
    // only and keep to the leading side.
    label->setAlignment(_box->direction() == QBoxLayout::TopToBottom ? Qt::AlignCenter
                                                                     : Qt::AlignVCenter);
    _box->addWidget(label, stretch);
    return label;
}

// Sets both the checked state and the "selected" style state so that they agree. On a tile that is
// not checkable setChecked() has no effect, and the style state alone shows the choice.
void ChoiceTile::setChosen(bool chosen)
{
    setChecked(chosen);
    kit::setState(this, "selected", chosen);
}

// QPushButton measures only its own text and icon, not the child labels, so without this a tile
// could be laid out too small for them. The larger value wins in each direction.
QSize ChoiceTile::sizeHint() const
{
    return _box->sizeHint().expandedTo(QPushButton::sizeHint());
}

// The stepper, the total and the confirm button come back without text, so the caller sets all
// three before showing the picker. With prefix "pick" the keys read pickMinus, pickTotal and so
// on.
PickerFooter addPickerFooter(QBoxLayout *column, QWidget *parent, const QString &prefix)
{
    PickerFooter f;
    auto *qtyRow = new QHBoxLayout;
    qtyRow->addWidget(new kit::LaoLabel(QStringLiteral("ຈຳນວນ"), kit::Tone::Strong, parent), 1);
    f.stepper = new QtyStepper({prefix + QStringLiteral("Minus"), prefix + QStringLiteral("Qty"),
                                       prefix + QStringLiteral("Plus")},
            parent);
    qtyRow->addWidget(f.stepper);
    column->addLayout(qtyRow);
    auto *totalRow = new QHBoxLayout;
    totalRow->addWidget(new kit::LaoLabel(QStringLiteral("ລວມ"), kit::Tone::Strong, parent), 1);
    f.total = new QLabel(parent);
    f.total->setObjectName(prefix + QStringLiteral("Total"));
    kit::setRole(f.total, QStringLiteral("cartTotal"));
    totalRow->addWidget(f.total);
    column->addLayout(totalRow);
    f.confirm = kit::makeButton(kit::ButtonKind::Primary, QString(), parent);
    f.confirm->setObjectName(prefix + QStringLiteral("Confirm"));
    f.confirm->setMinimumHeight(46);
    column->addWidget(f.confirm);
    f.cancel = kit::makeButton(kit::ButtonKind::Text, QStringLiteral("ຍົກເລີກ"), parent);
    f.cancel->setObjectName(prefix + QStringLiteral("Cancel"));
    column->addWidget(f.cancel);
    return f;
}

} // namespace ui

#include "moc_picker_parts.cpp"
