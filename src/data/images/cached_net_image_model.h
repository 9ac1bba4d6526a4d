#pragma once

// State of one network image view: the bytes it shows and whether loading failed. It starts
// from the memory copy without waiting; otherwise it asks the cache and takes the answer only
// when it still shows the same URL, so a view whose URL changed mid-load never shows the old
// picture. Event-loop thread.

#include <QCoro/QCoroTask>

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

namespace data {

class NetImageCache;

class CachedNetImageModel : public QObject
{
    Q_OBJECT
public:
    // `cache` is borrowed and must outlive this.
    explicit CachedNetImageModel(NetImageCache *cache, QObject *parent = nullptr);

    const QString &url() const { return _url; }
    void setUrl(const QString &url);

    const std::optional<QByteArray> &bytes() const { return _bytes; }
    bool failed() const { return _failed; }

Q_SIGNALS:
    void changed();

private:
    static QCoro::Task<> loadInto(
            QPointer<CachedNetImageModel> model, NetImageCache *cache, QString url);
    void onLoaded(const QString &url, const std::optional<QByteArray> &bytes);

    NetImageCache *_cache;
    bool _started = false;
    QString _url;
    std::optional<QByteArray> _bytes;
    bool _failed = false;
};

} // namespace data
