#include "ui/images/cached_net_image.h"

#include "data/images/cached_net_image_model.h"

namespace ui {

CachedNetImage::CachedNetImage(data::NetImageCache *cache, const QString &url, QWidget *parent)
    : ImagePane(parent)
    , _model(new data::CachedNetImageModel(cache, this))
{
    setObjectName(QStringLiteral("cachedNetImage"));
    connect(_model, &data::CachedNetImageModel::changed, this, &CachedNetImage::onModelChanged);
    showPlaceholder();
    if (!url.isEmpty())
        _model->setUrl(url);
}

void CachedNetImage::setUrl(const QString &url)
{
    _model->setUrl(url);
}

QString CachedNetImage::url() const
{
    return _model->url();
}

void CachedNetImage::onModelChanged()
{
    if (const auto &bytes = _model->bytes()) {
        showBytes(*bytes);
    } else if (_model->failed() && hasErrorBuilder()) {
        showError(imageLoadFailedText());
    } else {
        showPlaceholder();
    }
}

} // namespace ui

#include "moc_cached_net_image.cpp"
