#include "app/trusted_roots_loader.h"

#include "base/async.h"
#include "base/error.h"
#include "base/log.h"

#include <QCoro/QCoroFuture>

#include <QCoreApplication>
#include <QNetworkReply>
#include <QtConcurrent/QtConcurrentRun>
#if QT_CONFIG(ssl)
#  include <QSslConfiguration>
#  include <QSslError>
#endif

#include <exception>
#include <optional>
#include <utility>

namespace app {

TrustedRootsLoader::TrustedRootsLoader(std::function<data::TrustedRootCerts()> read,
        std::function<void(const data::TrustedRootCerts &)> install)
    : _readCerts(std::move(read))
    , _install(std::move(install))
{
    if (!_readCerts)
        _readCerts = [] { return data::readTrustedRoots(); };
    if (!_install)
        _install = [](const data::TrustedRootCerts &certs) { data::installTrustedRoots(certs); };
    _worker.setMaxThreadCount(1);
}

TrustedRootsLoader::~TrustedRootsLoader()
{
    _worker.waitForDone();
}

void TrustedRootsLoader::startReading()
{
    if (_reading || _installed)
        return;
    _reading = true;
    _read = QtConcurrent::run(&_worker, _readCerts);
}

QCoro::Task<> TrustedRootsLoader::installWhenRead()
{
    startReading();
    if (!_installed && !_read.isFinished()) {
        QFuture<data::TrustedRootCerts> read = _read;
        const std::weak_ptr<int> alive = _alive;
        // A failed read is reported by install(), from the same future.
        try {
            co_await read;
        } catch (const std::exception &) { }
        if (alive.expired())
            co_return;
    }
    install();
}

void TrustedRootsLoader::whenInstalled(QObject *context, std::function<void()> then)
{
    if (_installed) {
        then();
        return;
    }
    const bool first = _waiting.empty();
    _waiting.push_back({context, std::move(then)});
    if (first)
        base::spawn(installWhenRead(), QStringLiteral("Trusted roots"));
}

void TrustedRootsLoader::install()
{
    if (_installed)
        return;
    _installed = true;
    try {
        // The read has finished; one that threw rethrows here.
        _install(_read.result());
    } catch (const std::exception &e) {
        base::logLine(QStringLiteral("Trusted roots error: ") + base::errorText(e));
    }
    // What a waiter does may ask for more (a request made from it goes straight out).
    for (Waiting &w : std::exchange(_waiting, {}))
        if (w.context)
            w.then();
}

namespace {

// A request asked for before the trusted roots are in. It is this reply to its caller from
// the start, so the caller connects, times and aborts it as any other: the real one, made by
// the manager once the roots are in, feeds it. Until then it is running with nothing to read;
// an abort or close finishes it as cancelled (as the manager's own replies do) and nothing
// is sent. Owned by the manager, as its own replies are; the real one stays the manager's
// child too and goes (later) with this one.
class RootsWaitReply : public QNetworkReply
{
public:
    RootsWaitReply(QNetworkAccessManager::Operation op, const QNetworkRequest &request,
            QIODevice *outgoing, QNetworkAccessManager *manager)
        : QNetworkReply(manager)
        , _request(request)
        , _outgoing(outgoing)
        , _hadOutgoing(outgoing != nullptr)
    {
        setOperation(op);
        setRequest(request);
        setUrl(request.url());
        QIODevice::open(QIODevice::ReadOnly);
    }

    ~RootsWaitReply() override
    {
        if (!_real)
            return;
        _real->disconnect(this);
        // Upload data the caller handed over with this reply (the manager's own buffer of a
        // body) must live as long as the request reading it.
        if (_outgoing && _outgoing->parent() == this)
            _outgoing->setParent(_real);
        if (_real->isRunning())
            _real->abort();
        // Never deleted here: a manager going deletes its replies from a list it took first,
        // which holds the real one too.
        _real->deleteLater();
    }

    const QNetworkRequest &waitingRequest() const { return _request; }
    // The upload device, or nullptr; `gone` when one was handed over and has since been deleted.
    QIODevice *outgoing(bool &gone) const
    {
        gone = _hadOutgoing && !_outgoing;
        return _outgoing;
    }

    // Takes the real reply over and passes on everything it does from now on.
    void feedFrom(QNetworkReply *real)
    {
        _real = real;
        if (readBufferSize() > 0)
            real->setReadBufferSize(readBufferSize());
#if QT_CONFIG(ssl)
        if (_sslConfiguration)
            real->setSslConfiguration(*_sslConfiguration);
        if (_ignoreAllSslErrors)
            real->ignoreSslErrors();
        if (!_ignoredSslErrors.isEmpty())
            real->ignoreSslErrors(_ignoredSslErrors);
        connect(real, &QNetworkReply::encrypted, this, &QNetworkReply::encrypted);
        connect(real, &QNetworkReply::sslErrors, this, &QNetworkReply::sslErrors);
        connect(real, &QNetworkReply::preSharedKeyAuthenticationRequired, this,
                &QNetworkReply::preSharedKeyAuthenticationRequired);
#endif
        connect(real, &QNetworkReply::socketStartedConnecting, this,
                &QNetworkReply::socketStartedConnecting);
        connect(real, &QNetworkReply::requestSent, this, &QNetworkReply::requestSent);
        connect(real, &QNetworkReply::metaDataChanged, this, [this] {
            takeMetaData();
            Q_EMIT metaDataChanged();
        });
        connect(real, &QIODevice::readyRead, this, &QIODevice::readyRead);
        connect(real, &QNetworkReply::uploadProgress, this, &QNetworkReply::uploadProgress);
        connect(real, &QNetworkReply::downloadProgress, this, &QNetworkReply::downloadProgress);
        connect(real, &QNetworkReply::redirected, this, &QNetworkReply::redirected);
        // The caller allows a redirect by emitting this on its reply.
        connect(this, &QNetworkReply::redirectAllowed, real, &QNetworkReply::redirectAllowed);
        connect(real, &QNetworkReply::errorOccurred, this,
                [this](QNetworkReply::NetworkError code) { takeError(code); });
        connect(real, &QNetworkReply::finished, this, [this] { finishFromReal(); });
        // A reply the manager made finished (an unknown scheme) may have told it already.
        if (real->isFinished())
            QMetaObject::invokeMethod(
                    this, [this] { finishFromReal(); }, Qt::QueuedConnection);
    }

