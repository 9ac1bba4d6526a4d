#pragma once

// The counter's delivery orders in three tabs (in progress, delivered, cancelled) with their
// payment line, phone, address and map, slip and bill, and the buttons that move them on.
// Keys: "delivery-title", "delivery-clean", "delivery-tab-<n>", "delivery-empty",
// "delivery-card" (accessible name: the order id), "delivery-payment", "delivery-slip",
// "delivery-confirm", "delivery-phone", "delivery-address", "delivery-fee", "delivery-total",
// "delivery-bill", "delivery-fee-button", "delivery-pay", "delivery-step", "delivery-cancel".

#include "ui/delivery/delivery_monitor_model.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QScrollArea;

namespace core {
class UrlOpener;
}

namespace ui {

class LocaleNotifier;

class DeliveryMonitorScreen : public QWidget
{
    Q_OBJECT
public:
    // Opens the bill of an order read-only (the bill dialog belongs to the reports' area).
    using BillViewer = std::function<void(QWidget *from, const base::Json &order)>;

    // `prompts` answers in place of the dialogs (tests); `urls` opens tel: and map links.
    // The title follows `locale` (borrowed: it outlives the screen).
    DeliveryMonitorScreen(DeliveryMonitorModel::Context context, BillViewer viewBill, const LocaleNotifier &locale,
                          DeliveryPrompts *prompts = nullptr, core::UrlOpener *urls = nullptr, QWidget *parent = nullptr);
    ~DeliveryMonitorScreen() override;

    DeliveryMonitorModel &model() { return *_model; }
    int tab() const { return _tab; }
    void selectTab(int tab);

    void openLocation(const base::Json &order);
    void callCustomer(const QString &phone);
    void showSlip(const QString &slip);
    const QString &lastMessage() const { return _lastMessage; }

private:
    class DialogPrompts;
    void scheduleRebuild();
    void rebuild();
    QWidget *buildCard(const base::Json &order, QWidget *parent);
    void showMessage(const QString &text, bool error, int durationMs);
    void retitle();
    const LocaleNotifier &_locale;

    std::unique_ptr<DialogPrompts> _dialogs;
    DeliveryMonitorModel *_model;
    BillViewer _viewBill;
    core::UrlOpener *_urls;
    QLabel *_title;
    QWidget *_tabs;
    QScrollArea *_scroll;
    int _tab = 0;
    bool _queued = false;
    QString _lastMessage;
};

} // namespace ui
