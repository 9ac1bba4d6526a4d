#pragma once

// The settings hub the counter's side menu opens: cards of rows (settings_rows.h), each row
// opening the screen where that part of the device or the shop is set up (by page id:
// printers, print roles, label and document printers, the set-up wizard, zones, categories,
// the expiry overview, sales by variant) or running one of the counter's tools (prizes, the
// side menu's editor, backup, restore). A row whose screen is not part of the program yet
// opens the placeholder page.
// Keys: settingsScreen, settingsBack, settingsTitle, settingsSection<Name>, and one
// settings<Row> per row (see the table in the source).

#include "ui/settings/settings_rows.h"
#include "ui/kit/page_registry.h"

#include <QWidget>

namespace ui {

class SettingsScreen : public QWidget
{
    Q_OBJECT
public:
    using Rights = SettingsRights;

    // `args` carries the user (handed to the screens opened from here) and the counter's tools.
    SettingsScreen(Rights rights, ShopArgs args, QWidget *parent = nullptr);
    ~SettingsScreen() override;

private:
    void build(const QString &lang);
    void openRow(PageId<ShopArgs> page, const QString &title);

    Rights _rights;
    ShopArgs _args;
};

} // namespace ui
