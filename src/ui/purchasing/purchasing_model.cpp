/*
 * Holds the purchasing screen's state and runs its server commands as coroutines. Loads end in
 * reload, which replaces the records and flags and then signals changed; post and retry also
 * finish through it, and that is what clears the busy flag they set. Each coroutine keeps its own
 * hold on the api and tests a QPointer after waiting, because the model may be deleted meanwhile.
 * The repository is only referenced and must outlive any running command.
 */
#include "ui/purchasing/purchasing_model.h"

#include "base/clock.h"
#include "data/purchasing/purchasing_api.h"
#include "data/store/pos_repository.h"

namespace ui {

using base::Json;

namespace {

// A base::Error carries its text as a QString; what() of any other exception is read as UTF-8.
QString failureText(const std::exception &e)
{
    if (const auto *err = dynamic_cast<const base::Error *>(&e))
        return err->message();
    return QString::fromUtf8(e.what());
}

} // namespace

PurchasingModel::PurchasingModel(std::unique_ptr<data::PurchasingApi> api,
        data::PosRepository &repo, const base::Clock &clock, QString currency, QObject *parent)
    : QObject(parent)
    , _api(std::move(api))
    , _repo(repo)
    , _clock(clock)
    , _currency(std::move(currency))
{}

// Disposes the api explicitly, because a coroutine still waiting may share it and keep the object
// alive after the model has gone.
PurchasingModel::~PurchasingModel()
{
    _api->dispose();
}

// Signals even when the tab stays the same, so choosing the current tab again closes an opened
// supplier.
void PurchasingModel::setTab(const QString &tab)
{
    _tab = tab;
    _selectedSupplier.reset();
    Q_EMIT changed();
}

QStringList PurchasingModel::tabs() const
{
    QStringList out{QStringLiteral("home"), QStringLiteral("suppliers"), QStringLiteral("docs")};
    // Keeping the current tab listed means a reload that no longer has stock does not move the
    // user off the stock view.
    if (_records.hasStock() || _tab == QLatin1String("stock"))
        out << QStringLiteral("stock");
    return out;
}

// Replaces the whole state from one result. Entries that are not objects are dropped, missing
// items give empty records, and the module counts as enabled only on a real boolean true.
void PurchasingModel::apply(const Json &result)
{
    std::vector<Json> items;
    const auto it = result.find("items");
    if (it != result.end() && it->is_array())
        for (const Json &r : *it)
            if (r.is_object())
                items.push_back(r);
    _records = core::purchasing::Records(std::move(items));
    const auto en = result.find("enabled");
    _enabled = en != result.end() && en->is_boolean() && en->get<bool>();
    const auto loaded = result.find("loadedMs");
    _loadedMs = loaded != result.end() && loaded->is_number_integer() ? std::optional(loaded->get<qint64>())
                                                                       : std::nullopt;
}

void PurchasingModel::setBusy(bool busy)
{
    _busy = busy;
    Q_EMIT changed();
}

QCoro::Task<> PurchasingModel::reload()
{
    QPointer<PurchasingModel> self(this);
    std::shared_ptr<data::PurchasingApi> api = _api;
    setBusy(true);
    try {
        auto loading = api->load();
        const Json result = co_await loading;
        if (!self)
            co_return;
        apply(result);
        _offline = false;
        _error.reset();
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        // Without a cached copy the records already shown stay as they are.
        if (const std::optional<Json> copy = api->cached())
            apply(*copy);
        // Set for a refusal by the server as well as a lost connection, so post stays shut until a
        // reload succeeds.
        _offline = true;
        const auto *refused = dynamic_cast<const data::PurchasingRejected *>(&e);
        _error = refused ? refused->message() : QStringLiteral("ເຊື່ອມຕໍ່ບໍ່ໄດ້ — ສະແດງຂໍ້ມູນທີ່ເກັບໄວ້");
    }
    // Read after success and failure alike, and before setBusy, whose signal makes the screen draw
    // all of these fields together.
    _pending = api->hasPending();
    setBusy(false);
}

QCoro::Task<bool> PurchasingModel::post(QString action, Json body, std::function<void()> onSuccess)
{
    if (_busy || _offline || _pending)
        co_return false;
    QPointer<PurchasingModel> self(this);
    std::shared_ptr<data::PurchasingApi> api = _api;
    // A local reference, because the pull further down runs even when the model, and _repo with
    // it, is gone.
    data::PosRepository &repo = _repo;
    setBusy(true);
    bool accepted = false;
    try {
        auto pushing = repo.syncNow();
        co_await pushing;
        // A sync can also report failure through lastError without throwing; the throw here skips
        // the submit, so no command is sent ahead of unsynced POS data.
        if (repo.lastError())
            throw base::Error(QStringLiteral("ຊິງຂໍ້ມູນ POS ກ່ອນບໍ່ສຳເລັດ"));
        auto submitting = api->submit(std::move(action), std::move(body));
        co_await submitting;
        // Set before onSuccess runs, so an exception from that callback cannot turn an accepted
        // command into a refused one.
        accepted = true;
        if (onSuccess)
            onSuccess();
        if (self)
            Q_EMIT message(QStringLiteral("ບັນທຶກແລ້ວ"));
    } catch (const std::exception &e) {
        if (self)
            Q_EMIT message(failureText(e));
    }
    // A failed pull gets its own message but leaves the result true, since the server already
    // holds the command. A missing report, or one without a message, counts as pulled.
    if (accepted) {
        bool pulled = true;
        try {
            auto pulling = repo.pullNow();
            const std::optional<local_core::PullReport> report = co_await pulling;
            pulled = !report || !report->message;
        } catch (const std::exception &) {
            pulled = false;
        }
        if (!pulled && self)
            Q_EMIT message(QStringLiteral("ບັນທຶກແລ້ວ — ຍອດ POS ລໍຊິງ"));
    }
    if (!self)
        co_return accepted;
    // Runs after a failure too, which picks up a command left pending and ends the busy state.
    auto reloading = reload();
    co_await reloading;
    co_return accepted;
}

QCoro::Task<> PurchasingModel::retry()
{
    QPointer<PurchasingModel> self(this);
    std::shared_ptr<data::PurchasingApi> api = _api;
    data::PosRepository &repo = _repo;
    setBusy(true);
    try {
        auto sending = api->retry();
        co_await sending;
        auto pulling = repo.pullNow();
        const std::optional<local_core::PullReport> report = co_await pulling;
        // Turned into an exception so that a failed pull is shown the same way as a failed send.
        if (report && report->message)
            throw base::Error(*report->message);
    } catch (const std::exception &e) {
        if (self)
            Q_EMIT message(failureText(e));
    }
    if (!self)
        co_return;
    auto reloading = reload();
    co_await reloading;
}

} // namespace ui

#include "moc_purchasing_model.cpp"
