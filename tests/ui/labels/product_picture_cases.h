#pragma once

// The pictures a product of the label pages may name, each with whether its row or tile shows
// it: an inline picture and a web one (served from the image cache's disk copy, so no server
// is needed) show; a damaged or undecodable inline one, a web address that cannot be reached,
// a path (a synced product never opens a local file) and none keep the placeholder.

#include "data/image_fixtures.h"
#include "data/images/image_codec.h"
#include "data/images/image_loader.h"
#include "data/images/net_image_cache.h"
#include "support/async_test.h"
#include "ui/images/image_pane.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QList>
#include <QTemporaryDir>

#include <optional>

namespace labeltest {

struct PictureCase
{
    const char *id;
    QString image;
    bool shown;
};

class ProductPictures
{
public:
    ProductPictures()
    {
        const QImage image = testimages::solid(8, 8, Qt::red);
        const QByteArray png = testimages::encoded(image);
        const QString web = QStringLiteral("http://127.0.0.1:9/pictured.png");
        QFile cached(cache.cacheFilePath(web));
        cached.open(QIODevice::WriteOnly);
        cached.write(png);
        cached.close();
        const QString file = dir.filePath(QStringLiteral("local.png"));
        image.save(file);
        cases = {{"inline", data::pngDataUrl(png), true}, {"web", web, true},
                {"undecodable", QStringLiteral("data:image/png;base64,AAAA"), false},
                {"damaged", QStringLiteral("data:image/png;base64,!!"), false},
                {"unreachable", QStringLiteral("http://127.0.0.1:1/gone.png"), false},
                {"path", file, false}, {"none", QString(), false}};
    }

    // Waits until `holder`'s picture settles: true when it shows the picture, false for the
    // placeholder, nullopt when it is still loading after the wait.
    static std::optional<bool> settledShown(QWidget *holder)
    {
        const auto pane = [holder] {
            return holder->findChild<ui::ImagePane *>(QStringLiteral("productPicture"));
        };
        const auto picture = [&] {
            return pane() && pane()->state() == ui::ImagePane::State::Picture;
        };
        const auto placeholder = [holder] {
            for (QLabel *l :
                    holder->findChildren<QLabel *>(QStringLiteral("productPicturePlaceholder")))
                if (!l->isHidden())
                    return true;
            return false;
        };
        if (!testsupport::spinUntil([&] { return picture() || placeholder(); }))
            return std::nullopt;
        return picture() && !placeholder();
    }

    QTemporaryDir dir;
    data::NetImageCache cache{dir.filePath(QStringLiteral("cache"))};
    data::ImageLoader loader{&cache};
    QList<PictureCase> cases;
};

} // namespace labeltest
