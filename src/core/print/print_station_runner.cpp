/*
 * Prints jobs that other devices have queued, one at a time and oldest first. A change notice
 * starts a pass, which lists the jobs, drops stale ones, and marks, prints and settles each of the
 * rest through the callbacks. Only one pass runs at a time; notices arriving meanwhile ask it for
 * another round. The runner may be destroyed while a print is awaited, so the pass checks for that
 * before touching members again.
 */
#include "core/print/print_station_runner.h"

#include "base/async.h"
#include "base/error.h"
#include "base/json_reader.h"
#include "core/common/field_reader.h"
#include "core/print/print_relay.h"

#include <QPointer>
#include <QScopeGuard>

#include <algorithm>
#include <cmath>

namespace core {

namespace {

// `ms` truncated to a whole number; 0 when missing or not a number.
qint64 jobMs(const base::Json &job)
{
    const auto it = job.find("ms");
    if (it == job.end() || !it->is_number())
        return 0;
    const double ms = it->get<double>();
    // Infinity and NaN have no integer value, so converting them would be undefined. A time of 0
    // makes the job as old as the clock's whole reading.
    return std::isfinite(ms) ? qint64(std::trunc(ms)) : 0;
}

// Built outside the coroutine: GCC 12 mishandles braced JSON temporaries in a coroutine frame.
base::Json statusFields(const char *status, const QString &by)
{
    base::Json fields = base::Json::object();
    fields["status"] = status;
    fields["by"] = by.toStdString();
    return fields;
}

} // namespace

PrintStationRunner::PrintStationRunner(Callbacks callbacks, base::Prefs &prefs, base::Clock &clock,
        base::Random &secure, QObject *parent)
    : QObject(parent)
    , _callbacks(std::move(callbacks))
    , _prefs(prefs)
    , _clock(clock)
    , _secure(secure)
{ }

PrintStationRunner::~PrintStationRunner()
{
    stop();
}

void PrintStationRunner::start()
{
    if (_sub)
        return;
    _sub = _callbacks.changes(this, [this] { onChanged(); });
    // Picks up jobs already waiting; subscribing first leaves no gap in which a new one goes
    // unnoticed.
    onChanged();
}

void PrintStationRunner::stop()
{
    if (_sub)
        QObject::disconnect(_sub);
    // Cleared so that start() can subscribe again and a running pass begins no further round.
    _sub = {};
}

void PrintStationRunner::onChanged()
{
    // The runner is a parameter and not a capture: parameters are copied into the coroutine frame,
    // while captures would die with the temporary lambda at the first suspension.
    base::spawn([](PrintStationRunner *self) -> QCoro::Task<> { co_await self->process(); }(this),
            QStringLiteral("print station"));
}

std::vector<base::Json> PrintStationRunner::takeableJobs(const QString &me)
{
    std::vector<base::Json> jobs;
    const std::vector<base::Json> listed = _callbacks.listJobs();
    for (const base::Json &job : listed) {
        const QString id = base::jAnyText(job, "id");
        if (_seen.contains(id))
            continue;
        // Invariant 4: whatever its status or sender, a stale job only takes up room.
        if (_clock.nowMs() - jobMs(job) > kStaleMs) {
            _seen.insert(id);
            _callbacks.deleteJob(id);
            continue;
        }
        // Jobs passed over here are not marked seen, so later rounds look at them again until they
        // go stale.
        if (base::jAnyText(job, "status") == u"new" && base::jAnyText(job, "fromId") != me)
            jobs.push_back(job);
    }
    // Stable, so jobs with equal times keep their listed order.
    std::stable_sort(jobs.begin(), jobs.end(),
            [](const base::Json &a, const base::Json &b) { return jobMs(a) < jobMs(b); });
    return jobs;
}

QCoro::Task<int> PrintStationRunner::process()
{
    if (_running) {
        _rerun = true;
        co_return 0;
    }
    _running = true;
    QPointer<PrintStationRunner> self(this);
    auto done = qScopeGuard([self] {
        if (self)
            self->_running = false;
    });
    int printed = 0;
    do {
        // Cleared before listing, so a change during this round brings another.
        _rerun = false;
        if (!PrintRelay::isStation(_prefs))
            break;
        const QString me = PrintRelay::deviceId(_prefs, _secure);
        std::vector<base::Json> jobs = takeableJobs(me);
        for (base::Json &job : jobs) {
            const QString id = base::jAnyText(job, "id");
            const QString from = base::jAnyText(job, "from");
            // Marked before the wait, so no later round prints it twice; a failed job is not
            // retried by this runner either.
            _seen.insert(id);
            // Earlier prints of this pass took time: a job can have gone stale meanwhile.
            if (_clock.nowMs() - jobMs(job) > kStaleMs) {
                _callbacks.deleteJob(id);
                continue;
            }
            _callbacks.updateJob(id, statusFields("printing", me));
            std::optional<QString> error;
            try {
                // The pass's own copy: the callbacks go with the runner if the screen closes.
                const std::function<QCoro::Task<>(base::Json)> print = _callbacks.printJob;
                auto printing = print(job);
                co_await printing;
            } catch (const std::exception &e) {
                error = base::errorText(e);
            }
            if (!self)
                co_return printed; // the screen closed during the print
            if (!error) {
                _callbacks.deleteJob(id);
                ++printed;
            } else {
                base::Json fields = statusFields("error", me);
                fields["error"] = error->toStdString();
                _callbacks.updateJob(id, std::move(fields));
            }
            _callbacks.onResult(from, error);
            // The result callback may also have destroyed the runner.
            if (!self)
                co_return printed;
        }
    } while (_rerun && _sub);
    co_return printed;
}

} // namespace core
