#pragma once

// The entry of live selling: the shop's open live, the past lives and a short introduction,
// read from the server when the page opens, on its refresh button, on "ລອງໃໝ່" and (through its
// opener) when a live's control page closes; "ເປີດໄລບ໌ໃໝ່" opens the setup page, whose new live
// is then chosen. An error shows only while nothing was read yet.

#include "core/catalogue/product.h"
#include "core/storefront/live_records.h"

#include <QCoro/QCoroTask>

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace data {
class LiveApi;
}

namespace ui {

class LiveHomeScreen : public QWidget
{
    Q_OBJECT
public:
    // `products` reads the shop's products when a live is set up; `api` must outlive the page.
    // Prices are in `currency`, the shop's base currency, which the lives it opens take too.
    LiveHomeScreen(std::function<std::vector<core::Product>()> products, data::LiveApi &api,
            QString currency, QWidget *parent = nullptr);

    QCoro::Task<> load();
    void startLive();
    const std::optional<core::LiveStatus> &status() const { return _status; }
    const QString &currency() const { return _currency; }

Q_SIGNALS:
    // A live was tapped (its key); the control page is its opener's to show.
    void liveChosen(const QString &key);

private:
    void redraw();

    std::function<std::vector<core::Product>()> _products;
    data::LiveApi &_api;
    QString _currency;
    std::optional<core::LiveStatus> _status;
    std::optional<QString> _error;
    QVBoxLayout *_column;
};

} // namespace ui
