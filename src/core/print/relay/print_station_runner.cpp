#include "core/print/relay/print_station_runner.h"

#include "base/async.h"
#include "base/error.h"
#include "base/json_reader.h"
#include "core/common/field_reader.h"
#include "core/print/relay/print_relay.h"

#include <QPointer>
#include <QScopeGuard>

#include <algorithm>
#include <optional>
#include <cmath>

namespace core {

namespace {

// `ms` truncated to a whole number; none when missing, not a number or beyond any clock.
std::optional<qint64> jobMs(const base::Json &job)
{
    constexpr double kLimit = 9007199254740992.0; // 2^53: every whole number up to it is exact
    const auto it = job.find("ms");
    if (it == job.end() || !it->is_number())
        return std::nullopt;
    const double ms = it->get<double>();
    if (!std::isfinite(ms) || ms < 0 || ms > kLimit)
        return std::nullopt;
    return qint64(std::trunc(ms));
}

// A job's time within the stale window either side of now: older jobs only take up room, and
// one from the future would never grow stale.
bool inWindow(const base::Json &job, qint64 now)
{
    const std::optional<qint64> ms = jobMs(job);
    return ms && now - *ms <= PrintStationRunner::kStaleMs && *ms - now <= PrintStationRunner::kStaleMs;
}

// The parts of a job that carry what is printed.
constexpr const char *kPrintedParts[] = {"order", "png", "bytes", "qr", "qrData"};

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
    onChanged();
}

void PrintStationRunner::stop()
{
    if (_sub)
        QObject::disconnect(_sub);
    _sub = {};
}

void PrintStationRunner::onChanged()
{
    base::spawn([](PrintStationRunner *self) -> QCoro::Task<> { co_await self->process(); }(this),
            QStringLiteral("print station"));
}

std::vector<base::Json> PrintStationRunner::takeableJobs(const QString &me)
{
    std::vector<base::Json> jobs;
    const std::vector<base::Json> listed = _callbacks.listJobs();
    const qint64 now = _clock.nowMs();
    for (const base::Json &job : listed) {
        const QString id = base::jAnyText(job, "id");
        // Invariant 4, on every pass: whatever its status or sender, and whether this runner
        // took it already, a stale job or one out of any clock's range goes.
        if (!inWindow(job, now)) {
            _seen.insert(id);
            _callbacks.deleteJob(id);
            continue;
        }
        if (_seen.contains(id))
            continue;
        if (base::jAnyText(job, "status") == u"new" && !isOwn(job, me))
            jobs.push_back(job);
    }
    std::stable_sort(jobs.begin(), jobs.end(), [](const base::Json &a, const base::Json &b) {
        return jobMs(a).value_or(0) < jobMs(b).value_or(0);
    });
    return jobs;
}

QString PrintStationRunner::senderDevice(const base::Json &job)
{
    return base::jAnyText(job, "sentDevice");
}

bool PrintStationRunner::isOwn(const base::Json &job, const QString &me)
{
    const QString sender = senderDevice(job);
    // A server that stamps no sender leaves only the job's own word, which is taken here
    // alone: believing it can only make this station leave a job to another one.
    return sender.isEmpty() ? base::jAnyText(job, "fromId") == me : sender == me;
}

bool PrintStationRunner::withinBudget(const QString &sender)
{
    const qint64 now = _clock.nowMs();
    std::deque<qint64> &taken = _taken[sender];
    while (!taken.empty() && now - taken.front() >= kBudgetWindowMs)
        taken.pop_front();
    if (qsizetype(taken.size()) >= kJobBudget)
        return false;
    taken.push_back(now);
    return true;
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
        _rerun = false;
        if (!PrintRelay::isStation(_prefs))
            break;
        const QString me = PrintRelay::deviceId(_prefs, _secure);
        std::vector<base::Json> jobs = takeableJobs(me);
        for (base::Json &job : jobs) {
            const QString id = base::jAnyText(job, "id");
            const QString from = base::jAnyText(job, "from");
            _seen.insert(id);
            // Earlier prints of this pass took time: a job can have gone stale meanwhile.
            if (!inWindow(job, _clock.nowMs())) {
                _callbacks.deleteJob(id);
                continue;
            }
            std::optional<QString> error;
            // The server names the account that wrote the job (`sentBy`), so one account's jobs
            // never spend another's budget, and the device when the session names one.
            if (!withinBudget(base::jAnyText(job, "sentBy") + u'|' + senderDevice(job))) {
                error = QStringLiteral("ສົ່ງງານພິມຖີ່ເກີນໄປ — ລໍຖ້າຈັກໜ້ອຍແລ້ວສົ່ງໃໝ່");
            } else {
                _callbacks.updateJob(id, statusFields("printing", me));
                try {
                    // The pass's own copy: the callbacks go with the runner if the screen closes.
                    const std::function<QCoro::Task<>(base::Json)> print = _callbacks.printJob;
                    auto printing = print(job);
                    co_await printing;
                } catch (const std::exception &e) {
                    error = base::errorText(e);
                }
            }
            if (!self)
                co_return printed; // the screen closed during the print
            if (!error) {
                _callbacks.deleteJob(id);
                ++printed;
            } else {
                base::Json fields = statusFields("error", me);
                fields["error"] = error->toStdString();
                // The sender reads only the status and the error: what was to be printed goes,
                // so a refused job of a megabyte does not weigh on every later listing.
                for (const char *heavy : kPrintedParts)
                    if (job.contains(heavy))
                        fields[heavy] = nullptr;
                _callbacks.updateJob(id, std::move(fields));
            }
            _callbacks.onResult(from, error);
            if (!self)
                co_return printed;
        }
    } while (_rerun && _sub);
    co_return printed;
}

} // namespace core

#include "moc_print_station_runner.cpp"
