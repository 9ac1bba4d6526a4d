/*
 * Runs pictures through the steps that turn a picked file into a stored reference: decode, shrink
 * or crop, re-encode as JPEG and wrap in a data URL. Pictures are drawn in memory at known sizes,
 * and the tests decode the result again to compare dimensions. A fake picker supplies the bytes
 * for the asynchronous calls and is refilled between steps. The last test covers copying a picked
 * file into the data folder, which it redirects through an environment variable and puts back at
 * its end.
 */
#include "data/images/image_pick.h"

#include "data/images/image_codec.h"
#include "data/images/image_picker.h"
#include "data/images/thumbnail_worker.h"
#include "support/async_test.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>

#include "data/image_fixtures.h"

namespace {

using testimages::decoded;
using testimages::encoded;
using testimages::payloadOf;
using testimages::solid;

// Answers at once with whatever `picked` holds; leaving it empty plays a user who chose nothing.
// `askedSource` keeps the latest source requested and stays empty until the first call.
class FakePicker : public data::ImagePicker
{
public:
    QCoro::Task<std::optional<data::PickedFile>> pickImage(data::PickSource source) override
    {
        askedSource = source;
        co_return picked;
    }
    std::optional<data::PickedFile> picked;
    std::optional<data::PickSource> askedSource;
};

bool isJpeg(const QByteArray &bytes)
{
    // A JPEG stream opens with the marker FF D8, and the next marker starts with FF. This tells a
    // re-encoded picture from bytes passed through under a JPEG label.
    return bytes.startsWith("\xFF\xD8\xFF");
}

TEST(ImageToDataUrl, ShrinksWidePhotosToTheMaximumWidth)
{
    const auto picked = data::imageToDataUrl(encoded(solid(3000, 2000), "JPEG"), 900);
    ASSERT_TRUE(picked.dataUrl);
    EXPECT_FALSE(picked.tooLarge);
    EXPECT_TRUE(picked.dataUrl->startsWith(QStringLiteral("data:image/jpeg;base64,")));
    const QByteArray jpeg = payloadOf(*picked.dataUrl);
    EXPECT_TRUE(isJpeg(jpeg));
    // 900 / 3000 is 0.3, and 2000 * 0.3 gives the height of 600.
    EXPECT_EQ(decoded(jpeg).size(), QSize(900, 600));
}

TEST(ImageToDataUrl, KeepsUndecodableBytesUnlessEmptyOrTooLarge)
{
    // Both sizes in this test lie far from the limit: 300000 bytes make 400000 base64 characters,
    // and 1000 bytes make 1336. The outcome is therefore the same whether bytes or characters are
    // counted.
    const auto big = data::imageToDataUrl(QByteArray(300000, 'x'), 900, 280000);
    EXPECT_FALSE(big.dataUrl);
    EXPECT_TRUE(big.tooLarge);

    const auto small = data::imageToDataUrl(QByteArray(1000, 'x'), 900, 280000);
    EXPECT_FALSE(small.tooLarge);
    ASSERT_TRUE(small.dataUrl);
    // Bytes that cannot be decoded come back unchanged, yet still carry the JPEG label checked
    // below.
    EXPECT_EQ(payloadOf(*small.dataUrl), QByteArray(1000, 'x'));
    EXPECT_TRUE(small.dataUrl->startsWith(QStringLiteral("data:image/jpeg;base64,")));

    const auto empty = data::imageToDataUrl({}, 900);
    EXPECT_FALSE(empty.dataUrl);
    // Empty input is reported as no picture, not as one that is too large, so a caller has to
    // check both fields.
    EXPECT_FALSE(empty.tooLarge);
}

// A real PNG whose header is rewritten to declare `w` x `h` pixels: what a decompression bomb
// looks like to the reader before it allocates.
QByteArray pngDeclaring(quint32 w, quint32 h)
{
    QByteArray png = encoded(solid(4, 4));
    // IHDR data starts after the 8-byte signature, 4-byte length and 4-byte type.
    qToBigEndian(w, png.data() + 16);
    qToBigEndian(h, png.data() + 20);
    // The header's checksum must match the new size, or a reader could refuse the file as damaged
    // before looking at its dimensions. This is the bitwise CRC-32 that PNG uses, taken over bytes
    // 12 to 28 and stored at 29.
    quint32 crc = 0xFFFFFFFF;
    for (int i = 12; i < 29; ++i) { // type + 13 bytes of data
        crc ^= quint8(png[i]);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    qToBigEndian(crc ^ 0xFFFFFFFFu, png.data() + 29);
    return png;
}

TEST(DecodeImage, RefusesPicturesThatDeclareTooManyPixels)
{
    // The control case: a rewritten header of the true size still decodes, so the refusal of 60000
    // x 60000, or 3.6 billion pixels, comes from the size and not from a bad rewrite.
    EXPECT_TRUE(data::decodeImage(pngDeclaring(4, 4)));
    EXPECT_FALSE(data::decodeImage(pngDeclaring(60000, 60000)));
    // Scaled decoding is bounded by the size it decodes to.
    const auto scaled = data::decodeImage(encoded(solid(1000, 500)), 100);
    ASSERT_TRUE(scaled);
    EXPECT_EQ(scaled->size(), QSize(100, 50));
    EXPECT_FALSE(data::decodeImage("not a picture"));
}

TEST(PickImageAsBase64, ScalesDownOnlyAndAlwaysReencodesAsJpeg)
{
    FakePicker picker;
    picker.picked = data::PickedFile{QStringLiteral("/p/a.png"), encoded(solid(200, 100))};
    const auto small = testsupport::run(data::pickImageAsBase64(&picker, 300));
    ASSERT_TRUE(small);
    // The call names no source, so this pins the gallery as the one it asks for.
    EXPECT_EQ(picker.askedSource, data::PickSource::Gallery);
    EXPECT_TRUE(isJpeg(payloadOf(*small)));
    // 200 is below the limit of 300, so the size stays, while the PNG still becomes a JPEG.
    EXPECT_EQ(decoded(payloadOf(*small)).size(), QSize(200, 100));

    picker.picked->bytes = encoded(solid(1000, 500));
    const auto wide = testsupport::run(data::pickImageAsBase64(&picker, 500, 88));
    ASSERT_TRUE(wide);
    EXPECT_EQ(decoded(payloadOf(*wide)).size(), QSize(500, 250));

    // With nothing to decode, the raw bytes are wrapped as they are under the JPEG label.
    picker.picked->bytes = "raw-bytes";
    EXPECT_EQ(testsupport::run(data::pickImageAsBase64(&picker, 300)),
            QStringLiteral("data:image/jpeg;base64,")
                    + QString::fromLatin1(QByteArray("raw-bytes").toBase64()));

    picker.picked.reset();
    EXPECT_FALSE(testsupport::run(data::pickImageAsBase64(&picker, 300)));
}

TEST(PickAvatarBase64, CropsTheCentredSquareAndStores256)
{
    // Red margins of 200 px either side of an 800 px green square.
    QImage photo = solid(1200, 800, Qt::red);
    // The square starts at (1200 - 800) / 2 = 200. The painter is a temporary, so painting ends
    // with this statement, before the photo is encoded.
    QPainter(&photo).fillRect(200, 0, 800, 800, Qt::green);
    FakePicker picker;
    picker.picked = data::PickedFile{QStringLiteral("/p/me.png"), encoded(photo)};
    const auto avatar = testsupport::run(data::pickAvatarBase64(&picker, data::PickSource::Camera));
    ASSERT_TRUE(avatar);
    EXPECT_EQ(picker.askedSource, data::PickSource::Camera);
    const QImage stored = decoded(payloadOf(*avatar));
    ASSERT_EQ(stored.size(), QSize(256, 256));
    // The points lie near the left corners, the right edge and the centre, so a crop shifted
    // either way would bring red into one of them. The comparison is approximate because JPEG is
    // lossy.
    for (const QPoint p : {QPoint(2, 2), QPoint(2, 253), QPoint(253, 128), QPoint(128, 128)})
        EXPECT_TRUE(testimages::near(stored.pixelColor(p), Qt::green)) << p.x() << "," << p.y();

    // A small square stays its size; not a picture gives none.
    picker.picked->bytes = encoded(solid(100, 120));
    EXPECT_EQ(decoded(payloadOf(*testsupport::run(
                              data::pickAvatarBase64(&picker, data::PickSource::Gallery))))
                      .size(),
            QSize(100, 100));
    // Unlike pickImageAsBase64, which passes such bytes through, the avatar call gives none when
    // there is no picture to crop.
    picker.picked->bytes = "junk";
    EXPECT_FALSE(testsupport::run(data::pickAvatarBase64(&picker, data::PickSource::Gallery)));
}

TEST(MakeThumb, MakesA72PixelJpegOfInlinePicturesOnly)
{
    const QString ref = data::pngDataUrl(encoded(solid(720, 360)));
    const QString thumb = data::makeThumb(ref);
    ASSERT_TRUE(thumb.startsWith(QStringLiteral("data:image/jpeg;base64,")));
    EXPECT_EQ(decoded(payloadOf(thumb)).size(), QSize(72, 36));

    EXPECT_EQ(
            data::makeThumb(QStringLiteral("https://shop.example/api/files/p/1/a.jpg")), QString());
    // Inline by its beginning, but the payload is not base64, so the answer is an empty string,
    // the same as for references that are not inline.
    EXPECT_EQ(data::makeThumb(QStringLiteral("data:image/png;base64,@@@")), QString());
    EXPECT_EQ(data::makeThumb(QStringLiteral("/home/a.png")), QString());

    data::ThumbnailWorker worker;
    // The worker has to produce exactly the string of the direct call, so either one can be used
    // for the same reference.
    EXPECT_EQ(testsupport::run(worker.thumbnail(ref)), thumb);
}

TEST(CroppedPhotoToRef, StoresTheCapturedFrameAt500Wide)
{
    const QString ref = data::croppedPhotoToRef(encoded(solid(960, 684)));
    ASSERT_TRUE(ref.startsWith(QStringLiteral("data:image/jpeg;base64,")));
    // 684 * 500 / 960 is 356.25, which is stored as 356.
    EXPECT_EQ(decoded(payloadOf(ref)).size(), QSize(500, 356));
    // Undecodable bytes are labelled PNG here, whereas imageToDataUrl labels them JPEG.
    EXPECT_EQ(data::croppedPhotoToRef("xyz"),
            QStringLiteral("data:image/png;base64,")
                    + QString::fromLatin1(QByteArray("xyz").toBase64()));
}

} // namespace

TEST(StoredPickedFile, IsTheProgramsOwnCopySoAMovedOriginalStillShows)
{
    QTemporaryDir data;
    QTemporaryDir elsewhere;
    const QByteArray oldData = qgetenv("VEXLO_DATA_DIR");
    qputenv("VEXLO_DATA_DIR", data.path().toUtf8());
    const QByteArray png = encoded(solid(40, 40), "PNG");
    const QString original = elsewhere.filePath(QStringLiteral("bank qr.png"));
    {
        // The block closes the file, so its bytes are on disk for the later call that passes the
        // path alone.
        QFile f(original);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(png);
    }
    const QString stored = data::xfileToStoredPath({original, png});
    EXPECT_TRUE(stored.startsWith(data.path())) << stored.toStdString();
    EXPECT_TRUE(stored.endsWith(QStringLiteral(".png")));
    EXPECT_FALSE(stored.contains(QStringLiteral("bank qr"))) << "named by content, not as picked";
    // This call passes no bytes, which leaves the path as the source of the content, so it has to
    // come before the rename.
    EXPECT_EQ(data::xfileToStoredPath({original, {}}), stored) << "the same picture is one copy";

    ASSERT_TRUE(QFile::rename(original, elsewhere.filePath(QStringLiteral("moved.png"))));
    EXPECT_FALSE(QImage(stored).isNull()) << "the copy still shows";

    // A name whose ending is not a plain file type keeps none of it.
    const QString odd = data::xfileToStoredPath({elsewhere.filePath(QStringLiteral("qr.p$g")), png});
    // The `$` makes "p$g" unfit as an ending. No file of that name is ever created; the bytes
    // passed along are enough.
    EXPECT_TRUE(odd.endsWith(QStringLiteral(".img"))) << odd.toStdString();
    // qgetenv gives a null array for a variable that was not set, as distinct from an empty one,
    // so the variable is removed rather than set to nothing.
    if (oldData.isNull())
        qunsetenv("VEXLO_DATA_DIR");
    else
        qputenv("VEXLO_DATA_DIR", oldData);
}
