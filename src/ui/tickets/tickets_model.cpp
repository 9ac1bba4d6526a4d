/*
 * Keeps the day's tickets in memory in step with the store and carries a scanned text through to a
 * verdict. Store changes are merged and read on a later turn of the event loop, which announces
 * loaded() and then changed(). A scan runs from onCode() through resolve() to _current, and a
 * Collect verdict left there is what collect() needs before it can settle an exit. _busy keeps
 * scans and collections from overlapping, and the coroutines hold a QPointer to the model because
 * it may be destroyed while they wait for the server.
 */
#include "ui/tickets/tickets_model.h"

#include "base/clock.h"
#include "base/prefs.h"
#include "base/random.h"
#include "core/counter/device_settings.h"
#include "core/tables/service_line.h"
#include "core/tables/time_rate.h"
#include "core/tickets/ticket_list.h"
#include "data/orders/service_sale.h"
#include "data/store/pos_repository.h"
#include "data/tickets/ticket_book.h"
#include "data/tickets/tickets_api.h"

#include <QNetworkAccessManager>
#include <QPointer>
#include <QScopeGuard>

namespace ui {

namespace {

const QString kTickets = QStringLiteral("tickets");

} // namespace

TicketsModel::TicketsModel(Setup setup, QObject *parent)
    : QObject(parent)
    , _s(std::move(setup))
    , _nam(std::make_unique<QNetworkAccessManager>())
    , _api(std::make_unique<data::TicketsApi>(_s.serverUrl, _s.token, *_nam, _s.timeoutMs))
    , _book(std::make_unique<data::TicketBook>(_s.repo, *_s.random))
{
    _gate = core::devicePrefs::ticketGate.read(_s.prefs);
    // Nothing can be connected to the model yet, so the signals of this first load reach no one;
    // TicketsScreen draws once by itself after connecting.
    load();
    _s.repo.documents().changeDetails(
            this, [this](const local_core::StoreChange &change) { queueChange(change); }, kTickets);
    _s.repo.documents().changes(
            this, [this](const QString &) { queueLoad(); }, QStringLiteral("config"));
}

// Defined here, where the types behind the unique_ptr members are complete; the header only
// declares them.
TicketsModel::~TicketsModel() = default;

void TicketsModel::queueLoad()
{
    // A burst of changes (a batch sold, a sync) reads the store once, after the writer is done.
    if (_loadQueued)
        return;
    // Cleared by load() itself, so a change that arrives after that read queues another one.
    _loadQueued = true;
    QMetaObject::invokeMethod(this, [this] { load(); }, Qt::QueuedConnection);
}

void TicketsModel::queueChange(const local_core::StoreChange &change)
{
    // Tickets named by a change are read again alone; only a change that names none (or a
    // config change) reads the whole set.
    if (change.everything) {
        // Names merged so far may stay in _changed: load() drops them, and applyChanged() steps
        // aside while a load is queued.
        queueLoad();
        return;
    }
    if (_changed)
        _changed->absorb(change);
    else
        _changed = change;
    if (_changeQueued)
        return;
    // One queued call serves the merged changes: three changes naming A, B and A again before the
    // loop turns lead to one applyChanged().
    _changeQueued = true;
    QMetaObject::invokeMethod(this, [this] { applyChanged(); }, Qt::QueuedConnection);
}

void TicketsModel::applyChanged()
{
    _changeQueued = false;
    // Taking the merged change out before reading lets a later one start afresh. It is empty here
    // when load() ran in between and covered it.
    std::optional<local_core::StoreChange> change = std::exchange(_changed, std::nullopt);
    if (!change || _loadQueued)
        return; // the whole set is read anyway
    // _tickets holds one day's set, so patching it after the day has turned would mix two days.
    if (core::TicketDay(_s.clock.nowMs()).startMs != _day.startMs) {
        load(); // a new day: its tickets, not the day before's
        return;
    }
    for (const QString &code : std::as_const(change->ids)) {
        const std::optional<base::Json> doc = _s.repo.documents().doc(kTickets, code);
        // A document gone from the store leaves t empty, so its ticket falls out of _tickets
        // below.
        std::optional<core::Ticket> t = doc ? core::Ticket::fromJson(*doc) : std::nullopt;
        // Kept only while it is one the day's read would read.
        const bool ofDay = t
                && (_day.holds(t->issuedMs) || (t->usedMs >= 1 && _day.holds(t->usedMs))
                        || (t->kind == core::TicketKind::Parking && t->open()));
        // A ticket issued yesterday stays if it was used today or is an open parking ticket;
        // another one from yesterday is removed even if it was in the set.
        if (ofDay)
            _tickets.insert(code, std::move(*t));
        else
            _tickets.remove(code);
    }
    // loaded() goes first: the screen recomputes its figures on it and prints them on changed().
    Q_EMIT loaded();
    Q_EMIT changed();
}

void TicketsModel::load()
{
    _loadQueued = false;
    // The full read below covers the changes gathered so far.
    _changed.reset();
    const base::Json config = _s.repo.documents().shopConfig();
    _day = core::TicketDay(_s.clock.nowMs());
    QHash<QString, core::Ticket> tickets;
    for (core::Ticket &t : _book->ofDay(_day)) {
        const QString code = t.code;
        tickets.insert(code, std::move(t));
    }
    _types = core::ticketTypesFromConfig(config);
    // A configuration that is no object, lacks ticketEvent or holds something other than a string
    // there gives an empty event, and title() then falls back to its fixed text.
    const auto event = config.is_object() ? config.find("ticketEvent") : config.end();
    _event = config.is_object() && event != config.end() && event->is_string()
            ? QString::fromStdString(event->get<std::string>())
            : QString();
    _tickets = std::move(tickets);
    Q_EMIT loaded();
    Q_EMIT changed();
}

std::optional<core::Ticket> TicketsModel::ticket(const QString &code) const
{
    // Tickets of other days, such as a search hit, are not in _tickets and come from the store.
    const auto it = _tickets.constFind(code);
    if (it != _tickets.constEnd())
        return *it;
    return _book->stored(code);
}

std::vector<core::Ticket> TicketsModel::search(const QString &text) const
{
    return _book->search(core::normalizeTicketCode(text), core::TicketList::kSearchLimit);
}

QString TicketsModel::title() const
{
    return _event.isEmpty() ? QStringLiteral("ປີ້ & ສະແກນ") : _event;
}

const QString &TicketsModel::shopId() const
{
    return _s.repo.shopId();
}

std::vector<core::Ticket> TicketsModel::sell(data::TicketSaleRequest request)
{
    // The seller and shift come from the setup, whatever the caller filled in.
    request.by = _s.by;
    request.shiftId = _s.shiftId;
    std::vector<core::Ticket> sold = _book->sell(request, _s.clock.nowMs(), _s.finance.code());
    // Shown at once; the store's change reads these tickets again once the event loop comes round.
    for (const core::Ticket &t : sold)
        _tickets.insert(t.code, t);
    return sold;
}

void TicketsModel::voidTicket(const QString &code)
{
    const auto it = _tickets.constFind(code);
    if (it == _tickets.constEnd() || !it->open())
        return;
    _book->voidTicket(code, _s.by, _s.clock.nowMs());
}

void TicketsModel::setGate(const QString &name)
{
    // Trimming first keeps leading blanks from using up the 30 characters.
    _gate = name.trimmed().left(kGateMaxChars);
    core::devicePrefs::ticketGate.write(_s.prefs, _gate);
    Q_EMIT changed();
}

QString TicketsModel::who() const
{
    return _gate.isEmpty() ? _s.by : _gate + QStringLiteral(" · ") + _s.by;
}

qint64 TicketsModel::nowMs() const
{
    return _s.clock.nowMs();
}

void TicketsModel::dismiss()
{
    _current.reset();
    Q_EMIT changed();
}

void TicketsModel::setBusy(bool busy)
{
    _busy = busy;
    Q_EMIT changed();
}

void TicketsModel::writeTicket(const core::Ticket &ticket, bool offline)
{
    // Store first: if the write throws, the ticket in memory stays as it was.
    _book->write(ticket, offline);
    _tickets.insert(ticket.code, ticket); // as written, before the reload comes round
}

TicketsModel::ScanView TicketsModel::offline(const QString &code, const std::optional<core::Ticket> &local)
{
    if (!local)
        return {core::ScanVerdict::Unknown, std::nullopt, true, false};
    // The lookup knows just this one ticket, which the caller has already fetched.
    const core::ScanVerdict v = core::localVerdict(
            [&](const QString &c) { return c == local->code ? local : std::nullopt; }, code,
            _s.repo.shopId());
    if (v == core::ScanVerdict::Ok) {
        // An Ok is redeemed here and now, so memory and store hold the ticket as used. Collect is
        // passed back unwritten, as its fee has yet to be paid.
        const core::Ticket used = local->used(_s.clock.nowMs(), who());
        writeTicket(used, true);
        return {core::ScanVerdict::Ok, used, true, false};
    }
    return {v, local, true, false};
}

QCoro::Task<TicketsModel::ScanView> TicketsModel::resolve(QString text)
{
    // Yields the shop and the code. The shop may be empty, and the check against this shop is then
    // skipped.
    const std::optional<std::pair<QString, QString>> parsed = core::parseTicketQr(text);
    if (!parsed)
        co_return ScanView{core::ScanVerdict::Invalid};
    if (!parsed->first.isEmpty() && parsed->first != _s.repo.shopId())
        co_return ScanView{core::ScanVerdict::OtherShop};
    const QString code = parsed->second;
    const std::optional<core::Ticket> local = ticket(code);
    QPointer<TicketsModel> self(this);
    // The first request only checks; redeeming is a second request, sent when the verdict is Ok,
    // so a Collect comes back with its exit still to be settled.
    auto checking = _api->scan(code, _gate);
    const std::optional<data::TicketScanResult> checked = co_await checking;
    if (!self)
        co_return ScanView{};
    if (!checked)
        co_return offline(code, local);
    if (checked->verdict == core::ScanVerdict::Ok) {
        auto redeeming = _api->scan(code, _gate, std::nullopt, true);
        const std::optional<data::TicketScanResult> redeemed = co_await redeeming;
        if (!self)
            co_return ScanView{};
        if (!redeemed)
            co_return offline(code, local);
        // A redeem lost to another gate (any verdict but ok) writes nothing here.
        if (redeemed->verdict == core::ScanVerdict::Ok && redeemed->ticket)
            writeTicket(*redeemed->ticket, false);
        co_return ScanView{redeemed->verdict, redeemed->ticket ? redeemed->ticket : local};
    }
    co_return ScanView{checked->verdict, checked->ticket ? checked->ticket : local};
}

QCoro::Task<> TicketsModel::onCode(QString text)
{
    text = text.trimmed();
    if (_busy || text.isEmpty())
        co_return;
    QPointer<TicketsModel> self(this);
    // Set before the first wait, so a second scan arriving meanwhile is turned away by the check
    // above.
    setBusy(true);
    // Runs on every way out, a thrown store failure included; otherwise the model would stay busy
    // and refuse later scans.
    auto done = qScopeGuard([self] {
        if (self) {
            self->setBusy(false);
            Q_EMIT self->scanEnded();
        }
    });
    auto resolving = resolve(text);
    const ScanView view = co_await resolving;
    if (!self)
        co_return;
    // Reached only when resolve() returned, so a failure keeps the previous result.
    _current = view;
    Q_EMIT changed();
    Q_EMIT scanShown();
}

QCoro::Task<> TicketsModel::collect(QString method)
{
    if (_busy || !_current || _current->verdict != core::ScanVerdict::Collect || !_current->ticket)
        co_return;
    // A copy, because dismiss() may clear _current during the wait.
    const core::Ticket ticket = *_current->ticket;
    QPointer<TicketsModel> self(this);
    setBusy(true);
    auto done = qScopeGuard([self] {
        if (self)
            self->setBusy(false);
    });
    // One reading serves the fee, the exit time and the duration text, so that they agree.
    const qint64 now = _s.clock.nowMs();
    const qint64 fee = ticket.feeAt(now);
    auto redeeming = _api->scan(ticket.code, _gate, fee, true);
    const std::optional<data::TicketScanResult> reply = co_await redeeming;
    if (!self)
        co_return;
    bool isOffline = false;
    // Stands as it is when the server is silent or replies Ok without a ticket; a ticket in the
    // reply replaces it.
    core::Ticket settled = ticket.used(now, who(), fee);
    if (!reply) {
        isOffline = true;
    } else if (reply->verdict != core::ScanVerdict::Ok) {
        // A refusal writes nothing here and books no fee; the card shows the server's verdict.
        _current = ScanView{reply->verdict, reply->ticket ? reply->ticket : std::optional(ticket)};
        Q_EMIT changed();
        co_return;
    } else if (reply->ticket) {
        settled = *reply->ticket;
    }
    // The exit and its money together, decided from the stored ticket: a store failure
    // leaves neither.
    data::TicketBook::Exit exit;
    exit.settled = settled;
    exit.offline = isOffline;
    exit.fee = fee;
    // A type named Car with plate AB 12 gives "ຄ່າຈອດ Car AB 12" and then the duration in
    // brackets; without a plate the duration follows the type name.
    exit.lineName = QStringLiteral("ຄ່າຈອດ ") + ticket.typeName;
    if (!ticket.plate.isEmpty())
        exit.lineName += QStringLiteral(" ") + ticket.plate;
    exit.lineName += QStringLiteral(" (") + core::durationText(core::Duration(now - ticket.issuedMs)) + QStringLiteral(")");
    exit.method = method;
    exit.by = _s.by;
    exit.shiftId = _s.shiftId;
    if (!_book->settleExit(exit, _s.finance.code())) {
        // Another gate let the car out meanwhile: show the ticket as the store holds it.
        const std::optional<core::Ticket> stored = _book->stored(ticket.code);
        const core::Ticket shown = stored.value_or(ticket);
        _tickets.insert(shown.code, shown);
        // The closing true marks the verdict as decided from this device's store.
        _current = ScanView{shown.status == QLatin1String("void") ? core::ScanVerdict::Voided : core::ScanVerdict::Used,
                shown, true};
        Q_EMIT changed();
        co_return;
    }
    // Reached once the store has taken the exit, so memory does not run ahead of it.
    _tickets.insert(settled.code, settled);
    _current = ScanView{core::ScanVerdict::Ok, settled, isOffline, true};
    Q_EMIT exitSettled();
    Q_EMIT changed();
}

} // namespace ui

#include "moc_tickets_model.cpp"
