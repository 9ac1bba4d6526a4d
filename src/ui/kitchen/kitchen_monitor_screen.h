#pragma once

// The kitchen display page: a dark full-screen page read from across a kitchen. Top bar (auto
// print, sound, and the menu of the counter-to-kitchen switch and the done strip), the station
// chips, the three counts, the open orders as cards (two columns from 900 wide, else one list
// with section headers), and the strip of finished orders to recall. It draws the model's
// board at every change and holds no rules of its own. Pushed as a page; event-loop thread.

#include "ui/kitchen/kitchen_monitor_model.h"

#include <QWidget>

class QMenu;
class QToolButton;
class QVBoxLayout;

namespace data {
class PosRepository;
}

namespace ui {

struct PrintingServices;

class KitchenMonitorScreen : public QWidget
{
    Q_OBJECT
public:
    static constexpr int wideFrom = 900;

    // The program's services for `shopId`, over the documents of `docs`, the shop's `repo` and
    // the program's `printing` (the device's preferences, its clock, and the relay its tickets
    // go through when this device sends its prints to a station), its bell on players from
    // `sounds` (none: silent); without the preferences or the repository (no runtime) it
    // neither prints nor numbers.
    KitchenMonitorScreen(QString shopId, core::FirebaseFirestore &docs, data::PosRepository *repo,
            const PrintingServices &printing, SoundPlayerFactory sounds, QWidget *parent = nullptr);
    KitchenMonitorScreen(QString shopId, KitchenServices services, QWidget *parent = nullptr);
    ~KitchenMonitorScreen() override;

    KitchenMonitorModel *model() const { return _model; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildFrame();
    void refreshBar();
    void rebuild();
    QWidget *stationBar(QWidget *parent);
    QWidget *statsBar(QWidget *parent);
    QWidget *ordersArea(QWidget *parent);
    QWidget *column(QWidget *parent, const QString &key, const QString &title,
            const QString &icon, quint32 color, const std::vector<core::KitchenOrder> &orders,
            bool waiting);
    QWidget *sectionHeader(QWidget *parent, const QString &key, const QString &title,
            const QString &icon, quint32 color, int count);
    QWidget *card(QWidget *parent, const core::KitchenOrder &order, bool waiting);
    QWidget *doneStrip(QWidget *parent);
    void printOrder(const QString &orderId);

    KitchenMonitorModel *_model;
    QToolButton *_autoPrint = nullptr;
    QToolButton *_sound = nullptr;
    QToolButton *_menuButton = nullptr;
    QMenu *_menu = nullptr;
    QAction *_posAction = nullptr;
    QAction *_doneAction = nullptr;
    QVBoxLayout *_bodyLayout = nullptr;
    QWidget *_content = nullptr;
    bool _wide = false;
};

} // namespace ui
