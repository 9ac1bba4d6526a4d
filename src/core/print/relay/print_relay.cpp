/*
 * Hands print jobs to another device through a registered writer and waits for the outcome. Each
 * public send function builds a job map of its kind and passes it to send, which stamps it with
 * status, time and sender, clears this device's expired jobs and stores it. When the watch can
 * read jobs back, awaitAnswer then polls until the job is gone, has failed or has run out of time.
 * The writer, its watch and the token are shared state that changes together.
 */
#include "core/print/relay/print_relay.h"

#include "base/error.h"
#include "base/json_reader.h"
#include "core/print/print_prefs.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace core {

namespace {

// Has 32 characters, without l, o, 0 and 1, which are easily misread; ten of them give 2^50
// possible ids.
constexpr QStringView kIdAlphabet = u"abcdefghijkmnpqrstuvwxyz23456789";
// Equals 2^20, so the random part of a job id takes at most four base-36 digits (36^4 is
// 1,679,616).
constexpr quint32 kIdRandomBound = 1048576; // 0 … 1,048,575

} // namespace

PrintRelay::PrintRelay(base::Random &secure)
    : _ordinary(secure.bounded(0xFFFFFFFFu))
{ }

// A new registration replaces the old one, whose token then no longer matches. If one screen got
// token 1 and the next got 2, a late clearWriter(1) leaves the second writer in place. Token 0
// stands for no registration.
quint64 PrintRelay::setWriter(Writer writer, Watch watch)
{
    _writer = std::move(writer);
    _watch = std::move(watch);
    _token = _nextToken++;
    return _token;
}

void PrintRelay::clearWriter(quint64 token)
{
    if (_token == token) {
        _writer = nullptr;
        _watch = {};
        _token = 0;
    }
}

bool PrintRelay::hasWriter() const { return bool(_writer); }

bool PrintRelay::sending(const base::Prefs &prefs) const
{
    return hasWriter() && printPrefs::relaySend.read(prefs);
}

bool PrintRelay::isStation(const base::Prefs &prefs) { return printPrefs::relayStation.read(prefs); }

QString PrintRelay::deviceId(base::Prefs &prefs, base::Random &random)
{
    QString id = printPrefs::relayDeviceId.read(prefs);
    // The id is written as soon as it is made, because expireOwn recognises this device's jobs by
    // it on later sends.
    if (id.isEmpty()) {
        id = random.chars(10, kIdAlphabet);
        printPrefs::relayDeviceId.write(prefs, id);
    }
    return id;
}

QCoro::Task<QString> PrintRelay::deviceName(base::Prefs &prefs, base::Random &random)
{
    const QString name = printPrefs::relayDeviceName.read(prefs).trimmed();
    if (!name.isEmpty())
        co_return name;
    // The id "k7mq2x9abc" gives "Windows · K7MQ". This call can create and save the id.
    co_return QStringLiteral("Windows · ") + deviceId(prefs, random).left(4).toUpper();
}

QString PrintRelay::b64(const QByteArray &bytes)
{
    QByteArray text = bytes.toBase64();
    // The limit applies to the encoded text, where 3 bytes become 4 characters: 1,350,000 bytes
    // just fit, and one more byte gives 1,800,004 characters and throws. The message shows the
    // size before encoding.
    if (text.size() > kMaxBase64) {
        const qint64 kb = std::llround(double(bytes.size()) / 1024.0);
        throw base::Error(QStringLiteral("ໃບນີ້ຍາວເກີນ ສົ່ງໄປສະຖານີພິມບໍ່ໄດ້ (%1 KB)").arg(kb),
                          QStringLiteral("relay job part of %1 bytes").arg(bytes.size()));
    }
    return QString::fromLatin1(text);
}

// For example, 1000, "k7mq2x9abc" and 35 give "pj_1000_k7mq2xz".
QString PrintRelay::jobId(qint64 ms, const QString &deviceId, quint32 random)
{
    return QStringLiteral("pj_%1_%2%3").arg(ms).arg(deviceId.left(6), QString::number(random, 36));
}

QCoro::Task<> PrintRelay::sendPng(RelayContext ctx, QByteArray png, QString paper, std::optional<QString> qrData,
                                  std::optional<QByteArray> qrPng)
{
    base::Json job = base::Json::object();
    job["kind"] = "png";
    job["paper"] = paper.toStdString();
    // Both images are encoded before send is called, so one that is too large throws before
    // anything is stored.
    job["png"] = b64(png).toStdString();
    if (qrPng)
        job["qr"] = b64(*qrPng).toStdString();
    if (qrData && !qrData->isEmpty())
        job["qrData"] = qrData->toStdString();
    co_await send(ctx, std::move(job));
}

