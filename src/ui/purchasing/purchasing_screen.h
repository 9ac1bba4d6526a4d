#pragma once

// The one screen of the purchasing module: an orange app bar with the time of the last load
// and a refresh action, a thin progress line while anything runs, the offline and pending
// banners, and the tabs (home, suppliers, documents and, once stock is set up, the branch
// stock) with the current tab's view. The navigation is a rail at the left from 900 wide,
// else a bar at the bottom; with the module closed for the shop there is only the note that
// says so. Its model (PurchasingModel) holds the records and is the gate every form writes
// through.

#include "ui/purchasing/settlement_flows.h"

#include <QLatin1String>
#include <QWidget>

#include <memory>

class QLabel;
class QProgressBar;
class QToolButton;
class QFrame;

namespace base {
class Clock;
}
namespace data {
class PosRepository;
class PurchasingApi;
} // namespace data

namespace ui {

class PurchasingModel;
class PurchasingTabView;

class PurchasingScreen : public QWidget
{
    Q_OBJECT
public:
    // Starts the first load at once.
    // Amounts are in `currency`, the shop's base currency.
    PurchasingScreen(data::PosRepository &repo, std::unique_ptr<data::PurchasingApi> api,
            const base::Clock &clock, QString currency, QWidget *parent = nullptr);
    ~PurchasingScreen() override;

    PurchasingModel &model() { return *_model; }
    // What the screen's forms and cards work with.
    PurchasingFlows flows();
    // How documents are printed (the document printer or the print dialog).
    void setPrinter(std::function<QCoro::Task<>(core::PageDocument, QString)> print) { _print = std::move(print); }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void fillNavigation(QWidget *holder, const QString &prefix, bool vertical);
    PurchasingTabView *makeTabView(const QString &tab);

    PurchasingModel *_model;
    data::PosRepository &_repo;
    const base::Clock &_clock;
    std::function<QCoro::Task<>(core::PageDocument, QString)> _print;
    QLabel *_updated = nullptr;
    QToolButton *_refresh = nullptr;
    QProgressBar *_progress = nullptr;
    QFrame *_offlineBanner = nullptr;
    QLabel *_offlineText = nullptr;
    QFrame *_pendingBanner = nullptr;
    QToolButton *_retry = nullptr;
    QLabel *_disabled = nullptr;
    QWidget *_body = nullptr;
    QWidget *_rail = nullptr;
    QWidget *_railDivider = nullptr;
    QWidget *_bottomBar = nullptr;
    QWidget *_tabView = nullptr;      // holds the current tab's view
    PurchasingTabView *_view = nullptr;
    QString _viewTab;
};

} // namespace ui
