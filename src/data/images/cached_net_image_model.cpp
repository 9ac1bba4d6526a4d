#include "data/images/cached_net_image_model.h"

#include "base/async.h"
#include "data/images/net_image_cache.h"

namespace data {

CachedNetImageModel::CachedNetImageModel(NetImageCache *cache, QObject *parent)
    : QObject(parent)
    , _cache(cache)
{ }

void CachedNetImageModel::setUrl(const QString &url)
{
    if (_started && url == _url)
        return;
    _started = true;
    _url = url;
    _failed = false;
    _bytes = _cache ? _cache->peek(url) : std::nullopt;
    Q_EMIT changed();
    if (_bytes || !_cache)
        return;
    base::spawn(loadInto(QPointer(this), _cache, url), QStringLiteral("CachedNetImage"));
}

QCoro::Task<> CachedNetImageModel::loadInto(
        QPointer<CachedNetImageModel> model, NetImageCache *cache, QString url)
{
    std::optional<QByteArray> bytes;
    try {
        bytes = co_await cache->load(url);
    } catch (const std::exception &) {
        // The cache closed under the view: it shows no picture, as for a failed download.
    }
    if (model)
        model->onLoaded(url, bytes);
}

void CachedNetImageModel::onLoaded(const QString &url, const std::optional<QByteArray> &bytes)
{
    if (url != _url)
        return; // the view moved on to another picture meanwhile
    _bytes = bytes;
    _failed = !bytes;
    Q_EMIT changed();
}

} // namespace data

#include "moc_cached_net_image_model.cpp"
