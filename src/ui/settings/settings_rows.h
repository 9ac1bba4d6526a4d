#pragma once

// The rows of the settings screen, card by card, and which cards a user sees: the display
// card always, the shop's cards with the right to edit the shop ("settings.shop"), the
// printers' card with the right to set up printers ("printer.setup"). A row opens a page by id,
// runs one of the counter's tools or a maintenance tool, flips a device switch, or holds one
// of the device's value controls (language, point value, paper size, new-order sound).
// Value types; any thread.

#include "ui/kit/pages/page_registry.h"

#include <QLatin1String>
#include <QList>
#include <QString>

namespace ui {

struct SettingsRights
{
    bool editShop = false; // "settings.shop"
    bool setUpPrinters = false; // "printer.setup"
};

// The counter's tools a row can run (ui::CounterTools), and the two order maintenance tools.
enum class SettingsTool { None, Rewards, EditMenu, Backup, Restore, RepairOrders, StripImages };

// The device switches, each stored under its preference the moment it moves.
enum class SettingsSwitch { Dark, FullScreen, AutoPrint, TwoCopies, ShowQr, QueueCorner, GroupCategory };

enum class SettingsRowKind { Route, Switch, Language, PointValue, PaperSize, Sound };

struct SettingsRow
{
    const char *key; // the row's object name is "settings" + key
    const char *icon; // a Material icon name
    QString title;
    QString subtitle;
    PageId<ShopArgs> page{QLatin1String("")}; // the page it opens, when it runs no tool
    SettingsTool tool = SettingsTool::None;
    SettingsRowKind kind = SettingsRowKind::Route;
    SettingsSwitch toggle = SettingsSwitch::Dark; // a Switch row's switch
    // Opens for the shop the runtime publishes as current, and does nothing while there is none.
    bool forCurrentShop = false;
};

struct SettingsSection
{
    const char *key; // the card's object name is "settingsSection" + key
    const char *icon;
    QString title;
    QList<SettingsRow> rows;
};

// The cards `rights` allows, in order.
QList<SettingsSection> settingsSections(SettingsRights rights);

} // namespace ui
