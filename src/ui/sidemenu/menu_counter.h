#pragma once

// What the side menu needs of the counter it is the menu of: the screen it opens over, that
// screen's session (the signed-in user, the lists and settings, signing out), and the items
// that other parts of the counter answer (the shift, the cashier, the customer display, the
// tables, the held bills, the documents, the profile photo). The sale screen implements it over
// its own parts; the side menu includes nothing of the screen. Event-loop thread.

#include "ui/cart/pos_screen_model.h"

#include <QCoro/QCoroTask>

#include <QString>

class QWidget;

namespace ui {

class MenuCounter
{
public:
    virtual ~MenuCounter() = default;

    // The counter screen: the drawer, the menu's dialogs and its pages open over it.
    virtual QWidget &screen() const = 0;
    virtual PosScreenModel &model() const = 0;
    // The online orders not looked at yet, shown on the menu's item.
    virtual int newOnlineOrderCount() const = 0;
    // The online orders were opened from the menu.
    virtual void onlineOrdersOpened() = 0;

    // The items the counter's other parts answer; an item whose part the counter lacks does
    // nothing.
    virtual void manageShift() = 0;
    virtual void switchCashier() = 0;
    virtual void openDisplaySetup() = 0;
    virtual void openTables() = 0;
    virtual void openHolds() = 0;
    virtual void openDocuments(const QString &title) = 0;
    // Changes the photo of the person at the counter; completes when changed or abandoned.
    virtual QCoro::Task<> editProfilePhoto() = 0;
};

} // namespace ui
