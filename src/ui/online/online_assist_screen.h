#pragma once

// The assisted order page: products with their variants, the recipient (with the chat
// message split), shipping fee, discounts and payment, then the finished view with the
// customer's message. Keys: "assist-search", "assist-p-<id>[-minus|-plus]",
// "assist-variants-<id>", "assist-v-<id>-<i>[-minus|-plus]", "assist-next", "assist-paste",
// "assist-paste-btn", "assist-parse", "assist-province", "assist-<field>",
// "assist-courier-<code>", "assist-shipfee", "assist-coupon-<code>", "assist-coupon-min",
// "assist-coupon-off", "assist-discount", "assist-discount-note", "assist-slip",
// "assist-total", "assist-error", "assist-message", "assist-wa", "assist-share",
// "assist-print", "assist-again", "assist-summary".

#include "base/json.h"
#include "base/money.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QScrollArea;

namespace core {
class UrlOpener;
}

namespace data {
class ImagePicker;
class NetImageCache;
class ShareUi;
class StorefrontApi;
} // namespace data

namespace ui {

class ModalDialog;
class OnlineAssistModel;

// What the page is opened with: the storefront client, the shop's name for the message, the
// parcel label printing of one order and the network pictures of the products' thumbnails
// (borrowed; none shows the placeholder).
struct OnlineAssistArgs
{
    data::StorefrontApi *api = nullptr;
    QString shopName;
    data::NetImageCache *images = nullptr;
    std::function<void(QWidget *from, const base::Json &order)> printLabel;
    std::function<std::unique_ptr<data::ImagePicker>(QWidget *page)> picker;
    core::UrlOpener *urls = nullptr; // the WhatsApp button opens through it; none: nothing
};

class OnlineAssistScreen : public QWidget
{
    Q_OBJECT
public:
    // Amounts are in `currency`, the shop's base currency.
    OnlineAssistScreen(OnlineAssistArgs args, QString currency, QWidget *parent = nullptr);
    ~OnlineAssistScreen() override;

    OnlineAssistModel &model() { return *_model; }
    // The page bar's back: one step back at steps 1 and 2, else the page closes.
    void goBack();
    const QString &lastNotice() const { return _lastNotice; }

private:
    // "24,000 ກີບ".
    QString money(double v) const;
    QString money(const base::Money &v) const;
    void scheduleRebuild();
    void rebuild();
    QWidget *buildProducts(QWidget *parent);
    QWidget *buildCustomer(QWidget *parent);
    QWidget *buildPayment(QWidget *parent);
    QWidget *buildFinished(QWidget *parent);
    QWidget *stepper(const QString &key, qint64 qty, const base::Json &item, int variant, bool plusOn, QWidget *parent);
    void openVariants(const base::Json &item);
    void pickSlip();
    void notify(const QString &text, int durationMs);

    OnlineAssistArgs _args;
    OnlineAssistModel *_model;
    std::unique_ptr<data::ShareUi> _share;
    QLabel *_title;
    QWidget *_steps;
    QScrollArea *_scroll;
    QWidget *_bottom;
    QPointer<ModalDialog> _variants;
    bool _queued = false;
    int _builtStep = -1;
    QString _lastNotice;
};

} // namespace ui
