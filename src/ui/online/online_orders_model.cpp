/*
 * Shows the local store's online orders as a sorted list with tab counts, buyer history and a
 * selection, all rebuilt by load() at each store change. Actions do not edit that list: they send
 * a request to the storefront and pull, and the new state returns through the store's listener.
 * Confirming, and undoing an order already recorded, also pass the storefront's reply to the sync
 * object that keeps the sale records. Each coroutine holds the model weakly and checks it after an
 * await before using members again.
 */
#include "ui/online/online_orders_model.h"

#include "base/async.h"
#include "base/clock.h"
#include "base/error.h"
#include "base/json_reader.h"
#include "core/online/online_order.h"
#include "core/online/order_status.h"
#include "core/storefront/cod_guard.h"
#include "data/online/online_order_recorder.h"
#include "data/online/online_order_sync.h"
#include "data/store/pos_repository.h"
#include "data/storefront/cod_guard.h"

#include <QPointer>

#include <algorithm>

namespace ui {

namespace {

// The collection that load() reads and start() listens to; both must name the same one.
const QString kOnlineOrders = QStringLiteral("online_orders");

// A free function with its own repository pointer, so a pull goes on after the model is gone. The
// repository must outlive it.
QCoro::Task<> onlineOrdersPull(data::PosRepository *repo)
{
    auto pull = repo->pullNow();
    co_await pull;
}

// An order without a readable time counts as 0 and so sorts behind the dated ones.
qint64 createdMsOf(const base::Json &order)
{
    return base::jTruncated(order, "createdMs").value_or(0);
}

} // namespace

// The initialisers rely on the declaration order in the class: the guard and recorder need _repo
// and _clock, and the sync needs the recorder. It takes the member _staffName because the
// context's copy has been moved from.
OnlineOrdersModel::OnlineOrdersModel(Context context, OnlineOrderPrompts &prompts, QObject *parent)
    : QObject(parent)
    , _repo(context.repository)
    , _api(context.api)
    , _clock(context.clock)
    , _finance(context.finance)
    , _staffName(std::move(context.staffName))
    , _isAdmin(context.isAdmin)
    , _images(context.images)
    , _urls(context.urls)
    , _prompts(prompts)
    , _guard(std::make_shared<data::CodGuard>(_repo, _clock))
    , _recorder(std::make_shared<data::OnlineOrderRecorder>(_repo, _clock))
    , _sync(std::make_shared<data::OnlineOrderSync>(*_recorder, _api, _repo, _staffName))
{
}

OnlineOrdersModel::~OnlineOrdersModel()
{
    // Done here because the QObject base would drop the connection only after the members load()
    // uses are destroyed.
    QObject::disconnect(_listener);
}

qint64 OnlineOrdersModel::nowMs() const
{
    return _clock.nowMs();
}

// The stored orders appear before any request is made, and the listener is in place before the
// pull that refresh() starts. Call it once: a second call would add a listener and lose the handle
// of the first.
void OnlineOrdersModel::start()
{
    load();
    _listener = _repo.documents().changes(
            this, [this](const QString &) { load(); }, kOnlineOrders);
    base::spawn(refresh(), QStringLiteral("online orders refresh"));
}

void OnlineOrdersModel::load()
{
    std::vector<base::Json> orders = _repo.documents().docs(kOnlineOrders);
    // Stable, so orders with the same time keep the store's order from one load to the next.
    std::stable_sort(orders.begin(), orders.end(),
            [](const base::Json &a, const base::Json &b) { return createdMsOf(a) > createdMsOf(b); });
    _orders = std::move(orders);
    _counts = core::onlineTabCounts(_orders);
    QSet<QString> blocked;
    for (const base::Json &entry : _guard->blockedList())
        blocked.insert(core::normPhone(base::jAnyText(entry, "phone")));
    // A blocked entry without a usable phone yields an empty key, which must not match buyers who
    // have no phone.
    blocked.remove(QString());
    _buyers = core::BuyerIndex(_orders, blocked);
    // Comes after _orders is replaced, since it checks the selection against the new list.
    trimSelection();
    Q_EMIT changed();
}

void OnlineOrdersModel::startPull()
{
    base::spawn(onlineOrdersPull(&_repo), QStringLiteral("online orders pull"));
}

// The pull runs on its own and is not awaited, so _infoError speaks only of the link request. A
// failure keeps an earlier _info, and offline() therefore stays false once the link has been
// loaded.
QCoro::Task<> OnlineOrdersModel::refresh()
{
    QPointer<OnlineOrdersModel> self(this);
    startPull();
    try {
        auto request = _api.info();
        data::StorefrontInfo info = co_await request;
        if (!self)
            co_return;
        _info = std::move(info);
        _infoError.reset();
    } catch (const std::exception &e) {
        if (!self)
            co_return;
        _infoError = base::errorText(e);
    }
    Q_EMIT changed();
}

void OnlineOrdersModel::selectTab(int tab)
{
    _tab = std::clamp(tab, 0, core::kOnlineTabCount - 1);
    // The selection belongs to one tab, so changing tabs ends it.
    _selecting = false;
    _selected.clear();
    Q_EMIT changed();
}

std::vector<base::Json> OnlineOrdersModel::tabOrders() const
{
    std::vector<base::Json> out;
    for (const base::Json &o : _orders)
        if (core::onlineTabIndexOf(o) == _tab)
            out.push_back(o);
    return out;
}

std::vector<base::Json> OnlineOrdersModel::problemOrders() const
{
    // Searches the orders of every tab, not only the selected one.
    std::vector<base::Json> out;
    for (const base::Json &o : _orders)
        if (core::posProblem(o))
            out.push_back(o);
    return out;
}

// Drops ids whose order has left the tab or the store, keeping the others in the order ticked.
void OnlineOrdersModel::trimSelection()
{
    QSet<QString> shown;
    for (const base::Json &o : tabOrders())
        shown.insert(base::jAnyText(o, "id"));
    _selected.removeIf([&](const QString &id) { return !shown.contains(id); });
}

void OnlineOrdersModel::setSelecting(bool on)
{
    _selecting = on;
    _selected.clear();
    Q_EMIT changed();
}

void OnlineOrdersModel::toggleSelected(const QString &id)
{
    if (!_selected.removeOne(id))
        _selected.append(id);
    trimSelection();
    Q_EMIT changed();
}

Qt::CheckState OnlineOrdersModel::allState() const
{
    // The empty case comes first, or an empty tab would compare 0 with 0 and show as checked. With
    // three orders, none selected gives unchecked, two partially checked and three checked.
    const qsizetype all = qsizetype(tabOrders().size());
    if (_selected.isEmpty())
        return Qt::Unchecked;
    return _selected.size() >= all ? Qt::Checked : Qt::PartiallyChecked;
}

void OnlineOrdersModel::toggleAll()
{
    if (allState() == Qt::Checked) {
        _selected.clear();
    } else {
        // Cleared before filling, so ids already ticked are not added twice and the selection
        // takes the list's order.
        _selected.clear();
        for (const base::Json &o : tabOrders())
            _selected.append(base::jAnyText(o, "id"));
    }
    Q_EMIT changed();
}

void OnlineOrdersModel::say(const QString &text, bool error)
{
    // Lets callers pass on a note without testing whether it has text.
    if (text.isEmpty())
        return;
    _lastMessage = text;
    Q_EMIT message(text, error);
}

// Marks the order busy, sends the action, then pulls whatever the outcome was. A refusal by the
// storefront is shown and gives no reply; any other exception is thrown on after the busy mark is
// removed.
QCoro::Task<std::optional<base::Json>> OnlineOrdersModel::act(base::Json order, QString action,
                                                              std::optional<QString> reason,
                                                              std::optional<QString> tracking)
{
    QPointer<OnlineOrdersModel> self(this);
    data::PosRepository *repo = &_repo;
    const QString id = base::jAnyText(order, "id");
    _busyIds.insert(id);
    Q_EMIT changed();
    data::StorefrontApi::ActOptions options;
    options.reason = std::move(reason);
    options.tracking = std::move(tracking);
    // The revision is sent only when the order holds a number; otherwise the option stays unset.
    if (const base::Json *revision = base::jFind(order, "revision"); revision && revision->is_number())
        options.revision = base::jTruncated(order, "revision");
    std::optional<base::Json> reply;
    try {
        auto request = _api.act(id, action, options);
        reply = co_await request;
    } catch (const data::StorefrontError &e) {
        if (self)
            say(e.message(), true);
    } catch (...) {
        // The action may have been carried out even though its reply was lost, so the pull is
        // needed here too. It is spawned because a catch block cannot contain co_await.
        base::spawn(onlineOrdersPull(repo), QStringLiteral("online orders pull"));
        if (self) {
            _busyIds.remove(id);
            Q_EMIT changed();
        }
        throw;
    }
    base::spawn(onlineOrdersPull(repo), QStringLiteral("online orders pull"));
    if (self) {
        _busyIds.remove(id);
        Q_EMIT changed();
    }
    co_return reply;
}

// Confirming has a path of its own, actions with a prompt ask for their text first, and the others
// are sent directly.
QCoro::Task<> OnlineOrdersModel::run(base::Json order, QString action)
{
    QPointer<OnlineOrdersModel> self(this);
    if (action == QLatin1String("confirm")) {
        auto t = confirm(std::move(order));
        co_await t;
        co_return;
    }
    OnlineOrderPrompts &prompts = _prompts;
    if (const std::optional<core::OnlinePrompt> prompt = core::onlinePromptOf(action)) {
        auto ask = prompts.askText(*prompt);
        const std::optional<QString> text = co_await ask;
        // None means the dialog was left and nothing is sent; an empty text is still an answer.
        if (!text || !self)
            co_return;
        if (action == QLatin1String("ship")) {
            // For shipping the typed text is the tracking value; for the other prompted actions it
            // is the reason.
            auto t = act(std::move(order), action, std::nullopt, *text);
            const std::optional<base::Json> reply = co_await t;
            if (reply && self)
                say(QStringLiteral("ບັນທຶກການສົ່ງແລ້ວ"));
            co_return;
        }
        auto t = act(std::move(order), action, *text);
        const std::optional<base::Json> reply = co_await t;
        if (!reply || !self)
            co_return;
        // The order already has a sale record, which has to be reversed with the same reason. The
        // local share keeps the sync object alive during the await.
        if (base::jIsTrue(*reply, "posRecorded")) {
            std::shared_ptr<data::OnlineOrderSync> sync = _sync;
            auto reverse = sync->reverse(*reply, *text, currency());
            const data::OnlineSyncNote note = co_await reverse;
            if (!self)
                co_return;
            say(note.text, note.failed);
        }
        say(core::onlineStatusLabel(base::jAnyText(*reply, "status")) + QStringLiteral("ແລ້ວ"));
        co_return;
    }
    auto t = act(std::move(order), action);
    const std::optional<base::Json> reply = co_await t;
    if (reply && self)
        say(QStringLiteral("ບັນທຶກແລ້ວ"));
}

QStringList OnlineOrdersModel::shortages(const base::Json &order)
{
    return core::onlineShortages(_recorder->cartOf(order, currency()));
}

QCoro::Task<> OnlineOrdersModel::confirm(base::Json order)
{
    QPointer<OnlineOrdersModel> self(this);
    const QStringList lines = shortages(order);
    if (!lines.isEmpty()) {
        auto ask = _prompts.confirm(QStringLiteral("ສະຕັອກບໍ່ພໍ"),
                lines.join(QLatin1Char('\n')) + QStringLiteral("\n\nຢືນຢັນຕໍ່ ສະຕັອກຈະຕິດລົບ"),
                QStringLiteral("ຢືນຢັນຕໍ່"), false);
        // The answer is awaited first and the model checked afterwards, as it may have gone while
        // the dialog was open.
        if (!co_await ask || !self)
            co_return;
    }
    auto t = act(std::move(order), QStringLiteral("confirm"));
    const std::optional<base::Json> reply = co_await t;
    // Without a reply from the storefront no sale is recorded.
    if (!reply || !self)
        co_return;
    std::shared_ptr<data::OnlineOrderSync> sync = _sync;
    // Works from the storefront's reply, because the order passed in was moved into the request.
    auto record = sync->record(*reply, currency());
    const data::OnlineSyncNote note = co_await record;
    if (!self)
        co_return;
    say(note.text, note.failed);
    say(QStringLiteral("ຢືນຢັນ ແລະ ລົງບິນຂາຍແລ້ວ"));
}

QCoro::Task<> OnlineOrdersModel::bulk(QString action)
{
    QPointer<OnlineOrdersModel> self(this);
    data::PosRepository *repo = &_repo;
    data::StorefrontApi *api = &_api;
    // A copy, since a store change during the awaits can trim _selected.
    const QStringList ids = _selected;
    if (ids.isEmpty())
        co_return;
    const core::OnlineBulkAction what = core::onlineBulkActionOf(action);
    auto ask = _prompts.confirm(what.label + QStringLiteral(" %1 ອໍເດີ?").arg(ids.size()), what.confirmText,
            what.label, action == QLatin1String("delete"));
    if (!co_await ask || !self)
        co_return;
    _bulkBusy = true;
    Q_EMIT changed();
    qint64 done = 0;
    qint64 failed = 0;
    std::exception_ptr other;
    try {
        // A refusal ends the loop but keeps the counts so far. With 1200 ids in runs of 500, a
        // refused second run leaves the last 200 unsent, and the closing text counts the first run
        // only.
        for (const QStringList &run : core::onlineBulkRuns(ids)) {
            auto request = api->bulk(run, action, what.reason);
            const base::Json reply = co_await request;
            done += base::jTruncated(reply, "done").value_or(0);
            // "done" is a number but "failed" is a list, so its length is counted: 498 and two
            // entries add 498 and 2.
            if (const base::Json *f = base::jFind(reply, "failed"); f && f->is_array())
                failed += qint64(f->size());
        }
    } catch (const data::StorefrontError &e) {
        if (self)
            say(e.message(), true);
    } catch (...) {
        // Kept for later because the pull below must be awaited, which a catch block does not
        // allow.
        other = std::current_exception();
    }
    // Awaited, unlike the pull in act(), so the busy state covers it as well.
    auto pull = repo->pullNow();
    co_await pull;
    if (self) {
        _bulkBusy = false;
        _selecting = false;
        _selected.clear();
        Q_EMIT changed();
    }
    // Thrown on only after the selection and busy state are reset; the closing text is then left
    // out.
    if (other)
        std::rethrow_exception(other);
    if (self)
        say(core::onlineBulkDoneText(action, done, failed));
}

// Goes to the sync object alone, without act() and its busy mark. A refreshed list comes through
// the store's listener.
QCoro::Task<> OnlineOrdersModel::fix(base::Json order)
{
    QPointer<OnlineOrdersModel> self(this);
    std::shared_ptr<data::OnlineOrderSync> sync = _sync;
    auto t = sync->fix(std::move(order), currency());
    const data::OnlineSyncNote note = co_await t;
    if (self)
        say(note.text, note.failed);
}

} // namespace ui

#include "moc_online_orders_model.cpp"
