/*
 * Tests justified text by painting a wrapped paragraph and measuring how far right the ink of its
 * first line reaches.
 */
#include "core/render/picture.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace {

// The right edge of the ink of the first line of `text` laid out `width` wide.
int firstLineInkRight(Qt::Alignment align, double width)
{
    core::TextStyle style;
    style.pixelSize = 16;
    style.maxWidth = width;
    style.align = align;
    const core::TextBox box(QStringLiteral("one two three four five six seven eight nine ten eleven twelve"), style);
    // A paragraph's last line isn't stretched, so the first line must not also be the last.
    EXPECT_GT(box.lineCount(), 1);
    // One line high, so later lines fall outside the image, and 20 pixels wider than the text, so
    // ink beyond the edge would still be seen.
    QImage image(int(width) + 20, int(box.lineHeight()), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    box.paint(p, QPointF(0, 0));
    p.end();
    int right = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                right = std::max(right, x);
    return right;
}

} // namespace

TEST(TextBoxJustify, WrappedLinesReachTheRightEdge)
{
    const double width = 200;
    // Allows 3 pixels for the blank space beside the last letter.
    EXPECT_GE(firstLineInkRight(Qt::AlignJustify, width), width - 3);
    EXPECT_LT(firstLineInkRight(Qt::AlignLeft, width), firstLineInkRight(Qt::AlignJustify, width));
}
