#pragma once

// The owner's page for the daily rollup kept on this device: the shop's bills against the
// bills and days the rollup holds, filling it in the background with its progress and a stop
// button, clearing it after a question, and the switch for reading local data. Every control
// a test drives has an object name ("localData…"). Event-loop thread.

#include <QString>
#include <QWidget>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace data {
class LocalStats;
class OrderCache;
} // namespace data

namespace ui {

namespace kit {
class LaoLabel;
}
class LocalDataModel;

class LocalDataScreen : public QWidget
{
public:
    // Figures are read in `currency`, the shop's base currency.
    LocalDataScreen(data::LocalStats &stats, data::OrderCache &cache, const QString &shopId,
            QString currency, QWidget *parent = nullptr);

    LocalDataModel *model() const { return _model; }

private:
    void render();
    void askClear();

    LocalDataModel *_model;
    kit::LaoLabel *_shopBills;
    kit::LaoLabel *_rollupBills;
    kit::LaoLabel *_days;
    QWidget *_progressBox;
    kit::LaoLabel *_progressText;
    QProgressBar *_progress;
    QPushButton *_stop;
    QWidget *_idleBox;
    QPushButton *_check;
    QPushButton *_download;
    QCheckBox *_useLocal;
    QPushButton *_clear;
};

} // namespace ui
