/*
 * Runs a server binary as a child process and talks to it over HTTP on loopback. Construction
 * picks the data folder and starts the process, then reads the port from the log file that
 * receives its output; the URLs are built on that port. The request helpers go through one
 * blocking send, and the account, record and fault helpers turn an unexpected reply into an
 * exception. Port, data folder and vendor ids outlive a stop, so a restart brings the server back
 * at the same address with its stored data.
 */
#include "support/server_process.h"

#include "support/async_test.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <stdexcept>

namespace testsupport {

namespace {

// Network error and body go in through one two-argument arg() call, so a percent sign followed by
// a digit in the error text is not taken for the body's place.
[[noreturn]] void refuse(const QString &what, const base::HttpReply &reply)
{
    throw std::runtime_error(QStringLiteral("%1: status %2 %3 %4")
                                     .arg(what)
                                     .arg(reply.status)
                                     .arg(reply.networkError, QString::fromUtf8(reply.body))
                                     .toStdString());
}

// Accepts nothing but status 200 with a JSON object as body. Since refuse() does not return, the
// dereference at the end is reached only with a parsed value. Calls answered with 204 check the
// status themselves.
base::Json replyJson(const QString &what, const base::HttpReply &reply)
{
    auto j = reply.json();
    if (reply.status != 200 || !j || !j->is_object())
        refuse(what, reply);
    return *j;
}

// The password comes from the caller, not from the reply. Missing fields become empty strings, and
// a missing record becomes an empty object so that the lookups in it still work.
ServerAccount accountOf(const base::Json &session, const QString &password)
{
    ServerAccount a;
    a.token = base::toQ(session.value("token", std::string()));
    a.record = session.value("record", base::Json::object());
    a.uid = base::toQ(a.record.value("id", std::string()));
    a.email = base::toQ(a.record.value("email", std::string()));
    a.shopId = base::toQ(a.record.value("shopId", std::string()));
    a.role = base::toQ(a.record.value("role", std::string()));
    a.password = password;
    return a;
}

} // namespace

ServerProcess::ServerProcess() : ServerProcess(Options()) {}

// A folder named in the options is used as it is and left in place; without one, a temporary
// folder is made, which goes with this object. When start() throws, no object comes into being and
// the caller gets the exception.
ServerProcess::ServerProcess(Options options) : _options(std::move(options))
{
    if (_options.dataDir.isEmpty()) {
        _tempDir = std::make_unique<QTemporaryDir>();
        if (!_tempDir->isValid())
            throw std::runtime_error("no temporary folder for the server");
        _dataDir = _tempDir->path();
    } else {
        _dataDir = _options.dataDir;
    }
    _logPath = QDir(_dataDir).filePath(QStringLiteral("server-output.log"));
    start();
}

// The process has to end before the members go, because destroying the temporary folder deletes
// the files the server works on.
ServerProcess::~ServerProcess()
{
    stop();
}

void ServerProcess::start()
{
    const QString binary = QString::fromUtf8(VEXLO_SERVER_BINARY);
    if (binary.isEmpty() || !QFile::exists(binary))
        throw std::runtime_error("vexlo-server is not built (VEXLO_SERVER_BINARY)");
    // On the first start _port is 0, which asks the system for a free port. Later starts pass the
    // port found then, so base URLs handed out earlier stay valid.
    QStringList args{QStringLiteral("--listen"), QStringLiteral("127.0.0.1:%1").arg(_port), QStringLiteral("--data"),
                     _dataDir};
    if (_options.enableFaults)
        args << QStringLiteral("--enable-faults");
    if (_options.seedDemo)
        args << QStringLiteral("--seed-demo");
    if (!_options.passwordHash.isEmpty())
        args << QStringLiteral("--password-hash") << _options.passwordHash;
    if (_options.keepAliveMs > 0)
        args << QStringLiteral("--keepalive-ms") << QString::number(_options.keepAliveMs);
    // Empty on the first start, as an account's id is known only once the account exists;
    // createVendor adds ids and restarts.
    for (const QString &id : _vendorAccounts)
        args << QStringLiteral("--vendor-account") << id;
    args << _options.extraArgs;

    // Output goes to a file, not a pipe: a pipe nobody reads would stall the server once
    // full, and the file can be read whenever a test wants it.
    QFile::remove(_logPath + QStringLiteral(".prev"));
    // QFile::rename does not overwrite, hence the removal first. Moving the old log away keeps the
    // output of the run before this one, which demoPassword() also searches.
    QFile::rename(_logPath, _logPath + QStringLiteral(".prev"));
    _process = std::make_unique<QProcess>();
    _process->setProcessChannelMode(QProcess::MergedChannels);
    // Starting from an empty file matters to the wait below: a listening line found there belongs
    // to this run, not to an earlier one.
    _process->setStandardOutputFile(_logPath, QIODevice::Truncate);
    _process->start(binary, args);
    if (!_process->waitForStarted(10000))
        throw std::runtime_error("vexlo-server did not start: " + _process->errorString().toStdString());

    static const QRegularExpression listening(QStringLiteral("listening on http://127\\.0\\.0\\.1:(\\d+)"));
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 15000) {
        const auto m = listening.match(output());
        if (m.hasMatch()) {
            _port = m.captured(1).toInt();
            return;
        }
        if (_process->state() == QProcess::NotRunning)
            break;
        // Serves as the pause between polls, and lets QProcess notice an exit, without running the
        // event loop.
        _process->waitForFinished(10);
    }
    const QString out = output();
    stop();
    throw std::runtime_error("vexlo-server gave no listening line: " + out.toStdString());
}

