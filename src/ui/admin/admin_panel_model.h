#pragma once

// The vendor console's state and actions, apart from its widgets: the last loaded shops, the
// storefront links, the test-account summary, the load error, the busy flag of an action,
// the search and the filter, and what each shop's card reads. Once the model is gone,
// requests still under way complete and change nothing. Event-loop thread.

#include "base/json.h"
#include "data/admin/admin_api.h"

#include <QCoro/QCoroTask>

#include <QDateTime>
#include <QObject>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace base {
class Clock;
}

namespace ui {

// What one shop's card reads.
struct AdminShopCard
{
    QString id;
    bool vendor = false; // the shop of a vendor's account
    QString title;
    bool isNew = false;
    QString contact; // the grey line
    QString facts; // sign-up, last sign-in, bills, staff
    std::optional<QString> storefront; // "🛍️ ຂາຍອອນລາຍ: …" when the shop has a storefront entry
};

AdminShopCard adminShopCard(const base::Json &shop, const std::map<QString, base::Json> &storefronts,
        const QDateTime &now);
// The filter: "new" keeps the shops of the last 72 hours, anything else every shop.
bool adminMatch(const QString &filter, const base::Json &shop, qint64 nowMs);
// `query` already trimmed and in lower case; empty finds every shop.
bool adminSearchHit(const QString &query, const base::Json &shop);

class AdminPanelModel : public QObject
{
    Q_OBJECT
public:
    AdminPanelModel(std::shared_ptr<const data::AdminApi> api, base::Clock &clock, QObject *parent = nullptr);

    // The typed search, kept trimmed and in lower case.
    void setQuery(const QString &typed);
    QString query() const { return _query; }
    // "all" or "new".
    void setFilter(const QString &filter);
    QString filter() const { return _filter; }

    bool loaded() const { return _shops.has_value(); }
    const std::optional<QString> &error() const { return _error; }
    bool busy() const { return _busy; }
    const std::optional<base::Json> &testAccounts() const { return _testAccounts; }
    const std::map<QString, base::Json> &storefronts() const { return _storefronts; }

    // The shops that pass the filter and the search, in the server's order.
    std::vector<base::Json> shown() const;
    std::vector<AdminShopCard> shownCards() const;
    int loadedCount() const { return _shops ? int(_shops->size()) : 0; }
    // The loaded shops `filter` matches, the search ignored.
    int countFor(const QString &filter) const;
    // "shown/loaded ຮ້ານ".
    QString counterText() const;
    // The "new" chip: while selected or matching a shop.
    bool newChipShown() const;
    // The banner's number of test shops: above 0 only when it shows.
    qint64 testShopCount() const;
    // The purge dialog's title and text, from the summary.
    QString purgeTitle() const;
    QString purgeText() const;

    // Loads everything; the last load to finish decides what is shown.
    QCoro::Task<> reload();
    // One action at a time: none while one runs. On success the success text is shown and
    // the list reloads; an error shows its text.
    QCoro::Task<> post(QString path, base::Json body, QString successText);
    // The purge of the test shops, `confirmed` the number the vendor saw; nothing without a
    // summary.
    QCoro::Task<> purgeTestAccounts(qint64 confirmed);
    // Creates the shop (busy meanwhile); on success reloads and hands back the welcome text
    // of what was sent; an error shows its text and gives none.
    QCoro::Task<std::optional<QString>> createShop(data::NewShopForm form, QString downloadUrl);

Q_SIGNALS:
    void changed();
    void message(const QString &text, bool error);

private:
    std::shared_ptr<const data::AdminApi> _api;
    base::Clock &_clock;
    QString _query;
    QString _filter = QStringLiteral("all");
    std::optional<std::vector<base::Json>> _shops;
    std::optional<QString> _error;
    std::map<QString, base::Json> _storefronts;
    std::optional<base::Json> _testAccounts;
    bool _busy = false;
};

} // namespace ui
