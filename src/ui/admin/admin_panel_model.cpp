/*
 * Turns the shops' JSON from the admin API into filtered cards, counters and texts for the
 * console, and runs its requests. reload() fills the cached shops, test accounts and storefronts;
 * the getters compute from that cache on each call, and changed() tells the view to ask again.
 * Posts and shop creation share the _busy flag, so one runs at a time, and both reload after
 * success. Coroutines check a QPointer after waiting, because the model may be destroyed
 * meanwhile.
 */
#include "ui/admin/admin_panel_model.h"

#include "base/clock.h"
#include "base/json_reader.h"
#include "base/money.h"
#include "core/admin/console_rules.h"

#include <QPointer>
#include <algorithm>
#include <QStringList>

namespace ui {

namespace {

// Despite its name it also reads plain counts such as "orders" and "staff". A missing or
// non-numeric value gives nullopt, and a fraction is cut off.
std::optional<qint64> adminMsOf(const base::Json &shop, std::string_view key)
{
    const base::Json *v = base::jFind(shop, key);
    if (!v)
        return std::nullopt;
    const std::optional<double> n = base::jNumberOf(*v);
    return n ? std::optional<qint64>(qint64(*n)) : std::nullopt;
}

} // namespace

AdminShopCard adminShopCard(const base::Json &shop, const std::map<QString, base::Json> &storefronts,
        const QDateTime &now)
{
    AdminShopCard card;
    card.id = base::jAnyText(shop, "id");
    card.vendor = base::jIsTrue(shop, "superAdmin");
    const QString shopName = base::jAnyText(shop, "shopName");
    const QString name = base::jAnyText(shop, "name");
    const QString phone = base::jAnyText(shop, "phone");
    const QString email = base::jAnyText(shop, "email");
    card.title = !shopName.isEmpty() ? shopName : !name.isEmpty() ? name : QStringLiteral("ບໍ່ມີຊື່");
    // Uses the filter's own rule, so the mark on a card agrees with what the "new" filter lets
    // through.
    card.isNew = adminMatch(QStringLiteral("new"), shop, now.toMSecsSinceEpoch());

    QStringList contact;
    // Without a shop name the owner's name is already the title, so it is not repeated here. Shop
    // "A" of owner "B" with neither phone nor e-mail gives "B · -".
    if (!shopName.isEmpty() && !name.isEmpty())
        contact << name;
    if (!phone.isEmpty())
        contact << phone;
    contact << (email.isEmpty() ? QStringLiteral("-") : email);
    card.contact = contact.join(QStringLiteral(" · "));

    QStringList facts;
    // An unknown sign-up date or order count is left out, while a missing staff count reads as 0
    // and a missing last login is passed on to lastSeen.
    if (const auto created = adminMsOf(shop, "createdMs"))
        facts << QStringLiteral("ສະໝັກ ") + QDateTime::fromMSecsSinceEpoch(*created).toString(QStringLiteral("dd/MM/yyyy"));
    facts << QStringLiteral("ເຂົ້າລ່າສຸດ ") + core::console::lastSeen(adminMsOf(shop, "lastLoginMs"), now);
    if (const auto orders = adminMsOf(shop, "orders"))
        facts << QStringLiteral("ບິນ ") + base::formatInteger(*orders);
    facts << QStringLiteral("ພະນັກງານ ") + QString::number(adminMsOf(shop, "staff").value_or(0)) + QStringLiteral(" ຄົນ");
    card.facts = facts.join(QStringLiteral(" · "));

    // The map is keyed by shop id. A storefront without a slug still gets its line, with a note in
    // place of the link.
    if (const auto front = storefronts.find(card.id); front != storefronts.end()) {
        const QString slug = base::jAnyText(front->second, "slug");
        card.storefront = QStringLiteral("🛍️ ຂາຍອອນລາຍ: ")
                + (slug.isEmpty() ? QStringLiteral("ຍັງບໍ່ຕັ້ງລິ້ງ") : QStringLiteral("/s/") + slug);
    }
    return card;
}

// Only "new" narrows the list; another filter value lets each shop through.
bool adminMatch(const QString &filter, const base::Json &shop, qint64 nowMs)
{
    if (filter != u"new")
        return true;
    return core::console::isNew(adminMsOf(shop, "createdMs"), nowMs);
}

// Expects a query already trimmed and in lower case, as setQuery stores it; "Shop" with a capital
// would never match. A hit in one of the four fields is enough.
bool adminSearchHit(const QString &query, const base::Json &shop)
{
    if (query.isEmpty())
        return true;
    for (const char *key : {"shopName", "name", "email", "phone"})
        if (base::jAnyText(shop, key).toLower().contains(query))
            return true;
    return false;
}

AdminPanelModel::AdminPanelModel(std::shared_ptr<const data::AdminApi> api, base::Clock &clock, QObject *parent)
    : QObject(parent), _api(std::move(api)), _clock(clock)
{}

void AdminPanelModel::setQuery(const QString &typed)
{
    const QString q = typed.trimmed().toLower();
    // Compared after normalising, so a trailing space or a change of case does not redraw the
    // list.
    if (q == _query)
        return;
    _query = q;
    Q_EMIT changed();
}

void AdminPanelModel::setFilter(const QString &filter)
{
    if (filter == _filter)
        return;
    _filter = filter;
    Q_EMIT changed();
}

std::vector<base::Json> AdminPanelModel::shown() const
{
    std::vector<base::Json> out;
    // Not loaded yet, as opposed to loaded with no shops; the caller gets an empty list in both
    // cases.
    if (!_shops)
        return out;
    const qint64 now = _clock.nowMs();
    for (const base::Json &shop : *_shops)
        if (adminMatch(_filter, shop, now) && adminSearchHit(_query, shop))
            out.push_back(shop);
    return out;
}

std::vector<AdminShopCard> AdminPanelModel::shownCards() const
{
    std::vector<AdminShopCard> cards;
    const QDateTime now = _clock.nowLocal();
    for (const base::Json &shop : shown())
        cards.push_back(adminShopCard(shop, _storefronts, now));
    return cards;
}

// Ignores the search text, so the number stays the same while the user types.
int AdminPanelModel::countFor(const QString &filter) const
{
    if (!_shops)
        return 0;
    const qint64 now = _clock.nowMs();
    return int(std::count_if(_shops->begin(), _shops->end(),
            [&](const base::Json &shop) { return adminMatch(filter, shop, now); }));
}

QString AdminPanelModel::counterText() const
{
    return QStringLiteral("%1/%2 ຮ້ານ").arg(shown().size()).arg(loadedCount());
}

bool AdminPanelModel::newChipShown() const
{
    // The chip stays while its filter is on, even at a count of 0, so that the user can still see
    // and leave it.
    return _filter == u"new" || countFor(QStringLiteral("new")) > 0;
}

qint64 AdminPanelModel::testShopCount() const
{
    if (!_testAccounts)
        return 0;
    const base::Json *shops = base::jFind(*_testAccounts, "shops");
    if (!shops || !shops->is_number())
        return 0;
    // Cuts off a fraction and keeps negatives out: 2.9 gives 2 and -1 gives 0.
    return std::max<qint64>(0, qint64(shops->get<double>()));
}

QString AdminPanelModel::purgeTitle() const
{
    return QStringLiteral("ລຶບຮ້ານທົດສອບ/ປອມ %1 ຮ້ານ?").arg(testShopCount());
}

QString AdminPanelModel::purgeText() const
{
    if (!_testAccounts)
        return {};
    const base::Json &t = *_testAccounts;
    QStringList sample;
    if (const base::Json *list = base::jFind(t, "sample"); list && list->is_array())
        for (const base::Json &s : *list)
            sample << base::jTextOf(s);
    return QStringLiteral("ຮ້ານເຫຼົ່ານີ້ໃຊ້ອີເມລໂດເມນທົດສອບ (example.com, .test, .invalid) ທີ່ບໍ່ມີກ່ອງຈົດໝາຍແທ້\n")
            + QStringLiteral("• ") + base::jAnyText(t, "accounts", QStringLiteral("0")) + QStringLiteral(" ບັນຊີ (ລວມພະນັກງານ) · ")
            + base::jAnyText(t, "records", QStringLiteral("0")) + QStringLiteral(" ລາຍການຂໍ້ມູນ\n\nຕົວຢ່າງ:\n")
            + sample.join(u'\n') + QStringLiteral("\n\nລຶບແລ້ວກູ້ຄືນບໍ່ໄດ້ · ຮ້ານອີເມລແທ້ບໍ່ຖືກແຕະ");
}

// A failed load sets the error and keeps the former data on view. There is no _busy test here,
// since post() awaits this with the flag still set.
QCoro::Task<> AdminPanelModel::reload()
{
    QPointer<AdminPanelModel> self(this);
    // A copy of the pointer keeps the API alive through the wait, even if the model is destroyed.
    const std::shared_ptr<const data::AdminApi> api = _api;
    auto loading = api->load();
    data::ConsoleLoadResult result = co_await loading;
    if (!self)
        co_return;
    if (result.load) {
        _error.reset();
        _shops = std::move(result.load->shops);
        _testAccounts = std::move(result.load->testAccounts);
        // An answer without storefronts leaves the former map in place, whereas shops and test
        // accounts are replaced.
        if (result.load->storefronts)
            _storefronts = std::move(*result.load->storefronts);
    } else {
        _error = result.error;
    }
    Q_EMIT changed();
}

// A call made while another runs is dropped without a message. The flag stays set through the
// reload that follows success, so buttons tied to it wake up with fresh data.
QCoro::Task<> AdminPanelModel::post(QString path, base::Json body, QString successText)
{
    if (_busy)
        co_return;
    QPointer<AdminPanelModel> self(this);
    const std::shared_ptr<const data::AdminApi> api = _api;
    _busy = true;
    Q_EMIT changed();
    auto posting = api->post(std::move(path), std::move(body));
    const std::optional<QString> error = co_await posting;
    if (self) {
        if (error) {
            Q_EMIT message(*error, true);
        } else {
            Q_EMIT message(successText, false);
            auto reloading = reload();
            co_await reloading;
        }
    }
    // Tested again, because the model may also have gone during the reload.
    if (self) {
        _busy = false;
        Q_EMIT changed();
    }
}

// The confirmed number goes to the server and into the success text, rather than a fresh
// testShopCount(), which a reload may have changed since the user agreed to it.
QCoro::Task<> AdminPanelModel::purgeTestAccounts(qint64 confirmed)
{
    if (!_testAccounts)
        co_return;
    const qint64 n = confirmed;
    auto posting = post(QStringLiteral("/api/admin/test-accounts/purge"), base::Json{{"confirm", n}},
            QStringLiteral("🧹 ລຶບຮ້ານທົດສອບ %1 ຮ້ານແລ້ວ").arg(n));
    co_await posting;
}

// Returns the welcome text for the new shop, or nullopt when busy, refused by the server or the
// model is gone; a refusal is also announced through message().
QCoro::Task<std::optional<QString>> AdminPanelModel::createShop(data::NewShopForm form, QString downloadUrl)
{
    if (_busy)
        co_return std::nullopt;
    QPointer<AdminPanelModel> self(this);
    const std::shared_ptr<const data::AdminApi> api = _api;
    _busy = true;
    Q_EMIT changed();
    // Taken before the form is moved into the request, as its strings must not be relied on
    // afterwards.
    const QString email = form.email.trimmed();
    const QString password = form.password.trimmed(); // what is sent
    auto creating = api->createShop(std::move(form));
    const data::NewShopResult made = co_await creating;
    if (!self)
        co_return std::nullopt;
    // Released before the reload, unlike in post(), so the next request may start while the list
    // refreshes.
    _busy = false;
    Q_EMIT changed();
    if (!made.shop) {
        Q_EMIT message(made.error, true);
        co_return std::nullopt;
    }
    // The outcome of the reload does not matter for the return value: the shop exists, so its
    // welcome text is given even if the list could not be refreshed.
    auto reloading = reload();
    co_await reloading;
    if (!self)
        co_return std::nullopt;
    co_return core::console::welcomeText(email, password, downloadUrl);
}

} // namespace ui

#include "moc_admin_panel_model.cpp"