// Does nothing when there is no process, so it may be called repeatedly.
void ServerProcess::stop(Stop how)
{
    if (!_process)
        return;
    if (_process->state() != QProcess::NotRunning) {
#ifdef Q_OS_WIN
        // QProcess::terminate() has no effect on a Windows console program without an event loop,
        // so both values of `how` kill here.
        _process->kill();
#else
        if (how == Stop::Kill)
            _process->kill();
        else
            _process->terminate();
        // A server that has not exited 5 seconds after being asked to is killed.
        if (!_process->waitForFinished(5000))
            _process->kill();
#endif
        // Collects the exit after a kill, since destroying a QProcess that still runs makes Qt
        // warn and kill it.
        _process->waitForFinished(5000);
    }
    _process.reset();
}

void ServerProcess::restart(Stop how)
{
    stop(how);
    start();
}

bool ServerProcess::isRunning() const
{
    return _process && _process->state() == QProcess::Running;
}

qint64 ServerProcess::processId() const
{
    return isRunning() ? _process->processId() : 0;
}

QUrl ServerProcess::url(const QString &pathAndQuery) const
{
    return QUrl(baseUrl() + pathAndQuery);
}

QString ServerProcess::dataDir() const
{
    return _dataDir;
}

QString ServerProcess::output() const
{
    QFile f(_logPath);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// The previous run's text is put in front, so its line wins if both runs printed one. Without a
// match the result is empty.
QString ServerProcess::demoPassword() const
{
    static const QRegularExpression re(QStringLiteral("demo shop owner: e-mail \\S+ password (\\S+)"));
    QString text = output();
    QFile prev(_logPath + QStringLiteral(".prev"));
    if (prev.open(QIODevice::ReadOnly))
        text.prepend(QString::fromUtf8(prev.readAll()));
    return re.match(text).captured(1);
}

// Made on first use and then kept across restarts, so requests share one manager and its
// connections.
QNetworkAccessManager &ServerProcess::nam()
{
    if (!_nam)
        _nam = std::make_unique<QNetworkAccessManager>();
    return *_nam;
}

// Spins the event loop until the reply is there, so other queued events and timers of the test run
// meanwhile.
base::HttpReply ServerProcess::send(base::HttpRequest request)
{
    return run(base::send(nam(), std::move(request)));
}

base::HttpReply ServerProcess::get(const QString &pathAndQuery, const QString &token)
{
    base::HttpRequest r;
    r.url = url(pathAndQuery);
    // The token is sent raw, without a "Bearer" prefix; an empty one leaves the header out.
    if (!token.isEmpty())
        r.setHeader("Authorization", token.toUtf8());
    return send(std::move(r));
}

base::HttpReply ServerProcess::post(const QString &path, const base::Json &body, const QString &token)
{
    base::HttpRequest r;
    r.method = "POST";
    r.url = url(path);
    r.setJson(body);
    if (!token.isEmpty())
        r.setHeader("Authorization", token.toUtf8());
    return send(std::move(r));
}

base::HttpReply ServerProcess::patch(const QString &path, const base::Json &body, const QString &token)
{
    base::HttpRequest r;
    r.method = "PATCH";
    r.url = url(path);
    r.setJson(body);
    if (!token.isEmpty())
        r.setHeader("Authorization", token.toUtf8());
    return send(std::move(r));
}

base::HttpReply ServerProcess::del(const QString &path, const QString &token)
{
    base::HttpRequest r;
    r.method = "DELETE";
    r.url = url(path);
    if (!token.isEmpty())
        r.setHeader("Authorization", token.toUtf8());
    return send(std::move(r));
}

ServerAccount ServerProcess::signIn(const QString &email, const QString &password)
{
    const auto reply = post(QStringLiteral("/api/collections/users/auth-with-password"),
                            base::Json{{"identity", email.toStdString()}, {"password", password.toStdString()}});
    return accountOf(replyJson(QStringLiteral("sign-in of ") + email, reply), password);
}

ServerAccount ServerProcess::createShopOwner(const QString &email, const QString &password, const base::Json &extra)
{
    const QString address = email.isEmpty()
            ? QStringLiteral("owner%1-%2@test.local").arg(++_accounts).arg(QCoreApplication::applicationPid())
            : email;
    // The extra fields go in first, so e-mail and password set below replace any of the same name.
    base::Json body = extra.is_object() ? extra : base::Json::object();
    body["email"] = address.toStdString();
    body["password"] = password.toStdString();
    body["passwordConfirm"] = password.toStdString();
    replyJson(QStringLiteral("sign-up of ") + address, post(QStringLiteral("/api/collections/users/records"), body));
    return signIn(address, password);
}

// The order is fixed: sign-up yields the id, the restart passes it to the server, and the second
// sign-in fetches a token and record from the restarted server. Ids accumulate, so vendors made
// earlier stay on the command line. The restart also breaks connections that other clients hold
// open.
ServerAccount ServerProcess::createVendor(const QString &email)
{
    // With no vendors listed, value(0) gives an empty string, which the check below refuses.
    const QString address = email.isEmpty() ? _options.vendors.value(0) : email;
    if (address.isEmpty() || !_options.vendors.contains(address))
        throw std::runtime_error("createVendor: the address is not among Options::vendors");
    const ServerAccount made = createShopOwner(address);
    _vendorAccounts << made.uid;
    restart();
    return signIn(address, made.password);
}

ServerAccount ServerProcess::createStaff(const ServerAccount &admin, const QString &role, const QString &email,
                                         const QString &password)
{
    const QString address = email.isEmpty()
            ? QStringLiteral("staff%1-%2@test.local").arg(++_accounts).arg(QCoreApplication::applicationPid())
            : email;
    const base::Json body{{"email", address.toStdString()},
                          {"password", password.toStdString()},
                          {"passwordConfirm", password.toStdString()},
                          {"role", role.toStdString()}};
    // The Admin's token goes with this request, and the body names a role but no shop. The new
    // account then signs in for its own token.
    replyJson(QStringLiteral("staff account ") + address,
              post(QStringLiteral("/api/collections/users/records"), body, admin.token));
    return signIn(address, password);
}

base::Json ServerProcess::createRecord(const QString &collection, const base::Json &fields, const QString &token)
{
    return replyJson(QStringLiteral("create in ") + collection,
                     post(QStringLiteral("/api/collections/%1/records").arg(collection), fields, token));
}

// Returns the id that faultUses() and the two waits take.
int ServerProcess::addFault(const ServerFault &fault)
{
    base::Json body{{"method", fault.method.toStdString()},
                    {"path", fault.path.toStdString()},
                    {"status", fault.status},
                    {"delayMs", fault.delayMs},
                    {"drop", fault.drop},
                    {"times", fault.times}};
    // Body and content type are sent only when a body is set, so a content type alone has no
    // effect.
    if (!fault.body.isEmpty()) {
        body["body"] = fault.body.toStdString();
        body["contentType"] = fault.contentType.toStdString();
    }
    return int(replyJson(QStringLiteral("fault"), post(QStringLiteral("/api/vexlo/faults"), body)).value("id", 0));
}

void ServerProcess::clearFaults()
{
    // Success here is 204 without a body, which replyJson() would refuse.
    const auto reply = del(QStringLiteral("/api/vexlo/faults"));
    if (reply.status != 204)
        refuse(QStringLiteral("clearing faults"), reply);
}

ServerProcess::FaultUses ServerProcess::faultUses(int id)
{
    const base::Json j = replyJson(QStringLiteral("fault uses"), get(QStringLiteral("/api/vexlo/faults/%1").arg(id)));
    return {j.value("taken", 0), j.value("finished", 0)};
}

// Each poll is a blocking request of its own. The count runs from when the fault was added, so
// waiting for a second request needs n = 2, not another wait with n = 1. The time-out is used as
// given, without waitScale().
bool ServerProcess::waitForFaultTaken(int id, int n, int timeoutMs)
{
    return QTest::qWaitFor([&] { return faultUses(id).taken >= n; }, timeoutMs);
}

// Differs from the wait above for a delayed request, which counts as taken while it is held and as
// finished only once handled.
bool ServerProcess::waitForFaultFinished(int id, int n, int timeoutMs)
{
    return QTest::qWaitFor([&] { return faultUses(id).finished >= n; }, timeoutMs);
}

void ServerProcess::releaseFaults()
{
    const auto reply = post(QStringLiteral("/api/vexlo/faults/release"), base::Json::object());
    if (reply.status != 204)
        refuse(QStringLiteral("releasing faults"), reply);
}

int ServerProcess::closeRealtimeStreams()
{
    return int(replyJson(QStringLiteral("closing streams"),
                         post(QStringLiteral("/api/vexlo/faults/close-streams"), base::Json::object()))
                       .value("closed", 0));
}

} // namespace testsupport
