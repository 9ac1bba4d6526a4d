/*
 * Checks what a drawn signature becomes: first the crop arithmetic on bare strokes, then the whole
 * screen with real mouse events. The fixture pushes the pad on a navigator and keeps what its
 * finished signal carried, so a test draws with drag, presses save and compares the count and the
 * result. Events must be spun through after opening and after saving, before anything is read.
 */
#include "ui/documents/signature_pad_screen.h"

#include "core/documents/doc_image_util.h"
#include "ui/kit/pages/navigator.h"
#include "ui/ui_fixture.h"

#include <QImage>
#include <QPushButton>
#include <QTest>

using ui::documents::SignatureStrokes;

namespace {

TEST(SignatureCrop, CutsTheDrawnAreaWithItsMarginInsideThePicture)
{
    struct Case
    {
        const char *what;
        QList<QList<QPointF>> strokes;
        QRect crop;
    };
    const QSize capture(1800, 1200); // 600 x 400 points
    // Points become pixels times 3, with a margin of 14 points on each side. One line: x starts at
    // (100 - 14) * 3 = 258 and is (200 + 28) * 3 = 684 wide. Near the corner the origin stops at 0
    // but the size keeps both margins; at the right edge the width is cut to the picture.
    const QList<Case> cases{
            {"one line", {{{100, 50}, {300, 50}}}, QRect(258, 108, 684, 84)},
            {"near the corner", {{{5, 5}, {50, 40}}}, QRect(0, 0, (45 + 28) * 3, (35 + 28) * 3)},
            {"past the right edge", {{{500, 100}, {700, 120}}}, QRect(1458, 258, 1800 - 1458, 48 * 3)},
            {"dots count", {{{10, 300}}, {{100, 200}, {120, 210}}}, QRect(0, 558, (110 + 28) * 3, (100 + 28) * 3)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SignatureStrokes s;
        for (const auto &stroke : c.strokes) {
            s.start(stroke.first());
            for (int i = 1; i < stroke.size(); ++i)
                s.extend(stroke[i]);
        }
        EXPECT_EQ(s.crop(capture), c.crop);
    }
}

class SignaturePadTest : public uitest::RootTest
{
protected:
    void openPad()
    {
        pad = new ui::documents::SignaturePadScreen;
        QObject::connect(pad.data(), &ui::documents::SignaturePadScreen::finished,
                [this](std::optional<QString> s) {
                    ++finishes;
                    result = s;
                });
        root->navigator()->push(pad.data());
        root->resize(800, 700);
        testsupport::spin();
        // A fixed size makes the canvas coordinates in the tests independent of the window's
        // layout.
        pad->canvas()->setFixedSize(600, 400);
        testsupport::spin();
    }
    void drag(QPoint from, QPoint to)
    {
        QWidget *c = pad->canvas();
        QTest::mousePress(c, Qt::LeftButton, {}, from);
        // Built by hand so that buttons() holds the left button, while button() is NoButton, as Qt
        // defines for a move.
        QMouseEvent move(QEvent::MouseMove, QPointF(to), c->mapToGlobal(QPointF(to)), Qt::NoButton,
                Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(c, &move);
        QTest::mouseRelease(c, Qt::LeftButton, {}, to);
    }

    QPointer<ui::documents::SignaturePadScreen> pad;
    std::optional<QString> result;
    int finishes = 0;
};

TEST_F(SignaturePadTest, SavesOnlyTheStrokesCutToTheirArea)
{
    openPad();
    auto *clear = pad->findChild<QPushButton *>(QStringLiteral("signatureClear"));
    EXPECT_FALSE(clear->isEnabled());
    drag(QPoint(100, 50), QPoint(300, 50));
    EXPECT_TRUE(clear->isEnabled());
    pad->findChild<QPushButton *>(QStringLiteral("signatureSave"))->click();
    testsupport::spin();
    ASSERT_EQ(finishes, 1);
    ASSERT_TRUE(result);
    QImage image;
    ASSERT_TRUE(image.loadFromData(*core::decodeImageB64(*result), "PNG"));
    EXPECT_EQ(image.size(), QSize(684, 84));
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "no paper, border or guide line";
    EXPECT_EQ(qAlpha(image.pixel(683, 83)), 0);
    // Pixel (342, 42) is point (114, 14) of the crop, which starts at (86, 36): (200, 50), the
    // middle of the line.
    EXPECT_GT(qAlpha(image.pixel(342, 42)), 200) << "the ink is there";
    EXPECT_NE(root->navigator()->top(), pad.data());
}

TEST_F(SignaturePadTest, DotsOrNothingCloseWithoutAResultAndClearEmpties)
{
    openPad();
    QTest::mouseClick(pad->canvas(), Qt::LeftButton, {}, QPoint(40, 40));
    auto *clear = pad->findChild<QPushButton *>(QStringLiteral("signatureClear"));
    EXPECT_TRUE(clear->isEnabled());
    clear->click();
    EXPECT_TRUE(pad->canvas()->strokes().isEmpty());
    EXPECT_FALSE(clear->isEnabled());
    // A click without a move leaves a dot: enough to enable clearing, but saving it finishes once
    // with no value.
    QTest::mouseClick(pad->canvas(), Qt::LeftButton, {}, QPoint(40, 40));
    pad->findChild<QPushButton *>(QStringLiteral("signatureSave"))->click();
    testsupport::spin();
    EXPECT_EQ(finishes, 1);
    EXPECT_FALSE(result);
}

} // namespace
