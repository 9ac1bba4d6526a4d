#pragma once

// What the settings screen shows of the device's own settings and how each change is stored:
// every control's value is held here, takes a new value at once and is written under its
// preference without waiting (core::devicePrefs). The four receipt switches show their
// defaults (QR on, the others off) until readReceiptPrefs() reads the stored values. The dark
// switch and the language also switch the application's theme and language at once.
// Event-loop thread.

#include "ui/settings/settings_rows.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace base {
class Prefs;
}

namespace ui {

struct ShellNotifiers;

// The values the opener hands in, as the counter holds them.
struct SettingsInputs
{
    QStringList soundChoices; // file names
    QString sound; // the current new-order sound
    double pointValue = 100;
    bool autoPrint = false;
    QString printerSize = QStringLiteral("80mm");
};

class SettingsModel : public QObject
{
    Q_OBJECT
public:
    // The theme switch and the language set those of `notifiers` (borrowed: they outlive it).
    SettingsModel(base::Prefs &prefs, SettingsInputs inputs, ShellNotifiers &notifiers, QObject *parent = nullptr);

    bool isOn(SettingsSwitch which) const;
    // The state takes `on`, then the switch's preference is written (the dark switch also
    // sets the application's theme).
    void setOn(SettingsSwitch which, bool on);
    // "ກຳລັງໃຊ້ສີເຂັ້ມ" or "ກຳລັງໃຊ້ສີສະຫວ່າງ".
    QString darkSubtitle() const;

    // The four receipt switches from the preferences, each with its default when unset.
    void readReceiptPrefs();

    // The application's language ("lo" or "en"); setting it (the same one too) writes `language`.
    QString language() const;
    void setLanguage(const QString &language);

    const QString &pointText() const { return _pointText; }
    void setPointText(const QString &text) { _pointText = text; }
    // Stores the typed point value (100 for text that is no number) and returns it.
    double savePoint();

    const QString &printerSize() const { return _printerSize; }
    void setPrinterSize(const QString &size);

    const QStringList &soundChoices() const { return _soundChoices; }
    // The choice the list shows: the current sound when listed, else the first.
    QString shownSound() const;
    // Stores `sound` and returns the asset its preview plays.
    QString setSound(const QString &sound);

Q_SIGNALS:
    void changed();

private:
    base::Prefs &_prefs;
    ShellNotifiers &_notifiers;
    QStringList _soundChoices;
    QString _sound;
    QString _printerSize;
    QString _pointText;
    bool _dark = false;
    bool _fullScreen = false;
    bool _autoPrint = false;
    bool _twoCopies = false;
    bool _showQr = true;
    bool _queueCorner = false;
    bool _groupCategory = false;
};

} // namespace ui
