#pragma once

// The settings hub the counter's side menu opens: cards of rows (settings_rows.h). The device's
// own settings (theme, language, point value, printing and receipt switches, paper size,
// new-order sound) are stored the moment they change (SettingsModel); the other rows open the
// screen where that part of the device or the shop is set up (by page id: the shop
// configuration, the set-up wizard, zones, categories, the expiry overview, sales by variant,
// printers, print roles, label and document printers, the local data, kept-aside records), run
// one of the counter's tools (prizes, the side menu's editor, backup, restore) or one of the
// two order maintenance tools. A row whose screen is not part of the program yet opens the
// placeholder page. The page is built again in the new language whenever it changes, and its
// cards are at most 820 wide, centred on a wide window.
// Keys: settingsScreen, settingsBack, settingsTitle, settingsSection<Name>, settingsColumn,
// one settings<Row> per row (see settings_rows.cpp; a switch row's key names its switch),
// settingsLangLo, settingsLangEn, settingsPointValue, settingsPointSave, settingsPaperSize,
// settingsSound, settingsDarkModeSubtitle.

#include "core/money/shop_currency.h"
#include "ui/kit/pages/page_registry.h"
#include "ui/kit/sound_player.h"
#include "ui/settings/settings_maintenance.h"
#include "ui/settings/settings_model.h"
#include "ui/settings/settings_rows.h"

#include <QWidget>

#include <memory>

class QHBoxLayout;

namespace base {
class Prefs;
}

namespace ui {

struct ShellNotifiers;

// What the screen needs beyond the user and the counter's tools.
struct SettingsServices
{
    base::Prefs *prefs = nullptr; // the device preferences it writes (required)
    ShellNotifiers *notifiers = nullptr; // the theme, language and shop it shows and sets (required)
    SettingsInputs inputs;
    QString currency = core::ShopCurrency::kip; // the shop's base currency, of the point value
    SoundPlayerFactory sounds; // the sound preview; silent without one
    OrderMaintenanceOp repairOrders;
    OrderMaintenanceOp stripImages;
};

class SettingsScreen : public QWidget
{
    Q_OBJECT
public:
    using Rights = SettingsRights;

    // `args` carries the user (handed to the screens opened from here) and the counter's tools.
    SettingsScreen(Rights rights, ShopArgs args, SettingsServices services, QWidget *parent = nullptr);
    ~SettingsScreen() override;

    SettingsModel *model() const { return _model; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build(const QString &lang);
    void rebuild();
    QWidget *makeRow(const SettingsRow &row, QWidget *card);
    QWidget *controlOf(const SettingsRow &row, QWidget *rowWidget);
    void showState();
    void fitColumn(int width);
    void openRow(const SettingsRow &row);
    void runTool(SettingsTool tool);
    void savePoint();
    void chooseSound(const QString &sound);

    Rights _rights;
    ShopArgs _args;
    SettingsServices _services;
    SettingsModel *_model;
    std::unique_ptr<SoundPlayer> _player;
    QHBoxLayout *_centre = nullptr;
    QWidget *_viewport = nullptr;
};

} // namespace ui
