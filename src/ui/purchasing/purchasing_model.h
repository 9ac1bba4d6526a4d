#pragma once

// The state of the purchasing screen: the records of the last applied load, whether the
// module is open for the shop, whether what is shown is the cached copy, whether a command is
// waiting for its answer, and the one gate every form of the module writes through (post).
// Writing is allowed (canWrite) only with the module open, live records, nothing running and
// no command pending. A command first pushes the shop's own sales and stock, then goes to the
// server, then pulls the stock it changed back into the POS data; the records are loaded
// again after every command. Event-loop thread; work under way when the model goes finishes
// without touching it.

#include "base/json.h"
#include "core/purchasing/purchasing_records.h"

#include <QCoro/QCoroTask>

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace base {
class Clock;
}
namespace data {
class PosRepository;
class PurchasingApi;
} // namespace data

namespace ui {

class PurchasingModel : public QObject
{
    Q_OBJECT
public:
    // Amounts are in `currency`, the shop's base currency.
    PurchasingModel(std::unique_ptr<data::PurchasingApi> api, data::PosRepository &repo,
            const base::Clock &clock, QString currency, QObject *parent = nullptr);
    ~PurchasingModel() override;

    const core::purchasing::Records &records() const { return _records; }
    const QString &currency() const { return _currency; }
    bool busy() const { return _busy; }
    bool enabled() const { return _enabled; }
    bool offline() const { return _offline; }
    bool pending() const { return _pending; }
    const std::optional<QString> &error() const { return _error; }
    const std::optional<qint64> &loadedMs() const { return _loadedMs; }
    bool canWrite() const { return _enabled && !_offline && !_busy && !_pending; }

    const QString &tab() const { return _tab; }
    // Sets the tab and clears the opened supplier.
    void setTab(const QString &tab);
    const std::optional<QString> &selectedSupplier() const { return _selectedSupplier; }
    void setSelectedSupplier(std::optional<QString> id) { _selectedSupplier = std::move(id); }
    const QString &section() const { return _section; }
    void setSection(QString section) { _section = std::move(section); }
    const QString &query() const { return _query; }
    // Kept trimmed and lower-cased.
    void setQuery(const QString &text) { _query = text.trimmed().toLower(); }
    const QString &group() const { return _group; }
    void setGroup(QString group) { _group = std::move(group); }
    // The tabs shown, in order: "home", "suppliers", "docs", and "stock" while stock is set
    // up or it is the current tab.
    QStringList tabs() const;

    // Loads the records (or falls back to the cached copy) and checks for a pending command.
    QCoro::Task<> reload();
    // Sends one command; true when the server accepted it. Refused at once, silently, while
    // busy, offline or pending. `onSuccess` runs right after the acceptance.
    QCoro::Task<bool> post(QString action, base::Json body, std::function<void()> onSuccess = {});
    // Sends the pending command again, then pulls the POS data; no success message.
    QCoro::Task<> retry();

Q_SIGNALS:
    void changed();
    void message(const QString &text);

private:
    void apply(const base::Json &result);
    void setBusy(bool busy);

    std::shared_ptr<data::PurchasingApi> _api;
    data::PosRepository &_repo;
    const base::Clock &_clock;
    QString _currency;
    core::purchasing::Records _records;
    bool _busy = true;
    bool _enabled = false;
    bool _offline = false;
    bool _pending = false;
    std::optional<QString> _error;
    std::optional<qint64> _loadedMs;
    QString _section = QStringLiteral("warehouse");
    QString _query;
    QString _tab = QStringLiteral("home");
    std::optional<QString> _selectedSupplier;
    QString _group = QStringLiteral("all");
};

} // namespace ui
