#include "ui/images/custom_image_view.h"

#include "data/images/custom_image.h"
#include "data/images/file_share.h"
#include "ui/images/cached_net_image.h"

#include <QFile>

namespace ui {

namespace {

constexpr int kFileDecodeWidth = 500;

void showFile(ImagePane *pane, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        pane->showError(imageLoadFailedText());
        return;
    }
    pane->showBytes(file.readAll());
}

} // namespace

QWidget *makeCustomImageView(const data::CustomImage &image, data::NetImageCache *net,
        ImageErrorBuilder errorBuilder, QWidget *parent)
{
    using Kind = data::CustomImage::Kind;
    if (image.kind == Kind::Network) {
        auto *view = new CachedNetImage(net, QString(), parent);
        view->setBoxSize(image.width, image.height);
        view->setFit(image.fit);
        view->setDecodeWidth(image.decodeWidth);
        view->setErrorBuilder(std::move(errorBuilder));
        view->setUrl(image.source);
        return view;
    }
    if (image.kind == Kind::LocalFile)
        return localFileImage(
                image.source, std::move(errorBuilder), image.height, image.width, parent);

    auto *pane = new ImagePane(parent);
    pane->setBoxSize(image.width, image.height);
    pane->setFit(image.fit);
    pane->setDecodeWidth(image.decodeWidth);
    pane->setErrorBuilder(std::move(errorBuilder));
    switch (image.kind) {
    case Kind::Inline:
        pane->showBytes(image.bytes);
        break;
    case Kind::Asset:
        showFile(pane, image.source);
        break;
    case Kind::Broken:
        pane->showBroken(image.iconSize);
        break;
    case Kind::Unavailable:
    case Kind::Network:
    case Kind::LocalFile:
        pane->showError(imageLoadFailedText());
        break;
    }
    return pane;
}

ImagePane *localFileImage(const QString &path, ImageErrorBuilder errorBuilder,
        std::optional<double> height, std::optional<double> width, QWidget *parent)
{
    auto *pane = new ImagePane(parent);
    pane->setBoxSize(width, height);
    pane->setFit(data::ImageFit::Cover);
    pane->setDecodeWidth(kFileDecodeWidth);
    pane->setErrorBuilder(std::move(errorBuilder));
    if (data::FileShare::localFileExists(path))
        showFile(pane, path);
    else
        pane->showError(imageLoadFailedText());
    return pane;
}

} // namespace ui
