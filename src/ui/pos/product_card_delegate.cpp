/*
 * Paints one product of the grid as a rounded card: picture above, name, detail line and price
 * below, badges and pencil on top. paint asks the grid model for the card's values, derives its
 * areas from cardRect and draws from back to front, so the order of the steps decides what covers
 * what. Pictures pass through two caches, one of decoded images and one of images scaled to the
 * card. The small drawing helpers change the painter's font, pen or brush as they go, so each step
 * sets what it needs first.
 */
#include "ui/pos/product_card_delegate.h"

#include "ui/pos/product_grid_model.h"
#include "ui/kit/theme/app_colors.h"
#include "ui/kit/theme/category_icons.h"
#include "ui/kit/theme/material_icons.h"

#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QTextLayout>

namespace ui {

namespace {

constexpr int kHalfGap = 6; // tiles stand 12 apart
// Shared by the shadow, the card, the picture's clip and the focus ring, so that their corners
// line up.
constexpr int kRadius = 15;

// A small rounded box with white text (the badges).
void badge(QPainter *p, const QRect &anchor, Qt::Alignment where, const QString &text,
        const QColor &fill, int pixelSize)
{
    QFont f = p->font();
    f.setPixelSize(pixelSize);
    f.setBold(true);
    p->setFont(f);
    const QFontMetrics fm(f);
    // Leaves 5 px of fill at each side of the text and 2 px above and below it.
    const QSize size(fm.horizontalAdvance(text) + 10, fm.height() + 4);
    QRect box(QPoint(), size);
    const QRect area = anchor.adjusted(6, 6, -6, -6);
    // Each axis is placed on its own, and an axis with no edge flag is centred: Qt::AlignCenter
    // holds none of the four edge flags, so it falls through to both last branches.
    if (where & Qt::AlignLeft)
        box.moveLeft(area.left());
    else if (where & Qt::AlignRight)
        box.moveRight(area.right());
    else
        box.moveLeft(area.center().x() - size.width() / 2);
    if (where & Qt::AlignTop)
        box.moveTop(area.top());
    else if (where & Qt::AlignBottom)
        box.moveBottom(area.bottom());
    else
        box.moveTop(area.center().y() - size.height() / 2);
    p->setPen(Qt::NoPen);
    p->setBrush(fill);
    p->drawRoundedRect(box, 6, 6);
    p->setPen(AppColors::onFill());
    p->drawText(box, Qt::AlignCenter, text);
}

// Lays `text` out in at most `maxLines` lines of `width`, the last one elided; returns the
// height used.
int drawClamped(QPainter *p, const QString &text, const QRect &rect, int maxLines)
{
    const QFontMetrics fm(p->font());
    // Measured with the painter's current font, so the caller must set that font before the call.
    QTextLayout layout(text, p->font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int y = 0;
    int lines = 0;
    QList<std::pair<int, int>> spans;
    while (lines < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(rect.width());
        spans.append({line.textStart(), line.textLength()});
        ++lines;
    }
    layout.endLayout();
    for (int i = 0; i < spans.size(); ++i) {
        // The last line takes all the text from its start on, not just its own span, so that
        // eliding can show that something was cut. A name needing three lines with maxLines 2 has
        // its second and third line joined here, then shortened to the width with an ellipsis.
        QString part = text.mid(spans[i].first,
                i == spans.size() - 1 ? -1 : spans[i].second);
        // A zero width space only offers the layout a place to break. It goes after the spans are
        // taken, since their positions count it.
        part.remove(QChar(0x200B));
        if (i == spans.size() - 1)
            part = fm.elidedText(part.trimmed(), Qt::ElideRight, rect.width());
        p->drawText(QRect(rect.left(), rect.top() + y, rect.width(), fm.height()),
                Qt::AlignLeft | Qt::AlignVCenter, part.trimmed());
        y += fm.height();
    }
    return y;
}

} // namespace

ProductCardDelegate::ProductCardDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{ }

// Insets the cell by half the gap on each side, so two neighbours together make the whole gap. A
// cell of 210 x 256 gives a card of 198 x 244.
QRect ProductCardDelegate::cardRect(const QRect &cell)
{
    return cell.adjusted(kHalfGap, kHalfGap, -kHalfGap, -kHalfGap);
}

// Expects the result of cardRect, not the cell; the pencil would otherwise sit 6 px too far up and
// to the right.
QRect ProductCardDelegate::pencilRect(const QRect &card)
{
    return QRect(card.right() - 6 - 28, card.top() + 6, 28, 28);
}

QSize ProductCardDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return option.rect.size().isValid() ? option.rect.size() : QSize(210, 256);
}

QPixmap ProductCardDelegate::picture(const QString &image) const
{
    if (QPixmap *cached = _pictures.object(image))
        return *cached;
    QPixmap pix;
    // For a data URI only the part after the comma is decoded, as base64. Without a comma the
    // pixmap stays null.
    if (image.startsWith(QLatin1String("data:image"))) {
        const qsizetype comma = image.indexOf(u',');
        if (comma > 0)
            pix.loadFromData(QByteArray::fromBase64(image.mid(comma + 1).toLatin1()));
    } else if (image.startsWith(QLatin1String("assets/"))) {
        // Paths under assets/ are read from the program's Qt resources, not from the disk.
        pix.load(QStringLiteral(":/") + image);
    } else if (!image.contains(QLatin1String("://")) && QFileInfo::exists(image)) {
        pix.load(image);
    }
    // Web pictures wait for the image cache; a miss shows the placeholder.
    _pictures.insert(image, new QPixmap(pix));
    // The null pixmap of a failed load is cached as well, so a bad picture is not decoded or
    // looked up on disk again at each paint.
    return pix;
}

QPixmap ProductCardDelegate::scaledPicture(const QString &image, QSize size) const
{
    // Smooth scaling is the dearest step of a paint: each picture is scaled once per card size.
    const QString key = QString::number(size.width()) + u'x' + QString::number(size.height())
            + u' ' + image;
    if (QPixmap *cached = _scaled.object(key))
        return *cached;
    // A null picture is returned unscaled, and paint then draws the placeholder.
    const QPixmap pix = picture(image);
    if (pix.isNull())
        return pix;
    // Expanding fills the whole area and may overshoot it on one axis. A 400 x 400 picture for an
    // area of 198 x 135 becomes 198 x 198; paint centres it and clips the rest.
    const QPixmap scaled = pix.scaled(size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    _scaled.insert(key, new QPixmap(scaled));
    return scaled;
}

void ProductCardDelegate::paint(
        QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Only indexes that come straight from a ProductGridModel are drawn; behind a proxy model the
    // cast fails and the cell stays blank.
    const auto *model = qobject_cast<const ProductGridModel *>(index.model());
    if (!model)
        return;
    ++_painted;
    const CardInfo card = model->cardAt(index.row());
    const QRect r = cardRect(option.rect);
    // The painter is shared with the view's other items, so this save needs its restore on every
    // way out below.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);

    // A light shadow under the card.
    QColor shadow = AppColors::textBody();
    shadow.setAlpha(AppColors::isDark() ? 60 : 22);
    p->setPen(Qt::NoPen);
    p->setBrush(shadow);
    p->drawRoundedRect(r.translated(0, 2), kRadius, kRadius);
    p->setBrush(AppColors::surface());
    p->drawRoundedRect(r, kRadius, kRadius);

    // The multiplication comes first because 5 / 9 alone is 0 in integers. A card 244 high gets a
    // picture of 135, and a text area of 244 - 135 - 12 = 97.
    const int pictureHeight = r.height() * 5 / 9;
    const QRect pictureArea(r.left(), r.top(), r.width(), pictureHeight);
    const QRect textArea(r.left() + 10, r.top() + pictureHeight + 6, r.width() - 20,
            r.height() - pictureHeight - 12);

    // 1. The picture, or the category's icon on a pale field.
    {
        // The rounded path cut by the picture area rounds only the upper corners; the lower edge
        // stays straight where the text begins.
        QPainterPath clip;
        clip.addRoundedRect(r, kRadius, kRadius);
        p->save();
        p->setClipPath(clip);
        p->setClipRect(pictureArea, Qt::IntersectClip);
        if (!card.sellable)
            p->setOpacity(0.6);
        const QPixmap scaled =
                card.image.isEmpty() ? QPixmap() : scaledPicture(card.image, pictureArea.size());
        if (!scaled.isNull()) {
            // Half the overshoot is moved off to the left and the top: 198 high in an area of 135
            // starts (198 - 135) / 2 = 31 px higher.
            p->drawPixmap(pictureArea.left() - (scaled.width() - pictureArea.width()) / 2,
                    pictureArea.top() - (scaled.height() - pictureArea.height()) / 2, scaled);
        } else {
            p->fillRect(pictureArea, AppColors::primaryTint());
            p->setFont(materialFont(40));
            p->setPen(AppColors::brandOrange());
            p->drawText(pictureArea, Qt::AlignCenter,
                    materialGlyph(iconNameForCategory(card.iconKey)));
        }
        // Ends the clip and the fading, so the badges that follow are drawn at full strength even
        // on a card that cannot be sold.
        p->restore();
    }
    // 2.-5. The badges.
    if (card.recipeBadge)
        badge(p, pictureArea, Qt::AlignTop | Qt::AlignRight, QStringLiteral("🥩"),
                AppColors::warningDark(), 11);
    // Tests whether a figure is present, not its value, so a low stock of 0 is shown too.
    if (card.lowStock)
        badge(p, pictureArea, Qt::AlignTop | Qt::AlignLeft,
                QStringLiteral("Low Stock: %1").arg(*card.lowStock), AppColors::brandOrange(), 10);
    if (!card.expiryText.isEmpty())
        badge(p, pictureArea, Qt::AlignBottom | Qt::AlignLeft, card.expiryText,
                card.expired ? AppColors::errorRed() : AppColors::primaryDark(), 10);
    if (!card.sellable)
        badge(p, pictureArea, Qt::AlignCenter, QStringLiteral("SOLD OUT"), AppColors::errorRed(),
                13);
    // 6. The pencil.
    if (_canEdit) {
        const QRect pen = pencilRect(r);
        p->setPen(Qt::NoPen);
        p->setBrush(AppColors::surface());
        p->drawEllipse(pen);
        p->setFont(materialFont(16));
        p->setPen(AppColors::brandOrange());
        p->drawText(pen, Qt::AlignCenter, materialGlyph(QStringLiteral("edit")));
    }

    // The text area: name, device detail line, price block and the add mark.
    QFont nameFont = option.font;
    nameFont.setPixelSize(14);
    nameFont.setBold(true);
    p->setFont(nameFont);
    p->setPen(AppColors::textStrong());
    // y is the height the name took, one line or two, and the detail line starts right below it.
    int y = drawClamped(p, index.data(ProductGridModel::WrappedNameRole).toString(), textArea, 2);
    QFont small = option.font;
    small.setPixelSize(11);
    if (!card.specLine.isEmpty()) {
        p->setFont(small);
        p->setPen(AppColors::textMuted());
        const QFontMetrics fm(small);
        p->drawText(QRect(textArea.left(), textArea.top() + y, textArea.width(), fm.height()),
                Qt::AlignLeft | Qt::AlignVCenter,
                fm.elidedText(card.specLine, Qt::ElideRight, textArea.width()));
        y += fm.height();
    }
    const int mark = 26;
    const QRect markRect(textArea.right() - mark, textArea.bottom() - mark, mark, mark);
    QFont priceFont = option.font;
    priceFont.setPixelSize(14);
    priceFont.setBold(true);
    const QFontMetrics pfm(priceFont);
    const QFontMetrics sfm(small);
    // Keeps the price clear of the add mark: a text area 178 wide leaves 178 - 26 - 6 = 146 for
    // it.
    const int blockWidth = textArea.width() - mark - 6;
    const int blockHeight = pfm.height() + (card.secondLine.isEmpty() ? 0 : sfm.height());
    // The price block hangs from the bottom whatever the name's height. The + 1 is there because
    // QRect::bottom() is the last row inside: with bottom 237 and a block of 33, it starts at 205
    // and ends on 237.
    const int blockTop = textArea.bottom() - blockHeight + 1;
    p->setFont(priceFont);
    p->setPen(AppColors::brandOrange());
    p->drawText(QRect(textArea.left(), blockTop, blockWidth, pfm.height()),
            Qt::AlignLeft | Qt::AlignVCenter,
            pfm.elidedText(card.priceLine, Qt::ElideRight, blockWidth));
    if (!card.secondLine.isEmpty()) {
        p->setFont(small);
        p->setPen(card.secondLineAlert ? AppColors::errorRed() : AppColors::textMuted());
        p->drawText(QRect(textArea.left(), blockTop + pfm.height(), blockWidth, sfm.height()),
                Qt::AlignLeft | Qt::AlignVCenter,
                sfm.elidedText(card.secondLine, Qt::ElideRight, blockWidth));
    }
    if (card.sellable) {
        QColor glow = AppColors::brandOrange();
        glow.setAlpha(60);
        p->setPen(Qt::NoPen);
        p->setBrush(glow);
        p->drawEllipse(markRect.adjusted(-3, -3, 3, 3));
    }
    p->setPen(Qt::NoPen);
    p->setBrush(card.sellable ? AppColors::brandOrange() : AppColors::textFaint());
    p->drawEllipse(markRect);
    p->setFont(materialFont(18));
    p->setPen(AppColors::onFill());
    p->drawText(markRect, Qt::AlignCenter, materialGlyph(QStringLiteral("add")));
    // The keyboard's focus ring, as the theme draws it around a focused button.
    if (option.state & QStyle::State_HasFocus) {
        // A pen 2 px wide reaches 1 px to each side of its path, so the inset of 1 keeps the ring
        // inside the card.
        p->setBrush(Qt::NoBrush);
        p->setPen(QPen(AppColors::textStrong(), 2));
        p->drawRoundedRect(QRectF(r).adjusted(1, 1, -1, -1), kRadius, kRadius);
    }
    p->restore();
}

} // namespace ui

#include "moc_product_card_delegate.cpp"
