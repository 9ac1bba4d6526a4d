/*
 * Checks that Lao text and emoji are drawn with the intended font families rather than some
 * fallback. Each test installs the app fonts first, lays a string out without a window, then asks
 * the resulting glyph runs which font they used. The Lao test also paints the text and counts dark
 * pixels.
 */
#include "base/fonts.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QStringList>
#include <QTextLayout>

namespace {

// Counts pixels darker than mid grey (below 128 of 255), so the faint edges left by smoothing are
// not taken for ink.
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
    // Glyph runs exist only after a line has been laid out. Each run has a single font, so a
    // fallback for part of the text shows up as a run of another family.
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
    // Painting must end before the image's pixels are read.
    p.end();
    EXPECT_GT(inkPixels(img), 100);
}

// Titles and messages mix Lao with emoji; the emoji come from the colour emoji font.
TEST(Fonts, EmojiInLaoTextAreDrawnWithTheEmojiFamily)
{
    ASSERT_TRUE(base::installAppFonts());
    ASSERT_TRUE(QFontDatabase::families().contains(base::emojiFamily()))
            << "scripts/install-deps installs fonts-noto-color-emoji";
    const char *texts[] = {"ສຳເລັດ! 🎉", "🔑 ລືມລະຫັສຜ່ານ?", "✅ ສ່ງລິງກ໌ແລ້ວ", "💬 ທັກແອດມິນ",
            "✏️ ເຄື່ອງຂຽນ / ໜັງສື", "🧋 ຊານົມໄຂ່ມຸກ", "Vexlo Plondi POS 🚀"};
    for (const char *utf8 : texts) {
        const QString text = QString::fromUtf8(utf8);
        SCOPED_TRACE(utf8);
        QTextLayout layout(text, base::appFont(14));
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        QStringList families;
        for (const auto &run : layout.glyphRuns()) {
            families << run.rawFont().familyName();
            for (quint32 g : run.glyphIndexes())
                EXPECT_NE(g, 0u) << "a missing glyph in " << run.rawFont().familyName().toStdString();
        }
        // Only one run has to be in the emoji family, since the Lao or Latin letters beside it
        // come from other fonts.
        EXPECT_TRUE(families.contains(base::emojiFamily())) << families.join(u',').toStdString();
    }
}

} // namespace
