/*
 * Decides whether a shop still needs the setup wizard and which first steps its checklist shows as
 * done. load() caches the stored flags, setFlag() writes one and loads again, and steps() combines
 * the cache with the progress passed in. maybeOnboard() runs the wizard path: it checks the shop's
 * config, gives the first pull a chance to bring one, checks again and only then opens the wizard.
 * Code after an await first makes sure the model still exists or touches only locals.
 */
#include "ui/pos/getting_started_model.h"

#include "base/clock.h"
#include "base/log.h"
#include "base/prefs.h"
#include "base/with_timeout.h"
#include "core/onboarding/onboarding_prefs.h"
#include "core/print/print_prefs.h"
#include "data/store/pos_repository.h"

#include <QPointer>

namespace ui {

namespace {

// A function with a parameter, because a coroutine copies its parameters into its frame. A
// coroutine lambda would find its captures gone once the lambda itself was destroyed.
QCoro::Task<> pullRepo(data::PosRepository *repo)
{
    co_await repo->pullNow();
}

} // namespace

GettingStartedModel::GettingStartedModel(Services services, QString shopId, QObject *parent)
    : QObject(parent)
    , _repo(services.repo)
    , _prefs(services.prefs)
    , _clock(services.clock)
    , _pull(std::move(services.pull))
    , _shopId(std::move(shopId))
{
    // A pull passed in by the caller takes precedence; the store's own pull is the default.
    if (!_pull)
        _pull = [repo = &_repo] { return pullRepo(repo); };
    load();
}

// Joins name and shop id, so "gs_active" for shop "s1" gives "gs_active_s1" and shops on one
// device keep separate flags.
QString GettingStartedModel::key(const QString &name) const
{
    return name + u'_' + _shopId;
}

// The four flags are read per shop, but the printer settings belong to the device, so a printer
// set up under one shop counts for another.
void GettingStartedModel::load()
{
    _active = core::onboardingPrefs::active.read(_prefs, _shopId);
    _expanded = core::onboardingPrefs::expanded.read(_prefs, _shopId);
    _noPrinter = core::onboardingPrefs::noPrinter.read(_prefs, _shopId);
    _online = core::onboardingPrefs::online.read(_prefs, _shopId);
    _printerConfigured = false;
    for (const QString &printer : {core::printPrefs::btAddress.read(_prefs).value_or(QString()),
                 core::printPrefs::netIp.read(_prefs), core::printPrefs::usbName.read(_prefs),
                 core::printPrefs::usbVid.read(_prefs), core::printPrefs::systemPrinter.read(_prefs)}) {
        // One filled setting is enough; a value of blanks only counts as empty.
        if (!printer.trimmed().isEmpty())
            _printerConfigured = true;
    }
    Q_EMIT changed();
}

// The name is matched against the known flags' full keys. A name that matches none writes nothing,
// yet the reload and its signal still happen.
void GettingStartedModel::setFlag(const QString &name, bool value)
{
    for (const base::PrefFamily<bool> *flag : {&core::onboardingPrefs::active, &core::onboardingPrefs::expanded, &core::onboardingPrefs::noPrinter, &core::onboardingPrefs::online})
        if (flag->key(_shopId) == key(name))
            flag->write(_prefs, _shopId, value);
    load();
}

// The order of the calls is the order of the list. It has five steps, or four when the online shop
// is hidden.
QList<StartStep> GettingStartedModel::steps(const Progress &progress) const
{
    QList<StartStep> out;
    auto step = [&](const char *id, const char *icon, QString title, QString subtitle,
                        QString action, bool done) {
        StartStep s;
        s.id = QString::fromLatin1(id);
        s.icon = QString::fromLatin1(icon);
        s.title = std::move(title);
        s.subtitle = std::move(subtitle);
        s.actionLabel = std::move(action);
        s.done = done;
        out.append(std::move(s));
    };
    step("product", "add_box", QStringLiteral("ເພີ່ມສິນຄ້າທຳອິດ"),
            QStringLiteral("ຊື່ · ລາຄາ · ຮູບ (ບໍ່ມີຮູບກໍໄດ້)"), QStringLiteral("ເພີ່ມ"),
            progress.hasProduct);
    // A past sale also ticks this step, so it stays done after the shift is closed: shiftOpen
    // false with hasSales true gives done.
    step("shift", "payments", QStringLiteral("ເປີດກະ"),
            QStringLiteral("ໃສ່ເງິນທອນໃນລິ້ນຊັກ — ຕ້ອງເປີດກ່ອນຂາຍ"), QStringLiteral("ເປີດກະ"),
            progress.shiftOpen || progress.hasSales);
    // Choosing to go without a printer counts as done.
    step("printer", "print", QStringLiteral("ຕໍ່ເຄື່ອງພິມບິນ"),
            QStringLiteral("Bluetooth · USB · LAN — ບໍ່ມີກໍຂ້າມໄດ້"), QStringLiteral("ຕັ້ງຄ່າ"),
            _printerConfigured || _noPrinter);
    step("sale", "point_of_sale", QStringLiteral("ຂາຍບິນທຳອິດ"),
            QStringLiteral("ແຕະສິນຄ້າ → ຈ່າຍເງິນ → ພິມບິນ"), QStringLiteral("ວິທີຂາຍ"),
            progress.hasSales);
    if (!progress.onlineHidden)
        step("online", "storefront", QStringLiteral("ເປີດຮ້ານອອນລາຍ"),
                QStringLiteral("ລິ້ງ + QR ໃຫ້ລູກຄ້າສັ່ງເອງ (ທາງເລືອກ)"), QStringLiteral("ເບິ່ງ"),
                _online);
    return out;
}

// Reads the stored config at each call, so asking again after a pull can give a new answer. Either
// the onboarded flag is true or the shop has a name that is not blank; a missing config means not
// set up.
bool GettingStartedModel::isSetUp() const
{
    const base::Json config = _repo.documents().shopConfig();
    if (!config.is_object())
        return false;
    if (config.contains("onboarded") && config["onboarded"] == true)
        return true;
    const auto name = config.find("shopName");
    return name != config.end() && name->is_string()
            && !QString::fromStdString(name->get<std::string>()).trimmed().isEmpty();
}

QCoro::Task<> GettingStartedModel::maybeOnboard(std::function<QCoro::Task<>()> openWizard,
        std::function<bool()> stillShown, std::function<void()> afterWizard)
{
    QPointer<GettingStartedModel> self(this);
    try {
        if (isSetUp())
            co_return;
        // A pull that fails or goes quiet is logged and does not stop onboarding, so a shop
        // without a connection still gets the wizard.
        try {
            QCoro::Task<> waiting = waitForPull();
            co_await std::move(waiting);
        } catch (const std::exception &e) {
            base::logLine(QStringLiteral("counter: onboarding pull: ") + base::errorText(e));
        }
        // Asked again because the pull may have brought the config of a shop set up elsewhere, and
        // the user may have left the page during the wait.
        if (!self || !stillShown() || isSetUp())
            co_return;
        co_await openWizard();
        if (!self)
            co_return;
        // The checklist is switched on whenever the wizard returns, even if the page is no longer
        // shown; only the follow-up needs the page.
        setFlag(QStringLiteral("gs_active"), true);
        if (stillShown())
            afterWizard();
    } catch (const std::exception &e) {
        base::logLine(QStringLiteral("counter: onboarding: ") + base::errorText(e));
    }
}

QCoro::Task<> GettingStartedModel::waitForPull()
{
    // The first pull of a large shop runs for minutes; what counts is that it goes on. The
    // wait ends when the pull does, when the shop turns out set up (the pull goes on in the
    // background meanwhile), or after kPullWaitMs in which the store heard nothing new.
    using Race = base::detail::Race<bool>;
    auto race = std::make_shared<Race>();
    // Owns the timer callback and the change subscription. It is destroyed with this coroutine's
    // frame, which ends the subscription whose handler refers to locals here.
    QObject context;
    base::Clock &clock = _clock;
    quint64 timer = 0;
    // Each call drops the running timer and starts a full wait again, so the limit applies to
    // silence and not to the total time. Zero means no timer was started yet.
    const auto rearm = [&clock, &timer, &context, race] {
        if (timer)
            clock.cancel(timer);
        timer = clock.callAfter(
                kPullWaitMs, &context, [race] { base::detail::settle(race, true); });
    };
    // Timer and subscription are in place before the pull starts, so a pull that says nothing is
    // limited too and its first changes are heard.
    rearm();
    QPointer<GettingStartedModel> self(this);
    _repo.documents().changes(&context, [self, race, &rearm](const QString &) {
        // The subscription lasts until this coroutine ends, so a change arriving after the race is
        // decided must not start the timer again.
        if (race->settled)
            return;
        // A shop found set up ends the wait without an error, and maybeOnboard() then stops at its
        // second check.
        if (self && self->isSetUp())
            base::detail::settle(race, false);
        else
            rearm();
    });
    base::detail::runRace(race, base::detail::completion(_pull()));
    base::detail::RaceAwaiter<bool> settled{race};
    co_await settled;
    // From here only locals are used, since the model may be gone by now.
    if (timer)
        clock.cancel(timer);
    // Silence and a failed pull both leave as exceptions, which maybeOnboard() catches and logs.
    if (race->timedOut)
        throw base::TimeoutError(kPullWaitMs);
    if (race->error)
        std::rethrow_exception(race->error);
}

QString GettingStartedModel::howToTitle()
{
    return QStringLiteral("ຂາຍງ່າຍໆ 3 ຂັ້ນ");
}

// One string with a line per step. The title speaks of 3 steps, so the two have to change
// together.
QString GettingStartedModel::howToMessage()
{
    return QStringLiteral("1. ແຕະຮູບສິນຄ້າ → ລົງກະຕ່າ\n"
                          "2. ກົດ \"ຈ່າຍເງິນ\" ເລືອກ ເງິນສົດ / ໂອນ\n"
                          "3. ກົດ \"ຢືນຢັນ\" — ບິນບັນທຶກ ແລະ ພິມອອກ");
}

QString GettingStartedModel::howToClose()
{
    return QStringLiteral("ເຂົ້າໃຈແລ້ວ");
}

} // namespace ui

#include "moc_getting_started_model.cpp"
