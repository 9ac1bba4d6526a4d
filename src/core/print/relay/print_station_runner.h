#pragma once

// The print station's worker: while the sale screen is open on a device acting as print
// station, it watches the shop's `print_jobs`, prints each new job of another device on this
// device's printers (oldest first, one at a time) and deletes it.
//
// A job document moves so (the sender stores it "new"):
//
//   new ──process()──▶ printing ──printed──▶ deleted
//                         └──────failed────▶ error (with `by` and `error`)
//   any status, older than 30 minutes, or more than 30 minutes ahead, or with no usable time
//       ──process()──▶ deleted, unprinted, no result
//   new, beyond its sender's budget ──process()──▶ error
//
// Invariants:
//  1. Passes never overlap: a change during a pass only asks the running pass for one more
//     round, however many changes arrive.
//  2. A job is taken at most once per runner (`_seen` only grows).
//  3. A station never takes its own device's jobs; they wait for another station. A job's
//     device is the one the server recorded for the session that wrote it (`sentDevice`);
//     what the job names (`fromId`) never stands for its sender, and only marks a job as the
//     station's own where the server recorded no sender.
//  4. Nothing outlives 30 minutes in the collection: a job a stopped station left "printing",
//     or one that failed, would otherwise stay on every device of the shop for good. Every
//     pass applies it to every job, seen or not.
//  5. A sending device gets at most kJobBudget jobs taken per minute, counted per account
//     that wrote them (`sentBy`, set by the server) and their device as in invariant 3.
//  6. A job that failed keeps its status and error but not what was to be printed.
//
// Owned by the sale screen; event-loop thread.

#include "base/clock.h"
#include "base/json.h"
#include "base/prefs.h"
#include "base/random.h"

#include <QCoro/QCoroTask>

#include <QHash>
#include <QMetaObject>
#include <QObject>
#include <QSet>
#include <QString>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace core {

class PrintStationRunner : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 kStaleMs = 30 * 60 * 1000;
    // Jobs taken from one sending device within a minute; more fail unprinted, so that one
    // device cannot keep the station's printer busy or run it out of paper.
    static constexpr qsizetype kJobBudget = 20;
    static constexpr qint64 kBudgetWindowMs = 60 * 1000;

    // What the runner works on: the shop's `print_jobs` collection and this device's printing.
    struct Callbacks
    {
        // Calls `fired` (with `context` alive) whenever the collection changes, here or by sync.
        std::function<QMetaObject::Connection(QObject *context, std::function<void()> fired)>
                changes;
        // The live documents, each with its `id`.
        std::function<std::vector<base::Json>()> listJobs;
        // After each job taken: the sender's name and the error's text, or none when printed.
        std::function<void(QString from, std::optional<QString> error)> onResult;
        // Prints one job; throws when it did not print.
        std::function<QCoro::Task<>(base::Json job)> printJob;
        std::function<void(QString id)> deleteJob;
        // Merges the fields into the document.
        std::function<void(QString id, base::Json fields)> updateJob;
    };

    // Stopped until start(). The preferences give the station switch and this device's id.
    PrintStationRunner(Callbacks callbacks, base::Prefs &prefs,
            base::Clock &clock, base::Random &secure, QObject *parent = nullptr);
    ~PrintStationRunner() override;

    // Watches the collection (once) and starts a pass without waiting for it.
    void start();
    // Stops watching; a pass in progress prints the rest of its list and asks for no other.
    void stop();
    bool isStarted() const { return bool(_sub); }

    // One pass; the number of jobs it printed, 0 when it only asked the running pass for
    // another round. A failure to list, to read the settings or to mark a job escapes it.
    QCoro::Task<int> process();

private:
    void onChanged();
    // Deletes the stale jobs not seen yet; the new jobs of other devices not seen yet, oldest
    // first.
    std::vector<base::Json> takeableJobs(const QString &me);
    // Counts a job of `sender` against its budget; false when the budget is spent.
    bool withinBudget(const QString &sender);
    // The sending device of `job` as the server recorded it, empty when it recorded none
    // (invariant 3).
    static QString senderDevice(const base::Json &job);
    static bool isOwn(const base::Json &job, const QString &me);

    Callbacks _callbacks;
    base::Prefs &_prefs;
    base::Clock &_clock;
    base::Random &_secure;
    QMetaObject::Connection _sub;
    bool _running = false;
    bool _rerun = false;
    QSet<QString> _seen;
    QHash<QString, std::deque<qint64>> _taken; // when each sender's recent jobs were taken
};

} // namespace core
