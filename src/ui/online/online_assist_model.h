#pragma once

// An order staff place for a chat customer, being built in three steps: products, recipient
// and payment, then the finished view. QtCore; the screen shows it. The order being built
// carries one request id (renewed after a success or a further order), so a save sent again
// after a lost reply gives back the order the first one made. Event-loop thread; the client
// outlives the model's tasks.

#include "base/json.h"
#include "core/online/assist_order.h"

#include <QCoro/QCoroTask>

#include <QObject>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace data {
class StorefrontApi;
}

namespace ui {

class OnlineAssistModel : public QObject
{
    Q_OBJECT
public:
    // Amounts are in `currency`, the shop's base currency.
    OnlineAssistModel(data::StorefrontApi &api, QString shopName, QString currency,
            QString requestId, QObject *parent = nullptr);

    const QString &currency() const { return _currency; }

    int step() const { return _step; }
    // Back one step at steps 1 and 2 (true); false at 0 and 3, where the page closes.
    bool back();
    // The bottom button: on to the next step, or the save at step 2.
    QCoro::Task<> next();

    // --- Products ---------------------------------------------------------------------------
    QCoro::Task<> load();
    const std::optional<base::Json> &catalogue() const { return _catalogue; }
    const std::optional<QString> &loadError() const { return _loadError; }
    std::vector<base::Json> items() const;
    // The items whose name contains the search, sold-out ones last.
    std::vector<base::Json> shownItems() const;
    void setSearch(const QString &text);
    const QString &search() const { return _search; }
    void changeQty(const base::Json &item, int variant, qint64 delta);
    qint64 qtyOf(const QString &itemId) const { return core::assistQtyOf(_lines, itemId); }
    qint64 lineQty(const QString &itemId, int variant) const;
    const std::vector<core::AssistLine> &lines() const { return _lines; }
    base::Money subtotal() const { return core::assistSubtotal(_lines, _currency); }
    qint64 count() const { return core::assistCount(_lines); }

    // --- Recipient --------------------------------------------------------------------------
    core::AssistCustomer customer;
    QString paste;
    const QSet<QString> &filled() const { return _filled; }
    const QSet<QString> &guessed() const { return _guessed; }
    // A typed change of a field removes its marks (no redraw signal).
    void edited(const QString &key);
    // Splits `paste`; the bar of what it did not find.
    QString applyParse();
    std::vector<std::pair<QString, QString>> couriers() const;

    // --- Payment ----------------------------------------------------------------------------
    QString method = QStringLiteral("cod");
    QString slip;
    QString shipFeeText;
    bool feeEdited = false;
    QString couponCode;
    QString manualText;
    QString manualNote;
    // The fee field follows the default until it is typed in.
    void followDefaultFee();
    qint64 couponOff() const;
    qint64 manualOff() const { return core::assistWholeOf(manualText); }
    qint64 maxManual() const { return core::assistMaxManual(subtotal(), couponOff()); }
    base::Money total() const;
    base::Json body() const;

    // --- Saving and after -------------------------------------------------------------------
    bool saving() const { return _saving; }
    const std::optional<QString> &saveError() const { return _saveError; }
    const std::optional<base::Json> &result() const { return _result; }
    QString message() const;
    const QString &requestId() const { return _requestId; }
    // A further order: what the finished view's "ສ້າງອໍເດີອື່ນອີກ" resets; `newRequestId` names it.
    void again(const QString &newRequestId);

Q_SIGNALS:
    void changed();
    // A bar for the screen; `durationMs` 0 for the default.
    void notice(const QString &text, int durationMs);

private:
    QCoro::Task<> save();

    data::StorefrontApi &_api;
    QString _shopName;
    QString _currency;
    QString _requestId;
    int _step = 0;
    std::optional<base::Json> _catalogue;
    std::optional<QString> _loadError;
    QString _search;
    std::vector<core::AssistLine> _lines;
    QSet<QString> _filled;
    QSet<QString> _guessed;
    bool _saving = false;
    std::optional<QString> _saveError;
    std::optional<base::Json> _result;
};

} // namespace ui
