/*
 * Holds the values behind the settings screen's controls and writes changes through to the device
 * preferences. Start values come from three sources: the opener's SettingsInputs, the theme in
 * force and the preferences, with the four receipt switches read later by readReceiptPrefs. setOn
 * and readReceiptPrefs emit changed() so that a view can repaint from isOn; the other setters stay
 * silent. Theme and language also go out through the shared notifiers.
 */
#include "ui/settings/settings_model.h"

#include "base/prefs.h"
#include "core/counter/device_settings.h"
#include "ui/kit/pages/shell_notifiers.h"

namespace ui {

namespace {

// Goes with the switches in isOn and setOn: a new SettingsSwitch needs a case in all three, and
// without a default label the compiler can warn about a missing one.
const base::PrefKey<bool> &switchKey(SettingsSwitch which)
{
    switch (which) {
    case SettingsSwitch::Dark: return core::devicePrefs::darkMode;
    case SettingsSwitch::FullScreen: return core::devicePrefs::fullScreen;
    case SettingsSwitch::AutoPrint: return core::devicePrefs::autoPrint;
    case SettingsSwitch::TwoCopies: return core::devicePrefs::printTwoCopies;
    case SettingsSwitch::ShowQr: return core::devicePrefs::receiptShowQr;
    case SettingsSwitch::QueueCorner: return core::devicePrefs::receiptQueueCorner;
    case SettingsSwitch::GroupCategory: return core::devicePrefs::receiptGroupCategory;
    }
    return core::devicePrefs::darkMode;
}

} // namespace

// `inputs` is this constructor's own copy, so its strings can be moved out. The dark switch starts
// from the theme in force rather than from its stored preference, so it agrees with what the user
// sees.
SettingsModel::SettingsModel(base::Prefs &prefs, SettingsInputs inputs, ShellNotifiers &notifiers, QObject *parent)
    : QObject(parent)
    , _prefs(prefs)
    , _notifiers(notifiers)
    , _soundChoices(std::move(inputs.soundChoices))
    , _sound(std::move(inputs.sound))
    , _printerSize(std::move(inputs.printerSize))
    , _pointText(core::pointValueText(inputs.pointValue))
    , _dark(notifiers.theme.isDark())
    , _fullScreen(core::devicePrefs::fullScreen.read(prefs))
    , _autoPrint(inputs.autoPrint)
{
}

bool SettingsModel::isOn(SettingsSwitch which) const
{
    switch (which) {
    case SettingsSwitch::Dark: return _dark;
    case SettingsSwitch::FullScreen: return _fullScreen;
    case SettingsSwitch::AutoPrint: return _autoPrint;
    case SettingsSwitch::TwoCopies: return _twoCopies;
    case SettingsSwitch::ShowQr: return _showQr;
    case SettingsSwitch::QueueCorner: return _queueCorner;
    case SettingsSwitch::GroupCategory: return _groupCategory;
    }
    return false;
}

void SettingsModel::setOn(SettingsSwitch which, bool on)
{
    switch (which) {
    case SettingsSwitch::Dark: _dark = on; break;
    case SettingsSwitch::FullScreen: _fullScreen = on; break;
    case SettingsSwitch::AutoPrint: _autoPrint = on; break;
    case SettingsSwitch::TwoCopies: _twoCopies = on; break;
    case SettingsSwitch::ShowQr: _showQr = on; break;
    case SettingsSwitch::QueueCorner: _queueCorner = on; break;
    case SettingsSwitch::GroupCategory: _groupCategory = on; break;
    }
    // Emitted once the field holds `on`, because listeners read it back through isOn; the theme
    // and the preference follow.
    Q_EMIT changed();
    if (which == SettingsSwitch::Dark)
        _notifiers.theme.setValue(on ? ThemeMode::Dark : ThemeMode::Light);
    switchKey(which).write(_prefs, on);
}

QString SettingsModel::darkSubtitle() const
{
    return _dark ? QStringLiteral("ກຳລັງໃຊ້ສີເຂັ້ມ") : QStringLiteral("ກຳລັງໃຊ້ສີສະຫວ່າງ");
}

void SettingsModel::readReceiptPrefs()
{
    _twoCopies = core::devicePrefs::printTwoCopies.read(_prefs);
    _showQr = core::devicePrefs::receiptShowQr.read(_prefs);
    _queueCorner = core::devicePrefs::receiptQueueCorner.read(_prefs);
    _groupCategory = core::devicePrefs::receiptGroupCategory.read(_prefs);
    // One signal after the four reads, so the view does not repaint on a half-read set.
    Q_EMIT changed();
}

QString SettingsModel::language() const
{
    return _notifiers.locale.value();
}

void SettingsModel::setLanguage(const QString &language)
{
    _notifiers.locale.setValue(language);
    core::devicePrefs::language.write(_prefs, language);
}

// The typed text is left as it was and may differ from the number stored, so a message to the user
// should show the returned value.
double SettingsModel::savePoint()
{
    const double value = core::pointValueFromText(_pointText);
    core::devicePrefs::pointValue.write(_prefs, value);
    return value;
}

void SettingsModel::setPrinterSize(const QString &size)
{
    _printerSize = size;
    core::devicePrefs::printerSize.write(_prefs, size);
}

QString SettingsModel::shownSound() const
{
    return core::shownSound(_soundChoices, _sound);
}

// The choice is stored before the asset is looked up, so it holds whether or not the caller
// manages to play the preview.
QString SettingsModel::setSound(const QString &sound)
{
    _sound = sound;
    core::devicePrefs::notificationSound.write(_prefs, sound);
    return core::soundAsset(sound);
}

} // namespace ui

#include "moc_settings_model.cpp"