QCoro::Task<> PrintRelay::sendRaw(RelayContext ctx, QByteArray bytes, QString paper)
{
    base::Json job = base::Json::object();
    job["kind"] = "raw";
    job["paper"] = paper.toStdString();
    job["bytes"] = b64(bytes).toStdString();
    co_await send(ctx, std::move(job));
}

QCoro::Task<> PrintRelay::sendKitchen(RelayContext ctx, base::Json order, std::optional<QString> onlyStation)
{
    base::Json job = base::Json::object();
    job["kind"] = "kitchen";
    // A copy of plain values only, as the station will read it.
    job["order"] = base::Json::parse(order.dump());
    // Empty text is passed on, unlike none, because kitchenJobs tells them apart: empty asks for
    // one slip of every line.
    if (onlyStation)
        job["onlyStation"] = onlyStation->toStdString();
    co_await send(ctx, std::move(job));
}

QCoro::Task<> PrintRelay::send(RelayContext ctx, base::Json job)
{
    // Copies, because the relay's own writer and watch can be replaced or cleared while this
    // coroutine is suspended; the job is then still followed in the collection it was written to.
    Writer writer = _writer;
    Watch watch = _watch;
    if (!writer)
        throw base::Error(QStringLiteral("ສົ່ງງານພິມບໍ່ໄດ້ — ເປີດໜ້າຂາຍກ່ອນ"), QStringLiteral("no relay writer"));
    const qint64 ms = ctx.clock.nowMs();
    const QString id = deviceId(ctx.prefs, ctx.secure);
    base::Random &random = ctx.ordinary ? *ctx.ordinary : _ordinary;
    const QString docId = jobId(ms, id, random.bounded(kIdRandomBound));
    job["status"] = "new";
    job["ms"] = ms;
    job["fromId"] = id.toStdString();
    job["from"] = (co_await deviceName(ctx.prefs, ctx.secure)).toStdString();
    expireOwn(watch, id, ms);
    co_await writer(docId, std::move(job));
    // Without a reader the send is complete once the writer has finished.
    if (watch.read) {
        auto answer = awaitAnswer(ctx, std::move(watch), docId);
        co_await answer;
    }
}

void PrintRelay::expireOwn(const Watch &watch, const QString &deviceId, qint64 now)
{
    if (!watch.list || !watch.remove)
        return;
    const std::vector<base::Json> jobs = watch.list();
    for (const base::Json &job : jobs) {
        // Other senders may still be waiting for their jobs, so those are left alone.
        if (base::jAnyText(job, "fromId") != deviceId)
            continue;
        const auto ms = job.find("ms");
        // With a limit of 40,000 ms, a job aged exactly 40,000 stays and one aged 40,001 goes. The
        // negated comparison also counts a time that is NaN as old.
        const bool old = ms == job.end() || !ms->is_number() || !(now - ms->get<double>() <= double(kExpireMs));
        if (old)
            watch.remove(base::jAnyText(job, "id"));
    }
}

QCoro::Task<> PrintRelay::awaitAnswer(RelayContext ctx, Watch watch, QString id)
{
    constexpr qint64 kPollMs = 250;
    const qint64 until = ctx.clock.nowMs() + kAnswerMs;
    const qint64 seconds = kAnswerMs / 1000;
    // The job is read before the deadline is checked, so an answer that arrives during the last
    // pause still counts.
    for (;;) {
        const std::optional<base::Json> stored = watch.read(id);
        if (!stored)
            co_return; // printed: the station deleted it
        const QString status = base::jAnyText(*stored, "status");
        if (status == u"error") {
            if (watch.remove)
                watch.remove(id);
            throw base::Error(QStringLiteral("ສະຖານີພິມພິມບໍ່ອອກ: ") + base::jAnyText(*stored, "error"),
                    QStringLiteral("the print station failed job ") + id);
        }
        if (ctx.clock.nowMs() >= until) {
            // Still "new" means no station has marked it; removing it keeps a station that appears
            // later from printing a slip already reported as failed.
            if (status == u"new") {
                if (watch.remove)
                    watch.remove(id);
                throw base::Error(QStringLiteral("ບໍ່ມີສະຖານີພິມຮັບງານພາຍໃນ %1 ວິນາທີ").arg(seconds),
                        QStringLiteral("no print station took job ") + id);
            }
            // The job is not removed here, since a station has taken it and may still be printing;
            // expireOwn clears it on a later send.
            throw base::Error(QStringLiteral("ສະຖານີພິມຮັບງານແລ້ວ ແຕ່ບໍ່ແຈ້ງຜົນພາຍໃນ %1 ວິນາທີ").arg(seconds),
                    QStringLiteral("the print station did not answer for job ") + id);
        }
        co_await base::delay(ctx.clock, kPollMs);
    }
}

} // namespace core
