#pragma once

// The print roles page: who prints what on this device. The counter's receipt printer, where
// the kitchen slip and each kitchen station's slip go (with a sample slip from each row), and
// the events that print kitchen slips by themselves. Opened by id (pages::printRoles); its
// model holds the state.
//
// Keys: "printRolesScreen", "roles-back", "roles-loading", "roles-content", rows "role-main",
// "role-kitchen", "role-station-<id>" (each with "<row>-line"; the test rows with
// "<row>-test" and, while their test runs, "<row>-busy"), "roles-stations-head",
// "roles-stations", "roles-stations-note", switches "on-pay", "on-table", "on-remote",
// "roles-tip".

#include "core/print/relay/kitchen_station.h"

#include "ui/printing/printing_services.h"

#include <QCoro/QCoroTask>

#include <QHash>
#include <QWidget>

class QCheckBox;
class QPushButton;
class QStackedWidget;

namespace ui {

struct PrintingServices;

class PrintRolesModel;

class PrintRolesScreen : public QWidget
{
    Q_OBJECT
public:
    explicit PrintRolesScreen(const PrintingServices &services, QWidget *parent = nullptr);

    PrintRolesModel *model() const { return _model; }

private:
    struct Row
    {
        QPushButton *button = nullptr;
        QWidget *line = nullptr;
        QStackedWidget *test = nullptr; // the print button, or the spinner
        QString busyKey;
    };

    QWidget *buildContent();
    Row makeRow(const QString &key, const QString &icon, const QString &title, QWidget *parent,
            const QString &busyKey = {});
    void onLoaded();
    void follow();
    void setRow(const Row &row, const QString &line, bool warn);
    QCoro::Task<> pickMain();
    QCoro::Task<> pickKitchen();
    QCoro::Task<> pickStation(core::KitchenStation station);

    PrintingServices _printing;
    PrintRolesModel *_model;
    QStackedWidget *_stack;
    QWidget *_content = nullptr;
    Row _main;
    Row _kitchen;
    QHash<QString, Row> _stations; // by station id
    QHash<QString, QCheckBox *> _switches;
};

} // namespace ui
