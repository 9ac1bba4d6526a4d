#pragma once

// The purchasing home (what is owed and how urgent, the four ways in, the guided tasks, the
// link to branch stock) and the branch stock tab (section chips, "ສ້າງໃບໂອນ", the inventory
// guide and the section's records as inline cards). Both are drawn again from the records on
// every change; their rules are core::purchasing's (stock_home.h).

#include "ui/purchasing/tab_views.h"

#include <optional>

class QVBoxLayout;

namespace ui {

class HomeView : public PurchasingTabView
{
    Q_OBJECT
public:
    explicit HomeView(PurchasingFlows flows, QWidget *parent = nullptr);
    void redraw() override;

private:
    PurchasingFlows _flows;
    QVBoxLayout *_column;
};

class StockView : public PurchasingTabView
{
    Q_OBJECT
public:
    explicit StockView(PurchasingFlows flows, QWidget *parent = nullptr);
    void redraw() override;

private:
    QWidget *guideCard(const QString &section);

    PurchasingFlows _flows;
    QVBoxLayout *_column;
    std::optional<bool> _stepsOpen; // the guide's steps, open or closed since first shown
};

} // namespace ui
