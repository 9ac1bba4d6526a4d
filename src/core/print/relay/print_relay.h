#pragma once

// The print relay lets a device without a printer of its own print through another device of
// the shop: the sender stores a job document in the shop's collection `print_jobs`, the shop's
// sync carries it, and a device acting as print station prints and deletes it. Here the
// sender's side, this device's relay identity and the station switch. The composition root
// makes one relay for the program and lends it to printing (PrintContext) and to the sale
// screen, which registers its writer on it. Event-loop thread.

#include "base/clock.h"
#include "base/json.h"
#include "base/prefs.h"
#include "base/random.h"

#include <QCoro/QCoroTask>

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace core {

// What sending needs: preferences, the time, the secure source of the device id and an ordinary
// generator for the job ids' random part.
struct RelayContext
{
    base::Prefs &prefs;
    base::Clock &clock;
    base::Random &secure;
    base::Random *ordinary = nullptr; // null: the relay's own generator, seeded once
};

class PrintRelay
{
public:
    // Stores a job (document id, job map without the id) in the shop's `print_jobs`.
    using Writer = std::function<QCoro::Task<>(QString id, base::Json job)>;

    static constexpr qsizetype kMaxBase64 = 1800000;
    // How long a sender waits for a station to answer its job.
    static constexpr qint64 kAnswerMs = 20000;
    // The sender's own jobs older than this are removed when it sends the next one: whoever
    // watched them has long given up.
    static constexpr qint64 kExpireMs = 2 * kAnswerMs;

    // No writer yet; the job ids' generator is seeded from `secure`.
    explicit PrintRelay(base::Random &secure);
    PrintRelay(const PrintRelay &) = delete;
    PrintRelay &operator=(const PrintRelay &) = delete;

    // How the sender follows its jobs in the shop's collection once stored.
    struct Watch
    {
        // The job as this device holds it now; none once deleted (a station deletes what it
        // printed).
        std::function<std::optional<base::Json>(QString id)> read;
        std::function<void(QString id)> remove;
        // Every job of the collection, for the expiry of this device's own.
        std::function<std::vector<base::Json>()> list;
    };

    // The sale screen registers its writer when it opens; the token clears it again only
    // while it is still the registered one. With a watch, a send completes only once a
    // station printed the job, and fails with the station's reason, or when no station
    // answered within kAnswerMs; the sender removes a job that failed or that no station took.
    quint64 setWriter(Writer writer, Watch watch = {});
    void clearWriter(quint64 token);
    bool hasWriter() const;

    // This device relays its jobs: a writer registered and `print_relay_send` on. A print
    // of a relayed job never asks: its own context says it prints here (PrintContext).
    bool sending(const base::Prefs &prefs) const;
    // `print_relay_station`.
    static bool isStation(const base::Prefs &prefs);

    // The preference `print_relay_device_name` when set, else "Windows · " and the first four
    // characters of the device id in upper case. The device id (`print_relay_device_id`) is
    // made once from a secure source and saved.
    static QCoro::Task<QString> deviceName(base::Prefs &prefs, base::Random &random);
    static QString deviceId(base::Prefs &prefs, base::Random &random);

    // Jobs of kind "png", "raw" and "kitchen". They fail when no writer is registered or a part
    // is too large for the relay; nothing is stored then.
    // The relay must outlive the send.
    QCoro::Task<> sendPng(RelayContext ctx, QByteArray png, QString paper, std::optional<QString> qrData,
                          std::optional<QByteArray> qrPng);
    QCoro::Task<> sendRaw(RelayContext ctx, QByteArray bytes, QString paper);
    QCoro::Task<> sendKitchen(RelayContext ctx, base::Json order, std::optional<QString> onlyStation);

    // Standard base64; fails with the size message above 1,800,000 characters.
    static QString b64(const QByteArray &bytes);
    // "pj_" + ms + "_" + the first 6 characters of the device id + the random number in base 36.
    static QString jobId(qint64 ms, const QString &deviceId, quint32 random);

private:
    QCoro::Task<> send(RelayContext ctx, base::Json job);
    static QCoro::Task<> awaitAnswer(RelayContext ctx, Watch watch, QString id);
    static void expireOwn(const Watch &watch, const QString &deviceId, qint64 now);

    Writer _writer;
    Watch _watch;
    quint64 _token = 0;
    quint64 _nextToken = 1;
    base::SeededRandom _ordinary;
};

} // namespace core
