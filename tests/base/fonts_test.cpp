#include "base/fonts.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>

namespace {

int inkPixels(const QImage &img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 128)
                ++n;
    return n;
}

TEST(Fonts, LaoIsDrawnWithTheBundledLaoFamily)
{
    ASSERT_TRUE(base::installAppFonts());
    EXPECT_TRUE(QFontDatabase::families().contains(base::laoFamily()));

    const QString text = QStringLiteral("ເກີດຂໍ້ຜິດພາດ");
    QTextLayout layout(text, base::appFont(20));
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const auto runs = layout.glyphRuns();
    ASSERT_FALSE(runs.isEmpty());
    for (const auto &run : runs) {
        EXPECT_EQ(run.rawFont().familyName(), base::laoFamily());
        // Every glyph is a real one, not the missing-glyph box (index 0).
        for (quint32 g : run.glyphIndexes())
            EXPECT_NE(g, 0u);
    }

    QImage img(400, 60, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setPen(Qt::black);
    p.setFont(base::appFont(20));
    p.drawText(img.rect(), Qt::AlignCenter, text);
    p.end();
    EXPECT_GT(inkPixels(img), 100);
}

} // namespace
