/*
 * Puts the content in a layout with a fixed margin and strokes the border in its own paint event,
 * so the border does not depend on there being content.
 */
#include "ui/kit/widgets/sheet_cell.h"

#include "ui/kit/theme/app_colors.h"

#include <QPainter>
#include <QPen>
#include <QVBoxLayout>

namespace ui::kit {

SheetCell::SheetCell(QWidget *content, QWidget *parent)
    : QWidget(parent)
    , _content(content)
{
    setObjectName(QStringLiteral("sheetCell"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(kInnerMargin, kInnerMargin, kInnerMargin, kInnerMargin);
    if (_content)
        layout->addWidget(_content);
}

QColor SheetCell::borderColor() const
{
    return AppColors::sheetRule();
}

void SheetCell::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(borderColor(), kBorderWidth);
    // Mitred joins keep the corners square.
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // A pen is centred on its path, so the rectangle moves in by half its width: a 100 pixel wide
    // cell is stroked from 0.25 to 99.75, and nothing is clipped.
    const double half = kBorderWidth / 2;
    p.drawRect(QRectF(rect()).adjusted(half, half, -half, -half));
}

} // namespace ui::kit

#include "moc_sheet_cell.cpp"
