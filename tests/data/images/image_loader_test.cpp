/*
 * Checks how an image reference is classified by its beginning, turned into bytes, and described
 * for display. The fixture gives each test a temporary folder and a loader with no network cache,
 * so files are written first and then referred to by their full path. The same path yields bytes
 * or nothing depending on the origin passed with it. The last test drives a loader of its own,
 * filling its inline cache through the call that builds a description.
 */
#include "data/images/image_loader.h"

#include "data/images/image_codec.h"
#include "data/images/image_ref.h"
#include "support/async_test.h"
#include "support/temp_dir_test.h"

#include <gtest/gtest.h>

#include <QFile>

#include "data/image_fixtures.h"

namespace {

using data::ImageRefKind;
using testimages::encoded;
using testimages::solid;

TEST(ImageRef, KindsAreToldApartByTheirBeginning)
{
    struct Case
    {
        const char *ref;
        ImageRefKind kind;
    };
    // The text/plain row shows that the media type plays no part in the choice, and the `C:\` row
    // that a drive letter with its colon is not taken for a web scheme.
    const Case cases[] = {
            {"", ImageRefKind::None},
            {"data:image/png;base64,AAAA", ImageRefKind::Inline},
            {"data:text/plain,hi", ImageRefKind::Inline},
            {"https://shop.example/api/files/a.jpg", ImageRefKind::Network},
            {"http://x", ImageRefKind::Network},
            {"assets/images/logo.png", ImageRefKind::Asset},
            {"/home/shop/logo.png", ImageRefKind::LocalFile},
            {"C:\\Users\\shop\\logo.png", ImageRefKind::LocalFile},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ref);
        EXPECT_EQ(data::imageRefKind(QString::fromUtf8(c.ref)), c.kind);
    }
    EXPECT_EQ(data::assetResourcePath(QStringLiteral("assets/images/a.png")),
            QStringLiteral(":/assets/images/a.png"));
    // A `..` step gives an empty string rather than a path such as ":/fonts/x.ttf" outside the
    // assets folder.
    EXPECT_EQ(data::assetResourcePath(QStringLiteral("assets/../fonts/x.ttf")), QString());
}

class ImageLoaderTest : public testsupport::TempDirTest
{
protected:
    // Returns the full path, ready to be used as a reference. The local QFile closes on return, so
    // the bytes are written out before a test reads them back.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString p = path(name);
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return p;
    }
    data::ImageLoader loader{nullptr};
};

TEST_F(ImageLoaderTest, LoadsInlineAndDeviceFilesButNeverFilesNamedBySyncedDocuments)
{
    const QByteArray png = encoded(solid(4, 4));
    const QString file = writeFile(QStringLiteral("logo.png"), png);
    auto load = [&](const QString &ref, data::ImageOrigin origin) {
        return testsupport::run(loader.loadImageBytesAny(ref, origin));
    };
    EXPECT_EQ(load(data::pngDataUrl(png), data::ImageOrigin::Synced), png);
    EXPECT_EQ(load(file, data::ImageOrigin::Device), png);
    // Same file as the line before; the origin alone turns the answer to none.
    EXPECT_FALSE(load(file, data::ImageOrigin::Synced));
    EXPECT_FALSE(load(path(QStringLiteral("missing.png")), data::ImageOrigin::Device));
    EXPECT_FALSE(load({}, data::ImageOrigin::Device));
    EXPECT_FALSE(
            load(QStringLiteral("data:image/png;base64,not*base64"), data::ImageOrigin::Synced));
    // No network cache configured: a web address gives none rather than failing.
    EXPECT_FALSE(load(QStringLiteral("https://shop.example/a.jpg"), data::ImageOrigin::Synced));
}

TEST_F(ImageLoaderTest, DescribesViewsOfEveryKindOfReference)
{
    const QByteArray png = encoded(solid(4, 4));
    const auto inlined = loader.buildCustomImage(data::pngDataUrl(png), 80.0, 60.0);
    EXPECT_EQ(inlined.kind, data::CustomImage::Kind::Inline);
    EXPECT_EQ(inlined.bytes, png);
    EXPECT_EQ(inlined.fit, data::ImageFit::Cover);
    // The decode width is 500 although the view is 80 wide, so the two are independent here.
    EXPECT_EQ(inlined.decodeWidth, 500);
    EXPECT_EQ(inlined.width, 80.0);

    const auto broken = loader.buildCustomImage(QStringLiteral("data:image/png;base64,%%%"));
    EXPECT_EQ(broken.kind, data::CustomImage::Kind::Broken);
    // Without a width the icon falls back to 50; the next call passes 32 and the icon follows it.
    EXPECT_EQ(broken.iconSize, 50);
    EXPECT_EQ(loader.buildCustomImage(QStringLiteral("data:image/png;base64,%%%"), 32.0).iconSize,
            32);

    const QString file = writeFile(QStringLiteral("a.png"), png);
    EXPECT_EQ(loader.buildCustomImage(file, {}, {}, data::ImageOrigin::Device).kind,
            data::CustomImage::Kind::LocalFile);
    // With the origin left out, a path that exists is still refused, so callers must say Device to
    // show a local file.
    EXPECT_EQ(loader.buildCustomImage(file).kind, data::CustomImage::Kind::Unavailable);
    EXPECT_EQ(loader.buildCustomImage(QStringLiteral("assets/a.png")).source,
            QStringLiteral(":/assets/a.png"));
    EXPECT_EQ(loader.buildCustomImage({}).kind, data::CustomImage::Kind::Unavailable);
}

TEST(InlineImageCache, DropsTheLeastRecentlyShownBeyond80)
{
    data::ImageLoader loader(nullptr);
    // Pads the number to six bytes, so 7 becomes "7-----" and each index gives a distinct
    // reference. The bytes are no picture, so being cached does not depend on decoding one.
    auto ref = [](int i) { return data::pngDataUrl(QByteArray::number(i).leftJustified(6, '-')); };
    for (int i = 0; i < 80; ++i)
        loader.buildCustomImage(ref(i));
    EXPECT_EQ(loader.inlineCache().size(), 80);
    loader.buildCustomImage(ref(0)); // shown again: now the most recent
    loader.buildCustomImage(ref(80));
    EXPECT_EQ(loader.inlineCache().size(), 80);
    EXPECT_TRUE(loader.inlineCache().contains(ref(0)));
    // Showing 0 again made 1 the oldest, so adding 80 pushed 1 out. The order is now 2 to 79, then
    // 0, then 80, with the oldest first.
    EXPECT_FALSE(loader.inlineCache().contains(ref(1)));
    EXPECT_EQ(loader.inlineCache().refs().constLast(), ref(80));
    EXPECT_EQ(loader.inlineCache().refs().constFirst(), ref(2));
}

} // namespace