    // Finishes a reply that could not be sent, as the manager's own replies fail.
    void fail(QNetworkReply::NetworkError code, const QString &text)
    {
        if (isFinished())
            return;
        setError(code, text);
        setFinished(true);
        Q_EMIT errorOccurred(code);
        Q_EMIT finished();
    }

    void abort() override
    {
        if (isFinished())
            return;
        QNetworkReply::close();
        if (_real)
            _real->abort();
        else
            fail(OperationCanceledError,
                    QCoreApplication::translate("QNetworkReply", "Operation canceled"));
    }

    void close() override
    {
        if (isFinished()) {
            QNetworkReply::close();
            return;
        }
        QNetworkReply::close();
        if (_real)
            _real->close();
        else
            fail(OperationCanceledError,
                    QCoreApplication::translate("QNetworkReply", "Operation canceled"));
    }

    void setReadBufferSize(qint64 size) override
    {
        QNetworkReply::setReadBufferSize(size);
        if (_real)
            _real->setReadBufferSize(size);
    }

    qint64 bytesAvailable() const override
    {
        return QNetworkReply::bytesAvailable()
                + (_real && _real->isOpen() ? _real->bytesAvailable() : 0);
    }

#if QT_CONFIG(ssl)
    void ignoreSslErrors() override
    {
        if (_real)
            _real->ignoreSslErrors();
        else
            _ignoreAllSslErrors = true;
    }
#endif

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (!_real || !_real->isOpen())
            return isFinished() ? -1 : 0;
        return _real->read(data, maxSize);
    }

#if QT_CONFIG(ssl)
    void sslConfigurationImplementation(QSslConfiguration &configuration) const override
    {
        if (_real)
            configuration = _real->sslConfiguration();
        else if (_sslConfiguration)
            configuration = *_sslConfiguration;
    }
    void setSslConfigurationImplementation(const QSslConfiguration &configuration) override
    {
        if (_real)
            _real->setSslConfiguration(configuration);
        else
            _sslConfiguration = configuration;
    }
    void ignoreSslErrorsImplementation(const QList<QSslError> &errors) override
    {
        if (_real)
            _real->ignoreSslErrors(errors);
        else
            _ignoredSslErrors = errors;
    }
#endif

private:
    void takeMetaData()
    {
        setUrl(_real->url());
        // Headers come combined, one pair a name; a known header is parsed as it is set.
        for (const RawHeaderPair &pair : _real->rawHeaderPairs())
            setRawHeader(pair.first, pair.second);
        // Every attribute Qt defines lies below User.
        for (int code = 0; code < QNetworkRequest::User; ++code) {
            const auto attribute = static_cast<QNetworkRequest::Attribute>(code);
            const QVariant value = _real->attribute(attribute);
            if (value.isValid())
                setAttribute(attribute, value);
        }
    }

    void takeError(QNetworkReply::NetworkError code)
    {
        if (isFinished() || error() != NoError)
            return;
        setError(code, _real->errorString());
        Q_EMIT errorOccurred(code);
    }

    void finishFromReal()
    {
        if (isFinished())
            return;
        takeMetaData();
        if (_real->error() != NoError)
            takeError(_real->error());
        setFinished(true);
        Q_EMIT readChannelFinished();
        Q_EMIT finished();
    }

    const QNetworkRequest _request;
    QPointer<QIODevice> _outgoing;
    const bool _hadOutgoing;
    QPointer<QNetworkReply> _real;
#if QT_CONFIG(ssl)
    std::optional<QSslConfiguration> _sslConfiguration;
    bool _ignoreAllSslErrors = false;
    QList<QSslError> _ignoredSslErrors;
#endif
};

} // namespace

RootsFirstNetwork::RootsFirstNetwork(TrustedRootsLoader &roots, QObject *parent)
    : QNetworkAccessManager(parent)
    , _roots(roots)
{ }

QNetworkReply *RootsFirstNetwork::createRequest(
        Operation op, const QNetworkRequest &request, QIODevice *outgoingData)
{
    // A request takes the default TLS configuration as it is made.
    if (_roots.installed())
        return QNetworkAccessManager::createRequest(op, request, outgoingData);
    auto *waiting = new RootsWaitReply(op, request, outgoingData, this);
    // The reply is this manager's child: while it lives, so does the manager.
    _roots.whenInstalled(waiting, [this, waiting] {
        if (waiting->isFinished())
            return; // aborted or closed meanwhile
        bool gone = false;
        QIODevice *outgoing = waiting->outgoing(gone);
        if (gone) {
            waiting->fail(QNetworkReply::UnknownNetworkError,
                    QStringLiteral("the request's upload data was deleted before it was sent"));
            return;
        }
        waiting->feedFrom(QNetworkAccessManager::createRequest(
                waiting->operation(), waiting->waitingRequest(), outgoing));
    });
    return waiting;
}

} // namespace app
