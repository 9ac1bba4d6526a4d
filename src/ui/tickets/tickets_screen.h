#pragma once

// The tickets page of a venue: its title from the event name, the tabs (selling, the gate's
// scan tab, the list), and on the scan tab the gate name, the typed-code field a hand-held
// scanner types into, and the result card, which also settles a parking exit. The rules are
// TicketsModel's. Event-loop thread.

#include "ui/tickets/tickets_model.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QVBoxLayout;

namespace ui {

class TicketsScreen : public QWidget
{
    Q_OBJECT
public:
    TicketsScreen(TicketsModel::Setup setup, bool isAdmin, QWidget *parent = nullptr);

    TicketsModel &model() { return *_model; }
    // Asks for the gate name.
    void setGate();

private:
    void rebuild();
    QWidget *makeResultCard(const TicketsModel::ScanView &view);

    TicketsModel *_model;
    QLabel *_title;
    QTabWidget *_tabs;
    QPushButton *_gate;
    QLabel *_dayCount;
    QVBoxLayout *_resultLayout;
    QWidget *_result = nullptr;
    QWidget *_input;
    QLineEdit *_code;
    QPushButton *_go;
    QString _method = QStringLiteral("Cash");
};

} // namespace ui
