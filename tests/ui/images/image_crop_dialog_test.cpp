/*
 * Checks the cropping of a product picture at three levels: the zoom and pan arithmetic of the
 * model alone, the dialog whose buttons and slider drive that model, and the coroutine that opens
 * the dialog and turns its result into a stored JPEG. The frame is 320 by 228 points, and zoom 1
 * means the whole picture just fits in it. The dialog captures the frame at three times that size,
 * and the stored picture is scaled down from the capture.
 */
#include "ui/images/image_crop_dialog.h"

#include "data/images/image_codec.h"
#include "ui/images/image_crop_model.h"
#include "ui/images/pick_crop_store_image.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QSlider>
#include <QToolButton>

#include "ui_image_test_util.h"

namespace {

using uitest::png;
using uitest::solid;

TEST(ImageCropModel, FillCoversTheFrame)
{
    struct Case
    {
        int w;
        int h;
        double zoom;
    };
    // Fill is the larger of the two ratios between the frame and the fitted picture. A 2000x500
    // picture fits at 320x80, so filling the height takes 228 / 80 = 2.85. A 500x2000 one fits at
    // 57x228 and needs 320 / 57, about 5.61, which is still under the limit of 6.
    const Case cases[] = {{1000, 1000, 320.0 / 228.0}, {2000, 500, 2.85}, {320, 228, 1.0},
            {500, 2000, 320.0 / 57.0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
        ui::ImageCropModel model;
        model.setPictureSize({c.w, c.h});
        // Starting from another zoom shows that fill sets its value outright and does not multiply
        // the current one.
        model.zoomIn();
        model.fill();
        EXPECT_NEAR(model.zoom(), c.zoom, 1e-9);
        // Centred, and the shown picture covers the whole frame.
        const QRectF covered = model.transform().mapRect(model.shownRect());
        EXPECT_LE(covered.left(), 1e-9);
        EXPECT_LE(covered.top(), 1e-9);
        EXPECT_GE(covered.right(), 320 - 1e-9);
        EXPECT_GE(covered.bottom(), 228 - 1e-9);
        EXPECT_NEAR(covered.center().x(), 160, 1e-9);
        EXPECT_NEAR(covered.center().y(), 114, 1e-9);
    }
    EXPECT_NEAR(320.0 / 228.0, 1.4035, 1e-4);

    ui::ImageCropModel unknown; // size not decoded: fill does nothing
    unknown.zoomIn();
    unknown.fill();
    // 1.2 is what the single zoomIn() left, so fill() changed nothing.
    EXPECT_NEAR(unknown.zoom(), 1.2, 1e-9);
}

TEST(ImageCropModel, DragsStayWithin400PixelsOfTheEdges)
{
    ui::ImageCropModel model;
    model.setPictureSize({1000, 1000});
    model.panBy({10000, -10000});
    EXPECT_DOUBLE_EQ(model.transform().dx(), 400);
    // The lower limit is the frame's height less the same height plus 400, which comes to −400.
    EXPECT_DOUBLE_EQ(model.transform().dy(), 228 - 628);
    model.zoomAt(100, {0, 0});
    // Zoom is held between 0.3 and 6, however large or small the requested factor.
    EXPECT_DOUBLE_EQ(model.zoom(), 6.0);
    model.zoomAt(0.0001, {0, 0});
    EXPECT_DOUBLE_EQ(model.zoom(), 0.3);
}

class CropDialogTest : public testing::Test
{
protected:
    // A missing child is reported without stopping the test, and null is returned, so a caller
    // that goes on to use the pointer depends on the child being there.
    template <typename W> W *child(const char *name)
    {
        W *w = dialog.findChild<W *>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    ui::ImageCropDialog dialog{png(solid(2000, 500))};
};

TEST_F(CropDialogTest, ButtonsAndSliderZoomWithinLimits)
{
    dialog.open();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("ຈັດຮູບສິນຄ້າ"));
    auto *zoomIn = child<QToolButton>("zoomInButton");
    auto *zoomOut = child<QToolButton>("zoomOutButton");
    auto *slider = child<QSlider>("zoomSlider");
    ASSERT_TRUE(zoomIn && zoomOut && slider);

    zoomIn->click();
    EXPECT_NEAR(dialog.model()->zoom(), 1.2, 1e-9);
    // The slider counts in hundredths of the zoom: 120 stands for 1.2 and 30 for 0.3.
    EXPECT_EQ(slider->value(), 120);
    for (int i = 0; i < 20; ++i)
        zoomIn->click();
    EXPECT_DOUBLE_EQ(dialog.model()->zoom(), 6.0);
    zoomIn->click();
    EXPECT_DOUBLE_EQ(dialog.model()->zoom(), 6.0);
    for (int i = 0; i < 40; ++i)
        zoomOut->click();
    EXPECT_NEAR(dialog.model()->zoom(), 0.3, 1e-9);
    zoomOut->click();
    EXPECT_NEAR(dialog.model()->zoom(), 0.3, 1e-9);
    EXPECT_EQ(slider->value(), 30);

    // The link works the other way too, as moving the slider sets the model's zoom.
    slider->setValue(250);
    EXPECT_NEAR(dialog.model()->zoom(), 2.5, 1e-9);

    child<QPushButton>("fillButton")->click();
    EXPECT_NEAR(dialog.model()->zoom(), 2.85, 1e-9);
    EXPECT_EQ(slider->value(), 285);
    child<QPushButton>("fitButton")->click();
    EXPECT_TRUE(dialog.model()->transform().isIdentity());
    // Fills once more, so that reset has a change to undo.
    child<QPushButton>("fillButton")->click();
    child<QPushButton>("resetButton")->click();
    EXPECT_TRUE(dialog.model()->transform().isIdentity());
    dialog.reject();
}

TEST_F(CropDialogTest, ConfirmCapturesTheFrameAtThreePixelsPerPoint)
{
    dialog.open();
    child<QPushButton>("fillButton")->click();
    child<QPushButton>("useButton")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_TRUE(dialog.resultPng());
    const QImage captured = QImage::fromData(*dialog.resultPng());
    // Three times the frame: 320 x 3 = 960 and 228 x 3 = 684.
    EXPECT_EQ(captured.size(), QSize(960, 684));
    // Filled: the picture's blue reaches the corners.
    EXPECT_EQ(captured.pixelColor(2, 2), QColor(Qt::blue));
    // Two pixels in from the last column and row, 959 and 683, to mirror the point checked at the
    // top left.
    EXPECT_EQ(captured.pixelColor(957, 681), QColor(Qt::blue));
}

TEST(PickCropStoreImage, StoresA500PixelPhotoOrNothingWhenCancelled)
{
    QWidget window;
    for (const bool confirm : {true, false}) {
        SCOPED_TRACE(confirm ? "confirm" : "cancel");
        uitest::Pending<std::optional<QString>> pending;
        uitest::collect(ui::pickCropStoreImage(&window, png(solid(1000, 1000))), &pending);
        ui::ImageCropDialog *dialog = nullptr;
        ASSERT_TRUE(testsupport::spinUntil([&] {
            dialog = window.findChild<ui::ImageCropDialog *>(QStringLiteral("imageCropDialog"));
            return dialog && dialog->isVisible();
        }));
        dialog->findChild<QPushButton *>(
                      confirm ? QStringLiteral("useButton") : QStringLiteral("cancelButton"))
                ->click();
        ASSERT_TRUE(testsupport::spinUntil([&] { return pending.done; }));
        // Two optionals are nested here. The outer one says that the coroutine delivered a result,
        // the inner one whether that result is a picture, so cancelling gives a filled outer and
        // an empty inner.
        ASSERT_TRUE(pending.value);
        if (!confirm) {
            EXPECT_FALSE(*pending.value);
            continue;
        }
        ASSERT_TRUE(*pending.value);
        const QString ref = **pending.value;
        ASSERT_TRUE(ref.startsWith(QStringLiteral("data:image/jpeg;base64,")));
        // 23 is the length of the "data:image/jpeg;base64," prefix checked above, so only the
        // encoded bytes are decoded.
        const QImage stored = QImage::fromData(QByteArray::fromBase64(ref.mid(23).toLatin1()));
        // The 960x684 capture scaled to a width of 500 has a height of 356.25, kept as 356.
        EXPECT_EQ(stored.size(), QSize(500, 356));
    }
    testsupport::spin();
    // The window is still alive, so a dialog that was merely hidden would be found here.
    EXPECT_TRUE(window.findChildren<ui::ImageCropDialog *>().isEmpty());
}

TEST(PickCropStoreImage, GivesNoneWhenItsWindowCloses)
{
    // Made on the heap because the test deletes it while the dialog is waiting. The coroutine must
    // then finish with no picture instead of waiting for ever.
    auto *window = new QWidget;
    uitest::Pending<std::optional<QString>> pending;
    uitest::collect(ui::pickCropStoreImage(window, png(solid(10, 10))), &pending);
    testsupport::spin();
    delete window;
    ASSERT_TRUE(testsupport::spinUntil([&] { return pending.done; }));
    EXPECT_FALSE(*pending.value);
}

} // namespace
