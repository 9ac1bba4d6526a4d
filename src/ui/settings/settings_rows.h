#pragma once

// The rows of the settings screen, card by card, and which cards a user sees: the shop's
// cards need the right to edit the shop ("settings.shop"), the printers' card the right to set
// up printers ("printer.setup"). A row opens a page by id or runs one of the counter's tools.
// Value types; any thread.

#include "ui/kit/page_registry.h"

#include <QLatin1String>
#include <QList>
#include <QString>

namespace ui {

struct SettingsRights
{
    bool editShop = false; // "settings.shop"
    bool setUpPrinters = false; // "printer.setup"
};

// The counter's tools a row can run (ui::CounterTools).
enum class SettingsTool { None, Rewards, EditMenu, Backup, Restore };

struct SettingsRow
{
    const char *key; // the row's object name is "settings" + key
    const char *icon; // a Material icon name
    QString title;
    QString subtitle;
    PageId<ShopArgs> page{QLatin1String("")}; // the page it opens, when it runs no tool
    SettingsTool tool = SettingsTool::None;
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
